# upswing_needs(BINARY OBJDUMP TABLE OUT_VAR): README.txt's item on the
# libraries beyond glibc that BINARY needs (its DT_NEEDED, as OBJDUMP -p
# prints them) and the line that installs them on each family of
# distributions, from TABLE (libraries.txt). Included by make_text.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/wrap.cmake)

# A command line of WORDS on lines of at most 76 columns, each one but the
# last ending in a backslash, the first indented by four, the others by six.
function(needs_command words out)
  string(REPLACE ";" " " text "${words}")
  wrap("${text}" 74 "    " "      " text)
  string(REGEX REPLACE "\n$" "" text "${text}")
  # A backslash before a line end would join lines that make_text.cmake
  # splits as a list: this byte stands for it until the file is written.
  string(ASCII 28 backslash)
  string(REPLACE "\n" " ${backslash}\n" text "${text}")
  set(${out} "${text}\n" PARENT_SCOPE)
endfunction()

function(upswing_needs binary objdump table out)
  execute_process(COMMAND ${objdump} -p ${binary} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${dynamic}")
  list(TRANSFORM needed REPLACE "NEEDED +" "")
  # glibc's own are the first item of README.txt.
  list(FILTER needed EXCLUDE REGEX "^(libc|libm|libdl|libpthread|librt)\\.so|^ld-linux")
  if(NOT needed)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  # In the table's order: Wayland's first, then X11's...
  file(STRINGS ${table} rows REGEX "^[^#]")
  set(purposes "")
  set(listed "")
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" fields "${row}")
    list(TRANSFORM fields STRIP)
    list(GET fields 0 soname)
    if(NOT soname IN_LIST needed)
      continue()
    endif()
    list(APPEND listed ${soname})
    list(GET fields 1 purpose)
    string(MAKE_C_IDENTIFIER "${purpose}" key)
    if(NOT purpose IN_LIST purposes)
      list(APPEND purposes "${purpose}")
    endif()
    list(APPEND libraries_${key} ${soname})
    foreach(column RANGE 2 5)
      list(GET fields ${column} package)
      if(NOT package IN_LIST packages_${column})
        list(APPEND packages_${column} ${package})
      endif()
    endforeach()
  endforeach()
  # One the table lacks is still named (the packaging tests then fail on
  # its missing package): a sanitizer's runtime, say, in a build nobody ships.
  foreach(soname IN LISTS needed)
    if(NOT soname IN_LIST listed)
      message(WARNING "${binary} needs ${soname}, which ${table} does not list")
      if(NOT "other libraries" IN_LIST purposes)
        list(APPEND purposes "other libraries")
      endif()
      list(APPEND libraries_other_libraries ${soname})
    endif()
  endforeach()
  set(groups "")
  foreach(purpose IN LISTS purposes)
    string(MAKE_C_IDENTIFIER "${purpose}" key)
    string(REPLACE ";" ", " names "${libraries_${key}}")
    list(APPEND groups "${purpose}: ${names}")
  endforeach()
  # A semicolon would split the words: make_text.cmake puts this byte back.
  string(ASCII 31 semicolon)
  string(REPLACE ";" "${semicolon} " groups "${groups}")
  wrap("The libraries of a Wayland or X11 desktop, which a desktop system has and a minimal one may lack (without one, bin/upswing stops at once with status 127 and names it): ${groups}. To install them:"
       76 "- " "  " text)
  string(APPEND text "\n")
  foreach(family "2;Debian, Ubuntu;sudo apt-get install" "3;Fedora;sudo dnf install"
                 "4;Arch;sudo pacman -S --needed" "5;openSUSE;sudo zypper install")
    list(GET family 0 column)
    list(GET family 1 name)
    list(GET family 2 command)
    needs_command("${command};${packages_${column}}" line)
    string(APPEND text "  ${name}:\n${line}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
