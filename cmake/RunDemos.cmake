# Runs each program in DEMOS (a comma-separated list) and shows its transcript.
# Exit status 1 is what a complete run ends with; anything else is a failure.
# Banners and transcripts share standard output, in order, so that the whole
# run can be piped or saved.
string(REPLACE "," ";" demos "${DEMOS}")
foreach(demo IN LISTS demos)
  get_filename_component(name "${demo}" NAME)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "===== ${name} =====")
  execute_process(COMMAND "${demo}" RESULT_VARIABLE status)
  if(NOT status STREQUAL "1")
    message(FATAL_ERROR "${name} ended with '${status}', not the intended exit status 1")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "===== ${name}: exit status 1 (intended) =====")
endforeach()
