// The adapter-change thread: it follows the system's IPv4 address and link changes
// (an rtnetlink socket subscribed to those groups) and the machine-wide stop object,
// through which any program on the machine makes every process mark its network
// cameras lost. Each change notice calls `on_change`; each signal of the stop object
// `on_stop`. Both run on the watcher's thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace ostrel {

// Change notices (new or removed IPv4 addresses and links) in a buffer of rtnetlink
// messages; the walk stops at the first message that does not fit.
size_t CountNetlinkNotices(const uint8_t* data, size_t length);

// "/{8232453D-D49D-4B87-92E3-68FF4A8487E9}", or what OSTREL_GIGE_STOP_NAME names.
std::string StopObjectName();

class AdapterWatcher {
 public:
  // Subscribes before it returns: a change made after construction is never missed.
  AdapterWatcher(std::function<void()> on_change, std::function<void()> on_stop);
  // Signals the stop event and joins the thread.
  ~AdapterWatcher();
  AdapterWatcher(const AdapterWatcher&) = delete;
  AdapterWatcher& operator=(const AdapterWatcher&) = delete;

 private:
  void notifyloop();

  std::function<void()> on_change_;
  std::function<void()> on_stop_;
  int stop_ = -1;     // eventfd: the manager's stop event
  int netlink_ = -1;  // subscribed to IPv4 address and link changes
  std::thread thread_;
};

}  // namespace ostrel
