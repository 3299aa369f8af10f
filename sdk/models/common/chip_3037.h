// The uncooled 3072 x 2048 cameras whose sensor answers 7 in its register 0x3037 once
// out of reset, reached only on its own 16-bit I2C addresses: Ua17 (monochrome) and
// Ua19 (colour) keep frame and line length in the sensor and switch its readout mode
// for a still; Ua34 (monochrome) and Ua35 (colour) keep them in the FPGA (0x4000 /
// 0x5000, 0x8000), write only the shutter to the sensor and count frames in 0x0A00 for
// software and external triggering. The full frame or the 2 x 2 binned frame by
// resolution index; no window: the frame size follows from the index alone.
//
// The open checks nothing of the sensor; every start resets it and waits up to 2 s for
// its ready value before the first sensor write.
//
// Not a row of CUa12 (ua12.h), the other sensor on its own addresses with the 2 s wait at
// start: each start resets this sensor first, its index 1 bins, and the FPGA members keep
// frame and line length in the camera and count triggered frames; Ua12 has neither.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed: the line
// length is a relaxed atomic, read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/open_form.h"
#include "models/frame/step_list.h"

namespace ostrel::models::uncooled_a {

// The open of the cameras that identify their sensor at start (or never): the USB open
// and nothing else.
inline constexpr OpenForm kOpenUsbNoId{.source = ChipSource::kNone, .result = OpenResult::kZero};

// The sensor's identification at start: `reg` must read `value` (over bReadSonyI2C),
// read every `pause_ms`, given up with 0x8007001F and one time-out line once more than
// `limit_ms` have passed since the first read.
struct SensorIdRead {
  uint16_t reg;
  uint8_t value;
};
struct SensorIdPoll {
  std::span<const SensorIdRead> ids;
  uint32_t limit_ms = 2000;
  uint32_t pause_ms = 30;
};
// Reads every register of `poll` per round until all match. A failed read keeps the
// register's previous value (0 before the first). The time-out line names the values
// last read: "InitSensor: chipid timeout, chipid = 0x%04hx" for one register, the
// bracketed pair for two.
HRESULT AwaitSensorId(CUsb& usb, const SensorIdPoll& poll);

// The version word of the boards that read it at every call: 0xFEFF.
HRESULT ReadVersionWordFeff(CUsb& usb, uint16_t* version);

inline constexpr SensorIdRead kSensorReady3037[] = {{0x3037, 7}};
inline constexpr SensorIdPoll kSensorPoll3037{.ids = kSensorReady3037};

enum class Model3037 : uint8_t { kUa17, kUa19, kUa34, kUa35 };

// What sets the members apart.
struct Row3037 {
  FrameRow frame{};
  Model3037 model = Model3037::kUa17;
  // Line lengths [level 0-2]: USB 3 full frame high depth, USB 3 full frame 8 bits,
  // USB 3 binned, USB 2 full frame, USB 2 binned; any other level `other_level`.
  std::array<std::array<uint16_t, 5>, 3> lines{};
  uint16_t other_level = 0;
  // The FPGA members' clock of the binned frame (31.169 at index 0).
  double binned_clock = 0;
};

extern const Row3037 kUa17;
extern const Row3037 kUa19;
extern const Row3037 kUa34;
extern const Row3037 kUa35;

inline constexpr uint32_t kInitialLine3037 = 3360;
inline constexpr double kSensorClock3037 = 54.6;  // Ua17, Ua19: t x 54.6 / ((r + 1) x L)
inline constexpr double kFpgaClock3037 = 31.169;  // Ua34, Ua35 at index 0
inline constexpr uint16_t kFrames3037 = 0x0A00;   // 0 stops, 0xFFFF runs, n frames

constexpr bool FpgaTiming3037(Model3037 m) { return m == Model3037::kUa34 || m == Model3037::kUa35; }
// Ua19 reads binned at index 1 only; the others at any index but 0.
constexpr bool Binned3037(Model3037 m, uint8_t index) { return m == Model3037::kUa19 ? index == 1 : index != 0; }

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure of the member at index `index`: lines from t and L (a line length of 0
// counts as 0 lines, then 1), doubled at index 1, counted back from 2145 (2520 at index
// 1) with margin 8; the frame length capped at 0x1FFFF on the sensor members and at
// 32 bits on the FPGA members.
ShutterTiming Exposure3037(Model3037 model, uint32_t time_us, uint32_t line_length, uint8_t index,
                           double binned_clock);
// Ua17, Ua19: the eight pairs of frame length and shutter inside the hold 0x3007.
HwList SensorTimingList3037(const ShutterTiming& timing);
// Ua34, Ua35: the shutter's three pairs and the hold's release.
HwList ShutterList3037(uint32_t shutter);

// The line length of a speed level, doubled on a USB 2 record in high depth.
uint32_t LineLength3037(const Row3037& row, uint16_t level, bool usb3, uint8_t index, bool deep);

// ---- Driver ----------------------------------------------------------------------------

class CUa3037 : public UncooledModel<CUa3037>, public StepHooks {
 public:
  CUa3037(const Row3037& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa3037() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The FPGA members' frame count: 0x0A00 = 0 (its failure answered), 10 ms, then n.
  HRESULT TriggerFrames(uint16_t count);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row3037& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint8_t index() const { return uint8_t(m_resolution_link); }

 private:
  bool Fpga() const { return FpgaTiming3037(m_row.model); }
  bool Binned() const { return Binned3037(m_row.model, index()); }
  HRESULT ApplyExposure(uint32_t time);
  void WriteReadoutMode();
  HRESULT WriteModeLists(bool still);

  const Row3037& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine3037};
  // Set once the sensor answered its ready value at start, cleared at stop: a sensor
  // that never answered is not written by the stop.
  bool m_identified = false;
};

}  // namespace ostrel::models::uncooled_a
