// The colour camera with on-camera processing on the 0x577B sensor (Oc22, 4048 x 3040):
// a full readout (index 0), a 2 x 2 binned one (index 1) and a four-fold reduced one
// (index 2). The sensor keeps the SMIA register map: 16-bit addresses with 8-bit data,
// each 16-bit value high byte first, grouped changes held by 0x0104 inside the group's
// bulk request (0xDB); camera register groups go as one bulk pair request (0xDA).
// The line length (HMAX) follows the window width; the frame length (F) follows the
// exposure and, past 65000 lines, is halved with the lines, the number of halvings
// written beside them as a shift code.
//
// Not a row of CPairSensor (oc16_oc23.h) but a PairSensorModel beside it for what they
// share (the bulk writer, depth switch, region alignment, processor set-up, window and
// line-length state): the SMIA map's exposure with its halvings, gain, speed, window,
// readout modes, still switch and stop are its own computations, and its step lists
// name only its own bodies for them.
//
// Threads: as PairSensorModel.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/onboard_isp/oc16_oc23.h"

namespace ostrel::models::onboard_isp {

inline constexpr uint16_t kChipId577b = 0x577B;

// ---- Arithmetic -------------------------------------------------------------------------

// The exposure in lines, the frame length and the shift code written with them.
struct Timing577b {
  uint32_t lines = 0;
  uint32_t frame = 0;
  uint32_t shift = 0;
  friend bool operator==(const Timing577b&, const Timing577b&) = default;
};

// lines = (t x 480 - 1936) / L in signed 64 bits, truncated, at least 8 (L 0 never
// divides: 8 lines); F = window height + 90 below height + 68 lines, else lines + 22;
// while F > 65000, F and lines halve and the shift grows by one.
Timing577b Exposure577b(uint32_t time_us, uint32_t line_length, uint32_t window_height);

// The eight pairs in the hold: lines at 0x0202 / 0x0203, F at 0x0340 / 0x0341, the shift
// at 0x3100 and 0x3210.
HwList ExposureList577b(const Timing577b& timing);

// The code's 2 high bits at 0x0204 and low byte at 0x0205, in the hold.
HwList GainList577b(uint32_t gain_percent);

// A speed level's additions to the window width: USB 3 at index 0 (8 bits, deep), at
// index 1, at index 2 and above.
struct Level577b {
  uint16_t full[2];
  uint16_t binned;
  uint16_t reduced;
};

// HMAX of `level` for a window `width` wide: the level's sum (880 past the table), on
// USB 2 ten times the USB 3 8-bit sum and doubled when deep; at least 11856 at index 0
// when deep, else 5944. A value past 16 bits (USB 2 at wide windows) is held at 0xFFFF,
// the longest line the register takes, rather than cut to its low 16 bits.
uint32_t LineLength577b(std::span<const Level577b> table, uint16_t level, bool usb3, uint8_t index, bool deep,
                        uint32_t width);
// HMAX at 0x0342 / 0x0343 in the hold.
HwList LineLengthList577b(uint32_t hmax);

// The sensor's window for a w x h window at (x, y) of `index`: start, end, output size
// (w + 8, h + 8) twice and the fixed scaler rows, 23 pairs. Index 1 and 2 count the
// start and end in the sensor's full-size pixels (2 and 4 per output pixel); any other
// index writes a zero start and end.
HwList SensorWindowList577b(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// The camera's window: width / 4, height, column 0, row 2.
HwList CameraWindowList577b(uint32_t w, uint32_t h);

// ---- Driver ---------------------------------------------------------------------------

struct RowOc22 {
  FrameRow frame{};
  PairSensorRow sensor{};  // start_table: the sensor's second start table (T2)
  std::span<const Level577b> speeds{};
  std::span<const uint16_t> clocks{};  // T1, before T2
  std::span<const uint16_t> tuning{};  // T3, after T2
  std::array<std::span<const uint16_t>, 3> modes{};  // by index; the last serves the higher indexes
};

extern const RowOc22 kOc22;

class COc22 : public PairSensorModel<COc22> {
 public:
  COc22(const RowOc22& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc22() override;

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  // The base's answer: this sensor has no conversion-gain control (nor, by its row, a
  // black-level one).
  HRESULT SetConversionGain(int32_t gain) override;
  // The board thermometer in tenths of a degree.
  HRESULT GetTemperature(int16_t* temperature) override;

  // ---- What the anatomy calls (in place of the pair sensor's) ------------------------
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);
  // 0x2000 = 0, 1 or 2, the index's mode table (its result not looked at), then the
  // index's whole window; nothing answered.
  HRESULT WriteReadoutMode();
  // The window kept, the sensor's and the camera's window (their results not looked
  // at), then the speed again with force, whose result is answered.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT OwnBody(const Step& step);

  const RowOc22& oc_row() const { return m_oc_row; }

 private:
  const RowOc22& m_oc_row;
};

}  // namespace ostrel::models::onboard_isp
