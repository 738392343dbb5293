# Read by cpack before it packs: every time stamp in the packages (the .deb's
# ar and tar headers, the files' dates) becomes SOURCE_DATE_EPOCH, so that
# two builds of one commit give the same bytes. When the caller has not set
# it, the last commit's time stands in; outside a git checkout the packages
# carry the time they were made.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
find_program(UPSWING_GIT git)
if(UPSWING_GIT)
  execute_process(COMMAND ${UPSWING_GIT} -C ${CPACK_UPSWING_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
endif()
if(UPSWING_GIT AND NOT failed AND epoch MATCHES "^[0-9]+$")
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
elseif(NOT UPSWING_GIT)
  message(STATUS "git is not installed, so the last commit's time is unknown: the packages carry "
                 "the time they are made, not the commit's (set SOURCE_DATE_EPOCH to choose one)")
else()
  message(STATUS "the sources are no git checkout with a commit: the packages carry "
                 "the time they are made, not the commit's (set SOURCE_DATE_EPOCH to choose one)")
endif()
