# 64-bit Windows (x86_64) with Debian's mingw-w64 cross compilers.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZELTRA_MINGW_TRIPLET x86_64-w64-mingw32)
set(ZELTRA_THIRD_PARTY_TARGET windows-x64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
