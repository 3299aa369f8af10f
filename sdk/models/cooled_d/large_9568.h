// The cooled 9568 x 6380 cameras on the second FPGA register map of the large-sensor
// design (chip id 0x1291 at 0xFFFF, 72 clock ticks a microsecond), one sensor: CCooledD12
// over two rows, kD12 (colour) and kD13 (monochrome). The FPGA hosts the sensor (its 8-bit
// registers behind 0x1000 + page), takes register lists as {register, value} pairs
// (request 0xDA), gates the stream at 0x0A00 and counts the frame in 0x4000 / 0x5000
// lines of 0x8000 ticks. Four readouts (full, 2 x 2, 3 x 3, 9 x 9) with seven readout
// tables; the full readout crops in the sensor and takes a line period that follows
// the window's width. The colour camera keeps a ring of frames in its memory; the
// monochrome one sends frames straight through and adds camera-side gamma, a black
// level, a humidity and temperature sensor in the chamber, an uptime counter and a
// low-power path for long triggered exposures.
//
// The arithmetic is free functions answering register lists; the class is the group-C
// frame (trigger block, stop form 7, still form 15) over the row.
//
// Not a row of CCooledD11 (the same second map and SecondMapModel): each readout table
// goes as one bulk pair request and the full readout crops in the sensor with a line
// period that follows the window's width, over four readouts and seven tables, where D11
// writes its three readouts pair by pair, halves its exposure clock in low noise and
// counts a region's horizontal start from the right edge.
//
// Threads: as GroupCModel.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "base/usb/cusb.h"

#include "models/cooled_d/large_sensor.h"
#include "models/cooled_d/second_map.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_d {

inline constexpr uint32_t kWidth9568 = 9568;
inline constexpr uint32_t kHeight9568 = 6380;
inline constexpr std::array<uint32_t, 4> kWidths9568 = {9568, 4784, 3184, 1040};
inline constexpr std::array<uint32_t, 4> kHeights9568 = {6380, 3190, 2124, 706};

// The readout tables of one camera as {register, value} words: the full readout by
// depth and low noise, then the 2 x 2, 3 x 3 and 9 x 9 readouts.
struct Modes9568 {
  std::span<const uint16_t> full_deep, full_8, full_deep_low_noise, full_8_low_noise;
  std::span<const uint16_t> bin2, bin3, bin9;
};

// The window constants of a binned readout: 0xA600 = (x + column_bias) / 4 and the mode
// constant 0xA800.
struct Window9568 {
  uint16_t column_bias = 0;
  uint16_t mode = 0;
};

struct Sensor9568Row {
  FrameRow frame{};
  bool mono = false;  // kD13: no ring, gamma, black level, chamber sensor, uptime
  std::array<Window9568, 4> window{};  // [0] unused: the full readout's are below
  uint16_t full_start = 6;             // 0xA600 in the full readout
  uint16_t full_mode = 0x2E, full_mode_low_noise = 0x2C;
  bool bin9_rows_by_version = true;  // the 9 x 9 readout's first row moved from FPGA 0x0200 on
  int32_t min_width = 128;           // the narrowest region
  const Modes9568* modes = nullptr;
};

extern const Sensor9568Row kD12;
extern const Sensor9568Row kD13;

// ---- Arithmetic -----------------------------------------------------------------------

// The readout table of an index by depth and low noise and the value of 0x2000 that goes
// with it (any index past 3 is the full readout).
struct Mode9568 {
  uint16_t readout = 0;
  std::span<const uint16_t> table;
};
Mode9568 ModeOf9568(const Sensor9568Row& row, uint8_t index, bool deep, bool low_noise);

// The window of w x h at (x, y) in readout `index` (16 bits each): the binned readouts
// place rows only (10 pairs), the full readout also crops columns in the sensor (14
// pairs); then 0xA200-0xA800.
HwList WindowList9568(const Sensor9568Row& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                      bool low_noise, uint16_t fpga_version);

// The line period of a speed on a link in a readout: the table's value, and in the full
// readout that value scaled by the window's share of the sensor's width plus 48, never
// below the floor of the depth and low noise. Low noise selects its own value only at
// high depth.
uint32_t LineLengthOf9568(uint16_t speed, bool usb3, uint8_t index, bool deep, bool low_noise, uint32_t width);

// What the exposure computes (lines e, frame length F, shutter S, the tick count and the
// frame less 300 ms, modulo 2^64 as the camera takes it) in the window's timing: F is the
// window's height + 60; the 2 x 2 readout and the full readout with low noise count the
// shutter in whole lines (e at least 1, S = F - e, an exposure reaching F - 1 stretches F
// to e + 1 with S = 3), the others in pairs (e at least 2, S = (F - e) / 2, stretched to
// e + 2); F stays at 0xFFFFFFFD at most; a line period of 0 gives no lines.
struct Timing9568 {
  uint32_t line_length = 0;
  uint32_t window_height = 0;
  uint8_t index = 0;
  bool low_noise = false;
};
SecondMapExposure ExposureOf9568(uint32_t time_us, const Timing9568& t);

// The region rule: left down and right up to 16 columns, rows as asked; all zero is the
// whole readout; a region narrower than the row's minimum or lower than 32 grows away
// from the nearer edge.
RoiRect AlignRoi9568(const Sensor9568Row& row, const RoiRect& in, uint32_t width, uint32_t height);

// The capability word of the camera's own (the library adds the common bits): the colour
// camera 0x30000003 and, with record flag 0x40000, 0x2C below FPGA 0x0200 or 0x04 from it;
// the monochrome one 0x3020102B up to FPGA 0x0103, 0x3000102B after, and the uptime bit
// 0x4000000 from FPGA 0x0106.
uint32_t Caps9568(const Sensor9568Row& row, bool record_flag_40000, uint16_t fpga_version);

// The chamber sensor's answer of six bytes: temperature word in bytes 0-1, humidity word
// in bytes 3-4 (bytes 2 and 5 are its check bytes). Answers (humidity in 0.1 % << 16) |
// (temperature in 0.1 degC & 0xFFFF).
int32_t ChamberHTOf(std::span<const uint8_t, 6> answer);
// The uptime of the counter words 0x1F05-0x1F08 (most significant first): the count
// over 50000, low 32 bits.
uint32_t UptimeOf(std::span<const uint16_t, 4> words);

// ---- Driver ------------------------------------------------------------------------------

// One readout table as one bulk pair request: 1 when it went out, else the failure (the
// full-readout writers' answer, which callers elsewhere in the library rely on).
HRESULT WriteModeTable9568(CUsb* usb, std::span<const uint16_t> table);

// Both cameras, one class over their rows.
class CCooledD12 : public SecondMapModel<CCooledD12> {
 public:
  static constexpr uint32_t kCaps = 0;  // the row's word, added in GetCaps

  CCooledD12(const Sensor9568Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledD12() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  // The frame memory (ring or transfer layout) for the window, then the line period and
  // 0xEC28 = 3000; the first failure.
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  // The readout table again in the full readout, the depth, the speed again.
  void SetHighBitDepth(bool deep) override;
  // In the full readout: its table for the depth and low noise, the speed again; the first
  // failure is answered.
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetConversionGain(int32_t gain) override;
  // The monochrome camera's black level in page 0 0x40-0x43; the colour one has none.
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT IspSetGamma(const uint16_t* curve, uint8_t bit_depth) override;
  // The colour camera's ring count at 0xE200 (by FPGA version); the monochrome camera,
  // without a ring, the early flag 0xB000 = mode.
  HRESULT SetRealtime(uint8_t mode) override;
  // The monochrome camera's chamber sensor (humidity << 16 | temperature, 0.1 units); a
  // failed or short read answers its failure and leaves `value`.
  HRESULT GetChamberHT(int32_t* value) override;
  // The monochrome camera's uptime counter 0x1F05-0x1F08 in seconds; a failed read
  // answers it and leaves `seconds`.
  HRESULT GetUptime(uint32_t* seconds) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  // The wake-up list (0x0300 = 1, 100 ms, black level 0, the sensor out of standby, 0xBF00)
  // ending at its first failure, the colour camera's image processor, the depth, the
  // readout table, 10 ms, the monochrome camera's gamma, 0xBE00 = 14; the first failure.
  HRESULT InitSensor();

  // ---- Model routines --------------------------------------------------------------------
  HRESULT ResolutionRoutine();
  // 0x2000 and the readout's table (not checked), then its whole window; the window's
  // result.
  HRESULT WriteModeTable();
  // The frame memory, the window rows (not checked), then the speed again; the speed's
  // result.
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // On: the gate stopped, the flush, the engine; off: the sensor running, the long
  // exposure state cleared, the flush, the gate open, the engine off. Each step only
  // after the one before it.
  HRESULT ApplyTriggerEnable(bool on);

  // The four full-readout table writers, for the cameras of the library that drive the
  // same sensor: each sends the row's table as one bulk pair request and answers 1, or
  // the failure; none writes the readout mode 0x2000 or the window (the caller does).
  HRESULT WriteFullModeTableHighDepth() { return WriteModeTable9568(this, m_row.modes->full_deep); }
  HRESULT WriteFullModeTableLowDepth() { return WriteModeTable9568(this, m_row.modes->full_8); }
  HRESULT WriteFullModeTableHighDepthLowNoise() {
    return WriteModeTable9568(this, m_row.modes->full_deep_low_noise);
  }
  HRESULT WriteFullModeTableLowDepthLowNoise() {
    return WriteModeTable9568(this, m_row.modes->full_8_low_noise);
  }

  const Sensor9568Row& row() const { return m_row; }

 private:
  uint8_t Index() const { return uint8_t(m_resolution); }
  Timing9568 Timing() const;
  // The single frame held in the sensor's long-exposure state until it was triggered.
  HRESULT LongSingleFrame();
  bool LongSingleFrameAsked();

  const Sensor9568Row& m_row;
};

}  // namespace ostrel::models::cooled_d
