# cmake -DREADELF=... -DPROGRAM=... [-DALLOWED=REGEX] -P needed_libraries_check.cmake:
# fails unless the program needs no shared library but the C library's own (libc, libm,
# the loader) and those whose names match ALLOWED: the converter links no third-party
# code at all, the programs that write pictures only the picture libraries.
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -d ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE ".*\\[([^]]*)\\].*" "\\1" library "${entry}")
  if(NOT library MATCHES "^(libc|libm|ld-linux[^.]*)\\.so" AND NOT (ALLOWED AND library MATCHES "${ALLOWED}"))
    message(FATAL_ERROR "${PROGRAM} needs ${library}")
  endif()
endforeach()
