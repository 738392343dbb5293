# upswing_player_text(): the build rule for one text a player reads with the
# deliberate behaviours of NOT-BUGS.md in it (make_text.cmake writes it).
set(UPSWING_TEXTS_DIR ${CMAKE_CURRENT_LIST_DIR})

# upswing_player_text(OUT FORMAT plain|roff SYSTEM Linux|Windows TEMPLATE file
#                     [CRLF] [NEEDS target])
# NEEDS: the text names the libraries the target's binary needs (@NEEDS@).
function(upswing_player_text out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CRLF" "FORMAT;SYSTEM;TEMPLATE;NEEDS" "")
  set(line_ends "")
  if(arg_CRLF)
    set(line_ends -DLINE_ENDS=crlf)
  endif()
  set(needs "")
  set(needs_depends "")
  if(arg_NEEDS)
    set(libraries ${UPSWING_TEXTS_DIR}/libraries.txt)
    set(needs -DNEEDS_BINARY=$<TARGET_FILE:${arg_NEEDS}> -DOBJDUMP=${CMAKE_OBJDUMP}
              -DLIBRARIES=${libraries})
    set(needs_depends ${arg_NEEDS} ${libraries})
  endif()
  set(behaviours ${PROJECT_SOURCE_DIR}/NOT-BUGS.md)
  set(play ${UPSWING_TEXTS_DIR}/play.txt)
  set(script ${UPSWING_TEXTS_DIR}/make_text.cmake)
  set(environment ${UPSWING_TEXTS_DIR}/environment.txt)
  set(helpers ${UPSWING_TEXTS_DIR}/wrap.cmake ${UPSWING_TEXTS_DIR}/environment.cmake
              ${UPSWING_TEXTS_DIR}/needs.cmake)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DFORMAT=${arg_FORMAT} -DSYSTEM=${arg_SYSTEM}
            -DBEHAVIOURS=${behaviours} -DTEMPLATE=${arg_TEMPLATE} -DPLAY=${play}
            -DVERSION=${PROJECT_VERSION} -DENVIRONMENT_LIST=${environment} ${needs}
            ${line_ends} -DOUT=${out} -P ${script}
    DEPENDS ${behaviours} ${arg_TEMPLATE} ${play} ${script} ${environment} ${helpers}
            ${needs_depends}
    COMMENT "Writing ${out}"
    VERBATIM)
endfunction()
