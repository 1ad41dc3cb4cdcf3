# Installation and the Debian package (make package): the two programs, the menu entry, the icon at
# the hicolor sizes, the AppStream metainfo and the manual pages.
include(GNUInstallDirs)

set(BRIVO_APP_ID it.fendra.Brivo)
set(BRIVO_RELEASE_DATE 2026-12-22) # of the version in project(); update both together

install(TARGETS brivo brivo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The page reader that the sqlite3 shell's recovery loads (see src/sqliteext).
install(TARGETS brivo_dbpage LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/brivo)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${BRIVO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/${BRIVO_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/desktop/${BRIVO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${BRIVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The licence, Apache-2.0, in the machine-readable copyright file every Debian package carries.
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brivo)

# The icon, drawn once at 64 pixels, written at every size the icon theme asks for.
add_executable(icon_sizes ${CMAKE_SOURCE_DIR}/tools/icon_sizes.cpp)
target_link_libraries(icon_sizes PRIVATE brivo_common_cfg Qt6::Gui)
set(icon_outputs)
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND icon_outputs ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${BRIVO_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_outputs}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:icon_sizes>
            ${CMAKE_SOURCE_DIR}/resources/brivo/brivo.png ${CMAKE_BINARY_DIR}/icons/hicolor ${BRIVO_APP_ID}
    DEPENDS icon_sizes ${CMAKE_SOURCE_DIR}/resources/brivo/brivo.png
    COMMENT "Icone hicolor")
add_custom_target(icons ALL DEPENDS ${icon_outputs})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The manual pages are written by hand (resources/man), one section per command of brivo-cli; the
# version and the release date are filled in here.
set(man_outputs)
foreach(program brivo brivo-cli)
    set(roff ${CMAKE_BINARY_DIR}/man/${program}.1)
    configure_file(${CMAKE_SOURCE_DIR}/resources/man/${program}.1.in ${roff} @ONLY)
    add_custom_command(OUTPUT ${roff}.gz
        COMMAND gzip -9nkf ${roff}
        DEPENDS ${roff}
        COMMENT "Pagina di manuale ${program}(1)")
    list(APPEND man_outputs ${roff}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${man_outputs})
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR fendra)
# Whoever builds the package signs it: a name, and an address only when one is given.
set(BRIVO_PACKAGE_MAINTAINER "Brivo" CACHE STRING "Maintainer of the Debian package: \"Name <address>\" or a name")
set(CPACK_PACKAGE_CONTACT "${BRIVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRIVO_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ruolo mensile dei turnisti di due organizzazioni")
set(CPACK_PACKAGE_DESCRIPTION "Brivo pianifica i turni del mese di un gruppo di turnisti al servizio di due organizzazioni,
con schede mensili, schema settimanale dei turnisti, festività, statistiche e stampe.
Contiene il programma da scrivania brivo e il suo gemello a riga di comando brivo-cli.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # brivo_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded or run at run time, so the shared-library scan cannot see them: the database drivers, the
# spreadsheet library, the planner's solver, the sqlite3 shell the repair runs, Qt's Italian translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, libxlsxwriter4, coinor-libcbc3, sqlite3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-core")
include(CPack)
