# cmake -DREADELF=... -DPROGRAM=... [-DMAY_NEED=libA,libB] -P needed_libraries_check.cmake:
# fails unless the program needs no shared library but the C library's own (libc, libm,
# the loader) and those MAY_NEED names, each without its .so and version (libspng for
# libspng.so.0): the converter links no third-party code, the others only their own.
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -d ${PROGRAM} failed")
endif()
string(REPLACE "," "|" may_need "${MAY_NEED}")
set(allowed "libc|libm|ld-linux[^.]*")
if(may_need)
  string(APPEND allowed "|${may_need}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE ".*\\[([^]]*)\\].*" "\\1" library "${entry}")
  if(NOT library MATCHES "^(${allowed})\\.so")
    message(FATAL_ERROR "${PROGRAM} needs ${library}, which it may not (it may: ${MAY_NEED})")
  endif()
endforeach()
