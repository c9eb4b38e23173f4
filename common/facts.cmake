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

# The pages' Content-Security-Policy, "directive source source; directive source; …": the page
# build writes the same policy into every page (vite.config.ts), the host sends it with every page
# file it serves.
set(_csp "")
string(JSON _csp_count LENGTH "${_facts}" contentSecurityPolicy)
math(EXPR _csp_last "${_csp_count} - 1")
foreach(i RANGE ${_csp_last})
  string(JSON _directive MEMBER "${_facts}" contentSecurityPolicy ${i})
  string(JSON _source_count LENGTH "${_facts}" contentSecurityPolicy ${_directive})
  math(EXPR _source_last "${_source_count} - 1")
  set(_entry "${_directive}")
  foreach(j RANGE ${_source_last})
    string(JSON _source GET "${_facts}" contentSecurityPolicy ${_directive} ${j})
    string(APPEND _entry " ${_source}")
  endforeach()
  if(_csp)
    string(APPEND _csp "; ")
  endif()
  string(APPEND _csp "${_entry}")
endforeach()
set(VEXAL_CONTENT_SECURITY_POLICY "${_csp}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/facts.h.in" "${CMAKE_BINARY_DIR}/generated/common/facts.h" @ONLY)

if(NOT TARGET vexal_facts)
  add_library(vexal_facts INTERFACE)
  target_include_directories(vexal_facts INTERFACE "${CMAKE_BINARY_DIR}/generated")
endif()
