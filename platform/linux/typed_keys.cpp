// The layout's keysyms that type control codes.
#include "linux/typed_keys.h"

namespace screen::native {
namespace {

// Keysyms (X11's keysymdef.h, which xkbcommon shares).
constexpr std::uint32_t XK_BackSpace = 0xff08;
constexpr std::uint32_t XK_Tab = 0xff09;
constexpr std::uint32_t XK_Return = 0xff0d;
constexpr std::uint32_t XK_Escape = 0xff1b;
constexpr std::uint32_t XK_KP_Enter = 0xff8d;
constexpr std::uint32_t XK_ISO_Left_Tab = 0xfe20;  // Shift+Tab

}  // namespace

std::string typed_keys(std::uint32_t keysym, bool ctrl, const char* text) {
  switch (keysym) {
    case XK_Escape:
      return "\x1b";
    case XK_Return:
    case XK_KP_Enter:
      return "\r";
    case XK_BackSpace:
      return "\b";
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return "\t";
    default:
      break;
  }
  // Latin letters' keysyms are their ASCII codes.
  if (ctrl && keysym >= 'a' && keysym <= 'z')
    return std::string(1, static_cast<char>(keysym - 'a' + 1));
  if (ctrl && keysym >= 'A' && keysym <= 'Z')
    return std::string(1, static_cast<char>(keysym - 'A' + 1));
  // With Ctrl held the layout's text is a control code for more than
  // letters ("[" gives Escape); the text of the key without Ctrl is not
  // asked for, so nothing is typed.
  if (ctrl) return "";
  return core::text_queues(text);
}

std::string queued_keys(int usage, core::Modifiers modifiers, const std::string& typed) {
  std::string extended = core::key_press_queues(usage, modifiers);
  if (extended.size() == 2 && extended[0] == core::EXTENDED) return extended;
  return typed;
}

}  // namespace screen::native
