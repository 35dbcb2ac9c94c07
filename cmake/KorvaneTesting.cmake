# korvane_add_test(<target> SOURCES <files...> [LIBS <libs...>] [LABELS <labels...>]
#                  [GUI | OWN_MAIN])
#
# Adds a GoogleTest program and registers its cases with CTest. Its main()
# creates a QCoreApplication, or a QApplication with GUI, after
# kvtest::initTestEnvironment() (C locale, UTC, offscreen Qt, kvhost and the
# built plug-ins found); OWN_MAIN leaves main() to the test's sources, which
# then call kvtest::initTestEnvironment() themselves. Paths a test needs beyond
# those are passed as compile definitions. Each label also gets a target
# kv_label_<label> that builds just the tests carrying it.
find_package(GTest REQUIRED)
include(GoogleTest)

function(korvane_add_test target)
  cmake_parse_arguments(ARG "GUI;OWN_MAIN" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${target} PRIVATE kvtestsupport GTest::gtest GTest::gmock ${ARG_LIBS})
  if(ARG_GUI)
    target_link_libraries(${target} PRIVATE kvtestmain_gui)
  elseif(NOT ARG_OWN_MAIN)
    target_link_libraries(${target} PRIVATE kvtestmain)
  endif()
  # One label only: the discovery script of this CMake version splits lists.
  list(LENGTH ARG_LABELS label_count)
  if(label_count GREATER 1)
    message(FATAL_ERROR "korvane_add_test(${target}): give at most one label")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}")
  foreach(label IN LISTS ARG_LABELS)
    if(NOT TARGET kv_label_${label})
      add_custom_target(kv_label_${label})
    endif()
    add_dependencies(kv_label_${label} ${target})
  endforeach()
endfunction()
