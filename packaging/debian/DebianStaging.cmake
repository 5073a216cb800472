# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the tree it has installed for the
# .deb, before it packs it.
if(CPACK_TARVILO_CHANGELOG_PROBLEM)
    message(FATAL_ERROR "${CPACK_TARVILO_CHANGELOG_PROBLEM}: add one before packaging")
endif()

# CPack's own strip leaves the compiler's notes in the programs; drop them
# as dh_strip does.
file(GLOB programs ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*)
foreach(program IN LISTS programs)
    execute_process(COMMAND ${CPACK_TARVILO_STRIP} --remove-section=.comment
                            --remove-section=.note ${program}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Only the .deb carries lintian's overrides; a plain install has no use for
# them. (file(INSTALL) would put them under CPack's DESTDIR, still set here.)
set(overrides ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides)
file(MAKE_DIRECTORY ${overrides})
file(COPY_FILE ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides ${overrides}/tarvilo)
file(CHMOD ${overrides}/tarvilo PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD ${overrides} ${overrides}/..
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                 WORLD_READ WORLD_EXECUTE)
