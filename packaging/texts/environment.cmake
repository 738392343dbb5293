# The environment variables of environment.txt as a text for one reader:
# the help of `upswing --help` (a C++ header) or the manual page's
# ENVIRONMENT items (roff), so that the list is written once.
#   cmake -DLIST=environment.txt -DFORMAT=help|roff -DOUT=file -P environment.cmake
# Included (make_text.cmake does), it only defines upswing_environment().
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/wrap.cmake)

# upswing_environment(LIST FORMAT OUT_VAR): the entries of LIST written as
# FORMAT (help: lines of plain text; roff: one .TP item each).
function(upswing_environment list format out)
  # CMake lists are split at semicolons: inside the text they travel as this
  # byte, put back at the end.
  string(ASCII 31 semicolon)
  file(READ ${list} content)
  string(REPLACE ";" "${semicolon}" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  list(FILTER lines EXCLUDE REGEX "^(#|$)")
  set(text "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([^|]+)\\|([^|]+)\\|(.+)$" whole "${line}")
    if(NOT whole)
      message(FATAL_ERROR "${list}: not NAMES | WHO READS THEM | WHAT THEY DO: ${line}")
    endif()
    string(STRIP "${CMAKE_MATCH_1}" names)
    string(STRIP "${CMAKE_MATCH_2}" readers)
    string(STRIP "${CMAKE_MATCH_3}" what)
    if(format STREQUAL "help")
      # The names in a column of 24, what they do wrapped at 76 beside them
      # (under them, for names too long for the column).
      string(LENGTH "${names}" length)
      string(REPEAT " " 26 column)
      if(length LESS 23)
        math(EXPR gap "24 - ${length}")
        string(REPEAT " " ${gap} pad)
        wrap("${what}" 76 "  ${names}${pad}" "${column}" item)
      else()
        wrap("${what}" 76 "${column}" "${column}" item)
        set(item "  ${names}\n${item}")
      endif()
      string(APPEND text "${item}")
    elseif(format STREQUAL "roff")
      string(REPLACE "-" "\\-" what "${what}")
      string(REPLACE "-" "\\-" readers "${readers}")
      string(SUBSTRING "${what}" 0 1 first)
      string(SUBSTRING "${what}" 1 -1 rest)
      string(TOUPPER "${first}" first)
      string(APPEND text ".TP\n.B ${names}\n${first}${rest}. Read by ${readers}.\n")
    else()
      message(FATAL_ERROR "FORMAT is help or roff, not ${format}")
    endif()
  endforeach()
  string(REPLACE "${semicolon}" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  return()
endif()
upswing_environment(${LIST} ${FORMAT} text)
if(FORMAT STREQUAL "help")
  # A C++ string literal, a line a piece.
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REGEX REPLACE "([^\n]*)\n" "    \"\\1\\\\n\"\n" text "${text}")
  set(text "// Written at build time from packaging/texts/environment.txt: the variables --help lists.
#pragma once

constexpr const char* ENVIRONMENT_HELP =
${text};\n")
endif()
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
