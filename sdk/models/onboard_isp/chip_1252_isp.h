// The colour cameras with on-camera processing on the 0x12xx sensors: Oc27 (4880 x 3720)
// and Oc29 (5200 x 3888) on the 0x1252 sensor of Ua25, and Oc26 on the square 0x1254
// sensor (3952 x 3952). All three have a full, a 2 x 2 and a 3 x 3 binned readout
// (index 0-2), keep the line length in 0x8000 and the frame length in 0x4000 / 0x5000,
// write the sensor through the camera's window (16-bit address, 8-bit data), set the
// processor up at the end of every start and end every frame in the 60-byte trailer
// (time stamp at 98.183 MHz, sequence number last), whatever the firmware.
//
// Oc27 and Oc29 run Ua25's start, still and stop lists, exposure and gain, with their own
// line lengths and camera-window offsets; their open takes only chip id 0x1252 and keeps
// the version word, which chooses the window constants. Oc26 has its own register map: a
// region whose column is counted from the sensor's right edge, a frame length that
// follows the window height, and a conversion-gain switch that rewrites sensor tables at
// index 0; it reads no version word at open (the version query reads it anew).
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: line
// length and window height are relaxed atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/onboard_isp/onboard_isp.h"
#include "models/uncooled_a/chip_1200.h"
#include "models/uncooled_a/uncooled_a_common.h"

namespace ostrel::models::onboard_isp {

inline constexpr uint16_t kChipId1254 = 0x1254;
inline constexpr uint32_t kInitialLine1252 = 1000;
inline constexpr uint32_t kInitialWindowHeight1254 = 3954;

// The 0x1254 camera's open: the chip id at 0xFFFF, then the version byte; no version word,
// the open answers 0. (The 0x1252 cameras open with the standard form, kOpenUsbIsp.)
inline constexpr const OpenForm& kOpenUsb1254 = kOpenUsbIspNoVersion;

enum class Sensor12xx : uint8_t {
  k1252,  // Ua25's sensor and lists
  k1254,  // the square sensor with its own map
};

// A line length at 8 bits and in high depth; a deep value of 0 is twice the 8-bit one.
struct LineCell {
  uint16_t bits8 = 0;
  uint16_t deep = 0;
};
// [level][index 0-2]; levels past the table take its last row, indices past 2 index 0.
struct LineTable12xx {
  std::span<const std::array<LineCell, 3>> usb3;
  std::span<const std::array<LineCell, 3>> usb2;
};

struct Row12xx {
  FrameRow frame{};
  ProcessorRow processor{};
  Sensor12xx sensor = Sensor12xx::k1252;
  LineTable12xx lines{};
  uncooled_a::WindowTable1252 window{};  // the 0x1252 cameras' window offsets
};

extern const Row12xx kOc26;
extern const Row12xx kOc27;
extern const Row12xx kOc29;

// ---- Arithmetic -----------------------------------------------------------------------

// The row's line length of `level` at `index` on a USB 3 or other link and depth.
uint32_t LineLength12xx(const LineTable12xx& table, uint16_t level, bool usb3, uint8_t index, bool deep);

// Oc26: lines = (t x 36 + L / 2) / L in 64 bits (1 for L 0, past 32 bits, or 0), counted
// back from V0 = window height + 32 with margin 2.
uncooled_a::ShutterTiming Exposure1254(uint32_t time_us, uint32_t line_length, uint32_t window_height);

// Oc26's shutter at sensor 0x0207 / 0x0208 (low byte, bits 8-11), then the frame length
// at 0x4000 / 0x5000.
HwList ExposureList1254(const uncooled_a::ShutterTiming& timing);

// Oc26's gain code 4095 - 409500 / g (gains below 100 % taken as 100 %), twice: sensor
// 0x0275 / 0x0276 and 0x0277 / 0x0278 (low byte, bits 8-11).
HwList GainList1254(uint32_t gain_percent);

// Oc26's window of a `w` x `h` region at column `x` (from the right edge) and row `y`:
// the sensor's vertical start and rows to read by index, then the camera's 0xA200 = w / 4,
// 0xA400 = h and the offsets 0xA600 / 0xA800.
HwList WindowList1254(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// Oc26's region rule: columns on 4, rows on 2, at least 32 x 32 inside the index's frame.
RoiRect AlignRoi1254(const RoiRect& rect, uint32_t width, uint32_t height);

// Oc26's readout table of `index` (indices past 2 read out as index 0) and its
// conversion-gain table (high or low).
std::span<const ListTriple> ReadoutTable1254(uint8_t index);
std::span<const ListTriple> ConversionGainTable1254(bool high);

// ---- Driver ----------------------------------------------------------------------------

class COc12xx : public uncooled_a::UncooledModel<COc12xx>, public StepHooks {
 public:
  COc12xx(const Row12xx& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc12xx() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t level) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The index's readout mode and window, then the speed again.
  HRESULT WriteReadoutMode();
  // Oc26: the window (its height kept for the exposure), then the speed again.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row12xx& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  bool Square() const { return m_row.sensor == Sensor12xx::k1254; }
  // The index's resolution from the record (index 0's past the table).
  const OstrelResolution& Size(uint8_t index) const;
  // Oc26 at index 0: the conversion-gain table of `high`; elsewhere nothing.
  HRESULT WriteConversionGainTable(bool high);
  HRESULT IspSetup();

  const Row12xx& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine1252};
  std::atomic<uint32_t> m_window_h{kInitialWindowHeight1254};
};

}  // namespace ostrel::models::onboard_isp
