// Parsing DISPLAY as xcb does, connecting to the server's socket without
// blocking past a deadline, and the X authority entry for it (libXau).
#include "linux/x11/server_socket.h"

#include <X11/X.h>
#include <X11/Xauth.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace screen::native::x11 {
namespace {

constexpr int TCP_PORT_BASE = 6000;  // display N listens on 6000 + N
const char* const COOKIE = "MIT-MAGIC-COOKIE-1";

using Clock = std::chrono::steady_clock;

// Connects `fd` to `address` without blocking past `deadline`; the socket is
// left non-blocking, as xcb wants it.
bool connect_by(int fd, const sockaddr* address, socklen_t length, Clock::time_point deadline) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (connect(fd, address, length) == 0) return true;
  if (errno != EINPROGRESS && errno != EAGAIN) return false;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  pollfd p{fd, POLLOUT, 0};
  if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
  int error = 0;
  socklen_t size = sizeof error;
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

int local_socket(int number, bool abstract, Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  // The abstract name is the path after a zero byte, its length counted.
  char* at = address.sun_path + (abstract ? 1 : 0);
  if (path.size() + 2 > sizeof address.sun_path) return -1;
  std::memcpy(at, path.c_str(), path.size() + 1);
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) +
                                             path.size() + (abstract ? 0 : 1));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect_by(fd, reinterpret_cast<const sockaddr*>(&address), length, deadline)) return fd;
  close(fd);
  return -1;
}

int tcp_socket(const std::string& host, int number, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(TCP_PORT_BASE + number);
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (const addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && !connect_by(fd, a->ai_addr, a->ai_addrlen, deadline)) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

// Where a server is, in an X authority file's terms: the family and the
// address bytes. A local socket, or TCP to this machine's loopback, is the
// machine's own name, as xcb has it.
struct Peer {
  unsigned short family = FamilyLocal;
  std::string address;
};

Peer peer_of(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  Peer peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    if (address.ss_family == AF_INET) {
      const auto& in = reinterpret_cast<const sockaddr_in&>(address);
      if (ntohl(in.sin_addr.s_addr) >> 24 != 127) {
        peer.family = FamilyInternet;
        peer.address.assign(reinterpret_cast<const char*>(&in.sin_addr), 4);
        return peer;
      }
    } else if (address.ss_family == AF_INET6) {
      const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
      if (!IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr)) {
        const bool mapped = IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr);
        peer.family = mapped ? FamilyInternet : FamilyInternet6;
        peer.address.assign(reinterpret_cast<const char*>(&in6.sin6_addr) + (mapped ? 12 : 0),
                            mapped ? 4 : 16);
        return peer;
      }
    }
  }
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) == 0) peer.address = name;
  return peer;
}

}  // namespace

int connect_server(const char* display, Clock::time_point deadline, int& screen) {
  char* host = nullptr;
  int number = 0;
  if (xcb_parse_display(display, &host, &number, &screen) == 0) return -1;
  std::string name = host != nullptr ? host : "";
  std::free(host);
  // "unix/..." and "tcp/..." name the protocol before the host.
  std::string protocol;
  if (const auto slash = name.find('/'); slash != std::string::npos) {
    protocol = name.substr(0, slash);
    name.erase(0, slash + 1);
  }
  const bool local = protocol == "unix" || (protocol.empty() && (name.empty() || name == "unix"));
  if (!local) return tcp_socket(name, number, deadline);
  const int fd = local_socket(number, true, deadline);
  return fd >= 0 ? fd : local_socket(number, false, deadline);
}

Authority::Authority(int fd, const char* display) {
  char* host = nullptr;
  int number = 0;
  int screen = 0;
  if (xcb_parse_display(display, &host, &number, &screen) == 0) return;
  std::free(host);
  const Peer peer = peer_of(fd);
  const std::string number_text = std::to_string(number);
  char* names[] = {const_cast<char*>(COOKIE)};  // NOLINT(cppcoreguidelines-pro-type-const-cast):
                                                // libXau's prototype lacks the const it keeps
  int lengths[] = {static_cast<int>(std::strlen(COOKIE))};
  auth_ = XauGetBestAuthByAddr(peer.family, static_cast<unsigned short>(peer.address.size()),
                               peer.address.data(), static_cast<unsigned short>(number_text.size()),
                               number_text.data(), 1, names, lengths);
  if (auth_ == nullptr) return;
  info_.namelen = auth_->name_length;
  info_.name = auth_->name;
  info_.datalen = auth_->data_length;
  info_.data = auth_->data;
}

Authority::~Authority() {
  if (auth_ != nullptr) XauDisposeAuth(auth_);
}

}  // namespace screen::native::x11
