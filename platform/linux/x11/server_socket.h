// The socket to the X server DISPLAY names, made here rather than inside
// xcb_connect(), so that the connection's wait for the server's answer can
// be bounded (connection.cpp), and the key libXau holds for that server.
#pragma once

#include <xcb/xcb.h>

#include <chrono>

struct xauth;

namespace screen::native::x11 {

// A connected stream socket to the server `display` names (xcb's own
// parsing: a local server through its abstract socket, then its file in
// /tmp/.X11-unix; host:N over TCP), made by `deadline`; -1 when none takes
// us. `screen` is the screen the name asks for.
int connect_server(const char* display, std::chrono::steady_clock::time_point deadline,
                   int& screen);

// The authorisation for the server at the other end of `fd`, as XAUTHORITY
// (or ~/.Xauthority) has it: MIT-MAGIC-COOKIE-1, as xcb_connect() would find
// it; none where the file names none.
class Authority {
 public:
  Authority(int fd, const char* display);
  ~Authority();
  Authority(const Authority&) = delete;
  Authority& operator=(const Authority&) = delete;

  // For xcb_connect_to_fd(): nullptr for none.
  xcb_auth_info_t* info() { return auth_ != nullptr ? &info_ : nullptr; }

 private:
  xauth* auth_ = nullptr;
  xcb_auth_info_t info_{};
};

}  // namespace screen::native::x11
