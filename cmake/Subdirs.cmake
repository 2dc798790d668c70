# makeover_subdirs(a b c) - adds every listed folder that has a CMakeLists.txt.
# MAKEOVER_SKIP (a list of folder names relative to the source root, e.g.
# "tests/platform/audio") leaves folders out of a local build.
set(MAKEOVER_SKIP "" CACHE STRING "Folders to leave out of this build")
function(makeover_subdirs)
  foreach(d ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${d})
    if(rel IN_LIST MAKEOVER_SKIP)
      continue()
    endif()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()
