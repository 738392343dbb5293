# The web build's shared pieces, included by the root file when emscripten is
# the compiler: GoogleTest built from Debian's sources, and the link options of
# the programs that run under node (the tests) rather than in a page.

# Programs run by node with the host's files at hand, and their exit status
# passed on as a native program's would be.
function(upswing_runs_under_node target)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=node
    -sNODERAWFS=1
    -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1)
endfunction()

# Debian ships GoogleTest as sources too; built here for wasm like our own
# code, whose own file names GTest::gtest and GTest::gtest_main as the installed
# library's.
function(upswing_wasm_gtest)
  set(source /usr/src/googletest)
  if(NOT EXISTS ${source}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${source} (Debian package googletest)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its own code is not ours to keep warning-free.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
endfunction()

# Where the site is built: the folder a static host would serve.
set(UPSWING_SITE_DIR ${CMAKE_BINARY_DIR}/web)
# The zip of the site for game portals, beside it (packaging/web writes it,
# the browser cases read it): set here, before either folder is read.
set(UPSWING_WEB_BUNDLE ${CMAKE_BINARY_DIR}/upswing-${PROJECT_VERSION}-web.zip)
find_program(UPSWING_ZIP zip REQUIRED)
