# Build-time script: writes the zip's LICENSE.txt (ours, then SDL's), with
# Windows line ends. -DLICENSE -DSDL_LICENSE -DOUT
file(READ ${LICENSE} ours)
file(READ ${SDL_LICENSE} sdl)
set(license "UPSWING\n=======\n\n${ours}\n\nSDL 2 (SDL2.dll)\n================\n\n${sdl}")

string(REPLACE "\r\n" "\n" text "${license}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT}/LICENSE.txt "${text}")
