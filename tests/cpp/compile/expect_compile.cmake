# Compiles one source file with the test's compiler, only to see whether it
# compiles. EXPECT is "success", or a regular expression that the first
# error line must match; ALSO, when given, must match the whole output, and
# ERRORS is the number of error lines there must be, so that a failure for
# another reason cannot pass.
#   cmake -DCOMPILER=c++ -DSTANDARD=c++20 -DINCLUDE=dir -DSOURCE=file.cpp [-DDEFINE=NAME]
#         -DEXPECT=success|regex [-DALSO=regex] [-DERRORS=n] -P expect_compile.cmake
set(arguments -std=${STANDARD} -fsyntax-only -I${INCLUDE})
if(DEFINE)
  list(APPEND arguments -D${DEFINE})
endif()
execute_process(COMMAND ${COMPILER} ${arguments} ${SOURCE}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${COMPILER} ${arguments} ${SOURCE}\n${output}")
if(EXPECT STREQUAL "success")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "expected to compile, but it failed")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "expected not to compile, but it compiled")
endif()
string(REGEX MATCH "[^\n]*error:[^\n]*" first "${output}")
if(NOT first MATCHES "${EXPECT}")
  message(FATAL_ERROR "failed to compile, but the first error does not match '${EXPECT}'")
endif()
if(DEFINED ALSO AND NOT output MATCHES "${ALSO}")
  message(FATAL_ERROR "failed to compile, but the output does not match '${ALSO}'")
endif()
string(REGEX MATCHALL "error:" errors "${output}")
list(LENGTH errors count)
if(DEFINED ERRORS AND NOT count EQUAL ERRORS)
  message(FATAL_ERROR "expected ${ERRORS} error(s), found ${count}")
endif()
