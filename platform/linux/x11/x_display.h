// The X11 display: our one window on the X server, its keys, focus, close
// requests and full screen, and the picture through image.h.
#pragma once

#include <xcb/xcb.h>

#include <bitset>
#include <memory>

#include "desktop/window_input.h"
#include "linux/display.h"
#include "linux/x11/connection.h"
#include "linux/x11/image.h"
#include "linux/x11/keyboard.h"

namespace screen::native::x11 {

class XDisplay : public Display {
 public:
  explicit XDisplay(std::unique_ptr<Connection> connection);
  ~XDisplay() override;

  bool open(const Identity& who, const std::uint8_t* page) override;
  int fd() const override { return xcb_get_file_descriptor(x_->get()); }
  bool before_wait() override;
  bool dispatch(bool readable) override;
  // None, unless events handled before the wait call for a pass now. An
  // undone resize waits for nothing: the server's notice of the size comes
  // as an event, and a manager that keeps its own size sends none.
  int timeout_ms() const override { return whole_page_ ? 0 : -1; }
  void show(const std::uint8_t* page, const std::bitset<HEIGHT>& rows) override;
  void hide_pointer() override;
  std::bitset<HEIGHT> rows_wanted() const override {
    return whole_page_ ? ~std::bitset<HEIGHT>{} : std::bitset<HEIGHT>{};
  }

 private:
  struct Place {
    int x = 0, y = 0, width = 0, height = 0;
  };
  Place primary_output() const;
  // Handles every event XCB holds (and, when `read`, what the socket has);
  // how many there were.
  int handle_events(bool read);
  void handle(const xcb_generic_event_t& event);
  void key_press(const xcb_key_press_event_t& event);
  void key_release(const xcb_key_release_event_t& event);
  void focus(bool gained);
  void clicked(xcb_timestamp_t time);
  void manager_changed();
  void configured(int width, int height);
  void client_message(const xcb_client_message_event_t& event);
  void refuse_drop(const xcb_client_message_event_t& event);
  void state_changed();
  void toggle_full_screen();
  void ask_state(bool add, xcb_atom_t first, xcb_atom_t second);
  void picture_up();

  std::unique_ptr<Connection> x_;
  std::unique_ptr<Image> image_;
  Keyboard keyboard_;
  desktop::WindowInput input_;
  Identity who_;
  xcb_window_t window_ = 0;
  xcb_window_t manager_ = 0;  // a running window manager's check window
  bool managed_ = false;      // a window manager runs
  bool whole_page_ = false;
  bool mapped_ = false;
  bool picture_up_ = false;
  bool hidden_ = false;  // minimised, as the manager's state says
  bool full_screen_ = false;
  bool maximised_ = false;
  bool full_screen_asked_ = false;  // waiting for the manager's answer
  int width_ = WIDTH;
  int height_ = HEIGHT;
};

}  // namespace screen::native::x11
