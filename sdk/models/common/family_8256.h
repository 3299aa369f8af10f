// The 8256 x 5616 sensor (chip id 0x492A) on the later cooled board without the I/O
// block: the monochrome TB47, four readout modes (full, 2 x 2 binned and the two
// camera-cropped modes). The board has its own map (frame length 0x4000 / 0x5000 in
// lines of 0x8000 clocks, window 0xA200-0xA800, frame count 0x0A00) and no trigger
// engine; its version word picks one of two firmware generations (below 1024 the
// first: 20 clocks a microsecond, no conversion gain; from 1024 the second: 48).
//
// Not a row of CCooledC26 (cooled_c/sensor_8256.h), which calls this class's first-firmware
// bodies on group C's frame: here the version word also selects the second generation (48
// clocks, conversion gain), where C26 adds the global-reset shutter and its 2n - 1 count.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window
// or depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>
#include <array>

#include "models/common/group_b_board_controls.h"
#include "models/common/group_b_later_board_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

struct Sensor8256Row {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
};

extern const Sensor8256Row kTB47;

// The version word from which the board is of the second generation.
inline constexpr uint16_t kSecondGeneration8256 = 1024;

// ---- Arithmetic -------------------------------------------------------------------------

// The sensor pairs of mode `mode`'s table (above 3 as 0): 201, 169, 178 and 178 pairs.
std::vector<uint16_t> ModeTable8256(uint8_t mode);

// The line length of speed `level` (above 2 as 2): x 12 over USB 2.
uint32_t LineLength8256(uint16_t level, uint8_t mode, bool deep, bool usb3, bool second_generation);
// The six sensor line registers' value: 2500 deep, 1320 not, in modes 1 and 3; else 0.
uint16_t SensorLine8256(uint8_t mode, bool deep);

struct Exposure8256 {
  uint32_t lines = 0;  // at least 4; a line length of 0 counts none
  uint32_t vmax = 0;
  uint32_t shs = 0;
};
Exposure8256 ExposureOf8256(uint32_t time_us, uint32_t line_length, uint32_t window_height, uint8_t mode,
                            bool second_generation);

// The gain code; the first generation's full readout takes 4 x the gain.
uint16_t GainCode8256(uint32_t gain_percent, uint8_t mode, bool second_generation);

struct Packing8256 {
  uint16_t word = 0;   // 0x5A00
  uint32_t total = 0;  // 0x5C00 / 0x5E00: blocks per line x h
};
Packing8256 PackingOf8256(uint32_t w, uint32_t h, bool deep, bool second_generation);

// The region rule: 16-column, 4-row grid, at least 160 x 64; all zero the full frame.
RoiRect AlignRoi8256NoIo(const RoiRect& rect, int32_t width, int32_t height);

// The window: in modes 0 and 1 the 17 sensor pairs, then the four camera pairs.
struct Window8256 {
  std::vector<uint16_t> sensor;  // pairs
  std::array<uint16_t, 4> camera{};  // 0xA200, 0xA400, 0xA600, 0xA800
};
Window8256 WindowOf8256(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode, bool second_generation);

// ---- Driver ----------------------------------------------------------------------------

class CTb8256 : public LaterBoardModel<CTb8256> {
 public:
  CTb8256(const Sensor8256Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb8256() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  // The sensor in standby, then frames stopped.
  void ShutdownCamera();

  HRESULT WriteModeTable8256();
  HRESULT SetWindow8256(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT SetPacking8256(uint32_t w, uint32_t h);
  // The window last programmed, again.
  HRESULT RewriteWindow() { return SetWindow8256(window_width(), window_height(), m_window_x, m_window_y); }

  bool SecondGeneration() const { return m_version >= kSecondGeneration8256; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  HRESULT SensorPairs(const std::vector<uint16_t>& pairs);

  std::atomic<uint32_t> m_line_length{430};
  std::atomic<uint32_t> m_window_w{8256};
  std::atomic<uint32_t> m_window_h{5616};
  uint32_t m_window_x = 0;
  uint32_t m_window_y = 0;
};

}  // namespace ostrel::models::cooled_b
