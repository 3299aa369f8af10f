// The 1600 x 1100 sensor (chip id 0x432A) on the later cooled board without the I/O
// block: the monochrome TB28 and the colour TB30. The camera paces the frames in ticks of
// its 20 MHz clock (line length 0x8000, frame length 0x4000 / 0x5000) and a frame-count
// register (0x0A00) takes the place of the trigger engine; the readout rate goes by speed
// level; every write is its own request (pair lists, a host sleep for a pause). The
// exposure, window, line packing and region are those of the same sensor on group A's
// first board (family_a1.h); the start-up and hold are this family's (family_1600_first.h).
//
// Not a row of CTb1600LaterIo (the same sensor on the board with the I/O block): here
// the camera paces frames in 20 MHz ticks and releases them by the frame count 0x0A00,
// one write per request, where that board holds line and frame length in 50 MHz ticks,
// sends bulk triples and runs a trigger engine. CTb3200Later and CTb5440Later share the
// base (LaterBoardModel) but program other sensors.
//
// Threads: not locked; the camera object serialises the settings. The exposure may run
// on the pipeline's thread while the caller changes speed or window: the line length and
// frame height are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "models/common/family_1600_first.h"
#include "models/common/group_b_later_board_model.h"

namespace ostrel::models::cooled_b {

struct Sensor1600LaterRow {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  std::array<int32_t, 3> usb3_lines{};  // line length of speed levels 0-2 on USB 3
  // At the end of the start-up: frames released, 200 ms, and in a trigger mode stopped
  // again; else frames released in video mode only.
  bool release_then_stop = false;
};

extern const Sensor1600LaterRow kTB28;
extern const Sensor1600LaterRow kTB30;

// The start-up writes of this board: the family's table with sensor 04:30 = 0x31 as the
// 49th write, then the 5 ms pause, as host pairs.
std::vector<uint16_t> StartupPairsLater1600();

// Line length of speed `level`: the row's USB 3 values for levels 0-2, 1800, 1200, 900 on
// USB 2 (doubled at high depth), 2000 for any other level.
int32_t LineLengthLaterNoIo1600(const Sensor1600LaterRow& row, uint16_t level, bool usb3, bool deep);

class CTb1600Later : public LaterBoardModel<CTb1600Later> {
 public:
  CTb1600Later(const Sensor1600LaterRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb1600Later() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();

  HRESULT SetWindow1600(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The window last programmed, again.
  HRESULT RewriteWindow() { return SetWindow1600(m_window_w, m_window_h, m_window_x, m_window_y); }

  const Sensor1600LaterRow& row() const { return m_row; }
  int32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t frame_height() const { return m_frame_height.load(std::memory_order_relaxed); }

 private:
  HRESULT SendPairs(const HwList& list);

  const Sensor1600LaterRow& m_row;
  std::atomic<int32_t> m_line_length{2000};
  std::atomic<uint32_t> m_frame_height{kHeight1600};
  uint32_t m_window_w = kWidth1600;
  uint32_t m_window_h = kHeight1600;
  uint32_t m_window_x = 0;
  uint32_t m_window_y = 0;
};

}  // namespace ostrel::models::cooled_b
