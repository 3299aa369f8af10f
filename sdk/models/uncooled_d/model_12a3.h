// Camera 12A3 (CPid12A3, product ids 0x12A3 and its USB 2 twin 0x12A4): a monochrome
// 1920 x 1200 sensor whose line and frame timing the FPGA keeps in periods of its 50 MHz
// I/O clock. The driver writes the frame length to 0x4000 / 0x5000 with every exposure
// and the line length to 0x8000; the sensor takes only its shutter line, gain, black
// level, window and modes, through the FPGA's page window (0x1000 + page,
// offset << 8 | data) inside the page 2 0x0C hold.
//
// It is the sensor of the FPGA-timed 1920 x 1200 drivers of group C (model_14e5) at one
// resolution, and the owner of the frame-memory, bandwidth, exposure and depth bodies
// the colour member 14D7 takes over (cud17_bodies): this file adds only what the camera
// does on its own, its start-up, start, trigger and black level.
//
// Every tick count saturates at its 32-bit registers; no formula divides by a precise
// value or a line length of 0 (the frame runs at its shortest, vmaxMin lines, until both
// are known); an exposure at or below the 14 us offset is 0 ticks and one line.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth or window:
// the members those paths share are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/uncooled_a/io_line_design.h"
#include "models/uncooled_a/uncooled_a_common.h"

namespace ostrel::models::uncooled_d {

inline constexpr uint32_t kCaps12A3 = 0x30000003;
inline constexpr uint32_t kWidth12A3 = 1920;
inline constexpr uint32_t kHeight12A3 = 1200;
inline constexpr uint32_t kFrameNumerator12A3 = 500000000;  // 50 MHz x 10,000,000

// The output window: page 3 0x00 = 3, the sensor window (w + 16, h + 8), then the FPGA's
// width / 4, height and the constants 2 and 0x0A (13 pairs).
HwList SensorWindowList12A3(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The end of the start-up: the black level's start value (0x10 deep, else 0x04), standby
// off, 10 ms on the host, 0x0A00 = 0xFFFF (five host pairs).
HwList RunList12A3(bool deep);

// ---- Driver --------------------------------------------------------------------------------

struct Row12A3 {
  FrameRow frame{};           // the roster's CPid12A3 row with the feature word
  // The I/O block of model_14e5 at 50 MHz: a continuous count leaves trigger mode, the
  // count pulse 0xEC0A = 0, 1, 0 as single writes, the step exposure at 0xEC41 / 0xEC42
  // and its gain at 0xEC40.
  uncooled_a::IoLineRow io{};
};
const Row12A3& RowCPid12A3();  // records 556-557

class CPid12A3 : public uncooled_a::UncooledModel<CPid12A3>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CPid12A3(const Row12A3& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid12A3() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // The sensor's trigger operation between standby and run; 10 ms; then 0xEC00 = on.
  HRESULT SetTriggerSync(bool on);
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t vmax_min() const { return m_vmax_min.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count.load(std::memory_order_relaxed); }
  const Row12A3& row() const { return m_row; }

 private:
  class Steps;

  const Row12A3& m_row;
  std::atomic<uint32_t> m_line_length{1302};
  std::atomic<uint32_t> m_line_length_base{1302};
  std::atomic<uint32_t> m_window_w{kWidth12A3};
  std::atomic<uint32_t> m_window_h{kHeight12A3};
  std::atomic<uint32_t> m_vmax_min{1254};
  std::atomic<uint16_t> m_ring_count{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_d
