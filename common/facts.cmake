# Reads common/facts.json (the facts the host, the demo server, the pages and the test kits
# share) into CMake variables and writes them as a C++ header, common/facts.h, in the build tree.
# Targets use them by linking the interface library `vexal_facts`.
set(_facts_json "${CMAKE_CURRENT_LIST_DIR}/facts.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_facts_json}")
file(READ "${_facts_json}" _facts)

string(JSON VEXAL_ROUND_SECONDS GET "${_facts}" round seconds)
string(JSON VEXAL_ROUND_LABEL GET "${_facts}" round label)
string(JSON VEXAL_API_DEFAULT_HOST GET "${_facts}" api defaultHost)
string(JSON VEXAL_API_DEFAULT_PORT GET "${_facts}" api defaultPort)
string(JSON VEXAL_CONSOLE_WINDOW GET "${_facts}" windows console)
string(JSON VEXAL_DISPLAY_WINDOW_PREFIX GET "${_facts}" windows displayPrefix)

set(_event_lines "")
string(JSON _event_count LENGTH "${_facts}" events)
math(EXPR _event_last "${_event_count} - 1")
foreach(i RANGE ${_event_last})
  string(JSON _key MEMBER "${_facts}" events ${i})
  string(JSON _value GET "${_facts}" events ${_key})
  # windowCreated -> kWindowCreated
  string(SUBSTRING "${_key}" 0 1 _first)
  string(TOUPPER "${_first}" _first)
  string(SUBSTRING "${_key}" 1 -1 _rest)
  string(APPEND _event_lines "inline constexpr std::string_view k${_first}${_rest} = \"${_value}\";\n")
endforeach()

set(VEXAL_FACTS_EVENTS "${_event_lines}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/facts.h.in" "${CMAKE_BINARY_DIR}/generated/common/facts.h" @ONLY)

if(NOT TARGET vexal_facts)
  add_library(vexal_facts INTERFACE)
  target_include_directories(vexal_facts INTERFACE "${CMAKE_BINARY_DIR}/generated")
endif()
