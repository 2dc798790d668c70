# scripts/install --no-build into a fresh XDG home: the desktop entry names the game's own scheme
# as its link handler, starts this build's game with the link, and its icon is a PNG.
# Inputs: -DSOURCE=<source tree> -DHOME_DIR=<a scratch folder> -DSCHEME=<the application's scheme>
#         -DEXE=<build/makeover> -DBUILD_DIR=<the build folder>
file(REMOVE_RECURSE "${HOME_DIR}")
file(MAKE_DIRECTORY "${HOME_DIR}/data" "${HOME_DIR}/config")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${HOME_DIR}/data XDG_CONFIG_HOME=${HOME_DIR}/config
          MAKEOVER_BUILD_DIR=${BUILD_DIR}
          ${SOURCE}/scripts/install --no-build
  WORKING_DIRECTORY ${SOURCE}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scripts/install failed (${rc}): ${out}${err}")
endif()
set(entry "${HOME_DIR}/data/applications/${SCHEME}.desktop")
set(icon "${HOME_DIR}/data/icons/hicolor/256x256/apps/${SCHEME}.png")
if(NOT EXISTS "${entry}" OR NOT EXISTS "${icon}")
  message(FATAL_ERROR "no desktop entry or icon after the install: ${out}")
endif()
file(READ "${entry}" text)
foreach(want "MimeType=x-scheme-handler/${SCHEME};" "Exec=\"${EXE}\" --open-url %u" "Icon=${SCHEME}")
  string(FIND "${text}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks '${want}':\n${text}")
  endif()
endforeach()
file(READ "${icon}" head LIMIT 8 HEX)
if(NOT head STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "the icon is not a PNG (${head})")
endif()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} "${entry}" RESULT_VARIABLE vrc OUTPUT_VARIABLE vout ERROR_VARIABLE verr)
  if(NOT vrc EQUAL 0 OR NOT "${vout}${verr}" STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${vout}${verr}")
  endif()
endif()
