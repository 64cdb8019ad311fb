# GoogleTest for the unit tests.
if(CMAKE_CROSSCOMPILING)
  # The distribution's libraries are for the build machine; for the target, GoogleTest
  # is compiled from the source that Debian's googletest package ships.
  set(ZELTRA_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree for cross builds")
  if(NOT EXISTS "${ZELTRA_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No GoogleTest source in ${ZELTRA_GOOGLETEST_SOURCE_DIR} (Debian package googletest)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # GoogleTest uses the Windows API for its locks there; no pthreads needed.
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  # Its build defines the GTest::gtest and GTest::gtest_main targets, as find_package does.
  add_subdirectory("${ZELTRA_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
