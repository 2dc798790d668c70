# Spoken clips synthesized at build time (festival's HTS voice for English, espeak-ng otherwise).
#
#   makeover_speech(TARGET name LINES file.json OUTPUT_DIR dir [OUTPUTS_VAR var])
#
# LINES is a JSON file:
#   {"voices": {"ko": {"voice": "ko+f3", "pitch": 62, "speed": 140, "amplitude": 140},
#               "en": {"engine": "festival", "voice": "cmu_us_slt_arctic_hts", "shift": -150, "tempo": 0.95}},
#    "speakers": {"miro": {"ko": {...}, ...}},          (optional)
#    "clips":  [{"path": "Common/Sounds/wub_title", "lines": {"ko": "...", "en": "..."}}, ...]}
# Each line becomes OUTPUT_DIR/<folder>/res-<code>/<name>.wav, the language
# variant layout of the built-in resources. A clip with "speaker": "miro" is
# spoken with that speaker's voices instead of "voices". OUTPUTS_VAR names a
# variable that receives the list of WAV files, so that a command in the
# calling folder can depend on them. The target is part of ALL; editing the
# lines file re-runs the configuration, which rewrites each clip's text and
# voice files only where they changed, so only those clips are spoken again.
# Clips are also kept in a cache shared by every build tree (see voice.py), so
# a second build tree or a clean build speaks only what no build spoke before.
# The voicing itself (which synthesizer, rate and pitch per speaker) is the content scripts'
# content/.lib/makeover_content/voice.py, shared by every game.
find_program(ESPEAK_NG_PROGRAM espeak-ng REQUIRED)
find_program(TEXT2WAVE_PROGRAM text2wave REQUIRED)
find_program(SOX_PROGRAM sox REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(MAKEOVER_VOICE_SCRIPT ${PROJECT_SOURCE_DIR}/content/.lib/makeover_content/voice.py)

function(makeover_speech)
  cmake_parse_arguments(SP "" "TARGET;LINES;OUTPUT_DIR;OUTPUTS_VAR" "" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SP_LINES})
  file(READ ${SP_LINES} doc)
  set(text_dir ${CMAKE_CURRENT_BINARY_DIR}/${SP_TARGET}-text)
  set(outputs "")
  string(JSON clip_count LENGTH "${doc}" clips)
  math(EXPR last_clip "${clip_count} - 1")
  foreach(i RANGE ${last_clip})
    string(JSON path GET "${doc}" clips ${i} path)
    if(path MATCHES "\\.\\." OR path MATCHES "^/")
      message(FATAL_ERROR "${SP_LINES}: clip path '${path}' must stay inside the resources")
    endif()
    get_filename_component(folder ${path} DIRECTORY)
    get_filename_component(name ${path} NAME)
    string(JSON speaker ERROR_VARIABLE no_speaker GET "${doc}" clips ${i} speaker)
    if(no_speaker)
      set(voice_table voices)
    else()
      set(voice_table speakers ${speaker})
    endif()
    string(JSON line_count LENGTH "${doc}" clips ${i} lines)
    math(EXPR last_line "${line_count} - 1")
    foreach(j RANGE ${last_line})
      string(JSON code MEMBER "${doc}" clips ${i} lines ${j})
      if(NOT code MATCHES "^[a-z][a-z](-[a-z0-9]+)?$")
        message(FATAL_ERROR "${SP_LINES}: '${code}' is not a language code")
      endif()
      string(JSON line GET "${doc}" clips ${i} lines ${code})
      string(JSON voice GET "${doc}" ${voice_table} ${code})
      # The text and the voice go through files so that no shell ever sees them, and so that a
      # clip is spoken again only when its own line or voice changes.
      set(text_file ${text_dir}/${folder}/res-${code}/${name}.txt)
      file(WRITE ${text_file}.new "${line}\n")
      file(COPY_FILE ${text_file}.new ${text_file} ONLY_IF_DIFFERENT)
      file(WRITE ${text_file}.new "${voice}\n")
      file(COPY_FILE ${text_file}.new ${text_file}.voice.json ONLY_IF_DIFFERENT)
      file(REMOVE ${text_file}.new)
      set(out ${SP_OUTPUT_DIR}/${folder}/res-${code}/${name}.wav)
      add_custom_command(
        OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${SP_OUTPUT_DIR}/${folder}/res-${code}
        COMMAND ${Python3_EXECUTABLE} ${MAKEOVER_VOICE_SCRIPT} --voice ${text_file}.voice.json
                --text ${text_file} --out ${out}
        DEPENDS ${text_file} ${text_file}.voice.json ${MAKEOVER_VOICE_SCRIPT}
        COMMENT "Speaking ${folder}/res-${code}/${name}"
        VERBATIM)
      list(APPEND outputs ${out})
    endforeach()
  endforeach()
  add_custom_target(${SP_TARGET} ALL DEPENDS ${outputs})
  if(SP_OUTPUTS_VAR)
    set(${SP_OUTPUTS_VAR} ${outputs} PARENT_SCOPE)
  endif()
endfunction()
