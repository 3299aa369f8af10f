/*
 * Drives two USB camera boards built on the same sensor; their differing registers, clocks and
 * timings come from a constant row, so the code mostly branches on the row's fields. Free
 * functions turn a time, gain or window into register lists, and the driver class sends those
 * lists to the sensor and the FPGA. Changes of window, speed and depth all pass through the speed
 * setting, which rewrites the packing and line length and then has the exposure worked out again.
 * Line length, window size, ring depth and the realtime flag are kept in relaxed atomics, stored
 * by one setting and read by later ones. Trigger changes halt the frame output, flush, and resume
 * it.
 */
#include "models/uncooled_e/model_13ce.h"

#include <algorithm>
#include <iterator>

#include "base/sensor/sensor_service.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/step_chain.h"
#include "models/common/cm2805_driver.h"
#include "models/common/cmodel_294a.h"
#include "models/common/open_forms.h"
#include "models/common/shutter_13c1.h"
#include "models/common/model_1479.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

using uncooled_a::Group294a;
using uncooled_a::GroupOf294a;

namespace {

constexpr uint16_t kPause13ce = 0xFFFF;  // a pause row of the single-write lists: (0xFFFF, ms)

// The sensor out of reset into standby, then its stream start; each write checked.
constexpr uint16_t kStandby13ce[] = {kPause13ce, 50, 0x3000, 0x13, 0x3008, 0x00, 0x3019, 0x00, 0x303C, 0x01};
// The list must stay in this order and keep its repeats: 0x3000 and 0x35E5 are each written twice
// with different values, and the last write is the one that stays.
constexpr uint16_t kStream13ce[] = {kPause13ce, 20,   0x3000, 0x02, 0x35E5, 0x92,   0x35E5, 0x9A, 0x3000,
                                    0x00,       kPause13ce, 10,   0x3033, 0x10, 0x3017, 0xAB};

// The 68-byte trailer with the counter and a 100 MHz tick count at every version.
constexpr VersionedTrailer kTrailer13ce[] = {{0, TrailerFromEnd(68, 100.0)}};

// Fills the shared frame description at compile time from one board's row. Start, stop and still
// are marked as the driver's own forms, and the ring sizes are 0 on a board without frame memory.
constexpr FrameRow FrameRowFor13ce(const Row13ce& row) {
  return {.label = row.label,
          .subsystem = 39,
          .pids = {row.pid, row.twin},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = row.io.ticks_per_us,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = row.chip_id,
          .open = row.open_ff00 ? &uncooled_d::OpenUSB492A.form : &uncooled_b::kOpenUsb485A,
          .trailer = kTrailer13ce,
          .still_reads = 2,  // a still is read twice into one buffer; the second answers
          .start_form = kOwnForm,
          .stop_form = kOwnForm,
          .still_form = kOwnForm,
          .caps = kCaps13ce,
          .ring_bytes = row.frame_memory ? kFrameMemoryBytes : 0,
          .ring_margin = row.frame_memory ? kRingMargin : 0};
}

constexpr FrameRow kFrame13ce = FrameRowFor13ce(kRow13ce);
constexpr FrameRow kFrame1406 = FrameRowFor13ce(kRow1406);

// The mode tables: the sensor's eight, as the processor board's driver keeps them.
std::span<const uint16_t> ModeTable13ce(uint8_t mode) {
  return onboard_isp::ModeTableCModel294a(onboard_isp::kCModel1322, mode);
}

}  // namespace

// The choice rests on frame_memory, not on which row was passed, so a third row would need its own
// constant here to get its own label, ids and clock. Both results are static and outlive every
// driver.
const FrameRow& FrameRowOf(const Row13ce& row) { return row.frame_memory ? kFrame1406 : kFrame13ce; }

// ---- Arithmetic -----------------------------------------------------------------------------

uint32_t RestLines1406(uint8_t mode) {
  constexpr uint32_t kRest[] = {5716, 1504, 5656, 1489, 4420, 1180, 1200, 1200};
  return mode < std::size(kRest) ? kRest[mode] : 0;
}

// Turns a time into line counts for the sensor and tick counts for the FPGA. For 13CE in mode 0
// with 10000 us, L 1048 and height 5616: 480000 ticks are 458 lines, the base is 5716, so F is
// 5716, the shutter 5258 and the rest 5816 x 1048 = 6095168. At 1000000 us the 45802 lines pass
// the base, so F becomes 45814 and the shutter stays at the margin of 12.
Exposure13ce ExposureOf13ce(const Row13ce& row, uint32_t time_us, uint32_t line_length, uint8_t mode,
                            uint32_t window_h) {
  const Group294a g = GroupOf294a(mode);
  const uint32_t margin = g == Group294a::kFull ? 12 : 8;
  const uint32_t base = g == Group294a::kFull ? window_h + 100 : g == Group294a::kHalf ? window_h / 2 + 100 : 1200;
  const double clock = row.io.ticks_per_us;
  // The floor of 4 also catches the 0 that RoundedLines gives for a line length of 0 or a count
  // past 32 bits. Only the lines are raised: a time of 0 still yields 0 ticks.
  const uint32_t lines = std::max<uint32_t>(uncooled_a::RoundedLines(time_us, clock, line_length), 4);
  const uncooled_a::ShutterTiming c = uncooled_a::CountBackLines(lines, base, margin);
  Exposure13ce e{.lines = lines, .frame = c.frame, .shutter = c.shutter};
  // Ticks come from the time itself, not from the rounded lines, so they keep the finer
  // resolution. At 48 ticks per us the 32-bit limit is reached at about 89.5 s.
  e.ticks = SplitTicks(TicksOf(time_us, clock)).value;
  e.shutter_clocks = line_length * e.shutter;  // below F lines of at most 60000 clocks: 32 bits
  uint64_t rest = 0;
  if (!row.rest_after_ticks) {
    // F is widened before the addition because it can be saturated at 32 bits, where adding 100
    // would wrap.
    rest = (uint64_t(e.frame) + 100) * line_length;
  } else {
    // The frame outlasts the exposure by the readout; a line length of 0 leaves no rest.
    const uint64_t frame = uint64_t(line_length) * (uint64_t(RestLines1406(mode)) + e.frame + 2400);
    // Compared before subtracting, since both are unsigned and a long exposure would otherwise
    // wrap to a huge rest. On 1406 in mode 0 with 10000 us and L 1048: 1048 x (5716 + 5716 + 2400)
    // - 500000 = 13995936.
    rest = frame > e.ticks ? frame - e.ticks : 0;
  }
  e.rest = SplitTicks(rest, TickWidth::k48).value;
  return e;
}

// Pairs each 16-bit word with its register by position in exposure_regs, high word first; the
// addresses are not ascending on either board, so they must not be sorted. 480000 ticks (0x75300)
// go out as 0x0007 and 0x5300.
HwList ExposureList13ce(const Row13ce& row, const Exposure13ce& e) {
  const auto& r = row.exposure_regs;
  const TickWords rest = SplitTicks(e.rest, TickWidth::k48);
  HwList l;
  l.Fpga(r[0], e.frame >> 16).Fpga(r[1], e.frame & 0xFFFF);
  l.Fpga(r[2], uint32_t(e.ticks >> 16)).Fpga(r[3], uint32_t(e.ticks & 0xFFFF));
  l.Fpga(r[4], e.shutter_clocks >> 16).Fpga(r[5], e.shutter_clocks & 0xFFFF);
  return l.Fpga(r[6], rest.top).Fpga(r[7], rest.high).Fpga(r[8], rest.low);
}

// The step number goes first because the registers after it are the same for whichever step is
// addressed. Unlike ExposureList13ce this list carries the shutter line as one 16-bit word and
// leaves out the rest of the frame.
HwList SequencerExposureList13ce(const Row13ce& row, uint32_t step, const Exposure13ce& e) {
  const auto& r = row.sequencer_regs;
  HwList l;
  l.Fpga(row.io.sequencer_step, step);
  l.Fpga(r[0], uint32_t(e.ticks >> 16)).Fpga(r[1], uint32_t(e.ticks & 0xFFFF)).Fpga(r[2], e.shutter & 0xFFFF);
  l.Fpga(r[3], e.frame >> 16).Fpga(r[4], e.frame & 0xFFFF);
  return l.Fpga(r[5], e.shutter_clocks >> 16).Fpga(r[6], e.shutter_clocks & 0xFFFF);
}

// A gain of 200 % gives (1 - 100 / 200) x 2048 = 1024, and 100 % gives 0.
HwList SequencerGainList13ce(const Row13ce& row, uint32_t step, uint32_t gain_percent) {
  HwList l;
  return l.Fpga(row.io.sequencer_step, step).Fpga(row.sequencer_gain, InverseGainCode(gain_percent));
}

// Only speed 2 on USB 3 is the board's own. There, mode 2 at high depth gives 1096 on 13CE and
// 1600 on 1406; a mode past 7 is clamped to the last pair instead of reading beyond the array.
uint32_t LineLength13ce(const Row13ce& row, uint16_t level, bool usb3, uint8_t mode, bool deep) {
  if (level != 2 || !usb3) return uncooled_a::LineLength294a(level, usb3, mode, deep);
  const LinePair13ce& p = row.speed2_usb3[std::min<size_t>(mode, row.speed2_usb3.size() - 1)];
  return deep ? p.deep : p.normal;
}

// Takes the crop values from the shared sensor code but sends them to this board's registers,
// matched by index. The order of window_regs must therefore follow the order of the triples, of
// which there may be no more than four.
HwList CameraWindow13ce(const Row13ce& row, uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  if (mode >= uncooled_a::kModes294a) return HwList{};
  // A copy, so that the board's own crop word for mode 0 does not alter the shared table.
  uncooled_a::WindowRow294a window = uncooled_a::kWindows294a[mode];
  if (mode == 0) window.a600 = row.mode0_crop_x;
  const HwList words = uncooled_a::CameraWindowOf(window, w, h, x, y);
  HwList l;
  for (size_t i = 0; i < words.triples().size(); ++i) l.Fpga(row.window_regs[i], words.triples()[i].value);
  return l;
}

// ---- Driver -------------------------------------------------------------------------------------

CPid13CE::CPid13CE(const Row13ce& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid13CE>(FrameRowOf(row), model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = row.io.ticks_per_us;
  // A source is in place from the start, because InitSensor passes this member to SetTriggerSource
  // when the camera starts in a trigger mode. The row itself is held by reference and must outlive
  // the driver.
  m_trigger_source = row.io.software_source;
}

CPid13CE::~CPid13CE() = default;

uint32_t CPid13CE::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

// A mode past the model's resolution table falls back to the first entry, so the window code gets
// a size in any case.
const OstrelResolution& CPid13CE::ModeSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[mode() < std::size(res) ? mode() : 0];
}

// ---- Start, stop, still ---------------------------------------------------------------------

HRESULT CPid13CE::InitSensor() {
  // The FPGA learns the readout mode and sample depth before the sensor is touched. The pause rows
  // are part of the list: 50 ms before the mode, 10 ms between mode and depth.
  const uint16_t camera[] = {kPause13ce, 50, m_row.mode_reg, mode(), kPause13ce, 10, 0x0200,
                             uint16_t(PlbIsHighDepth() ? 1 : 0)};
  HRESULT hr = S_OK;
  if (FAILED(hr = WriteRegisterList(this, camera, uint32_t(std::size(camera))))) return hr;
  if (FAILED(hr = WriteSonyI2CList(this, kStandby13ce, uint32_t(std::size(kStandby13ce))))) return hr;
  if (FAILED(hr = uncooled_a::SendSonyBulk294a(*this, uncooled_a::kPrologue294a))) return hr;
  win::SleepMs(10);
  const auto& wake = uncooled_a::kWake294a;
  if (FAILED(hr = WriteSonyI2CList(this, wake.data(), uint32_t(wake.size())))) return hr;
  if (FAILED(hr = uncooled_a::SendSonyBulk294a(*this, onboard_isp::SetUpListCModel294a()))) return hr;
  // Besides the mode's table this sets the whole window and, through SetSpeed, the packing, line
  // length and exposure, so they are in place before the stream starts below. Its failures do not
  // stop the start.
  WriteModeTable();
  // The full modes (and any mode past the table) run at the high conversion gain.
  const bool full = GroupOf294a(mode()) == Group294a::kFull || mode() >= uncooled_a::kModes294a;
  (void)WriteSonyI2C(this, 0x3092, full || PlbGetCG() != 0 ? 1 : 0);
  if (FAILED(hr = WriteSonyI2CList(this, kStream13ce, uint32_t(std::size(kStream13ce))))) return hr;
  // In a trigger mode ArmTrigger leaves the gate at 0; opening it here as well would let the
  // camera run free. Only the free-running branch can fail the start.
  if (Trigger()) {
    (void)ArmTrigger();
    (void)SetTriggerSource(m_trigger_source);
  } else if (FAILED(hr = WriteRegister(this, m_row.gate, 0xFFFF))) {
    return hr;
  }
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CPid13CE::ArmTrigger() {
  // The gate closes before the flush and trigger mode goes on last; IoLineTriggerWriter undoes
  // this in the opposite sense, opening the gate only after its flush.
  StepChain c;
  c.Then([&] { return WriteRegister(this, m_row.gate, 0); })
      .Then([&] { return DdrFlush(); })
      .Then([&] { return WriteRegister(this, m_row.io.trigger_mode, 1); });
  return c.result();
}

void CPid13CE::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, uncooled_d::StandbyI2C3033());
}

HRESULT CPid13CE::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  // Must come before the members below change: mode() reads m_resolution_link, and the conversion
  // needs the old mode as well as the new one.
  const uint32_t t = StillExposure294a(PlbGetExpoTime(), mode(), resolution, PlbGetCG() != 0);
  m_resolution = resolution;
  m_resolution_link = resolution;
  const HRESULT init = InitSensor();
  // Sent even after a failed start-up, so that the exposure matches the mode already recorded; the
  // start-up's failure still takes precedence in the answer.
  const HRESULT exposure = SetExpoTimeInternal(t);
  return FAILED(init) ? init : exposure;
}

// ---- Window, speed, depth -------------------------------------------------------------------

void CPid13CE::WriteModeTable() {
  (void)uncooled_a::SendSonyBulk294a(*this, ModeTable13ce(mode()));
  const OstrelResolution& r = ModeSize();
  (void)WriteWindow(r.width, r.height, 0, 0);
}

HRESULT CPid13CE::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Each value is cut to 16 bits, and the size is stored before any write because WritePacking and
  // the exposure read it back through window_width() and window_height().
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)uncooled_a::SendSonyBulk294a(*this, uncooled_a::SensorWindow294a(mode(), w, h, x, y));
  (void)SendPairs(CameraWindow13ce(m_row, mode(), w, h, x, y));
  // Forced although the level is unchanged: the packing depends on the new size, and the shortest
  // frame on the new height.
  return SetSpeed(m_speed, true);
}

void CPid13CE::WritePacking() {
  const bool deep = PlbIsHighDepth();
  const uint32_t w = window_width(), h = window_height();
  // Without frame memory the board needs only the line packing; nothing is kept, and ring_depth()
  // stays 0.
  if (!m_row.frame_memory) {
    const HwList packing = uncooled_a::LinePackingList294a(w, h, deep);
    for (const HwTriple& t : packing.triples()) (void)WriteRegister(this, t.reg, t.value);
    return;
  }
  const uncooled_d::FrameMemory1479 m =
      uncooled_d::FrameMemoryOf1479(w, h, deep, m_realtime_on.load(std::memory_order_relaxed) != 0);
  // Kept for SetRealtime, which passes the depth on; it is 0 until the packing has been written
  // once.
  m_ring_depth.store(m.ring.depth, std::memory_order_relaxed);
  (void)SendBulkPairs(m.table);
  (void)WriteRegister(this, 0x5A00, m.rest);
  (void)WriteRegister(this, 0x5C00, m.blocks);
  (void)WriteRegister(this, 0x5E00, m.blocks_high);
}

// L is kept before the writes: the exposure that follows uses it even when they fail.
HRESULT CPid13CE::SetSpeedInternal(uint16_t level, bool /*force*/) {
  // Done here so that a change of window, speed or depth refreshes the packing by the same route.
  WritePacking();
  const uint32_t l = LineLength13ce(m_row, level, Usb3(), mode(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  (void)uncooled_a::SendSonyBulk294a(*this, uncooled_a::LineLengthList294a(l));
  (void)WriteRegister(this, m_row.line_reg, uint16_t(l));
  if (m_row.line_timer) (void)WriteRegister(this, 0x1E00, 9000);
  // The exposure is counted in lines, so a new L changes the count: 10000 us at 48 ticks per us is
  // 458 lines at L 1048 but 229 at L 2096.
  return CallExpoProcGain();
}

// The deep flag is not looked at: the pipeline has switched the format already.
void CPid13CE::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, sensor settings --------------------------------------------------------

HRESULT CPid13CE::SetExpoTimeInternal(uint32_t time) {
  // The line length and window height are each read once, so the FPGA list and the sensor's
  // shutter below come from one calculation even if another thread changes a setting meanwhile.
  const Exposure13ce e = ExposureOf13ce(m_row, time, line_length(), mode(), window_height());
  (void)SendBulkPairs(ExposureList13ce(m_row, e));
  // Only the sensor's write is answered; a failure of the FPGA list before it goes unreported.
  return uncooled_a::SendSonyBulk294a(*this, uncooled_b::Shutter13C1(e.shutter));
}

HRESULT CPid13CE::SetExpoGainInternal(uint16_t gain) {
  return uncooled_a::SendSonyBulk294a(*this, uncooled_a::GainList294a(gain));
}

// Only the binned and small modes switch: the full modes answer 1 with nothing written.
HRESULT CPid13CE::SetConversionGain(int32_t gain) {
  // InitSensor sets 0x3092 to 1 for these same modes, and returning early keeps a request from
  // lowering it. S_FALSE does not count as a failure under FAILED.
  if (GroupOf294a(mode()) == Group294a::kFull || mode() >= uncooled_a::kModes294a) return S_FALSE;
  return WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
}

HRESULT CPid13CE::SetBlackLevel(int32_t level) {
  // The level is encoded for the sample depth in force at the time of the call.
  return WriteSonyI2C(this, 0x3042, group2::BlackLevel3042(level, PlbIsHighDepth()));
}

HRESULT CPid13CE::GetTemperature(int16_t* temperature) { return uncooled_a::ReadBoardTenths(*this, temperature); }

// The flag is not used here; the call only has the exposure and gain processed again.
HRESULT CPid13CE::SetLowNoiseInternal(int32_t /*on*/) { return CallExpoProcBoth(); }

HRESULT CPid13CE::DdrFlush() { return DdrFlushQuiet(Port()); }

HRESULT CPid13CE::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  // Without frame memory a nonzero mode is merely "on"; the other board gets the value itself
  // together with the ring depth that WritePacking stored.
  if (!m_row.frame_memory) return uncooled_d::DdrRealtimeFlag(Port(), mode != 0);
  return uncooled_d::DdrRealtimeByField(Port(), mode, ring_depth());
}

// ---- Trigger, sequencer ---------------------------------------------------------------------------

void CPid13CE::SetTriggerMode(uint8_t /*previous*/) {
  // The new mode is read from the member, so the caller must store it before calling; the
  // parameter is ignored. A value above 2 only halts, flushes and resumes the output.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)bLegacyInit(0);
  win::SleepMs(10);
  // Leaving trigger mode clears what the other modes may have set: the trigger and its gate, the
  // mixed register and the sequencer.
  if (mode == 0) {
    (void)WriteSonyI2C(this, 0x3008, 0);
    (void)IoLineTriggerWriter(false);
    (void)WriteRegister(this, m_row.io.mixed, 0);
    (void)SetSequencerMode(0);
  } else if (mode == 1 || mode == 2) {
    (void)ArmTrigger();
    // Mode 1 selects the software source, while mode 2 leaves the source alone and writes only
    // whether triggers are mixed.
    if (mode == 1) {
      (void)SetTriggerSource(m_row.io.software_source);
    } else {
      (void)WriteRegister(this, m_row.io.mixed, IoLineMixed() ? 1 : 0);
    }
  }
  (void)DdrFlush();
  win::SleepMs(50);
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

// Off: 0xEC00 = 0, the flush, the gate open, each after the one before. On: armed.
HRESULT CPid13CE::IoLineTriggerWriter(bool on) {
  if (on) return ArmTrigger();
  StepChain c;
  c.Then([&] { return WriteRegister(this, m_row.io.trigger_mode, 0); })
      .Then([&] { return DdrFlush(); })
      .Then([&] { return WriteRegister(this, m_row.gate, 0xFFFF); });
  return c.result();
}

// Trigger mode left and armed again with the kept count; the frame output is resumed on
// every exit, so a refused write never leaves the stream halted.
HRESULT CPid13CE::IoLineRearm() {
  StepChain c;
  c.Then([&] { return bLegacyInit(0); })
      .Then([&] { return IoLineTriggerWriter(false); })
      .Wait(10)
      .Then([&] { return ArmTrigger(); })
      .Then([&] {
        (void)SetBurstCount(m_burst_count);
        // The flush decides this step's result; a refused burst count does not break the chain.
        return DdrFlush();
      })
      .Then([&] { return bLegacyInit(3); })
      .Wait(10);
  // A failed step skips the chain's own resume, so it is made up for here. The answer is still the
  // chain's failure, not the result of this call.
  if (FAILED(c.result())) (void)bLegacyInit(3);
  return c.result();
}

HRESULT CPid13CE::SoftwareTrigger(uint16_t count) {
  if (count == 0) return IoLineRearm();
  // 0xFFFF, for continuous running, goes straight to the frames register; other counts pass
  // through SetBurstCount. A count of 0 has already left through the re-arm.
  const HRESULT hr = count == 0xFFFF ? WriteRegister(this, m_row.io.frames, 0xFFFF) : SetBurstCount(count);
  if (FAILED(hr)) return hr;
  // With a source that needs no software pulse the count alone is written, and that is a success.
  if (!uncooled_a::PulseWanted(m_row.io, m_trigger_source, IoLineMixed())) return S_OK;
  return uncooled_a::SendSoftwarePulse(Port(), m_row.io, m_row.pulse);
}

HRESULT CPid13CE::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

HRESULT CPid13CE::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  // Same arithmetic as the live exposure, taken at the current line length, mode and height, so
  // speed and window should be set before the steps. Only FPGA registers are written; the sensor's
  // own shutter is left alone.
  const Exposure13ce e = ExposureOf13ce(m_row, time, line_length(), mode(), window_height());
  return SendPairs(SequencerExposureList13ce(m_row, step, e));
}

HRESULT CPid13CE::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendPairs(SequencerGainList13ce(m_row, step, gain));
}

// ---- Region -------------------------------------------------------------------------------------

RoiRect CPid13CE::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = ModeSize();
  // The grid and limits are those of the current readout mode, so a region aligned in one mode has
  // to be aligned again after a switch.
  return uncooled_a::AlignRoi294a(rect, mode(), int32_t(r.width), int32_t(r.height));
}

// All zero, or a region outside the frame: the whole frame of the mode. The sensor counts
// columns from the right edge.
void CPid13CE::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = ModeSize();
  // The right edge must not exceed the frame width, as the offset below is an unsigned difference.
  // In a frame 8176 wide, columns 16 to 1016 give a width of 1000 and an offset of 7160; the whole
  // frame gives 0.
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  (void)WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), full.width - uint32_t(g.right),
                    uint32_t(g.top));
}

}  // namespace ostrel::models::uncooled_e
