# Debian's mingw-w64 cross compilers, for the triplet that the including file names.
# The posix-threads variants, because the win32 ones of GCC 12 have no std::thread,
# std::mutex and friends.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${ZELTRA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELTRA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELTRA_MINGW_TRIPLET}-windres)

# Libraries and headers from the target's tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZELTRA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# FreeType and the libraries it needs, from scripts/third-party.sh.
include(${CMAKE_CURRENT_LIST_DIR}/../third-party.cmake)
