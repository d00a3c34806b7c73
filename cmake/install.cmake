# Installation: headers, the two shared libraries with their sonames and
# links (and the static library when it is built), the licence, a CMake
# package (find_package(rukot CONFIG) gives rukot::rukot) and
# a pkg-config file. A project that pulls rukot in with add_subdirectory uses
# the rukot::rukot alias instead and installs nothing unless it asks to.
option(RUKOT_INSTALL "Generate the install rules" ${PROJECT_IS_TOP_LEVEL})
if(NOT RUKOT_INSTALL)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(RUKOT_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/rukot)
set(RUKOT_PKGCONFIG_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The installed headers all sit in one directory, rukcore's included.
target_include_directories(rukot PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_include_directories(rukcore PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

# The library finds the core library beside itself, wherever the prefix is
# and whatever search path the program that loads it carries.
set_target_properties(rukot PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS rukot rukcore
  EXPORT rukotTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
if(TARGET rukot_static)
  target_include_directories(rukot_static PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_include_directories(rukcore_static PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  install(TARGETS rukot_static rukcore_static
    EXPORT rukotTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
endif()

# The tool finds the library in the prefix's library directory, wherever
# the prefix is.
if(TARGET rsfile)
  file(RELATIVE_PATH RUKOT_BIN_TO_LIB "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(rsfile PROPERTIES INSTALL_RPATH "$ORIGIN/${RUKOT_BIN_TO_LIB}")
  install(TARGETS rsfile RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/rsfile/rsfile.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Tools)
  if(RUKOT_BUILD_TESTS)
    add_test(NAME rsfile_installed
      COMMAND sh ${PROJECT_SOURCE_DIR}/tools/rsfile/installed_test.sh ${PROJECT_BINARY_DIR}
              ${PROJECT_BINARY_DIR}/tools/rsfile/installed)
  endif()
endif()

install(FILES
    ${PROJECT_SOURCE_DIR}/include/rukot.h
    ${PROJECT_SOURCE_DIR}/include/rukot.hpp
    ${PROJECT_SOURCE_DIR}/rukcore/include/rukcore.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT Development)

install(EXPORT rukotTargets
  NAMESPACE rukot::
  DESTINATION ${RUKOT_CMAKE_INSTALL_DIR}
  COMPONENT Development)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/rukotConfig.cmake.in
  ${PROJECT_BINARY_DIR}/rukotConfig.cmake
  INSTALL_DESTINATION ${RUKOT_CMAKE_INSTALL_DIR})
# The soname carries the major version, so only that has to match.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/rukotConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/rukotConfig.cmake ${PROJECT_BINARY_DIR}/rukotConfigVersion.cmake
  DESTINATION ${RUKOT_CMAKE_INSTALL_DIR}
  COMPONENT Development)

# The .pc file names its directories relative to its own place, so an
# install moved with --prefix or DESTDIR still describes itself correctly.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(RUKOT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH RUKOT_PC_UP "/prefix/${RUKOT_PKGCONFIG_INSTALL_DIR}" "/prefix")
  string(REGEX REPLACE "/$" "" RUKOT_PC_UP "${RUKOT_PC_UP}")
  set(RUKOT_PC_PREFIX "\${pcfiledir}/${RUKOT_PC_UP}")
endif()
# The names a linker's -l takes: on Windows those of the import libraries.
set(RUKOT_PC_LIBNAME $<TARGET_LINKER_FILE_BASE_NAME:rukot>)
set(RUKOT_PC_CORENAME $<TARGET_LINKER_FILE_BASE_NAME:rukcore>)
configure_file(${CMAKE_CURRENT_LIST_DIR}/rukot.pc.in ${PROJECT_BINARY_DIR}/rukot.pc.in @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/rukot.pc INPUT ${PROJECT_BINARY_DIR}/rukot.pc.in)
install(FILES ${PROJECT_BINARY_DIR}/rukot.pc
  DESTINATION ${RUKOT_PKGCONFIG_INSTALL_DIR}
  COMPONENT Development)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)

include(${CMAKE_CURRENT_LIST_DIR}/packaging.cmake)
