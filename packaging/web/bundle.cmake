# Writes the site as one zip that HTML5 game portals take as it is: every
# file at its root (index.html among them), as the site has them; the site
# asks for its files by relative paths alone, and its worker's scope is its
# own folder. The zip is the same byte for byte from build to build: its
# files in name order, each dated 1980-01-01 00:00 (the earliest a zip
# names) and readable by all, with no owners or extra times stored.
#   cmake -DSITE=DIR -DSTAGE=DIR -DZIP=zip -DOUTPUT=FILE.zip -P bundle.cmake
cmake_policy(VERSION 3.16)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(GLOB files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
foreach(name IN LISTS files)
  file(COPY_FILE ${SITE}/${name} ${STAGE}/${name})
  file(CHMOD ${STAGE}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
execute_process(COMMAND touch -d "1980-01-01 00:00:00 UTC" ${files} WORKING_DIRECTORY ${STAGE}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUTPUT})
# -X: no owners or extra times; -D: no folder entries. A zip's dates are
# local times: read in UTC, as they were set.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -q -9 ${OUTPUT} ${files}
                WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
