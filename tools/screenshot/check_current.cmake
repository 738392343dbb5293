# Test: the tool still takes both pictures, and the committed title screen is
# the one the game draws today. The jump picture also depends on how the
# scripted player plays, so it is only required to be taken, not unchanged.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${TOOL} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "upswing_screenshot failed (${status})")
endif()
foreach(name title.png jump.png)
  if(NOT EXISTS ${DOCS}/${name})
    message(FATAL_ERROR "docs/${name} is missing: run `cmake --build <build dir> --target screenshots`")
  endif()
endforeach()
file(SHA256 ${OUT}/title.png made)
file(SHA256 ${DOCS}/title.png committed)
if(NOT made STREQUAL committed)
  message(FATAL_ERROR "docs/title.png is out of date with the game: "
                      "run `cmake --build <build dir> --target screenshots` and commit it")
endif()
