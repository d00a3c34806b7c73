# librukotzv.a: the same code as the shared library, showing its callers the
# same 41 names and nothing else. The objects are linked into one
# relocatable object whose other global symbols are then made local, so the
# internal routines cannot collide with a caller's own names, just as the
# export map hides them in the shared library. References it leaves open
# are those of the shared library: rukMalloc and rukFree from rukcore, and
# the C runtime.
if(WIN32 OR APPLE OR NOT CMAKE_OBJCOPY)
  message(WARNING "RUKOT_BUILD_STATIC needs an ELF toolchain with objcopy; building no static library")
  return()
endif()

# g++ makes inline variables GNU unique symbols, which objcopy cannot make
# local; as the weak symbols they otherwise are, it can.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(rukot_objects PRIVATE -fno-gnu-unique)
endif()

file(READ ${RUKOT_EXPORT_MAP} RUKOT_EXPORT_MAP_TEXT)
string(REGEX MATCHALL "ruk[A-Za-z0-9_]+" RUKOT_EXPORTED_NAMES "${RUKOT_EXPORT_MAP_TEXT}")
list(JOIN RUKOT_EXPORTED_NAMES "\n" RUKOT_EXPORTED_LINES)
set(RUKOT_EXPORTED_LIST ${PROJECT_BINARY_DIR}/rukot_exports.txt)
file(WRITE ${RUKOT_EXPORTED_LIST} "${RUKOT_EXPORTED_LINES}\n")

# The compiler driver, given the same target flags as the compilation,
# picks the linker's emulation (-m32 needs elf_i386, for instance).
separate_arguments(RUKOT_PARTIAL_LINK_FLAGS UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
if(CMAKE_CXX_COMPILER_TARGET)
  list(APPEND RUKOT_PARTIAL_LINK_FLAGS --target=${CMAKE_CXX_COMPILER_TARGET})
endif()
set(RUKOT_STATIC_OBJECT ${PROJECT_BINARY_DIR}/rukot_static.o)
add_custom_command(OUTPUT ${RUKOT_STATIC_OBJECT}
  COMMAND ${CMAKE_CXX_COMPILER} ${RUKOT_PARTIAL_LINK_FLAGS} -nostdlib -r -o ${RUKOT_STATIC_OBJECT}
          $<TARGET_OBJECTS:rukot_objects>
  COMMAND ${CMAKE_OBJCOPY} --keep-global-symbols=${RUKOT_EXPORTED_LIST} ${RUKOT_STATIC_OBJECT}
  DEPENDS $<TARGET_OBJECTS:rukot_objects> ${RUKOT_EXPORTED_LIST}
  COMMENT "Linking the library's objects into one with only the exported names global"
  COMMAND_EXPAND_LISTS VERBATIM)

add_library(rukot_static STATIC ${RUKOT_STATIC_OBJECT})
set_source_files_properties(${RUKOT_STATIC_OBJECT} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
set_target_properties(rukot_static PROPERTIES OUTPUT_NAME rukotzv LINKER_LANGUAGE C)
target_include_directories(rukot_static PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>)
target_compile_features(rukot_static INTERFACE cxx_std_20)
target_link_libraries(rukot_static INTERFACE rukcore_static)
add_library(rukot::rukot_static ALIAS rukot_static)

# librukcore.a beside it, under the shared library's name, so that a fully
# static link (cc -static ... -lrukotzv -lrukcore, as pkg-config --static
# gives) finds an archive for both names.
add_library(rukcore_static STATIC rukcore/src/rukcore.cpp)
target_include_directories(rukcore_static PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/rukcore/include>)
set_target_properties(rukcore_static PROPERTIES OUTPUT_NAME rukcore LINKER_LANGUAGE C)
