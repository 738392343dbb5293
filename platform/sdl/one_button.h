// The one button wherever the player presses: the left mouse button inside
// the window, and the south face button (A, Cross) of any game controller,
// act as Space; a controller's Back (Select) acts as Esc. Each holds its key
// while it is down and queues the key's one typed character when pressed.
// Main thread only; it takes core::lock() itself to change the keyboard.
#pragma once

#include <SDL.h>

#include <map>

namespace screen::sdl {

class OneButton {
 public:
  // What SDL must be told before the window opens: the click that focuses
  // the window is a press like any other (SDL drops it by default).
  static void set_hints();
  // Opens every game controller SDL knows, and later each one plugged in.
  // It costs start-up time, so the window calls it after its first picture.
  void start_controllers();
  // Takes the mouse's and the controllers' events; false for any other.
  bool handle(const SDL_Event& event);
  // Whether a button here still holds the key with this set-1 scan code, so
  // the keyboard's own release of that key must not let go of it.
  bool holds(int scan_code) const;
  // Called after the keyboard's keys were all let go of for a focus change.
  // Gained: what the buttons hold is held again, since the click that
  // focuses the window comes before the focus. Lost: the charge ends as it
  // does for the keyboard, and the mouse is forgotten, as its release may
  // go elsewhere (controllers still report theirs).
  void focus_changed(bool gained);
  // Lets go of everything and closes the controllers (before SDL_Quit).
  void stop();

 private:
  enum class Role { SPACE, ESC };
  struct Pad {
    SDL_GameController* controller = nullptr;
    bool south = false;
    bool back = false;
  };

  void add_pad(int device_index);
  void remove_pad(SDL_JoystickID id);
  void pad_button(SDL_JoystickID id, int button, bool down);
  void mouse_button(bool down);
  void went_down(Role role) const;
  void went_up(Role role) const;
  bool held_here(Role role) const;

  bool started_ = false;
  bool mouse_ = false;
  std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace screen::sdl
