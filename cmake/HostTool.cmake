# upswing_host_tool(NAME SOURCE... [LIBS LIBRARY...]): a small program that
# runs during the build (writing an icon, a source file). Defines
# NAME_COMMAND, what to run. Natively that is an ordinary target of this
# build. A cross build cannot run what it makes, so there the tool is
# compiled a second time for the build machine with its own C++ compiler
# (c++, or UPSWING_HOST_CXX); the sources must then need nothing but the
# standard library, the repository and the build machine's LIBS (-lLIBRARY).
function(upswing_host_tool name)
  cmake_parse_arguments(PARSE_ARGV 1 tool "" "" "LIBS")
  set(sources ${tool_UNPARSED_ARGUMENTS})
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  if(NOT CMAKE_CROSSCOMPILING)
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${tool_LIBS})
    set(${name}_COMMAND ${name} PARENT_SCOPE)
    return()
  endif()
  list(TRANSFORM tool_LIBS PREPEND -l)
  find_program(UPSWING_HOST_CXX NAMES c++ g++ clang++ REQUIRED
               DOC "C++ compiler for the tools a cross build runs")
  set(tool ${CMAKE_BINARY_DIR}/host-tools/${name})
  add_custom_command(
    OUTPUT ${tool}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host-tools
    COMMAND ${UPSWING_HOST_CXX} -std=c++17 -O2 -I${PROJECT_SOURCE_DIR} ${sources} ${tool_LIBS} -o ${tool}
    DEPENDS ${sources}
    COMMENT "Compiling ${name} for the build machine"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${tool})
  set(${name}_COMMAND ${tool} PARENT_SCOPE)
endfunction()
