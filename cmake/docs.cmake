# `cmake --build <dir> --target docs`: the HTML reference from the two public
# headers, in <dir>/docs/html. Any Doxygen warning fails the target.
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
                            "*.hpp=sed -f ${CMAKE_CURRENT_LIST_DIR}/doxygen_filter.sed")
set(DOXYGEN_QUIET YES)
set(DOXYGEN_WARN_AS_ERROR FAIL_ON_WARNINGS)
set(DOXYGEN_WARN_LOGFILE ${PROJECT_BINARY_DIR}/docs/warnings.log)
doxygen_add_docs(docs ${PROJECT_SOURCE_DIR}/include/rukot.h ${PROJECT_SOURCE_DIR}/include/rukot.hpp
  COMMENT "Reference documentation from rukot.h and rukot.hpp")
