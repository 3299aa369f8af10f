// The 10 MP cameras with the 16-bit-register sensor on the CCmos base whose speed level
// scales the sensor's pixel clock: 1148 (USB 2 twin 1149), C010 (D010) and 3010 (4010),
// one class over their rows. Three resolutions, 3584 x 2746 and 1792 x 1372 / 896 x 680
// binned or skipped as the bin/skip mode says; the readout window is always the whole
// frame of the resolution. The line length follows the resolution, the bin/skip mode and
// the record (USB 3 or its USB 2 twin); the speed level sets the PLL multiplier 0x0306
// (50 to 80 pixel clocks per microsecond) with streaming stopped around it. No chip id;
// the open resets the port. Firmware from revision 3 sends one byte after every frame;
// a still is the second of two frames read into one buffer.
//
// The rows differ in the exposure's floor of one line (1148), whether a doubled line
// length replaces the stored one (1148, 3010) or is only remembered as written (C010), the
// gain registers (1148: 0x305E; the others the four colour channels), and whether the
// stream writes around a clock change are looked at (1148).
//
// Not a row of CModelA010 (16-bit registers, same base): no region, the whole frame as
// window, the PLL multiplier set at once; 1237 is this sensor on the C2630 base.
//
// Threads: the camera object serialises open, start, stop and settings; ReadFrame runs on
// the grab thread and reads only the newer-firmware flag (atomic). The line-length
// fields are relaxed atomics: auto exposure runs on the pipeline thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/sensor_bases/ccmos.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

struct Row1148 {
  std::string_view label;
  bool min_one_line = false;         // an exposure is at least one line
  bool keeps_doubled_line = false;   // a doubled line length replaces the stored one
  bool channel_gains = false;        // four colour-channel gains (else one 0x305E)
  bool answers_stream_writes = false;  // the stream off/on writes of a clock change are looked at
};

const Row1148& RowCModel1148();  // records 1033, 1034
const Row1148& RowCModelC010();  // 1108, 1109
const Row1148& RowCModel3010();  // 1165, 1166

// ---- Arithmetic -------------------------------------------------------------------------

inline constexpr uint32_t kPresetLine1148 = 14880;

// Pixel clocks per microsecond of speed level 0-3 (above 3: level 3's).
uint32_t ClocksPerUs1148(uint16_t level);
// The PLL multiplier 0x0306 of level 0-3: 40, 48, 56, 64; 0 above (nothing written).
uint16_t ClockMultiplier1148(uint16_t level);

// An exposure in lines and the line length it runs at.
struct Shutter1148 {
  uint16_t lines = 0;
  uint32_t line = 0;
  friend bool operator==(const Shutter1148&, const Shutter1148&) = default;
};
// lines = (t x clk - 1010) / L, halved while above 0xFFFF with L doubled. A product
// below 1010 gives 0 lines (not a wrapped count of a near-maximal exposure); L = 0 gives
// 0 lines and no doubling; `min_one`: at least one line.
Shutter1148 ShutterOf1148(uint32_t time_us, uint16_t level, uint32_t line, bool min_one);

// The line length of resolution `index` (above 2: index 0's) by the bin/skip mode and
// the record: USB 2 8000, 4200, 2100 whatever the mode.
uint32_t LineLength1148(uint8_t index, bool skip, bool usb3);

// The 13 window pairs {register, value} of `index` (0-2), the grouped-parameter hold
// first and its release last.
std::array<uint16_t, 26> WindowRows1148(uint8_t index, bool skip);
// The gain pairs of `percent` (below 100 % counts as 100 %): 0x305E alone, or the four
// channel gains in the hold (camera 123B's rows).
std::vector<uint16_t> GainRows1148(const Row1148& row, uint16_t percent);
// The 25-pair start table.
std::span<const uint16_t> StartTable1148();

// ---- Driver -------------------------------------------------------------------------------

class CModel1148 : public CCmos, public PlUsb<CModel1148> {
 public:
  CModel1148(const Row1148& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1148() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT SetBinSkipMode(int32_t mode) override;

  // What tests read back.
  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t written_line_length() const { return m_written.load(std::memory_order_relaxed); }
  bool newer_firmware() const { return m_newer.load(std::memory_order_relaxed); }
  bool usb3() const;
  const Row1148& row() const { return m_row; }

 private:
  HRESULT WriteExposure(uint32_t time, uint16_t level);
  HRESULT SetLineLength();
  HRESULT SetResolutionWindow();
  HRESULT StillClock();
  bool Skipping() const { return m_skip.load(std::memory_order_relaxed) != 0; }

  const Row1148& m_row;
  int m_resolution_link = 0;
  std::atomic<uint32_t> m_line{kPresetLine1148};
  std::atomic<uint32_t> m_written{kPresetLine1148};
  std::atomic<bool> m_newer{false};
};

// One class over the three rows.
using CModelC010 = CModel1148;
using CModel3010 = CModel1148;

}  // namespace ostrel::models::cmos_b
