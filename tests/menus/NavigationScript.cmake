# Plays the game from the start menu to the friends, leaderboard and statistics screens and back,
# by clicks only (KIND=clicks) or by keys only (KIND=keys), through a scripted run; no screen is
# loaded by its name. Pictures of the start menu with its top and bottom bars and of a control
# with the keyboard's focus ring are saved on the way.
# Invoked by ctest with -DARENA=<the executable> -DDATA_DIR=<scratch directory> -DKIND=<kind>
# -DOUT=<folder for the pictures>.
file(REMOVE_RECURSE "${DATA_DIR}")
file(MAKE_DIRECTORY "${DATA_DIR}" "${OUT}")
set(script "${DATA_DIR}/navigation.script")
if(KIND STREQUAL "clicks")
  file(WRITE "${script}" "wait 1
click BigConfirmButton
wait 1
click BtnClose
wait 0.5
expect-active StartMenu/Header/ProfileButton
screenshot ${OUT}/start_menu_bars.png
click StartMenu/FooterMenu/FriendBtn
wait 1.5
expect-active Friends/FriendPanel/SearchField
expect-active Friends/FooterMenu/FriendBtn/Highlight
click Friends/FooterMenu/RankBtn
wait 1.5
expect-active Leaderboard/WorldWidePanel/MonthLabel
click Leaderboard/FooterMenu/StatsBtn
wait 1
expect-active Statistic/GeneralGoBtn
click Statistic/FooterMenu/HomeBtn
wait 1
expect-active StartMenu/ModeButtonOnline
quit
")
else()
  file(WRITE "${script}" "wait 1
key Return
wait 1
key Escape
wait 0.5
expect-active StartMenu/FooterMenu
key Shift+Tab
key Left
key Left
wait 0.2
screenshot ${OUT}/focus_ring_friends_tab.png
key Return
wait 1.5
expect-active Friends/FriendPanel/SearchField
key Escape
wait 1
key Escape
wait 0.5
expect-active StartMenu/ModeButtonOnline
key Shift+Tab
key Left
key Return
wait 1.5
expect-active Leaderboard/WorldWidePanel/MonthLabel
key Escape
wait 1
key Escape
wait 0.5
key Shift+Tab
key Return
wait 1
expect-active Statistic/GeneralGoBtn
key Escape
wait 1
expect-active StartMenu/ModeButtonOnline
quit
")
endif()
execute_process(
  COMMAND "${ARENA}" --headless --script "${script}" --verbose --data-dir "${DATA_DIR}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 90)
set(log "${out}${err}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the scripted run failed (${result})\n${log}")
endif()
foreach(screen SceneFriend SceneLeaderboard SceneStatistic)
  string(FIND "${log}" "Loaded scene \"${screen}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the run never reached ${screen}\n${log}")
  endif()
endforeach()
