# Renders one manual page as man does at a terminal (-k -K utf-8: the page is UTF-8;
# -Tutf8) with every warning on, and fails on anything groff says; mandoc's lint
# checks the page as well where mandoc is installed. Run as
#   cmake -DPAGE=page.1 -DGROFF=/usr/bin/groff [-DMANDOC=/usr/bin/mandoc] -P man_page_test.cmake
if(NOT EXISTS "${PAGE}")
  message(FATAL_ERROR "no manual page ${PAGE}")
endif()
if(NOT GROFF)
  message(FATAL_ERROR "groff not found (Debian package groff-base)")
endif()

execute_process(COMMAND ${GROFF} -k -K utf-8 -Tutf8 -man -ww -z ${PAGE}
  RESULT_VARIABLE status ERROR_VARIABLE messages OUTPUT_QUIET)
if(NOT status EQUAL 0 OR NOT messages STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE} (status ${status}):\n${messages}")
endif()

if(MANDOC)
  # Style remarks are left out: mandoc measures line lengths in its escaped form of
  # the Japanese text.
  execute_process(COMMAND ${MANDOC} -Tlint -W warning ${PAGE}
    RESULT_VARIABLE status OUTPUT_VARIABLE messages ERROR_VARIABLE messages)
  if(NOT status EQUAL 0 OR NOT messages STREQUAL "")
    message(FATAL_ERROR "mandoc -Tlint on ${PAGE} (status ${status}):\n${messages}")
  endif()
endif()
message(STATUS "${PAGE}: no warnings")
