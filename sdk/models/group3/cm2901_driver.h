// CM2901: the cooled 3840 x 2160 monochrome camera on the 0x585A sensor, with a
// second-generation cooler (registers 0x4000-0x4E00), a frame-memory ring and a
// software trigger only. The sensor side is the 3840 x 2160 pair's (models/group2):
// the same line length, alignment, gain and streaming bodies; the window writer and the
// ring are group 1's D21 forms; the cooler is group 1's cooler.h.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The timing members the exposure reads are relaxed atomics (auto exposure runs the
// exposure on the pipeline thread), read once per exposure.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/csony.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/group1/io_family_timing.h"
#include "models/group2/cm2807_driver.h"

namespace ostrel::models::group3 {

// ---- Arithmetic ----------------------------------------------------------------------

using group2::Cm2807Timing;

// The live exposure: 14 triples; the readout value is line length x 2175.
ExposureResult Cm2901Exposure(const Cm2807Timing& in, uint32_t time_us);

// The window rows of resolution `index` (0 full with the sensor window, 1 binned with
// the FPGA window alone; nothing for another index).
HwList Cm2901WindowList(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The frame ring and its two packing rows for a window.
Ring Cm2901Ring(uint32_t width, uint32_t height, bool deep, bool realtime);

// ---- Row -----------------------------------------------------------------------------

struct Cm2901Row {
  FrameRow frame;
};
extern const Cm2901Row kCM2901;

// ---- Driver --------------------------------------------------------------------------

class Cm2901Driver : public CSonyCmos, public CIoUsb, public PlUsb<Cm2901Driver> {
 public:
  Cm2901Driver(const Cm2901Row& row, const ModelRecord* model, Implcfg* config,
               const std::string& path);
  ~Cm2901Driver() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  // A still at another resolution re-initialises the running sensor for it.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;

  // The trigger re-arm's enable step.
  HRESULT SetTriggerEnable(bool on) { return group2::TriggerEnableBody(*this, on); }

  // What tests read back.
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint16_t version() const { return m_version; }
  uint16_t ring_count() const { return m_ring_count; }
  uint32_t window_width() const { return m_window_width; }
  uint32_t window_height() const { return m_window_height; }
  bool cooler_on() const { return m_cooler_on; }

 private:
  class Steps;
  bool Usb3() const;
  bool Trigger() const { return m_trigger_mode.load(std::memory_order_relaxed) != 0; }
  Cm2807Timing Snapshot() const;
  HRESULT Send(const HwList& list);
  HRESULT InitSensor();
  void WriteModeTable();
  void SetSensorWindow1(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames2(uint32_t width, uint32_t height);

  const Cm2901Row& m_row;
  int m_resolution_link = 0;
  uint16_t m_version = 0;
  bool m_cooler_on = false;  // set only once the cooler was switched on (cooler.h)
  uint8_t m_realtime_on = 0;
  std::atomic<uint32_t> m_line_length{240};
  std::atomic<uint32_t> m_min_frame{2250};
  uint32_t m_window_width = 3840;
  uint32_t m_window_height = 2160;
  uint32_t m_base_line = 240;
  uint16_t m_ring_count = 0;
};

}  // namespace ostrel::models::group3
