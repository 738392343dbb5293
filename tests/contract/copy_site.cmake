# Copies the built site (FROM) into the probe's (TO), all but the game's own
# module, whose place the probe's takes, and the files the build is stamped
# into, which are made again for the probe's build.
file(GLOB files LIST_DIRECTORIES false ${FROM}/*)
foreach(file IN LISTS files)
  get_filename_component(name ${file} NAME)
  if(NOT name MATCHES "^(upswing\\.(js|wasm)|index\\.html|offline\\.js)$")
    file(COPY ${file} DESTINATION ${TO})
  endif()
endforeach()
