# The order of the source folders, bottom to top: '<' separates levels, ',' puts folders side by
# side on one level (they may not include each other). A folder includes only folders below it.
# scripts/includegraph.py checks every include against this order (the `layering` test).
set(ARENA_LAYER_ORDER
  "base<engine,hosted<core<uikit<services<match<cloud<online<friends<profile<crosspromotion<match_screens<minigame2048<menus<boot<app")

# The `layering` test fails on any include that goes against the order, except those named in
# ARENA_LAYER_ALLOWED (FOLDER:HEADER entries; none today).
set(ARENA_LAYERS_ENFORCED ON)
set(ARENA_LAYER_ALLOWED "")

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
  # does not cover: it must fail on exactly the two that are not allowed. The tree's allowance
  # is its own, so the test keeps proving that an allowance names one header, not a folder pair.
  add_test(NAME layering_refuses
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/includegraph.py
      --root ${CMAKE_SOURCE_DIR}/scripts/testdata/layering --order "${ARENA_LAYER_ORDER}" --check
      --allow hosted:engine/core/Log.h)
  set_tests_properties(layering_refuses PROPERTIES TIMEOUT 60 PASS_REGULAR_EXPRESSION
    "hosted/Timer.cpp: engine/core/Clock.h.*online/Lobby.cpp: menus/Host.h.*FAIL: 2 include\\(s\\) against the order in 2 folder pair\\(s\\); 0 other problem")
endfunction()

# How the build keeps the order: every folder is one static library, arena_<folder>, linking
# the libraries of the level directly below it. Its sources include "folder/File.h" through an
# include root of its own, ${CMAKE_BINARY_DIR}/include/<folder>/, holding one symlink per folder
# at or below it, and no other include path leads into the source tree; so an include of a
# folder above (or beside: engine and hosted do not see each other) fails to compile with "No
# such file or directory". The root is a public include folder of the library, so what links
# it sees what it sees.

# The folders of the levels below `folder` (`below_var`) and of the level directly below
# (`links_var`).
function(arena_layer_below folder below_var links_var)
  string(REPLACE "<" ";" levels "${ARENA_LAYER_ORDER}")
  set(below)
  set(previous)
  foreach(level IN LISTS levels)
    string(REPLACE "," ";" members "${level}")
    if(folder IN_LIST members)
      set(${below_var} ${below} PARENT_SCOPE)
      set(${links_var} ${previous} PARENT_SCOPE)
      return()
    endif()
    list(APPEND below ${members})
    set(previous ${members})
  endforeach()
  message(FATAL_ERROR "${folder} is not in ARENA_LAYER_ORDER")
endfunction()

# Gives `target` the include root ${CMAKE_BINARY_DIR}/include/<name>/ with a symlink to each
# given folder of the source tree (and nothing else).
function(arena_include_root target scope name)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(GLOB present LIST_DIRECTORIES true ${root}/*)
  foreach(entry IN LISTS present)
    get_filename_component(entry_name ${entry} NAME)
    if(NOT entry_name IN_LIST ARGN)
      file(REMOVE ${entry})  # a link only: REMOVE does not follow it
    endif()
  endforeach()
  foreach(folder IN LISTS ARGN)
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# arena_layer(<folder>): the static library arena_<folder> of the folder's sources, linking the
# level below and seeing only the folders at or below its own.
function(arena_layer folder)
  arena_layer_below(${folder} below links)
  arena_glob_sources(srcs ${folder})
  arena_add_library(arena_${folder} ${srcs})
  foreach(lower IN LISTS links)
    target_link_libraries(arena_${folder} PUBLIC arena_${lower})
  endforeach()
  arena_include_root(arena_${folder} PUBLIC ${folder} ${below} ${folder})
  arena_target_options(arena_${folder})
endfunction()

# Every folder of the order but app/ (the programs): a library each, made by the folder's own
# CMakeLists.txt where it has third-party links of its own, else here.
function(arena_add_layers)
  string(REPLACE "<" ";" levels "${ARENA_LAYER_ORDER}")
  string(REPLACE "," ";" folders "${levels}")
  foreach(folder IN LISTS folders)
    if(folder STREQUAL "app")
      continue()
    elseif(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${folder} ${CMAKE_BINARY_DIR}/${folder})
    else()
      arena_layer(${folder})
    endif()
  endforeach()
endfunction()
