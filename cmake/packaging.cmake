# What ships besides the programs, and CPack's packages of it all: on Linux the manual
# pages, the documents, the built-in fonts' licences and the browser page, in a Debian
# package; in the Windows cross builds a zip with the executables (ZELTRA_PROGRAMS), the
# page, README.txt, LICENSE.txt, FONT-LICENSES.txt and LIBRARY-LICENSES.txt (the licences
# of the libraries from scripts/third-party.sh) at its top.
include(GNUInstallDirs)

set(ZELTRA_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(ZELTRA_FONTS_DIR ${CMAKE_CURRENT_SOURCE_DIR}/src/text/builtin)
file(GLOB ZELTRA_FONT_LICENSES CONFIGURE_DEPENDS ${ZELTRA_FONTS_DIR}/LICENSES/*.copyright)

# The browser page is built by the web preset (Emscripten), which no native or mingw
# build can do itself: the packages take the page from there, as it is, and refuse to be
# made without it (scripts/test-packages.sh builds the web preset first and names the
# page here). A plain install goes without it.
set(ZELTRA_WEB_PAGE "" CACHE FILEPATH
    "The browser page that the packages ship: img_zeltra.html as the web preset builds it (build/web/img_zeltra.html)")
if(ZELTRA_WEB_PAGE AND NOT IS_ABSOLUTE "${ZELTRA_WEB_PAGE}")
  message(FATAL_ERROR "ZELTRA_WEB_PAGE must be an absolute path, not ${ZELTRA_WEB_PAGE}")
endif()
# CPack reads CPACK_ variables only; the check runs once per package, before anything
# is installed for it.
set(CPACK_ZELTRA_WEB_PAGE "${ZELTRA_WEB_PAGE}")
set(CPACK_PROJECT_CONFIG_FILE ${ZELTRA_PACKAGING_DIR}/cpack_check.cmake)
set(ZELTRA_PACKAGE_MAINTAINER "The img_zeltra developers <img-zeltra@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# The newest changelog entry names the version being packaged; a release bump that
# forgets the changelog shows here (and fails scripts/test-packages.sh).
file(STRINGS ${ZELTRA_PACKAGING_DIR}/changelog ZELTRA_CHANGELOG_TOP LIMIT_COUNT 1)
string(REGEX MATCH "\\(([^)]+)\\)" ZELTRA_CHANGELOG_VERSION "${ZELTRA_CHANGELOG_TOP}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(WARNING "packaging/changelog starts with version ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}")
endif()

set(CPACK_PACKAGE_NAME img_zeltra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The img_zeltra developers")
set(CPACK_PACKAGE_CONTACT "${ZELTRA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BMP pictures to display data for the ZELTRA RGB LED sign, and back")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
# Independent of the umask of whoever builds the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Values reach CPack's configuration as they are written here (the description has
# quotes and line breaks).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/")

if(NOT WIN32)
  find_program(ZELTRA_GZIP gzip REQUIRED)
  set(ZELTRA_DOC_BUILD_DIR ${CMAKE_CURRENT_BINARY_DIR}/doc)

  # The pages carry the project's version; the installed copies are compressed as
  # Debian wants them: best compression, no name or time stamp inside.
  set(ZELTRA_COMPRESSED_DOCS)
  foreach(program IN LISTS ZELTRA_PROGRAMS)
    set(page ${ZELTRA_DOC_BUILD_DIR}/${program}.1)
    configure_file(docs/man/${program}.1.in ${page} @ONLY)
    list(APPEND ZELTRA_MAN_PAGES ${page})
  endforeach()
  configure_file(${ZELTRA_PACKAGING_DIR}/changelog ${ZELTRA_DOC_BUILD_DIR}/changelog COPYONLY)
  foreach(document IN LISTS ZELTRA_MAN_PAGES ITEMS ${ZELTRA_DOC_BUILD_DIR}/changelog)
    add_custom_command(OUTPUT ${document}.gz
      COMMAND ${ZELTRA_GZIP} -9nkf ${document}
      DEPENDS ${document}
      VERBATIM)
    list(APPEND ZELTRA_COMPRESSED_DOCS ${document}.gz)
  endforeach()
  add_custom_target(zeltra_docs ALL DEPENDS ${ZELTRA_COMPRESSED_DOCS})

  # Stripped programs (cpack, cmake --install --strip) also lose the compiler's notes,
  # as Debian's own packages do.
  if(CMAKE_STRIP)
    foreach(program IN LISTS ZELTRA_PROGRAMS)
      install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
          execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
            COMMAND_ERROR_IS_FATAL ANY)
        endif()")
    endforeach()
  endif()

  list(TRANSFORM ZELTRA_MAN_PAGES APPEND .gz OUTPUT_VARIABLE ZELTRA_INSTALLED_PAGES)
  install(FILES ${ZELTRA_INSTALLED_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Debian's place, named after the package; copyright in Debian's machine-readable form.
  install(FILES README.md LICENSE ${ZELTRA_PACKAGING_DIR}/copyright ${ZELTRA_DOC_BUILD_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/img-zeltra)
  # The fonts' own files as their Debian packages have them, beside the table that names
  # each one's source; the copyright file above sums them up in Debian's form.
  install(FILES ${ZELTRA_FONTS_DIR}/FONTS.txt DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/img-zeltra/fonts)
  install(FILES ${ZELTRA_FONT_LICENSES} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/img-zeltra/fonts/LICENSES)
  if(ZELTRA_WEB_PAGE)
    install(FILES ${ZELTRA_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/img-zeltra)
  endif()

  if(ZELTRA_BUILD_TESTS)
    find_program(ZELTRA_GROFF groff)
    find_program(ZELTRA_MANDOC mandoc)
    if(NOT ZELTRA_MANDOC)
      zeltra_suite_missing(mandoc
        "mandoc not found: the manual pages are checked by groff alone (scripts/setup-debian.sh manpages)")
    endif()
    foreach(page IN LISTS ZELTRA_MAN_PAGES)
      get_filename_component(name ${page} NAME)
      add_test(NAME man_page_lint.${name}
        COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DGROFF=${ZELTRA_GROFF} -DMANDOC=${ZELTRA_MANDOC}
                -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/man_page_test.cmake)
    endforeach()
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_NAME img-zeltra)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELTRA_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"img_zeltra_bmp2csv turns a Windows BMP picture (any header, bit depth and
compression) into the display data that the ZELTRA RGB LED sign reads: every
pixel reduced to lit or dark red, green and blue, one line of 0xNN values per
column, eight rows to a value.

img_zeltra_csv2bmp checks display data files strictly, reporting the line
and the value at fault, and draws a BMP preview of the sign, as LEDs or as the
plain picture that converts back to the same data.

img_zeltra_fit fits any BMP picture the converter reads to the sign: scaled to
its size (contain, cover, stretch or none) and reduced to lit or dark channels
by a threshold or by dithering, as a BMP whose display data show exactly it.

img_zeltra_text draws a message, Japanese or not, in built-in bitmap fonts or
a BDF or PCF font of the user's, in the sign's eight colours, as a BMP picture
and, on request, its display data.

All are command-line programs for terminals and scripts; their messages are
Japanese, as the sign's users have always had them.")
else()
  # Windows cross builds: what a Windows user reads in Notepad, with CR LF, and UTF-8
  # with a byte-order mark so that the Japanese messages show as they are.
  string(ASCII 239 187 191 ZELTRA_UTF8_BOM)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
    set(ZELTRA_WINDOWS_FLAVOUR "64-bit")
  else()
    set(CPACK_SYSTEM_NAME win32)
    set(ZELTRA_WINDOWS_FLAVOUR "32-bit")
  endif()
  set(ZELTRA_ZIP_DIR ${CMAKE_CURRENT_BINARY_DIR}/zip)
  file(READ ${ZELTRA_PACKAGING_DIR}/README.txt.in ZELTRA_README_TEXT)
  # Without the lines that mark what scripts/update-docs.sh writes ("%% ...").
  string(REGEX REPLACE "\n%%[^\n]*" "" ZELTRA_README_TEXT "${ZELTRA_README_TEXT}")
  file(CONFIGURE OUTPUT ${ZELTRA_ZIP_DIR}/README.txt CONTENT "${ZELTRA_UTF8_BOM}${ZELTRA_README_TEXT}"
    @ONLY NEWLINE_STYLE CRLF)
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ZELTRA_LICENSE_TEXT)
  file(CONFIGURE OUTPUT ${ZELTRA_ZIP_DIR}/LICENSE.txt CONTENT "${ZELTRA_LICENSE_TEXT}" @ONLY NEWLINE_STYLE CRLF)
  # The fonts' licences in one file: the table of the fonts, then each source package's
  # copyright file as it is. Put in by reference, so that no "@" of an address in them
  # is taken for a variable.
  file(READ ${ZELTRA_FONTS_DIR}/FONTS.txt ZELTRA_FONTS_TABLE)
  set(ZELTRA_FONT_LICENSES_TEXT "${ZELTRA_UTF8_BOM}The fonts built into img_zeltra_text.exe
========================================

img_zeltra_text.exe draws with bitmap fonts taken from these Debian packages.
Each keeps its own licence, which follows the table below: the copyright file of
each package as Debian ships it (LICENSES/NAME.copyright in the table).

${ZELTRA_FONTS_TABLE}")
  foreach(licence IN LISTS ZELTRA_FONT_LICENSES)
    get_filename_component(name ${licence} NAME)
    file(READ ${licence} text)
    string(REGEX REPLACE "." "=" rule "LICENSES/${name}")
    string(APPEND ZELTRA_FONT_LICENSES_TEXT "\n\nLICENSES/${name}\n${rule}\n\n${text}")
  endforeach()
  # NEWLINE_STYLE would end only the template's own line with CR LF, not the lines put in.
  string(REPLACE "\n" "\r\n" ZELTRA_FONT_LICENSES_TEXT "${ZELTRA_FONT_LICENSES_TEXT}")
  file(CONFIGURE OUTPUT ${ZELTRA_ZIP_DIR}/FONT-LICENSES.txt CONTENT "@ZELTRA_FONT_LICENSES_TEXT@" @ONLY)
  # The libraries' licences in one file likewise: what scripts/third-party.sh built them
  # from, then each one's licence as its source has it.
  file(GLOB ZELTRA_LIBRARY_LICENSES ${ZELTRA_THIRD_PARTY_PREFIX}/licenses/*.txt)
  if(NOT ZELTRA_LIBRARY_LICENSES)
    message(FATAL_ERROR "No libraries' licences in ${ZELTRA_THIRD_PARTY_PREFIX}/licenses: "
      "scripts/third-party.sh builds the libraries of this target")
  endif()
  file(READ ${ZELTRA_THIRD_PARTY_PREFIX}/versions ZELTRA_LIBRARY_VERSIONS)
  set(ZELTRA_LIBRARY_LICENSES_TEXT "${ZELTRA_UTF8_BOM}The libraries built into the programs
=====================================

img_zeltra_text.exe reads TrueType and OpenType fonts with FreeType, which reads
compressed ones with zlib and brotli; the programs read and write PNG pictures with
libspng (which inflates them with zlib) and read JPEG with libjpeg-turbo, GIF with
giflib and WebP with libwebp. They are built from these Debian source
packages (or taken from Debian's package for Windows, where it says so), and each
keeps its own licence, which follows the list:

${ZELTRA_LIBRARY_VERSIONS}")
  foreach(licence IN LISTS ZELTRA_LIBRARY_LICENSES)
    get_filename_component(name ${licence} NAME_WE)
    file(READ ${licence} text)
    string(REGEX REPLACE "." "=" rule "${name}")
    string(APPEND ZELTRA_LIBRARY_LICENSES_TEXT "\n\n${name}\n${rule}\n\n${text}")
  endforeach()
  string(REPLACE "\n" "\r\n" ZELTRA_LIBRARY_LICENSES_TEXT "${ZELTRA_LIBRARY_LICENSES_TEXT}")
  file(CONFIGURE OUTPUT ${ZELTRA_ZIP_DIR}/LIBRARY-LICENSES.txt CONTENT "@ZELTRA_LIBRARY_LICENSES_TEXT@" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${ZELTRA_PACKAGING_DIR}/README.txt.in ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
    ${ZELTRA_FONTS_DIR}/FONTS.txt ${ZELTRA_FONT_LICENSES}
    ${ZELTRA_THIRD_PARTY_PREFIX}/versions ${ZELTRA_LIBRARY_LICENSES})

  # A component of its own, so that the zip holds these files only, at its top, and
  # nothing else that the build installs.
  install(TARGETS ${ZELTRA_PROGRAMS} RUNTIME DESTINATION . COMPONENT windows_zip EXCLUDE_FROM_ALL)
  install(FILES ${ZELTRA_ZIP_DIR}/README.txt ${ZELTRA_ZIP_DIR}/LICENSE.txt ${ZELTRA_ZIP_DIR}/FONT-LICENSES.txt
    ${ZELTRA_ZIP_DIR}/LIBRARY-LICENSES.txt DESTINATION . COMPONENT windows_zip EXCLUDE_FROM_ALL)
  if(ZELTRA_WEB_PAGE)
    install(FILES ${ZELTRA_WEB_PAGE} DESTINATION . COMPONENT windows_zip EXCLUDE_FROM_ALL)
  endif()

  set(CPACK_GENERATOR ZIP)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL windows_zip)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
endif()

include(CPack)
