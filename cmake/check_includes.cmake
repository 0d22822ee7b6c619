# The include boundary of src/, checked on every build and by ctest:
#   cmake -P cmake/check_includes.cmake   (from anywhere; -DSOURCE_DIR=... for another tree)
# 1. platform/ includes nothing of the game and nothing of backend/.
# 2. Game code (every folder of src/ but platform/ and backend/) includes only the root
#    headers of platform/ and the public headers of its service folders, listed below;
#    everything else in a service folder is that service's own.
# 3. Only backend/ includes GL, GLFW, OpenAL, SQLite or Emscripten headers.
# 4. The game folders stand in one order, each building only on those before it:
#      core      stored data, wallet, items and pool, stacks, the level's base, debug commands
#      services  advertising, analytics, remote configuration
#      shared    feedback, money display and markers, visibility watcher, hand poses, labels
#      player    joystick, player, zones, camera rig, energy gauge
#      building  the building base and its pay pad
#      rewards   reward zones and what they grant
#      farm      animals, catch ring, paddocks, factories
#      town      the city and its gates, roads, shops, customers, tutorial
#      ui        the menus over everything: settings panel, rating prompt, cheat menu
#      game      Game (level loading), start-up, the library, every folder's registration
#      app       main(): the command line, the backends, the run loop
#    Only app/ includes backend/.
# tests/ and bench/ are not checked: they may reach a service's private headers.
# Each fault is one line naming the including file (with its line) and the included one.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
set(src "${SOURCE_DIR}/src")

# A service folder's public headers; a new one is added here.
set(public_headers
    platform/tween/tween.h
    platform/physics/physics.h
    platform/render/render.h
    platform/render/mesh.h
    platform/render/text.h
    platform/render/sprites.h
    platform/render/quality.h
    platform/ui/ui.h
    platform/input/input.h
    platform/input/script.h
    platform/audio/audio.h
    platform/anim/animator.h
    platform/templates/templates.h)
# The game folders, lowest first (rule 4); a new folder takes its place here.
set(game_order core services shared player building rewards farm town ui game app)
# Headers of the devices and stores only a backend may talk to.
set(device_header_regex "^(GL|GLES[0-9]*|GLFW|EGL|KHR|AL|emscripten)/|^(emscripten|sqlite3)\\.h$")

file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*.h" "${src}/*.hpp" "${src}/*.c"
     "${src}/*.cpp" "${src}/*.inl")
list(SORT files)

# The line of `file` where `text` (an include line) first appears.
function(line_of file text out)
  file(STRINGS "${src}/${file}" all)
  list(FIND all "${text}" index)
  math(EXPR line "${index} + 1")
  set(${out} ${line} PARENT_SCOPE)
endfunction()

set(faults)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" area "${file}")
  if(NOT file MATCHES "/")
    set(area "")
  endif()
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${src}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" name "${line}")

    # Where the compiler finds it: beside the including file for a quoted name, then
    # below src/ (the include root); what is found in neither is outside the tree.
    set(target "")
    if(line MATCHES "include[ \t]*\"" AND EXISTS "${src}/${dir}/${name}")
      cmake_path(SET target NORMALIZE "${dir}/${name}")
    elseif(EXISTS "${src}/${name}" OR name MATCHES "^(platform|backend)/")
      cmake_path(SET target NORMALIZE "${name}")
    endif()
    string(REGEX MATCH "^[^/]+" target_area "${target}")

    set(why "")
    if(area STREQUAL "platform" AND target AND NOT target_area STREQUAL "platform")
      if(target_area STREQUAL "backend")
        set(why "the engine layer includes nothing of backend/")
      else()
        set(why "the engine layer includes nothing of the game")
      endif()
    elseif(NOT area STREQUAL "platform" AND NOT area STREQUAL "backend"
           AND target MATCHES "^platform/[^/]+/")
      list(FIND public_headers "${target}" public)
      if(public EQUAL -1)
        string(REGEX MATCH "^platform/[^/]+/" folder "${target}")
        set(why "a private header of ${folder} (game code includes only the public headers)")
      endif()
    endif()
    list(FIND game_order "${area}" area_rank)
    list(FIND game_order "${target_area}" target_rank)
    if(NOT area_rank EQUAL -1 AND NOT target_rank EQUAL -1 AND target_rank GREATER area_rank)
      set(why "${area}/ builds only on the game folders before it (order: ${game_order})")
      string(REPLACE ";" " < " why "${why}")
    elseif(NOT area_rank EQUAL -1 AND target_area STREQUAL "backend" AND NOT area STREQUAL "app")
      set(why "only app/ includes backend/")
    endif()
    if(NOT area STREQUAL "backend" AND name MATCHES "${device_header_regex}")
      set(why "a device header (only backend/ includes GL, GLFW, OpenAL, SQLite or Emscripten)")
    endif()

    if(why)
      line_of("${file}" "${line}" at)
      string(REGEX MATCH "[<\"][^>\"]+[>\"]" written "${line}")
      if(target AND NOT target STREQUAL name)
        string(APPEND written " (src/${target})")
      endif()
      list(APPEND faults "src/${file}:${at}: includes ${written}: ${why}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults count)
  foreach(fault IN LISTS faults)
    message(NOTICE "${fault}")
  endforeach()
  message(FATAL_ERROR "include boundary: ${count} fault(s) above (cmake/check_includes.cmake "
                      "says what may include what)")
endif()
