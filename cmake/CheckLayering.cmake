# cmake -DSOURCE_DIR=<root> -P CheckLayering.cmake - fails when a library includes a header of a
# folder above it. Every library sees src/ as its include root, so the compiler cannot keep the
# arrows one way; this check does (ctest runs it as `layering`).
set(rules
  # folder              forbidden include prefixes
  "src/contentformat|platform/ services/ content/ media/ game/ shell/ tools/ app/"
  "src/platform|services/ content/ media/ game/ shell/ tools/ app/"
  "src/services/logging|content/ media/ game/ shell/ tools/ app/")
set(failures "")
foreach(rule ${rules})
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  separate_arguments(forbidden)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]*)\".*" "\\1" header "${line}")
      foreach(prefix ${forbidden})
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
          list(APPEND failures "${rel} includes ${header} (${folder} sits below ${prefix})")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes against the layering:\n  ${text}")
endif()
