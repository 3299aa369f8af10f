// The simulator back end: devices implemented in-process (platform/camsim) and
// reached through the same Device operations as real ones.
//
// A simulated device answers one transfer at a time through SimulatedDevice; this
// back end adds what the bus and the host controller would: enumeration with device
// paths and kernel-driver names, exclusive opens, pipe policies and time-outs,
// asynchronous bulk reads completing in order on one worker thread per pipe, abort,
// unplug and re-plug.
//
// Lock order: the back end's mutex, then a pipe's mutex, then the dispatcher mutex of
// the clock (event and condition-variable waits). No lock is held while a simulated
// device runs.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "usb/usb_device.h"

namespace usb {

// What the simulated device answers for one transfer.
enum class SimResult {
  kOk,
  kStall,      // STALL handshake
  kTimeout,    // no answer: the host's transfer time-out runs out
  kGone,       // the device dropped off the bus
  kCancelled,  // a blocking bulk read saw its cancel event
};

// The device side of a simulated USB device. Called from any thread, one call at a
// time per pipe; implementations guard their own state.
class SimulatedDevice {
 public:
  virtual ~SimulatedDevice() = default;
  virtual DeviceDescriptor Descriptor() const = 0;
  // A control transfer on the default pipe; `data` holds `length` bytes.
  virtual SimResult Control(const ControlSetup& setup, uint8_t* data, uint32_t length,
                            uint32_t& transferred) = 0;
  // A bulk or interrupt IN transfer of at most `length` bytes. May block until data
  // is there; must end with kCancelled soon after `cancel` is signalled.
  virtual SimResult BulkIn(uint8_t pipe, uint8_t* data, uint32_t length, uint32_t& transferred,
                           win::Event& cancel) = 0;
  virtual SimResult BulkOut(uint8_t pipe, const uint8_t* data, uint32_t length,
                            uint32_t& transferred) = 0;
  // Kernel-driver road: the driver's view of the interface.
  virtual uint8_t AlternateSetting() const { return alternate_setting_; }
  virtual void SelectAlternateSetting(uint8_t setting) { alternate_setting_ = setting; }
  // Port reset or re-plug: the device starts over (protocol state forgotten).
  virtual void OnBusReset() {}

 private:
  uint8_t alternate_setting_ = 0;
};

class SimulatorBackend final : public Backend {
 public:
  // A transfer the simulated device never answers ends after the pipe's time-out;
  // with no time-out set it ends after this many ms (a real host would wait forever,
  // a test must not).
  static constexpr uint32_t kNoTimeoutCapMs = 10000;

  SimulatorBackend();
  ~SimulatorBackend() override;
  SimulatorBackend(const SimulatorBackend&) = delete;
  SimulatorBackend& operator=(const SimulatorBackend&) = delete;

  // Plugs `device` in and answers its device path (without the class tail). The
  // instance part is "sim<n>", n counting plugs of this back end; the kernel-driver
  // name is "<n>-<pid>".
  std::string Plug(std::shared_ptr<SimulatedDevice> device);
  // Removes the device: its open handle answers ERROR_GEN_FAILURE from now on and
  // its reads in flight complete with it. False when no such device is present.
  bool Unplug(const std::string& path);
  // Plugs it back in under the same path (after Unplug or as a Replug).
  bool PlugBack(const std::string& path);

  std::vector<DeviceInfo> Enumerate(uint16_t vendor_id) override;
  uint32_t Open(const std::string& path, std::unique_ptr<Device>& out) override;
  uint32_t Replug(const std::string& path) override;

  struct Slot;
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace usb
