// Cameras 13E2 (kRow13E2, product ids 0x13E2 / 0x13E3) and 149D (kRow149D, 0x149D /
// 0x149E): one 2848 x 2848 sensor of chip id 0x487A read in full or as 1408 x 1408 (bin
// or skip by the pipeline's skip flag), behind the FPGA's sensor windows 0x1002-0x101C,
// a timing engine at 50 ticks a microsecond, a 512,000,000-byte frame memory, the I/O
// block's trigger and sequencer, and a 68-byte trailer whose time stamp counts 120 a
// microsecond. One class over two rows; what the 149D camera does its own way is a
// column of its row:
// - its tables travel as bulk triples (with the camera's own waits), the 13E2 camera's
//   as register pairs with host sleeps;
// - its exposure adds the shutter and strobe rows, which repeat the strobe delay and
//   duration the I/O part keeps (SetStrobeDelayTime at 0xEC1C / 0xEC1D, SetStrobeDuration
//   at 0xEC20 / 0xEC21, both from the last exposure's shutter and frame), so an exposure
//   change never loses them; its frame memory always packs whole
//   frames (the 13E2 camera from FPGA revision 513);
// - its start ends after table T4 (trigger set-up and flush in StartSensor), its trigger
//   changes hold the stream with Pause where the 13E2 camera uses the legacy steps 0 and
//   3, and its still switch carries the exposure by the modes' binning factors;
// - its capability word adds 0x40800000 from FPGA revision 516 (the sequence time stamp).
// Arithmetic and lists: model_13e2_lists.h.
//
// Threads: not locked; the camera object serialises the slots. The members the exposure
// reads from the pipeline thread are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/uncooled_e/model_13e2_lists.h"

namespace ostrel::models::uncooled_e {

struct Row13E2 {
  FrameRow frame{};
  uncooled_a::IoLineRow io{};       // the I/O block's registers and how its lists travel
  uint32_t initial_min_frame = 3018;
  bool timing_rows = false;         // the exposure's shutter and strobe rows (strobe times kept)
  bool whole_frames_always = false; // else from kWholeFrameRevision13E2
  bool start_split = false;         // trigger set-up and flush in StartSensor
  bool pause_hold = false;          // Pause(1) / Pause(0), else bLegacyInit(0) / (3)
  bool still_rescales = false;      // the still's exposure carried by the binning factors
  uint16_t caps_revision = 0;       // 0: none; from it the capability word adds caps_more
  uint32_t caps_more = 0;
  std::span<const HwTriple> table_t1, table_t2;
};

extern const Row13E2 kRow13E2;
extern const Row13E2 kRow149D;

class CPid13E2 : public uncooled_a::UncooledModel<CPid13E2>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CPid13E2(const Row13E2& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid13E2() override;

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
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetModeSeqTimestamp(int32_t mode) override;

  // ---- I/O mix-in: with the timing rows, the strobe times are kept for every exposure ----
  HRESULT SetStrobeDelayTime(int32_t microseconds) override;
  HRESULT SetStrobeDuration(int32_t microseconds) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override;
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  const Row13E2& row() const { return m_row; }
  uint8_t mode() const { return uint8_t(m_resolution_link) < kModes13E2.size() ? uint8_t(m_resolution_link) : 0; }
  bool skipping() const { return m_skip.load(std::memory_order_relaxed) != 0; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_base_line.load(std::memory_order_relaxed); }
  uint32_t readout_lines() const { return m_readout_lines.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count; }
  uint32_t strobe_delay() const { return m_strobe_delay.load(std::memory_order_relaxed); }
  uint32_t strobe_duration() const { return m_strobe_duration.load(std::memory_order_relaxed); }

 private:
  // One table in the row's form.
  HRESULT SendTable(const HwList& list);
  // The stream held (on) or released around a trigger change, in the row's form.
  HRESULT HoldStream(bool on);
  HRESULT TriggerSetUp();
  void ApplyReadoutMode();
  void ProgramWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  void ProgramFrameRing(uint32_t w, uint32_t h);
  Exposure13E2Inputs Inputs(uint32_t time) const;

  const Row13E2& m_row;
  std::atomic<uint32_t> m_line_length{546};
  std::atomic<uint32_t> m_window_w{2848};
  std::atomic<uint32_t> m_window_h{2848};
  std::atomic<uint32_t> m_min_frame;
  std::atomic<uint32_t> m_base_line{546};
  std::atomic<uint32_t> m_readout_lines{3018};
  std::atomic<uint32_t> m_shutter{0};       // s and V of the last exposure (the strobe's)
  std::atomic<uint32_t> m_frame_length{0};
  std::atomic<uint32_t> m_strobe_delay{0};  // microseconds, as last asked for
  std::atomic<uint32_t> m_strobe_duration{0};
  uint16_t m_ring_count = 0;
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_e
