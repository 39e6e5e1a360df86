# Runs each program in DEMOS (a comma-separated list) and shows its transcript.
# Exit status 1 is what a complete run ends with; anything else is a failure.
string(REPLACE "," ";" demos "${DEMOS}")
foreach(demo IN LISTS demos)
  get_filename_component(name "${demo}" NAME)
  message("===== ${name} =====")
  execute_process(COMMAND "${demo}" RESULT_VARIABLE status)
  if(NOT status STREQUAL "1")
    message(FATAL_ERROR "${name} ended with '${status}', not the intended exit status 1")
  endif()
  message("===== ${name}: exit status 1 (intended) =====\n")
endforeach()
