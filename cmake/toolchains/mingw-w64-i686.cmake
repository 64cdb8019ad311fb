# 32-bit Windows (i686) with Debian's mingw-w64 cross compilers.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZELTRA_MINGW_TRIPLET i686-w64-mingw32)
set(ZELTRA_THIRD_PARTY_TARGET windows-x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
