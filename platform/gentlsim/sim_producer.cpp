// The simulated GenTL producer: a system module, scriptable interfaces and devices,
// remote ports over register spaces, a device-module port for frame grabbers and a
// data stream that fills queued buffers. Built as a .cti and loaded by the consumer
// through dlopen like any producer; tests drive it through the GentlSim_* exports.
// A program that loads it finds the cameras OSTREL_SIMULATE names (kNamedCameras).
//
// Lock: `g_mutex` guards all state; it is never held while a call waits
// on the host's clock (stream waits and scripted delays).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "gentl_c.h"
#include "gentlsim_control.h"
#include "pcisim/description_writer.h"

// C linkage keeps each name unmangled and default visibility keeps it in the module's dynamic
// symbol table; dlsym on the .cti needs both to find an entry point or a test control by its plain
// name.
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The module's own waiting when no host clock was handed in.
struct OwnEvent {
  // Guards `set`. The flag remembers a signal that arrives before anybody waits, and several
  // signals before a wait merge into one.
  std::mutex m;
  std::condition_variable cv;
  bool set = false;
};
void* OwnCreate() { return new OwnEvent; }
void OwnDestroy(void* e) { delete static_cast<OwnEvent*>(e); }
void OwnSet(void* e) {
  auto* ev = static_cast<OwnEvent*>(e);
  std::lock_guard<std::mutex> lock(ev->m);
  ev->set = true;
  ev->cv.notify_one();
}
// Answers 1 when signalled and 0 on time-out. The predicate absorbs spurious wake-ups, and a wait
// of 0 ms only polls the flag.
int OwnWait(void* e, uint32_t ms) {
  auto* ev = static_cast<OwnEvent*>(e);
  std::unique_lock<std::mutex> lock(ev->m);
  const auto ready = [ev] { return ev->set; };
  const bool ok = ms == 0xFFFFFFFFu ? (ev->cv.wait(lock, ready), true)
                                    : ev->cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
  // Taking the signal makes the event auto-reset: one OwnSet releases one wait, and the next wait
  // blocks again.
  if (ok) ev->set = false;
  return ok ? 1 : 0;
}
// A steady clock, so deadlines computed from it do not move when the wall clock is adjusted.
uint64_t OwnNow() {
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}
// Filled by position, so the order has to follow the fields of GentlSimHost.
constexpr GentlSimHost kOwnHost{OwnCreate, OwnDestroy, OwnSet, OwnWait, OwnNow};

enum class Kind : uint32_t { kSystem = 0x5359534D, kIface, kDevice, kPort, kStream, kEvent, kBuffer };

// Base of everything handed out as a handle. Each derived type has it as its sole, non-virtual
// base, which lets Live() read a handle as an Object before it knows the real type.
struct Object {
  explicit Object(Kind k) : kind(k) {}
  Kind kind;
};

// A simulated camera, held through shared pointers by g_devices and by each open handle, port and
// stream. Removing or replacing it in g_devices therefore leaves objects that are already open
// working on the old one.
struct Device {
  std::string id, iface, url, module_url;
  // Sparse register bytes keyed by address: index 0 is the remote port, index 1 the device-module
  // port. An address that was never written has no entry and reads as 0.
  std::unordered_map<uint64_t, uint8_t> memory[2];
  std::vector<uint8_t> frame;
  uint32_t period_ms = 0;
  // Stays set for the life of this Device; plugging the same id in again makes a fresh one with
  // the flag clear.
  bool cable_pulled = false;
  // Set while an exclusive handle is open; IFOpenDevice then refuses further opens of any access
  // mode, until DevClose clears it.
  bool exclusive_open = false;
  void* injected = nullptr;
  // Kept apart from the pointer because null is a valid pointer to inject.
  bool has_injected = false;
};

struct Interface : Object {
  Interface() : Object(Kind::kIface) {}
  std::string id, tl_type;
  // IFGetNumDevices and IFGetDeviceID answer from this copy, so indexes stay steady while devices
  // come and go, and a change shows only after IFUpdateDeviceList.
  std::vector<std::string> listed;  // the device list as of the last update
};

struct Port : Object {
  Port() : Object(Kind::kPort) {}
  std::shared_ptr<Device> device;
};

struct DeviceHandle : Object {
  DeviceHandle() : Object(Kind::kDevice) {}
  std::shared_ptr<Device> device;
  bool exclusive = false;
  // Embedded, so repeated DevGetPort calls give the same port handle, and DevClose ends it
  // together with the device handle.
  Port port;
};

// One announced buffer. `data` is the consumer's memory, borrowed and never freed here; `user` is
// handed back unchanged with each delivery.
struct Buffer : Object {
  Buffer() : Object(Kind::kBuffer) {}
  uint8_t* data = nullptr;
  size_t size = 0;
  void* user = nullptr;
};

struct Stream;
struct EventObject : Object {
  EventObject() : Object(Kind::kEvent) {}
  Stream* stream = nullptr;
};

// A data stream. No thread fills buffers: a frame is produced inside EventGetData, when a caller
// asks and the deadline has passed. `announced` owns the buffers, while `queued` only points into
// it, oldest first.
struct Stream : Object {
  Stream() : Object(Kind::kStream) {}
  std::shared_ptr<Device> device;
  std::vector<std::unique_ptr<Buffer>> announced;
  std::deque<Buffer*> queued;
  std::unique_ptr<EventObject> event;
  bool running = false;
  // Number of the next frame. Starting and stopping leave it alone, so numbering carries on across
  // restarts of the same stream.
  uint32_t counter = 0;
  // Host time in nanoseconds before which no frame is delivered.
  uint64_t next_due_ns = 0;
  void* wake = nullptr;  // host event: a buffer was queued or the stream changed
  int waiters = 0;
};

// A scripted failure: `skip` is how many calls still pass, and a `code` of 0 means no failure.
struct Script {
  uint32_t skip = 0;
  int32_t code = 0;
};

std::mutex g_mutex;
GentlSimHost g_host = kOwnHost;
bool g_oversize = false;
bool g_initialised = false;
Object g_system{Kind::kSystem};
bool g_system_open = false;
// Held by pointer so that the addresses given out as handles stay put when the vector grows.
std::vector<std::unique_ptr<Interface>> g_interfaces;
// Ordered by device id, which gives IFUpdateDeviceList the same order each time and lets it
// compare two lists directly.
std::map<std::string, std::shared_ptr<Device>> g_devices;
std::set<Object*> g_live;  // every handle given out and not closed
// Closed streams stay here until GentlSim_Reset, as do closed device handles below. An old handle
// thus never points at freed memory between resets, and its address is not reused for a new
// object.
std::vector<std::unique_ptr<Stream>> g_streams;
std::vector<std::unique_ptr<DeviceHandle>> g_device_handles;
std::map<std::string, Script> g_fail;
std::map<std::string, uint32_t> g_delay;
std::string g_log;

template <class T>
T* Live(void* handle, Kind kind) {
  auto* o = static_cast<Object*>(handle);
  if (o == nullptr || g_live.count(o) == 0 || o->kind != kind) return nullptr;
  return static_cast<T*>(o);
}

// Logs the call, runs its scripted delay, and answers its scripted failure (0: go on).
// Takes the lock itself; the caller locks again afterwards.
GC_ERROR Enter(const char* entry, const std::string& details = {}) {
  uint32_t delay = 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log += entry;
    if (!details.empty()) g_log += " " + details;
    g_log += "\n";
    auto d = g_delay.find(entry);
    if (d != g_delay.end()) delay = d->second;
  }
  // Nobody else knows this fresh event, so the wait can end only by time-out. It runs on the
  // host's clock with the lock free, so other threads can go on using the producer during the
  // delay.
  if (delay != 0) {
    void* e = g_host.create_event();
    g_host.wait_event(e, delay);
    g_host.destroy_event(e);
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  auto f = g_fail.find(entry);
  if (f == g_fail.end() || f->second.code == 0) return GC_ERR_SUCCESS;
  // The count falls by one per call until it is used up. With skip 2, the first and second calls
  // go on, and the third and later ones get the code until the script is replaced.
  if (f->second.skip > 0) {
    --f->second.skip;
    return GC_ERR_SUCCESS;
  }
  return f->second.code;
}

std::string Hex(const void* data, size_t size) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(b, sizeof b, "%02x", static_cast<const uint8_t*>(data)[i]);
    s += b;
  }
  return s;
}

std::string Ptr(const void* p) {
  char b[32];
  std::snprintf(b, sizeof b, "%p", p);
  return b;
}

// Copies a text answer the way producers do: size query with a null buffer, a too
// small buffer refused; in oversize mode the copy is cut and the size overstated.
GC_ERROR AnswerText(const std::string& text, void* buffer, size_t* size) {
  if (size == nullptr) return GC_ERR_INVALID_PARAMETER;
  const size_t needed = text.size() + 1;
  if (buffer == nullptr) {
    *size = needed;
    return GC_ERR_SUCCESS;
  }
  if (g_oversize) {
    std::memcpy(buffer, text.c_str(), std::min(needed, *size));
    *size = needed + 100;
    return GC_ERR_SUCCESS;
  }
  if (*size < needed) return GC_ERR_BUFFER_TOO_SMALL;
  std::memcpy(buffer, text.c_str(), needed);
  *size = needed;
  return GC_ERR_SUCCESS;
}

// Null or an unknown id gives null, and with duplicate ids the first one added wins. The caller
// holds g_mutex.
Interface* FindInterface(const char* id) {
  if (id == nullptr) return nullptr;
  for (auto& i : g_interfaces)
    if (i->id == id) return i.get();
  return nullptr;
}

// The device and which of its memories a port handle reaches: a remote port, or a
// device handle used as the device-module port.
Device* PortTarget(void* handle, int& module) {
  if (auto* p = Live<Port>(handle, Kind::kPort)) {
    module = 0;
    return p->device.get();
  }
  if (auto* d = Live<DeviceHandle>(handle, Kind::kDevice)) {
    module = 1;
    return d->device.get();
  }
  return nullptr;
}

// ---- Cameras a program names ----

// What OSTREL_SIMULATE plugs in when a program loads the producer: one camera on
// interface "simgentl" per name, with its description (plain XML at
// kNamedDescription), register contents and a still picture streamed at 30 frames a
// second. The frame is a diagonal ramp, so a program sees orientation and motion-free
// content it can check.
struct NamedCamera {
  // `name` is what OSTREL_SIMULATE must spell exactly; `serial` becomes the device id and the key
  // in g_devices.
  const char* name;
  const char* model;
  const char* serial;
  uint32_t width, height;
};
constexpr NamedCamera kNamedCameras[] = {
    {"SIMGENTL-MONO", "SimGenTL-M640", "SIMGENTL000001", 640, 480},
};
// Where the description text starts in the remote port's memory; the URL and the bytes stored
// below must agree on it.
constexpr uint64_t kNamedDescription = 0x100000;
constexpr const char kNamedInterface[] = "simgentl";

// Splits the variable at commas and spaces and drops empty pieces: "A,, B" gives A and B. An unset
// variable gives no names.
std::vector<std::string> SimulatedNames() {
  std::vector<std::string> names;
  const char* list = std::getenv("OSTREL_SIMULATE");
  if (list == nullptr) return names;
  std::string current;
  for (const char* c = list;; ++c) {
    // The terminator counts as a separator too, otherwise the last name would be lost; the loop
    // ends only after that name is stored.
    if (*c == '\0' || *c == ',' || *c == ' ') {
      if (!current.empty()) names.push_back(current);
      current.clear();
      if (*c == '\0') break;
    } else {
      current += *c;
    }
  }
  return names;
}

// The caller holds g_mutex. Names that match no table entry are passed over silently.
void PlugNamedCamerasLocked() {
  for (const std::string& name : SimulatedNames()) {
    for (const NamedCamera& n : kNamedCameras) {
      // The serial check makes this repeatable: a name listed twice, or a second GCInitLib after
      // GCCloseLib, keeps the device already there with the registers written to it.
      if (name != n.name || g_devices.count(n.serial) != 0) continue;
      // Created with the first camera that needs it, so a program that names none sees no extra
      // interface.
      if (FindInterface(kNamedInterface) == nullptr) {
        auto i = std::make_unique<Interface>();
        i->id = kNamedInterface;
        i->tl_type = "CXP";
        g_interfaces.push_back(std::move(i));
      }
      pcisim::CameraDescription c;
      c.model = n.model;
      c.cls = n.model;
      c.device_id = n.serial;
      c.sensor_width = n.width;
      c.sensor_height = n.height;
      c.pixel_formats = {"Mono8"};
      // Writes to these two addresses are just stored and logged like any other register write.
      // Frames are governed by DSStartAcquisition and DSStopAcquisition alone.
      c.extra = {{.tag = "Command", .name = "AcquisitionStart", .address = 0x20000, .length = 4,
                  .children = "<CommandValue>1</CommandValue>"},
                 {.tag = "Command", .name = "AcquisitionStop", .address = 0x20004, .length = 4,
                  .children = "<CommandValue>1</CommandValue>"}};
      const pcisim::WrittenDescription written = pcisim::WriteDescription(c);
      auto d = std::make_shared<Device>();
      d->id = n.serial;
      d->iface = kNamedInterface;
      char url[96];
      // Address and length are hexadecimal without a prefix: a description of 4096 bytes gives
      // "local:camera.xml;100000;1000". The consumer then fetches that range through GCReadPort.
      std::snprintf(url, sizeof url, "local:camera.xml;%llX;%zX", static_cast<unsigned long long>(kNamedDescription),
                    written.xml.size());
      d->url = url;
      for (const auto& [address, bytes] : written.registers) {
        for (size_t k = 0; k < bytes.size(); ++k) d->memory[0][address + k] = bytes[k];
      }
      // Stored after the registers, so the text wins if the two ranges ever overlap.
      for (size_t k = 0; k < written.xml.size(); ++k) d->memory[0][kNamedDescription + k] = uint8_t(written.xml[k]);
      d->frame.resize(size_t(n.width) * n.height);
      for (uint32_t y = 0; y < n.height; ++y)
        for (uint32_t x = 0; x < n.width; ++x) d->frame[size_t(y) * n.width + x] = uint8_t((x + y) / 5);
      // 33 ms is the whole-millisecond period nearest to 30 frames a second, about 30.3.
      d->period_ms = 33;
      g_devices[n.serial] = std::move(d);
    }
  }
}

// Ends the stream and everything handed out under it, with g_mutex held by the caller. Nothing is
// freed, because a thread inside EventGetData may still use these objects.
void ReleaseStream(Stream* s) {
  g_live.erase(s);
  if (s->event) g_live.erase(s->event.get());
  for (auto& b : s->announced) g_live.erase(b.get());
  s->running = false;
  // Signalled after the handles are dead: the waiter wakes, no longer finds its event in g_live
  // and answers GC_ERR_ABORT.
  if (s->wake != nullptr) g_host.set_event(s->wake);
}

}  // namespace

// ---- Test controls -------------------------------------------------------------------

SIM_EXPORT void GentlSim_SetHost(const GentlSimHost* host) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_host = host != nullptr ? *host : kOwnHost;
}

// Returns the module to its freshly loaded state, except that the host table stays as it was set.
SIM_EXPORT void GentlSim_Reset() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_interfaces.clear();
  g_devices.clear();
  g_live.clear();
  g_device_handles.clear();
  // Nothing waits on a stream any more: the consumer has closed everything.
  for (auto& s : g_streams)
    if (s->wake != nullptr) g_host.destroy_event(s->wake);
  g_streams.clear();
  g_fail.clear();
  g_delay.clear();
  g_log.clear();
  g_oversize = false;
  g_initialised = false;
  g_system_open = false;
}

SIM_EXPORT void GentlSim_AddInterface(const char* iface_id, const char* tl_type) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto i = std::make_unique<Interface>();
  i->id = iface_id;
  i->tl_type = tl_type;
  g_interfaces.push_back(std::move(i));
}

// A device is tied to its interface by id only, so the two can be added in either order. Reusing a
// device id puts a new device with empty memory in place of the old one, while handles opened
// earlier keep the old one.
SIM_EXPORT void GentlSim_AddDevice(const char* iface_id, const char* device_id, const char* url,
                                   const char* module_url) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto d = std::make_shared<Device>();
  d->id = device_id;
  d->iface = iface_id;
  d->url = url != nullptr ? url : "";
  d->module_url = module_url != nullptr ? module_url : "";
  g_devices[device_id] = std::move(d);
}

// Acts like an unplugged entry in the list, not like a broken link: open handles and running
// streams carry on. PullCable finds devices in the same map, so it has to come before the removal
// to have an effect.
SIM_EXPORT void GentlSim_RemoveDevice(const char* device_id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_devices.erase(device_id);
}

// Adds to or overwrites single bytes and leaves other addresses alone. It does not appear in the
// call log, and an unknown device is ignored.
SIM_EXPORT void GentlSim_WriteMemory(const char* device_id, int module, uint64_t address, const void* bytes,
                                     size_t size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_devices.find(device_id);
  if (it == g_devices.end()) return;
  auto& memory = it->second->memory[module != 0 ? 1 : 0];
  for (size_t i = 0; i < size; ++i) memory[address + i] = static_cast<const uint8_t*>(bytes)[i];
}

// Replaces the picture for the next delivery. A deadline that is already set stays, so the new
// period counts from the frame after it. A period of 0 makes frames due at once.
SIM_EXPORT void GentlSim_SetFrame(const char* device_id, const void* bytes, size_t size, uint32_t period_ms) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_devices.find(device_id);
  if (it == g_devices.end()) return;
  const auto* b = static_cast<const uint8_t*>(bytes);
  it->second->frame.assign(b, b + size);
  it->second->period_ms = period_ms;
}

// `entry` must be spelled as the entry point passes it to Enter, for example "DSQueueBuffer". A
// new script replaces the old one together with its remaining skip count.
SIM_EXPORT void GentlSim_Fail(const char* entry, uint32_t skip, int32_t code) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fail[entry] = Script{skip, code};
}

// The delay comes before the scripted failure and before the call's own checks; 0 switches it off.
SIM_EXPORT void GentlSim_Delay(const char* entry, uint32_t delay_ms) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_delay[entry] = delay_ms;
}

SIM_EXPORT void GentlSim_PullCable(const char* device_id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_devices.find(device_id);
  if (it == g_devices.end()) return;
  it->second->cable_pulled = true;
  // Wakes the device's waiting streams so that they see the flag now instead of at their deadline.
  // Register access through the ports is not affected.
  for (auto& s : g_streams)
    if (s->device == it->second && s->wake != nullptr) g_host.set_event(s->wake);
}

// There is one slot per device: a second injection before delivery replaces the first, and if
// several streams wait, the first to look takes it. Delivery needs neither a running stream nor a
// queued buffer.
SIM_EXPORT void GentlSim_InjectEvent(const char* device_id, void* user_pointer) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_devices.find(device_id);
  if (it == g_devices.end()) return;
  it->second->injected = user_pointer;
  it->second->has_injected = true;
  for (auto& s : g_streams)
    if (s->device == it->second && s->wake != nullptr) g_host.set_event(s->wake);
}

SIM_EXPORT void GentlSim_Oversize(int on) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_oversize = on != 0;
}

SIM_EXPORT size_t GentlSim_Log(char* out, size_t size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (out != nullptr && size > 0) {
    // One byte is kept for the terminator: with size 11 and a longer log, 10 characters are
    // copied. The answer does not count the terminator, so a full copy needs room for the answer
    // plus one.
    const size_t n = std::min(size - 1, g_log.size());
    std::memcpy(out, g_log.data(), n);
    out[n] = '\0';
  }
  return g_log.size();
}

SIM_EXPORT void GentlSim_ClearLog() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_log.clear();
}

// ---- GenTL entry points ----------------------------------------------------------------

SIM_EXPORT GC_ERROR GCInitLib() {
  if (GC_ERROR e = Enter("GCInitLib")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_initialised) return GC_ERR_RESOURCE_IN_USE;
  g_initialised = true;
  PlugNamedCamerasLocked();
  return GC_ERR_SUCCESS;
}

SIM_EXPORT GC_ERROR GCCloseLib() {
  if (GC_ERROR e = Enter("GCCloseLib")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_initialised) return GC_ERR_NOT_INITIALIZED;
  g_initialised = false;
  return GC_ERR_SUCCESS;
}

// Bytes are read one at a time from the sparse memory and gaps read as 0, so no address fails.
// `*size` is left as given, since the whole range is always answered.
SIM_EXPORT GC_ERROR GCReadPort(PORT_HANDLE port, uint64_t address, void* buffer, size_t* size) {
  char details[64] = {};
  std::snprintf(details, sizeof details, "address=0x%llx size=%zu", static_cast<unsigned long long>(address),
                size != nullptr ? *size : size_t(0));
  if (GC_ERROR e = Enter("GCReadPort", details)) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  int module = 0;
  Device* d = PortTarget(port, module);
  if (d == nullptr) return GC_ERR_INVALID_HANDLE;
  if (buffer == nullptr || size == nullptr) return GC_ERR_INVALID_PARAMETER;
  auto* out = static_cast<uint8_t*>(buffer);
  const auto& memory = d->memory[module];
  for (size_t i = 0; i < *size; ++i) {
    auto it = memory.find(address + i);
    out[i] = it != memory.end() ? it->second : 0;
  }
  return GC_ERR_SUCCESS;
}

// The log line carries the target and the data, for example "GCWritePort device=SIMGENTL000001
// port=remote address=0x20000 data=00000001". An invalid handle or a null argument leaves just the
// name.
SIM_EXPORT GC_ERROR GCWritePort(PORT_HANDLE port, uint64_t address, const void* buffer, size_t* size) {
  std::string details;
  {
    // This lock must end with the block, because Enter takes the same mutex.
    std::lock_guard<std::mutex> lock(g_mutex);
    int module = 0;
    Device* d = PortTarget(port, module);
    char head[96];
    std::snprintf(head, sizeof head, "port=%s address=0x%llx data=", module != 0 ? "module" : "remote",
                  static_cast<unsigned long long>(address));
    if (d != nullptr && buffer != nullptr && size != nullptr)
      details = "device=" + d->id + " " + head + Hex(buffer, *size);
  }
  if (GC_ERROR e = Enter("GCWritePort", details)) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  int module = 0;
  // Looked up again because the handle may have been closed during Enter. A scripted failure
  // returns before this point, so such a write is logged but not stored.
  Device* d = PortTarget(port, module);
  if (d == nullptr) return GC_ERR_INVALID_HANDLE;
  if (buffer == nullptr || size == nullptr) return GC_ERR_INVALID_PARAMETER;
  for (size_t i = 0; i < *size; ++i) d->memory[module][address + i] = static_cast<const uint8_t*>(buffer)[i];
  return GC_ERR_SUCCESS;
}

SIM_EXPORT GC_ERROR GCGetPortURLInfo(PORT_HANDLE port, uint32_t index, URL_INFO_CMD command, INFO_DATATYPE* type,
                                     void* buffer, size_t* size) {
  if (GC_ERROR e = Enter("GCGetPortURLInfo")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  int module = 0;
  Device* d = PortTarget(port, module);
  if (d == nullptr) return GC_ERR_INVALID_HANDLE;
  // Each port has exactly one URL, at index 0.
  if (index != 0 || command != URL_INFO_URL) return GC_ERR_INVALID_INDEX;
  const std::string& url = module != 0 ? d->module_url : d->url;
  // An empty URL stands for none, which is how a device without a device-module port answers when
  // its device handle is used as a port.
  if (url.empty()) return GC_ERR_NOT_AVAILABLE;
  if (type != nullptr) *type = INFO_DATATYPE_STRING;
  return AnswerText(url, buffer, size);
}

// Only a stream can be an event source, and only for new buffers. The event object is made once
// per stream and keeps a plain pointer back to it, which holds because both live until
// GentlSim_Reset.
SIM_EXPORT GC_ERROR GCRegisterEvent(EVENTSRC_HANDLE source, EVENT_TYPE id, EVENT_HANDLE* event) {
  if (GC_ERROR e = Enter("GCRegisterEvent")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* s = Live<Stream>(source, Kind::kStream);
  if (s == nullptr) return GC_ERR_INVALID_HANDLE;
  if (id != EVENT_NEW_BUFFER || event == nullptr) return GC_ERR_INVALID_PARAMETER;
  if (s->event) return GC_ERR_RESOURCE_IN_USE;
  s->event = std::make_unique<EventObject>();
  s->event->stream = s;
  g_live.insert(s->event.get());
  *event = s->event.get();
  return GC_ERR_SUCCESS;
}

SIM_EXPORT GC_ERROR GCUnregisterEvent(EVENTSRC_HANDLE source, EVENT_TYPE id) {
  if (GC_ERROR e = Enter("GCUnregisterEvent")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* s = Live<Stream>(source, Kind::kStream);
  if (s == nullptr) return GC_ERR_INVALID_HANDLE;
  if (id != EVENT_NEW_BUFFER || !s->event) return GC_ERR_NOT_AVAILABLE;
  // From here the handle is dead. The signal below makes a waiting EventGetData look again and
  // answer GC_ERR_ABORT.
  g_live.erase(s->event.get());
  // The object stays until the stream closes: a waiter may still hold its address.
  if (s->wake != nullptr) g_host.set_event(s->wake);
  return GC_ERR_SUCCESS;
}

// Delivers the next filled buffer: waits (on the host's clock) until a buffer is
// queued and the frame is due, at most `timeout` ms.
SIM_EXPORT GC_ERROR EventGetData(EVENT_HANDLE event, void* buffer, size_t* size, uint64_t timeout) {
  if (GC_ERROR e = Enter("EventGetData")) return e;
  std::unique_lock<std::mutex> lock(g_mutex);
  auto* ev = Live<EventObject>(event, Kind::kEvent);
  if (ev == nullptr) return GC_ERR_INVALID_HANDLE;
  if (buffer == nullptr || size == nullptr || *size < sizeof(EVENT_NEW_BUFFER_DATA))
    return GC_ERR_BUFFER_TOO_SMALL;
  Stream* s = ev->stream;
  const uint64_t start = g_host.now_ns();
  // A time-out of 0xFFFFFFFF ms or more has no deadline; smaller ones become an absolute time, so
  // repeated wake-ups do not lengthen the total wait.
  const uint64_t limit = timeout >= 0xFFFFFFFFull ? UINT64_MAX : start + timeout * 1000000ull;
  // Each round judges the whole state afresh, since anything may have changed while the lock was
  // free. The order decides who wins: a closed event, a pulled cable, an injected event, a due
  // frame, and last the time-out.
  for (;;) {
    // Compares addresses only; `ev` and `s` stay allocated after closing, so they can still be
    // used here.
    if (g_live.count(ev) == 0) return GC_ERR_ABORT;
    Device& d = *s->device;
    if (d.cable_pulled) return GC_ERR_IO;
    if (d.has_injected) {
      d.has_injected = false;
      // The buffer handle is a fixed value that does not come from DSAnnounceBuffer; only the user
      // pointer is the test's choice.
      EVENT_NEW_BUFFER_DATA data{reinterpret_cast<BUFFER_HANDLE>(0x5eed), d.injected};
      std::memcpy(buffer, &data, sizeof data);
      *size = sizeof data;
      return GC_ERR_SUCCESS;
    }
    const uint64_t now = g_host.now_ns();
    uint64_t wake_at = limit;
    if (s->running && !s->queued.empty()) {
      // Tested before the time-out, so a call with timeout 0 still collects a frame that is
      // already due.
      if (now >= s->next_due_ns) {
        Buffer* b = s->queued.front();
        s->queued.pop_front();
        // The smaller size limits the copy: a larger buffer keeps its old content behind the
        // frame, a smaller one gets the start of it.
        const size_t n = std::min(b->size, d.frame.size());
        if (n > 0) std::memcpy(b->data, d.frame.data(), n);
        const uint32_t counter = s->counter++;
        // A buffer under 4 bytes has no room for the counter, though its frame is still counted.
        // Counter 258 is stored as 02 01 00 00.
        if (b->size >= 4) {
          const uint8_t le[4] = {uint8_t(counter), uint8_t(counter >> 8), uint8_t(counter >> 16),
                                 uint8_t(counter >> 24)};
          std::memcpy(b->data, le, 4);
        }
        // The next period runs from the delivery. A frame due at 100 ms but collected at 140 ms,
        // with a period of 33 ms, puts the next one at 173 ms, so a slow consumer gets no burst of
        // overdue frames.
        s->next_due_ns = std::max(now, s->next_due_ns) + uint64_t(d.period_ms) * 1000000ull;
        g_log += "frame counter=" + std::to_string(counter) + " handle=" + Ptr(b) + "\n";
        EVENT_NEW_BUFFER_DATA data{b, b->user};
        std::memcpy(buffer, &data, sizeof data);
        *size = sizeof data;
        return GC_ERR_SUCCESS;
      }
      // Only a running stream with a queued buffer has a frame to wait for; otherwise the wait
      // runs to the caller's limit unless a signal ends it.
      wake_at = std::min(wake_at, s->next_due_ns);
    }
    if (now >= limit) return GC_ERR_TIMEOUT;
    const uint64_t wait_ns = wake_at == UINT64_MAX ? UINT64_MAX : wake_at - now;
    // Rounded up, because rounding down would wake before the deadline and spin: 2,500,000 ns
    // becomes 3 ms. The cap stays one below the endless value, so a very long finite wait remains
    // finite and the loop simply waits again.
    const uint32_t wait_ms =
        wait_ns == UINT64_MAX ? 0xFFFFFFFFu : uint32_t(std::min<uint64_t>((wait_ns + 999999) / 1000000, 0xFFFFFFFEu));
    // Read while the lock is held. A signal sent between the unlock and the wait is not lost,
    // because the event stays set until a wait takes it.
    void* wake = s->wake;
    ++s->waiters;
    // The calls that could end this wait need g_mutex themselves, so holding it here would block
    // them.
    lock.unlock();
    g_host.wait_event(wake, wait_ms);
    lock.lock();
    --s->waiters;
  }
}

// There is one system object, so repeated opens give the same handle and a single TLClose ends it
// for all of them.
SIM_EXPORT GC_ERROR TLOpen(TL_HANDLE* system) {
  if (GC_ERROR e = Enter("TLOpen")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_initialised) return GC_ERR_NOT_INITIALIZED;
  if (system == nullptr) return GC_ERR_INVALID_PARAMETER;
  g_system_open = true;
  g_live.insert(&g_system);
  *system = &g_system;
  return GC_ERR_SUCCESS;
}

SIM_EXPORT GC_ERROR TLClose(TL_HANDLE system) {
  if (GC_ERROR e = Enter("TLClose")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (Live<Object>(system, Kind::kSystem) == nullptr) return GC_ERR_INVALID_HANDLE;
  g_live.erase(&g_system);
  g_system_open = false;
  return GC_ERR_SUCCESS;
}

// Counts the live list rather than a snapshot, so an added interface shows without
// TLUpdateInterfaceList.
SIM_EXPORT GC_ERROR TLGetNumInterfaces(TL_HANDLE system, uint32_t* count) {
  if (GC_ERROR e = Enter("TLGetNumInterfaces")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (Live<Object>(system, Kind::kSystem) == nullptr) return GC_ERR_INVALID_HANDLE;
  if (count == nullptr) return GC_ERR_INVALID_PARAMETER;
  *count = uint32_t(g_interfaces.size());
  return GC_ERR_SUCCESS;
}

SIM_EXPORT GC_ERROR TLGetInterfaceID(TL_HANDLE system, uint32_t index, char* id, size_t* size) {
  if (GC_ERROR e = Enter("TLGetInterfaceID")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (Live<Object>(system, Kind::kSystem) == nullptr) return GC_ERR_INVALID_HANDLE;
  if (index >= g_interfaces.size()) return GC_ERR_INVALID_INDEX;
  return AnswerText(g_interfaces[index]->id, id, size);
}

SIM_EXPORT GC_ERROR TLGetInterfaceInfo(TL_HANDLE system, const char* iface_id, INTERFACE_INFO_CMD command,
                                       INFO_DATATYPE* type, void* buffer, size_t* size) {
  if (GC_ERROR e = Enter("TLGetInterfaceInfo")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (Live<Object>(system, Kind::kSystem) == nullptr) return GC_ERR_INVALID_HANDLE;
  Interface* i = FindInterface(iface_id);
  if (i == nullptr) return GC_ERR_INVALID_ID;
  if (command != INTERFACE_INFO_TLTYPE) return GC_ERR_NOT_IMPLEMENTED;
  if (type != nullptr) *type = INFO_DATATYPE_STRING;
  return AnswerText(i->tl_type, buffer, size);
}

// The interface object itself is the handle: opening it twice gives the same one, and one IFClose
// ends both.
SIM_EXPORT GC_ERROR TLOpenInterface(TL_HANDLE system, const char* iface_id, IF_HANDLE* handle) {
  if (GC_ERROR e = Enter("TLOpenInterface", iface_id != nullptr ? std::string("id=") + iface_id : "")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (Live<Object>(system, Kind::kSystem) == nullptr) return GC_ERR_INVALID_HANDLE;
  Interface* i = FindInterface(iface_id);
  if (i == nullptr) return GC_ERR_INVALID_ID;
  if (handle == nullptr) return GC_ERR_INVALID_PARAMETER;
  g_live.insert(i);
  *handle = i;
  return GC_ERR_SUCCESS;
}

// Never reports a change, as there is no stored interface list to refresh.
SIM_EXPORT GC_ERROR TLUpdateInterfaceList(TL_HANDLE system, bool8_t* changed, uint64_t) {
  if (GC_ERROR e = Enter("TLUpdateInterfaceList")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (Live<Object>(system, Kind::kSystem) == nullptr) return GC_ERR_INVALID_HANDLE;
  if (changed != nullptr) *changed = 0;
  return GC_ERR_SUCCESS;
}

SIM_EXPORT GC_ERROR IFClose(IF_HANDLE handle) {
  if (GC_ERROR e = Enter("IFClose")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* i = Live<Interface>(handle, Kind::kIface);
  if (i == nullptr) return GC_ERR_INVALID_HANDLE;
  g_live.erase(i);
  return GC_ERR_SUCCESS;
}

SIM_EXPORT GC_ERROR IFUpdateDeviceList(IF_HANDLE handle, bool8_t* changed, uint64_t) {
  if (GC_ERROR e = Enter("IFUpdateDeviceList")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* i = Live<Interface>(handle, Kind::kIface);
  if (i == nullptr) return GC_ERR_INVALID_HANDLE;
  std::vector<std::string> now;
  for (const auto& [id, d] : g_devices)
    if (d->iface == i->id) now.push_back(id);
  // Compares ids only, so a device removed and added again under the same id between two updates
  // counts as no change. The comparison has to come before the old list is overwritten.
  if (changed != nullptr) *changed = now != i->listed;
  i->listed = std::move(now);
  return GC_ERR_SUCCESS;
}

SIM_EXPORT GC_ERROR IFGetNumDevices(IF_HANDLE handle, uint32_t* count) {
  if (GC_ERROR e = Enter("IFGetNumDevices")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* i = Live<Interface>(handle, Kind::kIface);
  if (i == nullptr) return GC_ERR_INVALID_HANDLE;
  if (count == nullptr) return GC_ERR_INVALID_PARAMETER;
  *count = uint32_t(i->listed.size());
  return GC_ERR_SUCCESS;
}

SIM_EXPORT GC_ERROR IFGetDeviceID(IF_HANDLE handle, uint32_t index, char* id, size_t* size) {
  if (GC_ERROR e = Enter("IFGetDeviceID")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* i = Live<Interface>(handle, Kind::kIface);
  if (i == nullptr) return GC_ERR_INVALID_HANDLE;
  if (index >= i->listed.size()) return GC_ERR_INVALID_INDEX;
  return AnswerText(i->listed[index], id, size);
}

// Looks the device up in g_devices, not in the listed snapshot, so an id can be opened before an
// update has shown it. It must belong to this interface.
SIM_EXPORT GC_ERROR IFOpenDevice(IF_HANDLE handle, const char* device_id, DEVICE_ACCESS_FLAGS access,
                                 DEV_HANDLE* device) {
  std::string details = std::string("id=") + (device_id != nullptr ? device_id : "") + " access=" +
                        std::to_string(access);
  if (GC_ERROR e = Enter("IFOpenDevice", details)) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* i = Live<Interface>(handle, Kind::kIface);
  if (i == nullptr) return GC_ERR_INVALID_HANDLE;
  if (device_id == nullptr || device == nullptr) return GC_ERR_INVALID_PARAMETER;
  auto it = g_devices.find(device_id);
  if (it == g_devices.end() || it->second->iface != i->id) return GC_ERR_INVALID_ID;
  const bool exclusive = access == DEVICE_ACCESS_EXCLUSIVE;
  if (access != DEVICE_ACCESS_READONLY && !exclusive) return GC_ERR_NOT_IMPLEMENTED;
  // An exclusive handle blocks later opens of both kinds. Read-only handles block nothing, not
  // even a later exclusive open.
  if (it->second->exclusive_open) return GC_ERR_ACCESS_DENIED;
  if (exclusive) it->second->exclusive_open = true;
  auto h = std::make_unique<DeviceHandle>();
  h->device = it->second;
  h->exclusive = exclusive;
  h->port.device = it->second;
  g_live.insert(h.get());
  *device = h.get();
  g_device_handles.push_back(std::move(h));
  return GC_ERR_SUCCESS;
}

SIM_EXPORT GC_ERROR DevGetPort(DEV_HANDLE device, PORT_HANDLE* port) {
  if (GC_ERROR e = Enter("DevGetPort")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* d = Live<DeviceHandle>(device, Kind::kDevice);
  if (d == nullptr) return GC_ERR_INVALID_HANDLE;
  if (port == nullptr) return GC_ERR_INVALID_PARAMETER;
  g_live.insert(&d->port);
  *port = &d->port;
  return GC_ERR_SUCCESS;
}

// Each device has the one stream id "Stream0", which DevOpenDataStream expects back.
SIM_EXPORT GC_ERROR DevGetDataStreamID(DEV_HANDLE device, uint32_t index, char* id, size_t* size) {
  if (GC_ERROR e = Enter("DevGetDataStreamID")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* d = Live<DeviceHandle>(device, Kind::kDevice);
  if (d == nullptr) return GC_ERR_INVALID_HANDLE;
  if (index != 0) return GC_ERR_INVALID_INDEX;
  return AnswerText("Stream0", id, size);
}

SIM_EXPORT GC_ERROR DevOpenDataStream(DEV_HANDLE device, const char* stream_id, DS_HANDLE* stream) {
  if (GC_ERROR e = Enter("DevOpenDataStream")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* d = Live<DeviceHandle>(device, Kind::kDevice);
  if (d == nullptr) return GC_ERR_INVALID_HANDLE;
  if (stream_id == nullptr || std::strcmp(stream_id, "Stream0") != 0) return GC_ERR_INVALID_ID;
  if (stream == nullptr) return GC_ERR_INVALID_PARAMETER;
  auto s = std::make_unique<Stream>();
  // The stream takes its own share of the device, so DevClose on the handle does not stop or
  // invalidate it.
  s->device = d->device;
  // Lasts as long as the stream object, so it is destroyed in GentlSim_Reset and not in DSClose,
  // where a waiter may still be using it.
  s->wake = g_host.create_event();
  g_live.insert(s.get());
  *stream = s.get();
  g_streams.push_back(std::move(s));
  return GC_ERR_SUCCESS;
}

SIM_EXPORT GC_ERROR DevClose(DEV_HANDLE device) {
  if (GC_ERROR e = Enter("DevClose")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* d = Live<DeviceHandle>(device, Kind::kDevice);
  if (d == nullptr) return GC_ERR_INVALID_HANDLE;
  // Only the handle that took exclusive access gives it back; closing a read-only one leaves the
  // flag alone.
  if (d->exclusive) d->device->exclusive_open = false;
  g_live.erase(d);
  g_live.erase(&d->port);
  return GC_ERR_SUCCESS;
}

// The memory remains the consumer's and has to stay valid while the buffer is queued, because
// EventGetData writes into it. Announcing does not queue.
SIM_EXPORT GC_ERROR DSAnnounceBuffer(DS_HANDLE stream, void* data, size_t size, void* user, BUFFER_HANDLE* buffer) {
  if (GC_ERROR e = Enter("DSAnnounceBuffer", "user=" + Ptr(user) + " size=" + std::to_string(size))) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* s = Live<Stream>(stream, Kind::kStream);
  if (s == nullptr) return GC_ERR_INVALID_HANDLE;
  if (data == nullptr || size == 0 || buffer == nullptr) return GC_ERR_INVALID_PARAMETER;
  auto b = std::make_unique<Buffer>();
  b->data = static_cast<uint8_t*>(data);
  b->size = size;
  b->user = user;
  g_live.insert(b.get());
  *buffer = b.get();
  s->announced.push_back(std::move(b));
  return GC_ERR_SUCCESS;
}

#ifndef GENTLSIM_WITHOUT_QUEUE_BUFFER
// Puts the buffer at the end of the queue, before or after acquisition starts. Built with
// GENTLSIM_WITHOUT_QUEUE_BUFFER, the module lacks this export, so dlsym finds nothing under its
// name.
SIM_EXPORT GC_ERROR DSQueueBuffer(DS_HANDLE stream, BUFFER_HANDLE buffer) {
  if (GC_ERROR e = Enter("DSQueueBuffer", "handle=" + Ptr(buffer))) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* s = Live<Stream>(stream, Kind::kStream);
  if (s == nullptr) return GC_ERR_INVALID_HANDLE;
  auto* b = Live<Buffer>(buffer, Kind::kBuffer);
  if (b == nullptr) return GC_ERR_INVALID_HANDLE;
  // A buffer can wait in the queue only once; delivery takes it out, after which it can be queued
  // again.
  if (std::find(s->queued.begin(), s->queued.end(), b) != s->queued.end()) return GC_ERR_RESOURCE_IN_USE;
  s->queued.push_back(b);
  // A waiter that found the queue empty is sleeping until its limit and has to work out the frame
  // deadline anew.
  g_host.set_event(s->wake);
  return GC_ERR_SUCCESS;
}
#endif

// The flags are only logged and the requested frame count is ignored, so the stream runs until it
// is stopped or closed.
SIM_EXPORT GC_ERROR DSStartAcquisition(DS_HANDLE stream, ACQ_START_FLAGS flags, uint64_t) {
  if (GC_ERROR e = Enter("DSStartAcquisition", "flags=" + std::to_string(flags))) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* s = Live<Stream>(stream, Kind::kStream);
  if (s == nullptr) return GC_ERR_INVALID_HANDLE;
  if (s->running) return GC_ERR_RESOURCE_IN_USE;
  s->running = true;
  // The first frame comes one full period after the start, not at once.
  s->next_due_ns = g_host.now_ns() + uint64_t(s->device->period_ms) * 1000000ull;
  g_host.set_event(s->wake);
  return GC_ERR_SUCCESS;
}

// Queued buffers stay queued and are filled after a restart. A waiting EventGetData does not
// return; it wakes, finds no frame to expect and waits on until its time-out.
SIM_EXPORT GC_ERROR DSStopAcquisition(DS_HANDLE stream, ACQ_STOP_FLAGS flags) {
  if (GC_ERROR e = Enter("DSStopAcquisition", "flags=" + std::to_string(flags))) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* s = Live<Stream>(stream, Kind::kStream);
  if (s == nullptr) return GC_ERR_INVALID_HANDLE;
  s->running = false;
  g_host.set_event(s->wake);
  return GC_ERR_SUCCESS;
}

// Also ends the stream's event and announced buffers, so the consumer may release its buffer
// memory once this returns.
SIM_EXPORT GC_ERROR DSClose(DS_HANDLE stream) {
  if (GC_ERROR e = Enter("DSClose")) return e;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* s = Live<Stream>(stream, Kind::kStream);
  if (s == nullptr) return GC_ERR_INVALID_HANDLE;
  // The stream object stays allocated (a late EventGetData may still name it); its
  // handles are dead from here.
  ReleaseStream(s);
  return GC_ERR_SUCCESS;
}
