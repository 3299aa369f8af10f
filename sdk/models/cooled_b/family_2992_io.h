// The 2992 x 3000 sensor (chip id 0x1291) on the later cooled board with the I/O block:
// the monochrome TB14 and the colour TB15. Every group of writes goes out as one bulk
// request of camera triples; the camera paces the frames (frame length 0x0500 / 0x0600
// in lines of 0x0700 clocks at 72 MHz), keeps a frame ring in its memory and runs the
// I/O block's trigger engine at 50 ticks per microsecond. The resolution index is the
// sensor's readout (2992 x 3000, 2 x 2 binned 1488 x 1500, 3 x 3 binned 992 x 998).
// Exposures of 5 s and more in a trigger mode put the sensor in its long-exposure state,
// where each trigger counts 2n - 1 frames for n. Entering a trigger mode runs one dummy
// frame of 100 us.
//
// The stop switches the cooler off as well (flag cleared, 0x4200, 0x4A00, 0x4500 = 0):
// a restart leaves the cooler off until it is switched on again.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The exposure may run on the pipeline thread while the caller changes speed, window
// or depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/cooled_b/board_controls.h"
#include "models/cooled_b/cooled_b_model.h"
#include "models/cooled_b/long_burst.h"
#include "models/cooled_c/sensor_2992.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_b {

struct Sensor2992IoRow {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  bool colour = false;  // image processor at start; no black-level override; x never mirrored
  cooled_c::Window2992Io window{};
  uint16_t trigger_settle_ms = 50;  // the last sleep of the trigger-mode switch
};

extern const Sensor2992IoRow kTB14;
extern const Sensor2992IoRow kTB15;

// The FPGA version from which the monochrome camera mirrors its window horizontally.
inline constexpr uint16_t kMirrorFpga2992 = 0x0501;

class CTb2992Io : public CooledBModel<CTb2992Io>, public CIoUsb {
 public:
  CTb2992Io(const Sensor2992IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb2992Io() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;

  // ---- The I/O block ---------------------------------------------------------------------
  // 0 is refused; any other count is kept, then written (2n - 1 while exposing long).
  HRESULT SetBurstCount(uint16_t count) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family routines ------------------------------------------------------------------
  void WriteModeTable2992();
  HRESULT SetWindow2992(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ApplyTriggerMode1(bool on);

  // What tests read back.
  const Sensor2992IoRow& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  bool long_exposure() const { return m_long_exposure.load(std::memory_order_relaxed); }

 private:
  uint8_t Index() const { return uint8_t(m_resolution); }
  HRESULT Pulse();
  HRESULT WriteSensor2992(uint16_t reg, uint8_t data);
  // The frame ring of the window last given; the ring's frames kept for real time.
  void ConfigDdrFrames();
  // One software-triggered frame of 100 us, the memory flushed, the pipeline's exposure
  // and gain again; `line` the line length during it (0 keeps the current one). A failed
  // trigger table is answered.
  HRESULT DummyFrame(uint16_t line);
  // The remembered burst count again after a switch of the long-exposure state; results
  // not looked at.
  void RewriteBurst();

  const Sensor2992IoRow& m_row;
  std::atomic<uint32_t> m_line_length{1000};
  std::atomic<uint32_t> m_window_w{2992};
  std::atomic<uint32_t> m_window_h{3000};
  std::atomic<bool> m_long_exposure{false};
};

}  // namespace ostrel::models::cooled_b
