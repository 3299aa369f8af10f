// The 3840 x 2160 sensor (chip id 0x585A, 16-bit registers) on the later cooled board with
// the I/O block: the colour TB21. It is the sensor of the cooled group-3 monochrome
// camera on the same board (group3/cm2901_driver.h): the same tables, exposure, window,
// frame ring and streaming bodies (group2/cm2807_driver.h); this class adds the colour
// processor at start and takes its cooling and board controls from its group-B row. The
// frame rate follows the bandwidth and the precise frame-rate value (line length in
// 24 MHz ticks); index 0 reads the full frame mirrored, index 1 bins 2 x 2.
//
// Not a row of Cm2901Driver (the same sensor, board and bodies, common/cm2901_driver.h),
// whose start-up, still switch, window, ring, bandwidth, exposure and trigger it repeats
// over group 2's bodies: another base, CooledBModel, whose capability bits, cooler,
// target, fan, heater, thermometer, drive, flush, real time, reload, tone curve and
// sequencer slots follow the group-B row, where CM2901 takes them from its bases and
// group 1's fixed second-generation cooler; and the start-up ends with the colour
// processor, whose result it answers. As a row, CM2901 would carry those fourteen slots
// behind a switch on its row.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes bandwidth or
// window: the timing members it reads are relaxed atomics, each read once.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/common/cm2807_driver.h"
#include "models/common/cooled_b_model.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"

namespace ostrel::models::cooled_b {

struct Sensor3840IoRow {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
};

extern const Sensor3840IoRow kTB21;

inline constexpr double kIoClock3840 = 24.0;  // I/O ticks per microsecond

class CTb3840Io : public CooledBModel<CTb3840Io>, public CIoUsb {
 public:
  CTb3840Io(const Sensor3840IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb3840Io() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;

  // ---- What CooledModel and the shared bodies call ----------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // The trigger re-arm's enable step.
  HRESULT SetTriggerEnable(bool on) { return group2::TriggerEnableBody(*this, on); }

  // ---- Family routines ------------------------------------------------------------------
  void WriteModeTable3840();
  void SetSensorWindow1(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames2(uint32_t w, uint32_t h);

  // What tests read back.
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  uint8_t Index() const { return uint8_t(m_resolution); }
  group2::Cm2807Timing Snapshot() const {
    return {.line_length = line_length(), .min_frame = min_frame(), .precise = m_precise, .mode = Index()};
  }

  std::atomic<uint32_t> m_line_length{240};
  std::atomic<uint32_t> m_min_frame{2250};
  std::atomic<uint32_t> m_window_w{3840};
  std::atomic<uint32_t> m_window_h{2160};
  uint32_t m_base_line = 240;
};

}  // namespace ostrel::models::cooled_b
