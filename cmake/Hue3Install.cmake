# Installation in the usual places (GNUInstallDirs) and the Debian package (CPack).
#   bin/                      Hue3-Voruv, Hue3CalibV60, hue3ctl, hue3-sensor-sim, hue3-bridge
#   share/hue3/               the panel resource files and the logo, found relative to bin/
#   share/applications/       a menu entry for each program
#   share/icons/hicolor/...   an icon for each program
#   lib/systemd/system/       hue3-bridge@.service (reads /etc/hue3/%i.ini; made when installing)
#   share/doc/hue3/           hue3-bridge.example.ini
# An installed copy keeps its configuration files in the user's data directory (rte/core/configdir).

foreach(program Hue3-Voruv Hue3CalibV60 hue3ctl hue3-sensor-sim hue3-bridge)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

install(FILES
        "${CMAKE_BINARY_DIR}/bin/Hue3-Voruv V60.uir"
        "${CMAKE_BINARY_DIR}/bin/Hue3CalibV60.uir"
        "${CMAKE_BINARY_DIR}/bin/hue3logo.png"
    DESTINATION ${HUE3_INSTALL_DATADIR})

install(FILES packaging/hue3-voruv.desktop packaging/hue3calibv60.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/hue3-voruv.svg packaging/hue3calibv60.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The bridge's service unit (one instance per configuration) and its example configuration.
# The unit starts the program by its full path. The prefix is only certain when installing
# (cmake --install --prefix, or /usr for the Debian package), so the unit is made then, from the
# installing prefix; made when configuring it would name the configured one in every copy.
install(CODE "
    if(IS_ABSOLUTE \"${CMAKE_INSTALL_BINDIR}\")
        set(HUE3_BRIDGE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    else()
        set(HUE3_BRIDGE_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    endif()
    configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/packaging/hue3-bridge@.service.in\"
                   \"${CMAKE_BINARY_DIR}/packaging/hue3-bridge@.service\" @ONLY)
")
install(FILES "${CMAKE_BINARY_DIR}/packaging/hue3-bridge@.service" DESTINATION lib/systemd/system)
install(FILES packaging/hue3-bridge.example.ini DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hue3)

set(CPACK_PACKAGE_NAME hue3)
set(CPACK_PACKAGE_VENDOR "Hue3")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hue3 colour sensor: operator program, calibration tool, command line, simulated sensor, MQTT bridge")
set(CPACK_PACKAGE_CONTACT "Hue3 PC software <hue3@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The runtime libraries the programs link, as dpkg-shlibdeps finds them (needs dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON) # the debug information stays in the build tree
set(CPACK_GENERATOR DEB)
include(CPack)
