# cmake -DREADELF=... -DPROGRAM=... -P needed_libraries_check.cmake: fails unless the
# program needs no shared library but the C library's own (libc, libm, the loader): the
# programs other than the text program link no third-party code (zlib, FreeType).
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -d ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE ".*\\[([^]]*)\\].*" "\\1" library "${entry}")
  if(NOT library MATCHES "^(libc|libm|ld-linux[^.]*)\\.so")
    message(FATAL_ERROR "${PROGRAM} needs ${library}")
  endif()
endforeach()
