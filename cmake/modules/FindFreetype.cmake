# find_package(Freetype) in the cross builds, whose FreeType is the static library of
# scripts/third-party.sh: CMake's own module, whose Freetype::Freetype names the library
# alone, plus what FreeType's installed package (freetype-config.cmake) says it must be
# linked with after it: zlib and brotli's decoder.
include(${CMAKE_ROOT}/Modules/FindFreetype.cmake)
if(Freetype_FOUND AND NOT TARGET freetype)
  find_package(freetype CONFIG QUIET)
endif()
if(TARGET Freetype::Freetype AND TARGET freetype)
  get_target_property(_zeltra_freetype_needs freetype INTERFACE_LINK_LIBRARIES)
  if(_zeltra_freetype_needs)
    set_property(TARGET Freetype::Freetype PROPERTY INTERFACE_LINK_LIBRARIES "${_zeltra_freetype_needs}")
    list(APPEND FREETYPE_LIBRARIES ${_zeltra_freetype_needs})
  endif()
endif()
