# Build-time script: writes the zip's LICENSE.txt (ours, SDL's, then those of
# the runtime libraries linked into upswing.exe), with Windows line ends.
# -DLICENSE -DSDL_LICENSE -DRUNTIME_NOTICES -DOUT
file(READ ${LICENSE} ours)
file(READ ${SDL_LICENSE} sdl)
file(READ ${RUNTIME_NOTICES} runtime)
set(license "UPSWING\n=======\n\n${ours}\n\nSDL 2 (SDL2.dll)\n================\n\n${sdl}\n\n${runtime}")

string(REPLACE "\r\n" "\n" text "${license}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT}/LICENSE.txt "${text}")
