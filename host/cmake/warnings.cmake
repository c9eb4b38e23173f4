# The host's compiler warnings, as errors, for every target the host builds (libraries, tools,
# the executable, the tests): host/CMakeLists.txt links `vexal_warnings` into each target under
# host/src/, and host/windows-cross/ does the same for its build of the platform layer. Qt's and
# GoogleTest's headers come in as system headers (imported targets), so only our code is held
# to these.
# VEXAL_WARNINGS_AS_ERRORS=OFF keeps the warnings but lets a build with a compiler newer than
# the ones this code is checked on (GCC 12 and 14) finish.
option(VEXAL_WARNINGS_AS_ERRORS "Fail the host's build on any compiler warning" ON)
if(NOT TARGET vexal_warnings)
  add_library(vexal_warnings INTERFACE)
  if(MSVC)
    # /W4 is MSVC's counterpart of -Wall -Wextra; /permissive- its strict standard conformance,
    # as -Wpedantic asks of GCC and Clang.
    target_compile_options(vexal_warnings INTERFACE /W4 /permissive- $<$<BOOL:${VEXAL_WARNINGS_AS_ERRORS}>:/WX>)
  else()
    target_compile_options(vexal_warnings INTERFACE -Wall -Wextra -Wpedantic
                                                    $<$<BOOL:${VEXAL_WARNINGS_AS_ERRORS}>:-Werror>)
  endif()
endif()

# Links vexal_warnings into every target that compiles code in <dir> and the folders below it.
function(vexal_apply_warnings dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_link_libraries(${target} PRIVATE vexal_warnings)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    vexal_apply_warnings("${subdir}")
  endforeach()
endfunction()
