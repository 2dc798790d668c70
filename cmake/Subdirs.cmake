# makeover_subdirs(a b c) - adds the listed folders, in order. The list is the
# whole truth: a listed folder without a CMakeLists.txt stops the configuration,
# and so does a folder beside the listed ones that has a CMakeLists.txt but is
# not listed (a new folder that nobody added would otherwise never build or test).
# MAKEOVER_SKIP (a list of folder names relative to the source root, e.g.
# "tests/platform/audio") leaves listed folders out of a local build.
set(MAKEOVER_SKIP "" CACHE STRING "Folders to leave out of this build")
function(makeover_subdirs)
  set(parents "")
  set(listed "")
  foreach(d ${ARGN})
    get_filename_component(full ${CMAKE_CURRENT_SOURCE_DIR}/${d} ABSOLUTE)
    list(APPEND listed ${full})
    get_filename_component(parent ${full} DIRECTORY)
    list(APPEND parents ${parent})
    if(NOT EXISTS ${full}/CMakeLists.txt)
      message(FATAL_ERROR "makeover_subdirs: ${full} is listed in ${CMAKE_CURRENT_LIST_FILE} but has no CMakeLists.txt")
    endif()
  endforeach()
  # The top level adds src/, tests/ and bench/ by separate calls; every other
  # call lists all the folders of its parent.
  list(REMOVE_DUPLICATES parents)
  list(REMOVE_ITEM parents ${CMAKE_SOURCE_DIR})
  foreach(parent ${parents})
    file(GLOB children LIST_DIRECTORIES true ${parent}/*)
    foreach(child ${children})
      if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt AND NOT child IN_LIST listed)
        message(FATAL_ERROR "makeover_subdirs: ${child} has a CMakeLists.txt but ${CMAKE_CURRENT_LIST_FILE} does not list it")
      endif()
    endforeach()
  endforeach()
  foreach(d ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${d})
    if(rel IN_LIST MAKEOVER_SKIP)
      continue()
    endif()
    add_subdirectory(${d})
  endforeach()
endfunction()
