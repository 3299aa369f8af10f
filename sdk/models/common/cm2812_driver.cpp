/*
 * Turns exposure, gain, window and timing requests into ordered FPGA register writes, and holds
 * the readout tables and step lists of one camera model. The free functions do arithmetic on
 * values passed in and return lists, so they run without a camera. The driver methods gather the
 * current mode, depth, low-noise state and timing, call those functions and send the result. Line
 * length links the parts: a change of depth or low-noise readout rewrites the table first and then
 * sets the frame timing again, because exposure is counted in lines.
 */
#include "models/common/cm2812_driver.h"

#include <algorithm>
#include <array>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/roi_align.h"
#include "models/frame/usb_constants.h"
#include "models/common/io_family_timing.h"
#include "models/common/cm2811_driver.h"
#include "models/common/cm28_frame_rows.h"
#include "win/clock.h"

namespace ostrel::models::group2 {

namespace {

// Equals 72 ticks per microsecond x 10,000,000, so it must change together with the clock below.
constexpr uint32_t kCm2812FrameConstant = 720000000;
constexpr double kCm2812Clock = 72.0;
// Ceiling for a frame stretched to fit a long exposure. Adding 1 or 2 to any line count below it
// stays within 32 bits.
constexpr uint32_t kCm2812MaxFrame = 0xFFFFFFFD;

// The pair lists of the pair-register FPGA as this FPGA's triples.
HwList AsTriples(const HwList& pairs) {
  // The incoming target is dropped and the order kept; registers and values are the same on both
  // FPGAs for the lists passed here.
  HwList list;
  for (const HwTriple& t : pairs.triples()) list.Fpga(t.reg, t.value);
  return list;
}

// The frame here can be longer than the one passed in. The tick counts a (readout) and b
// (exposure) are 64 bits wide, as line length x lines can pass 32 bits.
struct Cm2812Shutter {
  uint32_t lines = 0, frame = 0, shutter = 0;
  uint64_t a = 0, b = 0;
};

// The two shutter rules: single lines, or pairs of lines (d the lines the shutter stands for).
Cm2812Shutter ShutterOf2812(uint32_t lines, uint32_t frame, uint64_t line_length, bool single_line) {
  Cm2812Shutter s;
  s.frame = frame;
  if (single_line) {
    s.lines = std::max<uint32_t>(lines, 1);
    // The test for frame >= 1 keeps frame - 1 from wrapping at 0. With 1000 lines in a frame of
    // 4400 the shutter is 3400; at line length 1200, a = 1,200,000 and b = 4,080,000.
    if (frame >= 1 && s.lines < frame - 1) {
      s.shutter = frame - s.lines;
    } else {
      // The exposure does not fit, so the frame grows to one line more than the exposure and the
      // shutter takes its lowest value, 1.
      s.frame = s.lines >= kCm2812MaxFrame ? kCm2812MaxFrame : s.lines + 1;
      s.shutter = 1;
    }
    s.a = line_length * (s.frame - s.shutter);
    s.b = line_length * s.shutter;
    return s;
  }
  s.lines = std::max<uint32_t>(lines, 2);
  uint32_t d = 1;
  // Same guard against wrapping, for two lines. A frame of 4400 and 1000 lines give d = 3400 and a
  // shutter of 1700. An odd d loses its half in the shutter but not in b: d = 3399 gives 1699,
  // while b still counts 3399 lines.
  if (frame >= 2 && s.lines < frame - 2) {
    d = frame - s.lines;
    s.shutter = d / 2;
  } else {
    s.frame = s.lines >= kCm2812MaxFrame ? kCm2812MaxFrame : s.lines + 2;
    s.shutter = 1;
  }
  // The shutter is widened before doubling so the product stays in 64 bits. On the stretched path
  // d is still 1, so b is one line length there.
  s.a = line_length * (s.frame - 2 * uint64_t(s.shutter));
  s.b = line_length * d;
  return s;
}

}  // namespace

// Fixes the frame length first, then lets the shutter rule stretch it, and only then builds the
// writes. The results are split in two lists because the caller treats their failures differently.
Cm2812Exposure Cm2812ExposureOf(uint32_t time_us, const Cm2812Inputs& in) {
  uint32_t frame = FrameLines({.numerator = kCm2812FrameConstant,
                               .line_length = in.line_length,
                               .precise = in.precise,
                               .min_frame = in.min_frame});
  frame = std::max(frame, in.min_frame);
  // Keeps the frame even before the shutter is derived: 4285 becomes 4286. The bound stops
  // 0xFFFFFFFF from wrapping to 0. A frame stretched afterwards can be odd again.
  if ((frame & 1) != 0 && frame < 0xFFFFFFFF) ++frame;
  const uint64_t l = in.line_length;
  Cm2812Shutter s = ShutterOf2812(Cm2809ExposureLines(time_us, kCm2812Clock, in.line_length), frame, l,
                              Cm2812SingleLine(in.mode, in.low_noise));
  Cm2812Exposure e;
  e.lines = s.lines;
  e.frame = s.frame;
  e.shutter = s.shutter;
  // Sends the shutter as a low byte and seven high bits, so only 15 bits reach the sensor: 3400 =
  // 0xD48 goes out as 0x1848 and 0x190D.
  const auto sensor_shutter = [&](uint32_t value) {
    e.shutter_list.Fpga(0x1000, 0x1800 | (value & 0xFF))
        .Fpga(0x1000, 0x1900 | ((value >> 8) & 0x7F));
  };
  // Three cases: FPGAs before the timed version get the sensor shutter alone, a triggered burst of
  // one gets a timed exposure, and the rest get the frame length in the same two FPGA words.
  if (in.version < kCm2812TimedFpga) {
    sensor_shutter(s.shutter);
  } else if (in.trigger && in.burst == 1) {
    // The FPGA times the single triggered exposure; the sensor's shutter stays at 1.
    const uint64_t timed = uint64_t(s.lines) + 8;
    // The count is the exposure lines plus 8, so 1000 lines are sent as 0 and 1008. It is 64 bits
    // wide so that adding 8 cannot wrap.
    e.shutter_list.Fpga(0x1F0A, uint32_t(timed >> 16)).Fpga(0x1F0B, uint32_t(timed & 0xFFFF));
    sensor_shutter(1);
    // Must match the sensor shutter of 1 just sent: one line length of exposure ticks. It has to
    // happen before the tick counts are split below.
    s.b = l;
  } else {
    e.shutter_list.Fpga(0x1F0A, s.frame >> 16).Fpga(0x1F0B, s.frame & 0xFFFF);
    sensor_shutter(s.shutter);
  }
  const TickWords readout = SplitTicks(s.a), exposure = SplitTicks(s.b);
  // The shortest readout: window height plus 56 lines. For 4168 rows at line length 1200 that is
  // 4224 x 1200 = 5,068,800 ticks, sent as 77 and 22528.
  const TickWords floor = SplitTicks(l * (uint64_t(in.window_height) + 56));
  e.main.Fpga(0x0500, s.frame >> 16).Fpga(0x0600, s.frame & 0xFFFF);
  e.main.Fpga(0xEC05, readout.high).Fpga(0xEC06, readout.low);
  e.main.Fpga(0xEC30, exposure.high).Fpga(0xEC31, exposure.low);
  e.main.Fpga(0xEC24, 0).Fpga(0xEC0C, floor.high).Fpga(0xEC25, floor.low);
  return e;
}

HwList Cm2812GainList(uint16_t gain_percent, uint8_t conversion_gain) {
  return AsTriples(Cm2811GainList(gain_percent, conversion_gain));
}

// Starts from the timing of the pair-register model and replaces only what differs, so minimum
// frame and transfer value carry over unchanged.
Cm2809FrameTiming FrameTiming2Of(const Cm2812TimingInputs& in) {
  Cm2811FrameTiming t1 = FrameTiming1Of({in.mode, in.window_height, in.usb3, in.deep, in.percent});
  Cm2809FrameTiming t{.min_frame = t1.min_frame,
                      .full_line = t1.full_line,
                      .line_length = t1.line_length,
                      .transfer = t1.transfer};
  // The pair-register table but for mode 0 deep on USB 3: 2500, doubled in low-noise readout.
  if (in.mode == 0 && in.usb3 && in.deep) {
    t.full_line = in.low_noise ? 5000 : 2500;
    // The line length taken over was scaled from the other full line, so it has to be worked out
    // again whenever full_line is replaced.
    t.line_length = LineLengthFor(t.full_line, in.percent);
  }
  return t;
}

HwList Cm2812WindowList(uint8_t mode, bool low_noise, uint32_t w, uint32_t h, uint32_t x,
                        uint32_t y) {
  const uint16_t ux = uint16_t(x), uy = uint16_t(y);
  // The sensor reads 40 rows more than the window: 4168 gives 4208 = 0x1070, sent as 0x0A70 and
  // 0x0B10.
  const uint32_t rows = h + 40;
  HwList list;
  if (mode == 0) {
    // The sensor crops horizontally; the FPGA offset is fixed.
    const uint32_t v = uint32_t(uy) + 25, columns = w + 40;
    list.Fpga(0x1000, 0xA701).Fpga(0x1001, 0xD804);
    list.Fpga(0x1000, 0x0800 | (v & 0xFF)).Fpga(0x1000, 0x0900 | ((v >> 8) & 0x3F));
    list.Fpga(0x1000, 0x0A00 | (rows & 0xFF)).Fpga(0x1000, 0x0B00 | ((rows >> 8) & 0x3F));
    // The column start is sent in units of 16 pixels as nine bits. Bit 12 of x is bit 8 of x / 16:
    // x = 4096 gives 0xA800 and 0xA901. An x that is not a multiple of 16 is rounded down.
    list.Fpga(0x1000, 0xA800 | ((ux / 16) & 0xFF)).Fpga(0x1000, 0xA900 | ((ux >> 12) & 1));
    list.Fpga(0x1001, 0xDD00 | (columns & 0xFF)).Fpga(0x1001, 0xDE00 | ((columns >> 8) & 0x7F));
    return list.Fpga(0x0800, w / 4)
        .Fpga(0x0900, h)
        .Fpga(0x0A00, 5)
        .Fpga(0x0B00, low_noise ? 43 : 45);
  }
  const bool two = mode == 1;
  // One output row stands for two sensor rows in mode 1 and three otherwise, so y = 10 in mode 1
  // starts at 45. The column offset a feeds the FPGA crop below: x = 16 gives (16 + 8) / 4 = 6.
  const uint32_t v = uint32_t(uy) * (two ? 2 : 3) + (two ? 25 : 27), a = two ? 8 : 4;
  // Sent each time, since a window set in mode 0 leaves cropping switched on.
  list.Fpga(0x1000, 0xA700).Fpga(0x1001, 0xD800);  // sensor cropping off
  list.Fpga(0x1000, 0x0800 | (v & 0xFF)).Fpga(0x1000, 0x0900 | ((v >> 8) & 0x3F));
  list.Fpga(0x1000, 0x0A00 | (rows & 0xFF)).Fpga(0x1000, 0x0B00 | ((rows >> 8) & 0x3F));
  return list.Fpga(0x0800, w / 4)
      .Fpga(0x0900, h)
      .Fpga(0x0A00, (uint32_t(ux) + a) / 4)
      .Fpga(0x0B00, 23);
}

// Builds one sequencer step: the index, the exposure in ticks, then shutter, frame and exposure
// ticks from the same shutter rules as the normal exposure.
HwList Cm2812SequencerExposure(uint32_t index, uint32_t time_us, bool single_line,
                               const Cm2809Timing& t) {
  // Needs 48 bits: 60 s is 4,320,000,000 ticks, more than 32 bits hold.
  const TickWords ticks = SplitTicks(TicksOf(time_us, kCm2812Clock), TickWidth::k48);
  const uint64_t l = t.line_length;
  // Integer rounding; 0 without a line length or when the quotient needs more than 32 bits.
  const uint64_t q = l == 0 ? 0 : (uint64_t(time_us) * 72 + l / 2) / l;
  // A zero from either case is raised by the shutter rule to its minimum of 1 or 2 lines. Normal
  // values round to nearest: 16666 us at line length 1200 gives 1000.
  const uint32_t lines = q > 0xFFFFFFFF ? 0 : uint32_t(q);
  // No minimum frame length here; a zero divisor gives the model's shortest frame.
  const uint32_t frame = FrameLines({.numerator = kCm2812FrameConstant,
                                     .line_length = t.line_length,
                                     .precise = t.precise,
                                     .min_frame = t.min_frame});
  const Cm2812Shutter s = ShutterOf2812(lines, frame, l, single_line);
  const TickWords exposure = SplitTicks(l * s.shutter);
  HwList list;
  list.Fpga(0xEC52, index).Fpga(0xEC44, ticks.top).Fpga(0xEC45, ticks.high).Fpga(0xEC46, ticks.low);
  list.Fpga(0xEC48, s.shutter).Fpga(0xEC49, s.frame >> 16).Fpga(0xEC4A, s.frame & 0xFFFF);
  return list.Fpga(0xEC40, exposure.high).Fpga(0xEC41, exposure.low);
}

HwList Cm2812SequencerGain(uint32_t index, uint16_t gain_percent) {
  const uint16_t code = GainCodeOf(kInverse12BitGain, gain_percent);
  // Packs both range settings of the gain list in one word. A gain of 1000 % (code 3686) gives
  // 0x0410, 200 % (code 2048) gives 0x0200, and 199 % (code 2038) gives 0.
  const uint16_t range = code >= 3580 ? 0x0410 : (code >= 2043 ? 0x0200 : 0);
  return HwList().Fpga(0xEC52, index).Fpga(0xEC42, range).Fpga(0xEC43, uint16_t(code + 1));
}

// ---- Tables ------------------------------------------------------------------------------------

namespace {

// The readout tables. Their lengths, first and last rows and the rows that tell the
// low-noise readout apart are the cameras'; the rest are sensor trim settings not known
// here: placeholder writes into pages 3-9 from address 0x80, clear of every address the
// driver itself writes (window, shutter, gain, conversion gain); replace them with the
// sensor maker's settings when a real camera is at hand. The simulator takes any value.
struct Cm2812Row {
  size_t at;
  uint16_t reg, value;
};
// Builds a table at compile time in three layers, each overwriting the one before: rows computed
// from the index, the listed rows, then three closing rows. N must be at least 3, and a listed
// position beyond N fails to compile.
template <size_t N, size_t K>
constexpr std::array<HwTriple, N> Cm2812Table(const Cm2812Row (&known)[K]) {
  std::array<HwTriple, N> t{};
  for (size_t i = 0; i < N; ++i) {
    // Registers cycle through 0x1003 to 0x1009, and the address goes up by one after each cycle.
    // Row 30 gives register 0x1005 and value 0x841E: 30 % 7 = 2, 30 / 7 = 4, and 30 is 0x1E.
    t[i] = {kTargetFpga, uint16_t(0x1003 + i % 7),
            uint16_t((0x80 + (i / 7) % 0x70) << 8 | (i & 0xFF))};
  }
  for (const Cm2812Row& k : known) t[k.at] = {kTargetFpga, k.reg, k.value};
  t[N - 3] = {kTargetFpga, 0x100A, 0x7900};
  t[N - 2] = {kTargetFpga, 0x100A, 0x7A00};
  t[N - 1] = {kTargetFpga, 0x100A, 0x7B00};
  return t;
}

// Between the mode 0 tables, row 1 tells the depth (0x0280 deep, 0x0254 shallow), while rows 0, 28
// and 107 tell low-noise readout from normal. A change to one table usually has to be matched in
// its counterpart.
constexpr Cm2812Row kDeepNormal[] = {{0, 0x1000, 0x0100},
                                     {1, 0x1000, 0x0280},
                                     {2, 0x1000, 0x0E18},
                                     {28, 0x1002, 0xD300},
                                     {107, 0x1006, 0x7711}};
constexpr Cm2812Row kShallowNormal[] = {{0, 0x1000, 0x0100},
                                        {1, 0x1000, 0x0254},
                                        {2, 0x1000, 0x0E18},
                                        {28, 0x1002, 0xD300},
                                        {107, 0x1006, 0x7711}};
// The only table with listed rows at 111 to 116. They stay clear of the three closing rows at 122
// to 124, which would overwrite them.
constexpr Cm2812Row kDeepLowNoise[] = {
    {0, 0x1000, 0x0101},   {1, 0x1000, 0x0280},   {2, 0x1000, 0x0E18},   {28, 0x1002, 0xD301},
    {107, 0x1006, 0x7733}, {111, 0x100A, 0x2F8F}, {112, 0x100A, 0x3001}, {113, 0x100A, 0x318F},
    {114, 0x100A, 0x3201}, {115, 0x100A, 0x368F}, {116, 0x100A, 0x3701}};
constexpr Cm2812Row kShallowLowNoise[] = {{0, 0x1000, 0x0101},
                                          {1, 0x1000, 0x0254},
                                          {2, 0x1000, 0x0E18},
                                          {28, 0x1002, 0xD301},
                                          {107, 0x1006, 0x7733}};
constexpr Cm2812Row kMode1_2812[] = {{0, 0x1000, 0x0105}, {1, 0x1000, 0x0254}, {2, 0x1000, 0x0E18}};
// The extra 0x2000 write comes first and moves the other listed rows down by one, which is why
// this table has 126 rows and not 125.
constexpr Cm2812Row kMode2_2812[] = {{0, 0x2000, 0x0002}, {1, 0x1000, 0x0107}, {2, 0x1000, 0x0254}};

constexpr auto kCm2812DeepNormal = Cm2812Table<125>(kDeepNormal);
constexpr auto kCm2812ShallowNormal = Cm2812Table<125>(kShallowNormal);
constexpr auto kCm2812DeepLowNoise = Cm2812Table<125>(kDeepLowNoise);
constexpr auto kCm2812ShallowLowNoise = Cm2812Table<125>(kShallowLowNoise);
constexpr auto kCm2812Mode1 = Cm2812Table<125>(kMode1_2812);
constexpr auto kCm2812Mode2 = Cm2812Table<126>(kMode2_2812);

constexpr HwTriple kCm2812Start[] = {{kTargetFpga, 0x1000, 0x4200}, {kTargetFpga, 0x1000, 0x4300},
                                     {kTargetFpga, 0x1000, 0x4400}, {kTargetFpga, 0x1000, 0x4500},
                                     {kTargetFpga, 0x1001, 0xEE01}, {kTargetFpga, 0x1000, 0x0004},
                                     {kTargetFpga, 0x1000, 0x0310}, {kTargetFpga, 0x1000, 0x5108},
                                     {kTargetFpga, 0x1001, 0x1300}, {kTargetFpga, 0x1000, 0x0701}};

}  // namespace

// The spans point at constants with static storage, so callers may keep them. Depth and low noise
// matter in mode 0 only, and any mode above 2 gets the mode 2 table.
std::span<const HwTriple> Cm2812ReadoutTable(uint8_t mode, bool deep, bool low_noise) {
  if (mode == 1) return kCm2812Mode1;
  if (mode >= 2) return kCm2812Mode2;
  if (low_noise)
    return deep ? std::span<const HwTriple>(kCm2812DeepLowNoise) : kCm2812ShallowLowNoise;
  return deep ? std::span<const HwTriple>(kCm2812DeepNormal) : kCm2812ShallowNormal;
}

// ---- The driver ------------------------------------------------------------------------------

Cm2812Driver::~Cm2812Driver() = default;

// Gathers the state in one place, so both lists of an exposure are computed from the same values.
// The relaxed load reads the trigger mode without ordering it against the other members.
Cm2812Inputs Cm2812Driver::Inputs() const {
  return {.mode = Mode(),
          .low_noise = PlbIsLowNoise(),
          .version = m_version,
          .trigger = m_trigger_mode.load(std::memory_order_relaxed) != 0,
          .burst = m_burst_count,
          .line_length = line_length(),
          .min_frame = min_frame(),
          .precise = m_precise,
          .window_height = window_height()};
}

HRESULT Cm2812Driver::SetExpoTimeInternal(uint32_t time) {
  const Cm2812Inputs in = Inputs();
  const Cm2812Exposure e = Cm2812ExposureOf(time, in);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.frame,
               in.precise, in.line_length);
  // The shutter list goes first. From the timed version on, a failure here ends the call with the
  // frame length and tick counts unsent.
  const HRESULT shutter = Send(e.shutter_list);
  // The older FPGAs' shutter write is not checked.
  if (in.version >= kCm2812TimedFpga && FAILED(shutter)) return shutter;
  return Send(e.main);
}

HRESULT Cm2812Driver::SetExpoGainInternal(uint16_t gain) {
  // The conversion gain has to be passed along because the list's range word also holds its bit; a
  // gain change without it would switch the setting.
  return Send(Cm2812GainList(gain, PlbGetCG()));
}

HRESULT Cm2812Driver::SetConversionGain(int32_t gain) {
  // Before a pipeline exists the gain law's floor (100 %) stands for its gain.
  return WriteRegister(this, 0x1000,
                       ConversionGainWord(PipelineGainOf(*this), uint8_t(gain != 0 ? 1 : 0)));
}

Cm2809FrameTiming Cm2812Driver::FrameTimingNow(uint8_t percent) const {
  return FrameTiming2Of({.mode = Mode(),
                         .window_height = window_height(),
                         .usb3 = Usb3(),
                         .deep = PlbIsHighDepth(),
                         .low_noise = PlbIsLowNoise(),
                         .percent = percent});
}

// Selects the readout in register 0x0400 (0 and 1 for mode 0 deep and shallow, 2 for mode 1, 3 for
// mode 2), then sends the table and a full-size window. A smaller window in force is lost, so a
// caller that needs it must set it again.
void Cm2812Driver::WriteModeTable() {
  const uint8_t mode = Mode();
  const bool deep = PlbIsHighDepth();
  (void)WriteRegister(this, 0x0400, mode == 0 ? (deep ? 0 : 1) : mode + 1);
  (void)Send(HwList().Append(Cm2812ReadoutTable(mode, deep, PlbIsLowNoise())));
  const ResolutionEntry& res = Resolution();
  SetSensorWindow(res.width, res.height, 0, 0);
}

void Cm2812Driver::SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  ConfigDdr(w, h);
  // The size is stored before the send and kept even if that fails. It feeds the exposure's
  // readout floor and the minimum frame, so both follow the new window at their next computation.
  m_window_width = w;
  m_window_height = h;
  (void)Send(Cm2812WindowList(Mode(), PlbIsLowNoise(), w, h, x, y));
}

// The argument is ignored: depth is read from PlbIsHighDepth(), which must already give the new
// value. Only mode 0 has tables by depth, so the other modes skip the rewrite.
void Cm2812Driver::SetHighBitDepth(bool /*deep*/) {
  if (Mode() == 0) WriteModeTable();
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  ConfigDdr(window_width(), window_height());
  if (m_trigger_mode.load(std::memory_order_relaxed) != 0) {
    // One dummy 100 us frame, so the first triggered frame already has the new depth.
    (void)SetTriggerSource(5);
    (void)SetExpoTimeInternal(100);
    (void)Send(HwList().Fpga(0xEC03, 1).Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0).Fpga(
        0xEC03, m_burst_count));
    // Gives the dummy frame time to arrive before the flush, with a longer wait when the link is
    // not USB 3.
    win::SleepMs(Usb3() ? 50 : 300);
    (void)DdrFlush();
    (void)CallExpoProcBoth();
  }
  // Must come after the depth change, since the full line length depends on depth.
  SetFrameTiming(m_bandwidth, true, false);
}

HRESULT Cm2812Driver::SetLowNoiseInternal(int32_t /*on*/) {
  if (Mode() != 0) return S_OK;
  // As with depth, the argument is unused and the state must be updated before the call. Modes 1
  // and 2 have no low-noise table, so they return success untouched. Besides the table, only
  // 0x0B00 among the FPGA window registers depends on this state, so the window stays as it is.
  const bool low_noise = PlbIsLowNoise();
  (void)Send(HwList().Append(Cm2812ReadoutTable(0, PlbIsHighDepth(), low_noise)));
  (void)WriteRegister(this, 0x0B00, low_noise ? 43 : 45);
  // The full line goes from 2500 to 5000 in deep readout on USB 3, so line length has to be set
  // again.
  SetFrameTiming(m_bandwidth, true, false);
  return S_OK;
}

RoiRect Cm2812Driver::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Resolution();
  return AlignRegion(rect, RoiGrid{16, Mode() == 0 ? 2 : 4, 128, 32}, int32_t(res.width),
                     int32_t(res.height));
}

HRESULT Cm2812Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return Send(
      Cm2812SequencerExposure(step, time, Cm2812SingleLine(Mode(), PlbIsLowNoise()), Snapshot()));
}

HRESULT Cm2812Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  // Clamped before narrowing: 65636 would otherwise wrap to a gain of 100.
  return Send(Cm2812SequencerGain(step, uint16_t(std::min<uint32_t>(gain, 0xFFFF))));
}

HRESULT Cm2812Driver::ReadFpgaVersion(uint16_t* version) {
  // Answers from the stored version word without a register read, so it works out the same value
  // the exposure code compares with 1065.
  if (version == nullptr) return E_POINTER;
  *version = m_version;
  return S_OK;
}

// ---- Row
// -----------------------------------------------------------------------------------------

namespace {

using step::Body;
using step::Wait;
using step::Write;

constexpr UsbConstants kCm2812Usb = UsbConstantsOf(SensorBase::kSonyCmos);
constexpr OpenTailStep kCm2812Tail[] = {{.op = OpenTailOp::kRevisionByte},
                                        {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kCm2812Open{.chip_reg = 0xFF00, .tail = kCm2812Tail};
constexpr VersionedTrailer kCm2812Footer[] = {{0,
                                               {.length = 68,
                                                .from = FieldFrom::kTrailerStart,
                                                .counter_at = 48,
                                                .stamp_at = 56,
                                                .divisor = 100.0}}};

// Order matters: the first write may fail, but the start rows and the depth register must succeed
// or the sequence returns. The depth register is set before the mode table, whose failure is
// ignored.
constexpr Step kCm2812Init[] = {
    Write(0x1F08, 2, OnFail::kIgnore),
    Wait(100),
    Body(kCm2809StartTriplesBody, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    Body(kCm2809ModeTableBody, OnFail::kIgnore),
    Wait(10),
    step::Result0()};
// Closes the video gate before writing to the sensor; if the first write fails, the second is not
// sent.
constexpr Step kCm2812Stop[] = {Write(0x0100, 0, OnFail::kEnd),
                                Write(0x1000, 0x0001, OnFail::kEnd)};

}  // namespace

// The design's columns this model replaces with its own bodies (exposure, gain, window,
// frame timing, tables) are left at their defaults.
// clang-format off
const Cm2809Row kCm2812{
    .frame = {.label = "CM2812", .subsystem = 28, .pids = {0x154A, 0x154B}, .base = SensorBase::kSonyCmos,
              .io = IoMixin::kIoUsb, .io_clock = 72.0, .usb = kCm2812Usb, .chip_id = 0x1291,
              .open = &kCm2812Open, .trailer = kCm2812Footer, .start_form = kStartSensor, .stop_form = kOwnForm,
              .still_form = kOwnForm, .caps = kCapsBodyA, .ring_bytes = kFrameMemoryBytes,
              .ring_margin = kRingMargin},
    .frame_constant = kCm2812FrameConstant,
    .modes = 3,
    .start_triples = kCm2812Start,
    .init = {kCm2812Init},
    .stop = {kCm2812Stop},
};
// clang-format on

}  // namespace ostrel::models::group2
