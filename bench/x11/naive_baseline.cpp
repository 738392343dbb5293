// The naive way to put an 8-bit page on screen, kept as the yardstick the
// real platform is measured against: SDL2 with its default renderer, one
// thread, a 10 ms tick that samples the keys, steps the game when a 20 ms
// frame is due, converts the whole 640 x 480 page and presents it - every
// tick, changed or not. It shows what the probes look for in the game: a
// title-like picture with text blocks in the title's text cells, a stage of
// pillars on Space release with a yellow trail rolling 2 px a frame along
// the ground row, a crash into the first pillar, a one-second pause and the
// retry prompt's two panels; Esc (typed on the title, held at the prompt)
// ends it. It is not the game: no jumps, no font, no high score.
#include <SDL.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr int W = 640, H = 480;
constexpr int TICK_MS = 10, FRAME_TICKS = 2, CRASH_PAUSE_MS = 1000;
constexpr int GROUND = 469;
constexpr std::uint8_t BLACK = 0, YELLOW = 14, WHITE = 15;

// VGA colours 0-15 as 0xRRGGBB.
constexpr std::array<std::uint32_t, 16> PALETTE = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

std::array<std::uint8_t, W * H> page{};
std::array<std::uint32_t, W * H> rgb{};

void put(int x, int y, std::uint8_t c) {
  if (x >= 0 && x < W && y >= 0 && y < H) page[static_cast<std::size_t>(y * W + x)] = c;
}
int get(int x, int y) {
  return x >= 0 && x < W && y >= 0 && y < H ? page[static_cast<std::size_t>(y * W + x)] : -1;
}
void fill(int x1, int y1, int x2, int y2, std::uint8_t c) {
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) put(x, y, c);
}
void outline(int x1, int y1, int x2, int y2, std::uint8_t c) {
  fill(x1, y1, x2, y1, c);
  fill(x1, y2, x2, y2, c);
  fill(x1, y1, x1, y2, c);
  fill(x2, y1, x2, y2, c);
}

// A block per character in the text cell the game would print it in; the
// pattern varies with the character so it reads as text-like.
void print_at(int row, int column, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    int x0 = 8 * (column - 1 + static_cast<int>(i)), y0 = 8 * (row - 1);
    fill(x0, y0, x0 + 7, y0 + 7, BLACK);
    if (text[i] == ' ') continue;
    for (int r = 1; r <= 6; ++r)
      for (int c = 1; c <= 6; ++c)
        if ((static_cast<unsigned char>(text[i]) >> ((r + c) % 7)) & 1) put(x0 + c, y0 + r, WHITE);
  }
}
void print_center(int row, const std::string& text, bool framed) {
  int len = static_cast<int>(text.size()), col = 41 - len / 2;
  if (framed) {
    fill(8 * col - 20, 8 * row - 20, 8 * (len + col) + 4, 8 * row + 12, BLACK);
    outline(8 * col - 20, 8 * row - 20, 8 * (len + col) + 4, 8 * row + 12, WHITE);
  }
  print_at(row, col, text);
}

void draw_title() {
  page.fill(BLACK);
  print_center(28, "UPSWING", false);
  print_center(45, "press & hold [ SPACE ] key to charge JUMP power", false);
  print_center(50, "press [ SPACE ] to start", true);
}

std::mt19937 rng{std::random_device{}()};
double next_random() { return std::uniform_real_distribution<double>(0, 1)(rng); }

void build_stage() {
  page.fill(BLACK);
  for (int p = 0; p <= 540; p += 108) {
    int shift = static_cast<int>(std::nearbyint(next_random() * 30 - 15));
    fill(p + shift + 160, 0, p + shift + 1 + 162, GROUND, WHITE);
    int gap = static_cast<int>(std::nearbyint(next_random() * 260 + 100));
    fill(p + shift + 160, gap + 6 - 100, p + shift + 1 + 162, gap - 6 + 100, BLACK);
  }
  fill(0, 0, W - 1, 0, WHITE);
  fill(0, 470, W - 1, 470, WHITE);
  put(0, GROUND, YELLOW);
}

void present(SDL_Renderer* r, SDL_Texture* t) {
  for (std::size_t i = 0; i < page.size(); ++i) rgb[i] = 0xFF000000u | PALETTE[page[i] & 15];
  SDL_UpdateTexture(t, nullptr, rgb.data(), W * 4);
  SDL_RenderClear(r);
  SDL_RenderCopy(r, t, nullptr, nullptr);
  SDL_RenderPresent(r);
}

enum class State { Title, WaitRelease, Play, Crashed, Retry };

}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* win =
      SDL_CreateWindow("naive_baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W, H, 0);
  SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  SDL_Texture* tex =
      ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, W, H)
          : nullptr;
  if (!tex) {
    SDL_Quit();
    return 1;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(ren, &info) == 0)
    SDL_Log("renderer: %s", info.name);  // which one "default" picked
  draw_title();
  State state = State::Title;
  int ball_x = 0, score = 0, tick = 0, crash_until = 0;
  bool quit = false;
  Uint64 next = SDL_GetTicks64();
  while (!quit) {
    bool esc_typed = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) quit = true;
      if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) esc_typed = true;
    }
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    bool space = keys[SDL_SCANCODE_SPACE], esc = keys[SDL_SCANCODE_ESCAPE];
    switch (state) {
      case State::Title:
        if (esc_typed)
          quit = true;
        else if (space)
          state = State::WaitRelease;
        break;
      case State::Retry:
        if (esc)
          quit = true;
        else if (space)
          state = State::WaitRelease;
        break;
      case State::WaitRelease:
        if (!space) {
          build_stage();
          ball_x = 0;
          score = 0;
          tick = 0;
          state = State::Play;
        }
        break;
      case State::Play:
        if (tick++ % FRAME_TICKS) break;
        ball_x += 2;
        if (get(ball_x, GROUND) == WHITE) {
          for (int k = 1; k <= 20; ++k) {
            auto c = static_cast<std::uint8_t>(next_random() * 15);
            outline(ball_x - 2 * k, GROUND - 2 * k, ball_x + 2 * k, GROUND + 2 * k, c);
            outline(ball_x - 2 * k - 1, GROUND - 2 * k - 1, ball_x + 2 * k + 1, GROUND + 2 * k + 1,
                    c);
          }
          put(ball_x, GROUND, YELLOW);
          crash_until = static_cast<int>(SDL_GetTicks64()) + CRASH_PAUSE_MS;
          state = State::Crashed;
        } else {
          fill(ball_x - 2, GROUND, ball_x, GROUND, YELLOW);
          ++score;
          char status[64];
          SDL_snprintf(status, sizeof status, "SCORE: %4d     HI-SCORE:  100     STAGE:  1", score);
          print_at(60, 2, status);
        }
        break;
      case State::Crashed:
        if (static_cast<int>(SDL_GetTicks64()) >= crash_until) {
          print_center(28, "press [ SPACE ] key to retry", true);
          print_center(33, "[ Esc ] key to quit", true);
          state = State::Retry;
        }
        break;
    }
    present(ren, tex);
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
