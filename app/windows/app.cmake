# upswing.exe: a Windows program, so no console window opens beside the game;
# with its manifest, the icon and version details in its resources, and
# SDL2.dll copied beside it, where Windows looks for it first.
set_target_properties(upswing PROPERTIES WIN32_EXECUTABLE TRUE)
# The link map says which libraries went into the exe, so that the package
# test can hold LICENSE.txt to carrying each one's notice.
target_link_options(upswing PRIVATE LINKER:-Map=${CMAKE_CURRENT_BINARY_DIR}/upswing.map)

set(UPSWING_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/upswing.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/upswing.manifest ${UPSWING_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/upswing.rc.in ${CMAKE_CURRENT_BINARY_DIR}/upswing.rc @ONLY)
target_sources(upswing PRIVATE ${CMAKE_CURRENT_LIST_DIR}/output.cpp ${CMAKE_CURRENT_BINARY_DIR}/upswing.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/upswing.rc PROPERTIES
  OBJECT_DEPENDS "${UPSWING_ICO};${UPSWING_MANIFEST}")
add_dependencies(upswing upswing_ico_file)

find_package(SDL2 CONFIG REQUIRED)
add_custom_command(TARGET upswing POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:SDL2::SDL2> $<TARGET_FILE_DIR:upswing>
  VERBATIM)
