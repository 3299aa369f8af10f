// The frame-memory camera 1495 (chip id 0x183A at 0xFF00, version word at 0xFE00): the
// 5440 x 3648 sensor of 8-bit registers in pages, with four readouts (full, a 4096 x 2160
// window, 2 x 2 and 3 x 3 binned), a fan and a board thermometer, behind the FPGA and
// frame memory of the family (common/frame_memory_family.h). It keeps the family's ring, 68-byte
// trailer (its ticks at 180 MHz) and region rounding, and differs from the other members
// in what it writes:
// - every sensor byte goes through the FPGA's page window on bulk target 0x02BA (the
//   paged writer of model_119c.h: register 0x1000 + page, value address << 8 | data);
// - the exposure is 49 clocks per microsecond of lines of L, counted back from the
//   readout's frame length with margin 15; the gain is the 0x183A sensor's code;
// - the line length follows the window width in the full readout;
// - the frame count 0x0100 is the trigger, and a single frame above 5 s takes the long
//   exposure sequence, undone by the next short trigger (step lists below);
// - no conversion gain; the base's capabilities, realtime switch, flush and the version
//   word read at open.
// The twin 1497 (product ids 0x1497 / 0x1498) does exactly what 1495 does with the same
// tables and constants: it is a second Row1495 (its own label, roster row and factory)
// over this class, nothing more.
//
// Threads: as the family's (common/frame_memory_family.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "models/common/frame_memory_family.h"

namespace ostrel::models::uncooled_b {

inline constexpr uint16_t kChipId1495 = 0x183A;
inline constexpr uint32_t kClocks1495 = 49;            // line-length clocks per microsecond
inline constexpr uint32_t kLongExposure1495 = 5000000;  // us: a single frame above this is a long exposure
inline constexpr uint16_t kLongArm1495 = 0x1F03;        // 1 while the long-exposure set-up holds
inline constexpr uint16_t kStreamHold1495 = 0x1F0F;     // 0 while the long-exposure set-up is made

// The readouts: 0 full, 1 the 4096 x 2160 window, 2 binned 2 x 2, 3 binned 3 x 3.
inline constexpr std::array<FrameMemorySize, 4> kResolutions1495 = {
    {{5440, 3648}, {4096, 2160}, {2736, 1824}, {1824, 1216}}};

// The family's row (the roster's row, defaults and region rules; its exposure, line,
// window, readout and conversion-gain functions stay empty: the class replaces every
// body that calls them) and the four readouts.
struct Row1495 : FrameMemoryRow {
  std::array<FrameMemorySize, 4> resolutions = kResolutions1495;
};

extern const Row1495 kCModel1495;
extern const Row1495 kCModel1497;

// ---- Arithmetic -------------------------------------------------------------------------

// n = (49 t + L / 2) / L lines (4 when L is 0 or n passes 32 bits; at least 4) against the
// readout's frame length c (index 0 the window height + 62, 1 2240 with n at least 8, 2
// 3713, past 2 3744): below c - 15 the frame stays c and the shutter starts at c - n
// (16 bits); else the frame is n + 15 (0xFFFFFFFF from n 0xFFFFFFF0) and the shutter 15.
ShutterTiming Exposure1495(uint32_t time_us, uint32_t line_length, uint8_t index, uint32_t window_height);
// Sensor 0:0B / 0:0C the shutter, FPGA 0x0500 / 0x0600 the frame length: one bulk write.
HwList ExposureList1495(const ShutterTiming& timing);

// The line length of a speed level: the table's value by readout and depth (USB 2 ten
// times as long, levels past 2 2160); in the full readout scaled to the window width,
// 32 + trunc(w x L0 / 5440), at least 720 (USB 2 7200).
uint32_t LineLength1495(uint16_t level, bool usb3, uint8_t index, bool deep, uint32_t width);

// The window words 0x0800-0x0B00 of a w x h window at (x, y) with the readout's offsets;
// the full readout at 8 bits crops the sensor's rows first and takes the fixed top 41.
// Past index 3: nothing.
HwList WindowList1495(uint8_t index, bool deep, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The readout mode: sensor 0:03-0:07, FPGA 0x0400 and the depth 0x0200. Past index 3:
// nothing.
HwList ReadoutList1495(uint8_t index, bool deep);

// ---- Driver -------------------------------------------------------------------------------

class CModel1495 : public CFrameMemory {
 public:
  CModel1495(const Row1495& row, const ModelRecord* model, Implcfg* config, const std::string& path);

  // ---- Handle operations (the camera object calls these for the family's) -------------
  // Pipeline step 1, then the sensor's start-up.
  HRESULT StartCamera(uint8_t resolution);
  // Frames stopped (0x0100 = 0); the sensor is left as it is.
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t level) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  // ---- Bodies --------------------------------------------------------------------------
  // The 48-row start-up (its failure answered), the readout, 0xEE00 and 0x1F0F = 1, and
  // frames free-running outside a trigger mode; the first failure ends it.
  HRESULT InitSensor();
  // The readout list, the readout's whole window; the first failure answers.
  HRESULT WriteResolutionTable();
  // The window kept and written for the current readout, then the forced speed; the
  // first failure answers.
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The frame count `count` after the memory's pulse; a single frame of an exposure above
  // 5 s arms the long-exposure set-up instead, and the next short trigger undoes it
  // first. Every failing request ends it with its failure.
  HRESULT TriggerFrames(uint16_t count);

  // ---- StepHooks ---------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row1495& member() const { return m_member; }
  FrameMemorySize Resolution() const { return m_member.resolutions[std::min<uint8_t>(index(), 3)]; }
  bool long_exposure() const { return m_long_exposure; }
  uint32_t window_x() const { return m_window_x; }
  uint32_t window_y() const { return m_window_y; }

 private:
  const Row1495& m_member;
  uint16_t m_window_x = 0;
  uint16_t m_window_y = 0;
  uint16_t m_count = 0;          // the count the running trigger list writes
  bool m_long_exposure = false;  // set while the long single-frame set-up is armed
};

}  // namespace ostrel::models::uncooled_b
