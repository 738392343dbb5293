// What a key press types by the layout: both Linux display servers name the
// layout's meaning of a key by its keysym (X11 and xkbcommon number them
// alike) and give its text. The physical key decides the held-key state and
// the extended keys; the layout decides the typed keys, so the key that types
// Escape is the one that queues it, wherever the layout put it.
#pragma once

#include <cstdint>
#include <string>

#include "core/keys.h"

namespace screen::native {

// The keys a press of a key with this keysym and text (UTF-8, as the layout
// gives it with the modifiers held) queues, one character each: Escape,
// Return (either), BackSpace and Tab as their control codes, Ctrl with a
// letter as its control code, text as core::text_queues() takes it.
std::string typed_keys(std::uint32_t keysym, bool ctrl, const char* text);

// What a press of the key with this USB usage queues, `typed` being what the
// layout types for it (typed_keys): an extended key is a physical key, its
// one queued key whatever the layout; any other key queues what it types.
std::string queued_keys(int usage, core::Modifiers modifiers, const std::string& typed);

}  // namespace screen::native
