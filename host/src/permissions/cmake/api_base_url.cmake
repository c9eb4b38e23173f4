# The configure step's check of the API base URL against the HTTP scope that start-up builds
# (permissions.h: apiBaseUrlProblem, permission_table.cpp, url_pattern.cpp). The scope allows
# http://<loopback host>:3000/* (the loopback entry follows a plain-http base URL's host) and
# https://*.<API domain>/* on the default port. Both checks are tested against the same table
# of cases, tests/api_base_url_cases.txt.

# Sets <out> to why the pages cannot reach the game server at <url> with API domain <domain>,
# or to "" when they can.
function(vexal_api_base_url_problem url domain out)
  set(problem "")
  string(TOLOWER "${domain}" domain)
  if(NOT domain MATCHES "^[a-z0-9_-]+(\\.[a-z0-9_-]+)*$")
    set(problem "VEXAL_API_DOMAIN '${domain}' is not a host name")
  elseif(url MATCHES "[?#]")
    set(problem "it has a query or fragment, where the endpoint paths would land")
  elseif(url MATCHES "\\\\")
    set(problem "it has a backslash, which address parsers read differently")
  elseif(NOT url MATCHES "^([A-Za-z][A-Za-z0-9+.-]*)://([^/]*)(.*)$")
    set(problem "it is not an absolute address (scheme://host[:port][/path])")
  else()
    string(TOLOWER "${CMAKE_MATCH_1}" scheme)
    set(authority "${CMAKE_MATCH_2}")
    set(port "")
    if(authority MATCHES "@")
      set(problem "it carries user information before the host")
    elseif(authority MATCHES "^\\[")
      set(problem "an IPv6 address is outside the HTTP scope")
    elseif(NOT authority MATCHES "^([^:]*)(:(.*))?$")
      set(problem "its host is not a host name")
    else()
      string(TOLOWER "${CMAKE_MATCH_1}" host)
      set(port "${CMAKE_MATCH_3}")
      if(NOT host MATCHES "^[a-z0-9_-]+(\\.[a-z0-9_-]+)*$")
        set(problem "its host '${host}' is not a host name")
      elseif(NOT port STREQUAL "" AND NOT port MATCHES "^[0-9][0-9]?[0-9]?[0-9]?[0-9]?$")
        set(problem "its port '${port}' is not a port number")
      elseif(NOT port STREQUAL "")
        string(REGEX MATCH "[1-9][0-9]*$" port "${port}")  # without leading zeros
        if(port STREQUAL "")
          set(port "0")
        endif()
        if(port GREATER 65535)
          set(problem "its port '${port}' is not a port number")
        elseif((scheme STREQUAL "http" AND port STREQUAL "80")
               OR (scheme STREQUAL "https" AND port STREQUAL "443"))
          set(port "")  # the scheme's default port
        endif()
      endif()
    endif()
    if(problem STREQUAL "" AND scheme STREQUAL "http")
      if(NOT host STREQUAL "localhost" AND NOT host STREQUAL "127.0.0.1")
        set(problem "plain http is allowed only to the loopback host (localhost or 127.0.0.1)")
      elseif(NOT port STREQUAL "3000")
        set(problem "the HTTP scope allows plain http to ${host} on port 3000 only")
      endif()
    elseif(problem STREQUAL "" AND scheme STREQUAL "https")
      string(LENGTH "${host}" host_length)
      string(LENGTH ".${domain}" suffix_length)
      math(EXPR prefix_length "${host_length} - ${suffix_length}")
      set(suffix "")
      if(prefix_length GREATER 0)
        string(SUBSTRING "${host}" ${prefix_length} -1 suffix)
      endif()
      if(NOT suffix STREQUAL ".${domain}")
        set(problem "its host '${host}' is not a subdomain of VEXAL_API_DOMAIN '${domain}' "
                    "(the HTTP scope allows https://*.${domain}/* only)")
      elseif(NOT port STREQUAL "")
        set(problem "the HTTP scope allows https://*.${domain} on the default port only, "
                    "not port ${port}")
      endif()
    elseif(problem STREQUAL "")
      set(problem "its scheme '${scheme}' is outside the HTTP scope (https, or http to localhost:3000)")
    endif()
  endif()
  string(REPLACE ";" "" problem "${problem}")
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Fails the configure step when <url> (VEXAL_API_BASE_URL) cannot work with <domain>.
function(vexal_check_api_base_url url domain)
  vexal_api_base_url_problem("${url}" "${domain}" problem)
  if(problem)
    message(FATAL_ERROR
      "VEXAL_API_BASE_URL '${url}' cannot work: ${problem}. The pages reach the game server "
      "only inside the HTTP scope: http://localhost:3000 or https://<name>.${domain} "
      "(VEXAL_API_DOMAIN).")
  endif()
endfunction()
