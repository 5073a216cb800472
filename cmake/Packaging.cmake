# What `cpack` makes of an install: a zip to unzip and run on Windows, a
# Debian package on Linux. tools/package runs both builds.
set(CPACK_PACKAGE_NAME tarvilo)
set(CPACK_PACKAGE_VENDOR "Tarvilo")
set(CPACK_PACKAGE_CONTACT "Tarvilo <tarvilo@localhost>")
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
    install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
    # Follows the summary line; CPack indents it as Debian wants.
    string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Tarvilo writes a corrected copy of a DXF drawing beside it: the\n"
        "coordinates of LWPOLYLINE and LINE entities rounded to 0.1, 0.01 or\n"
        "0.001 mm on their decimal text, closed polylines optionally removed.\n"
        "A small window in Russian (tarvilo) and a command-line tool for batch\n"
        "work (tarvilo-cli).")
    # The Qt 6 libraries the window links to, as dpkg-shlibdeps finds them.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Qt's own texts in Russian: the file dialog speaks the desktop's language.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()

include(CPack)
