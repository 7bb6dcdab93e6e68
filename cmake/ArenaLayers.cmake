# The order of the source folders, bottom to top: '<' separates levels, ',' puts folders side by
# side on one level (they may not include each other). A folder includes only folders below it.
# scripts/includegraph.py checks every include against this order (the `layering` test).
set(ARENA_LAYER_ORDER
  "base<engine,hosted<core<uikit<services<match<cloud<online<friends<profile<crosspromotion<match_screens<minigame2048<menus<boot<app")

# The `layering` test fails on any include that goes against the order, except these
# (FOLDER:HEADER): hosted still logs through the engine's log until the log moves below both.
set(ARENA_LAYERS_ENFORCED ON)
set(ARENA_LAYER_ALLOWED "hosted:engine/core/Log.h")

# Adds the `layering` test: the include graph of the source tree against ARENA_LAYER_ORDER.
function(arena_add_layering_test)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(args --root ${CMAKE_SOURCE_DIR} --order "${ARENA_LAYER_ORDER}")
  if(ARENA_LAYERS_ENFORCED)
    list(APPEND args --check)
  endif()
  if(ARENA_LAYER_ALLOWED)
    list(APPEND args --allow ${ARENA_LAYER_ALLOWED})
  endif()
  add_test(NAME layering
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/includegraph.py ${args})
  set_tests_properties(layering PROPERTIES TIMEOUT 60)

  # The same check on a small tree with an upward include, an allowed one and one the allowance
  # does not cover: it must fail on exactly the two that are not allowed.
  add_test(NAME layering_refuses
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/includegraph.py
      --root ${CMAKE_SOURCE_DIR}/scripts/testdata/layering --order "${ARENA_LAYER_ORDER}" --check
      --allow ${ARENA_LAYER_ALLOWED})
  set_tests_properties(layering_refuses PROPERTIES TIMEOUT 60 PASS_REGULAR_EXPRESSION
    "hosted/Timer.cpp: engine/core/Clock.h.*online/Lobby.cpp: menus/Host.h.*FAIL: 2 include\\(s\\) against the order in 2 folder pair\\(s\\); 0 other problem")
endfunction()
