# makeover_library(NAME DIR DEPS...) - one static library per src/ folder,
# built from every .cpp below DIR (not recursing into folders that have a
# CMakeLists.txt of their own).
function(makeover_library name)
  cmake_parse_arguments(ML "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ML_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ML_DEPS})
endfunction()

# makeover_test(NAME LABEL SOURCES... DEPS ...) - a GoogleTest program
# registered with CTest under the folder's label.
function(makeover_test name)
  cmake_parse_arguments(MT "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${MT_SOURCES})
  target_link_libraries(${name} PRIVATE ${MT_DEPS} makeover_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} PROPERTIES LABELS ${MT_LABEL} DISCOVERY_TIMEOUT 60)
endfunction()
