# Writes the patcher's files into the server root (cmake -P, run by the server-root target after the
# content catalogue is built):
#
#   app/version/<app id>_phone, app/version/<app id>_tablet   version files of the production path
#   version/<app id>_phone, version/<app id>_tablet           the same files on the test path
#   list/phone.json, list/tablet.json                         data lists: one item per bundle
#
# Every address inside them is relative, so the tree works from any static web server and any host:
# a version file names its data list "../../list/<class>.json" and a list names its bundles
# "../<bundle file>", each resolved against the address of the file that holds it.
#
# The version files carry the event popups of events.json (-DEVENTS_FILE); their picture addresses are
# relative too ("../../events/<name>.png", rendered into the root by makeover-picture).
#
# Inputs: -DROOT=<server root> -DSETTINGS=<OzSettingAppInfo.asset.json> -DTEMPLATE=<version.json.in>
#         [-DEVENTS_FILE=<events.json>]
cmake_minimum_required(VERSION 3.25)

set(EVENTS "[]")
if(DEFINED EVENTS_FILE AND EXISTS "${EVENTS_FILE}")
  file(READ "${EVENTS_FILE}" EVENTS)
  string(STRIP "${EVENTS}" EVENTS)
  string(JSON events_type TYPE "${EVENTS}")
  if(NOT events_type STREQUAL "ARRAY")
    message(FATAL_ERROR "${EVENTS_FILE} is not a JSON array")
  endif()
endif()

file(READ "${SETTINGS}" settings)
string(JSON app_id GET "${settings}" appId_googlemarket)
file(READ "${ROOT}/catalog.json" catalog)
string(JSON bundle_count LENGTH "${catalog}" bundles)

foreach(class phone tablet)
  # Video bundles are made per device class; each class lists only its own and the shared ones.
  if(class STREQUAL "phone")
    set(other "_pad_")
  else()
    set(other "_phone_")
  endif()
  set(items "")
  set(id 1)
  if(bundle_count GREATER 0)
    math(EXPR last "${bundle_count} - 1")
    foreach(i RANGE ${last})
      string(JSON name MEMBER "${catalog}" bundles ${i})
      string(FIND "${name}" "${other}" foreign)
      if(NOT foreign EQUAL -1)
        continue()
      endif()
      string(JSON file GET "${catalog}" bundles ${name} file)
      string(JSON size GET "${catalog}" bundles ${name} size)
      string(JSON sha GET "${catalog}" bundles ${name} sha256)
      set(lang "all")
      foreach(code ko en es)
        if(name MATCHES "_${code}($|[_.])")
          set(lang "${code}")
        endif()
      endforeach()
      if(items)
        string(APPEND items ",\n")
      endif()
      string(APPEND items "      {\n        \"album_item_id\": ${id},\n        \"lang\": \"${lang}\",\n"
                          "        \"data\": {\n          \"size\": ${size},\n          \"checksum\": \"${sha}\",\n"
                          "          \"url\": \"../${file}\"\n        }\n      }")
      math(EXPR id "${id} + 1")
    endforeach()
  endif()
  file(WRITE "${ROOT}/list/${class}.json.tmp"
       "{\n  \"data\": {\n    \"album_list\": [\n${items}\n    ]\n  }\n}\n")
  file(RENAME "${ROOT}/list/${class}.json.tmp" "${ROOT}/list/${class}.json")

  set(LIST_URL "../../list/${class}.json")
  configure_file("${TEMPLATE}" "${ROOT}/app/version/${app_id}_${class}" @ONLY)
  configure_file("${TEMPLATE}" "${ROOT}/version/${app_id}_${class}" @ONLY)
endforeach()
