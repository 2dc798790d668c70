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

# makeover_served_test(NAME LABEL SOURCES... DEPS... [FIXTURE dir]) - a test program that builds
# content with makeover-content and serves it with makeover-server on loopback (the fixture in
# tests/platform/addressables); FIXTURE_CONTENT names the content it copies by default.
function(makeover_served_test name)
  cmake_parse_arguments(ST "" "LABEL;FIXTURE" "SOURCES;DEPS" ${ARGN})
  set(fixture_dir ${CMAKE_SOURCE_DIR}/tests/platform/addressables)
  if(NOT ST_FIXTURE)
    set(ST_FIXTURE ${fixture_dir}/fixtures/content)
  endif()
  makeover_test(${name} LABEL ${ST_LABEL}
    SOURCES ${ST_SOURCES} ${fixture_dir}/ContentServerFixture.cpp ${CMAKE_SOURCE_DIR}/tests/tools/ToolsSupport.cpp
    DEPS ${ST_DEPS} CURL::libcurl)
  target_include_directories(${name} PRIVATE ${fixture_dir} ${CMAKE_SOURCE_DIR}/tests/tools)
  target_compile_definitions(${name} PRIVATE
    MAKEOVER_SERVER_BIN="$<TARGET_FILE:makeover-server>"
    MAKEOVER_CONTENT_BIN="$<TARGET_FILE:makeover-content>"
    FIXTURE_CONTENT="${ST_FIXTURE}")
  add_dependencies(${name} makeover-server makeover-content)
endfunction()
