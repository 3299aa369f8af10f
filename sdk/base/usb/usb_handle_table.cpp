#include "base/usb/usb_handle_table.h"

#include <map>
#include <mutex>

#include "base/log/trace_log.h"
#include "base/usb/usb_backend_select.h"
#include "win/no_destructor.h"

namespace ostrel {
namespace {

struct Entry {
  std::shared_ptr<usb::Device> device;
  uint32_t last_error = 0;
  bool shareable = false;
  uint16_t references = 0;
};

std::mutex g_mutex;
// Never destroyed: devices may still be released while the process exits.
std::map<std::string, Entry>& Table() {
  static win::NoDestructor<std::map<std::string, Entry>> table;
  return *table;
}

}  // namespace

std::shared_ptr<usb::Device> UsbHandleTable::Acquire(const std::string& interface_path, bool trivial,
                                                      uint32_t& error) {
  OSTREL_TRACE_VERBOSE("%s: %s, trivial = %d", "acquire", interface_path.c_str(), int(trivial));
  std::lock_guard lock(g_mutex);
  auto& table = Table();
  auto it = table.find(interface_path);
  if (it != table.end()) {
    Entry& e = it->second;
    if (!trivial && !e.shareable) {
      OSTREL_TRACE_VERBOSE("%s: busy", "acquire");
      error = ERROR_BUSY;
      return nullptr;
    }
    if (!trivial) e.shareable = false;
    ++e.references;
    OSTREL_TRACE_VERBOSE("%s: handle = %p, ref = %hu", "acquire", static_cast<void*>(e.device.get()),
                         e.references);
    error = 0;
    return e.device;
  }
  std::unique_ptr<usb::Device> device;
  error = UsbBackend().Open(interface_path, device);
  if (error != 0) {
    OSTREL_TRACE_VERBOSE("%s: errno = %u, createfile", "acquire", error);
    return nullptr;
  }
  Entry e;
  e.device = std::move(device);
  e.shareable = trivial;
  e.references = 1;
  OSTREL_TRACE_VERBOSE("%s: ok, handle = %p", "acquire", static_cast<void*>(e.device.get()));
  auto shared = e.device;
  table.emplace(interface_path, std::move(e));
  return shared;
}

void UsbHandleTable::Release(const std::shared_ptr<usb::Device>& device) {
  std::lock_guard lock(g_mutex);
  auto& table = Table();
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it->second.device != device) continue;
    if (it->second.references < 2) {
      table.erase(it);
    } else {
      --it->second.references;
    }
    return;
  }
}

}  // namespace ostrel
