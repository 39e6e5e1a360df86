# Builds the self-contained page: web/index.html with every
# "/*@embed NAME*/" marker replaced by the file NAME, looked up first in
# ENGINE_DIR (the emscripten output) and then in web/. The page's own
# scripts lose their whole-line // comments, which are for readers of web/
# and would cost the page about 20 KB; nothing else changes, so the page is
# the same byte for byte wherever it is built.
# Usage: cmake -DENGINE_DIR=... -DOUTPUT=... -P web/embed.cmake
set(web ${CMAKE_CURRENT_LIST_DIR})
file(READ ${web}/index.html page)
string(REGEX MATCHALL "/\\*@embed [A-Za-z0-9_.-]+\\*/" markers "${page}")
foreach(marker IN LISTS markers)
  string(REGEX REPLACE "/\\*@embed ([A-Za-z0-9_.-]+)\\*/" "\\1" name "${marker}")
  if(EXISTS ${ENGINE_DIR}/${name})
    file(READ ${ENGINE_DIR}/${name} content)
  else()
    file(READ ${web}/${name} content)
    if(name MATCHES "\\.js$")
      string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" content "${content}")
    endif()
  endif()
  # A script may not hold its own closing tag.
  string(FIND "${content}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${name} contains </script and cannot be inlined")
  endif()
  string(REPLACE "${marker}" "${content}" page "${page}")
endforeach()
file(WRITE ${OUTPUT} "${page}")
