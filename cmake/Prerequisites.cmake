# What the tests need that this machine lacks is gathered while configuring
# and reported once, with the command that installs all of it, so that a
# missing tool stops the configure step instead of failing or skipping a test.
# The packages are named in script/packages alone (its "test" group).

# deque_require(WHAT) records that WHAT is missing.
function(deque_require what)
  set_property(GLOBAL APPEND PROPERTY DEQUE_MISSING "${what}")
endfunction()

# Stops the configure step if anything was recorded.
function(deque_stop_if_missing)
  get_property(missing GLOBAL PROPERTY DEQUE_MISSING)
  if(missing)
    list(JOIN missing "\n  " lines)
    message(FATAL_ERROR "The tests need what this machine lacks:\n  ${lines}\n"
      "Install all of it with: script/bootstrap test\n"
      "(script/bootstrap --list test prints the Debian packages it installs)\n"
      "(or configure with -DDEQUE_BUILD_TESTS=OFF to build without the tests)")
  endif()
endfunction()
