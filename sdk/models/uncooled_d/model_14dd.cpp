/*
 * Drives a USB camera whose sensor start-up, line length and pixel clock are derived afresh from
 * the present binning, sample depth and trigger state. Pure functions turn a time, a line length
 * and a clock into register lists, and the CPid14DD methods send those lists. InitSensor loads the
 * mode's table, WriteSensorWindow stores the crop and calls SetBandwidth, and SetBandwidth sizes
 * the frame memory and sets the line length the exposure arithmetic reads. Mode state, above all
 * m_resolution_link, must therefore be set before any of these run. Address 0x0100 names two
 * registers: WriteRegister reaches the FPGA's transfer switch, WriteSonyI2C the sensor's streaming
 * switch.
 */
#include "models/uncooled_d/model_14dd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/io_family_timing.h"
#include "models/common/family_a10.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/frame_memory_family.h"
#include "models/common/model_14d0.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_d {

namespace {

// ---- Start-up tables ---------------------------------------------------------------------

constexpr HwTriple S14DD(uint16_t reg, uint16_t value) { return {kTargetSensor14DD, reg, value}; }

// Every table opens with the sensor's reset, stream stop and the two clock rows and sets
// the output size; it ends with the link rows. The rows between are placeholders (the
// sensor maker's settings replace them) in the 0x33xx-0x35xx bank no body writes. The
// colour camera's tables share the monochrome camera's seeds: its full table differs from
// the deep-or-trigger table, and its binned table from the binned one, only in the rows
// given here.
constexpr HwTriple kFull14DD[] = {S14DD(0x0103, 0x01), S14DD(0x0100, 0x00), S14DD(0x36E9, 0x80),
                                  S14DD(0x36F9, 0x80), S14DD(0x3208, 0x07), S14DD(0x3209, 0x80),
                                  S14DD(0x320A, 0x04), S14DD(0x320B, 0x38), S14DD(0x3211, 0x00)};
constexpr HwTriple kFull14DB[] = {S14DD(0x0103, 0x01), S14DD(0x0100, 0x00), S14DD(0x36E9, 0x80),
                                  S14DD(0x36F9, 0x80), S14DD(0x3208, 0x07), S14DD(0x3209, 0x80),
                                  S14DD(0x320A, 0x04), S14DD(0x320B, 0x42), S14DD(0x3211, 0x01)};
constexpr HwTriple kFast14DD[] = {S14DD(0x0103, 0x01), S14DD(0x0100, 0x00), S14DD(0x36E9, 0x80),
                                  S14DD(0x36F9, 0x80), S14DD(0x3208, 0x07), S14DD(0x3209, 0x80),
                                  S14DD(0x320A, 0x04), S14DD(0x320B, 0x38)};
constexpr HwTriple kBinned14DD[] = {S14DD(0x0103, 0x01), S14DD(0x0100, 0x00), S14DD(0x36E9, 0x80),
                                    S14DD(0x36F9, 0x80), S14DD(0x3208, 0x03), S14DD(0x3209, 0xC0),
                                    S14DD(0x320A, 0x02), S14DD(0x320B, 0x1C), S14DD(0x3213, 0x03),
                                    S14DD(0x3222, 0x02)};
constexpr HwTriple kBinned14DB[] = {S14DD(0x0103, 0x01), S14DD(0x0100, 0x00), S14DD(0x36E9, 0x80),
                                    S14DD(0x36F9, 0x80), S14DD(0x3208, 0x03), S14DD(0x3209, 0xC0),
                                    S14DD(0x320A, 0x02), S14DD(0x320B, 0x1C), S14DD(0x3213, 0x02),
                                    S14DD(0x3222, 0x00)};
constexpr HwTriple kTail14DD[] = {S14DD(0x4827, 0x42), S14DD(0x4818, 0x00), S14DD(0x4819, 0x80)};

// N is the length of the whole finished table. The results are kept in namespace-scope constants
// because the selectors below hand out spans over them; a table built inside a function would
// leave its span dangling.
template <size_t N>
constexpr std::array<HwTriple, N> Table14DD(std::span<const HwTriple> head, uint16_t seed) {
  return uncooled_b::FrameMemoryTable<N>(head, kTail14DD,
                                         {.target = kTargetSensor14DD, .first = 0x3300, .seed = seed});
}
constexpr auto kTableFull14DD = Table14DD<293>(kFull14DD, 13);
constexpr auto kTableFast14DD = Table14DD<337>(kFast14DD, 29);
constexpr auto kTableBinned14DD = Table14DD<290>(kBinned14DD, 43);
constexpr auto kTableFull14DB = Table14DD<293>(kFull14DB, 13);
constexpr auto kTableBinned14DB = Table14DD<290>(kBinned14DB, 43);

// Binning is tested first, so `fast` has no say in a binned mode. The explicit span on one branch
// is needed: the arrays differ in length (337 and 293), hence in type, and the conditional would
// not compile without it.
std::span<const HwTriple> Tables14DD(bool binned, bool fast) {
  if (binned) return kTableBinned14DD;
  return fast ? std::span<const HwTriple>(kTableFast14DD) : kTableFull14DD;
}
// The fast flag is ignored because kCUd16 leaves fast_mode false, so FastMode14DD never asks for a
// fast table here.
std::span<const HwTriple> Tables14DB(bool binned, bool /*fast*/) {
  return binned ? std::span<const HwTriple>(kTableBinned14DB) : kTableFull14DB;
}

// ---- The cancel of a count ------------------------------------------------------------------

constexpr uint16_t kBodySyncOff14DD = 1;
// These ids mean something only to Steps::Body, which maps each to a driver method. A new id needs
// a case there, or the step answers E_NOTIMPL.
constexpr uint16_t kBodyInitSensor14DD = 2;
constexpr uint16_t kBodyBandwidth14DD = 3;
// Steps::Source answers 1 for this id when the row has count_ec00_checked. The cancel then takes
// the 0xEC00 write whose refusal ends the list; otherwise it takes the twin whose refusal is
// ignored.
constexpr uint8_t kSrcCountChecked14DD = 1;

// The stream paused, the sensor started again in trigger operation, the frame memory
// flushed twice. The first failure ends it and is answered; the closing section resumes
// the stream on every exit.
constexpr Step kCancelSteps14DD[] = {
    {.kind = StepKind::kPause, .value = 1, .fail = OnFail::kReturn},
    step::Wait(10),
    step::Body(kBodySyncOff14DD, OnFail::kReturn),
    step::Wait(1),
    step::Write(0x0100, 0, OnFail::kReturn),
    step::Body(kBodyInitSensor14DD, OnFail::kReturn),
    step::Body(kBodyBandwidth14DD, OnFail::kReturn),
    step::Write(0x0100, 0, OnFail::kReturn),
    {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn},
    step::When(kSrcCountChecked14DD, Cond::kNonZero, 0, 1),
    step::Write(0xEC00, 1, OnFail::kReturn),
    step::When(kSrcCountChecked14DD, Cond::kZero, 0, 1),
    step::Write(0xEC00, 1, OnFail::kIgnore),
    step::Wait(1),
    {.kind = StepKind::kDdrFlush, .fail = OnFail::kReturn},
};
constexpr Step kCancelClose14DD[] = {{.kind = StepKind::kPause, .value = 0, .fail = OnFail::kKeep}, step::Wait(10)};
constexpr StepList kCancel14DD{.steps = kCancelSteps14DD, .close = kCancelClose14DD, .close_from = 0};

// trunc(x + 0.5) of a non-negative double; 0 at 2^32 or more.
uint32_t Rounded14DD(double x) {
  // The range is tested before the cast because converting an out-of-range double to uint32_t is
  // undefined. Writing the second test as !(r >= 0) also sends NaN to 0.
  const double r = std::trunc(x + 0.5);
  return r >= 4294967296.0 || !(r >= 0) ? 0 : uint32_t(r);
}

constexpr uint64_t TenClocks14DD(uint32_t hz) { return uint64_t(hz) * 10; }

}  // namespace

// ---- Rows ------------------------------------------------------------------------------------

const Row14DD kCUd15{.label = "CPid14DD", .fast_mode = true, .count_ec00_checked = false, .table = &Tables14DD};

// Fields not named here keep their defaults: no fast mode, so the clock stays at 144 MHz, and a
// refused 0xEC00 write ends the cancel. The non-zero bayer code is what makes StartCamera set up
// the camera-side processor.
const Row14DD kCUd16{.label = "CPid14DB",
                     .base_binned = 2114,
                     .base_deep_or_trigger = 2222,
                     .base_other = 2222,
                     .min_precise_lines = 0xFFFF,
                     .restart_stream = true,
                     .top_add_row0 = 3,
                     .isp = {.bayer = 4, .demosaic = 1},
                     .table = &Tables14DB};

const FrameRow& FrameRowOf(const Row14DD& row) { return uncooled_c::RequireFrameRow(row.label); }

// ---- Arithmetic ------------------------------------------------------------------------------

bool FastMode14DD(const Row14DD& row, bool binned, bool deep, bool trigger) {
  // ClockOf14DD and StartTable14DD both ask this one function, so the clock assumed by the
  // arithmetic and the table loaded into the sensor change together. Testing the mode separately
  // in either place could let them part.
  return row.fast_mode && !binned && !deep && !trigger;
}

// The shortest frame lasts line length x (min_vts + 4) clocks. On USB 3 at 100 %, the fast mode
// gives 2100 x 1200 / 237.6 MHz = 10.6 ms, and kCUd15's deep mode 2222 x 1110 / 144 MHz = 17.1 ms.
Clock14DD ClockOf14DD(const Row14DD& row, bool binned, bool deep, bool trigger) {
  if (binned) return {.hz = kClock14DD, .min_vts = 560};
  if (FastMode14DD(row, binned, deep, trigger)) return {.hz = kFastClock14DD, .min_vts = 1196};
  return {.hz = kClock14DD, .min_vts = 1106};
}

// For a line of 2100 at 237.6 MHz and a precise value of 300, the quotient 2376000000 / 630000
// rounds to 3771 lines. The line time of 8.84 us rounds to 9, so 50 / 9 = 5 lines come off, then 4
// more, leaving 3762.
uint32_t PreciseFrameLines14DD(uint32_t line_length, uint32_t precise, uint32_t clock_hz) {
  const uint64_t p10 = TenClocks14DD(clock_hz);
  const uint32_t product = line_length * precise;  // 32 bits, as the camera's driver takes it
  // The product is tested rather than its factors because it can also wrap to 0: 65536 x 65536
  // does. Past this point both divisors are non-zero.
  if (product == 0 || p10 == 0) return 0;
  // Adding half the divisor rounds the line time to the nearest whole microsecond.
  const uint64_t line_us = (uint64_t(line_length) * 10000000u + p10 / 2) / p10;
  const int64_t vts = Rounded14DD(double(p10) / double(product));
  // A line under half a microsecond takes no line off for the 50 us.
  const int64_t lines = vts - int64_t(line_us == 0 ? 0 : 50 / line_us) - 4;
  // A negative result becomes 0, which lets min_vts win in ExposureOf14DD. A very slow rate stops
  // at the top: precise 1 with a line of 2100 at 237.6 MHz asks for 1131429 lines and gets 0xFFFF.
  return uint32_t(std::clamp<int64_t>(lines, 0, 0xFFFF));
}

// Example with a line left at 2100, 237.6 MHz, 10000 us and precise 0: the exposure is 270000
// ticks and spans 1131 lines, so min_vts 1196 sets the frame. That frame lasts 2100 x 1200 clocks,
// or 286363 ticks, and the wait is the remaining 16363. The clock must not be 0, since the frame
// is divided by it.
Exposure14DD ExposureOf14DD(const ExposureInputs14DD& in) {
  const Clock14DD c = in.clock;
  Exposure14DD e;
  e.expo_ticks = TicksOf(in.time_us, double(kIoClock14DD) / 1e6);
  e.precise_lines = PreciseFrameLines14DD(in.line_length, in.precise, c.hz);
  // The stretched line of the longest frame is the 14D0 family's rule over this sensor.
  e.hts = uncooled_b::ExposureOf2210(in.time_us, in.line_length, {.clock_hz = c.hz, .min_frame = c.min_vts},
                                     uncooled_b::LineTime2210::kRounded)
              .line;
  // This uses the line after any stretching, so `lines` counts the lines the sensor will really
  // run, not those of the line length passed in.
  const double line_us = double(e.hts) * 1000000.0 / double(c.hz);
  const double lines = e.hts == 0 ? 0.0 : std::trunc(double(in.time_us) / line_us);
  // Capped before the cast, as a double beyond 32 bits has no defined conversion.
  e.lines = lines >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(lines);
  // The longest of the three demands wins: the mode's minimum, the requested rate and the exposure
  // itself. The cap of 0xFFFB leaves room for the 4 added lines, since 0xFFFB + 4 = 0xFFFF still
  // fits the 16-bit register 0xEC67.
  e.vts = std::min(std::max({c.min_vts, e.precise_lines, e.lines}), kLongestFrame14DD);
  // With the longest frame, a line above about ten million clocks would overflow 64 bits here, so
  // the product is taken in 128 bits and only the quotient is narrowed.
  const unsigned __int128 frame = (unsigned __int128)e.hts * (e.vts + 4) * kIoClock14DD / c.hz;
  e.frame_ticks = uint64_t(frame);
  e.wait_ticks = TicksOf(double(e.frame_ticks) - double(in.time_us) * (double(kIoClock14DD) / 1e6), 1.0);
  // The limit of 0x1FFFF makes the half at most 0xFFFF, which fits the one 16-bit register 0xEC62.
  e.half_hts = std::min<uint32_t>(e.hts, 0x1FFFF) / 2;
  return e;
}

HwList ExposureList14DD(const Exposure14DD& e) {
  // The sensor's rows and the frame period are the 14D0 family's list; this board also
  // takes the exposure and the wait before the sensor streams again.
  const HwList sensor = uncooled_b::ExposureList2210(
      {.line = e.hts, .lines = e.lines, .frame = e.vts, .period = e.frame_ticks});
  const std::vector<HwTriple>& rows = sensor.triples();
  HwList l;
  // The family's last row is left out so that the exposure and wait ticks can go in before the
  // list's own closing row starts the sensor. Writing the bound as i + 1 < size keeps it right for
  // an empty list, where size - 1 would wrap.
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    l.Add({rows[i].target == uncooled_b::kTargetSensor2210 ? kTargetSensor14DD : rows[i].target, rows[i].reg,
           rows[i].value});
  }
  uncooled_a::AppendTicks(l, {{0xEC05, 0xEC06, 0xEC10}, TickWidth::k48}, e.expo_ticks);
  uncooled_a::AppendTicks(l, {{0xEC24, 0xEC0C, 0xEC25}, TickWidth::k48}, e.wait_ticks);
  return l.Add({kTargetSensor14DD, 0x0100, 1});
}

// `clock` must be the one `e` was computed with: the frame period is worked out again here from
// its line and frame lengths, and another clock would give a period that disagrees with them.
HwList SequencerExposureList14DD(uint32_t step, const Exposure14DD& e, const Clock14DD& clock) {
  const double frame = std::trunc(double(e.hts) * (e.vts + 4) * 27000000.0 / double(clock.hz));
  HwList l;
  l.Fpga(0xEC52, step).Fpga(0xEC62, e.half_hts).Fpga(0xEC63, e.vts).Fpga(0xEC64, 4).Fpga(0xEC67, e.vts + 4);
  l.Fpga(0xEC66, e.lines & 0xFFFF);
  uncooled_a::AppendTicks(l, {{0xEC65, 0xEC49, 0xEC4A}, TickWidth::k48}, TicksOf(frame, 1.0));
  return uncooled_a::AppendTicks(l, {{0xEC44, 0xEC45, 0xEC46}, TickWidth::k48}, e.expo_ticks);
}

HwList SequencerGainList14DD(uint32_t step, uint32_t gain_percent) {
  const uncooled_b::GainCodes2210 g = GainCodeOf(uncooled_b::kCoarseFine2210, gain_percent);
  HwList l;
  return l.Fpga(0xEC52, step).Fpga(0xEC42, g.coarse).Fpga(0xEC43, g.fine);
}

// Width and left edge are sent in units of four columns, so their two lowest bits are lost: a
// width of 1920 goes out as 480. The row offset applies at resolution 0 alone; for kCUd16 a top of
// 0 is then written as 3.
HwList WindowList14DD(const Row14DD& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, x >> 2).Fpga(0x0B00, y + (index == 0 ? row.top_add_row0 : 0));
}

// On USB 2 only the sample depth counts, and deep samples double the line; the row, binning and
// trigger state have no effect. On USB 3 binning is tested before depth and trigger.
uint32_t LineLengthBase14DD(const Row14DD& row, bool usb3, bool binned, bool deep, bool trigger) {
  if (!usb3) return deep ? 49160 : 24580;
  if (binned) return row.base_binned;
  return deep || trigger ? row.base_deep_or_trigger : row.base_other;
}

uint32_t MaxPrecise14DD(uint32_t line_length, const Clock14DD& clock) {
  const uint64_t p10 = TenClocks14DD(clock.hz);
  const uint64_t line_ten = (uint64_t(line_length) * 1000000u + p10 / 2) / p10;
  // A line under five microseconds adds no lines for the 50 us.
  const uint32_t frame = clock.min_vts + 4 + uint32_t(line_ten == 0 ? 0 : 50 / line_ten);
  // Narrowing p10 loses nothing at the present clocks: 237.6 MHz x 10 = 2376000000 is below 2^32.
  // A clock above about 429 MHz would no longer fit, here or in MinPrecise14DD.
  return MaxPreciseOf(uint32_t(p10), line_length * frame, 1);
}

uint32_t MinPrecise14DD(const Row14DD& row, uint32_t line_length, const Clock14DD& clock) {
  return MaxPreciseOf(uint32_t(TenClocks14DD(clock.hz)), line_length * row.min_precise_lines, 1);
}

std::span<const HwTriple> StartTable14DD(const Row14DD& row, bool binned, bool deep, bool trigger) {
  return row.table(binned, FastMode14DD(row, binned, deep, trigger));
}

// ---- Driver ----------------------------------------------------------------------------------

class CPid14DD::Steps final : public StepHooks {
 public:
  explicit Steps(CPid14DD& d) : d_(d) {}
  uint32_t Source(uint8_t src) override { return src == kSrcCountChecked14DD && d_.m_row.count_ec00_checked ? 1 : 0; }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kBodySyncOff14DD: return d_.SetTriggerSync(false);
      case kBodyInitSensor14DD: return d_.InitSensor();
      // SetBandwidth answers S_OK whatever its own writes returned, so this step cannot end the
      // cancel.
      case kBodyBandwidth14DD: return d_.SetBandwidth(d_.m_bandwidth, true);
      default: return E_NOTIMPL;
    }
  }

 private:
  CPid14DD& d_;
};

// The row is kept by reference, not copied, so it must outlive the camera object, as the
// namespace-scope rows do.
CPid14DD::CPid14DD(const Row14DD& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid14DD>(FrameRowOf(row), model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_frame.io_clock;
  m_trigger_source = uncooled_a::kIoLine541a.software_source;
}

CPid14DD::~CPid14DD() = default;

uint32_t CPid14DD::GetCaps() { return CUsb::GetCaps() | kCaps14DD; }

// The board keeps no version word from the open: it is read on every ask.
HRESULT CPid14DD::ReadFpgaVersion(uint16_t* version) { return cooled_a::ReadFpgaVersionNow(*this, version); }

const OstrelResolution& CPid14DD::RowSize(size_t index) const {
  // An index past the end falls back to the first entry, so the reference returned always points
  // into the model's table.
  const auto& res = Cam::m_model->info.res;
  return res[index < std::size(res) ? index : 0];
}

// Worked out on every call and never cached, so it follows a change of resolution, depth or
// trigger at once. The sensor follows only after the next InitSensor.
Clock14DD CPid14DD::clock() const { return ClockOf14DD(m_row, Binned(), PlbIsHighDepth(), Trigger()); }

// ---- Start, stop, still ------------------------------------------------------------------------

HRESULT CPid14DD::InitSensor() {
  (void)WriteRegister(this, 0x0400, uint16_t(m_resolution_link));
  // The table is picked from the present mode, so callers update m_resolution_link and the depth
  // and trigger state first. If the send fails, the function returns before the write that starts
  // the stream.
  const HRESULT hr = Send(HwList().Append(StartTable14DD(m_row, Binned(), PlbIsHighDepth(), Trigger())));
  if (FAILED(hr)) return hr;
  (void)WriteSonyI2C(this, 0x3222, Trigger() ? 2 : 0);
  if (m_row.restart_stream) {
    (void)WriteSonyI2C(this, 0x0100, 0);
    win::SleepMs(30);
  }
  return WriteSonyI2C(this, 0x0100, 1);
}

void CPid14DD::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, uncooled_c::StopForm(m_frame.stop_form));
}

// Unlike SetTriggerSync(true), nothing is reported. The source is set even when the start-up
// fails, while 0xEC00 = 1 goes out only after the transfer was stopped and the frame memory
// flushed.
void CPid14DD::EnterTrigger(uint8_t source) {
  (void)WriteRegister(this, 0x0100, 0);
  if (SUCCEEDED(InitSensor())) {
    (void)SetBandwidth(m_bandwidth, true);
    if (SUCCEEDED(WriteRegister(this, 0x0100, 0)) && SUCCEEDED(DdrFlush())) (void)WriteRegister(this, 0xEC00, 1);
  }
  (void)CIoUsb::SetTriggerSource(source);
}

HRESULT CPid14DD::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // This must come before the window and the start-up: Binned(), and through it the table, clock
  // and line length, all read m_resolution_link.
  m_resolution_link = m_resolution;
  HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (FAILED(hr)) return hr;
  const OstrelResolution& size = RowSize(size_t(m_resolution_link));
  WriteSensorWindow(size.width, size.height, 0, 0);
  // A refused sensor start-up is not answered on either branch. The caller hears only of the depth
  // write, the processor set-up and the closing 0xEE00 write.
  if (Trigger()) {
    EnterTrigger(m_trigger_source);
    win::SleepMs(5);
    (void)DdrFlush();
  } else {
    (void)SetTriggerSync(false);
  }
  if (m_row.isp.bayer != 0 && FAILED(hr = onboard_isp::IspInitByRule(Port(), Cam::m_config, m_row.isp))) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

// The sensor started again for the still's readout, its whole row cropped; nothing
// answered (a failure shows in the next call).
HRESULT CPid14DD::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  // Set first so that InitSensor below loads the table of the still's resolution, not of the one
  // being left.
  m_resolution_link = resolution;
  (void)WriteRegister(this, 0x0100, 0);
  win::SleepMs(1);
  (void)InitSensor();
  const OstrelResolution& size = RowSize(resolution);
  WriteSensorWindow(size.width, size.height, 0, 0);
  (void)DdrFlush();
  (void)WriteRegister(this, 0x0100, 0xFFFF);
  win::SleepMs(1);
  return S_OK;
}

// Every step answers: a sync that ends in a refused write is reported, not hidden.
HRESULT CPid14DD::SetTriggerSync(bool on) {
  (void)WriteRegister(this, 0x0100, 0);
  HRESULT hr = InitSensor();
  if (FAILED(hr)) return hr;
  (void)SetBandwidth(m_bandwidth, true);
  // With sync on, the FPGA's 0x0100 stays at 0 and 0xEC00 = 1 takes over. With it off, 0xEC00 is
  // cleared, the memory flushed and the transfer opened with 0xFFFF before the sensor's stream is
  // stopped and started again.
  if (on) {
    if (FAILED(hr = WriteRegister(this, 0x0100, 0)) || FAILED(hr = DdrFlush())) return hr;
    return WriteRegister(this, 0xEC00, 1);
  }
  (void)WriteRegister(this, 0xEC00, 0);
  if (FAILED(hr = DdrFlush()) || FAILED(hr = WriteRegister(this, 0x0100, 0xFFFF))) return hr;
  (void)WriteSonyI2C(this, 0x0100, 0);
  win::SleepMs(30);
  return WriteSonyI2C(this, 0x0100, 1);
}

HRESULT CPid14DD::DdrFlush() {
  NoStepHooks hooks;
  return RunSteps(*this, hooks, uncooled_b::kFlush2210);
}

// ---- Window, frame memory, bandwidth, depth ---------------------------------------------------

// The sensor always reads its whole row; the FPGA crops.
void CPid14DD::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  // Both sizes are stored before SetBandwidth is called, because ConfigDdrFrames takes its window
  // from these members. Calling it first would size the frame memory for the old window.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)Send(WindowList14DD(m_row, uint8_t(m_resolution_link), w, h, x, y));
  (void)SetBandwidth(m_bandwidth, true);
}

void CPid14DD::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const Ring ring = ComputeRing(RingForm::kE, {.width = w & 0xFFFF,
                                               .height = h & 0xFFFF,
                                               .deep = PlbIsHighDepth(),
                                               .realtime = m_realtime_on.load(std::memory_order_relaxed) != 0});
  // Kept for SetRealtime, which passes on this count instead of computing a new ring. It is
  // therefore the count for the window and depth of the latest ConfigDdrFrames.
  m_ring_count.store(ring.count, std::memory_order_relaxed);
  (void)Send(ring.bulk);
}

// No line-length register is written: the line length reaches the sensor with the next
// exposure write (through SetPrecise when `apply` is set).
HRESULT CPid14DD::SetBandwidth(uint8_t percent, bool apply) {
  // The frame memory is set up first on every call, even when only the percentage changes, so
  // callers that changed the window or depth need no separate call.
  ConfigDdrFrames(window_width(), window_height());
  const uint32_t base = LineLengthBase14DD(m_row, Usb3(), Binned(), PlbIsHighDepth(), Trigger());
  m_line_length_base.store(base, std::memory_order_relaxed);
  m_line_length.store(LineLengthFor(base, percent), std::memory_order_relaxed);
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The sensor started again for the new sample depth; results not looked at.
void CPid14DD::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0100, 0);
  // `deep` reaches only the 0x0200 write. The table and line length chosen below come from
  // PlbIsHighDepth(), so that state must already hold the new depth on entry.
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)InitSensor();
  (void)SetBandwidth(m_bandwidth, true);
  (void)DdrFlush();
  (void)WriteRegister(this, 0x0100, Trigger() ? 0 : 0xFFFF);
  win::SleepMs(1);
}

HRESULT CPid14DD::SetRealtime(uint8_t mode) {
  // Stored here as well as sent, because the next ConfigDdrFrames reads it to compute the ring.
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_a::SetDdrRealtimeIoLine(Port(), mode, ring_count());
}

// ---- Exposure, gain, frame-rate bounds ----------------------------------------------------------

HRESULT CPid14DD::SetExpoTimeInternal(uint32_t time) {
  const Exposure14DD e =
      ExposureOf14DD({.time_us = time, .line_length = line_length(), .precise = m_precise, .clock = clock()});
  // In trigger operation the sensor is stopped before its timing rows change; the last row of the
  // list, sensor 0x0100 = 1, starts it again. In video the rows go out while it streams.
  if (Trigger()) (void)WriteSonyI2C(this, 0x0100, 0);
  return Send(ExposureList14DD(e));
}

HRESULT CPid14DD::SetExpoGainInternal(uint16_t gain) {
  const uncooled_b::GainCodes2210 g = GainCodeOf(uncooled_b::kCoarseFine2210, gain);
  (void)WriteSonyI2C(this, 0x3E08, g.coarse);
  (void)WriteSonyI2C(this, 0x3E09, g.fine);
  return WriteSonyI2C(this, 0x3E09, g.fine);
}

// Both bounds use the present line length, so they move with the bandwidth setting, USB speed and
// mode and should be asked for again after a change.
uint32_t CPid14DD::GetMaxFrameRate() { return MaxPrecise14DD(line_length(), clock()); }

uint32_t CPid14DD::GetMinFrameRate() { return MinPrecise14DD(m_row, line_length(), clock()); }

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CPid14DD::IoLineRearm() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, kCancel14DD);
}

void CPid14DD::SetTriggerMode(uint8_t /*previous*/) {
  // The mode is read from the member, not the argument, so it must hold the new value before the
  // call. Mode 0 is video and mode 1 the software source; any other value turns sync on and writes
  // the mixed flag.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    (void)SetTriggerSync(false);
    // The exposure is applied again only when the writes that leave trigger operation succeeded.
    if (SUCCEEDED(uncooled_a::LeaveTriggerWritesIoLine(*this, uncooled_a::kIoLine541a))) (void)CallExpoProcBoth();
  } else if (mode == 1) {
    EnterTrigger(uncooled_a::kIoLine541a.software_source);
  } else {
    (void)SetTriggerSync(true);
    (void)WriteRegister(this, uncooled_a::kIoLine541a.mixed, IoLineMixed() ? 1 : 0);
  }
  (void)DdrFlush();
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

HRESULT CPid14DD::SoftwareTrigger(uint16_t count) {
  const uncooled_a::IoLineRow& io = uncooled_a::kIoLine541a;
  // Two counts are commands, not numbers of frames: 0 cancels through the step list, and 0xFFFF
  // turns sync off so that the camera runs freely.
  if (count == 0) return IoLineRearm();
  if (count == 0xFFFF) return SetTriggerSync(false);
  HRESULT hr = SetBurstCount(count);
  if (FAILED(hr)) return hr;
  // When no software pulse is wanted, the burst count has been set and the call ends in success
  // without touching the sensor.
  if (!uncooled_a::PulseWanted(io, m_trigger_source, IoLineMixed())) return S_OK;
  // The sensor restarts its frame for the software pulse.
  (void)WriteSonyI2C(this, 0x0100, 0);
  win::SleepMs(5);
  (void)WriteSonyI2C(this, 0x0100, 1);
  return uncooled_a::SendSoftwarePulse(Port(), io, uncooled_a::PulseForm::kOneList);
}

HRESULT CPid14DD::SetSequencerMode(uint8_t mode) {
  return uncooled_a::SetSequencerIoLine(*this, uncooled_a::kIoLine541a, mode);
}

HRESULT CPid14DD::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  // The clock is taken once and used for both the exposure and its list, so a mode change between
  // the two cannot mix clocks.
  const Clock14DD c = clock();
  const Exposure14DD e = ExposureOf14DD({.time_us = time, .line_length = line_length(), .precise = m_precise, .clock = c});
  return SendPairs(SequencerExposureList14DD(step, e, c));
}

HRESULT CPid14DD::SetSequencerGain(uint32_t step, uint32_t gain) {
  // Gains beyond 65535 count as 65535, the largest value the 16-bit argument of
  // SetExpoGainInternal can carry.
  return SendPairs(SequencerGainList14DD(step, std::min<uint32_t>(gain, 0xFFFF)));
}

// ---- Region -------------------------------------------------------------------------------------

RoiRect CPid14DD::AlignRoi(const RoiRect& rect) {
  // The limits are those of the running resolution, so a binned mode aligns within its own size.
  // The column step of 16 is a multiple of four, which suits the division by four in
  // WindowList14DD.
  const OstrelResolution& r = RowSize(size_t(m_resolution_link));
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, int32_t(r.width),
                     int32_t(r.height));
}

// All zero: the whole row.
void CPid14DD::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = RowSize(size_t(m_resolution_link));
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  // Going through WriteSensorWindow means that a new region also sizes the frame memory again and
  // renews the line length.
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), uint32_t(g.top));
}

}  // namespace ostrel::models::uncooled_d
