# The window icon's pixels at 48 px (what a title bar or a task bar shows at
# most), written as C++ source at build time for app/ to compile in. A cross
# build cannot run a program it makes, so there the writer is compiled a
# second time for this machine with its own C++ compiler.
set(UPSWING_ICON_SOURCE ${CMAKE_BINARY_DIR}/icons/icon_pixels.cpp)
set(writer_sources icon.cpp write_icon_source.cpp)
list(TRANSFORM writer_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)

if(CMAKE_CROSSCOMPILING)
  find_program(UPSWING_HOST_CXX NAMES c++ g++ clang++ REQUIRED
               DOC "C++ compiler for tools run during a cross build")
  set(writer ${CMAKE_CURRENT_BINARY_DIR}/host/upswing_write_icon_source)
  add_custom_command(
    OUTPUT ${writer}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/host
    COMMAND ${UPSWING_HOST_CXX} -std=c++17 -O2 -I${PROJECT_SOURCE_DIR} ${writer_sources} -o ${writer}
    DEPENDS ${writer_sources}
    COMMENT "Compiling the icon source writer for this machine"
    VERBATIM)
else()
  add_executable(upswing_write_icon_source write_icon_source.cpp)
  target_link_libraries(upswing_write_icon_source PRIVATE upswing_icon_art)
  set(writer upswing_write_icon_source)
endif()

add_custom_command(
  OUTPUT ${UPSWING_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
  COMMAND ${writer} 48 ${UPSWING_ICON_SOURCE}
  DEPENDS ${writer}
  COMMENT "Drawing the window icon"
  VERBATIM)
add_custom_target(upswing_icon_source DEPENDS ${UPSWING_ICON_SOURCE})
set(UPSWING_ICON_SOURCE ${UPSWING_ICON_SOURCE} PARENT_SCOPE)
