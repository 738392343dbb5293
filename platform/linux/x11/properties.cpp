// The window's ICCCM and EWMH properties.
#include "linux/x11/properties.h"

#include <unistd.h>

#include <cstdint>
#include <vector>

namespace screen::native::x11 {
namespace {

// The window class where main() registered none.
constexpr const char* DEFAULT_CLASS = "upswing";

// ICCCM's WM_SIZE_HINTS flags and WM_HINTS flags.
constexpr std::uint32_t US_POSITION = 1;
constexpr std::uint32_t P_SIZE = 8;
constexpr std::uint32_t INPUT_HINT = 1;
constexpr std::uint32_t STATE_HINT = 2;
constexpr std::uint32_t NORMAL_STATE = 1;

// Motif's hints: which functions and decorations the frame offers.
constexpr std::uint32_t MWM_HINTS_FUNCTIONS = 1;
constexpr std::uint32_t MWM_HINTS_DECORATIONS = 2;
constexpr std::uint32_t MWM_FUNC_RESIZE = 2;
constexpr std::uint32_t MWM_FUNC_MOVE = 4;
constexpr std::uint32_t MWM_FUNC_MINIMIZE = 8;
constexpr std::uint32_t MWM_FUNC_MAXIMIZE = 16;
constexpr std::uint32_t MWM_FUNC_CLOSE = 32;
constexpr std::uint32_t MWM_DECOR_BORDER = 2;
constexpr std::uint32_t MWM_DECOR_TITLE = 8;
constexpr std::uint32_t MWM_DECOR_MENU = 16;
constexpr std::uint32_t MWM_DECOR_MINIMIZE = 32;
constexpr std::uint32_t MWM_DECOR_MAXIMIZE = 64;

// Decodes one UTF-8 sequence at `at`; U+FFFD for a broken one.
char32_t next_code_point(const std::string& text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t value = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return 0xFFFD;
    value = (value << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return value;
}

void put(const Connection& x, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
         std::uint8_t format, std::size_t count, const void* data) {
  xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, window, property, type, format,
                      static_cast<std::uint32_t>(count), data);
}

void put_string(const Connection& x, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                const std::string& text) {
  put(x, window, property, type, 8, text.size(), text.data());
}

}  // namespace

LegacyText legacy_text(const std::string& utf8) {
  LegacyText text;
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t c = next_code_point(utf8, at);
    // Control characters other than newline and tab have no place in STRING.
    if (c > 0xFF || (c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7F && c < 0xA0)) {
      text.latin1 = false;
      break;
    }
    text.bytes += static_cast<char>(c);
  }
  if (!text.latin1) text.bytes = "\x1b%G" + utf8 + "\x1b%@";
  return text;
}

void describe_window(const Connection& x, xcb_window_t window, const Identity& who, int left,
                     int top) {
  const Atoms& a = x.atoms();
  const LegacyText legacy = legacy_text(who.caption);
  put_string(x, window, XCB_ATOM_WM_NAME,
             legacy.latin1 ? xcb_atom_t{XCB_ATOM_STRING} : a.compound_text, legacy.bytes);
  put_string(x, window, a.net_wm_name, a.utf8_string, who.caption);
  const std::string name = who.app_id.empty() ? DEFAULT_CLASS : who.app_id;
  put_string(x, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, name + '\0' + name + '\0');

  // _NET_WM_PID means something only beside the machine it runs on.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    put_string(x, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
    const auto pid = static_cast<std::uint32_t>(getpid());
    put(x, window, a.net_wm_pid, XCB_ATOM_CARDINAL, 32, 1, &pid);
  }
  const xcb_atom_t protocols[] = {a.wm_delete_window, a.net_wm_ping};
  put(x, window, a.wm_protocols, XCB_ATOM_ATOM, 32, 2, protocols);
  put(x, window, a.net_wm_window_type, XCB_ATOM_ATOM, 32, 1, &a.net_wm_window_type_normal);

  // No sizing border, but a maximise box (which means full screen): fixed
  // min = max size hints would make window managers drop maximise, and so
  // would a frame that may not be resized at all (openbox offers maximise
  // only with resizing). A resize is undone (XDisplay::configured).
  const std::uint32_t motif[5] = {
      MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS,
      MWM_FUNC_RESIZE | MWM_FUNC_MOVE | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE | MWM_FUNC_CLOSE,
      MWM_DECOR_BORDER | MWM_DECOR_TITLE | MWM_DECOR_MENU | MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE,
      0, 0};
  put(x, window, a.motif_wm_hints, a.motif_wm_hints, 32, 5, motif);

  std::uint32_t size_hints[18] = {};
  size_hints[0] = US_POSITION | P_SIZE;
  size_hints[1] = static_cast<std::uint32_t>(left);
  size_hints[2] = static_cast<std::uint32_t>(top);
  size_hints[3] = WIDTH;
  size_hints[4] = HEIGHT;
  put(x, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, size_hints);
  const std::uint32_t wm_hints[9] = {INPUT_HINT | STATE_HINT, 1, NORMAL_STATE};
  put(x, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, wm_hints);
}

void set_icon(const Connection& x, xcb_window_t window, const std::uint8_t* rgba, int size) {
  if (rgba == nullptr || size <= 0) return;
  const auto pixels = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
  std::vector<std::uint32_t> icon;
  icon.reserve(2 + pixels);
  icon.push_back(static_cast<std::uint32_t>(size));
  icon.push_back(static_cast<std::uint32_t>(size));
  for (std::size_t i = 0; i < pixels; ++i) {  // ARGB, one CARDINAL a pixel
    const std::uint8_t* p = rgba + 4 * i;
    icon.push_back(std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 |
                   std::uint32_t{p[1]} << 8 | p[2]);
  }
  put(x, window, x.atoms().net_wm_icon, XCB_ATOM_CARDINAL, 32, icon.size(), icon.data());
}

}  // namespace screen::native::x11
