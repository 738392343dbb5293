// The scripted player of the game tests, built for the browser: the same
// player (tools/player), whose eyes are the page's canvas and whose hands are
// keyboard events sent to the page, called after every sleep of the game
// there as the headless rig calls it. The page's side is in cases.mjs.
#include <emscripten.h>

#include <string>

#include "headless/headless.h"
#include "tools/player/player.h"

namespace {

player::Player* the_player = nullptr;

}  // namespace

// clang-format off
EM_JS(int, page_pixel, (int x, int y), { return Module.pixel(x, y); });
EM_JS(void, page_key, (int scan_code, int down), { Module.key(scan_code, down); });
EM_JS(void, page_type, (const char* key), { Module.type(UTF8ToString(key)); });
// clang-format on

namespace headless {

int pixel(int x, int y) { return page_pixel(x, y); }
void hold(int scan_code) { page_key(scan_code, 1); }
void release(int scan_code) { page_key(scan_code, 0); }
void type(const std::string& key) { page_type(key.c_str()); }

}  // namespace headless

extern "C" {

// A player that retries after a crash and leaves the ending with a key.
EMSCRIPTEN_KEEPALIVE void player_start() {
  player::Options options;
  options.after_crash = player::AfterCrash::RETRY;
  delete the_player;
  the_player = new player::Player(options);
}

EMSCRIPTEN_KEEPALIVE void player_look(int slept_ms) {
  if (the_player != nullptr) the_player->look_and_act(slept_ms);
}

// What it saw: games, stages seen, crashes, whether the ending showed.
EMSCRIPTEN_KEEPALIVE int player_record(int what) {
  if (the_player == nullptr) return -1;
  const player::Record& r = the_player->record();
  switch (what) {
    case 0:
      return r.games;
    case 1:
      return r.stages_seen;
    case 2:
      return r.crashes;
    default:
      return r.ending_seen ? 1 : 0;
  }
}
}
