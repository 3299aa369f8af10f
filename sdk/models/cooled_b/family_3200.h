// The 3200 x 2200 sensor (chip id 0x428A) on the later cooled board without the I/O
// block: the monochrome TB31 and the colour TB33. The camera holds the frame length
// (0x4000 / 0x5000) in lines of its line length (0x8000, ticks of its 20 MHz clock) and
// times the exposure in the same ticks; the sensor gets only its shutter. The readout
// rate goes by speed level, the output window lies at 0xA200-0xA800, the frame count
// 0x0A00 takes the place of a trigger engine, and every write is its own request (pair
// lists, a host sleep for a pause). The sensor's start-up table is that of the boards
// with the I/O block (family_3200_io.h). The rows differ in the binned readout-mode
// registers, the USB 3 line lengths and whether a still keeps the exposure.
//
// Not a row of CTb3200Io (the same sensor, common/family_3200_io.h): here the camera
// holds the frame length in lines of 20 MHz ticks and times the exposure in them,
// releases frames by the frame count 0x0A00 and sends one write per request, where the
// sensor there counts lines of its 74.25 MHz clock, the I/O block times the exposure and
// every group goes out as one bulk request of triples.
//
// Threads: not locked; the camera object serialises the settings. The exposure may run
// on the pipeline's thread while the caller changes speed or window: the line length,
// mode and frame height are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "models/common/group_b_later_board_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

// Line lengths of speed levels 0-2 in modes 0 and 1.
using SpeedLines3200 = std::array<std::array<uint16_t, 2>, 3>;

struct Sensor3200LaterRow {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  uint8_t binned_readout = 0x02;   // sensor 02:3C in mode 1
  bool page4_mode = true;          // the mode table also sets sensor 04:00
  SpeedLines3200 usb3_deep{};      // USB 3 at high depth
  SpeedLines3200 usb3{};           // USB 3 at 8 bits
  bool still_scales_exposure = false;  // a still across modes keeps the light per pixel
};

extern const Sensor3200LaterRow kTB31;
extern const Sensor3200LaterRow kTB33;

inline constexpr uint32_t kTicks3200Later = 20;  // camera ticks per microsecond

// ---- Arithmetic -----------------------------------------------------------------------

// The start-up as host pairs: the 152 writes, the 5 ms sleep, sensor 04:30 = 0x21.
std::vector<uint16_t> StartupPairs3200Later();

// Line length of speed `level` in `mode`: the row's USB 3 values, 3096 / 1560, 2160 /
// 1080, 1548 / 780 on USB 2; 2000 for any other level or mode; USB 2 doubled at high depth.
uint32_t LineLength3200Later(const Sensor3200LaterRow& row, uint16_t level, uint8_t mode, bool usb3, bool deep);

struct Exposure3200Later {
  uint32_t ticks = 0;    // 20 MHz ticks of the exposure, saturated at 32 bits
  uint32_t lines = 0;
  uint32_t frame = 0;    // V, camera 0x4000 / 0x5000
  uint32_t shutter = 0;  // SHS
  HwList list;           // the 9 pairs
};
// A line length of 0 counts one line.
Exposure3200Later ExposureOf3200Later(uint32_t time_us, uint32_t line_length, uint32_t height, uint8_t mode);

// The mode table (one pair at a time).
HwList ModeList3200Later(const Sensor3200LaterRow& row, uint8_t mode);

// Mode 0: 8-column, 4-row grid at least 64 x 64, all zero the full frame; mode 1 only
// the rounding.
RoiRect AlignRoi3200Later(const RoiRect& rect, uint8_t mode);

// The exposure a still switch re-applies: x 4 leaving a binned mode, / 4 entering one.
uint32_t StillExposure3200(uint32_t exposure, uint8_t from_mode, uint8_t to_mode);

// ---- Driver ----------------------------------------------------------------------------

class CTb3200Later : public LaterBoardModel<CTb3200Later> {
 public:
  CTb3200Later(const Sensor3200LaterRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb3200Later() override;

  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  // No version word is kept from the open: 0xFEFF is read each time.
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();

  // ---- Family routines ------------------------------------------------------------------
  HRESULT WriteModeTable3200(uint8_t mode);
  HRESULT SetWindow3200(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT RewriteWindow() { return SetWindow3200(m_window_w, m_window_h, m_window_x, m_window_y); }

  const Sensor3200LaterRow& row() const { return m_row; }
  uint8_t mode() const { return m_mode.load(std::memory_order_relaxed); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t frame_height() const { return m_frame_height.load(std::memory_order_relaxed); }

 private:
  uint32_t ModeWidth(uint8_t mode) const;
  uint32_t ModeHeight(uint8_t mode) const;

  const Sensor3200LaterRow& m_row;
  std::atomic<uint8_t> m_mode{0};
  std::atomic<uint32_t> m_line_length{2000};
  std::atomic<uint32_t> m_frame_height{2200};
  uint32_t m_window_w = 0;
  uint32_t m_window_h = 0;
  uint32_t m_window_x = 0;
  uint32_t m_window_y = 0;
};

}  // namespace ostrel::models::cooled_b
