// The game controllers as the one button: devices found at the start and
// plugged in later, each read until nothing waits (resynchronised when the
// kernel dropped events), and let go of when pulled out.
#include "linux/evdev/pads.h"

#include <linux/input-event-codes.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

#include "core/core.h"

namespace screen::native::evdev {
namespace {

// The epoll tag of the list's hot-plugs; a pad's is its id.
constexpr std::uint64_t LIST_TAG = UINT64_MAX;

// Events read from one device per dispatch at most: a device that never
// stops sending (a stick held) must not keep the updater from the picture.
// What is left is read at the next dispatch.
constexpr int READ_LIMIT = 1024;

bool is_gamepad(const Device& device) {
  return device.has_button(BTN_SOUTH) || device.has_button(BTN_SELECT);
}

bool watch(int epoll, int fd, std::uint64_t tag) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = tag;
  return epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

}  // namespace

Pads::Pads(std::unique_ptr<DeviceList> devices) : devices_(std::move(devices)) {}

Pads::~Pads() {
  while (!pads_.empty()) drop(pads_.begin()->first);
  if (epoll_ >= 0) close(epoll_);
}

void Pads::start() {
  if (devices_ == nullptr || epoll_ >= 0) return;
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) return;
  const auto present = devices_->start();
  watching_ = devices_->fd() >= 0 && watch(epoll_, devices_->fd(), LIST_TAG);
  for (const std::string& node : present) add(node);
}

int Pads::fd() const { return watching_ || !pads_.empty() ? epoll_ : -1; }

void Pads::dispatch() {
  if (epoll_ < 0) return;
  epoll_event ready[16];
  const int count = epoll_wait(epoll_, ready, 16, 0);
  for (int i = 0; i < count; ++i) {
    if (ready[i].data.u64 == LIST_TAG) {
      take_changes();
      continue;
    }
    // A pad an earlier change in this batch removed is no longer there.
    const auto id = static_cast<int>(ready[i].data.u64);
    const auto pad = pads_.find(id);
    if (pad != pads_.end() && !read(id, *pad->second.device)) drop(id);
  }
}

void Pads::take_changes() {
  for (const DeviceList::Change& change : devices_->changes()) {
    if (change.added) {
      add(change.node);
    } else {
      remove(change.node);
    }
  }
}

// A device both listed at the start and announced is opened once.
void Pads::add(const std::string& node) {
  for (const auto& [id, pad] : pads_) {
    if (pad.node == node) return;
  }
  std::unique_ptr<Device> device = devices_->open(node);
  if (device == nullptr || !is_gamepad(*device)) return;
  const int id = next_id_++;
  if (!watch(epoll_, device->fd(), static_cast<std::uint64_t>(id))) return;
  pads_[id] = Pad{node, std::move(device)};
}

void Pads::remove(const std::string& node) {
  for (const auto& [id, pad] : pads_) {
    if (pad.node == node) {
      drop(id);
      return;
    }
  }
}

// A pad pulled out while a button is down sends no release: it lets go of
// whatever it held.
void Pads::drop(int id) {
  const auto pad = pads_.find(id);
  epoll_ctl(epoll_, EPOLL_CTL_DEL, pad->second.device->fd(), nullptr);
  pads_.erase(pad);
  std::lock_guard<std::mutex> guard(core::lock());
  core::keyboard().release_all(core::controller(id));
}

// False when the device is gone. After a drop the device's changes while
// events were lost come as events of their own, then NONE, and reading
// goes on as before.
bool Pads::read(int id, Device& device) {
  bool resyncing = false;
  for (int events = 0; events < READ_LIMIT; ++events) {
    Device::Event event;
    switch (device.next(resyncing, event)) {
      case Device::Status::EVENT:
        if (event.type == EV_KEY) button(id, event.code, event.value);
        break;
      case Device::Status::DROPPED:
        resyncing = true;
        break;
      case Device::Status::NONE:
        if (!resyncing) return true;
        resyncing = false;
        break;
      case Device::Status::GONE:
        return false;
    }
  }
  return true;
}

// Down (1) or repeated (2) holds the key, and a new hold types it; up (0)
// lets go.
void Pads::button(int id, unsigned code, int value) {
  int scan_code = 0;
  if (code == BTN_SOUTH) scan_code = SCAN_SPACE;
  if (code == BTN_SELECT) scan_code = SCAN_ESC;
  if (scan_code == 0) return;
  std::lock_guard<std::mutex> guard(core::lock());
  if (value == 0) {
    core::keyboard().release(scan_code, core::controller(id));
  } else {
    core::keyboard().press_button(scan_code, core::controller(id));
  }
}

}  // namespace screen::native::evdev
