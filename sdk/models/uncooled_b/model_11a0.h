// CModel11A0 (monochrome), CModel11A2 (colour) and CModel1112 (colour, the older form of
// the same driver): the 5440 x 3648 sensor of 8-bit registers in pages behind the first
// camera board, whose FPGA answers chip id 0x183A at 0xFFFF. Every sensor byte goes
// through the FPGA's window: register 0x1000 + page, value address << 8 | data. The
// FPGA holds the sample depth (0x0200), the frame count (0x0A00: 0 stops, n frames,
// 0xFFFF runs), the fan (0x0C00), the readout mode (0x2000 = resolution index), the
// frame length in lines (0x4000 high, 0x5000 low word), the line length (0x8000) and
// the output window (0xA200 width, 0xA400 lines, 0xA600 left, 0xA800 top).
//
// 11A0 and 11A2 run four readouts (full, the 4080 x 2160 window, 2 x 2 and 3 x 3
// binned), program a region through the output window and the sensor's row crop,
// restart the whole sensor for a new depth and read the board thermometer; they differ
// only in the fixed top row of the 8-bit full window (0x29 and 0x28). 1112 runs the
// three readouts of the speed-level 0x183A cameras and takes their start-up, readout
// tables, still switch and stop as they stand (uncooled_a/chip_183a.h); it keeps the
// whole window of each readout.
//
// The second board of this sensor (chip id 0x183C) programs the same sensor: its driver
// takes the start-up table, the run-control table, the readout-mode words, the gain
// code, the exposure rule and the window words from the functions and tables below.
//
// Not a row of CModel11EC (same sensor on the second board): the speed-level sensors'
// exposure rule (chip_183a.h), 1112's still switch and readouts, and none of the second
// board's transfer blocks, trigger flush or long exposure.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/chip_183a.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_b {

// ---- What both boards of the sensor share ---------------------------------------------------

// FPGA registers of the first board (the second keeps them and adds its transfer blocks).
inline constexpr uint16_t kDepth11a0 = 0x0200;        // 1 deep, 0 at 8 bits
inline constexpr uint16_t kFrames11a0 = 0x0A00;       // 0 stops, n frames, 0xFFFF runs
inline constexpr uint16_t kFan11a0 = 0x0C00;          // 0 off, else on
inline constexpr uint16_t kReadoutMode11a0 = 0x2000;  // = the resolution index
inline constexpr uint16_t kLineLength11a0 = 0x8000;
inline constexpr uint32_t kInitialLine11a0 = 2320;   // the line length before a speed is set
inline constexpr uint32_t kFullHeight11a0 = 3648;    // the full readout's rows
inline constexpr uint32_t kFullWidth11a0 = 5440;
// The fixed top row of the 8-bit full window.
inline constexpr uint16_t kTop8Bit11a0 = 0x29;
inline constexpr uint16_t kTop8Bit11a2 = 0x28;

// The start-up table: 100 ms, the sensor in standby, 10 ms, then the 27 sensor rows on
// pages 0, 3, 5 and 6 that every 0x183A camera writes first (30 rows).
inline constexpr const auto& kStartTable11a0 = uncooled_a::kHeadUa23;
// Out of standby through the run control 0:00: 2, 10 ms, 0, 30 ms, 0x11 (5 rows). The
// speed-level cameras' form (uncooled_a::kLeaveStandby183a, which 1112 keeps) starts
// the sensor at 0:01 instead.
inline constexpr std::array<ListTriple, 5> kRunControl11a0 = {step::Pair(0x1000, 0x0002), step::Sleep(10),
                                                              step::Pair(0x1000, 0x0000), step::Sleep(30),
                                                              step::Pair(0x1000, 0x0011)};

// The readout-mode words of a resolution: sensor 0:03-0:07 and 0x2000 = index; the full
// readout's 0:05-0:07 by depth (0x01 / 0x20 / 0x50 at 8 bits, 0x03 / 0x10 / 0x00 deep).
// Past index 3: nothing.
HwList ReadoutTable11a0(uint8_t index, bool deep);

// The gain code (2048 - 204800 / g) & 0x7FF at sensor 0:09 (low byte) and 0:0A (bits
// 8-10); gains below 100 % as 100 %.
HwList GainList11a0(uint32_t gain_percent);

// n = (48 t + L / 2) / L lines (4 when L is 0 or n passes 32 bits; at least 4) counted
// back from the readout's frame length c with margin 15: index 0 the window height + 80
// at 8 bits and 3728 deep, 1 2240, 2 3713, past 2 3744 with n at least 8.
uncooled_a::ShutterTiming Exposure11a0(uint32_t time_us, uint32_t line_length, uint8_t index, bool deep,
                                       uint32_t window_height);
// Sensor 0:0B / 0:0C the shutter's low and high byte, 0x4000 / 0x5000 the frame length.
HwList ExposureList11a0(const uncooled_a::ShutterTiming& timing);

// The line length of a speed level by readout and depth on a USB 3 or USB 2 record; past
// level 2 736 (doubled deep on USB 2).
uint32_t LineLength11a0(uint16_t level, bool usb3, uint8_t index, bool deep);

// The output window of a w x h region at (x, y): units of 10 columns in readouts 0 and 1,
// 6 in 2, 4 in 3 (left offsets 110, 66, 44), top offsets 40, 16, 14, 14; at index 0 with
// 8-bit samples the sensor's row crop (0:6F / 0:70 the top, 0:71 / 0:72 the margin) first
// and the fixed top row `top_8bit`.
HwList WindowList11a0(uint8_t index, bool deep, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                      uint16_t top_8bit);

// Regions: left on 80 columns (48 past index 1) and top on 4 rows down, right and bottom
// up; at index 0 then at least 240 x 1800 inside 5440 x 3648 (all zero: the whole frame).
RoiRect AlignRoi11a0(const RoiRect& rect, uint8_t index, int32_t width, int32_t height);

// ---- The driver -------------------------------------------------------------------------------

enum class Member11a0 : uint8_t { k11A0, k11A2, k1112 };

struct Row11a0 {
  FrameRow frame{};  // the roster's row
  Member11a0 member = Member11a0::k11A0;
  uint16_t top_8bit = kTop8Bit11a0;
};

extern const Row11a0 kCModel11A0;
extern const Row11a0 kCModel11A2;
extern const Row11a0 kCModel1112;

class CModel11A0 : public uncooled_a::UncooledModel<CModel11A0>, public StepHooks {
 public:
  CModel11A0(const Row11a0& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel11A0() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  // ---- Handle and anatomy ------------------------------------------------------------
  // 1112's readout switch; 11A0 and 11A2 have none.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);
  HRESULT InitSensor();
  void ShutdownCamera();

  // 11A0, 11A2: the readout-mode words of the index (depth by the record's and format's),
  // then the index's whole window.
  HRESULT WriteResolutionTable();
  // 11A0, 11A2: the output window, then the speed with force (line length and exposure
  // follow); the speed's result is answered.
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row11a0& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint8_t index() const { return uint8_t(m_resolution_link); }

 private:
  bool Older() const { return m_row.member == Member11a0::k1112; }
  bool Deep() const { return PlbIsHighDepth(); }
  uncooled_a::ShutterTiming Exposure(uint32_t time_us) const;
  const OstrelResolution& IndexSize() const;

  const Row11a0& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine11a0};
  std::atomic<uint32_t> m_window_h{kFullHeight11a0};
};

}  // namespace ostrel::models::uncooled_b
