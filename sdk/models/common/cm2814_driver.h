// The driver of the four 9568 x 6380 cameras: one class over four rows. Map A (CM2814
// monochrome, CM2816 colour; lens-flag records, extended footer, chip id at 0xFFFF)
// and map B (CM2815 monochrome, CM2817 colour; 68-byte footer at 104.727 MHz, low-noise
// readout, conversion gain and the exposure sequencer). What tells the rows apart is
// data: the FPGA register map, the table transport and the few model columns.
//
// Not a row of Cm2905Driver (group3/cm2905_driver.h), the cooled camera of this sensor
// size: here the line follows the bandwidth over cm2814_timing.h's two register maps, where
// CM2905 paces by three speed levels with a frame of the window height + 60 lines on the
// bridged-sensor bodies.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor/exposed_time.h"
#include "base/sensor_bases/csony.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/common/cm2814_timing.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group2 {

// How a model ends its sensor start.
enum class StartEnd : uint8_t { kIspOff, kIspInit, kNone };

struct Cm2814Tables {
  std::span<const HwTriple> start;                  // map A: pairs row by row; map B: one bulk
  std::array<std::span<const HwTriple>, 4> full{};  // [deep][low noise]: deep normal, 8-bit normal, deep LN, 8-bit LN
  std::span<const HwTriple> full_common;            // map A, after the full-resolution table
  std::array<std::span<const HwTriple>, 3> reduced{};  // resolutions 1 to 3
  std::span<const HwTriple> pulse;
};

struct Cm2814Row {
  FrameRow frame;
  const MapRegs* map = nullptr;
  ModelColumns model{};
  bool rows_one_by_one = false;  // map A colour: tables and window row by row, not in bulk
  StartEnd start_end = StartEnd::kNone;
  const Cm2814Tables* tables = nullptr;
  // The later rows' answers (the uncooled group-F cameras on this sensor): a failing table
  // row ends the mode write and the start with it (no window then); the frame timing and
  // the bandwidth answer their first failed write and then leave the frame rate; a trigger
  // count answers the exposure's failure; the cancel resumes the stream on every way out.
  bool answers_failures = false;
};

extern const Cm2814Row kCm2814;
extern const Cm2814Row kCm2815;
extern const Cm2814Row kCm2816;
extern const Cm2814Row kCm2817;

class Cm2814Driver : public SonyUsbDriver<Cm2814Driver>, public PlUsb<Cm2814Driver>, public ExposedTimeSource {
 public:
  Cm2814Driver(const Cm2814Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~Cm2814Driver() override;

  HRESULT OpenDevice();

  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  // Whole lines less the shutter's pairs: on USB 2 a line is about 0.3 ms.
  uint32_t ExposedTime(uint32_t programmed) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT ReloadSensor() override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetBurstCount(uint16_t count) override;

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_base_line; }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }

 private:
  bool MapB() const { return m_row.map->map == SensorMap::kB; }
  bool LowNoiseReadout() const { return MapB() && m_resolution == 0 && PlbIsLowNoise(); }
  Cm2814Timing ExposureTiming() const;
  const ResolutionEntry& Resolution() const;
  HRESULT Send(const HwList& list);
  HRESULT SendTable(std::span<const HwTriple> table);
  HRESULT SendWindow(const HwList& list);
  HRESULT Packing(uint32_t width, uint32_t height);
  // The first failed write; with the row's answers_failures it skips the frame rate.
  HRESULT SetFrameTiming(uint8_t percent, bool apply, bool at_max);
  // With the row's answers_failures, the first failing table row (the window unwritten).
  HRESULT WriteSensorMode();
  void SetSensorWindow(uint32_t width, uint32_t height, uint32_t xr, uint32_t y);
  HRESULT SetTriggerEnable(bool on);
  HRESULT VideoSwitch();  // DdrFlush, gate running, trigger off: each after the previous
  HRESULT Hold(bool on);  // map A: legacy steps 0 / 3; map B: pause

  const Cm2814Row& m_row;
  // Set by the frame timing, read by get_RealExpoTime on the caller's thread.
  std::atomic<uint32_t> m_line_length{1820};
  uint32_t m_base_line = 1820;
  std::atomic<uint32_t> m_min_frame{6440};
  uint32_t m_window_width = 9568;
  uint32_t m_window_height = 6380;
  uint16_t m_ring_frames = 0;
};

}  // namespace ostrel::models::group2
