// The naive way to put an 8-bit page on screen, kept as the yardstick the
// real platform is measured against: SDL2 with its default renderer (under
// Xvfb a software OpenGL), one thread, a 10 ms tick that samples the keys,
// steps the stand-in game, converts the whole 640 x 480 page and presents it
// - every tick, changed or not.
#include <SDL.h>

#include <array>
#include <cstdint>

#include "fake_game.h"

namespace {

constexpr int TICK_MS = 10;

std::array<std::uint32_t, xbench::FakeGame::W * xbench::FakeGame::H> argb{};

void present(const xbench::FakeGame& game, SDL_Renderer* r, SDL_Texture* t) {
  const auto& page = game.page();
  for (std::size_t i = 0; i < page.size(); ++i)
    argb[i] = 0xFF000000u | xbench::FakeGame::rgb(page[i]);
  SDL_UpdateTexture(t, nullptr, argb.data(), xbench::FakeGame::W * 4);
  SDL_RenderClear(r);
  SDL_RenderCopy(r, t, nullptr, nullptr);
  SDL_RenderPresent(r);
}

}  // namespace

int main(int, char**) {
  using xbench::FakeGame;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* win = SDL_CreateWindow("naive_baseline", SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, FakeGame::W, FakeGame::H, 0);
  SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  SDL_Texture* tex = ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, FakeGame::W, FakeGame::H)
                         : nullptr;
  if (!tex) {
    SDL_Quit();
    return 1;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(ren, &info) == 0)
    SDL_Log("renderer: %s", info.name);  // which one "default" picked
  FakeGame game(true);
  bool running = true;
  Uint64 next = SDL_GetTicks64();
  while (running) {
    bool esc_typed = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) running = false;
      if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) esc_typed = true;
    }
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    running = game.step(static_cast<double>(SDL_GetTicks64()), keys[SDL_SCANCODE_SPACE], esc_typed,
                        keys[SDL_SCANCODE_ESCAPE]) &&
              running;
    present(game, ren, tex);
    next += TICK_MS;
    Uint64 now = SDL_GetTicks64();
    if (next > now)
      SDL_Delay(static_cast<Uint32>(next - now));
    else
      next = now;
  }
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
