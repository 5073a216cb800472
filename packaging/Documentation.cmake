# What a Linux install carries beside the programs, under share/doc/tarvilo
# and share/man: the user guide the Windows zip carries (README.txt), the
# copyright, the Debian changelog and the manual pages, the last two
# compressed with `gzip -9n` so that two builds give the same bytes.
# Included by cmake/Packaging.cmake, which reads TARVILO_SOURCE_DATE_EPOCH
# from the changelog.
#
# tarvilo-cli(1) is made from the tool's own --help by help2man, so it follows
# the options; tarvilo(1) is written by hand. TARVILO_MAN_PAGES:
#   AUTO  make tarvilo-cli(1) when help2man is there, and say so when it is not
#   ON    help2man is required (tools/package, which installs it)
#   OFF   no manual pages
set(TARVILO_MAN_PAGES AUTO CACHE STRING "Manual pages: AUTO, ON (help2man required) or OFF")
set_property(CACHE TARVILO_MAN_PAGES PROPERTY STRINGS AUTO ON OFF)

set(tarvilo_doc_source ${PROJECT_SOURCE_DIR}/packaging)
set(tarvilo_doc_build ${PROJECT_BINARY_DIR}/packaging)
set(tarvilo_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarvilo)
find_program(TARVILO_GZIP gzip REQUIRED)
set(tarvilo_doc_outputs)

# gzip -9n: no name, no time stamp in the header. -k keeps the plain file.
function(tarvilo_gzip plain)
    add_custom_command(OUTPUT ${plain}.gz
        COMMAND ${TARVILO_GZIP} -9nkf ${plain}
        DEPENDS ${plain} VERBATIM)
endfunction()

configure_file(${tarvilo_doc_source}/debian/changelog ${tarvilo_doc_build}/changelog.Debian
               COPYONLY)
tarvilo_gzip(${tarvilo_doc_build}/changelog.Debian)
list(APPEND tarvilo_doc_outputs ${tarvilo_doc_build}/changelog.Debian.gz)
# The guide as it is, where a desktop user looks for it; with Linux line
# ends, its name as in the zip, so that the guide and its own section on
# Linux name one file.
set(VERSION ${PROJECT_VERSION})
configure_file(${tarvilo_doc_source}/README.txt ${tarvilo_doc_build}/README.txt
               @ONLY NEWLINE_STYLE UNIX)
install(FILES ${tarvilo_doc_source}/debian/copyright ${tarvilo_doc_build}/changelog.Debian.gz
              ${tarvilo_doc_build}/README.txt
        DESTINATION ${tarvilo_docdir})

if(NOT TARVILO_MAN_PAGES STREQUAL "OFF")
    # The pages' date (month and year) is that of the changelog entry, so it
    # does not change from one build to the next.
    set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} ${TARVILO_SOURCE_DATE_EPOCH})
    string(TIMESTAMP TARVILO_MAN_DATE "%B %Y" UTC)
    set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

    set(tarvilo_mandir ${CMAKE_INSTALL_MANDIR}/man1)
    if(TARVILO_BUILD_GUI)
        configure_file(${tarvilo_doc_source}/man/tarvilo.1.in ${tarvilo_doc_build}/tarvilo.1 @ONLY)
        tarvilo_gzip(${tarvilo_doc_build}/tarvilo.1)
        list(APPEND tarvilo_doc_outputs ${tarvilo_doc_build}/tarvilo.1.gz)
        install(FILES ${tarvilo_doc_build}/tarvilo.1.gz DESTINATION ${tarvilo_mandir})
    endif()

    find_program(TARVILO_HELP2MAN help2man)
    if(CMAKE_CROSSCOMPILING)
        set(help2man_missing "this build's tarvilo-cli does not run on the build machine")
    elseif(NOT TARVILO_HELP2MAN)
        set(help2man_missing "help2man was not found (apt-get install help2man)")
    endif()
    if(help2man_missing AND TARVILO_MAN_PAGES STREQUAL "ON")
        message(FATAL_ERROR "TARVILO_MAN_PAGES is ON, but ${help2man_missing}")
    elseif(help2man_missing)
        message(STATUS "tarvilo-cli(1) will not be made or installed: ${help2man_missing}")
        install(CODE "message(STATUS \"Not installing tarvilo-cli(1): ${help2man_missing}\")")
    else()
        # In English whatever the builder's locale or language.
        set(page ${tarvilo_doc_build}/tarvilo-cli.1)
        add_custom_command(OUTPUT ${page}
            COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE LC_ALL=C TARVILO_LANG=en
                    SOURCE_DATE_EPOCH=${TARVILO_SOURCE_DATE_EPOCH}
                    ${TARVILO_HELP2MAN} --no-info --section=1 --manual "User Commands"
                    --include=${tarvilo_doc_source}/man/tarvilo-cli.h2m --output=${page}
                    $<TARGET_FILE:tarvilo-cli>
            DEPENDS tarvilo-cli ${tarvilo_doc_source}/man/tarvilo-cli.h2m
            COMMENT "Making the manual page tarvilo-cli(1) from tarvilo-cli --help"
            VERBATIM)
        tarvilo_gzip(${page})
        list(APPEND tarvilo_doc_outputs ${page}.gz)
        install(FILES ${page}.gz DESTINATION ${tarvilo_mandir})
    endif()
endif()

add_custom_target(tarvilo_documentation ALL DEPENDS ${tarvilo_doc_outputs})
