# Debian packages, built with `cpack -G DEB` in the build directory:
#   librukotzv6     the two shared libraries with their sonames (runtime)
#   librukotzv-dev  headers, the .so links, the static library when built,
#                   the CMake package and the pkg-config file
#   rsfile          the file tool and its manual page, when it is built
# Configure with -DCMAKE_INSTALL_PREFIX=/usr so that the libraries go to
# Debian's multiarch directory.
set(CPACK_PACKAGE_NAME rukot)
set(CPACK_PACKAGE_VENDOR "the rukot developers")
set(CPACK_PACKAGE_CONTACT "the rukot developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Galois field arithmetic and Reed-Solomon codes for 8-bit symbols")
set(RUKOT_PACKAGE_ABOUT
    "Arithmetic in GF(2^m), 1 <= m <= 8, polynomials over those fields and Reed-Solomon codes of length up to 255 with a systematic encoder and errors-and-erasures decoders: 41 C functions and a header-only C++20 interface. Licence: MIT.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME librukotzv${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME librukotzv-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(RUKOT_PACKAGED_COMPONENTS Runtime Development)
if(TARGET rsfile)
  list(APPEND CPACK_COMPONENTS_ALL Tools)
  list(APPEND RUKOT_PACKAGED_COMPONENTS Tools)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME rsfile)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
  # dpkg-shlibdeps looks for the tool's libraries in its own package only;
  # the library comes from the runtime package through the component's
  # dependency, the rest is named here.
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libc6, libstdc++6, libxxhash0")
endif()
# The runtime package's dependencies come from dpkg-shlibdeps, which finds
# librukcore beside librukotzv in the package itself; the development
# package depends on the runtime package of the same version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Debian keeps each package's licence in /usr/share/doc/<package>/copyright,
# in its machine-readable format; only the packages get these copies.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE RUKOT_LICENSE_TEXT)
string(REGEX REPLACE "\n+$" "" RUKOT_LICENSE_TEXT "${RUKOT_LICENSE_TEXT}")
string(REGEX REPLACE "\n\n" "\n.\n" RUKOT_LICENSE_TEXT "${RUKOT_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " RUKOT_LICENSE_TEXT " ${RUKOT_LICENSE_TEXT}")
file(WRITE ${PROJECT_BINARY_DIR}/debian-copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: rukot\n\n"
  "Files: *\n"
  "Copyright: 2026 the rukot developers\n"
  "License: MIT\n${RUKOT_LICENSE_TEXT}\n")
foreach(component ${RUKOT_PACKAGED_COMPONENTS})
  string(TOUPPER ${component} upper)
  install(FILES ${PROJECT_BINARY_DIR}/debian-copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
    RENAME copyright COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
cpack_add_component(Runtime DISPLAY_NAME "Shared libraries"
  DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY} (shared libraries)\n${RUKOT_PACKAGE_ABOUT}")
cpack_add_component(Development DISPLAY_NAME "Headers and development files" DEPENDS Runtime
  DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY} (development files)\n${RUKOT_PACKAGE_ABOUT} This package holds the headers, the CMake package, the pkg-config file and the static library.")
if(TARGET rsfile)
  cpack_add_component(Tools DISPLAY_NAME "The rsfile tool" DEPENDS Runtime
    DESCRIPTION "Protects files with Reed-Solomon codes and restores them after damage\nrsfile encodes a file into a protected form with per-block checksums and repeated headers, and verifies, decodes or repairs it, reporting exactly which bytes could not be restored. Licence: MIT.")
endif()
