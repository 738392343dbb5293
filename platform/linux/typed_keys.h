// What a key press types by the layout: both Linux display servers name the
// layout's meaning of a key by its keysym (X11 and xkbcommon number them
// alike) and give its text. The physical key decides the held-key state and
// the extended keys; the layout decides the typed keys, so the key that types
// Escape is the one that queues it, wherever the layout put it.
#pragma once

#include <cstdint>
#include <string>

namespace screen::native {

// The keys a press of a key with this keysym and text (UTF-8, as the layout
// gives it with the modifiers held) queues, one character each: Escape,
// Return (either), BackSpace and Tab as their control codes, Ctrl with a
// letter as its control code, text as core::text_queues() takes it.
std::string typed_keys(std::uint32_t keysym, bool ctrl, const char* text);

}  // namespace screen::native
