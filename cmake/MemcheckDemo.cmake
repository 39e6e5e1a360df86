# Runs DEMO under VALGRIND memcheck and fails unless its standard output is
# EXPECTED byte for byte, its status is 1, memcheck found no error and no heap
# block is left allocated at exit (reachable or not).
execute_process(
  COMMAND ${VALGRIND} --tool=memcheck --error-exitcode=99 --leak-check=full
          --show-leak-kinds=all --errors-for-leak-kinds=all ${DEMO}
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "transcript differs under valgrind:\n${out}")
endif()
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "status ${status}, not 1 (99 means memcheck errors):\n${err}")
endif()
if(NOT err MATCHES "All heap blocks were freed")
  message(FATAL_ERROR "memory still allocated at exit:\n${err}")
endif()
message("memcheck clean: ${DEMO}")
