// CModel11C2 and CModelE317: the 1920 x 1200 cameras on the sensor with chip id 0x230A
// that runs a full mode (resolution index 0, frames of 1320 lines) and a 2 x 2 mode
// (index 1, 660 lines). The sensor is reached through the FPGA's page registers (0x10PP,
// value address << 8 | data) with the group hold at page 2 address 0x01; the FPGA holds
// the frame length (0x4000 / 0x5000), the line length (0x8000) and the window
// (0xA200-0xA800); 0x0A00 counts the frames to stream.
//
// One class serves both: E317 drives the same sensor with another clock and its own line
// lengths (half of its line length goes to the FPGA in the 2 x 2 mode, the whole one
// still divides the exposure), has no region of interest, writes its mode rows inline in
// the start and does not look at its start's frame counts. What differs is row data.
//
// Not a row of CModel1156 (same sensor and start-up): the trigger and counted software
// trigger, the window writer with its regions and its own black level, no still switch.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_b {

// Line lengths by speed 0-2 (any other speed 3750) in the columns: USB 3 mode 0 at 8
// bits, USB 3 mode 0 deep, USB 3 mode 1, USB 2 mode 0 at 8 bits, USB 2 mode 0 deep,
// USB 2 mode 1 at 8 bits, USB 2 mode 1 deep.
using LineTable11C2 = std::array<std::array<uint16_t, 7>, 3>;
inline constexpr uint32_t kOtherSpeedLine11C2 = 3750;
inline constexpr uint32_t kInitialLine11C2 = 3750;

struct Row11C2 {
  FrameRow frame{};
  double clock = 0;                    // line clocks per microsecond
  const LineTable11C2* lines = nullptr;
  bool halves_binned_line = false;     // 0x8000 gets half the line length in mode 1 (E317)
  bool region = false;                 // a region of interest (11C2)
  std::span<const Step> start{};       // the start-up from standby to the fan word
};

extern const Row11C2 kCModel11C2;
extern const Row11C2 kCModelE317;

inline constexpr double kClock11C2 = 27.2;
inline constexpr double kClockE317 = 147.72727272727272;
extern const LineTable11C2 kLines11C2;  // table A
extern const LineTable11C2 kLinesE317;  // table B

// The 104-row start-up table both members send (rows the driver never writes itself
// stand in for the sensor maker's settings; see the table).
inline constexpr size_t kStartRows11C2 = 104;
std::span<const ListTriple> StartTable11C2();

// The readout format rows E317 writes ahead of its mode rows, and its mode rows (mode
// 0, mode 1); the 1156 camera on the same sensor writes the same rows.
inline constexpr ListTriple kFormatE317[] = {step::Pair(0x1002, 0x4461), step::Pair(0x1002, 0x0700),
                                             step::Pair(0x1002, 0x4738), step::Pair(0x1002, 0x4630)};
inline constexpr ListTriple kMode0E317[] = {step::Pair(0x2000, 0),      step::Sleep(10),
                                            step::Pair(0x1002, 0x0511), step::Pair(0x1002, 0x0600),
                                            step::Pair(0x4000, 0),      step::Pair(0x5000, 1320)};
inline constexpr ListTriple kMode1E317[] = {step::Pair(0x2000, 1),      step::Sleep(10),
                                            step::Pair(0x1002, 0x0510), step::Pair(0x1002, 0x0622),
                                            step::Pair(0x4000, 0),      step::Pair(0x5000, 660)};

// ---- Arithmetic -----------------------------------------------------------------------

// The frame the exposure counts back from: 660 lines in mode 1, 1320 otherwise.
uint32_t BaseFrame11C2(uint8_t mode);
// Lines = trunc(t x k / L + 0.5) (0 past 32 bits and for L 0, then 1); below the base
// the shutter starts at base - lines - 1 in a frame of the base, otherwise at 0 in a
// frame of lines + 1 (saturated at 32 bits).
uncooled_a::ShutterTiming Exposure11C2(uint32_t time_us, double clock, uint32_t line_length, uint8_t mode);
// The seven rows: hold, the shutter's 17 bits at 2:20-2:22, the frame length at 0x4000
// / 0x5000, release.
HwList ExposureList11C2(const uncooled_a::ShutterTiming& timing);
// The black level (x 16 at 8 bits) at 2:0A and 2:0B (bit 8) inside the hold.
HwList BlackLevelList11C2(int32_t level, bool deep);
// The line length of a speed in a mode (index 1 the 2 x 2 mode, any other the full one).
uint32_t LineLength11C2(const LineTable11C2& table, uint16_t level, bool usb3, uint8_t mode, bool deep);
// 11C2's window words: width / 4, height, x / 4 + 4 (mode 1: + 2), y + 29 (mode 1: + 15).
HwList WindowList11C2(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode);
// The mode's frame: 1920 x 1200, or 960 x 600 in mode 1.
uint32_t ModeWidth11C2(uint8_t mode);
uint32_t ModeHeight11C2(uint8_t mode);
// Rows on 2, columns on 8 in the mode's frame; all zero the whole frame; at least
// 208 x 64, grown toward the side with room.
RoiRect AlignRoi11C2(const RoiRect& rect, uint8_t mode);

// ---- Driver ----------------------------------------------------------------------------

class CModel11C2 : public uncooled_a::UncooledModel<CModel11C2>, public StepHooks {
 public:
  CModel11C2(const Row11C2& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel11C2() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetFanSpeed(int32_t speed) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // 11C2: the window kept, its four words (not looked at), the speed with force, which
  // answers.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // 11C2's readout rows of the current mode with its whole window; the first refused row
  // ends them without failing the start.
  void WriteResolutionTable();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row11C2& row() const { return m_row; }
  uint8_t mode() const { return uint8_t(m_resolution_link) == 1 ? 1 : 0; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  const Row11C2& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine11C2};
  std::atomic<uint32_t> m_window_w{1920};
  std::atomic<uint32_t> m_window_h{1200};
  std::atomic<uint32_t> m_window_x{0};
  std::atomic<uint32_t> m_window_y{0};
};

}  // namespace ostrel::models::uncooled_b
