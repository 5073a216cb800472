# What `cpack` makes of an install: a zip to unzip and run on Windows, a
# Debian package on Linux. tools/package runs both builds.
set(TARVILO_MAINTAINER "Tarvilo maintainers <maintainers@tarvilo.org>")
set(CPACK_PACKAGE_NAME tarvilo)
set(CPACK_PACKAGE_VENDOR "Tarvilo")
set(CPACK_PACKAGE_CONTACT "${TARVILO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rounds the coordinates of ASCII DXF drawings")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME tarvilo-${PROJECT_VERSION}-win64)
    # Unzipped, everything is in one folder named after the zip.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    # With CR LF and its byte-order mark, so that any Notepad shows the
    # Russian right.
    set(VERSION ${PROJECT_VERSION})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt ${PROJECT_BINARY_DIR}/README.txt
                   @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt
                   @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
else()
    # The Debian changelog's latest entry gives the package's version and the
    # date of the manual pages, as dpkg-buildpackage would take them.
    set(TARVILO_DEBIAN_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARVILO_DEBIAN_CHANGELOG})
    file(STRINGS ${TARVILO_DEBIAN_CHANGELOG} changelog_heads REGEX "^tarvilo \\(")
    file(STRINGS ${TARVILO_DEBIAN_CHANGELOG} changelog_trailers REGEX "^ -- ")
    list(GET changelog_heads 0 changelog_head)
    list(GET changelog_trailers 0 changelog_trailer)
    # UPSTREAM-REVISION: the package is not native, its changelog is
    # changelog.Debian.
    if(NOT changelog_head MATCHES "^tarvilo \\(([^)]*)-([^)-]+)\\)")
        message(FATAL_ERROR "packaging/debian/changelog: no UPSTREAM-REVISION version in '${changelog_head}'")
    endif()
    set(changelog_upstream ${CMAKE_MATCH_1})
    set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
    # A version bump without its changelog entry still builds; only the .deb,
    # which would carry the old entry, is refused (see DebianStaging.cmake).
    if(NOT changelog_upstream STREQUAL PROJECT_VERSION)
        set(CPACK_TARVILO_CHANGELOG_PROBLEM
            "packaging/debian/changelog has no entry for ${PROJECT_VERSION} yet (its latest is ${changelog_upstream}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
        message(WARNING "${CPACK_TARVILO_CHANGELOG_PROBLEM}: the Debian package cannot be made")
    endif()
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(TARVILO_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
    else()
        string(REGEX REPLACE "^ -- .*>  " "" changelog_date "${changelog_trailer}")
        execute_process(COMMAND date -u -d "${changelog_date}" +%s
                        OUTPUT_VARIABLE TARVILO_SOURCE_DATE_EPOCH
                        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endif()
    include(${PROJECT_SOURCE_DIR}/packaging/Documentation.cmake)

    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARVILO_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # Follows the summary line; CPack indents it as Debian wants.
    string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Tarvilo writes a corrected copy of a DXF drawing beside it: the\n"
        "coordinates of LWPOLYLINE and LINE entities rounded to 0.1, 0.01 or\n"
        "0.001 mm on their decimal text, closed polylines optionally removed.\n"
        "A small window in Russian (tarvilo) and a command-line tool for batch\n"
        "work (tarvilo-cli).")
    # The Qt 6 libraries the window links to, as dpkg-shlibdeps finds them.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Qt's own texts in Russian: the file dialog speaks the desktop's language
    # from a plain install, which leaves recommended packages out when the
    # .deb is installed with dpkg or without them. CPack adds what
    # dpkg-shlibdeps finds.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    # Control files 0644, whatever the umask of the build.
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    # What only the .deb gets, once CPack has installed into its tree: the
    # changelog check, the programs stripped as dh_strip does, lintian's
    # overrides.
    set(CPACK_TARVILO_STRIP "${CMAKE_STRIP}")
    set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian/DebianStaging.cmake)
endif()

include(CPack)
