// The one button wherever the player presses: the left mouse button inside
// the window, and the south face button (A, Cross) of any game controller,
// act as Space; a controller's Back (Select) acts as Esc. Each holds its key
// (the mouse and every controller a source of its own, core::Keyboard
// deciding what is held) and queues the key's one typed character when
// pressed. Main thread only; it takes core::lock() itself.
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
  // Lets go of everything and closes the controllers (before SDL_Quit).
  void stop();

 private:
  void add_pad(int device_index);
  void remove_pad(SDL_JoystickID id);
  void pad_button(SDL_JoystickID id, int button, bool down);
  void mouse_button(bool down);

  bool started_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace screen::sdl
