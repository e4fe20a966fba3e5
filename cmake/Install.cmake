# What `cmake --install` lays out and `cpack -G DEB` packs: the two programs, the delivered tables
# and pictures in share/kelvaro (the programs find them there relative to bin/), the menu entry,
# its icon, the AppStream metadata, the manual pages, the bash completion, and the copyright and
# changelog files a Debian package carries.
include(GNUInstallDirs)

set(KELVARO_APP_ID org.kelvaro.Kelvaro)
set(KELVARO_PACKAGE_MAINTAINER "Kelvaro developers <kelvaro@example.org>"
    CACHE STRING "The Maintainer field of the Debian package, a name and a mail address")
set(dist ${PROJECT_SOURCE_DIR}/dist)
set(docs ${CMAKE_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${docs})

# The path from the programs' folder to the delivered files, which the programs follow at run time.
set(delivered_dir ${CMAKE_INSTALL_DATADIR}/kelvaro)
file(RELATIVE_PATH delivered_from_bin /${CMAKE_INSTALL_BINDIR} /${delivered_dir})
target_compile_definitions(kelvaro_core PRIVATE KELVARO_DELIVERED_FROM_BIN="${delivered_from_bin}")

install(TARGETS kelvaro kelvaro-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripping installation (the package's) also drops the sections a program does not need at run
# time, as Debian's own packages do: the compilers' names (.comment) and the bare .note.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP AND NOT \"${CMAKE_OBJCOPY}\" STREQUAL \"\")
        foreach(program kelvaro kelvaro-cli)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                            RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR \"objcopy could not drop the unneeded sections of \${program}\")
            endif()
        endforeach()
    endif()")
install(FILES ${KELVARO_DATA_FILES} DESTINATION ${delivered_dir})

install(FILES ${dist}/${KELVARO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist}/${KELVARO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/data/pictures/icons/kelvaro-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${KELVARO_APP_ID}.png)
endforeach()
install(FILES ${dist}/kelvaro-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kelvaro-cli)

# Manual pages and the changelog compressed as Debian wants them: gzip -9n keeps no name or time,
# so the same sources give the same bytes.
find_program(KELVARO_GZIP gzip REQUIRED)
set(VERSION ${PROJECT_VERSION})
set(MAINTAINER ${KELVARO_PACKAGE_MAINTAINER})
configure_file(${dist}/changelog ${docs}/changelog @ONLY)
add_custom_command(OUTPUT ${docs}/changelog.gz
    COMMAND ${KELVARO_GZIP} -9nf -k ${docs}/changelog
    DEPENDS ${docs}/changelog
    VERBATIM)
configure_file(${dist}/copyright ${docs}/copyright @ONLY)
add_custom_target(kelvaro_docs ALL DEPENDS ${docs}/changelog.gz)
# Made with the programs, so that an installation or a package after a build of the programs alone
# (the README's commands) finds every file it lays out.
add_dependencies(kelvaro kelvaro_docs)
add_dependencies(kelvaro-cli kelvaro_docs)
install(FILES ${docs}/copyright ${docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvaro)
# The manual pages of the build folder's programs, read before installing
# (man -l build/dist/kelvaro-cli.1): their version and the folder beside them they take their
# tables from. Made again at every build, as the version is, so that they name the commit built.
get_property(version_record GLOBAL PROPERTY KELVARO_VERSION_RECORD)
add_custom_target(kelvaro_build_pages
    COMMAND ${CMAKE_COMMAND} "-DPAGES=${dist}/kelvaro.1$<SEMICOLON>${dist}/kelvaro-cli.1" -DFOLDER=${docs}
            -DDELIVERED_DIR=${KELVARO_APP_DIR} -DRECORD=${version_record} -DVERSION=${PROJECT_VERSION}
            -P ${PROJECT_SOURCE_DIR}/cmake/ManPages.cmake
    BYPRODUCTS ${docs}/kelvaro.1 ${docs}/kelvaro-cli.1
    COMMENT "Writing the build's manual pages"
    VERBATIM)
add_dependencies(kelvaro_build_pages kelvaro_package_version)
add_dependencies(kelvaro kelvaro_build_pages)
add_dependencies(kelvaro-cli kelvaro_build_pages)
# The manual pages name the folder of the delivered files under the prefix installed into, which
# only the installation knows (--prefix, or /usr for the package): it makes them. Their footer
# names the package's version, that of the commit the programs were built of.
install(CODE "
    set(KELVARO_PAGES \"${dist}/kelvaro.1\" \"${dist}/kelvaro-cli.1\")
    set(KELVARO_PAGES_MADE \"${docs}/installed\")
    set(KELVARO_GZIP \"${KELVARO_GZIP}\")
    set(VERSION \"${PROJECT_VERSION}\")
    set(KELVARO_VERSION_RECORD \"${version_record}\")
    set(KELVARO_DELIVERED_DIR \"${delivered_dir}\")
    set(KELVARO_MAN_DIR \"${CMAKE_INSTALL_MANDIR}/man1\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallManPages.cmake)

file(STRINGS ${dist}/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^kelvaro \\(${PROJECT_VERSION}\\)")
    message(WARNING "dist/changelog does not begin with an entry for version ${PROJECT_VERSION}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VENDOR "The Kelvaro developers")
# The version and file times are those of the commit the build was made of, recorded by the build
# and read when cpack runs (cmake/CPackProject.cmake).
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_KELVARO_BASE_VERSION ${PROJECT_VERSION})
set(CPACK_KELVARO_SOURCE_DIR ${PROJECT_SOURCE_DIR})
get_property(CPACK_KELVARO_VERSION_RECORD GLOBAL PROPERTY KELVARO_VERSION_RECORD)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackProject.cmake)
set(CPACK_PACKAGE_CONTACT ${KELVARO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for the standard on-board diagnostics of cars")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvaro reads the standard on-board diagnostics of cars (OBD-II, EOBD, JOBD)
through an ELM320, ELM322, ELM323, ELM327, STN or mOByDic interface on a
serial, USB or Bluetooth port, or an ELM327 or STN Wi-Fi adapter.

It reads and clears trouble codes with their texts and the freeze frame,
shows, records and plays back live values as digits, gauges and charts, runs
the oxygen-sensor and acceleration tests, reads the vehicle data and prints
reports. The command-line program kelvaro-cli does the same for scripts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELVARO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, found by dpkg-shlibdeps: libqt6gui6 among them brings the X11
# window plugin and the GIF and JPEG readers. A Wayland session draws the windows itself with
# qt6-wayland; without it they go through XWayland. Bluetooth LE adapters are reached through
# BlueZ's bluetoothd, which the library alone does not bring.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, bluez")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
