# Run by CPack on its staging tree, after the install and before packing.
# For the .deb only: Debian keeps game binaries in /usr/games (policy 11.11),
# so the binary moves there and the desktop entry names it by full path
# (/usr/games is not on every session's PATH). The binary also loses the
# .comment and .note sections, as Debian's own strip step does. The tarball
# keeps the plain bin/ layout of `cmake --install`.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(binary ${root}/bin/upswing)
if(NOT EXISTS ${binary})
  message(FATAL_ERROR "debian_layout: ${binary} was not installed")
endif()

execute_process(COMMAND ${CPACK_UPSWING_OBJCOPY} --remove-section=.comment --remove-section=.note
                        ${binary} COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY ${root}/games)
file(RENAME ${binary} ${root}/games/upswing)
file(GLOB left ${root}/bin/*)
if(NOT left)
  file(REMOVE_RECURSE ${root}/bin)
endif()

set(entry ${root}/share/applications/${CPACK_UPSWING_APP_ID}.desktop)
file(READ ${entry} text)
string(REPLACE "\nExec=upswing\n" "\nExec=${CPACK_PACKAGING_INSTALL_PREFIX}/games/upswing\n" moved
               "${text}")
if(moved STREQUAL text)
  message(FATAL_ERROR "debian_layout: no Exec=upswing line in ${entry}")
endif()
file(WRITE ${entry} "${moved}")
