# Build-time script: writes the zip's README.txt (the game's keys, and the
# list of deliberate behaviours taken from README.md so that it stays the
# same list) and LICENSE.txt (ours, then SDL's), with Windows line ends.
# -DREADME_IN -DREADME_MD -DLICENSE -DSDL_LICENSE -DOUT -DPROJECT_VERSION
file(READ ${README_MD} markdown)
string(FIND "${markdown}" "### Deliberate behaviours" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md has no deliberate behaviours section")
endif()
string(SUBSTRING "${markdown}" ${start} -1 section)
string(FIND "${section}" "\n## " end)
string(SUBSTRING "${section}" 0 ${end} section)
# The markdown heading becomes an underlined one, quotes plain.
string(REGEX MATCH "^### ([^\n]*)" heading "${section}")
set(heading ${CMAKE_MATCH_1})
string(LENGTH "${heading}" length)
string(REPEAT "-" ${length} rule)
string(REGEX REPLACE "^### [^\n]*" "${heading}\n${rule}" section "${section}")
string(REPLACE "\"fix\"" "'fix'" section "${section}")
set(DELIBERATE "${section}\n")
file(READ ${README_IN} readme)
string(CONFIGURE "${readme}" readme @ONLY)

file(READ ${LICENSE} ours)
file(READ ${SDL_LICENSE} sdl)
set(license "UPSWING\n=======\n\n${ours}\n\nSDL 2 (SDL2.dll)\n================\n\n${sdl}")

foreach(name readme license)
  string(REPLACE "\r\n" "\n" text "${${name}}")
  string(REPLACE "\n" "\r\n" text "${text}")
  string(TOUPPER ${name} file)
  file(WRITE ${OUT}/${file}.txt "${text}")
endforeach()
