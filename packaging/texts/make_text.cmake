# Build-time script: writes one player's text from a template, filling in the
# deliberate behaviours of NOT-BUGS.md that hold on one system (its
# "Everywhere" section and the system's own), so that the list is written once.
#   -DFORMAT=plain  README.txt: the items wrapped at 76 columns, markdown
#                   taken out, every heading's underline as long as it;
#                   @PLAY@ is the how-to-play text of -DPLAY, @NEEDS@ the
#                   libraries -DNEEDS_BINARY needs (needs.cmake)
#   -DFORMAT=roff   the manual page: @CAVEATS@ becomes one .IP item each,
#                   @ENVIRONMENT@ the variables of -DENVIRONMENT_LIST
# -DSYSTEM=Linux|Windows -DBEHAVIOURS=NOT-BUGS.md -DTEMPLATE -DOUT
# [-DPLAY] [-DVERSION] [-DENVIRONMENT_LIST] [-DNEEDS_BINARY -DOBJDUMP -DLIBRARIES]
# [-DLINE_ENDS=crlf]
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/wrap.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/environment.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/needs.cmake)

# CMake lists are split at semicolons, and the items have some: they travel
# as this byte instead, put back as the file is written.
string(ASCII 31 semicolon)

# The text of the section "## NAME" of the markdown, up to the next heading.
function(section markdown name out)
  string(FIND "${markdown}" "\n## ${name}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${BEHAVIOURS} has no section \"## ${name}\"")
  endif()
  string(LENGTH "\n## ${name}\n" skip)
  math(EXPR start "${start} + ${skip}")
  string(SUBSTRING "${markdown}" ${start} -1 rest)
  string(FIND "${rest}" "\n#" end)
  string(SUBSTRING "${rest}" 0 ${end} rest)
  set(${out} "${rest}" PARENT_SCOPE)
endfunction()

# The section's "- " items as a list, each on one line.
function(items markdown name out)
  section("${markdown}" ${name} text)
  # A paragraph may come before the list.
  string(FIND "\n${text}" "\n- " first)
  if(first EQUAL -1)
    message(FATAL_ERROR "the section \"## ${name}\" of ${BEHAVIOURS} lists nothing")
  endif()
  math(EXPR first "${first} + 3")
  string(SUBSTRING "\n${text}" ${first} -1 text)
  string(REGEX REPLACE "\n- " ";" text "${text}")
  string(REGEX REPLACE "[ \n]+" " " text "${text}")
  string(REGEX REPLACE " ;|; " ";" text "${text}")
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Markdown's marks out: code spans and bold plain, a link its words.
function(plain text out)
  string(REPLACE "`" "" text "${text}")
  string(REPLACE "**" "" text "${text}")
  string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A heading underlined with = or - gets an underline of its own length.
function(fit_underlines text out)
  # Square brackets would group a list's items too.
  string(ASCII 30 open)
  string(ASCII 29 close)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(result "")
  set(previous "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(===+|---+)$" AND NOT previous STREQUAL "")
      string(SUBSTRING "${line}" 0 1 mark)
      string(LENGTH "${previous}" length)
      string(REPEAT "${mark}" ${length} line)
    endif()
    list(APPEND result "${line}")
    set(previous "${line}")
  endforeach()
  string(REPLACE ";" "\n" result "${result}")
  string(REPLACE "${open}" "[" result "${result}")
  string(REPLACE "${close}" "]" result "${result}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(READ ${BEHAVIOURS} markdown)
string(REPLACE ";" "${semicolon}" markdown "${markdown}")
string(REGEX MATCH "^# ([^\n]*)" heading "${markdown}")
set(heading "${CMAKE_MATCH_1}")
items("${markdown}" Everywhere shared)
items("${markdown}" "On ${SYSTEM}" own)
set(behaviours ${shared} ${own})

file(READ ${TEMPLATE} text)
if(FORMAT STREQUAL "plain")
  set(DELIBERATE "${heading}\n---\n\nDo not 'fix' these; the game is meant to behave this way.\n\n")
  foreach(item IN LISTS behaviours)
    plain("${item}" item)
    wrap("${item}" 76 "- " "  " item)
    string(APPEND DELIBERATE "${item}")
  endforeach()
  file(READ ${PLAY} PLAY)
  if(NEEDS_BINARY)
    upswing_needs(${NEEDS_BINARY} ${OBJDUMP} ${LIBRARIES} NEEDS)
  endif()
  string(CONFIGURE "${text}" text @ONLY)
  fit_underlines("${text}" text)
elseif(FORMAT STREQUAL "roff")
  set(CAVEATS "")
  set(mark ".IP \\(bu 2")
  foreach(item IN LISTS behaviours)
    string(REPLACE "\\" "\\e" item "${item}")
    # In a code span a hyphen is a minus (an option, a command's flag).
    while(item MATCHES "`([^`]*)`")
      string(REPLACE "-" "\\-" code "${CMAKE_MATCH_1}")
      string(REPLACE "${CMAKE_MATCH_0}" "${code}" item "${item}")
    endwhile()
    plain("${item}" item)
    # roff would take a line opening with a dot or quote for a request.
    string(REGEX REPLACE "^([.'])" "\\\\&\\1" item "${item}")
    string(APPEND CAVEATS "${mark}\n${item}\n")
    set(mark ".IP \\(bu")
  endforeach()
  if(ENVIRONMENT_LIST)
    upswing_environment(${ENVIRONMENT_LIST} roff ENVIRONMENT)
    string(REGEX REPLACE "\n$" "" ENVIRONMENT "${ENVIRONMENT}")
  endif()
  string(CONFIGURE "${text}" text @ONLY)
else()
  message(FATAL_ERROR "FORMAT is plain or roff, not \"${FORMAT}\"")
endif()

string(REPLACE "${semicolon}" ";" text "${text}")
string(ASCII 28 backslash)  # needs.cmake's
string(REPLACE "${backslash}" "\\" text "${text}")
if(LINE_ENDS STREQUAL "crlf")
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE ${OUT} "${text}")
