# The browser page: Debian's Emscripten, with the third-party libraries that
# scripts/third-party.sh builds for it.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(ZELTRA_THIRD_PARTY_TARGET web)
include(${CMAKE_CURRENT_LIST_DIR}/../third-party.cmake)
