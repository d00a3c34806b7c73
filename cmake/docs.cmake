# `cmake --build <dir> --target docs`: the HTML reference in <dir>/docs/html:
# the README as its main page, the two public headers, the Python module's
# API page and rsfile's manual, converted from the manual page. Any Doxygen
# warning fails the target.
find_package(Doxygen)
if(NOT DOXYGEN_FOUND)
  message(STATUS "Doxygen not found: no docs target (Debian: doxygen)")
  return()
endif()

set(DOXYGEN_PROJECT_NAME rukot)
set(DOXYGEN_PROJECT_NUMBER ${PROJECT_VERSION})
set(DOXYGEN_PROJECT_BRIEF "GF(2^m) arithmetic, polynomials and Reed-Solomon codes for 8-bit symbols")
set(DOXYGEN_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/docs)
set(DOXYGEN_EXTRACT_ALL YES)
set(DOXYGEN_SHOW_INCLUDE_FILES NO)
set(DOXYGEN_SORT_MEMBER_DOCS NO)
set(DOXYGEN_FULL_PATH_NAMES NO)
set(DOXYGEN_EXCLUDE_SYMBOLS detail)
set(DOXYGEN_MACRO_EXPANSION YES)
set(DOXYGEN_EXPAND_ONLY_PREDEF YES)
set(DOXYGEN_PREDEFINED "RUKOT_API=")
set(DOXYGEN_FILTER_PATTERNS "*.h=sed -f ${CMAKE_CURRENT_LIST_DIR}/doxygen_filter.sed"
                            "*.hpp=sed -f ${CMAKE_CURRENT_LIST_DIR}/doxygen_filter.sed"
                            "*README.md=awk -f ${CMAKE_CURRENT_LIST_DIR}/markdown_anchors.awk"
                            "*API.md=awk -f ${CMAKE_CURRENT_LIST_DIR}/markdown_anchors.awk")
set(DOXYGEN_USE_MDFILE_AS_MAINPAGE ${PROJECT_SOURCE_DIR}/README.md)
# The README's own top heading is the project's name, which the page
# already shows.
set(DOXYGEN_TOC_INCLUDE_HEADINGS 2)
set(DOXYGEN_QUIET YES)
set(DOXYGEN_WARN_AS_ERROR FAIL_ON_WARNINGS)
set(DOXYGEN_WARN_LOGFILE ${PROJECT_BINARY_DIR}/docs/warnings.log)
set(RUKOT_DOCS_MANUAL ${PROJECT_BINARY_DIR}/docs/rsfile.md)
add_custom_command(OUTPUT ${RUKOT_DOCS_MANUAL}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/tools/rsfile/rsfile.1 -DOUTPUT=${RUKOT_DOCS_MANUAL}
          -DLABEL=rsfile -P ${CMAKE_CURRENT_LIST_DIR}/man_to_markdown.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/rsfile/rsfile.1 ${CMAKE_CURRENT_LIST_DIR}/man_to_markdown.cmake
  COMMENT "rsfile's manual page as a page of the reference")
add_custom_target(rukot_docs_manual DEPENDS ${RUKOT_DOCS_MANUAL})

doxygen_add_docs(docs ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/python/API.md ${RUKOT_DOCS_MANUAL}
  ${PROJECT_SOURCE_DIR}/include/rukot.h ${PROJECT_SOURCE_DIR}/include/rukot.hpp
  COMMENT "Reference documentation: the README, rukot.h, rukot.hpp, the Python API and rsfile's manual")
add_dependencies(docs rukot_docs_manual)
