// The Display on a Wayland compositor: one surface in an xdg-shell toplevel,
// its picture in shared memory at the scale of the outputs it is on, the
// seat's keyboard and pointer, the screen saver held off while it exists.
#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/row_runs.h"
#include "desktop/window_input.h"
#include "desktop/window_size.h"
#include "fractional-scale-v1.h"
#include "idle-inhibit-unstable-v1.h"
#include "linux/display.h"
#include "linux/wayland/buffers.h"
#include "linux/wayland/globals.h"
#include "linux/wayland/pointer.h"
#include "linux/wayland/seat_keys.h"
#include "linux/wayland/title_bar.h"
#include "linux/wayland/xdg_toplevel.h"
#include "viewporter.h"

namespace screen::native {
namespace wayland {
namespace {

// How long the compositor may take to configure the new window.
constexpr int OPEN_TIMEOUT_MS = 5000;
// wp_fractional_scale_v1 counts scales in 120ths.
constexpr int FRACTION = 120;

// libwayland reports a missing runtime folder or a protocol error on stderr
// unless given a handler; what it would say, the program says through its
// exit status (no window: the runtime report; a lost connection: status 1).
void quiet(const char*, va_list) {}

class WaylandDisplay final : public Display {
 public:
  explicit WaylandDisplay(wl_display* display)
      : display_(display), globals_(std::make_unique<Globals>()) {}
  ~WaylandDisplay() override;
  WaylandDisplay(const WaylandDisplay&) = delete;
  WaylandDisplay& operator=(const WaylandDisplay&) = delete;

  bool connect() {
    return globals_->bind(display_, std::chrono::steady_clock::now() + ANSWER_TIMEOUT) &&
           globals_->complete();
  }

  bool open(const Identity& who, const std::uint8_t* page) override;
  int fd() const override { return wl_display_get_fd(display_); }
  bool before_wait() override;
  bool dispatch(bool readable) override;
  // No wait while rows are wanted: events read before the wait (a configure,
  // a buffer released, a frame shown) may have let a picture go up, which
  // the next pass brings.
  int timeout_ms() const override {
    if (rows_wanted().any()) return 0;
    return keys_ ? keys_->timeout_ms() : -1;
  }
  void show(const std::uint8_t* page, const std::bitset<HEIGHT>& rows) override;
  // The rows the next picture needs from the page besides those drawing
  // changed: the ones that could not go up yet (the compositor held both
  // buffers, or had not shown the last picture), and every row for new
  // buffers; none while it cannot take a picture. The page is the
  // updater's copy, valid for the rows of one pass.
  std::bitset<HEIGHT> rows_wanted() const override;
  void hide_pointer() override {
    if (pointer_) pointer_->hide();
  }
  // The Compose table (a few ms to read) only once the title is up.
  void later() override {
    if (keys_) keys_->load_compose();
  }

  // The toplevel's events.
  void configured(const XdgToplevel::State& state);
  void close_asked();

  // The surface's and the fractional scale's events (their listeners').
  void output_entered(wl_output* output);
  void output_left(wl_output* output);
  void preferred_scale(std::uint32_t scale120);
  // The compositor has shown the last commit (the frame callback's).
  void frame_done();

 private:
  void start_input();
  void toggle_full_screen();
  void follow_seat();
  bool wait_configured();
  void layout();
  // Puts the changed rows up, `page` holding rows_wanted() (nullptr: only
  // what needs no row of a page, our title bar's repaint).
  void present(const std::uint8_t* page);
  // Whether a commit may go now: not while the compositor has not shown the
  // last picture (its frame callback), but for a new layout.
  bool may_commit() const { return !frame_ || whole_damage_; }
  // Whether the picture's part needs a commit (rows changed, or all of it).
  bool picture_damaged() const { return whole_damage_ || damage_.any(); }
  int integer_scale() const;
  XdgToplevel::Size output_room() const;
  void close_window();

  wl_display* display_;
  std::unique_ptr<Globals> globals_;
  desktop::WindowInput input_;
  wl_surface* surface_ = nullptr;
  std::unique_ptr<XdgToplevel> toplevel_;
  std::unique_ptr<TitleBar> bar_;
  std::unique_ptr<Buffers> buffers_;
  std::unique_ptr<Keys> keys_;
  std::unique_ptr<Pointer> pointer_;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_ = nullptr;
  zwp_idle_inhibitor_v1* inhibitor_ = nullptr;
  wl_callback* frame_ = nullptr;  // the last commit's: the compositor has not shown it yet
  std::vector<wl_output*> entered_;

  // The whole page while open() waits for the first configure.
  const std::uint8_t* opening_page_ = nullptr;
  // Rows changed since the last commit (the damage the next one declares).
  std::bitset<HEIGHT> damage_;
  bool whole_damage_ = true;
  bool bar_damage_ = false;  // the title bar repainted (the focus came or went)

  bool configured_ = false;
  bool full_screen_ = false;
  bool leaving_full_screen_ = false;          // asked to, and not yet out
  bool bar_shown_ = false;                    // our title bar above the picture
  bool active_ = false;                       // the window has the focus (the bar's colours)
  XdgToplevel::Size logical_{WIDTH, HEIGHT};  // the picture's part of the surface
  bool given_size_ = false;                   // logical_ is the compositor's, not ours
  XdgToplevel::Size bounds_;                  // the room the compositor would give, in its units
  std::uint32_t scale120_ = 0;                // the compositor's fractional scale, 0: none told
  int buffer_scale_ = 1;                      // as last set on the surface
  bool reading_ = false;                      // between prepare_read and read/cancel
};

void on_enter(void* data, wl_surface*, wl_output* output) {
  static_cast<WaylandDisplay*>(data)->output_entered(output);
}
void on_leave(void* data, wl_surface*, wl_output* output) {
  static_cast<WaylandDisplay*>(data)->output_left(output);
}
const wl_surface_listener SURFACE = {&on_enter, &on_leave};

void on_frame_done(void* data, wl_callback*, std::uint32_t) {
  static_cast<WaylandDisplay*>(data)->frame_done();
}
const wl_callback_listener FRAME = {&on_frame_done};

void on_preferred_scale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
  static_cast<WaylandDisplay*>(data)->preferred_scale(scale);
}
const wp_fractional_scale_v1_listener FRACTIONAL = {&on_preferred_scale};

bool WaylandDisplay::open(const Identity& who, const std::uint8_t* page) {
  surface_ = wl_compositor_create_surface(globals_->compositor);
  wl_surface_add_listener(surface_, &SURFACE, this);
  if (globals_->fractional_scale && globals_->viewporter) {
    fractional_ =
        wp_fractional_scale_manager_v1_get_fractional_scale(globals_->fractional_scale, surface_);
    wp_fractional_scale_v1_add_listener(fractional_, &FRACTIONAL, this);
    viewport_ = wp_viewporter_get_viewport(globals_->viewporter, surface_);
  }
  if (globals_->idle_inhibit) {
    inhibitor_ = zwp_idle_inhibit_manager_v1_create_inhibitor(globals_->idle_inhibit, surface_);
  }
  buffers_ = std::make_unique<Buffers>(globals_->shm);
  buffers_->set_strip([this](std::uint32_t* pixels, int width, int rows) {
    bar_->paint(pixels, width, rows, active_);
  });
  start_input();
  toplevel_ = std::make_unique<XdgToplevel>(
      *globals_, surface_, Names{who.caption, who.app_id},
      XdgToplevel::Events{[this](const XdgToplevel::State& state) { configured(state); },
                          [this] { close_asked(); }});
  bar_ = std::make_unique<TitleBar>(*globals_, who.caption, *toplevel_, [this] { close_asked(); });
  toplevel_->map();
  opening_page_ = page;
  const bool up = wait_configured();
  opening_page_ = nullptr;
  if (!up) close_window();
  return up;
}

void WaylandDisplay::start_input() {
  keys_ = std::make_unique<Keys>(input_, [this] { toggle_full_screen(); });
  pointer_ = std::make_unique<Pointer>(surface_, input_);
  follow_seat();
  globals_->seat_changed = [this] { follow_seat(); };
}

// Alt+Enter: full screen, or back to the window from it.
void WaylandDisplay::toggle_full_screen() {
  leaving_full_screen_ = full_screen_;
  toplevel_->set_full_screen(!full_screen_);
}

// The keyboard and pointer the seat has now: a compositor may add them after
// the window opened (a keyboard plugged in; a seat with no device until a
// virtual keyboard comes) and take them away when the last one goes.
void WaylandDisplay::follow_seat() {
  const bool keyboard = (globals_->seat_capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (keyboard && !keys_->attached()) keys_->attach(wl_seat_get_keyboard(globals_->seat));
  if (!keyboard && keys_->attached()) keys_->detach();
  const bool pointer = (globals_->seat_capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (pointer && !pointer_->attached()) pointer_->attach(wl_seat_get_pointer(globals_->seat));
  if (!pointer && pointer_->attached()) pointer_->detach();
}

// Serves the connection until the first configure has put the picture up;
// false when it did not come in time or the picture had no buffers.
bool WaylandDisplay::wait_configured() {
  int left = OPEN_TIMEOUT_MS;
  while (!configured_) {
    if (!before_wait()) return false;
    pollfd p{fd(), POLLIN, 0};
    const int ready = poll(&p, 1, std::min(left, 100));
    if (ready < 0 && errno != EINTR) return false;
    if (!dispatch(ready > 0)) return false;
    if (ready == 0 && (left -= 100) <= 0) return false;
  }
  // No memory for the picture (a file-size limit): no window here.
  if (!buffers_->ready()) return false;
  return wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

bool WaylandDisplay::before_wait() {
  if (bar_damage_) present(nullptr);  // the pass brought nothing to go up with
  if (reading_) return true;
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return false;
  }
  reading_ = true;
  return wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

bool WaylandDisplay::dispatch(bool readable) {
  if (reading_) {
    reading_ = false;
    if (readable) {
      if (wl_display_read_events(display_) < 0) return false;
    } else {
      wl_display_cancel_read(display_);
    }
  }
  if (wl_display_dispatch_pending(display_) < 0) return false;
  if (keys_) keys_->tick();
  // What could not go up while the compositor held both buffers, or had not
  // shown the last picture, goes up with the updater's next pass
  // (rows_wanted()).
  return wl_display_get_error(display_) == 0;
}

// The rows given again (rows_wanted()) are damage already, or all of the
// picture is: marking them again changes nothing.
void WaylandDisplay::show(const std::uint8_t* page, const std::bitset<HEIGHT>& rows) {
  buffers_->changed(rows);
  damage_ |= rows;
  present(page);
}

std::bitset<HEIGHT> WaylandDisplay::rows_wanted() const {
  if (!configured_ || !buffers_->ready() || !may_commit()) return {};
  return buffers_->rows_needed(damage_);
}

// A new state with a new layout goes up with the updater's pass that follows
// these events; one that only repaints the title bar (the focus came or went)
// goes up with that pass's picture, or alone before the wait after it when
// the pass brought none: the game draws its title just as the focus comes,
// and a commit of the bar alone would take the buffer that picture needs.
void WaylandDisplay::configured(const XdgToplevel::State& state) {
  // The player's maximise (a fixed-size window has no other use for it)
  // means full screen. Until full screen comes, the maximised size is the
  // one granted (a compositor may hold us to it), the picture centred in it.
  // Leaving full screen, a compositor may give back the maximised state it
  // came from: that is the window again, not full screen again. A tiling
  // layout says tiled, not maximised (sway, from xdg_wm_base version 2; a
  // maximise may come with the tiled states too, as mutter's does): the
  // window takes its tile.
  if (state.maximised && !state.full_screen) {
    toplevel_->unset_maximised();
    if (!leaving_full_screen_) toplevel_->set_full_screen(true);
  }
  if (!state.full_screen) leaving_full_screen_ = false;
  full_screen_ = state.full_screen;
  bar_shown_ = state.own_bar && !state.full_screen;
  const int bar = bar_shown_ ? TitleBar::BAR_HEIGHT : 0;
  // Full screen, maximised or tiled: the size the compositor gives, the
  // picture the largest whole multiple that fits it, centred on black.
  bounds_ = state.bounds;
  given_size_ = (state.full_screen || state.maximised || state.tiled) && state.width > 0 &&
                state.height > bar;
  if (given_size_) logical_ = {state.width, state.height - bar};
  if (state.active != active_) {
    active_ = state.active;
    buffers_->strip_changed();
    bar_damage_ = bar_shown_;
  }
  configured_ = true;
  layout();
  // While open() waits, the page is at hand; after, the updater's pass that
  // follows these events brings the rows (rows_wanted()).
  if (picture_damaged() && opening_page_) present(opening_page_);
}

void WaylandDisplay::close_asked() { input_.close_asked(keys_ && keys_->alt_held()); }

void WaylandDisplay::output_entered(wl_output* output) {
  if (globals_->scale_of(output) == 0) return;  // not an output we know
  entered_.push_back(output);
  if (configured_) layout();  // the pass that follows puts it up
}

void WaylandDisplay::output_left(wl_output* output) {
  entered_.erase(std::remove(entered_.begin(), entered_.end(), output), entered_.end());
  if (configured_) layout();  // the pass that follows puts it up
}

void WaylandDisplay::preferred_scale(std::uint32_t scale120) {
  scale120_ = scale120;
  if (configured_) layout();  // the pass that follows puts it up
}

// The scale of the outputs the surface is on (the largest, so that none of
// them enlarges the picture); before it is on any, the largest there is.
int WaylandDisplay::integer_scale() const {
  if (entered_.empty()) return globals_->largest_scale();
  int scale = 1;
  for (wl_output* output : entered_) scale = std::max(scale, globals_->scale_of(output));
  return scale;
}

// The device pixels of the output the window is on (the smallest, where it
// is on several; before it is on any, the first), no more than the room
// the compositor says a window has there; 0 x 0 where none told its mode.
XdgToplevel::Size WaylandDisplay::output_room() const {
  XdgToplevel::Size room{0, 0};
  for (wl_output* entered : entered_) {
    const Output* o = globals_->find(entered);
    if (o && (room.width == 0 || o->width * o->height < room.width * room.height)) {
      room = {o->width, o->height};
    }
  }
  if (room.width == 0 && !globals_->outputs.empty()) {
    room = {globals_->outputs.front().width, globals_->outputs.front().height};
  }
  if (bounds_.width > 0 && scale120_ > 0) {  // (less its panels, where the compositor says)
    const int s = static_cast<int>(scale120_);
    const XdgToplevel::Size bounds{desktop::device_pixels(bounds_.width, s),
                                   desktop::device_pixels(bounds_.height, s)};
    room = room.width == 0 ? bounds
                           : XdgToplevel::Size{std::min(room.width, bounds.width),
                                               std::min(room.height, bounds.height)};
  }
  return room;
}

// The buffer's size in device pixels for the surface's size (our title bar,
// where there is one, and the picture's part below it), and the picture's
// place in it.
void WaylandDisplay::layout() {
  const int bar = bar_shown_ ? TitleBar::BAR_HEIGHT : 0;
  int width = 0;
  int height = 0;
  int bar_rows = 0;
  int scale = 1;  // whole device pixels per unit, for the pointer's arrow
  if (viewport_ && scale120_ > 0) {
    // Device pixels at the fractional scale, the viewport mapping them onto
    // the surface's size.
    const auto scaled = [this](int units) {
      return static_cast<int>((static_cast<std::int64_t>(units) * scale120_ + FRACTION / 2) /
                              FRACTION);
    };
    if (given_size_) {
      width = scaled(logical_.width);
      height = scaled(logical_.height + bar);
      bar_rows = height - scaled(logical_.height);
    } else {
      // The window of our own size: a whole multiple of the picture, in the
      // fewest whole surface units that hold it one to one (at 150 % 1280
      // pixels are 853 1/3 units: 854 units, 1281 pixels, one of them black).
      // Our title bar, where there is one, is part of the surface's height.
      const int s = static_cast<int>(scale120_);
      bar_rows = (bar * s + FRACTION - 1) / FRACTION;
      const XdgToplevel::Size room = output_room();
      const desktop::WindowSize own =
          desktop::window_size(s / double{FRACTION}, room.width, room.height - bar_rows);
      const int units_high = desktop::whole_units(own.height + bar_rows, s);
      logical_ = {desktop::whole_units(own.width, s), units_high - bar};
      toplevel_->set_size(logical_.width, logical_.height);
      width = desktop::device_pixels(logical_.width, s);
      height = desktop::device_pixels(units_high, s);
    }
    wp_viewport_set_destination(viewport_, logical_.width, logical_.height + bar);
    buffer_scale_ = 1;
    scale = static_cast<int>((scale120_ + FRACTION - 1) / FRACTION);
  } else {
    if (!given_size_) logical_ = {WIDTH, HEIGHT};
    buffer_scale_ = integer_scale();
    width = logical_.width * buffer_scale_;
    height = (logical_.height + bar) * buffer_scale_;
    bar_rows = bar * buffer_scale_;
    scale = buffer_scale_;
  }
  const int old_width = buffers_->width();
  const int old_height = buffers_->height();
  const int old_bar_rows = buffers_->strip_rows();
  pointer_->set_bar(bar_shown_ ? bar_.get() : nullptr, scale);
  if (!buffers_->prepare(width, height, bar_rows)) return;
  // New buffers: the picture goes up whole.
  if (width != old_width || height != old_height || bar_rows != old_bar_rows) whole_damage_ = true;
}

// A commit only for something changed: each takes one of the two buffers
// until the compositor lets it go, and one spent on nothing (an output
// entered, a configure that changed nothing) would hold the next picture
// back by a frame of the compositor's. And only once the compositor has
// shown the last one (its frame callback): a window it does not show
// (minimised, on another workspace, covered) hears nothing, and draws and
// commits nothing until it is shown again. A new layout goes up at once,
// as the configure it answers asks.
void WaylandDisplay::present(const std::uint8_t* page) {
  if (!configured_ || !buffers_->ready()) return;
  if (!picture_damaged() && !bar_damage_) return;
  if (!may_commit()) return;  // again when the compositor is ready for it
  wl_buffer* buffer = buffers_->paint(page, damage_);
  if (!buffer) return;  // both with the compositor: again on a release
  wl_surface_attach(surface_, buffer, 0, 0);
  wl_surface_set_buffer_scale(surface_, buffer_scale_);
  if (whole_damage_) {
    wl_surface_damage_buffer(surface_, 0, 0, INT32_MAX, INT32_MAX);
  } else {
    if (bar_damage_)
      wl_surface_damage_buffer(surface_, 0, 0, buffers_->width(), buffers_->strip_rows());
    const desktop::Placement& place = buffers_->placement();
    core::for_each_run(damage_, [&](int first, int last) {
      const desktop::RowSpan lines = buffers_->lines_of(first, last);
      if (lines.bottom > lines.top) {
        wl_surface_damage_buffer(surface_, place.x, lines.top, place.width,
                                 lines.bottom - lines.top);
      }
    });
  }
  // (Not asked with a new layout's commit: the game's first picture comes
  // just after the window's, and would wait a frame of the compositor's.)
  if (!frame_ && !whole_damage_) {
    frame_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frame_, &FRAME, this);
  }
  wl_surface_commit(surface_);
  damage_.reset();
  whole_damage_ = false;
  bar_damage_ = false;
}

// What waited goes up with the updater's next pass (rows_wanted()), or, a
// title bar's repaint alone, before the wait after it.
void WaylandDisplay::frame_done() {
  wl_callback_destroy(frame_);
  frame_ = nullptr;
}

void WaylandDisplay::close_window() {
  globals_->seat_changed = nullptr;
  if (pointer_) pointer_->set_bar(nullptr, 1);
  bar_.reset();
  toplevel_.reset();
  pointer_.reset();
  keys_.reset();
  if (inhibitor_) zwp_idle_inhibitor_v1_destroy(inhibitor_);
  if (frame_) wl_callback_destroy(frame_);
  frame_ = nullptr;
  if (viewport_) wp_viewport_destroy(viewport_);
  if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
  inhibitor_ = nullptr;
  viewport_ = nullptr;
  fractional_ = nullptr;
  buffers_.reset();
  if (surface_) wl_surface_destroy(surface_);
  surface_ = nullptr;
  configured_ = false;
}

WaylandDisplay::~WaylandDisplay() {
  if (reading_) wl_display_cancel_read(display_);
  close_window();
  globals_.reset();
  // The window is gone from the screen once the compositor has read this.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

}  // namespace
}  // namespace wayland

std::unique_ptr<Display> connect_wayland() {
  wl_log_set_handler_client(&wayland::quiet);
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return nullptr;
  auto connection = std::make_unique<wayland::WaylandDisplay>(display);
  if (!connection->connect()) return nullptr;
  return connection;
}

}  // namespace screen::native
