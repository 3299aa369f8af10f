// CM2901: the cooled 3840 x 2160 monochrome camera on the 0x585A sensor, with a
// second-generation cooler (registers 0x4000-0x4E00), a frame-memory ring and a
// software trigger only. The sensor side is the 3840 x 2160 pair's (cm2807_driver.h):
// the same line length, alignment, gain and streaming bodies; the window writer and the
// ring are group 1's D21 forms; the cooler is group 1's cooler.h.
//
// Not a row of Cm2807Driver (cm2807_driver.h), its sibling on Cm2807Base: the window writer
// and ring are group 1's D21 forms, and it has the second-generation cooler and a still
// switch but no sequencer. TB21 (cooled_b/family_3840_io.h) runs the same sensor and
// bodies on group B's frame, whose row drives the capability, cooling, flush, real-time,
// reload, tone-curve and sequencer slots this class takes from its bases and group 1's
// cooler, and starts the colour processor: a class of its own for that frame.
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
#include "base/sensor_bases/csony.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/frame/pl_usb.h"
#include "models/common/io_family_timing.h"
#include "models/common/cm2807_driver.h"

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

// The sensor's start-up table (217 rows) and the mode table of resolution index 0 or 1
// (19 sensor rows and the readout mode 0x0400), which the cooled group-B colour camera
// on this sensor sends too.
std::span<const ListTriple> Cm2901StartTable();
std::span<const HwTriple> Cm2901ModeTable(uint8_t index);

// ---- Row -----------------------------------------------------------------------------

struct Cm2901Row {
  FrameRow frame;
};
extern const Cm2901Row kCM2901;

// ---- Driver --------------------------------------------------------------------------

class Cm2901Driver : public group2::Cm2807Base<Cm2901Driver>, public PlUsb<Cm2901Driver> {
 public:
  Cm2901Driver(const Cm2901Row& row, const ModelRecord* model, Implcfg* config,
               const std::string& path);
  ~Cm2901Driver() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  // A still at another resolution re-initialises the running sensor for it.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;

  // What tests read back.
  bool cooler_on() const { return m_cooler_on; }

 private:
  friend class group2::Cm2807Base<Cm2901Driver>;
  class Steps;
  HRESULT InitSensor();
  void WriteModeTable();
  void SetSensorWindow1(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames2(uint32_t width, uint32_t height);
  // The names the shared base writes the window and ring through.
  void SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) { SetSensorWindow1(w, h, x, y); }
  HRESULT ConfigDdrFrames(uint32_t width, uint32_t height) { return ConfigDdrFrames2(width, height); }

  bool m_cooler_on = false;  // set only once the cooler was switched on (cooler.h)
};

}  // namespace ostrel::models::group3
