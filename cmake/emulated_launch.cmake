# Runs one test program of a cross build under its emulator (Wine,
# qemu-user) and exits as the program did:
#   cmake -DEMULATOR=<emulator and its arguments, separated by |>
#         -P emulated_launch.cmake -- PROGRAM ARGUMENT...
# (no argument may hold a semicolon: CMake would split it).
# A loaded machine now and then fails to start the emulated process at all:
# it exits at once without printing a byte, where a test program always
# prints. Only such a silent failure is launched again, a few times; a
# program that printed anything and failed is a failure.
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(command)
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last})
  if(after_separator)
    list(APPEND command "${CMAKE_ARGV${index}}")
  elseif(CMAKE_ARGV${index} STREQUAL "--")
    set(after_separator TRUE)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "emulated_launch.cmake: no program given after --")
endif()

list(JOIN emulator " " shown)
list(JOIN command " " shown_command)
string(APPEND shown " ${shown_command}")
set(launches 3)
foreach(launch RANGE 1 ${launches})
  execute_process(COMMAND ${emulator} ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(status EQUAL 0 OR NOT output STREQUAL "")
    break()
  endif()
  message("launch ${launch} of ${launches} exited (${status}) without output: ${shown}")
endforeach()
# The program's own output, its standard output and error merged.
message("${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exited with ${status}")
endif()
