// The colour 1920 x 1080 camera with on-camera processing on the 0x250A sensor (Oc02).
// It opens as the chip's other processor-board cameras do (the id at 0xFFFF every
// 100 ms, the version byte, the version word at 0xFEFF kept) and runs the sensor behind
// the camera's window (0x1000 + page, address << 8 | data), but on other sensor
// registers than the chip's twins: its own exposure (37.092 clocks a microsecond,
// counted back from H + 40 with offset 8, the chip's exposure body over this camera's
// row), gain, line lengths, window of twelve pairs (rows counted from the bottom) and
// power-up. One resolution, so the still switch is the base's and writes nothing. The
// processor set-up closes every start in its standard form with codes (8, 2); version
// words 0x0202-0x0FFF add 0xEE00 and the 60-byte trailer with time stamp (90.668 MHz)
// and sequence number, other words the 52-byte trailer.
//
// Camera 120D (uncooled_c/model_120d.h) is a row of this class: the same sensor and
// bodies with its own power-up, stop, frame-count trigger and bulk exposure and gain.
//
// Not a row of CUa250a (chip_250a.h), whose processor board rows (Oc06, Oc19, Oc24) are
// the chip's processor twins of Ua15 / Ua21: this sensor answers on other registers, so
// exposure, gain, line lengths, window and power-up above are its own, with one
// resolution and no readout mode.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// members the exposure reads (line length, window height) are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/register_port.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/chip_250a.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::onboard_isp {

// Bodies a row's power-up and stop name.
namespace oc02_step {
inline constexpr uint16_t kBodyFullWindow = 1;  // the whole window of the sensor row
inline constexpr uint16_t kBodyIspSetup = 2;    // the processor's standard set-up, the version's form
inline constexpr uint16_t kBodyIspByRule = 3;   // IspInitByRule with the processor row's codes
}  // namespace oc02_step

struct RowOc02 {
  FrameRow frame{};
  // The chip's timing and region values for this camera: clock, V0 = H + margin, the
  // smallest offset, the region grid and the one resolution (its own frame row empty).
  uncooled_a::Row250a sensor{};
  ProcessorRow processor{};
  // The power-up and the stop, over the bodies above and step_body::kTriggerCount; what
  // StartSensor answers (no write either way).
  std::span<const Step> power_up{};
  StepList stop{};
  HRESULT start_sensor = S_OK;
  // Exposure and gain as one bulk pair request each, else pair by pair.
  bool bulk_lists = false;
  // The software trigger and the trigger-mode switch of the frame count at 0x0A00, else
  // the sensor base's answers.
  bool frame_count_trigger = false;
};

extern const RowOc02 kOc02;

inline constexpr uint32_t kInitialLineOc02 = 1008;
inline constexpr uint32_t kWidthOc02 = 1920;
inline constexpr uint32_t kHeightOc02 = 1080;

// The sensor row: the frame length counts back from H + 40 with the offset at least 8,
// lines of 37.092 clocks, the one resolution and its region grid (8 columns, 2 rows, at
// least 400 x 304).
inline constexpr uncooled_a::Row250a kSensorOc02{
    .width = kWidthOc02,
    .height = kHeightOc02,
    .clock = 37.092,
    .height_margin = 40,
    .min_offset = 8,
    .grid = {.column_step = 8, .row_step = 2, .min_width = 400, .min_height = 304}};

// The sensor's set-up with its 10 ms pause, written pair by pair: the 0x250A sensor's
// 1920 x 1080 readout, which the frame-count camera on the same sensor writes too.
inline constexpr ListTriple kSensorTableOc02[] = {
    step::Pair(0x1002, 0x5C28), step::Pair(0x1002, 0x5D00), step::Pair(0x1002, 0x5E20), step::Pair(0x1002, 0x5F00),
    step::Sleep(10),            step::Pair(0x1002, 0x122C), step::Pair(0x1002, 0x1301), step::Pair(0x1003, 0x0B07),
    step::Pair(0x1003, 0x1012), step::Pair(0x1003, 0xED38), step::Pair(0x1002, 0x0741), step::Pair(0x1002, 0x0500),
    step::Pair(0x1002, 0x44F0), step::Pair(0x1002, 0x0910)};

// ---- Arithmetic -----------------------------------------------------------------------

// The hold (page 2 address 0x01), the offset S at page 2 0x20-0x22 (one bit in the last)
// and the frame length V at 0x4000 (high 16 bits) / 0x5000 (low 16 bits), then the
// hold's release.
HwList ExposureListOc02(const uncooled_a::ShutterTiming& timing);

// The code at page 2 addresses 0x14 (bits 0-7) and 0x15 (bits 8-9) inside the hold.
HwList GainListOc02(uint32_t gain_percent);

// The line length of a level: 1040 / 520 (deep / 8 bits) at level 0, 720 / 360 at 1,
// 520 / 260 at 2, 1080 at any other; eight times that without USB 3.
uint32_t LineLengthOc02(uint16_t level, bool usb3, bool deep);

// The speed routine: the level's line length stored in `line_length`, then written to
// 0x8000; the write's result. The length is kept even when the write fails, so the
// exposure that follows counts with the length the camera was asked for.
HRESULT SetSpeedOc02(RegisterPort& port, std::atomic<uint32_t>& line_length, uint16_t level, bool usb3,
                     bool deep);

// The twelve window pairs: the sensor's y + 8 and h + 8 (11 bits each), x and w + 32
// (11 bits each) at page 2 from 0x38, low byte first; the camera's width / 8, height
// and starts 2 and 21.
HwList WindowListOc02(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// ---- Driver ----------------------------------------------------------------------------

class COc02 : public uncooled_a::UncooledModel<COc02>, public StepHooks {
 public:
  COc02(const RowOc02& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc02() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  void SetTriggerMode(uint8_t previous) override;

  // ---- Anatomy -------------------------------------------------------------------------
  // The row's power-up (start sequence); its stop.
  HRESULT InitSensor();
  void ShutdownCamera();

  // 0x0A00 = 0, then, once that went through, 0x0A00 = n: the first write's failure or
  // the second's result.
  HRESULT WriteTriggerCount(uint16_t n);

  // H kept, the twelve pairs as one list (its result not looked at), then the speed
  // again with force, whose result is answered.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const RowOc02& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  bool in_range() const { return VersionInRange(m_row.processor, m_version); }

 private:
  const RowOc02& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLineOc02};
  std::atomic<uint32_t> m_window_h{kHeightOc02};
};

}  // namespace ostrel::models::onboard_isp
