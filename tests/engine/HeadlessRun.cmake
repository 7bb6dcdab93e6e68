# Runs `arena --headless --frames 60` and checks that it loaded the boot scene and exited 0.
# Invoked by ctest with -DARENA=<path to the executable> -DDATA_DIR=<scratch directory>.
file(REMOVE_RECURSE "${DATA_DIR}")
execute_process(
  COMMAND "${ARENA}" --headless --frames 60 --verbose --data-dir "${DATA_DIR}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "arena exited with ${result}\n${out}\n${err}")
endif()
if(NOT "${out}${err}" MATCHES "Loaded scene \"Boot\"")
  message(FATAL_ERROR "arena did not load the boot scene\n${out}\n${err}")
endif()
if(NOT "${out}${err}" MATCHES "ran 60 frames")
  message(FATAL_ERROR "arena did not run 60 frames\n${out}\n${err}")
endif()
