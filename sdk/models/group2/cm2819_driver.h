// The driver of the 1200 x 1536 monochrome camera (label CM2819): a Sony CMOS sensor
// reached by 16-bit address through the Sony I2C request, its region cut by the FPGA
// alone. The sensor takes the exposure in lines, the frame and line length in its own
// registers, and gain as an analogue step plus a digital fine factor (512 = unity).
// The sensor start waits for the camera's ready register before streaming.
//
// The register arithmetic is free functions over a snapshot of the driver's values
// (Cm2819Timing), answering register lists, so the tables of cases run without a device.
//
// Not a row of Cm2805Driver (the same style: a sensor on I2C by 16-bit address,
// common/cm2805_driver.h): this sensor takes the exposure in lines and its own frame and
// line lengths, with gain as an analogue step and a digital fine factor, and the FPGA only
// cuts the region, where CM2805's FPGA times the frame in 50 MHz ticks and keeps a ring.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/csony.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group2 {

// A {register, value} row of a table; register 0xFFFF would sleep `value` ms.
struct RegRow {
  uint16_t reg = 0;
  uint16_t value = 0;
};

struct Cm2819Row {
  FrameRow frame;
  uint32_t line_usb3 = 0;       // line length in 10-MHz ticks on a USB 3 record
  uint32_t line_usb2 = 0;
  uint32_t line_long = 0;       // the line of exposures past the 16-bit line count
  double long_from_ticks = 0;   // exposure ticks (t x 10) from which the long line may apply
  uint32_t min_frame = 0;       // lines
  uint32_t precise_unset = 0;   // frame-rate value the exposure takes while none is set
  uint32_t frame_numerator = 0;     // frame length = numerator / (L x precise)
  uint32_t sequencer_numerator = 0; // the sequencer entries' frame length numerator
  uint32_t ready_first_ms = 0;  // before the first read of the ready register
  uint32_t ready_poll_ms = 0;
  uint32_t ready_limit_ms = 0;  // more than this without the ready flag: the start fails
  std::span<const RegRow> start_table{};
  std::array<std::span<const RegRow>, 2> mode_tables{};  // by resolution index
  std::array<RegRow, 2> ready_ticks0{};  // 0xEC24/0xEC25 by resolution index
  std::array<RegRow, 2> ready_ticks1{};
};

extern const Cm2819Row kCm2819;

// What the arithmetic reads of the driver.
struct Cm2819Timing {
  uint32_t line_length = 0;  // L, ticks
  uint32_t precise = 0;      // frames per second x 10; 0 before the first frame-rate set
};

// The exposure: the line length it leaves, the sensor list and the FPGA exposure ticks.
struct Cm2819Exposure {
  uint32_t line_length = 0;
  uint32_t lines = 0;
  uint32_t frame_lines = 0;
  HwList sensor;  // sensor pairs (one Sony I2C list request)
  HwList fpga;    // one register bulk
};
Cm2819Exposure Cm2819ExposureOf(const Cm2819Row& row, const Cm2819Timing& timing, uint32_t time_us);

// The gain: the leading writes (one request each) and the sensor list.
struct Cm2819Gain {
  uint32_t step = 0;
  uint32_t fine = 0;
  HwList lead;
  HwList sensor;
};
Cm2819Gain Cm2819GainOf(uint32_t gain_percent);

// Black level at the output depth: sensor 0x90C4/0x90C5 (255 x k), then the update.
HwList Cm2819BlackLevel(uint32_t level, bool high_depth);

// The frame-memory ring of a w x h window and the line packing that follows it.
struct Cm2819Ring {
  uint16_t count = 0;
  HwList bulk;     // 0xB600-0xBE00
  HwList packing;  // 0x5A00, 0x5C00, 0x5E00, one write each
};
Cm2819Ring Cm2819RingOf(uint32_t width, uint32_t height, bool high_depth, bool realtime);

// The FPGA window (one bulk).
HwList Cm2819Window(uint32_t width, uint32_t height, uint32_t x, uint32_t y);

// A sequencer entry's exposure (one register list) and gain.
HwList Cm2819SequencerExposure(const Cm2819Row& row, const Cm2819Timing& timing, uint16_t index, uint32_t time_us);
HwList Cm2819SequencerGain(uint16_t index, uint32_t gain_percent);

// The largest and smallest frame-rate values at line length L.
uint32_t Cm2819MaxPrecise(const Cm2819Row& row, uint32_t line_length);

class Cm2819Driver : public SonyUsbDriver<Cm2819Driver>, public PlUsb<Cm2819Driver> {
 public:
  Cm2819Driver(const Cm2819Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2819Driver() override;

  // ---- Handle operations ----------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots --------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  uint32_t line_length() const { return m_line_length; }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  uint16_t ring_count() const { return m_ring_count; }

 private:
  Cm2819Timing Timing() const { return {m_line_length, m_precise}; }
  uint32_t BaseLine() const;
  // Both 8-bit-value lists: sensor pairs through the Sony I2C list, FPGA pairs in bulk.
  HRESULT SendSensor(const HwList& list);
  HRESULT SendBulk(const HwList& list);
  HRESULT SendEach(const HwList& list);
  void ConfigRing(uint32_t width, uint32_t height);
  void SetFpgaWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y);
  // Ring, line length and frame rate after a window or depth change; the gain's result.
  HRESULT Retime();
  // The readout switch: triggered (0x9028 = 0x22, 0xEC00 = 1) or video.
  HRESULT ReadoutSwitch(bool triggered);
  HRESULT WaitReady();

  const Cm2819Row& m_row;
  uint32_t m_line_length;
  uint32_t m_base_line;
  uint32_t m_window_width;
  uint32_t m_window_height;
  uint16_t m_ring_count = 0;
  uint8_t m_realtime_on = 0;  // the ring's 0xB600 holds 0 while set
};

}  // namespace ostrel::models::group2
