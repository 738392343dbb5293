// The X11 display's window: made, described and shown; its events turned
// into the game's keys, close requests and full screen.
#include "linux/x11/x_display.h"

#include <xcb/randr.h>
#include <xcb/screensaver.h>

#include <cstdlib>
#include <string>

#include "core/row_runs.h"
#include "linux/typed_keys.h"
#include "linux/x11/properties.h"

namespace screen::native::x11 {
namespace {

constexpr std::uint8_t LEFT_BUTTON = 1;
constexpr std::uint32_t EVENTS = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                 XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                 XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE;
// What a message to the root window needs to reach the window manager.
constexpr std::uint32_t TO_MANAGER =
    XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;

const xcb_visualtype_t* root_visual(const xcb_screen_t& screen) {
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(&screen); d.rem > 0;
       xcb_depth_next(&d)) {
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0;
         xcb_visualtype_next(&v)) {
      if (v.data->visual_id == screen.root_visual) return v.data;
    }
  }
  return nullptr;
}

}  // namespace

XDisplay::XDisplay(std::unique_ptr<Connection> connection) : x_(std::move(connection)) {}

XDisplay::~XDisplay() {
  image_.reset();
  if (window_ != 0) xcb_destroy_window(x_->get(), window_);
  xcb_flush(x_->get());
}

XDisplay::Place XDisplay::primary_output() const {
  const xcb_screen_t& screen = x_->screen();
  Place place{0, 0, screen.width_in_pixels, screen.height_in_pixels};
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(x_->get(), &xcb_randr_id);
  if (randr == nullptr || randr->present == 0) return place;
  xcb_randr_get_output_primary_reply_t* primary = xcb_randr_get_output_primary_reply(
      x_->get(), xcb_randr_get_output_primary(x_->get(), screen.root), nullptr);
  const xcb_randr_output_t output = primary != nullptr ? primary->output : XCB_NONE;
  std::free(primary);
  if (output == XCB_NONE) return place;
  xcb_randr_get_output_info_reply_t* info = xcb_randr_get_output_info_reply(
      x_->get(), xcb_randr_get_output_info(x_->get(), output, XCB_CURRENT_TIME), nullptr);
  const xcb_randr_crtc_t crtc = info != nullptr ? info->crtc : XCB_NONE;
  std::free(info);
  if (crtc == XCB_NONE) return place;
  xcb_randr_get_crtc_info_reply_t* area = xcb_randr_get_crtc_info_reply(
      x_->get(), xcb_randr_get_crtc_info(x_->get(), crtc, XCB_CURRENT_TIME), nullptr);
  if (area != nullptr && area->width > 0 && area->height > 0) {
    place = {area->x, area->y, area->width, area->height};
  }
  std::free(area);
  return place;
}

bool XDisplay::open(const Identity& who, const std::uint8_t* page) {
  const xcb_screen_t& screen = x_->screen();
  const xcb_visualtype_t* visual = root_visual(screen);
  if (visual == nullptr) return false;
  const PixelFormat format =
      PixelFormat::of_visual(xcb_get_setup(x_->get()), *visual, screen.root_depth);
  if (format.bytes_per_pixel == 0) return false;  // a colour-mapped screen
  who_ = who;
  // The root's check property coming and going tells of a manager arriving
  // or leaving while we run.
  const std::uint32_t root_events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(x_->get(), screen.root, XCB_CW_EVENT_MASK, &root_events);
  manager_changed();
  const Place output = primary_output();
  const int left = output.x + (output.width - WIDTH) / 2;
  const int top = output.y + (output.height - HEIGHT) / 2;

  window_ = xcb_generate_id(x_->get());
  const std::uint32_t values[] = {screen.black_pixel, EVENTS};
  xcb_create_window(x_->get(), screen.root_depth, window_, screen.root,
                    static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), WIDTH, HEIGHT,
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  describe_window(*x_, window_, who, left, top);
  image_ = std::make_unique<Image>(*x_, window_, format);
  if (!image_->resize(WIDTH, HEIGHT)) return false;
  image_->picture().draw_rows(page, 0, HEIGHT - 1);
  keyboard_.start(x_->get());

  const xcb_query_extension_reply_t* saver = xcb_get_extension_data(x_->get(), &xcb_screensaver_id);
  if (saver != nullptr && saver->present != 0) xcb_screensaver_suspend(x_->get(), 1);
  xcb_map_window(x_->get(), window_);
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(x_->get(), window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  if (managed_) {
    // A pager's request is what window managers grant without question.
    xcb_client_message_event_t activate{};
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = window_;
    activate.type = x_->atoms().net_active_window;
    activate.data.data32[0] = 2;  // from a pager
    activate.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x_->get(), 0, screen.root, TO_MANAGER, reinterpret_cast<const char*>(&activate));
  }
  xcb_flush(x_->get());
  return x_->alive();
}

bool XDisplay::before_wait() {
  // Events can reach XCB's queue without the socket showing them: brought
  // along by a reply since the last dispatch, or read by the flush itself
  // (XCB reads while it writes). Each round's events may send requests of
  // their own, so until a flush brings no event, flush and handle again.
  do {
    xcb_flush(x_->get());
  } while (handle_events(false) > 0);
  return x_->alive();
}

bool XDisplay::dispatch(bool readable) {
  handle_events(readable);
  return x_->alive();
}

int XDisplay::handle_events(bool read) {
  int count = 0;
  for (;;) {
    xcb_generic_event_t* event =
        read ? xcb_poll_for_event(x_->get()) : xcb_poll_for_queued_event(x_->get());
    if (event == nullptr) break;
    ++count;
    // Once the window is up, the typed-key queue is all that allocates
    // here: a key typed as memory runs out is lost, not the program.
    try {
      handle(*event);
    } catch (const std::bad_alloc&) {
    }
    std::free(event);
  }
  return count;
}

void XDisplay::handle(const xcb_generic_event_t& event) {
  const std::uint8_t type = event.response_type & 0x7F;
  if (keyboard_.event_base() != 0 && type == keyboard_.event_base()) {
    keyboard_.handle_xkb(event);
    return;
  }
  switch (type) {
    case 0:  // an error: what another client's message may provoke is no concern of ours
      break;
    case XCB_KEY_PRESS:
      key_press(reinterpret_cast<const xcb_key_press_event_t&>(event));
      break;
    case XCB_KEY_RELEASE:
      key_release(reinterpret_cast<const xcb_key_release_event_t&>(event));
      break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto& b = reinterpret_cast<const xcb_button_press_event_t&>(event);
      if (type == XCB_BUTTON_PRESS) clicked(b.time);
      if (b.detail == LEFT_BUTTON) input_.button(type == XCB_BUTTON_PRESS);
      break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      const auto& f = reinterpret_cast<const xcb_focus_in_event_t&>(event);
      // A grab (a window manager's key binding) leaves the focus where it was;
      // the pointer's and our children's comings and goings are not ours.
      if (f.mode == XCB_NOTIFY_MODE_GRAB || f.mode == XCB_NOTIFY_MODE_UNGRAB) break;
      if (f.detail == XCB_NOTIFY_DETAIL_INFERIOR || f.detail == XCB_NOTIFY_DETAIL_POINTER) break;
      focus(type == XCB_FOCUS_IN);
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      // The size as the server has it: a window manager's own (synthetic)
      // notices say where the frame put us, and may lag behind the size.
      const auto& c = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      const bool synthetic = (event.response_type & 0x80) != 0;
      if (c.window == window_ && !synthetic) configured(c.width, c.height);
      break;
    }
    case XCB_EXPOSE:
      if (reinterpret_cast<const xcb_expose_event_t&>(event).count == 0 && image_ != nullptr) {
        image_->send_all();
        picture_up();
      }
      break;
    case XCB_MAP_NOTIFY:
      if (reinterpret_cast<const xcb_map_notify_event_t&>(event).window != window_) break;
      mapped_ = true;
      input_.minimised(false);
      // With no window manager to give it, the window takes the focus itself.
      if (!managed_) {
        xcb_set_input_focus(x_->get(), XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
      }
      break;
    case XCB_UNMAP_NOTIFY:
      if (reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window != window_) break;
      input_.minimised(true);
      break;
    case XCB_PROPERTY_NOTIFY: {
      const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      if (p.window == window_ && p.atom == x_->atoms().net_wm_state) state_changed();
      if (p.window == x_->screen().root && p.atom == x_->atoms().net_supporting_wm_check) {
        manager_changed();
      }
      break;
    }
    case XCB_REPARENT_NOTIFY:
      // Into a manager's frame, or back to the root as the manager left.
      if (reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window == window_) {
        manager_changed();
      }
      break;
    case XCB_DESTROY_NOTIFY:
      // The manager's own window goes with the manager, however it ended.
      if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == manager_) {
        manager_changed();
      }
      break;
    case XCB_CLIENT_MESSAGE:
      client_message(reinterpret_cast<const xcb_client_message_event_t&>(event));
      break;
    default:
      break;
  }
}

void XDisplay::key_press(const xcb_key_press_event_t& event) {
  const Keyboard::Press press = keyboard_.press(event.detail);
  desktop::WindowInput::Key key;
  key.usage = press.usage;
  key.modifiers = press.modifiers;
  key.repeat = press.repeat;
  key.queues = queued_keys(press.usage, press.modifiers, press.typed);
  if (input_.key_down(key)) toggle_full_screen();
}

void XDisplay::key_release(const xcb_key_release_event_t& event) {
  input_.key_up(keyboard_.release(event.detail));
}

void XDisplay::focus(bool gained) {
  if (gained) keyboard_.resync();
  input_.focus(gained);
}

// With no window manager to give it, a click on the window (any button)
// takes the focus, as the window took it when it was mapped.
void XDisplay::clicked(xcb_timestamp_t time) {
  if (managed_) return;
  xcb_set_input_focus(x_->get(), XCB_INPUT_FOCUS_POINTER_ROOT, window_, time);
}

// Whether a window manager runs, looked at again. Its own window is
// watched for its end: a manager that crashes cannot take its check
// property with it.
void XDisplay::manager_changed() {
  const xcb_window_t manager = x_->manager_check();
  if (manager != 0 && manager != manager_) {
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_->get(), manager, XCB_CW_EVENT_MASK, &events);
  }
  manager_ = manager;
  managed_ = manager != 0;
}

void XDisplay::configured(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  whole_page_ = true;  // a new image at the next pass
  if (width == WIDTH && height == HEIGHT) return;
  // Only full screen makes the window bigger: anything else (a client's or
  // a pager's resize, a manager restoring the wrong size) is undone.
  state_changed();
  if (full_screen_ || maximised_ || full_screen_asked_) return;
  const std::uint32_t size[] = {WIDTH, HEIGHT};
  xcb_configure_window(x_->get(), window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       size);
}

void XDisplay::client_message(const xcb_client_message_event_t& event) {
  const Atoms& a = x_->atoms();
  if (event.format != 32) return;
  if (event.type == a.xdnd_position || event.type == a.xdnd_drop) {
    refuse_drop(event);
    return;
  }
  if (event.type != a.wm_protocols) return;
  const xcb_atom_t protocol = event.data.data32[0];
  if (protocol == a.net_wm_ping) {
    xcb_client_message_event_t reply = event;
    reply.window = x_->screen().root;
    xcb_send_event(x_->get(), 0, x_->screen().root, TO_MANAGER,
                   reinterpret_cast<const char*>(&reply));
  } else if (protocol == a.wm_delete_window) {
    input_.close_asked(keyboard_.alt_held());
  }
}

// Files dragged onto the window mean nothing to the game: each drop is
// answered with a refusal, so the source is not left waiting. A source
// that names a window that does not exist earns an error, which is ignored.
void XDisplay::refuse_drop(const xcb_client_message_event_t& event) {
  const Atoms& a = x_->atoms();
  const xcb_window_t source = event.data.data32[0];
  xcb_client_message_event_t answer{};
  answer.response_type = XCB_CLIENT_MESSAGE;
  answer.format = 32;
  answer.window = source;
  answer.type = event.type == a.xdnd_position ? a.xdnd_status : a.xdnd_finished;
  answer.data.data32[0] = window_;  // and nothing accepted, no action taken
  xcb_send_event(x_->get(), 0, source, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&answer));
}

// What the window manager says the window now is: full screen (asked by us
// or by a pager), maximised (which means full screen here), minimised.
void XDisplay::state_changed() {
  const Atoms& a = x_->atoms();
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      x_->get(), xcb_get_property(x_->get(), 0, window_, a.net_wm_state, XCB_ATOM_ATOM, 0, 64),
      nullptr);
  bool full = false;
  bool maximised = false;
  bool hidden = false;
  if (reply != nullptr && reply->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    for (int i = 0; i < count; ++i) {
      full = full || atoms[i] == a.net_wm_state_fullscreen;
      maximised = maximised || atoms[i] == a.net_wm_state_maximized_vert ||
                  atoms[i] == a.net_wm_state_maximized_horz;
      hidden = hidden || atoms[i] == a.net_wm_state_hidden;
    }
  }
  std::free(reply);
  if (full != full_screen_) full_screen_asked_ = false;
  full_screen_ = full;
  if (hidden != hidden_) input_.minimised(hidden);
  hidden_ = hidden;
  // The maximise box asks for the whole display: full screen in place of a
  // bigger window (and Alt+Enter then goes back to the window).
  if (maximised && !maximised_ && !full) {
    ask_state(false, a.net_wm_state_maximized_vert, a.net_wm_state_maximized_horz);
    ask_state(true, a.net_wm_state_fullscreen, XCB_NONE);
  }
  maximised_ = maximised;
}

void XDisplay::toggle_full_screen() {
  if (!managed_) return;  // nobody to grant it: the window stays the window
  const Atoms& a = x_->atoms();
  ask_state(!full_screen_, a.net_wm_state_fullscreen, XCB_NONE);
}

void XDisplay::ask_state(bool add, xcb_atom_t first, xcb_atom_t second) {
  const Atoms& a = x_->atoms();
  if (first == a.net_wm_state_fullscreen) {
    full_screen_asked_ = true;
    // A compositor then hands the screen to the window as it is.
    const std::uint32_t bypass = add ? 1 : 0;
    xcb_change_property(x_->get(), XCB_PROP_MODE_REPLACE, window_, a.net_wm_bypass_compositor,
                        XCB_ATOM_CARDINAL, 32, 1, &bypass);
  }
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window_;
  message.type = a.net_wm_state;
  message.data.data32[0] = add ? 1 : 0;
  message.data.data32[1] = first;
  message.data.data32[2] = second;
  message.data.data32[3] = 1;  // from an application
  xcb_send_event(x_->get(), 0, x_->screen().root, TO_MANAGER,
                 reinterpret_cast<const char*>(&message));
}

void XDisplay::picture_up() {
  if (picture_up_) return;
  picture_up_ = true;
  // Drawing the icon takes a while: not before the first picture.
  set_icon(*x_, window_, who_.icon_rgba, who_.icon_size);
}

void XDisplay::show(const std::uint8_t* page, const std::bitset<HEIGHT>& rows) {
  if (whole_page_) {
    if (!image_->resize(width_, height_)) return;  // tried again at the next pass
    whole_page_ = false;
    image_->picture().draw_rows(page, 0, HEIGHT - 1);
    image_->send_all();
    return;
  }
  const desktop::Placement& p = image_->picture().placement();
  core::for_each_run(rows, [&](int first, int last) {
    const desktop::RowSpan lines = image_->picture().draw_rows(page, first, last);
    image_->send(lines.top, lines.bottom, p.x, p.width);
  });
  if (mapped_) picture_up();
}

void XDisplay::hide_pointer() {
  xcb_connection_t* c = x_->get();
  const xcb_pixmap_t blank = xcb_generate_id(c);
  xcb_create_pixmap(c, 1, blank, window_, 1, 1);
  // A new pixmap's bits are whatever they were: cleared, so the mask hides all.
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const std::uint32_t zero = 0;
  xcb_create_gc(c, gc, blank, XCB_GC_FOREGROUND, &zero);
  const xcb_rectangle_t all = {0, 0, 1, 1};
  xcb_poly_fill_rectangle(c, blank, gc, 1, &all);
  xcb_free_gc(c, gc);
  const xcb_cursor_t cursor = xcb_generate_id(c);
  xcb_create_cursor(c, cursor, blank, blank, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_change_window_attributes(c, window_, XCB_CW_CURSOR, &cursor);
  xcb_free_cursor(c, cursor);
  xcb_free_pixmap(c, blank);
}

}  // namespace screen::native::x11
