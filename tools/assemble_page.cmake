# Joins the page sources into one document: the style sheet goes into <style>, the
# scripts listed in sources.txt into one <script> whose single function scope keeps
# every name off the window object. Each file under games/ gets a function scope of its
# own inside it, so two games never share a name.
# cmake -DWEB_DIR=... -DOUT=... [-DTEST_HOOKS=ON] -P assemble_page.cmake
# TEST_HOOKS builds the document for the tests only: it hands a hook that the tests define
# before the page loads an evaluator for the page's scope and one for each game's scope.
file(READ "${WEB_DIR}/index.html" page)
file(READ "${WEB_DIR}/style.css" style)
file(STRINGS "${WEB_DIR}/sources.txt" sources)
set(script "(function () {\n'use strict';\n")
if(TEST_HOOKS)
  string(APPEND script "const GAME_SCOPES = {};\n")
endif()
foreach(src IN LISTS sources)
  if(src STREQUAL "" OR src MATCHES "^#")
    continue()
  endif()
  if(NOT EXISTS "${WEB_DIR}/${src}")
    message(FATAL_ERROR "page source missing: ${src}")
  endif()
  file(READ "${WEB_DIR}/${src}" body)
  # Lines that hold only a comment are for the sources' readers; the shipped document is a
  # seventh smaller compressed without them.
  string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "" body "${body}")
  if(src MATCHES "^games/([a-z0-9_]+)\\.js$")
    set(id "${CMAKE_MATCH_1}")
    string(APPEND script "// ${src}\n(function () {\n${body}\n")
    if(TEST_HOOKS)
      string(APPEND script "GAME_SCOPES['${id}'] = function (src) { return eval(src); };\n")
    endif()
    string(APPEND script "})();\n")
  else()
    string(APPEND script "// ${src}\n${body}\n")
  endif()
endforeach()
if(TEST_HOOKS)
  string(APPEND script "if (typeof window.__nubrikTestHook === 'function') window.__nubrikTestHook(function (src) { return eval(src); }, GAME_SCOPES);\n")
endif()
string(APPEND script "})();\n")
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
