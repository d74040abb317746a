# Joins the page sources into one document: the style sheet goes into <style>, the
# scripts listed in sources.txt into one <script> whose single function scope keeps
# every name off the window object.
# cmake -DWEB_DIR=... -DOUT=... -P assemble_page.cmake
file(READ "${WEB_DIR}/index.html" page)
file(READ "${WEB_DIR}/style.css" style)
file(STRINGS "${WEB_DIR}/sources.txt" sources)
set(script "(function () {\n'use strict';\n")
foreach(src IN LISTS sources)
  if(src STREQUAL "" OR src MATCHES "^#")
    continue()
  endif()
  if(NOT EXISTS "${WEB_DIR}/${src}")
    message(FATAL_ERROR "page source missing: ${src}")
  endif()
  file(READ "${WEB_DIR}/${src}" body)
  string(APPEND script "// ${src}\n${body}\n")
endforeach()
# Tests reach the scope only through a hook they define before the page loads.
string(APPEND script "if (typeof window.__nubrikTestHook === 'function') window.__nubrikTestHook(function (src) { return eval(src); });\n})();\n")
string(FIND "${page}" "/*@STYLE@*/" at_style)
string(FIND "${page}" "/*@SCRIPT@*/" at_script)
if(at_style EQUAL -1 OR at_script EQUAL -1)
  message(FATAL_ERROR "index.html lacks the /*@STYLE@*/ or /*@SCRIPT@*/ marker")
endif()
string(REPLACE "/*@STYLE@*/" "${style}" page "${page}")
string(REPLACE "/*@SCRIPT@*/" "${script}" page "${page}")
# The stored document has CR LF line ends; the sources keep plain line feeds.
string(REPLACE "\r\n" "\n" page "${page}")
string(REPLACE "\n" "\r\n" page "${page}")
file(WRITE "${OUT}.tmp" "${page}")
file(RENAME "${OUT}.tmp" "${OUT}")
