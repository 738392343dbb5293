# The window icon's pixels at 48 px (what a title bar or a task bar shows at
# most), written as C++ source at build time for app/ to compile in, by a
# tool that runs on the build machine (cmake/HostTool.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/HostTool.cmake)
upswing_host_tool(upswing_write_icon_source icon.cpp write_icon_source.cpp)

set(UPSWING_ICON_SOURCE ${CMAKE_BINARY_DIR}/icons/icon_pixels.cpp)
add_custom_command(
  OUTPUT ${UPSWING_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
  COMMAND ${upswing_write_icon_source_COMMAND} 48 ${UPSWING_ICON_SOURCE}
  DEPENDS ${upswing_write_icon_source_COMMAND}
  COMMENT "Drawing the window icon"
  VERBATIM)
add_custom_target(upswing_icon_source DEPENDS ${UPSWING_ICON_SOURCE})
set(UPSWING_ICON_SOURCE ${UPSWING_ICON_SOURCE} PARENT_SCOPE)
