// One simulated camera: the device side of the control protocol, driven by its
// Profile, with a trace of decoded operations and fault injection.
//
// It learns the per-open token from the open-time check, descrambles register
// traffic with the key of protocol_constants.h, keeps register spaces, the EEPROM and
// the defect storage, and answers reads through the profile's responders.
//
// Lock: `mutex_` guards all device state; it is never held while the device waits
// (camera-side waits of bulk lists, blocking bulk reads).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "camsim/op_trace.h"
#include "camsim/sim_accessories.h"
#include "camsim/sim_fpga_spi.h"
#include "camsim/sim_st4_port.h"
#include "camsim/profile.h"
#include "usb/protocol_constants.h"
#include "usb/simulator_backend.h"

namespace camsim {

// Faults the next requests meet. Counters count down per control request.
struct Faults {
  uint32_t timeout_next = 0;   // the next n control requests get no answer
  uint32_t stall_next = 0;     // the next n control requests stall
  uint32_t stall_after = 0;    // ... once this many further requests were answered
  int32_t stall_request = -1;  // every request with this code stalls
  bool never_ready = false;    // the open-time check never answers ready
  bool wrong_challenge = false;
  bool hostile = false;        // IN requests answer random lengths and bytes
  uint32_t hostile_seed = 1;
};

// Serves the frame endpoint; frame streaming plugs in here. Called on the pipe's
// worker thread; must end with kCancelled soon after `cancel` is set.
using FrameSource = std::function<usb::SimResult(uint8_t* data, uint32_t length, uint32_t& transferred,
                                                 win::Event& cancel)>;

class SimEfLens;

class SimCamera final : public usb::SimulatedDevice {
 public:
  explicit SimCamera(const Profile& profile);

  const Profile& profile() const { return profile_; }
  OpTrace& trace() { return trace_; }

  void SetFaults(const Faults& faults);
  void SetTemperatureEighths(int32_t eighths);
  // The token learnt from the last open-time check.
  uint16_t Token() const;
  // Register state as the device holds it.
  uint32_t Register(Space space, uint32_t address) const;
  // Whether the host (or the camera's own answers) ever set the register.
  bool HoldsRegister(Space space, uint32_t address) const;
  std::vector<uint8_t> Eeprom() const;
  std::vector<uint8_t> DefectStorage() const;
  // Queues bytes on the event endpoint.
  void PushEvent(std::vector<uint8_t> bytes);
  // Puts an EF lens behind the camera's lens-interface registers (register or FPGA space:
  // 0x3001-0x3034 written, 0x3100-0x311A read); its device events go to the event
  // pipe. The lens must outlive the camera's use; null detaches it.
  void AttachLens(SimEfLens* lens);
  void SetFrameSource(FrameSource source);
  // Called with every operation a control request added to the trace, after the
  // request was handled, on the requesting thread, without the camera's lock held
  // (the frame stream steers itself by them).
  void SetOpObserver(std::function<void(const Op&)> observer);
  // Requests the device did not know (each also in the trace as kUnknown).
  uint32_t UnknownRequests() const;
  // The pulses the guide port took (profiles with `st4_port`), in order.
  std::vector<SimSt4Port::Pulse> St4Pulses() const;
  // Runs `use` on the FPGA's SPI bridge (profiles with `fpga_spi`) under the camera's
  // lock: tests set its answers and faults and read what it was sent.
  void WithFpgaSpi(const std::function<void(SimFpgaSpi&)>& use);
  // The same for the focuser behind the FPGA registers (profiles with `focuser`).
  void WithFocuser(const std::function<void(SimFocuser&)>& use);
  void WithFilterWheel(const std::function<void(SimFilterWheel&)>& use);

  // ---- On-sensor controller (profiles with `controller`) ----
  // A controller variable as the camera holds it (0 before any write).
  uint16_t ControllerVariable(uint16_t variable) const;
  // ---- end of the on-sensor controller ----

  usb::DeviceDescriptor Descriptor() const override;
  usb::SimResult Control(const usb::ControlSetup& setup, uint8_t* data, uint32_t length,
                         uint32_t& transferred) override;
  // The same, handing back the operations the request added (a personality in front
  // of the camera reacts to the decoded register writes).
  usb::SimResult Control(const usb::ControlSetup& setup, uint8_t* data, uint32_t length, uint32_t& transferred,
                         std::vector<Op>& ops);
  usb::SimResult BulkIn(uint8_t pipe, uint8_t* data, uint32_t length, uint32_t& transferred,
                        win::Event& cancel) override;
  usb::SimResult BulkOut(uint8_t pipe, const uint8_t* data, uint32_t length, uint32_t& transferred) override;
  void OnBusReset() override;

 private:
  SimEfLens* lens_ = nullptr;  // guarded by mutex_
  SimSt4Port st4_;             // guarded by mutex_; used when the profile has the port
  SimFpgaSpi fpga_spi_;        // guarded by mutex_; used when the profile has the bridge
  SimFocuser focuser_;         // guarded by mutex_; used when the profile has the focuser
  SimFilterWheel wheel_;       // guarded by mutex_; used when the profile has the wheel
  using Key = std::pair<Space, uint32_t>;
  struct Reply {
    usb::SimResult result = usb::SimResult::kOk;
    uint32_t transferred = 0;
    uint32_t wait_ms = 0;  // camera-side waits, served after the lock is released
  };

  // Requests 0x81 (IN, state) and 0x82-0x86 (OUT, pulse) on the guide port; a wrong
  // direction or a refused pulse stalls.
  Reply St4Locked(const usb::ControlSetup& setup, uint8_t* data, uint32_t length);
  // Requests 0x31-0x35 on the FPGA's SPI bridge; a refused request stalls.
  Reply FpgaSpiLocked(const usb::ControlSetup& setup, uint8_t* data, uint32_t length);
  // Adds to the trace and to the operations of the request being handled.
  void AddOp(const Op& op);
  usb::SimResult ControlTraced(const usb::ControlSetup& setup, uint8_t* data, uint32_t length,
                               uint32_t& transferred);
  Reply HandleLocked(const usb::ControlSetup& setup, uint8_t* data, uint32_t length);
  // Applies the faults due for this request; true when they decided the reply.
  bool FaultLocked(const usb::ControlSetup& setup, uint8_t* data, uint32_t length, Reply& reply);
  void LogRequestLocked(const usb::ControlSetup& setup, uint32_t length);
  Reply BulkList(const usb::ControlSetup& setup, const uint8_t* data, uint32_t length);
  uint16_t KeyLocked() const;
  void WriteLocked(Space space, uint32_t address, uint32_t value, uint8_t request, bool legacy_form);
  // The profile's write rules for a write the camera took (plain or a CCD 32-bit pair).
  void ApplyWriteRulesLocked(Space space, uint32_t address, uint32_t value);
  uint32_t ReadLocked(Space space, uint32_t address, uint8_t request);
  void SensorWindowWriteLocked(uint16_t index, uint16_t value, uint8_t request, bool legacy_form);
  Reply StorageLocked(bool eeprom, bool in, uint32_t address, uint8_t* data, uint32_t length);
  Reply UnknownLocked(const usb::ControlSetup& setup, uint32_t length);

  const Profile profile_;  // a copy: tests plug profiles they edited in a local
  OpTrace trace_;
  mutable std::mutex mutex_;
  Faults faults_;
  std::mt19937 hostile_random_;
  uint16_t token_ = 0;
  uint64_t first_check_ns_ = 0;
  bool checking_ = false;
  bool have_challenge_ = false;
  usb::protocol::Block16 challenge_answer_{};
  std::map<Key, uint32_t> registers_;
  std::map<Key, size_t> sequence_positions_;
  std::vector<uint8_t> eeprom_;
  std::vector<uint8_t> defect_;
  int32_t temperature_eighths_;
  uint32_t unknown_ = 0;
  // CCD base: the last plain 0x0D as sent, until the next request shows whether it
  // was the high half of a 32-bit write.
  std::optional<std::pair<uint16_t, uint16_t>> pending_fpga_;
  // Sensor window kPair: the low address byte and value of the first half.
  std::optional<std::pair<uint8_t, uint16_t>> pair_low_;
  std::vector<uint8_t> uart_;
  std::deque<std::vector<uint8_t>> events_;
  win::Event event_ready_{win::Event::ResetMode::kAuto};
  FrameSource frame_source_;
  std::function<void(const Op&)> op_observer_;

  // ---- On-sensor controller (profiles with `controller`) ----
  // The variable the page and address registers select now; none while another page is
  // selected.
  std::optional<uint16_t> ControllerSelectionLocked() const;
  // A camera-register write that reaches the controller: stores the selected variable
  // and follows a command.
  void ControllerWriteLocked(uint32_t address, uint32_t value);
  std::map<uint16_t, uint16_t> controller_variables_;  // guarded by mutex_
  // ---- end of the on-sensor controller ----
};

}  // namespace camsim
