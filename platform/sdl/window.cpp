// The SDL window backend: the main thread is the window's updater (SDL wants
// its video and event calls there) and the game runs on a thread of its own.
// The two share only plain data under core::lock(): the page with its
// changed-row marks, the keyboard, and the requests below. Everything SDL is
// touched by the main thread alone; the game thread only wakes it (through
// UpdaterWait) after drawing and when it wants something.
#include <SDL.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/core.h"
#include "platform/sdl/alt_f4.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/page_copy.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/updater_wait.h"
#include "platform/sdl/wm_full_screen.h"
#include "platform/sdl/xlib.h"

#if __has_include("art/icon.h")
#include "art/icon.h"
#define UPSWING_HAS_ICON 1
#endif

namespace screen {
namespace {

constexpr int WAIT_MS = 10;  // the updater's longest sleep between passes
constexpr const char* WINDOW_CLASS = "org.upswing.Upswing";
constexpr int ICON_SIZE = 48;  // a title bar or a task bar shows no more
const std::string CLOSE_KEY =
    "\xFF"
    "k";

// What the game thread asks of the main thread and how it went, guarded by
// core::lock() and signalled through `requests_changed`.
struct Requests {
  bool serving = false;  // run_platform() is running
  bool open_wanted = false;
  bool open_answered = false;
  bool open_result = false;
  bool window_open = false;
  bool hide_pointer = false;
  bool game_done = false;
};
Requests requests;
std::condition_variable requests_changed;

// Set once a wake-up is on its way and the updater has not yet run its
// pass, so a burst of drawing wakes it once, not once a call.
std::atomic<bool> wake_pending{false};

sdl::UpdaterWait updater_wait;

void wake_updater() {
  if (!wake_pending.exchange(true, std::memory_order_acq_rel)) updater_wait.wake();
}

// The executable's file name without its folder and last extension.
std::string caption() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string name = length > 0 ? std::string(path, static_cast<std::size_t>(length))
                                : std::string(program_invocation_name);
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

bool is_alt(SDL_Scancode key) { return key == SDL_SCANCODE_LALT || key == SDL_SCANCODE_RALT; }

// Video drivers that open without showing anything to anybody.
bool is_invisible_driver(const char* name) {
  return name == nullptr || std::strcmp(name, "dummy") == 0 ||
         std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "evdev") == 0;
}

// The window and everything the updater keeps between passes. Main thread only.
class Window {
 public:
  bool open();
  void close();
  // Serves the window until the game is done.
  void serve();

 private:
  void set_icon();
  void handle(const SDL_Event& event);
  void handle_window_event(const SDL_WindowEvent& event);
  void handle_key_down(const SDL_KeyboardEvent& event);
  void toggle_full_screen();
  bool full_screen() const;
  // Has SDL read what the X connection brought, then handles every event.
  void pump();
  void handle_queued();
  enum class Pass { QUIET, PRESENTED, GAME_DONE };
  // Copies what changed under the lock, then shows it.
  Pass pass();

  SDL_Window* window_ = nullptr;
  std::unique_ptr<sdl::Presenter> presenter_;
  sdl::PageCopy shown_;  // the rows this pass shows
  bool copy_all_ = true;
  bool icon_set_ = false;
  bool pointer_hidden_ = false;
  bool focused_ = true;
  bool minimised_ = false;
  sdl::AltF4Watch alt_f4_;
  sdl::WmFullScreenWatch wm_full_screen_;
};

// Starts SDL's video on a real display. SDL's own search would also knock on
// a Wayland socket nobody announced (and libwayland complains on stderr), so
// the candidates are the desktops the environment names, then the console's
// full-screen device; a driver the user names is taken as it is.
bool init_video() {
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  if (wanted != nullptr && *wanted != '\0') return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const auto named = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
  };
  const bool x11 = named("DISPLAY");
  const bool wayland = named("WAYLAND_DISPLAY") || named("WAYLAND_SOCKET");
  for (const char* driver : {x11 ? "x11" : nullptr, wayland ? "wayland" : nullptr, "kmsdrm"}) {
    if (driver == nullptr) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  }
  return false;
}

bool Window::open() {
  // Hints and the window class are read by SDL_Init and window creation.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  setenv("SDL_VIDEO_X11_WMCLASS", WINDOW_CLASS, 1);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", WINDOW_CLASS, 1);

  if (!init_video()) {
    SDL_Quit();  // whatever SDL began on the way (its event queue, D-Bus)
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (is_invisible_driver(driver)) {
    SDL_Quit();
    return false;
  }
  const bool x11 = std::strcmp(driver, "x11") == 0;
  // X11 draws a plain surface cheaply; a renderer there would run on a
  // software GL. Elsewhere SDL backs the window surface with a renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, x11 ? "0" : "1");
  window_ = SDL_CreateWindow(caption().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             WIDTH, HEIGHT, SDL_WINDOW_HIDDEN);
  if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
    close();
    return false;
  }
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  SDL_DisableScreenSaver();
  if (x11) sdl::xlib::end_process_when_display_lost();
  updater_wait.bind(window_);
  wm_full_screen_.bind(window_);

  presenter_ = std::make_unique<sdl::Presenter>(window_);
  copy_all_ = true;
  icon_set_ = false;
  pointer_hidden_ = false;
  focused_ = true;
  minimised_ = false;
  alt_f4_ = sdl::AltF4Watch{};
  return true;
}

void Window::set_icon() {
#ifdef UPSWING_HAS_ICON
  std::array<std::uint8_t, ICON_SIZE * ICON_SIZE * 4> rgba{};
  draw_icon(ICON_SIZE, rgba.data());
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), ICON_SIZE, ICON_SIZE, 32,
                                                         ICON_SIZE * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon != nullptr) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
#endif
}

void Window::close() {
  updater_wait.unbind();
  presenter_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_Quit();
}

void Window::serve() {
  for (;;) {
    if (updater_wait.sleep(WAIT_MS)) SDL_PumpEvents();
    handle_queued();
    const Pass done = pass();
    if (done == Pass::GAME_DONE) return;
    // Replies to the upload may have brought input along, past the socket.
    if (done == Pass::PRESENTED) pump();
    // Drawing the icon takes milliseconds: not before the first picture.
    if (done == Pass::PRESENTED && !icon_set_) {
      set_icon();
      icon_set_ = true;
    }
  }
}

void Window::pump() {
  SDL_PumpEvents();
  handle_queued();
}

void Window::handle_queued() {
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event);
}

Window::Pass Window::pass() {
  std::bitset<HEIGHT> rows;
  bool hide_pointer = false;
  bool game_done = false;
  wake_pending.store(false, std::memory_order_release);
  {
    std::lock_guard<std::mutex> guard(core::lock());
    rows = shown_.take(copy_all_ || presenter_->needs_whole_page());
    hide_pointer = requests.hide_pointer;
    if (requests.open_wanted) {  // opened once already: a fresh page, as if new
      requests.open_wanted = false;
      requests.open_answered = true;
      requests.open_result = true;
      requests_changed.notify_all();
    }
    game_done = requests.game_done;
  }
  copy_all_ = false;
  if (game_done) return Pass::GAME_DONE;
  if (hide_pointer && !pointer_hidden_) {
    SDL_ShowCursor(SDL_DISABLE);
    pointer_hidden_ = true;
  }
  const bool presented = presenter_->show(shown_.data(), rows);
  shown_.done_with(rows);
  return presented ? Pass::PRESENTED : Pass::QUIET;
}

void Window::handle(const SDL_Event& event) {
  switch (wm_full_screen_.changed(event)) {
    case sdl::WmFullScreenWatch::Change::ENTERED:
      if (!full_screen()) toggle_full_screen();
      return;
    case sdl::WmFullScreenWatch::Change::LEFT:
      if (full_screen()) toggle_full_screen();
      return;
    case sdl::WmFullScreenWatch::Change::NONE:
      break;
  }
  switch (event.type) {
    case SDL_WINDOWEVENT:
      handle_window_event(event.window);
      break;
    case SDL_KEYDOWN:
      handle_key_down(event.key);
      break;
    case SDL_KEYUP:
      alt_f4_.key_up(is_alt(event.key.keysym.scancode), event.key.timestamp);
      if (const int code = sdl::set1_code(event.key.keysym.scancode)) {
        std::lock_guard<std::mutex> guard(core::lock());
        core::keyboard().release(code);
      }
      break;
    case SDL_TEXTINPUT: {
      if (!focused_ || minimised_) break;
      const std::string keys = sdl::text_queues(event.text.text);
      std::lock_guard<std::mutex> guard(core::lock());
      for (char key : keys) core::keyboard().push(std::string(1, key));
      break;
    }
    case SDL_QUIT:  // a desktop's request to end us: the same as the close button
    {
      std::lock_guard<std::mutex> guard(core::lock());
      core::keyboard().push(CLOSE_KEY);
      break;
    }
    default:
      break;
  }
}

void Window::handle_window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: {
      // Alt+F4 neither closes nor queues: its close request is swallowed.
      if (alt_f4_.close_is_alt_f4((SDL_GetModState() & KMOD_ALT) != 0, event.timestamp)) break;
      std::lock_guard<std::mutex> guard(core::lock());
      core::keyboard().push(CLOSE_KEY);
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
      focused_ = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      std::lock_guard<std::mutex> guard(core::lock());
      core::keyboard().release_all();
      break;
    }
    case SDL_WINDOWEVENT_MINIMIZED: {
      minimised_ = true;
      std::lock_guard<std::mutex> guard(core::lock());
      core::keyboard().release_all();
      break;
    }
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      minimised_ = false;
      presenter_->repaint();
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      // The maximise box asks for the whole display: full screen, not a
      // bigger window.
      if (!full_screen()) {
        SDL_RestoreWindow(window_);
        toggle_full_screen();
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      presenter_->invalidate();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      presenter_->repaint();
      break;
    default:
      break;
  }
}

void Window::handle_key_down(const SDL_KeyboardEvent& event) {
  const SDL_Keysym& key = event.keysym;
  const bool alt = (key.mod & KMOD_ALT) != 0;
  alt_f4_.key_down(is_alt(key.scancode), key.scancode == SDL_SCANCODE_F4, alt, event.timestamp);
  if (!focused_ || minimised_) return;
  const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
  std::string queued;
  if (alt && enter) {
    if (!event.repeat) toggle_full_screen();
  } else if (alt && key.scancode == SDL_SCANCODE_F4) {
    // Queues nothing; the close request that may follow is swallowed.
  } else {
    sdl::Modifiers modifiers;
    modifiers.ctrl = (key.mod & KMOD_CTRL) != 0;
    modifiers.alt = alt;
    modifiers.num_lock = (key.mod & KMOD_NUM) != 0;
    queued = sdl::key_press_queues(key.scancode, modifiers);
  }
  const int code = sdl::set1_code(key.scancode);
  std::lock_guard<std::mutex> guard(core::lock());
  if (code != 0) core::keyboard().press(code);
  if (!queued.empty()) core::keyboard().push(queued);
}

bool Window::full_screen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::toggle_full_screen() {
  SDL_SetWindowFullscreen(window_, full_screen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  presenter_->invalidate();
}

// Runs the game on its own thread and returns its status once it is done.
class GameThread {
 public:
  explicit GameThread(int (*game)()) : thread_([this, game] { run(game); }) {
    // Named apart from the main thread (the updater), so per-thread figures
    // (top -H, /proc/PID/task) tell the two apart.
    pthread_setname_np(thread_.native_handle(), "game");
  }
  int join() {
    thread_.join();
    return status_;
  }

 private:
  void run(int (*game)()) {
    // The game's pauses are its clock (20 ms frames, 1 ms polls): the
    // kernel's default 50 us of timer slack would lengthen every one of them.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    status_ = game();
    bool window_open = false;
    {
      std::lock_guard<std::mutex> guard(core::lock());
      requests.game_done = true;
      window_open = requests.window_open;
    }
    requests_changed.notify_all();
    if (window_open) wake_updater();
  }

  int status_ = 0;
  std::thread thread_;
};

}  // namespace

int run_platform(int (*game)()) {
  {
    std::lock_guard<std::mutex> guard(core::lock());
    requests = Requests{};
    requests.serving = true;
  }
  Window window;
  GameThread game_thread(game);
  std::unique_lock<std::mutex> held(core::lock());
  for (;;) {
    requests_changed.wait(held, [] { return requests.game_done || requests.open_wanted; });
    if (requests.game_done) break;
    requests.open_wanted = false;
    held.unlock();
    const bool opened = window.open();
    // In place before the game hears of the window, so its first drawing wakes us.
    if (opened) core::set_draw_hook(&wake_updater);
    held.lock();
    requests.open_result = opened;
    requests.open_answered = true;
    requests.window_open = opened;
    requests_changed.notify_all();
    if (opened) {
      held.unlock();
      window.serve();
      held.lock();
    }
  }
  const bool window_open = requests.window_open;
  requests.serving = false;
  held.unlock();

  const int status = game_thread.join();
  if (window_open) {
    core::set_draw_hook(nullptr);
    window.close();
    std::lock_guard<std::mutex> guard(core::lock());
    requests.window_open = false;
  }
  const std::string report = core::error_report();
  if (!report.empty()) std::fwrite(report.data(), 1, report.size(), stderr);
  return status;
}

bool open_screen() {
  core::reset_page();
  std::unique_lock<std::mutex> held(core::lock());
  if (!requests.serving) return false;
  requests.open_wanted = true;
  requests.open_answered = false;
  requests_changed.notify_all();
  if (requests.window_open) {
    held.unlock();
    wake_updater();
    held.lock();
  }
  requests_changed.wait(held, [] { return requests.open_answered; });
  return requests.open_result;
}

void hide_pointer() {
  bool window_open = false;
  {
    std::lock_guard<std::mutex> guard(core::lock());
    requests.hide_pointer = true;
    window_open = requests.window_open;
  }
  if (window_open) wake_updater();
}

}  // namespace screen
