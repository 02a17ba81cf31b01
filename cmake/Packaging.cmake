# Installing and the Debian package: the two programs and their manual
# pages, the operator's manual, the desktop entry, the icon at every size, the AppStream metainfo
# and the package's own documents. `cpack -G DEB` in the build folder (or
# `make package` at the top) makes rampscope_<version>_<arch>.deb.
include(GNUInstallDirs)

# The day this version was released, as seconds since 1970 (13 December
# 2026): the metainfo and the package's changelog both state it.
set(RAMPSCOPE_RELEASE_EPOCH 1797120000)
set(RAMPSCOPE_MAINTAINER "The Rampscope developers <rampscope@example.org>")

set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${RAMPSCOPE_RELEASE_EPOCH})
string(TIMESTAMP RAMPSCOPE_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP RAMPSCOPE_RELEASE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/data/org.rampscope.Rampscope.metainfo.xml.in
               ${packaging_dir}/org.rampscope.Rampscope.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog.in ${packaging_dir}/changelog @ONLY)
# Debian keeps changelogs compressed to the full, without a time stamp or a
# file name in the gzip header, so the same version packs the same bytes.
# Made when configuring, so that installing needs no build step.
find_program(GZIP_PROGRAM gzip REQUIRED)
execute_process(COMMAND ${GZIP_PROGRAM} -n -9 -c ${packaging_dir}/changelog
                OUTPUT_FILE ${packaging_dir}/changelog.gz
                COMMAND_ERROR_IS_FATAL ANY)
# The manual pages likewise.
foreach(page rampscope.1 rampscope-cli.1)
    execute_process(COMMAND ${GZIP_PROGRAM} -n -9 -c ${CMAKE_SOURCE_DIR}/data/man/${page}
                    OUTPUT_FILE ${packaging_dir}/${page}.gz
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/data/man/rampscope.1 ${CMAKE_SOURCE_DIR}/data/man/rampscope-cli.1)

set(rampscope_icon_sizes 16 22 24 32 48 64 128 256)

install(TARGETS rampscope rampscope-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY docs/manual/ DESTINATION ${CMAKE_INSTALL_DATADIR}/rampscope)
install(FILES data/rampscope.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/rampscope.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS rampscope_icon_sizes)
    install(FILES data/icons/rampscope-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME rampscope.png)
endforeach()
install(FILES ${packaging_dir}/org.rampscope.Rampscope.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_dir}/rampscope.1.gz ${packaging_dir}/rampscope-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/debian/copyright ${packaging_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rampscope)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rampscope)
set(CPACK_PACKAGE_VENDOR "The Rampscope developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "water-ski jump measuring station")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_NAME rampscope)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RAMPSCOPE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt, FFmpeg, the C++ runtime) found by
# dpkg-shlibdeps; Qt's X11 platform and picture plugins come with libqt6gui6.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# FFmpeg's device library is loaded when a camera is opened, not linked, so
# dpkg-shlibdeps does not see it.
pkg_check_modules(AVDEVICE_PACKAGE REQUIRED libavdevice)
string(REGEX MATCH "^[0-9]+" RAMPSCOPE_AVDEVICE_MAJOR "${AVDEVICE_PACKAGE_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libavdevice${RAMPSCOPE_AVDEVICE_MAJOR}")
# The summary above is the synopsis; CPack indents these paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Rampscope measures water-ski jumps from the video of a shore camera. The
operator steps to the frame in which the skis first touch the water and
clicks the landing point; Rampscope turns that point into the distance from
the jump point in metres and feet through a calibrated plane projective
transform (four surveyed corner buoys, a check buoy, up to three camera
views).

The package holds the measuring station, its operator's manual, and
rampscope-cli, which solves grids, measures landing points and extracts
frames from the command line.")
include(CPack)
