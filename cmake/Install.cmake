# Where `cmake --install` puts the game: the programs in bin/, the assets in share/harbovale/,
# the desktop entry, the AppStream metadata, the hicolor icons and the man pages where desktops
# and package tools look for them.
include(GNUInstallDirs)

set(HV_APP_ID com.quorvix.harbovale)
set(HV_DIST ${PROJECT_SOURCE_DIR}/dist)

install(TARGETS harbovale harbovale-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/harbovale)
install(FILES ${HV_DIST}/${HV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${HV_DIST}/${HV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${HV_DIST}/icons/harbovale-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${HV_APP_ID}.png)
endforeach()
install(FILES ${HV_DIST}/icons/harbovale.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${HV_APP_ID}.svg)

# Man pages go in compressed, as Debian's policy asks.
find_program(HV_GZIP gzip)
foreach(page harbovale harbovale-server)
  set(src ${HV_DIST}/man/${page}.6)
  if(HV_GZIP)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.6.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
      COMMAND ${HV_GZIP} -9n -c ${src} > ${out}
      DEPENDS ${src} VERBATIM)
    list(APPEND HV_MAN_PAGES ${out})
  else()
    list(APPEND HV_MAN_PAGES ${src})
  endif()
endforeach()
add_custom_target(hv_man_pages ALL DEPENDS ${HV_MAN_PAGES})
install(FILES ${HV_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The Debian package (scripts/package.sh builds it). Library dependencies come from
# dpkg-shlibdeps; the fonts and the desktop helpers are found at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME harbovale)
set(CPACK_PACKAGE_VENDOR Quorvix)
set(CPACK_PACKAGE_CONTACT "Quorvix <support@quorvix.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shipping-trade tycoon game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "shipping-trade tycoon game\n Run a shipping company on a world map of real seaports and sea routes:\n buy ports and ships, take goods orders, plan voyages, hire staff and\n compete on the rankings of the game server, which the package also holds.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.quorvix.com/harbovale/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libnotify-bin, xdg-utils, systemd")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
