# The test programs of a cross build, run under its emulator. Included by
# the directory that defines them, before it does: from here on its targets
# start through emulated_launch.cmake, which launches again a start that
# failed without output, and rukot_add_gtest registers a GoogleTest program
# as a few CTest tests, one per shard, rather than one test (one emulator
# start, and a discovery run at build time) per test case.
#
# RUKOT_EMULATED_TEST_SHARDS: the shards of a large test program; CI sets
# it to the jobs CTest runs in parallel.
set(RUKOT_EMULATED_TEST_SHARDS 4 CACHE STRING "GoogleTest shards of a large test program under an emulator")

# The emulator itself is kept in the cache for scripts that run the build's
# programs (.ci/cross lists the tested kernels with it).
set(RUKOT_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}" CACHE INTERNAL "the emulator of the cross build's programs")
string(REPLACE ";" "|" rukot_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
set(RUKOT_EMULATED_LAUNCH ${CMAKE_COMMAND} "-DEMULATOR=${rukot_emulator}" -P
    ${CMAKE_CURRENT_LIST_DIR}/emulated_launch.cmake --)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RUKOT_EMULATED_LAUNCH})

# rukot_emulate_through_launcher(TARGET...): targets defined elsewhere whose
# tests start them through the launcher too.
function(rukot_emulate_through_launcher)
  set_target_properties(${ARGN} PROPERTIES CROSSCOMPILING_EMULATOR "${RUKOT_EMULATED_LAUNCH}")
endfunction()

# rukot_add_gtest(TARGET [SHARDED]): tests TARGET_1_of_N and on, each running
# one shard of the program's test cases; one test unless SHARDED.
function(rukot_add_gtest target)
  set(shards 1)
  if("SHARDED" IN_LIST ARGN)
    set(shards ${RUKOT_EMULATED_TEST_SHARDS})
  endif()
  foreach(shard RANGE 1 ${shards})
    math(EXPR index "${shard} - 1")
    set(name ${target}_${shard}_of_${shards})
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
