# The .ico for upswing.exe's resources, drawn at build time from the same
# picture as the window icon (by a tool that runs on the build machine, with
# the build machine's libpng for its PNG image, see cmake/HostTool.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/HostTool.cmake)
upswing_host_tool(upswing_write_ico icon.cpp ico.cpp png.cpp write_ico.cpp LIBS png)

set(UPSWING_ICO ${CMAKE_BINARY_DIR}/icons/upswing.ico)
add_custom_command(
  OUTPUT ${UPSWING_ICO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
  COMMAND ${upswing_write_ico_COMMAND} ${UPSWING_ICO}
  DEPENDS ${upswing_write_ico_COMMAND}
  COMMENT "Drawing upswing.ico"
  VERBATIM)
add_custom_target(upswing_ico_file DEPENDS ${UPSWING_ICO})
set(UPSWING_ICO ${UPSWING_ICO} PARENT_SCOPE)
