# make install and make deb: the program, its packages, the desktop entry, the icon, the metadata and the
# manual page, where Debian's games policy and the freedesktop specifications put them. make run and the
# tests run from the build tree and need none of this.

# What the metadata and the package say of the game. The licence, the homepage and the maintainer's
# address are to be settled, and the name taken from the homepage with them: nothing in the repository
# states them yet.
set(QUENDRIL_APP_ID org.example.Quendril CACHE STRING "The reverse-DNS name of the desktop entry and the metadata")
set(QUENDRIL_LICENSE "LicenseRef-proprietary" CACHE STRING "The game's licence, an SPDX expression")
set(QUENDRIL_METADATA_LICENSE CC0-1.0)
set(QUENDRIL_HOMEPAGE "https://quendril.example.org" CACHE STRING "The game's homepage")
set(QUENDRIL_SCREENSHOTS "${QUENDRIL_HOMEPAGE}/screenshots")
set(QUENDRIL_MAINTAINER "The Quendril developers <quendril@example.org>" CACHE STRING "The package's maintainer")

set(dist_dir ${CMAKE_BINARY_DIR}/dist)
configure_file(dist/quendril.metainfo.xml.in ${dist_dir}/${QUENDRIL_APP_ID}.metainfo.xml @ONLY)
configure_file(dist/quendril.6.in ${dist_dir}/quendril.6 @ONLY)
configure_file(dist/copyright.in ${dist_dir}/copyright @ONLY)
# The changelog of a package built from its own tree (a native one), its date in the form Debian's has.
execute_process(COMMAND date -u -d ${QUENDRIL_RELEASE_DATE} "+%a, %d %b %Y 00:00:00 +0000"
                OUTPUT_VARIABLE release_date OUTPUT_STRIP_TRAILING_WHITESPACE)
file(WRITE ${dist_dir}/changelog
     "quendril (${PROJECT_VERSION}) stable; urgency=medium\n\n"
     "  * The first release: the story in seven chapters, the classic boards and\n"
     "    the hidden-object scenes.\n\n"
     " -- ${QUENDRIL_MAINTAINER}  ${release_date}\n")
# The manual page and the changelog go compressed, without a time in the header, as Debian's policy asks.
add_custom_command(OUTPUT ${dist_dir}/quendril.6.gz ${dist_dir}/changelog.gz
    COMMAND gzip -9n -c ${dist_dir}/quendril.6 > ${dist_dir}/quendril.6.gz
    COMMAND gzip -9n -c ${dist_dir}/changelog > ${dist_dir}/changelog.gz
    DEPENDS ${dist_dir}/quendril.6 ${dist_dir}/changelog
    COMMENT "Compressing the manual page and the changelog")
add_custom_target(dist ALL DEPENDS ${dist_dir}/quendril.6.gz ${dist_dir}/changelog.gz)

install(TARGETS quendril RUNTIME DESTINATION ${QUENDRIL_PROGRAM_DIR})
set(game_dir ${CMAKE_BINARY_DIR}/game)
install(FILES ${game_dir}/splash.opx ${game_dir}/english.opx ${game_dir}/common.opx ${game_dir}/cave.opx
              ${game_dir}/intro.opx ${game_dir}/menu.opx ${game_dir}/data.opx
        DESTINATION ${QUENDRIL_DATA_DIR})
# The one picture a package leaves as a file, read where the packages are.
install(FILES ${game_dir}/Generated/spark.png DESTINATION ${QUENDRIL_DATA_DIR}/Generated)
install(FILES dist/quendril.desktop DESTINATION share/applications RENAME ${QUENDRIL_APP_ID}.desktop)
foreach(size 16 32 48 64 128 256)
    install(FILES ${CMAKE_BINARY_DIR}/generated/icons/quendril-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME quendril.png)
endforeach()
install(FILES ${dist_dir}/${QUENDRIL_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${dist_dir}/quendril.6.gz DESTINATION share/man/man6)
install(FILES ${dist_dir}/copyright ${dist_dir}/changelog.gz DESTINATION share/doc/quendril)

# make deb: a Debian package of the same install, its library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quendril)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/deb)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUENDRIL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUENDRIL_HOMEPAGE})
# SDL loads the OpenGL libraries (GLX on a desktop, EGL for the headless driver) and Mesa its drivers at run
# time, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libgl1-mesa-dri")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual puzzle game of stones, hidden things and a story map")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "An old lamplighter goes down the trail of the cave of Quendril to bring back\n"
    "its seven light-stones. Each step of the trail on the story map is a level:\n"
    "a story board, where neighbouring stones are swapped into runs of three\n"
    "against the sand of a time tube, a hidden-object scene, or, once the story\n"
    "is far enough along, a classic board with a points goal and no time limit.")
include(CPack)
