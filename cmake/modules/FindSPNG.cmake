# find_package(SPNG): libspng, Debian's libspng-dev on Linux, the static library of
# scripts/third-party.sh in the cross builds (which also needs zlib after it). Gives
# SPNG::SPNG.
find_path(SPNG_INCLUDE_DIR spng.h)
find_library(SPNG_LIBRARY NAMES spng spng_static)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(SPNG REQUIRED_VARS SPNG_LIBRARY SPNG_INCLUDE_DIR)
if(SPNG_FOUND AND NOT TARGET SPNG::SPNG)
  add_library(SPNG::SPNG UNKNOWN IMPORTED)
  set_target_properties(SPNG::SPNG PROPERTIES IMPORTED_LOCATION "${SPNG_LIBRARY}" INTERFACE_INCLUDE_DIRECTORIES
                                                                                   "${SPNG_INCLUDE_DIR}")
  if(SPNG_LIBRARY MATCHES "\\.a$")
    # A static libspng is built with SPNG_STATIC and inflates through zlib, static too (the
    # Windows programs need no zlib1.dll beside them).
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(ZLIB REQUIRED)
    set_target_properties(SPNG::SPNG PROPERTIES INTERFACE_COMPILE_DEFINITIONS SPNG_STATIC INTERFACE_LINK_LIBRARIES
                                                                                     ZLIB::ZLIB)
  endif()
endif()
mark_as_advanced(SPNG_INCLUDE_DIR SPNG_LIBRARY)
