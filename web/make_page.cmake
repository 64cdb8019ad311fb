# Puts the page together: the shell with its style, its scripts (SCRIPTS, a list in the
# order they run, each joined to the part its folder names: worker/ the worker's script,
# start/ run first, page/ run once the panels are read), the modules' scripts (MODULES,
# a list, for the worker: the page does not run them itself), the text module's script
# and the built-in fonts (TEXT_MODULE and FONTS, kept until the text panel starts), the
# picture module's script (PICTURE_MODULE, kept until the first picture that is not a
# BMP file), all five packed (base 85 text of gzip), the fonts' licences (LICENCES, a list) and the
# libraries' (LIBRARY_LICENCES, a list) in place
# of @PAGE_CSS@, @PAGE_START_JS@, @PAGE_JS@, @PAGE_WORKER@, @PAGE_MODULES@, @PAGE_TEXT_MODULE@, @PAGE_PICTURE_MODULE@, @PAGE_FONTS@,
# @PAGE_FONT_LICENCES@ and @PAGE_LIBRARY_LICENCES@, and the version in place of @PROJECT_VERSION@. Fails when the
# page has grown past its budget, or when a part would end its <script> or <style> early.
# A folder's name compared as it is, never as a variable of that name.
cmake_policy(SET CMP0054 NEW)
file(READ "${SHELL}" page)
file(READ "${CSS}" css)
set(worker "")
set(start_js "")
set(js "")
foreach(script IN LISTS SCRIPTS)
  get_filename_component(folder "${script}" DIRECTORY)
  get_filename_component(folder "${folder}" NAME)
  if(folder STREQUAL "worker")
    set(part worker)
  elseif(folder STREQUAL "start")
    set(part start_js)
  elseif(folder STREQUAL "page")
    set(part js)
  else()
    message(FATAL_ERROR "${script}: a page script lies in worker/, start/ or page/")
  endif()
  file(READ "${script}" text)
  string(APPEND ${part} "${text}\n")
endforeach()
file(READ "${FONTS}" fonts)
file(READ "${TEXT_MODULE}" text_module)
file(READ "${PICTURE_MODULE}" picture_module)
set(modules "")
foreach(module IN LISTS MODULES)
  file(READ "${module}" text)
  string(FIND "${text}" "</script" early)
  if(NOT early EQUAL -1)
    message(FATAL_ERROR "${module} holds </script and cannot be put inside the page")
  endif()
  # Named by its kind (img_zeltra_KIND.js.gz.b85), which the page's address may ask for.
  get_filename_component(kind "${module}" NAME_WE)
  string(REGEX REPLACE "^img_zeltra_" "" kind "${kind}")
  string(APPEND modules "<script type=\"application/octet-stream\" id=\"module-${kind}\">${text}</script>\n")
endforeach()
foreach(part IN ITEMS css start_js js worker fonts text_module picture_module)
  string(FIND "${${part}}" "</s" early)
  if(NOT early EQUAL -1)
    message(FATAL_ERROR "${part} holds </s and cannot be put inside the page")
  endif()
endforeach()
# Licence files, as they travel with what they cover: the text of each, shown as it is,
# under its name.
function(zeltra_licences_html files out)
  set(html "")
  foreach(licence IN LISTS files)
    file(READ "${licence}" text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    get_filename_component(name "${licence}" NAME)
    string(APPEND html "<h3>${name}</h3>\n<pre>${text}</pre>\n")
  endforeach()
  set(${out} "${html}" PARENT_SCOPE)
endfunction()
# The fonts' sources and licences, and those of the libraries of scripts/third-party.sh.
zeltra_licences_html("${LICENCES}" licences)
zeltra_licences_html("${LIBRARY_LICENCES}" library_licences)
# The shell's own placeholders first: what is put in is never read for more.
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@PAGE_FONT_LICENCES@" "${licences}" page "${page}")
string(REPLACE "@PAGE_LIBRARY_LICENCES@" "${library_licences}" page "${page}")
string(REPLACE "@PAGE_CSS@" "${css}" page "${page}")
string(REPLACE "@PAGE_JS@" "${js}" page "${page}")
string(REPLACE "@PAGE_START_JS@" "${start_js}" page "${page}")
string(REPLACE "@PAGE_WORKER@" "${worker}" page "${page}")
string(REPLACE "@PAGE_MODULES@" "${modules}" page "${page}")
string(REPLACE "@PAGE_TEXT_MODULE@" "${text_module}" page "${page}")
string(REPLACE "@PAGE_PICTURE_MODULE@" "${picture_module}" page "${page}")
string(REPLACE "@PAGE_FONTS@" "${fonts}" page "${page}")
file(WRITE "${OUT}" "${page}")

file(SIZE "${OUT}" size)
if(size GREATER MAX_BYTES)
  message(FATAL_ERROR "${OUT} is ${size} bytes, more than the ${MAX_BYTES} allowed")
endif()
message(STATUS "${OUT}: ${size} bytes (at most ${MAX_BYTES})")
