# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): every binary
# package ships the browser page, so one made without it must not look complete. The
# source package (CPACK_SOURCE_INSTALLED_DIRECTORIES) is the tree and needs none.
if(CPACK_SOURCE_INSTALLED_DIRECTORIES)
  return()
endif()
if(NOT CPACK_ZELTRA_WEB_PAGE)
  message(FATAL_ERROR
    "The packages ship the browser page, and this build names none. Build it with the web "
    "preset (cmake --preset web && cmake --build --preset web), then configure this build "
    "with -DZELTRA_WEB_PAGE=<source>/build/web/img_zeltra.html; scripts/test-packages.sh "
    "does both.")
endif()
if(NOT EXISTS "${CPACK_ZELTRA_WEB_PAGE}")
  message(FATAL_ERROR
    "ZELTRA_WEB_PAGE names ${CPACK_ZELTRA_WEB_PAGE}, which is not there: build the web preset "
    "first (cmake --preset web && cmake --build --preset web).")
endif()
