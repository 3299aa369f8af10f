// Test side of the simulated producer: loads a .cti copy with dlopen, binds its
// GentlSim_* controls, hands it the host's clock-aware events (so its waits run on
// the test's clock) and places camera descriptions in a device's register space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gentlsim/gentlsim_control.h"
#include "pcisim/description_writer.h"

namespace gentlsim {

// Where a device's zipped description lies in its register space.
inline constexpr uint64_t kDescriptionAddress = 0x100000;

// The build paths of the two producers (compile definitions of the tests).
std::string ProducerPath();
std::string ProducerWithoutQueuePath();

// Copies `source` to `folder`/`name` (a copy, not a link: one file opened twice gives
// one handle) unless an up-to-date copy exists, and answers its path.
std::string CopyProducer(const std::string& source, const std::string& folder, const std::string& name);

class Producer {
 public:
  // Opens `path` (RTLD_NOW | RTLD_LOCAL), binds the controls, resets the module and
  // installs the host's events. Aborts the test program when a control is missing.
  explicit Producer(const std::string& path);
  ~Producer();
  Producer(const Producer&) = delete;
  Producer& operator=(const Producer&) = delete;

  void AddInterface(const std::string& id, const std::string& tl_type) const;
  // A device serving `description` zipped at kDescriptionAddress under the URL
  // "local:<name>.zip;<address>;<length>" (or `url` when given), with the register
  // contents the description needs.
  void AddDevice(const std::string& iface, const std::string& id, const pcisim::CameraDescription& description,
                 const std::string& url = {}) const;
  // The same with a device-module description (a frame grabber's own).
  void AddFrameGrabberDevice(const std::string& iface, const std::string& id,
                             const pcisim::CameraDescription& description) const;
  // A device whose URL is `url` and whose memory is left empty.
  void AddBareDevice(const std::string& iface, const std::string& id, const std::string& url) const;
  void RemoveDevice(const std::string& id) const;
  void WriteMemory(const std::string& id, int module, uint64_t address, const std::vector<uint8_t>& bytes) const;
  void SetFrame(const std::string& id, const std::vector<uint8_t>& frame, uint32_t period_ms) const;
  void Fail(const std::string& entry, uint32_t skip, int32_t code) const;
  void Delay(const std::string& entry, uint32_t ms) const;
  void PullCable(const std::string& id) const;
  void InjectEvent(const std::string& id, void* user_pointer) const;
  void Oversize(bool on) const;
  std::string Log() const;
  // Lines of the log that begin with `entry` followed by a space or the line end.
  std::vector<std::string> Calls(const std::string& entry) const;
  void ClearLog() const;


 private:
  void AddDescribedDevice(const std::string& iface, const std::string& id,
                          const pcisim::CameraDescription& description, const std::string& url,
                          const pcisim::CameraDescription* module) const;

  void* handle_ = nullptr;
  GentlSimSetHostFn set_host_ = nullptr;
  GentlSimResetFn reset_ = nullptr;
  GentlSimAddInterfaceFn add_interface_ = nullptr;
  GentlSimAddDeviceFn add_device_ = nullptr;
  GentlSimRemoveDeviceFn remove_device_ = nullptr;
  GentlSimWriteMemoryFn write_memory_ = nullptr;
  GentlSimSetFrameFn set_frame_ = nullptr;
  GentlSimFailFn fail_ = nullptr;
  GentlSimDelayFn delay_ = nullptr;
  GentlSimPullCableFn pull_cable_ = nullptr;
  GentlSimInjectEventFn inject_ = nullptr;
  GentlSimOversizeFn oversize_ = nullptr;
  GentlSimLogFn log_ = nullptr;
  GentlSimClearLogFn clear_log_ = nullptr;
};

}  // namespace gentlsim
