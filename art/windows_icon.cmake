# The .ico for upswing.exe's resources, drawn at build time from the same
# picture as the window icon. A cross build cannot run a program it makes, so
# there the writer is compiled a second time for this machine with its own
# C++ compiler (c++, or UPSWING_HOST_CXX).
set(UPSWING_ICO ${CMAKE_BINARY_DIR}/icons/upswing.ico)
set(ico_sources icon.cpp ico.cpp write_ico.cpp)
list(TRANSFORM ico_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)

if(CMAKE_CROSSCOMPILING)
  find_program(UPSWING_HOST_CXX NAMES c++ g++ clang++ REQUIRED
               DOC "C++ compiler for tools run during a cross build")
  set(writer ${CMAKE_CURRENT_BINARY_DIR}/host/upswing_write_ico)
  add_custom_command(
    OUTPUT ${writer}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/host
    COMMAND ${UPSWING_HOST_CXX} -std=c++17 -O2 -I${PROJECT_SOURCE_DIR} ${ico_sources} -o ${writer}
    DEPENDS ${ico_sources}
    COMMENT "Compiling the icon writer for this machine"
    VERBATIM)
else()
  add_executable(upswing_write_ico write_ico.cpp)
  target_link_libraries(upswing_write_ico PRIVATE upswing_ico)
  set(writer upswing_write_ico)
endif()

add_custom_command(
  OUTPUT ${UPSWING_ICO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
  COMMAND ${writer} ${UPSWING_ICO}
  DEPENDS ${writer}
  COMMENT "Drawing upswing.ico"
  VERBATIM)
add_custom_target(upswing_ico_file DEPENDS ${UPSWING_ICO})
set(UPSWING_ICO ${UPSWING_ICO} PARENT_SCOPE)
