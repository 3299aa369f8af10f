// The 3840 x 2160 sensor of chip id 0x485A (16-bit registers on the camera's sensor bus)
// on the later cooled board without the I/O block: the colour TB20. The board takes its
// writes one request at a time, paces the frames itself (frame length 0x4000 / 0x5000 in
// lines of 0x8000 clocks), counts frames in 0x0A00 (0 stops, n frames, 0xFFFF runs) and
// times the exposure at 34.783 ticks a microsecond. Index 0 reads the full frame
// mirrored and cropped in the sensor, index 1 bins 2 x 2.
//
// Not a row of CCooledC23 (sensor_3840.h), which runs this class's arithmetic of the sensor
// on group C's frame and adds the trigger block's timers, the transfer layout, its mode
// lists and sequencer rows; this board counts frames in 0x0A00 alone.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window
// or depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/usb/vendor_request.h"
#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

struct Sensor3840Row {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
};

extern const Sensor3840Row kTB20;

inline constexpr double kExposureClock3840 = 34.783;  // exposure ticks per microsecond

// ---- Arithmetic -----------------------------------------------------------------------

// The sensor lists as {register, value} rows (register 0xFFFF: a sleep of value ms):
// the 14-row start list of index 0 or 1, the 27-row common list, the 37-row full and
// 40-row binned mode lists.
std::span<const uint16_t> StartList3840(uint8_t index);
std::span<const uint16_t> CommonList3840();
std::span<const uint16_t> ModeList3840(uint8_t index);

// The line length of `speed` (any other than 0-4: 500), doubled on USB 2 in high depth.
uint32_t LineLength3840(uint16_t speed, uint8_t index, bool deep, bool usb3);

struct Exposure3840 {
  uint64_t ticks = 0;  // E, its low 32 bits written
  uint32_t lines = 0;
  uint32_t frame = 0;    // V
  uint32_t shutter = 0;  // s
  HwList sensor;         // the held shutter rows (sensor 0x3001 / 0x3050-0x3052)
  HwList camera;         // 0x4000 / 0x5000 and 0xEC05 / 0xEC06
};
// x = t x 34.783, g = x / L + 0.5 (1 for 0, past 32 bits or no line length), V = window
// height + 90 (2250 binned), from V - 6 lines on V = g + 6 with shutter 6. The exposure
// registers are 32 bits wide: a longer count saturates.
Exposure3840 ExposureOf3840(uint32_t time_us, uint32_t line_length, uint32_t window_height, uint8_t index);


// Top and bottom on 4 rows, left and right on 24 columns; at index 0 at least 312 x 372
// and all zero the full frame; index 1 only rounds.
RoiRect AlignRoi3840(const RoiRect& rect, uint8_t index);

// The window rows of `index`: the sensor crop and 0xA200-0xA800 at index 0 (offsets 1 and
// 14 below firmware version 2, else 8 and 12), the camera window alone at index 1.
HwList WindowList3840(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index, uint16_t version);

// The depth with the sensor side stopped (bLegacyInit 0 / 3): the speed again (line
// length and transfer size of the new depth) and a flush. Nothing is reported.
template <class D>
void LegacyHeldDepth3840(D& d, bool deep) {
  (void)d.bLegacyInit(0);
  win::SleepMs(10);
  (void)WriteRegister(&d, 0x0200, deep ? 1 : 0);
  (void)d.SetSpeed(d.m_speed, true);
  (void)d.DdrFlush();
  win::SleepMs(10);
  (void)d.bLegacyInit(3);
  win::SleepMs(10);
}

// ---- Driver ----------------------------------------------------------------------------

class CTb3840 : public CooledBModel<CTb3840> {
 public:
  CTb3840(const Sensor3840Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb3840() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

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
  HRESULT SetConversionGain(int32_t gain) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family routines ------------------------------------------------------------------
  void WriteModeTable3840();
  HRESULT SetWindow3840(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT SetPacking3840(uint32_t w, uint32_t h);

  // What tests read back.
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  uint8_t Index() const { return uint8_t(m_resolution); }
  // An exposure's two lists: the sensor's (its failure answered), then the camera's.
  HRESULT SendExposure(const Exposure3840& x);

  std::atomic<uint32_t> m_line_length{1000};
  std::atomic<uint32_t> m_window_w{3840};
  std::atomic<uint32_t> m_window_h{2160};
};

}  // namespace ostrel::models::cooled_b
