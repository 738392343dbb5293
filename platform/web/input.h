// What the page's events do to the key views: the functions library.js calls
// (exported from the module). Keys are named by USB usage, the numbering the
// desktop's set-1 table (core/keys.h) is keyed by.
#pragma once

extern "C" {

// A key went down or repeated. `typed` is the character it types (a code
// point), 0 for none; `usage` 0 for a key the page has no usage for, which
// holds nothing but still types. Queues what the desktop queues for the same
// press and text (nothing for Alt+F4); returns 1 when the press asks for full
// screen (Alt+Enter, not a repeat), which queues nothing.
int web_key_down(int usage, unsigned typed, int ctrl, int alt, int num_lock, int repeat);
void web_key_up(int usage);
// A press on the stage (a mouse's left button, a touch, a pen's tip) went
// down or up: the one button, holding Space as one hand of its own and
// typing a space when it goes down. A release of a pointer that holds
// nothing does nothing.
void web_pointer_down(int pointer_id);
void web_pointer_up(int pointer_id);
// A game controller's button (the standard mapping's A / Cross as Space,
// Back / Select as Esc) went down or up; `pad` is the controller's index.
// A new press types the key's character when `typing` is not 0.
void web_pad_button(int pad, int scan_code, int down, int typing);
// The controller at `pad` was unplugged: what it held is let go of.
void web_pad_gone(int pad);
// The page gained (1) or lost (0) the focus, a hidden page being without
// it: lost, every key reads as released and the controllers' holds are set
// aside until it is back (core::Keyboard::focus).
void web_focus(int gained);
}
