# Run by CPack on its staging tree, after the install and before packing.
# For the tarball only: someone who unpacks it finds README.txt (what the game
# needs, how to play it) and LICENSE at its top, beside bin/ and share/. They
# are not installed files: `cmake --install` and the .deb leave them out.
if(NOT CPACK_GENERATOR STREQUAL "TGZ")
  return()
endif()
foreach(file IN LISTS CPACK_UPSWING_TOP_FILES)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "tarball_layout: ${file} was not built")
  endif()
endforeach()
file(COPY ${CPACK_UPSWING_TOP_FILES} DESTINATION ${CPACK_TEMPORARY_DIRECTORY}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
