# The Debian package, made by CPack (`make deb`): talvex_<version>_amd64.deb
# with everything `cmake --install` puts down, under /usr.
#
# The Writer plugin is in it, and LibreOffice Writer only recommended: the
# plugin links the UNO runtime libraries alone (libuno-*, about 2.5 MB, hard
# dependencies from dpkg-shlibdeps), not the office, and reports a missing
# office as the program does without the plugin. So a plain `apt install`
# brings the office along, --no-install-recommends leaves it out, and one
# package file serves both; a second package for the plugin would only have
# moved those 2.5 MB.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvex)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${TALVEX_MAIL_LABEL}")
set(CPACK_PACKAGE_CONTACT "${TALVEX_MAIL_LABEL} <${TALVEX_MAIL_ADDRESS}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TALVEX_HOMEPAGE}")
# What no linked library names: Qt's X11 platform plugin and the font the
# captions are measured in; then German for Qt's and the editor's own dialogs
# and menus, and xdg-open for the help page.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libreoffice-writer, qt6-translations-l10n, libqscintilla2-qt6-l10n, xdg-utils")
# CPack indents the lines after the first and turns an empty one into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "folder listings as text
Talvex writes folder listings into a text window: the names of the folders
in the folder list, the contents of each listed folder, a whole folder tree
with the matching files of every subfolder, or files dropped from the file
manager. The text goes to the clipboard, a text file, a printer or a new
LibreOffice Writer document. The user interface is German.

talvex-list writes the same listings to standard output, without a display.")

# Files only a Debian package carries (copyright, changelog, compressed manual
# pages, lintian's overrides) are added in the staging folder.
set(CPACK_TALVEX_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/cmake/debian")
set(CPACK_TALVEX_LICENSE "${TALVEX_LICENSE}")
set(CPACK_TALVEX_MAKER "${TALVEX_MAKER_NOTICE}")
set(CPACK_TALVEX_RELEASE_DATE "${TALVEX_RELEASE_DATE}")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/debian/DebianFiles.cmake")
include(CPack)
