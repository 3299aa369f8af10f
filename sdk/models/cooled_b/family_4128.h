// The 4128 x 2808 sensor (chip id 0x294A) on the later cooled board without the I/O
// block: the monochrome TB23 (an all-pixel 8184 x 5616 readout as mode 0), the colour
// TB34 (3704 x 2778 as mode 0) and its later revision TB35 (4128 x 2808). The sensor
// keeps the frame timing itself (line length 0x3084-0x30AD, frame length 0x30A9-0x30AB);
// the host writes it one register at a time or as pair tables in one bulk request, the
// camera registers singly. There is no frame ring and no trigger engine: a trigger
// re-runs the start-up and the frame read stops the sensor again after each triggered
// frame. The sensor tables are the group-A first board's (family_a6.h), the rows'
// differences are columns of Sensor4128Row.
//
// Not a row of CTecA6First (the same sensor on group A's first board, common/family_a6.h),
// whose start-up, mode, exposure and packing bodies it calls: its own line lengths by
// speed level, its gain a staged inverse code over the row's factor and limit, and its
// own window form with the layout fixed per row (A6's version word picks it), on
// CooledBModel with the group-B row's controls (A6's first cooler generation, flush, real
// time and tail light are its own; family_a6.h lists them). Nor of CTb4128Rev3,
// which picks two firmware generations by its version word and runs by bandwidth.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed or window:
// the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/cooled_b_model.h"
#include "models/common/family_4128_io.h"
#include "models/common/family_a6.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

// The full-frame modes' sensor window: X = c + x_add, Y = w + c + y_add, T = d /
// top_div, B = (full_height - h) / top_div, K, h + e1, h + e2; the camera's column and
// row offsets P and Q.
struct Window4128Form {
  uint16_t x_add, y_add, top_div, full_height, k, e1, e2, p, q;
};

struct Sensor4128Row {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  // The exposure's minimum lines, the settle times and the fixed table (145 pairs, or
  // 227 for the all-pixel board) follow the group-A board form.
  cooled_a::A6Board form = cooled_a::A6Board::kColor;
  Size4128 sizes[4]{};
  cooled_a::A6Readout readouts[4]{};  // the mode table and exposure class of each mode
  uint16_t camera_mode[4]{};          // what 0x2000 gets in each mode
  bool camera_list = false;           // one list with 0xB400 = 7 and 50 ms pauses; else plain writes
  uint16_t sensor_lead_ms = 0;        // a pause before the standby list
  double gain_factor_mode0 = 0.01;    // the gain's factor in mode 0 (others 0.01)
  double gain_limit = 0;              // 0: none
  Window4128Form window[2]{};         // modes 0 and 1
  int32_t min_height[2]{};            // the region's minimum height in modes 0 and 1
  bool packing_three = false;         // 0x5A00-0x5E00; else the word at 0x5C00, the blocks at 0x5E00
  bool binned_above_3 = false;        // modes above 3 get the binned modes' window
  uint16_t column_unit = 8;           // 0xA200 and the binned column offset count these pixels
  bool binned_double_lines = true;    // the binned modes pack double-width lines of half the rows
  bool stop_after_every_read = false; // the triggered stop after every read, not only after a frame
  std::span<const VersionedTrailer> trailer{};
  uint32_t (*line_length)(uint16_t level, uint8_t mode, bool deep, bool usb3) = nullptr;
};

extern const Sensor4128Row kTB23;
extern const Sensor4128Row kTB34;
extern const Sensor4128Row kTB35;

// ---- Arithmetic -----------------------------------------------------------------------

// Line lengths of speed `level` (above 2: 736).
uint32_t LineLength4128Mono(uint16_t level, uint8_t mode, bool deep, bool usb3);
uint32_t LineLength4128Colour(uint16_t level, uint8_t mode, bool deep, bool usb3);

// x = g x factor (the row's mode-0 factor in mode 0; gains below 100 % as 100 %),
// doubled with the conversion gain, limited where the row limits it; the stage halves
// it until it is below 20; code = trunc(2048 - 2048 / x), 11 bits.
cooled_a::A6FirstGain GainOf4128(const Sensor4128Row& row, uint8_t mode, uint32_t gain_percent,
                                 int32_t conversion_gain);

// The sensor list (17 pairs) and the camera window (0xA200, 0xA400, 0xA600, 0xA800) of
// w x h at (c, d) in `mode`, and the size the packing gets; nothing in a mode above 3
// unless the row treats it as binned.
struct Window4128 {
  HwList sensor{kTargetSensor20};
  uint16_t output[4]{};
  bool has_output = false;
  uint32_t pack_width = 0, pack_height = 0;
};
Window4128 WindowOf4128(const Sensor4128Row& row, uint8_t mode, uint32_t w, uint32_t h, uint32_t c, uint32_t d);

// The region rule of `mode`: 24-column, 4-row grid at least 120 wide and the row's
// minimum height in modes 0 and 1 (all zero the full frame), an 8-column grid otherwise.
RoiRect AlignRoiNoIo4128(const Sensor4128Row& row, uint8_t mode, const RoiRect& rect);

// ---- Driver ----------------------------------------------------------------------------

class CTb4128 : public CooledBModel<CTb4128> {
 public:
  CTb4128(const Sensor4128Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb4128() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  std::span<const VersionedTrailer> Trailers() const { return m_row.trailer; }

  // ---- Cam slots ---------------------------------------------------------------------
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t mode) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  // 0x0C00 = 0 (the fan level), sensor 0x3033 = 0x30.
  void ShutdownCamera();

  // ---- Family routines ------------------------------------------------------------------
  HRESULT WriteModeTable4128();
  HRESULT SetWindow4128(uint32_t w, uint32_t h, uint32_t c, uint32_t d);
  HRESULT SetPacking4128(uint32_t w, uint32_t h);

  // What tests read back.
  const Sensor4128Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  bool trigger_init() const { return m_trigger_init != 0; }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  Size4128 Full() const { return m_row.sizes[std::min<uint8_t>(Mode(), 3)]; }
  // After a triggered frame: the inverse sample depth, the legacy stop step and a
  // stream reset, so that one trigger gives one frame.
  void StopForTrigger();

  const Sensor4128Row& m_row;
  std::atomic<uint32_t> m_line_length{2320};
  std::atomic<uint32_t> m_window_h;
  uint8_t m_trigger_init = 0;
};

}  // namespace ostrel::models::cooled_b
