# SPDX-License-Identifier: Apache-2.0
# Installation in the usual places (GNUInstallDirs) and two Debian packages (CPack), one per component:
#   gui       hue3-gui:      Hue3-Voruv, Hue3CalibV60, their resource files under share/hue3, their menu
#                            entries and icons
#   headless  hue3-headless: hue3-bridge, hue3ctl, hue3-sensor-sim, hue3-bridge@.service under
#                            lib/systemd/system (reads /etc/hue3/%i.ini; made when installing), the
#                            example configuration under share/doc/hue3, the bridge's overview page
#                            under share/hue3/www; no GUI library
# Each has its man pages, copyright file and changelog. An installed copy keeps its configuration files
# in the user's data directory (rte/core/configdir).

set(HUE3_PACKAGE_MAINTAINER "Hue3 PC software <hue3@example.com>"
    CACHE STRING "The packages' maintainer: NAME <ADDRESS>")
set(HUE3_GUI_PROGRAMS Hue3-Voruv Hue3CalibV60)
set(HUE3_HEADLESS_PROGRAMS hue3ctl hue3-sensor-sim hue3-bridge)

# Man pages and the changelog go compressed, as Debian keeps them.
find_program(HUE3_GZIP gzip REQUIRED)
set(HUE3_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/changelog.in ${HUE3_PACKAGING_OUT}/changelog @ONLY)
set(HUE3_COMPRESSED "")
function(hue3_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${HUE3_GZIP} -9nc ${source} > ${output}
        DEPENDS ${source} VERBATIM)
    set(HUE3_COMPRESSED ${HUE3_COMPRESSED} ${output} PARENT_SCOPE)
endfunction()
hue3_gzip(${HUE3_PACKAGING_OUT}/changelog ${HUE3_PACKAGING_OUT}/changelog.gz)
# The pages name the version in their header line.
foreach(program ${HUE3_GUI_PROGRAMS} ${HUE3_HEADLESS_PROGRAMS})
    configure_file(packaging/man/${program}.1 ${HUE3_PACKAGING_OUT}/man/${program}.1 @ONLY)
    hue3_gzip(${HUE3_PACKAGING_OUT}/man/${program}.1 ${HUE3_PACKAGING_OUT}/man/${program}.1.gz)
endforeach()
add_custom_target(hue3_packaging_docs ALL DEPENDS ${HUE3_COMPRESSED})

foreach(component gui headless)
    string(TOUPPER ${component} upper)
    foreach(program ${HUE3_${upper}_PROGRAMS})
        if(TARGET ${program})
            install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
            install(FILES ${HUE3_PACKAGING_OUT}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
                COMPONENT ${component})
        endif()
    endforeach()
    install(FILES packaging/copyright ${HUE3_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hue3-${component} COMPONENT ${component})
endforeach()

install(FILES
        "${CMAKE_BINARY_DIR}/bin/Hue3-Voruv V60.uir"
        "${CMAKE_BINARY_DIR}/bin/Hue3CalibV60.uir"
        "${CMAKE_BINARY_DIR}/bin/hue3logo.png"
    DESTINATION ${HUE3_INSTALL_DATADIR} COMPONENT gui)

install(FILES packaging/hue3-voruv.desktop packaging/hue3calibv60.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
install(FILES packaging/hue3-voruv.svg packaging/hue3calibv60.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT gui)

# The bridge's service unit (one instance per configuration) and its example configuration.
# The unit starts the program by its full path. The prefix is only certain when installing
# (cmake --install --prefix, or /usr for the Debian package), so the unit is made then, from the
# installing prefix; made when configuring it would name the configured one in every copy. Each prefix
# makes its own copy: installs into two prefixes at once (the tests) must not swap their units.
install(CODE "
    if(IS_ABSOLUTE \"${CMAKE_INSTALL_BINDIR}\")
        set(HUE3_BRIDGE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    else()
        set(HUE3_BRIDGE_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    endif()
    string(MD5 hue3_unit_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(hue3_unit \"${CMAKE_BINARY_DIR}/packaging/units/\${hue3_unit_dir}/hue3-bridge@.service\")
    configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/packaging/hue3-bridge@.service.in\" \"\${hue3_unit}\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\" TYPE FILE FILES \"\${hue3_unit}\")
" COMPONENT headless)
install(FILES packaging/hue3-bridge.example.ini DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hue3
    COMPONENT headless)
install(DIRECTORY bridge/www/ DESTINATION ${HUE3_INSTALL_DATADIR}/www COMPONENT headless)

set(CPACK_PACKAGE_NAME hue3)
set(CPACK_PACKAGE_VENDOR "Hue3")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${HUE3_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE hue3)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL gui headless)
set(CPACK_DEBIAN_GUI_PACKAGE_NAME hue3-gui)
set(CPACK_DEBIAN_HEADLESS_PACKAGE_NAME hue3-headless)
# A summary line, then the long description (Debian wants lines under 80 characters).
set(CPACK_DEBIAN_GUI_DESCRIPTION "Hue3 colour sensor: operator program and calibration tool
Hue3-Voruv reads, edits, teaches and records one Hue3 colour sensor over
TCP/IP or RS-232; Hue3CalibV60 calibrates its white balance. With menu
entries and icons.")
set(CPACK_DEBIAN_HEADLESS_DESCRIPTION "Hue3 colour sensors: MQTT and Modbus bridge, command line
hue3-bridge polls a line of Hue3 colour sensors and hands their data to the
plant over MQTT (JSON and Sparkplug B) and Modbus TCP, as a systemd service; hue3ctl backs up,
restores and compares their parameter sets; hue3-sensor-sim simulates
sensors. No GUI library: for a gateway box.")
set(CPACK_DEBIAN_HEADLESS_PACKAGE_SECTION net)
# The runtime libraries the programs link, as dpkg-shlibdeps finds them (needs dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON) # the debug information stays in the build tree
set(CPACK_GENERATOR DEB)
include(CPack)
