# Runs `arena --headless --frames 120` and checks that it went from the boot screen to the start
# menu, which showed the player's identity string, and exited 0.
# Invoked by ctest with -DARENA=<path to the executable> -DDATA_DIR=<scratch directory>.
file(REMOVE_RECURSE "${DATA_DIR}")
execute_process(
  COMMAND "${ARENA}" --headless --frames 120 --verbose --data-dir "${DATA_DIR}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 60)
set(log "${out}${err}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "arena exited with ${result}\n${log}")
endif()
string(FIND "${log}" "Loaded scene \"Boot\"" boot)
string(FIND "${log}" "Loaded scene \"SceneStartMenu\"" menu)
if(boot EQUAL -1 OR menu EQUAL -1 OR menu LESS boot)
  message(FATAL_ERROR "arena did not go from the boot screen to the start menu\n${log}")
endif()
if(NOT log MATCHES "\\[StartMenu\\] Identity: [^\n#]+#[0-9]+")
  message(FATAL_ERROR "the start menu did not show the identity string\n${log}")
endif()
if(NOT log MATCHES "ran 120 frames")
  message(FATAL_ERROR "arena did not run 120 frames\n${log}")
endif()
