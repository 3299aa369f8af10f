// The 1920 x 1200 cameras of this group whose FPGA keeps the line and frame timing
// (CPid12A3, CPid12A7): what their drivers do alike, over the sensor's page window inside
// the page 2 0x0C hold. The exposure is counted from t - 14 us at the I/O clock with the
// 10-line shutter margin (cud17_bodies), the gain in tenths of a decibel, the window of
// model_12a3 with the FPGA's width / 4 and height, the region rule of the 1920 x 1200
// family of group C, the I/O block's trigger, count and sequencer bodies.
//
// A start in a trigger mode puts the sensor into trigger operation and fires one 100 us
// frame with the software source before the caller's exposure, gain and source return;
// the flush discards it. In every mode 0xEE00 = 1 ends the start.
//
// What differs the class supplies (CRTP): InitSensor, its start table (SendStartTable)
// and the depth switch. The frame memory (ConfigDdrFrames: the ring always written),
// the bandwidth (the line length by link and depth of cud17_bodies) and the realtime
// switch (0xB600) are the defaults a class may replace.
//
// Runs on it: CPid12A7 and CPid12A3 (cameras 12A3 and 12A1), both in model_12a7.h. Not a row of
// CFpga1920Model (fpga_1920_model.h), the 14E5 design, whose rows reach the sensor in pairs
// or bridge triples over the second FPGA map: this design writes the page window inside the
// page 2 0x0C hold and fires a short software frame at a trigger-mode start.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes bandwidth or window:
// the members those paths share are relaxed atomics.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "base/log/trace_log.h"
#include "base/sensor/cio_usb.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_math.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/io_line_design.h"
#include "models/common/model_14e5.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "models/common/cud17_bodies.h"

namespace ostrel::models::uncooled_d {

inline constexpr uint32_t kWidthFpgaTimed1920 = 1920;
inline constexpr uint32_t kHeightFpgaTimed1920 = 1200;

// The bodies the start-up and start lists name.
inline constexpr uint16_t kBodyStartTable1920 = 1;    // the class's sensor start table
inline constexpr uint16_t kBodyFullWindow1920 = 2;    // the full window and its frame memory
inline constexpr uint16_t kBodySyncOn1920 = 3;
inline constexpr uint16_t kBodyWriteSource1920 = 4;   // 0xEC01 = 5, nothing remembered
inline constexpr uint16_t kBodyShortExposure1920 = 5; // the 100 us exposure
inline constexpr uint16_t kBodyStoredSource1920 = 6;  // the remembered source again
inline constexpr uint16_t kBodyIsp1920 = 7;           // the colour processor: Bayer 4, demosaic 1

// The sensor's clocks, then 10 ms on the host.
inline constexpr ListTriple kClocks1920[] = {
    step::Pair(0x1002, uncooled_a::PageWord(0x92, 0x10)), step::Pair(0x1002, uncooled_a::PageWord(0x93, 0x02)),
    step::Pair(0x1002, uncooled_a::PageWord(0x94, 0x10)), step::Pair(0x1002, uncooled_a::PageWord(0x95, 0x02)),
    step::Sleep(10)};
// The sensor's full-speed readout rows in one group.
inline constexpr ListTriple kReadout1920[] = {
    step::Pair(0x2000, 0), step::Pair(0x1002, uncooled_a::PageWord(0x15, 0x00)),
    step::Pair(0x1002, uncooled_a::PageWord(0x1F, 0x00)), step::Pair(0x1002, uncooled_a::PageWord(0xA0, 0xA4)),
    step::Pair(0x1002, uncooled_a::PageWord(0xA5, 0x08))};

// The count pulse 0xEC0A = 0, 1, 0, row by row.
inline constexpr ListTriple kPulse1920[] = {step::Pair(0xEC0A, 0), step::Pair(0xEC0A, 1), step::Pair(0xEC0A, 0)};

// The start after the start-up (see above).
std::span<const Step> StartSteps1920();
// The trigger-mode part of the start again (from the software source to the flush, the
// sensor's trigger sync left as it is), every step run whatever the one before answered.
std::span<const Step> RetriggerSteps1920();

// The output window: page 3 0x00 = 3, the sensor window (w + 16, h + 8), then the FPGA's
// width / 4, height and the constants 2 and 0x0A (13 pairs).
HwList SensorWindowList1920(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// How a class's tables reach the camera: one bulk pair request each, or row by row
// (WriteRegister per row; the first failing row ends the table).
enum class WriteForm1920 : uint8_t { kBulk, kRowByRow };

struct FpgaTimed1920Row {
  FrameRow frame{};  // the anatomy row
  // The I/O block of model_14e5: a continuous count leaves trigger mode, the count pulse
  // 0xEC0A = 0, 1, 0 as single writes, the step exposure at 0xEC41 / 0xEC42 and its gain
  // at 0xEC40.
  uncooled_a::IoLineRow io{};
  // The start table, window, trigger-mode and sequencer rows.
  WriteForm1920 writes = WriteForm1920::kBulk;
  std::span<const Step> start{};    // StartSensor's list; empty: StartSteps1920()
  std::span<const Step> startup{};  // the start-up of a class that takes it from its row
};

template <class D>
class FpgaTimed1920 : public uncooled_a::UncooledModel<D>, public CIoUsb, public uncooled_a::IoLineDriver {
  using Model = uncooled_a::UncooledModel<D>;

 public:
  FpgaTimed1920(const FpgaTimed1920Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
      : Model(row.frame, model, config, path), m_row(row) {
    m_device = &this->Port();
    m_clock_factor = this->m_frame.io_clock;
    m_trigger_source = m_row.io.software_source;
  }

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override { return CUsb::GetCaps() | this->m_frame.caps; }
  HRESULT ReadFpgaVersion(uint16_t* version) override { return Model::ReadFpgaVersion(version); }

  HRESULT SetExpoTimeInternal(uint32_t time) override {
    const uint32_t l = line_length();
    const uncooled_c::Exposure14E5 e = ExposureOf17({.time_us = time,
                                                     .line_length = l,
                                                     .precise = this->m_precise,
                                                     .vmax_min = vmax_min(),
                                                     .io_clock = m_clock_factor});
    OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame,
                 uint32_t(this->m_precise), l);
    return this->SendBulkPairs(ExposureList17(e, m_clock_factor));
  }
  HRESULT SetExpoGainInternal(uint16_t gain) override {
    return this->SendBulkPairs(uncooled_a::GainList0404(gain, uncooled_c::kHold14E5));
  }
  // trunc(clock x 10,000,000 / (vmaxMin x L)) and / (base x 4085) + 1; a divisor of 0 gives 0.
  uint32_t GetMaxFrameRate() override {
    return uncooled_c::MaxPrecise14E5(FrameNumerator(), vmax_min(), line_length());
  }
  uint32_t GetMinFrameRate() override { return uncooled_c::MinPrecise14E5(FrameNumerator(), line_length_base()); }

  HRESULT StartSensor() override {
    Steps hooks(Self());
    return RunSteps(*this, hooks, m_row.start.empty() ? StartSteps1920() : m_row.start);
  }
  // Every trigger mode re-syncs the sensor, whichever mode it comes from.
  void SetTriggerMode(uint8_t previous) override {
    uncooled_c::SwitchTriggerMode14E5(*this, m_row.io, previous, false);
  }
  HRESULT SoftwareTrigger(uint16_t count) override { return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count); }
  HRESULT SetSequencerMode(uint8_t mode) override { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }
  // The step's ticks from t - 14 us; at or below the offset 0, not wrapped.
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override {
    const uint32_t t = time > uncooled_c::kOffset14E5 ? time - uncooled_c::kOffset14E5 : 0;
    return SendIo(uncooled_a::SequencerExposureList(m_row.io, step, ::ostrel::TicksOf(t, m_clock_factor)));
  }
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override {
    return SendIo(uncooled_a::SequencerGainList(m_row.io, step, gain));
  }
  RoiRect AlignRoi(const RoiRect& rect) override { return uncooled_c::AlignRoi1920(rect); }
  // All zero: the whole frame. The horizontal start counts from the right edge.
  void WriteRoiRegisters(const RoiRect& rect) override {
    const auto [w, h, x, y] = uncooled_c::WindowOfRegion1920(rect);
    WriteSensorWindow(w, h, x, y);
    (void)Self().SetBandwidth(this->m_bandwidth, true);
  }

  // A refused line-length write is answered and the frame rate not re-applied: the
  // exposure would otherwise be computed for a line length the FPGA never took.
  HRESULT SetBandwidth(uint8_t percent, bool apply) override {
    const Bandwidth17 b = BandwidthOf17(window_height(), this->Usb3(), this->PlbIsHighDepth(), percent);
    m_vmax_min.store(b.vmax_min, std::memory_order_relaxed);
    (void)Self().ConfigDdrFrames(window_width(), window_height());
    m_line_length_base.store(b.base, std::memory_order_relaxed);
    m_line_length.store(b.line_length, std::memory_order_relaxed);
    const HRESULT hr = WriteRegister(this, 0x8000, uint16_t(b.line_length));
    if (FAILED(hr)) return hr;
    if (apply) (void)this->SetPrecise(this->m_precise);
    return S_OK;
  }
  HRESULT SetRealtime(uint8_t mode) override {
    m_realtime_on.store(mode, std::memory_order_relaxed);
    return uncooled_a::SetDdrRealtimeIoLine(this->Port(), mode, ring_count());
  }

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h) {
    uint16_t count = 0;
    const HRESULT hr = uncooled_d::ConfigDdrFrames(this->Port(), uint16_t(w), uint16_t(h), this->PlbIsHighDepth(),
                                                   m_realtime_on.load(std::memory_order_relaxed) != 0, count);
    m_ring_count.store(count, std::memory_order_relaxed);
    return hr;
  }
  void ShutdownCamera() {
    NoStepHooks hooks;
    (void)RunSteps(*this, hooks, uncooled_c::StopForm(this->m_frame.stop_form));
  }

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return this->m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SetTriggerSync(on); }
  // A cancelled count leaves trigger operation and enters it again with the stream held;
  // the first failure is answered and the stream released whichever step fails.
  HRESULT IoLineRearm() override { return uncooled_c::RearmTrigger14E5(*this, false); }
  HRESULT IoLineReapply() override { return this->CallExpoProcBoth(); }

  // The sensor's trigger operation between standby and run; 10 ms; then 0xEC00 = on. Row by
  // row the pause and 0xEC00 are rows of the one list, whose first failing row ends it.
  HRESULT SetTriggerSync(bool on) {
    if (RowByRow()) {
      return this->SendPairs(uncooled_c::TriggerSyncList14E5(on).Wait(10).Fpga(m_row.io.trigger_mode, on ? 1 : 0));
    }
    return uncooled_c::SendTriggerSync14E5(*this, uncooled_c::TriggerSyncList14E5(on), m_row.io, on);
  }
  // Results not looked at; no flush here.
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
    w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
    m_window_w.store(w, std::memory_order_relaxed);
    m_window_h.store(h, std::memory_order_relaxed);
    const HwList rows = SensorWindowList1920(w, h, x, y);
    (void)(RowByRow() ? this->SendPairs(rows) : this->SendBulkPairs(rows));
    (void)Self().ConfigDdrFrames(w, h);
  }

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_length_base() const { return m_line_length_base.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t vmax_min() const { return m_vmax_min.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count.load(std::memory_order_relaxed); }
  const FpgaTimed1920Row& row() const { return m_row; }

 protected:
  // What the start-up and start lists ask of the driver.
  class Steps final : public StepHooks {
   public:
    explicit Steps(D& d) : d_(d) {}
    uint32_t Source(uint8_t src) override { return src == step_src::kDepth && d_.PlbIsHighDepth() ? 1 : 0; }
    HRESULT Body(const Step& s) override {
      switch (s.id) {
        case kBodyStartTable1920: return d_.SendStartTable();
        case kBodyFullWindow1920: d_.WriteSensorWindow(kWidthFpgaTimed1920, kHeightFpgaTimed1920, 0, 0); return S_OK;
        case kBodySyncOn1920: return d_.SetTriggerSync(true);
        case kBodyWriteSource1920: return d_.WriteTriggerSource(d_.row().io.software_source);
        case kBodyShortExposure1920: return d_.SetExpoTimeInternal(100);
        case kBodyStoredSource1920: return d_.CIoUsb::SetTriggerSource(d_.m_trigger_source);
        case kBodyIsp1920: return onboard_isp::IspInitByRule(d_.Port(), d_.Cam::m_config, {.bayer = 4, .demosaic = 1});
        case step_body::kExpoBoth: return d_.CallExpoProcBoth();
        default: return E_NOTIMPL;
      }
    }

   private:
    D& d_;
  };

  D& Self() { return static_cast<D&>(*this); }
  bool RowByRow() const { return m_row.writes == WriteForm1920::kRowByRow; }
  // An I/O list in the I/O block's form, or row by row.
  HRESULT SendIo(const HwList& list) {
    return RowByRow() ? this->SendPairs(list) : uncooled_a::SendIoList(this->Port(), m_row.io, list);
  }
  uint32_t FrameNumerator() const { return uint32_t(std::trunc(m_clock_factor * 10000000.0)); }

  const FpgaTimed1920Row& m_row;
  std::atomic<uint32_t> m_line_length{1302};
  std::atomic<uint32_t> m_line_length_base{1302};
  std::atomic<uint32_t> m_window_w{kWidthFpgaTimed1920};
  std::atomic<uint32_t> m_window_h{kHeightFpgaTimed1920};
  std::atomic<uint32_t> m_vmax_min{1254};
  std::atomic<uint16_t> m_ring_count{0};
  std::atomic<uint8_t> m_realtime_on{0};
};

}  // namespace ostrel::models::uncooled_d
