# Windows: "Norvik Vexal.exe" in bin\ with the Qt libraries, plugins and the Qt WebEngine
# renderer process that Qt's deployment tool (windeployqt) copies beside it, made into an NSIS
# installer by `cpack -G NSIS` (README, "Venue PC").
find_program(VEXAL_WINDEPLOYQT windeployqt
  HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${Qt6_DIR}/../../../bin"
  REQUIRED)

# Runs at install time (also inside cpack's staging folder): gathers what the executable needs
# from the Qt installation it was built against.
install(CODE "
  set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  execute_process(
    COMMAND \"${VEXAL_WINDEPLOYQT}\" --release --dir \"\${_bin}\" \"\${_bin}/Norvik Vexal.exe\"
    RESULT_VARIABLE _deployed)
  if(NOT _deployed EQUAL 0)
    message(FATAL_ERROR \"windeployqt failed (\${_deployed})\")
  endif()
" COMPONENT app)

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Norvik Vexal")
set(CPACK_NSIS_DISPLAY_NAME "Norvik Vexal")
set(CPACK_NSIS_PACKAGE_NAME "Norvik Vexal")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/host/icons/icon.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/host/icons/icon.ico")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\Norvik Vexal.exe")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A Start menu entry "Norvik Vexal" for bin\Norvik Vexal.exe.
set(CPACK_PACKAGE_EXECUTABLES "Norvik Vexal" "Norvik Vexal")
