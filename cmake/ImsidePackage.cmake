# ImsidePackage.cmake - the Debian package of imside (`make package`), made by CPack.
# SPDX-License-Identifier: Apache-2.0
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME imside)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the imside developers")
set(CPACK_PACKAGE_CONTACT "imside developers <imside-devel@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Staged through DESTDIR under /usr, as `make install DESTDIR=...` is (the install rules tell
# the two from an installation under a prefix by it).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "IDE for IBM IMS application development")
# The long description below the summary line; CPack indents it and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "imside opens IMS Locations (.imsl files listing the directories of an IMS
generation catalog), browses the catalog's DBDs, PSBs, MFS formats,
transactions, printers/LTERMs and databases, edits its entries, starts the
IMS utilities and imports transactions from a stage 1 system definition.

The package holds the desktop program, its IMS plug-in, the IMS run-time
stand-ins (catalog routine over SQLite, DBD/PSB/MFS generators) and the
command-line programs imscat, DBDMAP, PSBVERIFY and the IMS utilities.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' own packages come from dpkg-shlibdeps; the Qt platform plug-ins (the window
# and the script's off-screen screenshots) are loaded at run time, so no linker sees them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/lib/imside)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Help opens in the desktop's viewer through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme, fonts-dejavu-core, xdg-utils")
# COBOL programs that imsrun runs are compiled with GnuCOBOL.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnucobol3")
set(CPACK_STRIP_FILES ON)
# The shared libraries live in /usr/lib/imside, found through each file's run path, never
# through the linker's cache: the package has no maintainer scripts, so none runs ldconfig.
# (CPack writes its ldconfig scripts unless the package names scripts of its own; these
# names are never made, so there are none.)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/no-maintainer-scripts/postinst;${CMAKE_BINARY_DIR}/no-maintainer-scripts/postrm")
include(CPack)
