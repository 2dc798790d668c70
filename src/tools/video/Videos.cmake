# The videos, rendered at build time from the storyboards in content/.videos
# with makeover-video:
#
#   makeover_videos(CONTENT_OUT dir RESOURCES_OUT dir OUTPUTS_VAR var)
#
# - the four menu videos, each in the phone (854x480, 16:9) and pad (640x480,
#   4:3) shapes and in every language of the spoken lines, as download keys
#   CONTENT_OUT/<film>_<shape>_<code>/<film>_<shape>_<code>.ogv;
# - the intro clips as built-in resources RESOURCES_OUT/Intro/Videos/
#   Landscape/1560x720.ogv and Portrait/720x1560.ogv (English titles), with
#   res-ko/ and res-es/ variants beside them.
# Each clip is one build step that depends on its storyboard, the rigs, the art
# and sounds it may name, its own spoken lines and the tool's sources, so only
# what changed is rendered again and the steps run in parallel. The tool's
# binary is not a file dependency: a change elsewhere in the engine relinks it
# without changing a single frame, and would otherwise render every clip again.
include(${PROJECT_SOURCE_DIR}/assets/Speech/Speech.cmake)

# A sanitized build leaves the videos out: an instrumented renderer takes many times as long to
# make the same frames, and no test of that build plays them (the video tests make their own clips).
if(MAKEOVER_SANITIZE)
  set(video_default OFF)
else()
  set(video_default ON)
endif()
option(MAKEOVER_VIDEOS "Render the menu videos and the intro clips at build time" ${video_default})

function(makeover_videos)
  cmake_parse_arguments(V "" "CONTENT_OUT;RESOURCES_OUT;OUTPUTS_VAR" "" ${ARGN})
  if(NOT MAKEOVER_VIDEOS)
    set(${V_OUTPUTS_VAR} "" PARENT_SCOPE)
    return()
  endif()
  set(src ${PROJECT_SOURCE_DIR}/content/.videos)
  set(speech_dir ${CMAKE_BINARY_DIR}/video-speech)
  makeover_speech(TARGET makeover_speech_videos
    LINES ${src}/video_lines.json
    OUTPUT_DIR ${speech_dir}
    OUTPUTS_VAR speech)
  # Every film has the guide (miro_art/wub) and the hair game's art; the face and nail films also
  # draw their own game's art, which only their clips depend on, so a change to that art renders
  # six clips again, not twenty-four.
  file(GLOB_RECURSE art CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/content/miro_art/*.json
    ${PROJECT_SOURCE_DIR}/content/miro_stage_sound/*.json)
  foreach(game tuvi zebb)
    file(GLOB_RECURSE art_${game} CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/content/${game}_art/*.sprite.json
      ${PROJECT_SOURCE_DIR}/content/${game}_stage_sound/*.clip.json)
  endforeach()
  set(art_video_tuvi ${art_tuvi})
  set(art_video_zebb ${art_zebb})
  file(GLOB tool_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/tools/video/*.cpp
    ${PROJECT_SOURCE_DIR}/src/tools/video/*.h)
  set(tool_args --rigs ${src}/rigs.json --art ${PROJECT_SOURCE_DIR}/content --art ${PROJECT_SOURCE_DIR}/assets/Resources)
  set(outputs "")
  foreach(film video_makeover video_miro video_zebb video_tuvi)
    foreach(lang ko en es)
      set(lines "")
      foreach(wav ${speech})
        if(wav MATCHES "/${film}/res-${lang}/")
          list(APPEND lines ${wav})
        endif()
      endforeach()
      foreach(shape phone pad)
        if(shape STREQUAL "phone")
          set(size 854x480)
        else()
          set(size 640x480)
        endif()
        set(key ${film}_${shape}_${lang})
        set(out ${V_CONTENT_OUT}/${key}/${key}.ogv)
        add_custom_command(
          OUTPUT ${out}
          COMMAND makeover-video --storyboard ${src}/${film}.json ${tool_args} --speech ${speech_dir}
                  --language ${lang} --size ${size} --out ${out}
          DEPENDS ${tool_sources} ${src}/${film}.json ${src}/rigs.json ${art} ${art_${film}} ${lines}
          COMMENT "Rendering the video ${key}"
          VERBATIM)
        list(APPEND outputs ${out})
      endforeach()
    endforeach()
  endforeach()

  set(intros "")
  foreach(shape landscape portrait)
    if(shape STREQUAL "landscape")
      set(folder Landscape)
      set(name 1560x720)
      set(size 780x360)
    else()
      set(folder Portrait)
      set(name 720x1560)
      set(size 360x780)
    endif()
    foreach(lang en ko es)
      if(lang STREQUAL "en")
        set(out ${V_RESOURCES_OUT}/Intro/Videos/${folder}/${name}.ogv)
      else()
        set(out ${V_RESOURCES_OUT}/Intro/Videos/${folder}/res-${lang}/${name}.ogv)
      endif()
      add_custom_command(
        OUTPUT ${out}
        COMMAND makeover-video --storyboard ${src}/intro_${shape}.json ${tool_args}
                --language ${lang} --size ${size} --out ${out}
        DEPENDS ${tool_sources} ${src}/intro_${shape}.json ${src}/rigs.json ${art}
        COMMENT "Rendering the intro clip ${folder}/${lang}"
        VERBATIM)
      list(APPEND intros ${out})
    endforeach()
  endforeach()
  add_custom_target(makeover_intro_videos ALL DEPENDS ${intros})
  set(${V_OUTPUTS_VAR} ${outputs} PARENT_SCOPE)
endfunction()
