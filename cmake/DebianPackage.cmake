include_guard(GLOBAL)

# The Debian package of the Linux install: cpack -G DEB in a build tree writes
# pointbridge_<version>_amd64.deb. Its dependencies are what dpkg-shlibdeps finds the
# programs linked against.
set(POINTBRIDGE_PACKAGE_CONTACT "Pointbridge developers <pointbridge@example.org>" CACHE STRING
  "The Debian package's maintainer, name and e-mail address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pointbridge)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "Pointbridge reads the points history and loot history that a guild's raid-points addon\nexports as XML, maps in-game names to chat names from a small CSV file and puts one\nchat-bot command per record on the clipboard. pointbridge-convert does the same\nconversion from a terminal.")
set(CPACK_PACKAGE_CONTACT "${POINTBRIDGE_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${POINTBRIDGE_WEB_URL}")
include(CPack)
