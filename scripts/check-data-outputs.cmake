# Runs the data generators (gendata in the build's material mode, genproblems) into a temporary
# directory and fails unless the files they write are exactly the outputs the build declares for
# their steps (OUTPUTS, one path a line relative to the build directory): a file written but not
# declared would not be made again when it goes missing, and a file declared but not written
# would have the build run the step every time.
#
#   cmake -DGENDATA=build/tools/gendata -DGENPROBLEMS=build/tools/genproblems \
#         -DOUTPUTS=build/data-step-outputs.txt -P scripts/check-data-outputs.cmake
foreach(variable GENDATA GENPROBLEMS OUTPUTS)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not given")
  endif()
endforeach()
set(temporary "$ENV{TMPDIR}")
if(NOT temporary)
  set(temporary /tmp)
endif()
string(RANDOM LENGTH 12 suffix)
set(home "${temporary}/data-step-outputs-${suffix}")
file(MAKE_DIRECTORY "${home}")

function(fail text)
  file(REMOVE_RECURSE "${home}")
  message(FATAL_ERROR "${text}")
endfunction()

foreach(command "${GENDATA};--mode;material;${home}" "${GENPROBLEMS};${home}")
  execute_process(COMMAND ${command} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("${command} failed (${status}):\n${output}${errors}")
  endif()
endforeach()

file(GLOB_RECURSE written RELATIVE "${home}" LIST_DIRECTORIES false "${home}/*")
file(STRINGS "${OUTPUTS}" declared)
list(LENGTH written writtenCount)
list(LENGTH declared declaredCount)
set(undeclared ${written})
list(REMOVE_ITEM undeclared ${declared})
set(unwritten ${declared})
list(REMOVE_ITEM unwritten ${written})
file(REMOVE_RECURSE "${home}")
if(undeclared OR unwritten OR NOT writtenCount EQUAL declaredCount)
  list(JOIN undeclared "\n  " undeclaredText)
  list(JOIN unwritten "\n  " unwrittenText)
  message(FATAL_ERROR "the generators wrote ${writtenCount} files, the build declares ${declaredCount}\n"
                      "written but not declared as outputs:\n  ${undeclaredText}\n"
                      "declared but not written:\n  ${unwrittenText}")
endif()
message(STATUS "all ${writtenCount} files the generators write are outputs of their steps")
