# Plays the true/false training screen through a scripted run of the game: the screen is loaded
# by name, the countdown runs, Escape pauses and resumes, the screen is saved and T answers.
# Invoked by ctest with -DARENA=<the executable> -DDATA_DIR=<scratch directory> -DOUT=<picture>.
file(REMOVE_RECURSE "${DATA_DIR}")
file(MAKE_DIRECTORY "${DATA_DIR}")
set(script "${DATA_DIR}/training.script")
file(WRITE "${script}" "scene SceneTrainingTrueFalse
wait 4.6
expect-active QuestionTitle
expect-text BestScore 0
key Escape
wait 0.5
expect-active Pause
key Escape
wait 0.5
screenshot ${OUT}
key T
wait 0.2
quit
")
execute_process(
  COMMAND "${ARENA}" --headless --script "${script}" --verbose --data-dir "${DATA_DIR}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 60)
set(log "${out}${err}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the scripted run failed (${result})\n${log}")
endif()
foreach(expected "Loaded scene \"SceneTrainingTrueFalse\"" "Post the event with ID: OnPause"
        "Post the event with ID: OnDecideResult")
  string(FIND "${log}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the scripted run shows no \"${expected}\"\n${log}")
  endif()
endforeach()
if(NOT EXISTS "${OUT}")
  message(FATAL_ERROR "the scripted run saved no picture")
endif()
