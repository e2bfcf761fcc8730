# Bakes the navigation mesh of every level into the build's mesh cache, so that
# the first level load of a fresh build reads its mesh instead of baking it in
# the frame. Each level is loaded by a short headless run from a throw-away
# save; a run that fails leaves its level to be baked on its first real load.
# Run as: cmake -DGAME=<shopkeeper> -DCONTENT=<content> -DCACHE=<folder> -DSTAMP=<file> -P BakeNavCache.cmake
file(GLOB levels "${CONTENT}/Scenes/level_*.json")
set(work "${CACHE}-bake")
file(MAKE_DIRECTORY "${work}")
foreach(level ${levels})
  get_filename_component(stem "${level}" NAME_WE)
  string(REGEX REPLACE "^level_" "" number "${stem}")
  file(WRITE "${work}/${stem}.json" "{\"settings\": {\"Setting.CurrentLevel\": ${number}}, \"steps\": []}\n")
  file(REMOVE "${work}/${stem}.db")
  execute_process(COMMAND "${GAME}" --headless --frames 200 --fps 60 --content "${CONTENT}"
                          --save "${work}/${stem}.db" --script "${work}/${stem}.json" --nav-cache "${CACHE}"
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result EQUAL 0)
    message(STATUS "navigation mesh of ${stem} not baked ahead (exit ${result}); the game bakes it on first load")
  endif()
endforeach()
file(REMOVE_RECURSE "${work}")
file(TOUCH "${STAMP}")
