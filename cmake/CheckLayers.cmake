cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a header of a room it may not use.
# Run by the build (target check_layers) before any room is compiled:
#   cmake -DSRC=<repo>/src -P cmake/CheckLayers.cmake
#
# Each room lists the rooms it may include besides itself; the lists are
# closed under "may use" by hand, so a room may use every room below it.
set(ENGINE_ROOMS engine/core engine/content engine/physics engine/nav engine/tween
    engine/scene3d engine/ui engine/framework engine)

set(ALLOW_engine/core "")
set(ALLOW_engine/content engine/core)
set(ALLOW_engine/physics engine/core)
set(ALLOW_engine/nav engine/core engine/physics)
set(ALLOW_engine/tween engine/core)
set(ALLOW_engine/scene3d engine/core)
set(ALLOW_engine/ui engine/core engine/scene3d)
set(ALLOW_engine/framework engine/core engine/content)
set(ALLOW_engine ${ENGINE_ROOMS})
set(ALLOW_game/model ${ENGINE_ROOMS})
set(ALLOW_game/services ${ALLOW_game/model} game/model)
set(ALLOW_game/store ${ALLOW_game/services} game/services)
set(ALLOW_game/characters ${ALLOW_game/store} game/store)
set(ALLOW_game/world ${ALLOW_game/characters} game/characters)
set(ALLOW_game/flow ${ALLOW_game/world} game/world)
set(ALLOW_game/guide ${ALLOW_game/flow} game/flow)
set(ALLOW_game/ui ${ALLOW_game/guide} game/guide)
set(ALLOW_game ${ALLOW_game/ui} game/ui)
set(ALLOW_render ${ENGINE_ROOMS})
set(ALLOW_app ${ALLOW_game} game render)

set(ROOMS ${ENGINE_ROOMS} game/model game/services game/store game/characters game/world
    game/flow game/guide game/ui game render app)

# The room a path under src/ belongs to: its folder.
function(room_of path out)
  get_filename_component(dir ${path} DIRECTORY)
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

set(errors "")
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
foreach(f ${files})
  room_of(${f} room)
  if(NOT room IN_LIST ROOMS)
    string(APPEND errors "  src/${f}: the folder '${room}' is no room of ARCHITECTURE.md\n")
    continue()
  endif()
  file(STRINGS ${SRC}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" inc "${line}")
    if(NOT EXISTS ${SRC}/${inc})
      continue()  # a system or library header
    endif()
    room_of(${inc} target)
    if(target STREQUAL room OR target IN_LIST ALLOW_${room})
      continue()
    endif()
    string(APPEND errors "  src/${f}: includes ${inc}, but ${room} may not use ${target}\n")
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Includes that point up the room graph (see ARCHITECTURE.md):\n${errors}")
endif()
