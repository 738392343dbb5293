# Windows builds: every program carries its own C and C++ runtime and thread
# library (-static), so upswing.exe needs only SDL2.dll beside it and the test
# programs run under Wine with nothing else installed. SDL2 stays a DLL: it is
# linked through its import library, which -static does not change.
if(NOT WIN32)
  return()
endif()
add_link_options(-static)
# No link time in the PE header, so two builds of one commit are the same bytes.
add_link_options(LINKER:--no-insert-timestamp)
# The resource compiler, for upswing.exe's icon and version resources.
enable_language(RC)
