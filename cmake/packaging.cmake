# Debian packages, built with `cpack -G DEB` in the build directory:
#   librukotzv6     the two shared libraries with their sonames (runtime)
#   librukotzv-dev  headers, the .so links, the static library when built,
#                   the CMake package and the pkg-config file
#   rsfile          the file tool and its manual page, when it is built
# Configure with -DCMAKE_INSTALL_PREFIX=/usr so that the libraries go to
# Debian's multiarch directory.
set(CPACK_PACKAGE_NAME rukot)
set(CPACK_PACKAGE_VENDOR "the rukot developers")
# Debian wants a name and an address; whoever builds packages to publish
# sets their own.
set(RUKOT_PACKAGE_MAINTAINER "The rukot developers <rukot@rukot.org>"
    CACHE STRING "The Maintainer field of the Debian packages")
set(CPACK_PACKAGE_CONTACT "${RUKOT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RUKOT_PACKAGE_MAINTAINER}")
# Each package's summary is the first line of its component's description;
# CPack puts a project-wide CPACK_PACKAGE_DESCRIPTION_SUMMARY in front of
# every one, so none is set.
# Extended descriptions: Debian's lines of at most 80 columns, each
# starting with a space (CPack adds it), "." for an empty one.
string(CONCAT RUKOT_PACKAGE_ABOUT
    "Arithmetic in GF(2^m), 1 <= m <= 8, polynomials over those fields and\n"
    "Reed-Solomon codes of length up to 255 with a systematic encoder and two\n"
    "errors-and-erasures decoders (Berlekamp-Massey and Euclid): 41 plain C\n"
    "functions with status codes and caller-allocated records, and a\n"
    "header-only C++20 interface.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# Debian ships binaries stripped and manual pages compressed; the build and
# the install tree keep them as they are.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_manuals.cmake)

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

# Each package also carries a changelog in Debian's format, compressed as
# Debian does (gzip -9n: no name, no time stamp inside). Its date is the
# build's, or SOURCE_DATE_EPOCH's for a reproducible one.
string(TIMESTAMP RUKOT_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${PROJECT_BINARY_DIR}/debian-changelog
  "rukot (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}: see the README for what it holds.\n\n"
  " -- ${RUKOT_PACKAGE_MAINTAINER}  ${RUKOT_CHANGELOG_DATE}\n")
find_program(RUKOT_GZIP gzip)
if(RUKOT_GZIP)
  execute_process(COMMAND ${RUKOT_GZIP} -9nf ${PROJECT_BINARY_DIR}/debian-changelog)
endif()
foreach(component ${RUKOT_PACKAGED_COMPONENTS})
  string(TOUPPER ${component} upper)
  set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${PROJECT_BINARY_DIR}/debian-copyright
    DESTINATION ${docdir} RENAME copyright COMPONENT ${component} EXCLUDE_FROM_ALL)
  if(RUKOT_GZIP)
    install(FILES ${PROJECT_BINARY_DIR}/debian-changelog.gz
      DESTINATION ${docdir} RENAME changelog.gz COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()

# The loader's cache is refreshed by dpkg's ldconfig trigger, as Debian
# asks, in place of the maintainer scripts CPack would otherwise write
# (it writes none when the package brings its own).
set(RUKOT_DEBIAN_CONTROL ${PROJECT_BINARY_DIR}/debian-control)
file(WRITE ${RUKOT_DEBIAN_CONTROL}/triggers "activate-noawait ldconfig\n")
foreach(script postinst postrm)
  file(WRITE ${RUKOT_DEBIAN_CONTROL}/${script}
    "#!/bin/sh\n# The ldconfig trigger (see triggers) updates the loader's cache.\nset -e\nexit 0\n")
  file(CHMOD ${RUKOT_DEBIAN_CONTROL}/${script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
    ${RUKOT_DEBIAN_CONTROL}/triggers ${RUKOT_DEBIAN_CONTROL}/postinst ${RUKOT_DEBIAN_CONTROL}/postrm)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
cpack_add_component(Runtime DISPLAY_NAME "Shared libraries"
  DESCRIPTION "Galois fields and Reed-Solomon codes for 8-bit symbols - libraries\n${RUKOT_PACKAGE_ABOUT}\n.\nThis package holds the shared libraries librukotzv and librukcore.")
cpack_add_component(Development DISPLAY_NAME "Headers and development files" DEPENDS Runtime
  DESCRIPTION "Galois fields and Reed-Solomon codes - development files\n${RUKOT_PACKAGE_ABOUT}\n.\nThis package holds the headers rukot.h and rukot.hpp, the static\nlibraries, the CMake package (find_package(rukot)) and rukot.pc for\npkg-config.")
if(TARGET rsfile)
  cpack_add_component(Tools DISPLAY_NAME "The rsfile tool" DEPENDS Runtime
    DESCRIPTION "protect files with Reed-Solomon parity and restore them after damage\nrsfile adds Reed-Solomon parity to a file (interleaved codewords in blocks,\nan XXH3 checksum per block, the header repeated through the file),\nverifies the protected file, and decodes or repairs it after bit flips,\nbursts, zeroed or lost stretches, truncation, cuts or insertions, listing\nexactly the bytes it could not restore.")
endif()
