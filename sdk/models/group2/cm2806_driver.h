// CM2806: the 2832 x 2832 colour camera on the 0x546B sensor, run by a precise frame
// rate and a bandwidth share instead of speed levels. Its board is group 1's D14 with a
// new sensor revision: the exposure rule, the 0.1 dB gain, the base line lengths, the
// window writer, the frame ring, the trigger switch, the sequencer forms and the
// thermometer decode are D14's (common's io_family files); the start-up tables and the
// readout mode table are this model's own.
//
// Not a row of common's IoFamilyDriver (D14 on the same board): a still at the other
// mode re-programs the sensor where D14 writes nothing, a strobe delay leaves the other
// delay standing where D14 writes it 0 first, and I/O lines 2 and 3 answer a fixed
// direction where D14's are bidirectional (read at 0xEA04).
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The timing members the exposure reads are relaxed atomics (auto exposure runs the
// exposure on the pipeline thread), read once per exposure.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor/roi.h"
#include "base/sensor_bases/csony.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/common/io_family_timing.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group2 {

// ---- Arithmetic ----------------------------------------------------------------------

// What the timing of one call reads: the driver's values, taken once.
struct Cm2806Timing {
  uint32_t line_length = 546;
  uint32_t min_frame = 3018;
  uint32_t precise = 0;
  uint32_t window_height = 2832;
  uint8_t mode = 0;
  bool trigger = false;
  uint32_t strobe0_us = 0;  // the kept strobe delays, rewritten after every exposure
  uint32_t strobe1_us = 0;
};

// The live exposure: 17 triples (sensor hold, shutter, frame length, release, FPGA
// timers) and the strobe values the driver writes after them.
ExposureResult Cm2806Exposure(const Cm2806Timing& in, uint32_t time_us);
// One sequencer entry's exposure ticks.
HwList Cm2806SequencerExposure(const Cm2806Timing& in, uint32_t index, uint32_t time_us);

// Gain in 0.1 dB through the sensor bank (code 200 x log10(gain / 100)); the sequencer
// takes the code plus one.
HwList Cm2806GainList(uint16_t gain);
HwList Cm2806SequencerGain(uint32_t index, uint16_t gain);

// Line length at 100 % for a mode, depth and link; the line length of a share; its
// sensor writes.
uint32_t Cm2806BaseLine(bool usb3, uint8_t mode, bool deep);
uint32_t Cm2806LineLength(uint32_t base, uint8_t percent);
HwList Cm2806LineLengthList(uint32_t line_length);

// Frame-rate bounds (frames per second x 10). Video: the numerator over the shortest
// frame; trigger mode: one readout and a microsecond per frame.
uint32_t Cm2806MaxPrecise(const Cm2806Timing& in);
uint32_t Cm2806MinPrecise(bool trigger, uint32_t line_length, uint32_t base_line);

// Region: 16-pixel columns, 4-line rows, at least 256 x 32 inside the mode.
RoiRect Cm2806AlignRoi(const RoiRect& request, uint8_t mode);
// Window rows of a mode (the board window at mode 0, the crop at mode 1).
HwList Cm2806WindowList(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// Frame ring and its packing rows for a window.
Ring Cm2806Ring(uint32_t width, uint32_t height, bool deep, bool realtime);
// The readout mode table (13 sensor rows and 0x0400).
HwList Cm2806ModeTable(uint8_t mode);
// The trigger switch (sensor standby around the trigger mode, then 0xEC00).
HwList Cm2806TriggerSwitch(bool on);
// Sensor start-up tables 1 to 3 and the release table.
std::span<const HwTriple> Cm2806SensorTable(int n);
std::span<const HwTriple> Cm2806ReleaseTable();

// Tenths of a degree of the thermometer word at 0x1294, saturated to 16 bits.
int16_t Cm2806Temperature(uint16_t raw);

// ---- Row -----------------------------------------------------------------------------

struct Cm2806Row {
  FrameRow frame;
};
extern const Cm2806Row kCM2806;

// ---- Driver --------------------------------------------------------------------------

class Cm2806Driver : public SonyUsbDriver<Cm2806Driver>, public PlUsb<Cm2806Driver> {
 public:
  Cm2806Driver(const Cm2806Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2806Driver() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  // A still at the other mode re-programs the running sensor for it.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetStrobeDelayTime(int32_t microseconds) override;

  // What tests read back.
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count; }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height.load(std::memory_order_relaxed); }

 private:
  Cm2806Timing Snapshot() const;
  HRESULT Pulse();
  HRESULT InitSensor();
  void WriteModeTable();
  void SetSensorWindow8(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames6(uint32_t width, uint32_t height);
  HRESULT WriteStrobe0();
  HRESULT WriteStrobe1();

  uint8_t m_realtime_on = 0;
  std::atomic<uint32_t> m_line_length{546};
  std::atomic<uint32_t> m_min_frame{3018};
  std::atomic<uint32_t> m_window_height{2832};
  std::atomic<uint32_t> m_shutter{10};
  std::atomic<uint32_t> m_vmax{0};
  std::atomic<uint32_t> m_strobe0_us{0};
  std::atomic<uint32_t> m_strobe1_us{0};
  uint32_t m_window_width = 2832;
  uint32_t m_base_line = 546;
  uint16_t m_ring_count = 0;
};

}  // namespace ostrel::models::group2
