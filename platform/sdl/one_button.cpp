// The mouse and the game controllers as the one button. A key is held while
// anything holds it: the keyboard's own key, the mouse, or any controller,
// so letting go of one of two buttons held together keeps the key down.
#include "sdl/one_button.h"

#include <mutex>

#include "core/core.h"

namespace screen::sdl {
namespace {

constexpr int SPACE_CODE = SCAN_SPACE;
constexpr int ESC_CODE = SCAN_ESC;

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
  pads_[id].controller = controller;
}

// A controller pulled out while its button is down sends no release.
void OneButton::remove_pad(SDL_JoystickID id) {
  const auto pad = pads_.find(id);
  if (pad == pads_.end()) return;
  const Pad gone = pad->second;
  pads_.erase(pad);
  if (gone.south) went_up(Role::SPACE);
  if (gone.back) went_up(Role::ESC);
  SDL_GameControllerClose(gone.controller);
}

void OneButton::pad_button(SDL_JoystickID id, int button, bool down) {
  const auto pad = pads_.find(id);
  if (pad == pads_.end()) return;
  bool* state = nullptr;
  Role role = Role::SPACE;
  if (button == SDL_CONTROLLER_BUTTON_A) {
    state = &pad->second.south;
  } else if (button == SDL_CONTROLLER_BUTTON_BACK) {
    state = &pad->second.back;
    role = Role::ESC;
  }
  if (state == nullptr || *state == down) return;
  *state = down;
  if (down) {
    went_down(role);
  } else {
    went_up(role);
  }
}

void OneButton::mouse_button(bool down) {
  if (mouse_ == down) return;
  mouse_ = down;
  if (down) {
    went_down(Role::SPACE);
  } else {
    went_up(Role::SPACE);
  }
}

// As the key itself: held, and its character queued once.
void OneButton::went_down(Role role) const {
  std::lock_guard<std::mutex> guard(core::lock());
  core::keyboard().press(role == Role::SPACE ? SPACE_CODE : ESC_CODE);
  core::keyboard().push(role == Role::SPACE ? " " : "\x1b");
}

void OneButton::went_up(Role role) const {
  if (held_here(role)) return;
  const SDL_Scancode key = role == Role::SPACE ? SDL_SCANCODE_SPACE : SDL_SCANCODE_ESCAPE;
  if (SDL_GetKeyboardState(nullptr)[key] != 0) return;  // the keyboard holds it
  std::lock_guard<std::mutex> guard(core::lock());
  core::keyboard().release(role == Role::SPACE ? SPACE_CODE : ESC_CODE);
}

bool OneButton::held_here(Role role) const {
  if (role == Role::SPACE && mouse_) return true;
  for (const auto& [id, pad] : pads_) {
    if (role == Role::SPACE ? pad.south : pad.back) return true;
  }
  return false;
}

bool OneButton::holds(int scan_code) const {
  return (scan_code == SPACE_CODE && held_here(Role::SPACE)) ||
         (scan_code == ESC_CODE && held_here(Role::ESC));
}

void OneButton::focus_changed(bool gained) {
  if (!gained) {
    mouse_ = false;
    return;
  }
  std::lock_guard<std::mutex> guard(core::lock());
  if (held_here(Role::SPACE)) core::keyboard().press(SPACE_CODE);
  if (held_here(Role::ESC)) core::keyboard().press(ESC_CODE);
}

void OneButton::stop() {
  for (const auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  mouse_ = false;
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

}  // namespace screen::sdl
