# Starts the game twice without --verbose (a first start, then a start with its data in place)
# and checks that neither prints anything: a start that goes well is silent.
# Invoked by ctest with -DARENA=<path to the executable> -DDATA_DIR=<scratch directory>.
file(REMOVE_RECURSE "${DATA_DIR}")
foreach(run "first start" "next start")
  execute_process(
    COMMAND "${ARENA}" --headless --frames 600 --data-dir "${DATA_DIR}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${run}: arena exited with ${result}\n${out}${err}")
  endif()
  if(NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "${run}: a start without --verbose printed\n${out}${err}")
  endif()
endforeach()
