# Runs the page build (npm run build → dist/) and turns dist/ into the generated asset table
# source, as one step under a lock on dist/: several build folders of the same source tree
# share dist/, and a table must never be generated from a half-written one.
#
# -D variables: SOURCE_DIR, DIST_DIR, BUILD_PAGES (ON/OFF), NPM, API_BASE_URL, ASSETGEN,
# BYTES_FORMAT (--bytes=string|array), OUTPUT, LOCK_FALLBACK (lock file used when SOURCE_DIR has no node_modules/).
cmake_minimum_required(VERSION 3.21)

if(EXISTS "${SOURCE_DIR}/node_modules")
  set(lock "${SOURCE_DIR}/node_modules/.vexal-dist.lock")
else()
  set(lock "${LOCK_FALLBACK}")
endif()
file(LOCK "${lock}" GUARD PROCESS TIMEOUT 900 RESULT_VARIABLE lock_result)
if(NOT lock_result EQUAL 0)
  message(FATAL_ERROR "cannot lock ${lock}: ${lock_result}")
endif()

if(BUILD_PAGES)
  if(NOT EXISTS "${SOURCE_DIR}/node_modules")
    message(FATAL_ERROR "page build: ${SOURCE_DIR}/node_modules is missing; run `npm ci` first (scripts/build.sh does)")
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "VITE_API_BASE_URL=${API_BASE_URL}" "${NPM}" run --silent build
    WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "page build failed (npm run build: ${rc})")
  endif()
endif()

if(NOT EXISTS "${DIST_DIR}/index.html")
  message(FATAL_ERROR "${DIST_DIR}/index.html is missing: the page build produced no console page")
endif()

execute_process(
  COMMAND "${ASSETGEN}" "${DIST_DIR}" "${OUTPUT}" embedded ${BYTES_FORMAT}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "asset table generation failed (${rc})")
endif()
