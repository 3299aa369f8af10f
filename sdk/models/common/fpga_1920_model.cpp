/*
 * Turns exposure, window, bandwidth, depth and trigger settings into register writes for cameras
 * whose FPGA generates the frame timing. The free functions compute values and lists from a row
 * without touching the camera; the class sends them and keeps the window, line length and shortest
 * frame that later calls compute from. Start-up, depth and format switches are step lists of the
 * row, which call back into Source and Body. A window change must reach the bandwidth before the
 * exposure is recomputed, because the shortest frame depends on the window height.
 */
#include "models/common/fpga_1920_model.h"

#include <iterator>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_a10.h"
#include "models/common/io_family_timing.h"
#include "models/frame/frame_math.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "models/common/ddr_frames.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

namespace {

constexpr uint8_t kRaw12 = 2, kRgb888 = 8;

}  // namespace

// ---- Row arithmetic ---------------------------------------------------------------------------

Readout14E5 ReadoutOf(const Fpga1920Row& row, uint8_t index) {
  // The empty case has to come first, since the fallback below reads element 0.
  if (row.readouts.empty()) return Readout14E5{};
  return row.readouts[index < row.readouts.size() ? index : 0];
}

// Renames FPGA rows only, so a sensor row with the same number passes unchanged; on kFirstMap1920,
// 0x4000 becomes 0x0500. Window lists pass through here twice, once in WindowListOf and again in
// SendGroup. A row's own addresses must therefore not equal the design address of a different
// field in this table, or the second pass would move them again. Line length, stream and mode are
// not renamed here.
HwList InRowMap(const Fpga1920Row& row, const HwList& list) {
  const std::pair<uint16_t, uint16_t> names[] = {
      {kSecondMap1920.frame_high, row.map.frame_high}, {kSecondMap1920.frame_low, row.map.frame_low},
      {kSecondMap1920.window[0], row.map.window[0]},   {kSecondMap1920.window[1], row.map.window[1]},
      {kSecondMap1920.window[2], row.map.window[2]},   {kSecondMap1920.window[3], row.map.window[3]}};
  HwList out;
  for (HwTriple t : list.triples()) {
    for (const auto& [design, own] : names) {
      if (t.target == kTargetFpga && t.reg == design) {
        t.reg = own;
        // One rename per row: the new address is not compared with the remaining names.
        break;
      }
    }
    out.Add(t);
  }
  return out;
}

Exposure14E5 ExposureOf(const Fpga1920Row& row, uint32_t time_us, uint32_t line_length, uint32_t precise,
                        uint32_t vmax_min) {
  return ExposureOf14E5({.time_us = time_us,
                         .line_length = line_length,
                         .precise = precise,
                         .vmax_min = vmax_min,
                         .numerator = row.timing.numerator,
                         .io_clock = row.frame.io_clock});
}

uint32_t RingMarginOf(const Fpga1920Row& row) {
  return row.ring == Ring1920::kBlocks512 || row.ring == Ring1920::kLineBlocks ? kRingMarginWide : kRingMargin;
}

HwList ExposureListOf(const Fpga1920Row& row, const Exposure14E5& e) {
  return InRowMap(row, ExposureList14E5(e, row.io));
}

HwList WindowListOf(const Fpga1920Row& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y, const Readout14E5& r) {
  HwList l = SensorWindowList14E5(w, h, x, y, r, row.window_constants[0]);
  // The design's last row holds 10; a row may keep another constant there.
  std::vector<HwTriple> rows(l.triples().begin(), l.triples().end());
  // The replacement goes by position, so it holds only while the constant stays the last row of
  // the design's list and that list is not empty.
  rows.back().value = row.window_constants[1];
  return InRowMap(row, HwList().Append(rows));
}

// The order is standby, hold, sync word, release, run. The word carries the sensor register in its
// high byte and the data in its low byte, so 0x1300 writes 0 to register 0x13. The list is built
// without the row's map; SendGroup applies it.
HwList TriggerSyncListOf(const Fpga1920Row& row, bool on) {
  HwList l;
  uncooled_a::Page(l, 2, 0x00, 1);
  uncooled_a::Hold(l, true, kHold14E5);
  l.Fpga(0x1002, on ? row.sync_on : 0x1300);
  uncooled_a::Hold(l, false, kHold14E5);
  return uncooled_a::Page(l, 2, 0x00, 0);
}

Ring14E5 RingOf(const Fpga1920Row& row, uint32_t w, uint32_t h, uint8_t format, bool deep, bool realtime) {
  switch (row.ring) {
    case Ring1920::kQuarterWords:
      return RingOf14E5(w, h, deep, realtime, RingMarginOf(row), Packing14E5::kQuarterWords);
    case Ring1920::kBlocks512:
    case Ring1920::kLineBlocks: return RingOf14E5(w, h, deep, realtime, RingMarginOf(row), Packing14E5::kBlocks512);
    case Ring1920::kLines1024: {
      Ring14E5 r = RingOf14E5(w, h, deep, realtime, RingMarginOf(row), Packing14E5::kBlocks512);
      // The per-line packing without its high word: this FPGA counts the frame's blocks in 16 bits.
      const HwList all = onboard_isp::TransferBlocksList(onboard_isp::TransferBlock::k1024, w, h, deep);
      // Relies on TransferBlocksList putting the high word after its first two rows; a change of
      // order there would drop the wrong row.
      r.packing = HwList().Append(std::span(all.triples()).first(2));
      return r;
    }
    case Ring1920::kByFormat: break;
  }
  // This form follows the pixel format and does not look at the deep argument.
  const Ring ring = ComputeRing(RingForm::kC, {.width = w, .height = h, .format = format, .realtime = realtime});
  Ring14E5 r;
  r.count = ring.count;
  r.ring = ring.bulk;
  for (const auto& pair : ring.packing) {
    if (pair) r.packing.Fpga((*pair)[0], (*pair)[1]);
  }
  // The block count's high half follows (0 for every window of this sensor).
  const uint32_t units = (ring.frame_bytes - kRingMargin) / 16 + 4;
  r.packing.Fpga(0x5E00, (units / 64) >> 16);
  return r;
}

uint32_t LineLengthBaseOf(const Fpga1920Row& row, bool usb3, bool doubled, bool reduced) {
  // On USB 2 the reduced readout makes no difference: kTiming174A gives 2852, or 5704 when
  // doubled. On USB 3 it matters only for doubled samples.
  if (!usb3) return row.timing.base_usb2 * (doubled ? 2u : 1u);
  if (!doubled) return row.timing.base_usb3;
  return reduced ? row.timing.base_usb3_deep_reduced : row.timing.base_usb3_deep;
}

Bandwidth1920 BandwidthOf(const Fpga1920Row& row, uint32_t window_height, bool usb3, bool doubled, bool reduced,
                          uint8_t percent) {
  Bandwidth1920 b;
  // A full window of 1200 lines gives 1254, the value m_vmax_min starts with; 800 lines give 854.
  b.vmax_min = reduced ? kTriggerLines14E5 : window_height + 54;
  b.base = LineLengthBaseOf(row, usb3, doubled, reduced);
  b.line_length = LineLengthFor(b.base, percent);
  // The index is 0 or 1 on USB 3 and 2 or 3 on USB 2, the odd ones for doubled samples. The first
  // entry also decides whether the row has these words at all, so a row that uses any of them
  // needs a nonzero first entry.
  if (row.ec28[0] != 0) b.ec28 = row.ec28[(usb3 ? 0 : 2) + (doubled ? 1 : 0)];
  return b;
}

uint64_t SequencerTicksOf(const Fpga1920Row& row, uint32_t time_us) {
  // The comparison precedes the subtraction because the time is unsigned: a step shorter than the
  // offset would otherwise wrap to a huge exposure instead of giving 0.
  return ::ostrel::TicksOf(time_us > kOffset14E5 ? time_us - kOffset14E5 : 0, row.frame.io_clock);
}

uint32_t MinPreciseOf(const Fpga1920Row& row, uint32_t line_length_base) {
  const LineTiming1920& t = row.timing;
  // The full qualification is needed, as the function of the same name in this namespace hides the
  // outer one.
  return t.min_precise_lines == 0 ? 1 : ::ostrel::MinPreciseOf(t.numerator, line_length_base, t.min_precise_lines);
}

std::optional<uint8_t> IspDemosaicOf(const Fpga1920Row& row, uint64_t record_flags) {
  if (row.isp == IspStart::kNever) return std::nullopt;
  // The flag is bit 18 of the registration's flags. InitIsp passes 0 when there is no model
  // record, so such a row then stays off while a kAlways row still starts.
  if (row.isp == IspStart::kOnRecordFlag && (record_flags & kRecordIspFlag) == 0) return std::nullopt;
  return row.isp_demosaic;
}

// ---- Driver --------------------------------------------------------------------------------------

CFpga1920Model::CFpga1920Model(const Fpga1920Row& row, const ModelRecord* model, Implcfg* config,
                               const std::string& path)
    : uncooled_a::UncooledModel<CFpga1920Model>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_row.frame.io_clock;
  m_trigger_source = m_row.io.software_source;
}

CFpga1920Model::~CFpga1920Model() = default;

uint32_t CFpga1920Model::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

HRESULT CFpga1920Model::ReadFpgaVersion(uint16_t* version) {
  if (m_row.live_version) return cooled_a::ReadFpgaVersionNow(*this, version);
  return CooledModel::ReadFpgaVersion(version);
}

// Takes lists written in the design's map and is where they get the row's addresses. Lists sent
// straight through SendBulkPairs or SendPairs, and single register writes, bypass that renaming
// and must already carry the right addresses.
HRESULT CFpga1920Model::SendGroup(const HwList& list) {
  const HwList l = InRowMap(m_row, list);
  return m_row.lists == Lists1920::kBridge ? Send(l) : SendBulkPairs(l);
}

bool CFpga1920Model::Doubled() const {
  // Under kPixelFormat only RAW12 doubles the line; RGB888 does not, whatever the sample depth.
  return m_row.depth_by == DepthBy::kPixelFormat ? m_pixel_format == kRaw12 : PlbIsHighDepth();
}

// ---- Step hooks ----------------------------------------------------------------------------------

uint32_t CFpga1920Model::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case fpga1920_step::kSrcSwitchDepth: return m_switch_deep ? 1 : 0;
    case fpga1920_step::kSrcRaw12: return m_switch_format == kRaw12 ? 1 : 0;
    case fpga1920_step::kSrcRgb888: return m_switch_format == kRgb888 ? 1 : 0;
    default: return 0;
  }
}

// Runs the named bodies of a step list. An id without a case answers E_NOTIMPL, so a mistyped step
// shows up as a failure rather than as a silent success.
HRESULT CFpga1920Model::Body(const Step& step) {
  using namespace fpga1920_step;
  const bool deep = PlbIsHighDepth();
  switch (step.id) {
    case kBodyDesignStart: return SendGroup(StartList14E5(deep));
    case kBodyDepthAndStart: {
      HwList setup;
      return SendGroup(setup.Fpga(0x0200, deep ? 1 : 0).Append(StartList14E5(deep).triples()));
    }
    case kBodyStartPairs: {
      const std::span<const uint16_t> pairs = StartPairs13BD();
      // The length is in bytes, two for each 16-bit word.
      return bWriteRegBulk(this, uint32_t(pairs.size() * 2), pairs.data());
    }
    case kBodyReadoutMode: {
      const Readout14E5 r = readout();
      (void)SendBulkPairs(ReadoutModeList14E5(r, m_resolution != 0, m_skip != 0));
      // The mode rows go first, then the window at that readout's full size; WriteSensorWindow
      // returns nothing, so this step answers S_OK.
      WriteSensorWindow(r.width, r.height, 0, 0);
      return S_OK;
    }
    case kBodyFullWindow: WriteSensorWindow(1920, 1200, 0, 0); return S_OK;
    case kBodyBlackLevel: return SendPairs(BlackLevelList14E5(m_black_level, deep));
    case kBodyIsp: return InitIsp();
    case kBodyDepthRows: {
      // Without a black level of the pipeline's the depth sets page 4 0x58 too.
      const bool d = m_switch_deep;
      HwList l;
      uncooled_a::Page(l, 2, 0x00, 1).Fpga(0x0200, d ? 1 : 0).Append(DepthRows14E5(d).triples());
      if (!m_row.black_level) uncooled_a::Page(l, 4, 0x58, d ? 0x10 : 0x04);
      return SendGroup(uncooled_a::Page(l, 2, 0x00, 0));
    }
    case kBodyBandwidth: return SetBandwidth(m_bandwidth, true);
    case kBodySoftwareSource: return WriteTriggerSource(m_row.io.software_source);
    case kBodyKeptSource: return CIoUsb::SetTriggerSource(m_trigger_source);
    case kBodyExposure100: return SetExpoTimeInternal(100);
    case kBodyOneShotPulse: {
      // One frame is counted, then the pulse register goes 0, 1, 0, so a full pulse is produced
      // whatever level it had before. The size passed on counts words, 8 here, not pairs.
      const uint16_t one_shot[] = {m_row.io.frames, 1, m_row.io.pulse, 0, m_row.io.pulse, 1, m_row.io.pulse, 0};
      return WriteRegisterList(this, one_shot, uint32_t(std::size(one_shot)));
    }
    case kBodyBurstCount: return SetBurstCount(m_burst_count);
    case kBodyOneShot: return OneShotFrame(true);
    case kBodyOneShotQuiet: return OneShotFrame(false);
    case step_body::kExpoBoth: return CallExpoProcBoth();
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop ----------------------------------------------------------------------------

HRESULT CFpga1920Model::InitSensor() {
  // A start-up list may ask for the RAW12 or RGB888 source, which reads m_switch_format; without
  // this line it would see the last switch's argument instead of the current format.
  m_switch_format = m_pixel_format;
  return RunSteps(*this, *this, m_row.start);
}

HRESULT CFpga1920Model::InitIsp() {
  const std::optional<uint8_t> demosaic = IspDemosaicOf(m_row, Cam::m_model != nullptr ? Cam::m_model->info.flag : 0);
  if (!demosaic) return S_OK;
  return onboard_isp::IspInitByRule(Port(), Cam::m_config, {.bayer = 4, .demosaic = *demosaic});
}

void CFpga1920Model::ShutdownCamera() {
  // The stop list runs with empty hooks, so it cannot use the sources or bodies of this class.
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, StopForm(m_frame.stop_form));
}

HRESULT CFpga1920Model::OneShotFrame(bool answer) {
  (void)WriteTriggerSource(m_row.io.software_source);
  (void)SetExpoTimeInternal(100);
  // The source and the short exposure must be in place before the pulse, since the pulse is what
  // takes the frame. The restore below reads m_trigger_source, which therefore has to keep the
  // caller's choice throughout.
  HRESULT hr = uncooled_a::SendSoftwarePulse(Port(), m_row.io, m_row.start_pulse);
  if (FAILED(hr) && answer) return hr;
  (void)CallExpoProcBoth();
  if (FAILED(hr = CIoUsb::SetTriggerSource(m_trigger_source)) && answer) return hr;
  // The wait gives the dummy frame time to reach the frame memory; flushed too early, it could
  // still arrive afterwards as the first frame.
  win::SleepMs(5);
  return DdrFlush();
}

// In trigger mode one dummy frame of 100 us goes out first; the flush discards it.
HRESULT CFpga1920Model::StartSensor() {
  if (Trigger()) {
    HRESULT hr = SetTriggerSync(true);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = OneShotFrame(true))) return hr;
  }
  // Written in video and trigger mode alike, and last, after any dummy frame has been flushed.
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CFpga1920Model::SetTriggerSync(bool on) {
  const HRESULT hr = SendGroup(TriggerSyncListOf(m_row, on));
  if (FAILED(hr) && m_row.lists != Lists1920::kBridge) return hr;
  win::SleepMs(10);
  return WriteRegister(this, m_row.io.trigger_mode, on ? 1 : 0);
}

// ---- Window, frame memory, bandwidth, depth ---------------------------------------------------

// With several readouts the window changes the shortest frame: the bandwidth and a flush
// follow.
void CFpga1920Model::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Cuts each value to the width of a 16-bit register, so the sizes kept for later calls match
  // what is written.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  // The size is stored before anything else because SetBandwidth reads it back for the shortest
  // frame and for the ring.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendGroup(WindowListOf(m_row, w, h, x, y, readout()));
  (void)ConfigDdrFrames(w, h);
  if (m_row.readouts.size() < 2) return;
  (void)SetBandwidth(m_bandwidth, false);
  (void)DdrFlush();
}

HRESULT CFpga1920Model::ConfigDdrFrames(uint32_t w, uint32_t h) {
  // Any nonzero mode counts as realtime. SetRealtime stores the mode, so a later window or
  // bandwidth change lays the ring out to match.
  const bool realtime = m_realtime_on.load(std::memory_order_relaxed) != 0;
  if (m_row.ring == Ring1920::kLineBlocks) {
    // The version given as the first that keeps frames: these FPGAs all keep the ring.
    return uncooled_d::ConfigDdrFrames4(Port(),
                                        {.width = uint16_t(w),
                                         .height = uint16_t(h),
                                         .deep = PlbIsHighDepth(),
                                         .realtime = realtime,
                                         .fpga_version = uncooled_d::kFrameMemoryVersion},
                                        m_ring_count);
  }
  const Ring14E5 ring = RingOf(m_row, w, h, m_pixel_format, PlbIsHighDepth(), realtime);
  m_ring_count = ring.count;
  (void)SendGroup(ring.ring);
  HRESULT hr = S_OK;
  // The packing rows go out one register at a time without the row's map, unlike the ring rows
  // above. An empty packing list answers S_OK.
  for (const HwTriple& t : ring.packing.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

// A refused line-length or link write is answered: the exposure would otherwise be
// computed for a line length the FPGA never took.
HRESULT CFpga1920Model::SetBandwidth(uint8_t percent, bool apply) {
  // Only a row with several readouts has reduced ones, and resolution 0 is its full readout.
  const bool reduced = m_row.readouts.size() > 1 && m_resolution != 0;
  const Bandwidth1920 b = BandwidthOf(m_row, window_height(), Usb3(), Doubled(), reduced, percent);
  // The shortest frame is stored ahead of the frame-rate step at the end, whose upper bound
  // depends on it together with the line length.
  m_vmax_min.store(b.vmax_min, std::memory_order_relaxed);
  (void)ConfigDdrFrames(window_width(), window_height());
  m_line_length_base.store(b.base, std::memory_order_relaxed);
  m_line_length.store(b.line_length, std::memory_order_relaxed);
  // The register takes 16 bits, so a row's base and percentage must give a line length below
  // 65536.
  HRESULT hr = WriteRegister(this, m_row.map.line_length, uint16_t(b.line_length));
  if (FAILED(hr)) return hr;
  if (b.ec28 != 0 && FAILED(hr = WriteRegister(this, 0xEC28, b.ec28))) return hr;
  // The frame rate is set again because its limits have moved. Callers that pass false, such as
  // WriteSensorWindow, leave that to a later call.
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The row's depth switch; results not looked at.
void CFpga1920Model::SetHighBitDepth(bool deep) {
  // Kept before the list runs, since the steps read it through Source and the depth rows body. An
  // empty list sends nothing.
  m_switch_deep = deep;
  (void)RunSteps(*this, *this, m_row.depth);
}

// The row's format switch (1598's RAW12 and RGB888 words); results not looked at.
void CFpga1920Model::SetPixelFormat(uint8_t format) {
  m_switch_format = format;
  (void)RunSteps(*this, *this, m_row.format);
}

HRESULT CFpga1920Model::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, m_ring_count);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CFpga1920Model::SetExpoTimeInternal(uint32_t time) {
  // Read once, so that the computed exposure and the trace line agree even if the bandwidth
  // changes on another thread meanwhile.
  const uint32_t l = line_length();
  const Exposure14E5 e = ExposureOf(m_row, time, l, m_precise, vmax_min());
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame, m_precise, l);
  return SendGroup(ExposureList14E5(e, m_row.io));
}

HRESULT CFpga1920Model::SetExpoGainInternal(uint16_t gain) {
  return SendGroup(uncooled_a::GainList0404(gain, kHold14E5));
}

// The upper bound uses the current line length and so moves with the bandwidth percentage. The
// lower bound uses the 100 % base and changes only with link, depth or readout.
uint32_t CFpga1920Model::GetMaxFrameRate() { return MaxPrecise14E5(m_row.timing.numerator, vmax_min(), line_length()); }

uint32_t CFpga1920Model::GetMinFrameRate() { return MinPreciseOf(m_row, line_length_base()); }

// ---- Sharpening and denoise: the camera's where the row has a map ---------------------------------

HRESULT CFpga1920Model::SetSharpen(int32_t strength) {
  // The denoise map also decides who sharpens: without one, both settings go to the pipeline. With
  // one, the same strength goes to both registers, cut to 16 bits.
  if (m_row.denoise == nullptr) return CSonyCmos::SetSharpen(strength);
  (void)WriteRegister(this, 0x2A00, uint16_t(strength));
  return WriteRegister(this, 0x2B00, uint16_t(strength));
}

HRESULT CFpga1920Model::SetDenoise(uint8_t strength) {
  if (m_row.denoise == nullptr) return CSonyCmos::SetDenoise(strength);
  return SendBulkPairs(cooled_d::DenoiseList(*m_row.denoise, strength));
}

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CFpga1920Model::IoLineRearm() { return RearmTrigger14E5(*this, m_row.reapply_on_cancel, m_row.hold); }

void CFpga1920Model::SetTriggerMode(uint8_t previous) {
  SwitchTriggerMode14E5(*this, m_row.io, previous, m_row.resync_from_video_only, m_row.hold);
}

HRESULT CFpga1920Model::SoftwareTrigger(uint16_t count) {
  return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count);
}

HRESULT CFpga1920Model::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

HRESULT CFpga1920Model::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return uncooled_a::SendIoList(Port(), m_row.io,
                                uncooled_a::SequencerExposureList(m_row.io, step, SequencerTicksOf(m_row, time)));
}

HRESULT CFpga1920Model::SetSequencerGain(uint32_t step, uint32_t gain) {
  return uncooled_a::SendIoList(Port(), m_row.io, uncooled_a::SequencerGainList(m_row.io, step, gain));
}

// ---- Region, bin/skip, black level ----------------------------------------------------------------

RoiRect CFpga1920Model::AlignRoi(const RoiRect& rect) {
  const Readout14E5 r = readout();
  // The limits are those of the current readout, not of the full sensor, so a reduced resolution
  // narrows the largest region.
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, r.width, r.height);
}

// All zero: the whole readout. The horizontal start counts from the right edge.
void CFpga1920Model::WriteRoiRegisters(const RoiRect& rect) {
  const Readout14E5 r = readout();
  const RoiRect g = RegionOrFrame(rect, r.width, r.height);
  // On a 1920-wide readout a region from 320 to 960 is 640 wide and starts at 1920 - 960 = 960.
  // The right edge must not pass the readout's width, because the subtraction is unsigned.
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), r.width - uint32_t(g.right),
                    uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

// The readout code again for the new choice, then the region re-applied.
HRESULT CFpga1920Model::SetBinSkipMode(int32_t mode) {
  if (m_row.readouts.size() < 2) return CSonyCmos::SetBinSkipMode(mode);
  // At resolution 0 there is no bin or skip to choose, so no code is written and the region alone
  // is applied again.
  if (m_resolution != 0) {
    (void)SendBulkPairs(HwList().Fpga(0x0600, 1).Fpga(0x0800, ReadoutCode14E5(readout(), mode != 0)));
  }
  (void)UpdateRoiSize(*this, 0, 0);
  return S_OK;
}

HRESULT CFpga1920Model::SetBlackLevel(int32_t level) {
  if (!m_row.black_level) return CSonyCmos::SetBlackLevel(level);
  // The current depth goes into the list, so a kept level has to be sent again after a depth
  // change, which is what kBodyBlackLevel offers to the step lists.
  return SendPairs(BlackLevelList14E5(uint32_t(level), PlbIsHighDepth()));
}

}  // namespace ostrel::models::uncooled_c
