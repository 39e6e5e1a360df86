# Fails unless the engine just built (BUILT) is the committed one
# (COMMITTED, web/engine/), byte for byte, naming the command that mends it.
# Usage: cmake -DBUILT=... -DCOMMITTED=... -P web/engine-committed.cmake
foreach(name engine.js page-limits.js)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                  ${BUILT}/${name} ${COMMITTED}/${name} RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "web/engine/${name} is not the engine its sources build; "
      "run: tools/update-goldens engine")
  endif()
endforeach()
