# SPDX-FileCopyrightText: 2026 Ostrelka
# SPDX-License-Identifier: MIT
# A Debian package of the installed files: `cpack -G DEB` in a build folder.
set(CPACK_PACKAGE_NAME tirvane)
set(CPACK_PACKAGE_VENDOR Ostrelka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Draw straight onto the desktop")
# Debian shows the long description as it is written: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [[
Tirvane covers the screen with a window that shows what lies beneath it and
leaves a trail of filled squares wherever the left mouse button is dragged.
A right-click menu, in Japanese, picks one of seven colours or any colour from
a colour chooser, one of four sizes, or ends the program. Nothing is saved.]])
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TIRVANE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Dependencies come from the libraries the binary really links, plus the platform plugin
# that Qt loads at run time on a Wayland desktop, which no link names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own translations give the colour chooser the session's language.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland, qt6-translations-l10n")
# Debian ships programs stripped; the control files get the modes Debian asks for.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The menu is in Japanese; without such a font it shows empty boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-noto-cjk | fonts-japanese-gothic")
include(CPack)
