// Cameras 14EB (CModel14EB, product ids 0x14EB and its USB 2 twin 0x14EC) and 13B9 (the
// same class over its own row, 0x13B9 and 0x13BA): the 1920 x 1200 colour sensor of the
// 14E5 design behind a camera-side image processor. The FPGA generates the frame: the
// sensor takes only its shutter line, gain and modes; frame and line length count periods
// of the I/O clock (50 MHz on 14EB, 37.125 MHz on 13B9).
//
// 14EB sends its groups as bridge triples {0x02BA, register, value} with the camera
// pausing on a wait row, and keeps its FPGA's frame length, line length and window at
// 0x0500 / 0x0600, 0x0700 and 0x0800 ... 0x0B00; 13B9 sends register pairs with host
// pauses and uses the 14E5 design's registers (0x4000 / 0x5000, 0x8000, 0xA200 ...). The
// arithmetic and the lists are the 14E5 design's bodies; a row's register names rename
// the FPGA rows of a list, so both cameras run one code path.
//
// Neither camera has bin/skip, black level, multi-window, self-trigger or low power; both
// start the image processor (Bayer code 4, demosaic 1) last in the start-up.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/uncooled_c/model_14e5.h"

namespace ostrel::models::uncooled_c {

// An FPGA register of the 14E5 design's lists and the one the camera has in its place.
struct RegisterName {
  uint16_t design = 0, own = 0;
};

struct Row14EB {
  FrameRow frame{};
  uncooled_a::IoLineRow io{};
  bool bridge = false;                  // groups as bridge triples, waits on the camera
  std::array<RegisterName, 6> names{};  // the FPGA rows renamed; {0, 0}: kept
  uint16_t line_length_reg = 0x8000;
  uint16_t sensor_mode_reg = 0x2000;    // written 0 with the full-speed readout rows
  uint32_t numerator = 500000000;       // the frame length numerator: clock x 10,000,000
  uint16_t base_usb3 = 242;             // the line length at 100 % on USB 3, 8 bits
  uint16_t base_usb3_deep = 484;
  uint16_t base_usb2 = 2852;            // on USB 2, doubled for deep samples
  std::array<uint16_t, 4> ec28{};       // 0xEC28 on USB 3 8-bit, deep, USB 2 8-bit, deep; all 0: none
  uint32_t ring_margin = 4096;
  uint16_t crop_x = 2;
  uncooled_a::PulseForm start_pulse = uncooled_a::PulseForm::kOneList;
  bool min_precise_one = false;         // the lower frame-rate bound is 1 whatever the line length
  bool live_version = false;            // the version word read from 0xFEFF on every ask
};
extern const Row14EB kCModel14EB;
extern const Row14EB kCModel13B9;

// The list with the row's FPGA registers in place of the design's.
HwList Renamed14EB(const Row14EB& row, const HwList& list);
// 14EB's line packing: per line of w pixels in 1024-byte blocks, 0x5A00 = rest << 8 |
// whole and 0x5C00 = blocks x h (blocks one more when a rest is left); 13B9's the 14E5
// design's 512-byte blocks over the frame (0x5A00, 0x5C00, 0x5E00).
HwList Packing14EB(const Row14EB& row, uint32_t w, uint32_t h, bool deep);
// The line length register's base: by link and depth.
uint32_t LineLengthBase14EB(const Row14EB& row, bool usb3, bool deep);

class CModel14EB : public uncooled_a::UncooledModel<CModel14EB>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CModel14EB(const Row14EB& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel14EB() override;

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

  // The sensor's trigger mode between standby and run; 10 ms; then 0xEC00 = on.
  HRESULT SetTriggerSync(bool on);
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t vmax_min() const { return m_vmax_min.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count; }
  const Row14EB& row() const { return m_row; }

 private:
  // One group: bridge triples (the camera waits) or one bulk pair request.
  HRESULT SendGroup(const HwList& list);
  // A list row by row: triples as one group, pairs one write at a time with host pauses.
  HRESULT SendSteps(const HwList& list);
  HRESULT SendPulse(uncooled_a::PulseForm form);
  // The one-shot frame a trigger mode needs after a start or a depth change.
  HRESULT OneShotFrame(uncooled_a::PulseForm form, bool answer);

  const Row14EB& m_row;
  std::atomic<uint32_t> m_line_length{1302};
  std::atomic<uint32_t> m_line_length_base{1302};
  std::atomic<uint32_t> m_window_w{1920};
  std::atomic<uint32_t> m_window_h{1200};
  std::atomic<uint32_t> m_vmax_min{1254};
  uint16_t m_ring_count = 0;
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_c
