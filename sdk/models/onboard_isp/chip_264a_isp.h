// The two colour cameras with on-camera processing on the 0x264A sensor (or its 0x264B
// revision): Oc04 on Ua11's sensor programming (2048 x 1536, binned 1024 x 768) and Oc07
// on Ua14's (2448 x 2048, binned 1224 x 1024). The sensor side is the monochrome
// cameras' (tables, line lengths, exposure, window, region, readout mode), with three
// differences: both write the binned camera window as one list, the 0x121E thermometer
// is read on every firmware, and the start ends with the processor set-up written by the
// driver. FPGA version words 0x0500-0x0FFF add the readout-mode register 0x2000 (as on
// the monochrome cameras); 0x0200-0x0FFF are the processor's current firmware: codes 2 /
// 4, 0xEE00 and the 60-byte trailer with time stamp (91.201 MHz) and sequence number;
// other words get codes 4 / 2, no 0xEE00 and the 52-byte trailer.
//
// Not a row of COc250a (chip_250a_isp.h): it runs the 0x264A sensor's bodies of Ua11 /
// Ua14 (exposure, line lengths, readout mode, the binned window as one list), where
// 0x250A runs those of Ua15 / Ua21.
//
// Threads: not locked; the camera object serialises open, start, stop and settings; the
// members the exposure shares with speed and window are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/step_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/chip_264a.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::onboard_isp {

struct Row264aIsp {
  FrameRow frame{};
  ProcessorRow processor{};
  const uncooled_a::Row264a* sensor = nullptr;  // the monochrome camera whose programming it runs
  bool binned_past_index_1 = false;             // the readout mode of every index but 0 is the binned one
};

extern const Row264aIsp kOc04;
extern const Row264aIsp kOc07;

class COc264a : public uncooled_a::UncooledModel<COc264a>, public StepHooks {
 public:
  COc264a(const Row264aIsp& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc264a() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // The readout mode of the current index, then its full window; nothing answered.
  void WriteReadoutMode();
  // Index 0 sets H and sends the twelve sensor and camera pairs, the binned index its four
  // camera pairs, each as one list (results not looked at); then the speed with force,
  // whose result is answered.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  uint8_t resolution() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  bool in_range() const { return VersionInRange(m_row.processor, m_version); }

 private:
  struct Size {
    uint32_t width, height;
  };
  Size SizeOf(uint8_t resolution) const;
  const uncooled_a::Row264a& SensorRow() const { return *m_row.sensor; }

  const Row264aIsp& m_row;
  std::atomic<uint32_t> m_line_length{uncooled_a::kInitialLine264a};
  std::atomic<uint32_t> m_window_h;
};

}  // namespace ostrel::models::onboard_isp
