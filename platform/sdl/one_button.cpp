// The mouse and the game controllers as the one button: each is a source of
// its own in core::Keyboard, so the key stays down while any of them, or
// the keyboard, holds it.
#include "sdl/one_button.h"

#include <mutex>

#include "core/core.h"

namespace screen::sdl {
namespace {

const core::Source MOUSE = core::pointer(0);

// As the key itself: held, and its character queued once per press.
void went_down(int scan_code, core::Source source) {
  std::lock_guard<std::mutex> guard(core::lock());
  core::keyboard().press_button(scan_code, source);
}

void went_up(int scan_code, core::Source source) {
  std::lock_guard<std::mutex> guard(core::lock());
  core::keyboard().release(scan_code, source);
}

}  // namespace

void OneButton::set_hints() { SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1"); }

void OneButton::start_controllers() {
  if (started_) return;
  started_ = true;
  // SDL then reports each controller already there as plugged in.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool OneButton::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL reports presses inside the window only; it keeps the mouse
      // while a button is down, so the release comes wherever it happens.
      if (event.button.button == SDL_BUTTON_LEFT) mouse_button(event.type == SDL_MOUSEBUTTONDOWN);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      add_pad(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      remove_pad(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      pad_button(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    default:
      return false;
  }
}

void OneButton::add_pad(int device_index) {
  SDL_GameController* controller = SDL_GameControllerOpen(device_index);
  if (controller == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (pads_.count(id) != 0) {  // reported twice: keep the first opening
    SDL_GameControllerClose(controller);
    return;
  }
  pads_[id] = controller;
}

// A controller pulled out while its button is down sends no release.
void OneButton::remove_pad(SDL_JoystickID id) {
  const auto pad = pads_.find(id);
  if (pad == pads_.end()) return;
  SDL_GameControllerClose(pad->second);
  pads_.erase(pad);
  std::lock_guard<std::mutex> guard(core::lock());
  core::keyboard().release_all(core::controller(id));
}

void OneButton::pad_button(SDL_JoystickID id, int button, bool down) {
  if (pads_.count(id) == 0) return;
  int scan_code = 0;
  if (button == SDL_CONTROLLER_BUTTON_A) scan_code = SCAN_SPACE;
  if (button == SDL_CONTROLLER_BUTTON_BACK) scan_code = SCAN_ESC;
  if (scan_code == 0) return;
  if (down) {
    went_down(scan_code, core::controller(id));
  } else {
    went_up(scan_code, core::controller(id));
  }
}

void OneButton::mouse_button(bool down) {
  if (down) {
    went_down(SCAN_SPACE, MOUSE);
  } else {
    went_up(SCAN_SPACE, MOUSE);
  }
}

void OneButton::stop() {
  for (const auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

}  // namespace screen::sdl
