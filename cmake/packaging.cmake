# A Debian package of the installed files: `cpack -G DEB` in a build folder.
set(CPACK_PACKAGE_NAME tirvane)
set(CPACK_PACKAGE_VENDOR Ostrelka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Draw straight onto the desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "Tirvane covers the screen with a window that shows what lies beneath it and leaves a trail of filled squares wherever the left mouse button is dragged.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Ostrelka")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Dependencies come from the libraries the binary really links, plus the platform plugin
# that Qt loads at run time on a Wayland desktop, which no link names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-wayland)
# The menu is in Japanese; without such a font it shows empty boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-noto-cjk | fonts-japanese-gothic")
include(CPack)
