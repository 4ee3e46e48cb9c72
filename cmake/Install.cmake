# Installing the game (`cmake --install`) and its Debian package (`cpack`): the binary in bin/,
# our own libraries in lib/tickle-the-ogre/, the assets in share/tickle-the-ogre/assets, a desktop
# entry and an icon made from the ogre's art.

get_property(tickle_libraries GLOBAL PROPERTY TICKLE_LIBRARIES)
install(TARGETS tickle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${tickle_libraries} LIBRARY DESTINATION ${TICKLE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tickle-the-ogre/assets
        PATTERN README.md EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tickle-the-ogre.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/Sprites/ogre_idle.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME tickle-the-ogre.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tickle-the-ogre)
set(CPACK_PACKAGE_VENDOR "Tickle the Ogre developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait one-finger puzzle game: swap cells, reach the ogre")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tickle the Ogre developers <dev@tickle-the-ogre.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tickle-the-ogre.invalid")
# The libraries' packages come from what the binaries link (Debian 12's names); the text font is
# read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
