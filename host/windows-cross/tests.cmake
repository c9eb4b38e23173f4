# From the main (Linux) build: builds this folder's project for Windows into <build>/windows
# with mingw-w64 whenever the main build runs, and registers its tests with CTest, run under
# Wine by wine-run.sh.
find_program(VEXAL_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(VEXAL_WINE wine)
if(NOT VEXAL_MINGW_CXX OR NOT VEXAL_WINE OR NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  message(FATAL_ERROR "The Windows tests need mingw-w64 and Wine (scripts/install-deps.sh installs "
    "g++-mingw-w64-x86-64-posix, wine, wine64, googletest); -DVEXAL_WINDOWS_TESTS=OFF builds without them")
endif()

include(ExternalProject)
set(_windows_dir ${CMAKE_BINARY_DIR}/windows)
ExternalProject_Add(vexal_windows_platform
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
  BINARY_DIR ${_windows_dir}
  PREFIX ${_windows_dir}/project
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=Release  # optimised as shipped; no debug information to make
    -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
    -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  # Quiet unless it fails.
  LOG_CONFIGURE ON
  LOG_BUILD ON
  LOG_OUTPUT_ON_FAILURE ON
  BUILD_BYPRODUCTS ${_windows_dir}/bin/vexal_platform_core_tests.exe)

# One run of the whole program: Wine starts once, and GoogleTest names any failing case.
add_test(NAME HostPlatformWine.CoreTests
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${_windows_dir}/bin/vexal_platform_core_tests.exe
    --gtest_brief=1)
