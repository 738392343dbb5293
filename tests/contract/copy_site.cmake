# Copies the built site (FROM) into the probe's (TO), all but the game's own
# module, whose place the probe's takes.
file(GLOB files LIST_DIRECTORIES false ${FROM}/*)
foreach(file IN LISTS files)
  get_filename_component(name ${file} NAME)
  if(NOT name MATCHES "^upswing\\.(js|wasm)$")
    file(COPY ${file} DESTINATION ${TO})
  endif()
endforeach()
