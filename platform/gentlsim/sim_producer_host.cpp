/*
 * Loads a producer module into the test process and drives it through C entry points looked up by
 * name. The constructor opens the library, binds the controls, resets the module and then hands it
 * a table of host callbacks, so it must finish before a control is used. Devices are described by
 * turning a camera description into XML, zipping it, announcing it by URL and writing archive and
 * registers into the device's memory. The log read back from the module is text, which can be
 * filtered by entry name.
 */
#include "gentlsim/sim_producer_host.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "win/clock.h"
#include "win/event.h"
#include "zip/archive_builder.h"

namespace gentlsim {
namespace {

// The host's events as the module sees them.
void* HostCreate() { return new win::Event(win::Event::ResetMode::kAuto); }
// The cast is unchecked, so the pointer must be one that HostCreate returned; the same holds for
// HostSet and HostWait.
void HostDestroy(void* e) { delete static_cast<win::Event*>(e); }
void HostSet(void* e) { static_cast<win::Event*>(e)->Set(); }
// Collapses the result to 1 for a signalled event and 0 for everything else, so a timeout and a
// failed wait look the same to the module.
int HostWait(void* e, uint32_t ms) { return static_cast<win::Event*>(e)->Wait(ms) == WAIT_OBJECT_0 ? 1 : 0; }
uint64_t HostNow() { return win::SteadyNs(); }
// Static storage keeps the table's address valid for the whole program, however long the module
// holds it. The initialisers are positional and must follow the struct's field order.
constexpr GentlSimHost kHost{HostCreate, HostDestroy, HostSet, HostWait, HostNow};

template <class Fn>
void Bind(void* handle, const char* name, Fn& out) {
  // The type comes from the member passed as out, and dlsym checks only the name, so a name paired
  // with the wrong member would go unnoticed here.
  out = reinterpret_cast<Fn>(dlsym(handle, name));
  if (out == nullptr) {
    std::fprintf(stderr, "simulated producer: missing %s\n", name);
    std::abort();
  }
}

// Uppercase digits without a 0x prefix: 0x100000 gives "100000".
std::string Hex(uint64_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "%llX", static_cast<unsigned long long>(v));
  return b;
}

}  // namespace

std::string ProducerPath() { return OSTREL_GENTLSIM_CTI; }
std::string ProducerWithoutQueuePath() { return OSTREL_GENTLSIM_NOQUEUE_CTI; }

std::string CopyProducer(const std::string& source, const std::string& folder, const std::string& name) {
  std::filesystem::create_directories(folder);
  const std::string target = folder + "/" + name;
  // A copy older than the build is replaced by a new file (unlinked first: writing over
  // a mapped library would change its code under a process that loaded it).
  std::error_code ec;
  // Without an error code this call throws when the source is missing, before an existing copy is
  // touched.
  const auto built = std::filesystem::last_write_time(source);
  if (!std::filesystem::exists(target, ec) || std::filesystem::last_write_time(target, ec) < built) {
    std::filesystem::remove(target, ec);
    std::filesystem::copy_file(source, target);
    // Gives the copy its source's time, so the next call finds the two equal and keeps it; only a
    // later build triggers another copy.
    std::filesystem::last_write_time(target, built, ec);
  }
  return target;
}

Producer::Producer(const std::string& path) {
  // RTLD_NOW makes unresolved functions fail here rather than at a later call; RTLD_LOCAL keeps
  // the exported names of several loaded copies apart.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    std::fprintf(stderr, "simulated producer: %s\n", dlerror());
    std::abort();
  }
  Bind(handle_, "GentlSim_SetHost", set_host_);
  Bind(handle_, "GentlSim_Reset", reset_);
  Bind(handle_, "GentlSim_AddInterface", add_interface_);
  Bind(handle_, "GentlSim_AddDevice", add_device_);
  Bind(handle_, "GentlSim_RemoveDevice", remove_device_);
  Bind(handle_, "GentlSim_WriteMemory", write_memory_);
  Bind(handle_, "GentlSim_SetFrame", set_frame_);
  Bind(handle_, "GentlSim_Fail", fail_);
  Bind(handle_, "GentlSim_Delay", delay_);
  Bind(handle_, "GentlSim_PullCable", pull_cable_);
  Bind(handle_, "GentlSim_InjectEvent", inject_);
  Bind(handle_, "GentlSim_Oversize", oversize_);
  Bind(handle_, "GentlSim_Log", log_);
  Bind(handle_, "GentlSim_ClearLog", clear_log_);
  // A path that is still loaded yields the same module with its old state, so that is cleared
  // before the new callbacks go in.
  reset_();
  set_host_(&kHost);
}

Producer::~Producer() {
  // Frees what the module made with the host's events while they still work; the
  // module stays loaded (the consumer never unloads producers), only our reference goes.
  reset_();
  dlclose(handle_);
}

void Producer::AddInterface(const std::string& id, const std::string& tl_type) const {
  add_interface_(id.c_str(), tl_type.c_str());
}

void Producer::AddDevice(const std::string& iface, const std::string& id,
                         const pcisim::CameraDescription& description, const std::string& url) const {
  AddDescribedDevice(iface, id, description, url, nullptr);
}

void Producer::AddFrameGrabberDevice(const std::string& iface, const std::string& id,
                                     const pcisim::CameraDescription& description) const {
  // The grabber's own description: geometry and tap geometry only.
  pcisim::CameraDescription grabber;
  grabber.model = "SimGrabber";
  grabber.cls = "SIMGRABBER";
  grabber.standard_features = false;
  grabber.pixel_formats = description.pixel_formats;
  // Three 4-byte registers placed side by side at 0x40000, 0x40004 and 0x40008, so none overlaps
  // its neighbour.
  grabber.extra = {
      {.tag = "Integer", .name = "Width", .address = 0x40000, .length = 4, .children = "<Max>65535</Max>"},
      {.tag = "Integer", .name = "Height", .address = 0x40004, .length = 4, .children = "<Max>65535</Max>"},
      {.tag = "Enumeration", .name = "DeviceTapGeometry", .address = 0x40008, .length = 4,
       .children = "<EnumEntry Name=\"Geometry_1X_1Y\"><Value>0</Value></EnumEntry>"
                   "<EnumEntry Name=\"Geometry_1X2_1Y\"><Value>1</Value></EnumEntry>"},
  };
  AddDescribedDevice(iface, id, description, {}, &grabber);
}

void Producer::AddDescribedDevice(const std::string& iface, const std::string& id,
                                  const pcisim::CameraDescription& description, const std::string& url,
                                  const pcisim::CameraDescription* module) const {
  struct Served {
    pcisim::WrittenDescription written;
    std::vector<uint8_t> archive;
    std::string url;
  };
  const auto serve = [](const pcisim::CameraDescription& d, const std::string& name) {
    Served s{pcisim::WriteDescription(d), {}, {}};
    s.archive = zip::testing::BuildArchive(name + ".xml", s.written.xml);
    // The length is that of the finished archive, so the URL is built last: a 1000-byte camera
    // archive gives "local:camera.zip;100000;3E8".
    s.url = "local:" + name + ".zip;" + Hex(kDescriptionAddress) + ";" + Hex(s.archive.size());
    return s;
  };
  const Served camera = serve(description, "camera");
  Served grabber;
  if (module != nullptr) grabber = serve(*module, "grabber");
  // A given url replaces only the announced text; the camera's archive is still written below. A
  // null last argument means there is no device-module description.
  add_device_(iface.c_str(), id.c_str(), (url.empty() ? camera.url : url).c_str(),
              module != nullptr ? grabber.url.c_str() : nullptr);
  for (const auto& [address, bytes] : camera.written.registers) WriteMemory(id, 0, address, bytes);
  WriteMemory(id, 0, kDescriptionAddress, camera.archive);
  if (module == nullptr) return;
  // Both archives lie at the same address and are kept apart by the module number: 0 for the
  // camera, 1 for the grabber.
  for (const auto& [address, bytes] : grabber.written.registers) WriteMemory(id, 1, address, bytes);
  WriteMemory(id, 1, kDescriptionAddress, grabber.archive);
}

void Producer::AddBareDevice(const std::string& iface, const std::string& id, const std::string& url) const {
  add_device_(iface.c_str(), id.c_str(), url.c_str(), nullptr);
}

void Producer::RemoveDevice(const std::string& id) const { remove_device_(id.c_str()); }

void Producer::WriteMemory(const std::string& id, int module, uint64_t address,
                           const std::vector<uint8_t>& bytes) const {
  write_memory_(id.c_str(), module, address, bytes.data(), bytes.size());
}

void Producer::SetFrame(const std::string& id, const std::vector<uint8_t>& frame, uint32_t period_ms) const {
  set_frame_(id.c_str(), frame.data(), frame.size(), period_ms);
}

void Producer::Fail(const std::string& entry, uint32_t skip, int32_t code) const {
  fail_(entry.c_str(), skip, code);
}
void Producer::Delay(const std::string& entry, uint32_t ms) const { delay_(entry.c_str(), ms); }
void Producer::PullCable(const std::string& id) const { pull_cable_(id.c_str()); }
void Producer::InjectEvent(const std::string& id, void* user_pointer) const { inject_(id.c_str(), user_pointer); }
void Producer::Oversize(bool on) const { oversize_(on ? 1 : 0); }
void Producer::ClearLog() const { clear_log_(); }

std::string Producer::Log() const {
  // The first call only asks for the length; the extra byte leaves room for a terminator.
  std::string text(log_(nullptr, 0) + 1, '\0');
  const size_t n = log_(text.data(), text.size());
  // Drops the terminator and copes with a log that changed between the calls: with 10 characters
  // at first and 15 reported now, the 10 that fit are kept.
  text.resize(std::min(n, text.size() - 1));
  return text;
}

std::vector<std::string> Producer::Calls(const std::string& entry) const {
  std::vector<std::string> out;
  std::istringstream lines(Log());
  // The added space stops longer names from matching: "Open" finds "Open" and "Open a", but not
  // "OpenAll a". rfind from position 0 tests only the start of the line.
  for (std::string line; std::getline(lines, line);)
    if (line == entry || line.rfind(entry + " ", 0) == 0) out.push_back(line);
  return out;
}

}  // namespace gentlsim
