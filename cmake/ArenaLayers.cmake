# The order of the source folders, bottom to top: '<' separates levels, ',' puts folders side by
# side on one level (they may not include each other). A folder includes only folders below it.
# scripts/includegraph.py checks every include against this order (the `layering` test).
set(ARENA_LAYER_ORDER
  "base<engine,hosted<core<uikit<services<match<cloud<online<friends<profile<crosspromotion<match_screens<minigame2048<menus<boot<app")

# While the folders still build as one game library the `layering` test only reports the
# includes that go against the order; once each folder is its own library it fails on them.
set(ARENA_LAYERS_ENFORCED OFF)

# Adds the `layering` test: the include graph of the source tree against ARENA_LAYER_ORDER.
function(arena_add_layering_test)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(args --root ${CMAKE_SOURCE_DIR} --order "${ARENA_LAYER_ORDER}")
  if(ARENA_LAYERS_ENFORCED)
    list(APPEND args --check)
  endif()
  add_test(NAME layering
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/includegraph.py ${args})
  set_tests_properties(layering PROPERTIES TIMEOUT 60)
endfunction()
