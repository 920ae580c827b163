# The Debian package: `cpack -G DEB` in the build folder makes
# brisvane_<version>_<arch>.deb from what `cmake --install` installs, with
# the prefix /usr. Its dependencies are computed from the programs'
# libraries by dpkg-shlibdeps (dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisvane)
set(CPACK_PACKAGE_VENDOR Holtmere)
set(CPACK_PACKAGE_CONTACT "Holtmere <brisvane@holtmere.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compare two folder trees side by side")
# The long description, in lines Debian's tools show unwrapped.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Brisvane compares two folder trees and shows them side by side in one grid,"
       "with the differences in size and date/time coloured: display filters and"
       "sorting, selection by rule, copy, move, delete, rename and synchronize,"
       "content checks (byte for byte, CRC-32, text differences) and exports as"
       "CSV, HTML or a printed listing. brisvane-cli runs the same comparison"
       "without a window, for scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://holtmere.example/brisvane)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs Qt's platform plugins, which libqt6gui6 only recommends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
