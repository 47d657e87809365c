# Runs the search benchmark twice on the same few positions and fails unless both runs print the
# same signature (the total node count): a search without a clock must repeat itself exactly.
#
#   cmake -DPROGRAM=build/bench/search -P scripts/same-search-signature.cmake
if(NOT PROGRAM)
  message(FATAL_ERROR "PROGRAM, the search benchmark, is not given")
endif()
set(signatures "")
foreach(run 1 2)
  execute_process(COMMAND ${PROGRAM} 2 --positions 4 OUTPUT_VARIABLE output ERROR_VARIABLE errors
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "run ${run} failed (${status}):\n${output}${errors}")
  endif()
  string(REGEX MATCH "\nsignature: ([0-9]+)\n" line "\n${output}")
  if(NOT line)
    message(FATAL_ERROR "run ${run} printed no signature:\n${output}")
  endif()
  list(APPEND signatures ${CMAKE_MATCH_1})
endforeach()
list(GET signatures 0 first)
list(GET signatures 1 second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the signatures differ: ${first} and ${second}")
endif()
message(STATUS "signature ${first} in both runs")
