/*
 * Drives a 6224 x 4168 sensor pair by turning camera state into ordered register lists and sending
 * them. Compile-time tables hold the readout modes, free functions compute line lengths, range
 * words, black levels and sequencer steps, and the class methods send the results. Mode, depth or
 * region changes end in WriteModeWindow33, which stores the window; FrameTiming then derives the
 * line length and minimum frame from it, and exposure reads those back through Inputs(). Window
 * first, timing second, exposure last is therefore the order to keep. Trigger changes go through a
 * gate register, a memory flush and the trigger engine, in an order that depends on the direction.
 */
#include "models/cooled_c/sensor_6224.h"

#include <algorithm>
#include <array>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/common/cm2811_driver.h"
#include "models/common/cooled_model.h"
#include "models/common/family_a10.h"
#include "models/common/frame_memory.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/io_family_timing.h"
#include "models/common/long_burst.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

namespace {

// Written as 0xFFFF for free running and 0 for trigger operation, paired with kTriggerEngine at 0
// and 1 respectively.
constexpr uint16_t kGate6224 = 0x0100;
// Compared with >=, so exactly 5,000,000 us already counts as long.
constexpr uint32_t kLongExposure6224 = 5000000;  // us: the long-exposure drive from here

// Sensor `reg` (bank << 8 | address) = `data` through its window register.
HwList SensorRows6224(std::initializer_list<std::pair<uint16_t, uint8_t>> rows) {
  HwList l;
  // Rows keep the order of the initializer list, so callers decide the write order.
  for (const auto& [reg, data] : rows) cooled_a::SensorByte(l, reg, data);
  return l;
}

// ---- Readout-mode tables ----
// The rows the camera documents are verbatim: entry 1 the readout 0:01, entry 2 the
// depth 0:02, the low-noise switch 2:D3, the binned tables' 0:2A, the closing 10:7B = 0;
// banks 0, 2, 5, 6 and 10 in that order. The other values are sensor trim not known here:
// placeholders at registers no operation of the driver writes (window, shutter, gain,
// black level, operating state), differing by depth in 48 rows as the camera's tables
// do. Replace them with the sensor maker's settings when a real camera is at hand; the
// simulator takes any value.
constexpr std::array<uint16_t, 125> ModeRegisters() {
  // The ranges add up to exactly 125: 2 + 10 + 11 + 10 + 1 + 22 + 1 + 19 + 1 + 21 + 2 + 24 + 1. A
  // register added or removed here needs the array size, the table sizes and the assertion below
  // changed with it.
  std::array<uint16_t, 125> r{};
  size_t i = 0;
  r[i++] = 0x0001;
  r[i++] = 0x0002;
  for (uint16_t a = 0x000E; a <= 0x0017; ++a) r[i++] = a;
  for (uint16_t a = 0x0020; a <= 0x002A; ++a) r[i++] = a;
  for (uint16_t a = 0x0060; a <= 0x0069; ++a) r[i++] = a;
  r[i++] = 0x00E2;
  for (uint16_t a = 0x0200; a <= 0x0215; ++a) r[i++] = a;
  r[i++] = 0x02D3;
  for (uint16_t a = 0x050E; a <= 0x0520; ++a) r[i++] = a;
  r[i++] = 0x059A;
  for (uint16_t a = 0x0600; a <= 0x0614; ++a) r[i++] = a;
  r[i++] = 0x0677;
  r[i++] = 0x068A;
  for (uint16_t a = 0x0A2F; a <= 0x0A46; ++a) r[i++] = a;
  r[i++] = 0x0A7B;
  return r;
}
constexpr auto kModeRegisters = ModeRegisters();
// A list that came out short would leave a zero in the last slot and fail here; one that ran over
// would index past the array, which constant evaluation rejects.
static_assert(kModeRegisters[124] == 0x0A7B);

// The 47 placeholder rows that follow the depth besides 0:02.
constexpr bool DepthRow(uint16_t reg) {
  // 10 + 1 + 22 + 14 registers. Bank 5 follows the depth up to 0x051B only; 0x051C to 0x0520 are
  // the same at both depths.
  return (reg >= 0x0060 && reg <= 0x0069) || reg == 0x00E2 || (reg >= 0x0200 && reg <= 0x0215) ||
         (reg >= 0x050E && reg <= 0x051B);
}
// The rows the high-depth low-noise table takes apart from the normal high-depth one.
constexpr bool DeepLowNoiseRow(uint16_t reg) { return reg == 0x0677 || (reg >= 0x0A2F && reg <= 0x0A34); }

// Depends on the register number alone, so two tables can differ only where TableValue makes them.
// For 0x0060: 96 x 53 + 41 = 5129 = 0x1409, which gives 0x09.
constexpr uint8_t Trim(uint16_t reg) { return uint8_t((reg * 53u + 0x29u) & 0xFF); }

enum class Table : uint8_t { kNormal, kLowNoise, kBinned2, kBinned3 };

// The switch fixes the rows with a known meaning, and the rest start from Trim. At 8 bits the
// low-noise table therefore differs from the normal one in just 0x0001 and 0x02D3.
constexpr uint8_t TableValue(Table t, bool deep, uint16_t reg) {
  const bool low_noise = t == Table::kLowNoise;
  switch (reg) {
    case 0x0001: return t == Table::kNormal ? 0x00 : low_noise ? 0x01 : t == Table::kBinned2 ? 0x05 : 0x07;
    case 0x0002: return deep ? 0x80 : 0x54;
    case 0x002A: return t == Table::kBinned2 || t == Table::kBinned3 ? 0x04 : 0x0A;
    case 0x02D3: return low_noise ? 0x01 : 0x00;
    case 0x0A7B: return 0x00;
    default: break;
  }
  uint8_t v = Trim(reg);
  // XOR flips a bit, so a depth row is certain to differ between depths: 0x0060 is 0x09 at 8 bits
  // and 0x49 at high depth. A fixed replacement value could happen to match.
  if (deep && DepthRow(reg)) v ^= 0x40;
  // These registers are outside DepthRow, so the two XORs do not meet on one row. For 0x0677, 0xCC
  // becomes 0xC3.
  if (deep && low_noise && DeepLowNoiseRow(reg)) v ^= 0x0F;
  return v;
}

template <size_t N>
constexpr std::array<HwTriple, N> BuildModeTable(Table t, bool deep) {
  std::array<HwTriple, N> rows{};
  size_t i = 0;
  // The size, not the table kind, selects the leading row: the 126-row form has 0x2000 = 2 ahead
  // of the sensor rows, and every later row moves down by one.
  if constexpr (N == 126) rows[i++] = {kTargetFpga, 0x2000, 2};
  // The bank picks the window register, and the value carries the address in its high byte and the
  // data in its low byte: 0x02D3 = 0x01 becomes register 0x1002, value 0xD301.
  for (const uint16_t reg : kModeRegisters)
    rows[i++] = {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | TableValue(t, deep, reg))};
  return rows;
}
constexpr auto kFull8 = BuildModeTable<125>(Table::kNormal, false);
constexpr auto kFullDeep = BuildModeTable<125>(Table::kNormal, true);
constexpr auto kFull8LowNoise = BuildModeTable<125>(Table::kLowNoise, false);
constexpr auto kFullDeepLowNoise = BuildModeTable<125>(Table::kLowNoise, true);
// The binned tables serve every depth: the 8-bit rows.
constexpr auto kBinned2 = BuildModeTable<125>(Table::kBinned2, false);
constexpr auto kBinned3 = BuildModeTable<126>(Table::kBinned3, false);

}  // namespace

// The spans point at constants of static storage duration, so callers may keep them. Any mode
// above 2 gets the 3 x 3 table, and low_noise and deep count only for mode 0.
std::span<const HwTriple> ModeTable6224(uint8_t mode, bool low_noise, bool deep) {
  if (mode == 1) return kBinned2;
  if (mode >= 2) return kBinned3;
  if (low_noise) return deep ? std::span<const HwTriple>(kFullDeepLowNoise) : kFull8LowNoise;
  return deep ? std::span<const HwTriple>(kFullDeep) : kFull8;
}

const Sensor6224Row kC15{.frame = *FrameRowOf("CCooledC15"),
                         .colour = false,
                         .window = {.output_top = 45, .output_top_binned = 23}};
const Sensor6224Row kC16{.frame = *FrameRowOf("CCooledC16"),
                         .colour = true,
                         .window = {.output_top = 44, .output_top_binned = 22}};

// Low noise matters in one case only, the deep full readout on USB 3; elsewhere the argument has
// no effect. Modes above 2 are read as 2, which also keeps the table index in range.
uint32_t BaseLine6224(bool usb3, uint8_t mode, bool deep, bool low_noise, uint32_t width) {
  const uint8_t m = std::min<uint8_t>(mode, 2);
  if (!usb3) {
    constexpr uint32_t kUsb2[3][2] = {{14400, 28800}, {4712, 9424}, {2952, 5904}};
    return kUsb2[m][deep ? 1 : 0];
  }
  if (m == 1) return deep ? 1200 : 906;
  if (m == 2) return deep ? 790 : 454;
  if (deep) return low_noise ? 5000 : 2500;
  // The fraction is cut off before the floor applies: width 3000 gives 578.4, so 578, while width
  // 2000 gives 385 and is raised to 450. The floor takes over below a width of 2334.
  return std::max<uint32_t>(uint32_t(double(width & 0xFFFF) / 6224.0 * 1200.0), 450);
}

// The thresholds apply to the gain code, not the percentage: 190 % is code 1940 and gives 0, 200 %
// is 2048 and gives 0x200, 800 % is 3584 and gives 0x410. The low bit needs both flags.
uint16_t RangeWord6224(uint32_t gain_percent, bool high_conversion_gain, bool conversion_bit) {
  const uint16_t code = GainCodeOf(kInverse12BitGain, gain_percent);
  const uint16_t d = code >= 3580 ? 0x410 : code >= 2043 ? 0x200 : 0;
  return uint16_t(d + (conversion_bit && high_conversion_gain ? 1 : 0));
}

HwList BlackLevelList6224C(uint16_t level, bool deep) {
  // At 8 bits the cast keeps just the low byte of the level, moved into the high byte. Level 64
  // becomes 0x4000, so 0x42 gets 0x00 and 0x43 gets 0x40; at high depth the two bytes are the
  // other way round.
  const uint16_t b = deep ? level : uint16_t(level << 8);
  HwList l;
  for (const uint16_t reg : {uint16_t(0x0042), uint16_t(0x0044)}) {
    cooled_a::SensorByte(l, reg, b & 0xFF);
    cooled_a::SensorByte(l, uint16_t(reg + 1), b >> 8);
  }
  return l;
}

HwList SequencerRows6224(uint32_t step, uint32_t time_us, const cooled_b::Exposure6224Inputs& in, Step6224 form) {
  cooled_b::Exposure6224Inputs e = in;
  if (form == Step6224::kColour) e.precise = 0;  // the minimum frame
  const cooled_b::Exposure6224 x = cooled_b::ExposureOf6224(time_us, e);
  const uint64_t line = in.line_period;
  // The product in 64 bits: line x shutter x 50 wraps 32 bits at long lines.
  const uint64_t f = form == Step6224::kMonochrome ? line * x.margin * 50 / 72 : line * x.shutter;
  // Saturating keeps an oversized time at the longest value; a plain cast would wrap it to a short
  // one.
  const uint32_t shutter_time = uint32_t(std::min<uint64_t>(f, 0xFFFFFFFFu));
  HwList l;
  // The step number goes ahead of its values, as in SetSequencerGain.
  l.Fpga(0xEC52, step);
  // The tick count is split into three 16-bit words, high word first. 1000 us at 50 MHz is 50000
  // ticks, which fits in the last word.
  l.Fpga(0xEC44, uint32_t(x.ticks >> 32) & 0xFFFF).Fpga(0xEC45, uint32_t(x.ticks >> 16) & 0xFFFF);
  l.Fpga(0xEC46, uint32_t(x.ticks) & 0xFFFF).Fpga(0xEC48, x.shutter);
  l.Fpga(0xEC49, x.frame >> 16).Fpga(0xEC4A, x.frame & 0xFFFF);
  return l.Fpga(0xEC40, shutter_time >> 16).Fpga(0xEC41, shutter_time & 0xFFFF);
}

// ---- Driver -------------------------------------------------------------------------------

CCooledC15::CCooledC15(const Sensor6224Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : GroupCModel(row.frame, cooled_b::kIoClock6224, {1200, 6224, 4168, 4224, 1200}, model, config, path),
      m_row(row) {}

CCooledC15::~CCooledC15() = default;

// A snapshot of the live state, shared by the live exposure and the sequencer steps so that both
// compute from the same line length and window. Call it after FrameTiming has stored new timing,
// or the result belongs to the old one.
cooled_b::Exposure6224Inputs CCooledC15::Inputs() const {
  return {.line_period = line_length(),
          .window_height = window_height(),
          .mode = Mode(),
          .low_noise = PlbIsLowNoise(),
          .version = m_version,
          .trigger = Trigger(),
          .burst = m_burst_count,
          .precise = m_precise};
}

// ---- Start -------------------------------------------------------------------------------

// The set-up burst and the depth answer; the black level and the mode table report
// nothing. The colour camera starts with the fixed black level 0x0200 and ends with its
// image processor.
HRESULT CCooledC15::InitSensor() {
  win::SleepMs(100);
  const bool deep = PlbIsHighDepth();
  HwList setup;
  if (m_row.colour) setup = SensorRows6224({{0x0042, 0x00}, {0x0043, 0x02}, {0x0044, 0x00}, {0x0045, 0x02}});
  setup.Append(SensorRows6224({{0x01EE, 0x01}, {0x0000, 0x04}, {0x0003, 0x10}, {0x0007, 0x01}, {0x0051, 0x08},
                               {0x0113, 0x00}})
                   .Fpga(0x1F04, 0x00EE)
                   .triples());
  HRESULT hr = Send(setup);
  if (FAILED(hr)) return hr;
  if (!m_row.colour) (void)Send(BlackLevelList6224C(GetBlackLevel(), deep));
  // From here the burst and the depth write decide the answer; the monochrome black level just
  // above is sent without being checked.
  if (FAILED(hr = WriteRegister(this, 0x0200, deep ? 1 : 0))) return hr;
  WriteModeTable33();
  if (m_row.colour && FAILED(hr = InitIsp(4, 2))) return hr;
  win::SleepMs(10);
  return S_OK;
}

// Answers S_OK whatever happened on the bus, because WriteModeTable33 drops its results.
HRESULT CCooledC15::ResolutionRoutine() {
  WriteModeTable33();
  return S_OK;
}

// Ends by storing and writing the full frame, so a region set earlier is lost unless the caller
// writes it again, as SetHighBitDepth does. The line length is not touched; FrameTiming has to
// follow for that.
void CCooledC15::WriteModeTable33() {
  const uint8_t mode = Mode();
  const bool deep = PlbIsHighDepth();
  (void)WriteRegister(this, 0x0400, mode);
  if (mode == 0) (void)WriteRegister(this, 0x1F02, deep ? 3 : 1);
  (void)Send(HwList().Append(ModeTable6224(mode, PlbIsLowNoise(), deep)));
  const cooled_b::Size6224 full = cooled_b::FullFrame6224(mode);
  WriteModeWindow33(full.width, full.height, 0, 0);
}

void CCooledC15::WriteModeWindow33(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored even if the send below fails. FrameTiming takes its height and width from here, so the
  // window must be written before the timing.
  StoreWindow(w, h);
  (void)Send(cooled_b::WindowList6224(w & 0xFFFF, h & 0xFFFF, x & 0xFFFF, y & 0xFFFF, Mode(), PlbIsLowNoise(),
                                      m_row.window));
}

// ---- Line length, frame memory, depth, low noise ----------------------------------------------

HRESULT CCooledC15::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const group3::DdrRing ring = group3::ConfigDdrFrames1(w, h, PlbIsHighDepth(), m_realtime != 0);
  // The ring count is kept before the writes, and the second list is sent even when the first one
  // failed.
  m_ring_frames = ring.count;
  const HRESULT hr = Send(ring.frames);
  return FirstFailure(hr, Send(ring.blocks));
}

// Passing each write as an argument of FirstFailure means it runs even after an earlier failure,
// while the first error is the one returned.
HRESULT CCooledC15::FrameTiming(uint8_t percent, bool apply, bool max_rate) {
  const bool deep = PlbIsHighDepth();
  // The full readout gives 4168 + 56 = 4224 lines.
  const uint32_t min_frame = window_height() + 56;
  HRESULT hr = ConfigDdrFrames(window_width(), window_height());
  const uint32_t base = BaseLine6224(Usb3(), Mode(), deep, PlbIsLowNoise(), window_width());
  const uint32_t line = LineLengthFor(base, percent);
  // Stored ahead of the frame-rate step, since exposures are computed from line_length().
  StoreTiming(line, min_frame, base);
  hr = FirstFailure(hr, WriteRegister(this, 0x0700, uint16_t(line)));
  hr = FirstFailure(hr, WriteRegister(this, 0x1A00, deep ? 2000 : 400));
  if (!apply) return hr;
  if (!max_rate) return FirstFailure(hr, SetPrecise(m_precise));
  // The highest frame rate for the still; the pipeline keeps the rate it had.
  const uint32_t kept = m_precise;
  hr = FirstFailure(hr, SetPrecise(MaxPreciseOf(kPreciseTicks6224, min_frame, line)));
  m_precise = kept;
  return hr;
}

HRESULT CCooledC15::SetBandwidth(uint8_t percent, bool apply) { return FrameTiming(percent, apply, false); }

// Uses the current line length, so the upper bound falls as the bandwidth is lowered; the lower
// bound below works from min_line() instead.
uint32_t CCooledC15::GetMaxFrameRate() { return MaxPreciseOf(kPreciseTicks6224, min_frame(), line_length()); }

uint32_t CCooledC15::GetMinFrameRate() { return MinPreciseOf(kPreciseTicks6224, min_line(), 32767); }

// The full readout's table of the new depth, the kept region, the line length; nothing
// is reported.
void CCooledC15::SetHighBitDepth(bool /*deep*/) {
  // The argument is ignored and the depth read from the pipeline, which must already hold the new
  // value. Binned modes skip the table because theirs does not vary with depth. In mode 0 this
  // step resets the window to the full frame, hence the region written again below.
  if (Mode() == 0) WriteModeTable33();
  const cooled_b::Size6224 full = cooled_b::FullFrame6224(Mode());
  const RoiRect r = RegionOrFrame({m_roi_left.load(), m_roi_top.load(), m_roi_right.load(),
                                              m_roi_bottom.load()},
                                             full.width, full.height);
  WriteModeWindow33(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  (void)FrameTiming(m_bandwidth, true, false);
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
}

HRESULT CCooledC15::SetLowNoiseInternal(int32_t /*on*/) {
  // Binned readouts have no low-noise table, so nothing is sent. A later return to mode 0 picks
  // the setting up, since WriteModeTable33 asks PlbIsLowNoise itself.
  if (Mode() != 0) return S_OK;
  const bool low_noise = PlbIsLowNoise();
  (void)Send(HwList().Append(ModeTable6224(0, low_noise, PlbIsHighDepth())));
  // The table is sent without a new window, so the output top has to be moved here: 45 becomes 43
  // on the monochrome camera and 44 becomes 42 on the colour one. The timing follows because the
  // deep base line goes from 2500 to 5000 on USB 3.
  const uint16_t top = m_row.window.output_top;
  (void)WriteRegister(this, 0x0B00, low_noise ? uint16_t(top - 2) : top);
  (void)FrameTiming(m_bandwidth, true, false);
  return S_OK;
}

HRESULT CCooledC15::DdrFlush() { return group3::DdrFlushPaced(*this); }

// ---- Exposure, gain, black level --------------------------------------------------------------

HRESULT CCooledC15::SetExpoTimeInternal(uint32_t time) {
  const cooled_b::Exposure6224Inputs in = Inputs();
  const cooled_b::Exposure6224 x = cooled_b::ExposureOf6224(time, in);
  OSTREL_TRACE_VERBOSE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", x.frame, in.precise,
                       in.line_period);
  // Kept for SetTriggerMode, which writes this shutter again for external triggers.
  if (!m_row.colour) m_shutter_value.store(x.shutter, std::memory_order_relaxed);
  HRESULT hr = S_OK;
  // The drive is switched in trigger modes only, and only when the exposure crosses the limit.
  // Going back to free running is handled by SetTriggerMode, because this branch is skipped there.
  if (in.trigger) {
    const bool now_long = time >= kLongExposure6224;
    if (long_exposure() != now_long) {
      m_long_exposure.store(now_long, std::memory_order_relaxed);
      if (FAILED(hr = Send(now_long ? cooled_b::LongExposureEnter6224() : cooled_b::LongExposureLeave6224())))
        return hr;
      // The count is encoded differently per drive, so it is sent again on a switch: 3 frames go
      // out as 5 in the long drive and as 3 otherwise.
      if (m_burst_count >= 1 && FAILED(hr = Send(cooled_b::LongBurstList(m_burst_count, now_long)))) return hr;
    }
  }
  (void)Send(x.shutter_list);
  // Only the main list decides the answer; the shutter list before it is unchecked.
  return Send(x.main);
}

HRESULT CCooledC15::SetExpoGainInternal(uint16_t gain) {
  // The conversion gain goes along because register 0x2F holds both the range bit and the
  // conversion bit: 800 % with high conversion gain writes 0x11.
  return Send(cooled_b::GainList6224(gain, PlbGetCG() != 0));
}

// The range byte of the pipeline's gain; with no pipeline yet that gain counts as 100 %.
HRESULT CCooledC15::SetConversionGain(int32_t gain) {
  return Send(SensorRows6224({{0x002F, cooled_b::RangeByte6224(group2::PipelineGainOf(*this), gain != 0)}}));
}

HRESULT CCooledC15::SetBlackLevel(int32_t level) {
  if (m_row.colour) return CSonyCmos::SetBlackLevel(level);
  return Send(BlackLevelList6224C(uint16_t(level), PlbIsHighDepth()));
}

HRESULT CCooledC15::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return Send(SequencerRows6224(step, time, Inputs(), m_row.colour ? Step6224::kColour : Step6224::kMonochrome));
}

HRESULT CCooledC15::SetSequencerGain(uint32_t step, uint32_t gain) {
  const uint16_t word = RangeWord6224(gain, PlbGetCG() != 0, !m_row.colour);
  // The code is sent one higher than computed: 800 % gives code 3584, so 0xEC43 receives 3585.
  return Send(HwList().Fpga(0xEC52, step).Fpga(0xEC42, word).Fpga(0xEC43, GainCodeOf(kInverse12BitGain, gain) + 1));
}

// ---- Region ------------------------------------------------------------------------------------

RoiRect CCooledC15::AlignRoi(const RoiRect& rect) { return cooled_b::AlignRoi6224(rect, Mode()); }

// All zero, or a region outside the readout: the full frame.
void CCooledC15::WriteRoiRegisters(const RoiRect& rect) {
  const cooled_b::Size6224 full = cooled_b::FullFrame6224(Mode());
  // The timing has to follow the new window: its height sets the minimum frame, and its width can
  // set the line length, as 3000 columns do with 578 at 8 bits on USB 3.
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  WriteModeWindow33(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  (void)FrameTiming(m_bandwidth, true, false);
}

// ---- Streaming and trigger ---------------------------------------------------------------------

HRESULT CCooledC15::Pulse() { return Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0)); }

HRESULT CCooledC15::SetBurstCount(uint16_t count) {
  if (count == 0) return E_INVALIDARG;
  // Kept for SetExpoTimeInternal, which encodes it again when the drive changes.
  m_burst_count = count;
  return cooled_b::WriteLongBurst(this, count, long_exposure());
}

HRESULT CCooledC15::StartSensor() {
  const bool trigger = Trigger();
  // A long current exposure is left first; the real one comes back with the exposure below.
  if (trigger && PlbGetExpoTime() >= kLongExposure6224) (void)SetExpoTimeInternal(50);
  HRESULT hr = S_OK;
  // Triggered start closes the gate and then flushes; free running flushes first and opens the
  // gate afterwards. SetTriggerMode follows the same two orders, and the engine is set after both
  // steps.
  if (trigger) {
    if (FAILED(hr = WriteRegister(this, kGate6224, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
  } else {
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kGate6224, 0xFFFF))) return hr;
  }
  if (FAILED(hr = WriteRegister(this, kTriggerEngine, trigger ? 1 : 0))) return hr;
  if (FAILED(hr = SetTriggerSource(m_trigger_source))) return hr;
  (void)CallExpoProcBoth();
  return WriteRegister(this, 0xEE00, 1);
}

void CCooledC15::SetTriggerMode(uint8_t /*previous*/) {
  // The new mode comes from m_trigger_mode, not from the argument. The whole change happens
  // between Pause(1) and Pause(0), and failures are not reported.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  if (mode == 0) {
    // SetExpoTimeInternal leaves the drive alone outside trigger modes, so it is left by hand
    // here. The 50 us exposure is temporary; CallExpoProcBoth further down applies the pipeline's.
    if (long_exposure()) {
      m_long_exposure.store(false, std::memory_order_relaxed);
      (void)Send(cooled_b::LongExposureLeave6224());
      (void)SetExpoTimeInternal(50);
      (void)Pulse();
    }
    // The engine is changed only if the flush and the gate both succeeded; the writes after it go
    // ahead either way.
    if (SUCCEEDED(DdrFlush()) && SUCCEEDED(WriteRegister(this, kGate6224, 0xFFFF)))
      (void)WriteRegister(this, kTriggerEngine, 0);
    (void)WriteRegister(this, kMixedTrigger, 0);
    (void)WriteRegister(this, 0xEC50, 0);
    (void)CallExpoProcBoth();
  } else {
    if (SUCCEEDED(WriteRegister(this, kGate6224, 0)) && SUCCEEDED(DdrFlush()))
      (void)WriteRegister(this, kTriggerEngine, 1);
    if (mode == 1) {
      (void)SetTriggerSource(kSoftwareSource);
    } else {
      if (!m_row.colour) {
        // An external edge (source 4) exposes one line; any other keeps the last shutter.
        const uint32_t r = m_trigger_source == 4 ? 1 : shutter_value();
        (void)Send(SensorRows6224({{0x0018, uint8_t(r & 0xFF)}, {0x0019, uint8_t((r >> 8) & 0x7F)}}));
      }
      (void)WriteRegister(this, kMixedTrigger, m_mixed_trigger.load() != 0 ? 1 : 0);
    }
  }
  (void)DdrFlush();
  (void)Pause(0);
  win::SleepMs(10);
}

// The count selects one of three actions: 0xFFFF returns to free running, 1 to 0xFFFE asks for
// that many frames, and 0 stops and arms the trigger again.
HRESULT CCooledC15::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  if (count == 0xFFFF) {
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kGate6224, 0xFFFF))) return hr;
    return WriteRegister(this, kTriggerEngine, 0);
  }
  if (count != 0) {
    if (FAILED(hr = SetBurstCount(count))) return hr;
    // With an external source and no mixed trigger the count is only prepared, and no pulse is
    // sent.
    if (m_trigger_source == kSoftwareSource || m_mixed_trigger.load(std::memory_order_relaxed) != 0) return Pulse();
    return S_OK;
  }
  // Stopped and armed again; the monochrome camera re-arms a long exposure through a
  // 50 us one.
  const bool long_now = !m_row.colour && PlbGetExpoTime() >= kLongExposure6224;
  if (FAILED(hr = Pause(1))) return hr;
  win::SleepMs(10);
  if (FAILED(hr = DdrFlush())) return hr;
  // Re-arming passes through the free-running state, gate open and engine off, before the gate
  // closes, the memory is flushed and the engine comes back on.
  if (FAILED(hr = WriteRegister(this, kGate6224, 0xFFFF))) return hr;
  if (FAILED(hr = WriteRegister(this, kTriggerEngine, 0))) return hr;
  // 50 us is below the limit, so in a trigger mode this takes the sensor out of the long drive.
  // CallExpoProcBoth below enters it again, after the engine is back on.
  if (long_now && FAILED(hr = SetExpoTimeInternal(50))) return hr;
  win::SleepMs(1);
  if (FAILED(hr = WriteRegister(this, kGate6224, 0))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  if (FAILED(hr = WriteRegister(this, kTriggerEngine, 1))) return hr;
  if (long_now && FAILED(hr = CallExpoProcBoth())) return hr;
  win::SleepMs(1);
  if (FAILED(hr = DdrFlush())) return hr;
  if (FAILED(hr = Pause(0))) return hr;
  win::SleepMs(10);
  return S_OK;
}

}  // namespace ostrel::models::cooled_c
