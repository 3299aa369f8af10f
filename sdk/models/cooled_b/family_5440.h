// The 5440 x 3648 sensor (chip id 0x230B, four readout modes) on the later cooled board
// without the I/O block: the monochrome TB41 and the colour TB43. The board is group A's
// first 5440 x 3648 board (family_a8.h): 48 ticks a microsecond, the frame length
// 0x4000 / 0x5000 in lines of 0x8000, the output window 0xA200-0xA800 behind the shared
// window writer, the frame count 0x0A00 with the sensor's long-exposure mode for a single
// frame above 5 s, and one register per request with host sleeps. The rows differ in
// the start-up (TB41 walks 43 pairs, TB43 30 pairs and one list of its sensor settings)
// and in TB43's USB 3 line lengths, which do not depend on the depth.
//
// Not a row of CTecA8 (the same first board, common/family_a8.h), whose exposure, line
// base, window writer, region rule and trigger sequences it calls: it runs on
// LaterBoardModel, whose cooler, fan, heater, thermometer, drive, capability bits, flush
// (0xB200), real time, reload, tone curve and sequencer follow the group-B row, with a
// still switch; A8's first board has the first cooler generation, its flush on 0xE800,
// real time in 0xEA00 and none of the rest. And it computes otherwise: its start-up is
// its own pairs (A8's one step list), the exposure goes pair by pair and the gain, the
// inverse 11-bit code, as two single writes (A8's each in one bulk request), the crop
// and binned modes write their own sensor values, TB43 has its own USB 3 line bases, the
// version word is read at each query and there is no black level. As rows of CTecA8 they
// would make it switch on its row in every cooling and board slot and in seven of its own.
//
// Threads: not locked; the camera object serialises the settings. The exposure may run
// on the pipeline's thread while the caller changes speed or window: the line length,
// mode and frame rows are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "models/common/group_b_later_board_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

// USB 3 line-length bases of speed levels 0-3 in modes 0, 1, 2 and 3 (and above).
using SpeedBases5440 = std::array<std::array<uint16_t, 4>, 4>;

struct Sensor5440LaterRow {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  // TB43: the 30-pair start-up, then the depth and sensor settings as one list whose
  // failure ends the start-up. TB41: 43 pairs, the depth written after them.
  bool settings_list = false;
  uint8_t black_level = 0x01;  // sensor 05:45 in the start-up
  // The row's own USB 3 bases at every depth; all zero: group A's table by depth.
  SpeedBases5440 usb3{};
};

extern const Sensor5440LaterRow kTB41;
extern const Sensor5440LaterRow kTB43;

// ---- Arithmetic -----------------------------------------------------------------------

// TB41's 43 start-up pairs or TB43's 30 (100 ms, sensor 0:00 = 3, 10 ms, the 27
// writes with the row's 05:45, and TB41's sensor settings).
HwList Startup5440Later(const Sensor5440LaterRow& row);
// TB43's one list: camera 0x0200 = depth, sensor 0:02, 0:08, 0:1A and 0:45 = 0.
HwList Settings5440Later(bool deep);
// The release: sensor 0:00 = 2, 10 ms, 0:00 = 0, 30 ms, 0:01 = 0x11.
HwList Release5440Later();
// Sensor 0:03-0:07 of `mode` and camera 0x2000 = mode; then camera 0x0200 = depth. The
// full mode carries the depth in 0:05 / 0:06; modes 2 and 3 are the binned modes of the
// boards with the I/O block. Empty above mode 3.
HwList ModeList5440Later(uint8_t mode, bool deep);

// The line length of speed `level` in `mode` at window width `width`.
int32_t LineLength5440Later(const Sensor5440LaterRow& row, uint16_t level, uint8_t mode, bool usb3, bool deep,
                            uint32_t width);

// ---- Driver ----------------------------------------------------------------------------

class CTb5440Later : public LaterBoardModel<CTb5440Later> {
 public:
  CTb5440Later(const Sensor5440LaterRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb5440Later() override;

  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  // This sensor has no conversion gain to switch: the base's answer, not the 07:10 write
  // of the other later-board classes.
  HRESULT SetConversionGain(int32_t gain) override { return Cam::SetConversionGain(gain); }
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  // No version word is kept from the open: 0xFEFF is read each time.
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family routines ------------------------------------------------------------------
  void WriteModeTable5440();
  HRESULT SetSensorWindow10(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT RewriteWindow() { return SetSensorWindow10(window_width(), m_window_h, m_window_x, m_window_y); }

  const Sensor5440LaterRow& row() const { return m_row; }
  uint8_t mode() const { return uint8_t(m_resolution); }
  int32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t mode0_height() const { return m_mode0_height.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  bool long_exposure() const { return m_long_exposure; }

 private:
  const Sensor5440LaterRow& m_row;
  std::atomic<int32_t> m_line_length{2320};
  std::atomic<uint32_t> m_mode0_height{3728};
  std::atomic<uint32_t> m_window_w{5440};
  uint32_t m_window_h = 3648;
  uint32_t m_window_x = 0;
  uint32_t m_window_y = 0;
  bool m_long_exposure = false;
};

}  // namespace ostrel::models::cooled_b
