/*
 * Drives an uncooled camera by turning window, speed, exposure and gain into register lists, then
 * sending them. Free functions do the arithmetic and build the lists without touching hardware;
 * the CUa28 methods read the camera state, call them and send the result, sensor pairs by
 * SendSonyBulk and camera registers mainly by WriteRegister. Control cascades downwards:
 * PowerUpSensor writes the readout mode, which writes the window, which sets the speed again,
 * which ends in a new exposure. The resolution index picks the row at each stage, so it must be
 * set before any of them runs. Window size and line length are kept in atomics for the later
 * exposure calculation.
 */
#include "models/common/chip_294a.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "base/sensor/sensor_service.h"
#include "base/usb/vendor_request.h"
#include "models/common/chip_230b_i2c.h"
#include "models/common/denoise_map.h"
#include "models/common/open_forms.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {

namespace {

constexpr uint16_t kPause = 0xFFFF;  // a pause row of the single-write lists: (0xFFFF, ms)

}  // namespace

// The header declares this array and the two below extern, which gives them external linkage
// despite constexpr. They therefore stay outside the unnamed namespaces; moved into one, they
// would be different objects and the header's names would have no definition.
constexpr std::array<uint16_t, 22> kPrologue294a = {0x31E8, 0x20, 0x31E9, 0x01, 0x3122, 0x02, 0x3129, 0x90,
                                                    0x312A, 0x02, 0x311F, 0x00, 0x3123, 0x00, 0x3124, 0x00,
                                                    0x3125, 0x01, 0x3127, 0x02, 0x312D, 0x02};

constexpr std::array<uint16_t, 6> kWake294a = {0x3000, 0x12, 0x3A43, 0x00, 0x310B, 0x00};
// Row order matters: 0x3000 and 0x35E5 are each written twice with different values, so the rows
// must not be sorted or merged by address. The pause rows need WriteSonyI2CList; the bulk sender
// passes its pairs on without looking for 0xFFFF.
constexpr std::array<uint16_t, 16> kStream294a = {kPause, 20,   0x3000, 0x02, 0x35E5, 0x92, 0x35E5, 0x9A,
                                                  0x3000, 0x00, kPause, 10,   0x3033, 0x20, 0x3017, 0xA8};

namespace {

// The 22 head words are eleven pairs; SensorList adds 194 zero writes at 0x3300-0x33C1. A mode
// list sent afterwards may override a value: 0x3047 is 0x01 here and 0x02 in mode 0, while mode 1
// does not write it and relies on this list.
constexpr auto kSetUp294a = SensorList<205>(
    std::array<uint16_t, 22>{0x3047, 0x01, 0x304E, 0x0B, 0x304F, 0x2A, 0x3062, 0x25, 0x3064, 0x78, 0x3065,
                             0x33, 0x3067, 0x71, 0x3088, 0x75, 0x308A, 0x09, 0x308B, 0x01, 0x308C, 0x61},
    0x3300);
// The byte length of the bulk request: 205 pairs x 2 words x 2 bytes.
static_assert(kSetUp294a.size() * sizeof(uint16_t) == 820);

// The mode lists: the first pairs the camera sends, then placeholders (see SensorList).
constexpr auto kMode0 = SensorList<56>(std::array<uint16_t, 14>{0x3004, 0x1C, 0x3005, 0x06, 0x3006, 0x00, 0x3007,
                                                                 0xA7, 0x3047, 0x02, 0x304E, 0x0B, 0x3052, 0xEE},
                                       0x3400);
constexpr auto kMode1 = SensorList<24>(std::array<uint16_t, 14>{0x3004, 0x00, 0x3005, 0x06, 0x3006, 0x00, 0x3007,
                                                                 0xA0, 0x3030, 0x77, 0x3068, 0x1A, 0x3069, 0x00},
                                       0x3400);
constexpr auto kMode2 = SensorList<56>(std::array<uint16_t, 14>{0x3004, 0x1C, 0x3005, 0x06, 0x3006, 0x02, 0x3007,
                                                                 0xA7, 0x3047, 0x02, 0x304E, 0x0B, 0x3052, 0xEE},
                                       0x3400);
constexpr auto kMode3 = SensorList<35>(std::array<uint16_t, 14>{0x3004, 0x00, 0x3005, 0x06, 0x3006, 0x02, 0x3007,
                                                                 0xA0, 0x3030, 0x77, 0x3066, 0x00, 0x3068, 0x1A},
                                       0x3400);
constexpr auto kMode4 = SensorList<71>(std::array<uint16_t, 14>{0x3004, 0x1C, 0x3005, 0x06, 0x3006, 0x00, 0x3007,
                                                                 0xA7, 0x3047, 0x02, 0x3052, 0xEE, 0x3066, 0x64},
                                       0x3400);
constexpr auto kMode5 = SensorList<35>(std::array<uint16_t, 14>{0x3004, 0x01, 0x3005, 0x06, 0x3006, 0x00, 0x3007,
                                                                 0xA0, 0x3030, 0x77, 0x3066, 0x00, 0x3068, 0x1A},
                                       0x3400);
constexpr auto kMode6 = SensorList<33>(std::array<uint16_t, 14>{0x3004, 0x0A, 0x3005, 0x26, 0x3006, 0x00, 0x3007,
                                                                 0xA1, 0x3030, 0x33, 0x3034, 0x00, 0x3035, 0x01},
                                       0x3400);
constexpr auto kMode7 = SensorList<33>(std::array<uint16_t, 14>{0x3004, 0x4F, 0x3005, 0x35, 0x3006, 0x00, 0x3007,
                                                                 0xA0, 0x3030, 0x77, 0x3034, 0x00, 0x3035, 0x01},
                                       0x3400);
// Views into constants of static storage, so the spans handed out by ModeList294a stay valid for
// the life of the program. The position is the resolution index.
constexpr std::span<const uint16_t> kModes[kModes294a] = {kMode0, kMode1, kMode2, kMode3,
                                                           kMode4, kMode5, kMode6, kMode7};
static_assert(kMode4.size() == 2 * 71 && kMode7.size() == 2 * 33 && kMode1.size() == 2 * 24);

// The start's single writes, each checked; 0xFFFF pauses.
constexpr uint16_t kStandby294a[] = {kPause, 50, 0x3000, 0x13, 0x3008, 0x00, 0x3019, 0x00, 0x3033, 0x30, 0x303C, 0x01};

// Line lengths [level][USB 3, other][index] as {8 bits, deep}.
struct LinePair {
  uint16_t normal, deep;
};
// Every length must fit 16 bits, because LineLengthList294a sends only two bytes. Deep is often
// twice the 8-bit length, but not by rule: 40000 goes with 60000, as 80000 would not fit, and
// indices 6 and 7 on USB 3 have one length for both depths. Look lengths up here rather than
// doubling them.
constexpr LinePair kLines294a[3][2][kModes294a] = {
    {{{4000, 8000}, {2400, 4800}, {4000, 8000}, {2200, 4400}, {4000, 8000}, {2640, 5280}, {1440, 1440}, {1040, 1040}},
     {{40000, 60000}, {24000, 48000}, {40000, 60000}, {22000, 44000}, {40000, 60000}, {26400, 52800}, {4920, 9840},
      {2240, 4480}}},
    {{{2340, 4680}, {1596, 3192}, {2340, 4680}, {1464, 2928}, {2340, 4680}, {1756, 3512}, {958, 958}, {692, 692}},
     {{23400, 46800}, {15960, 31920}, {23400, 46800}, {14640, 29280}, {23400, 46800}, {17560, 35120}, {3272, 6544},
      {1500, 3000}}},
    {{{1170, 2340}, {1200, 2400}, {1170, 2340}, {1100, 2200}, {1170, 2340}, {1320, 2640}, {720, 720}, {520, 520}},
     {{11700, 23400}, {12000, 24000}, {10500, 21000}, {11000, 22000}, {12000, 24000}, {13200, 26400}, {2460, 4920},
      {1120, 2240}}}};
constexpr uint32_t kFastLine294a = 736;

// 68 bytes after the pixels: the counter 20 and the tick count 12 bytes before the end,
// 100 ticks a microsecond.
constexpr VersionedTrailer kTrailer294a[] = {{0, TrailerFromEnd(68, 100.0)}};

// Opens or closes the hold and returns the same list for chaining. Builders that end in return
// Held(l, false) hand back a copy, since they return by value, so no reference to their local list
// escapes.
HwList& Held(HwList& l, bool on) { return l.Fpga(0x302B, on ? 1 : 0); }

}  // namespace

namespace {
constexpr FrameRow FrameRow28() {
  FrameRow f = UncooledFrameRow("Ua28", 0x1343, 0x1344, kChipId294a, &uncooled_b::kOpenUsb485A, kTrailer294a);
  f.still_reads = 2;  // a repeated request reads a second frame into the same buffer
  return f;
}
}  // namespace

const Row294a kUa28{.frame = FrameRow28()};

// ---- Arithmetic ---------------------------------------------------------------------------

Group294a GroupOf294a(uint8_t index) {
  if (index == 0 || index == 2 || index == 4) return Group294a::kFull;
  if (index == 1 || index == 3 || index == 5) return Group294a::kHalf;
  return Group294a::kSmall;
}

double LineClock294a(uint16_t fpga_version, bool low_noise) { return fpga_version >= 0x0401 && low_noise ? 41.94 : 54.0; }

// Example for index 0, 10000 us, k 54, L 4000 and height 5616: 10000 x 54 / 4000 = 135 lines, base
// 5716, margin 12. The floor of 4 also catches the 0 that RoundedLines answers for a line length
// of 0.
Timing294a Exposure294a(uint32_t time_us, double k, uint32_t line_length, uint8_t index, uint32_t window_h) {
  const Group294a g = GroupOf294a(index);
  const uint32_t margin = g == Group294a::kFull ? 12 : 8;
  // The small modes ignore the window height. For a half mode with height 2000 the base is 2000 /
  // 2 + 100 = 1100.
  const uint32_t base = g == Group294a::kFull ? window_h + 100 : g == Group294a::kHalf ? window_h / 2 + 100 : 1200;
  return FrameTiming294a(std::max<uint32_t>(RoundedLines(time_us, k, line_length), 4), base, margin);
}

Timing294a FrameTiming294a(uint32_t lines, uint32_t min_frame, uint32_t margin) {
  Timing294a t;
  t.lines = lines;
  // Past 16 bits the base frame length plays no part: 100000 lines give frame 100, the shutter at
  // the margin and the long-exposure flag.
  if (t.lines > 0xFFFF) {
    t.frame = t.lines / 1000;
    t.shutter = margin;
    t.long_exposure = true;
    return t;
  }
  const ShutterTiming c = CountBackLines(t.lines, min_frame, margin);
  // Larger counts have already returned, so the cap covers only the nine counts 0xFFF7-0xFFFF. The
  // shutter still comes from the count-back in that range.
  t.frame = t.lines >= 0xFFF7 ? 0xFFFF : c.frame;
  t.shutter = c.shutter;
  return t;
}

HwList ExposureList294a(const Timing294a& t) {
  HwList l;
  // Shutter, mode and frame length describe one exposure, so they travel inside a single hold. A
  // pair added to this list belongs before the closing Held, or it falls outside that update.
  Held(l, true).Fpga(0x302C, t.shutter & 0xFF).Fpga(0x302D, (t.shutter >> 8) & 0xFF);
  // Written on each exposure, with zeros for a normal one; otherwise the sensor would stay in the
  // long-exposure mode after the first normal exposure that follows a long one.
  l.Fpga(0x300E, t.long_exposure ? 0xE7 : 0).Fpga(0x300F, t.long_exposure ? 3 : 0);
  // Low byte first, then the middle byte and the top four bits: frame 5716 = 0x1654 goes out as
  // 0x54, 0x16, 0x00.
  l.Fpga(0x30A9, t.frame & 0xFF).Fpga(0x30AA, (t.frame >> 8) & 0xFF).Fpga(0x30AB, (t.frame >> 16) & 0x0F);
  return Held(l, false);
}

// Example: 200 % gives (1 - 100 / 200) x 2048 = 1024 = 0x400, sent as 0x00 and 0x04. The code has
// 11 bits, hence the mask of 7 on its high byte.
HwList GainList294a(uint32_t gain_percent) {
  const uint16_t code = InverseGainCode(gain_percent);
  HwList l;
  Held(l, true).Fpga(0x300A, code & 0xFF).Fpga(0x300B, (code >> 8) & 7);
  return Held(l, false);
}

uint32_t LineLength294a(uint16_t level, bool usb3, uint8_t index, bool deep) {
  if (level > 2) return kFastLine294a;
  // An index past the table takes the row of index 7. Example: level 1 on USB 3 at index 3 gives
  // 2928 deep and 1464 at 8 bits.
  const LinePair& p = kLines294a[level][usb3 ? 0 : 1][index < kModes294a ? index : kModes294a - 1];
  return deep ? p.deep : p.normal;
}

HwList LineLengthList294a(uint32_t line_length) {
  HwList l;
  Held(l, true);
  // All three register pairs must carry the same length. For 4000 = 0x0FA0 each gets 0xA0 at its
  // own address and 0x0F at the next one.
  for (const uint16_t reg : {uint16_t(0x3084), uint16_t(0x3086), uint16_t(0x30AC)})
    l.Fpga(reg, line_length & 0xFF).Fpga(uint16_t(reg + 1), (line_length >> 8) & 0xFF);
  return Held(l, false);
}

// These are camera registers although they are added with Fpga, just like the sensor pairs of the
// other builders. The list does not record its destination; the caller has to choose the matching
// sender, here WriteRegister.
HwList LinePackingList294a(uint32_t w, uint32_t h, bool deep, uint32_t unit_shift, uint16_t high_mask) {
  const Packing230b p = LinePacking230b(w, h, deep, unit_shift);
  HwList l;
  return l.Fpga(0x5A00, p.r_k).Fpga(0x5C00, p.words).Fpga(0x5E00, p.words_high & high_mask);
}

HwList SensorWindowOf(const WindowRow294a& r, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  // A mode without a sensor window yields an empty list, which the bulk sender accepts and skips.
  if (!r.sensor) return l;
  // Signed on purpose of the divisions below, which must truncate towards zero when the height
  // exceeds z_base: (5556 - 5616) / 8 is -7, sent as 0x3FF9 in 14 bits, where unsigned arithmetic
  // would give 0x3FF8.
  const int32_t wi = int32_t(w), hi = int32_t(h), xi = int32_t(x), yi = int32_t(y);
  const uint32_t hs = uint32_t(r.x_mul * xi + r.h_add), e = uint32_t(r.w_mul * wi + r.x_mul * xi + r.e_add);
  // Example with row 0, y 400 and height 4816: ys = 400 / 8 + 0 = 50 and z = (5616 - 4816) / 8 =
  // 100.
  const uint32_t ys = uint32_t(yi / r.y_div + r.y_add), z = uint32_t((r.z_base - hi) * r.h_mul / r.z_div);
  const uint32_t a = uint32_t(r.h_mul * hi + r.a_add), c = uint32_t(r.h_mul * hi + r.c_add);
  // The start, end, ys and z values are cut to 14 bits (high-byte mask 0x3F), the two height
  // values a and c to 13 bits (0x1F). For row 0 with width 8176 and x 0, e is 8360 = 0x20A8, sent
  // as 0xA8 and 0x20.
  l.Fpga(0x3034, 0x00).Fpga(0x3035, 0x01).Fpga(0x3036, hs & 0xFF).Fpga(0x3037, (hs >> 8) & 0x3F);
  l.Fpga(0x3038, e & 0xFF).Fpga(0x3039, (e >> 8) & 0x3F).Fpga(0x30DD, 0x01);
  l.Fpga(0x30E0, ys & 0xFF).Fpga(0x30E1, (ys >> 8) & 0x3F).Fpga(0x30DE, z & 0xFF).Fpga(0x30DF, (z >> 8) & 0x3F);
  l.Fpga(0x30E2, r.e2).Fpga(0x312F, r.p).Fpga(0x3130, a & 0xFF).Fpga(0x3131, (a >> 8) & 0x1F);
  return l.Fpga(0x3132, c & 0xFF).Fpga(0x3133, (c >> 8) & 0x1F);
}

HwList CameraWindowOf(const WindowRow294a& r, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // When the sensor crops, the offsets are already in its own window and the camera's codes stay
  // fixed. Otherwise the camera does the cropping: index 6 with x 400 and y 200 gives 400 / 4 + 2
  // = 102 and 200 + 8 = 208. Adding the offsets in both places would shift the image twice.
  const uint32_t a600 = r.sensor ? r.a600 : x / 4 + r.a600, a800 = r.sensor ? r.a800 : y + r.a800;
  HwList l;
  return l.Fpga(0xA200, (w / 4) & 0xFFFF).Fpga(0xA400, h & 0xFFFF).Fpga(0xA600, a600 & 0xFFFF).Fpga(0xA800, a800 & 0xFFFF);
}

HwList SensorWindow294a(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return index < kModes294a ? SensorWindowOf(kWindows294a[index], w, h, x, y) : HwList{};
}

HwList CameraWindow294a(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return index < kModes294a ? CameraWindowOf(kWindows294a[index], w, h, x, y) : HwList{};
}

RoiRect AlignRoi294a(const RoiRect& rect, uint8_t index, int32_t width, int32_t height) {
  // This does not follow GroupOf294a: index 2 is a full mode yet steps by 96, while 0 and 4 step
  // by 16.
  const bool wide = index == 1 || index == 2 || index == 3 || index == 5;
  return AlignRegion(rect, {.column_step = wide ? 96 : 16, .row_step = 4, .min_width = 96, .min_height = 64}, width,
                     height);
}

// Inputs up to 767 fit the byte (767 / 3 = 255); from 768 on the result wraps to 0 and counts up
// again.
uint16_t UsmThreshold294a(uint16_t v) { return uint16_t((v / 3) & 0xFF); }

// The level itself goes to the control register.
constexpr DenoiseMap kDenoiseMap294a{
    .range = {0x3000, 0x9100, 0x9200, 0x9300, 0x9400, 0x9500, 0x9600, 0x9700, 0x9800, 0x9900, 0x9A00,
              0x9B00, 0x9C00, 0x9D00, 0x9E00, 0x9F00, 0xC300, 0xC100, 0xC200, 0xB300, 0xC400, 0xB500},
    .spatial = {0xC600, 0xB700, 0xB800, 0xB900, 0xBA00, 0xBB00},
    .control_reg = 0xC500,
    .control = DenoiseControl::kStrength};

HwList DenoiseList294a(uint8_t level) { return DenoiseCoefficientList(kDenoiseMap294a, level); }

uint16_t BlackLevel294a(uint16_t v, bool deep) {
  // Deep, 400 becomes 100; at 8 bits, 10 becomes 10 x 16 / 4 = 40. Only the low byte is kept, so
  // the result wraps from 1024 deep and from 64 at 8 bits.
  return deep ? uint16_t((v / 4) & 0xFF) : uint16_t((uint16_t(v * 16) / 4) & 0xFF);
}

uint32_t ScaledExposure(uint32_t time_us, double from, double to) { return uint32_t(double(time_us) * from / to); }

uint32_t StillExposure294a(uint32_t time_us, uint8_t from, uint8_t to, bool cg) {
  // The conversion gain is ignored for full modes. Example: 10000 us from index 0 to index 6 with
  // the gain set is 10000 x 1.125 / 4.56, truncated to 2467 us.
  const auto factor = [cg](uint8_t index) { return GroupOf294a(index) == Group294a::kFull ? 1.125 : cg ? 4.56 : 1.0; };
  return ScaledExposure(time_us, factor(from), factor(to));
}

std::span<const uint16_t> SetUpList294a() { return kSetUp294a; }
std::span<const uint16_t> ModeList294a(uint8_t index) {
  return index < kModes294a ? kModes[index] : std::span<const uint16_t>{};
}

// ---- Driver -------------------------------------------------------------------------------

CUa28::CUa28(const Row294a& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa28>(row.frame, model, config, path) {}

CUa28::~CUa28() = default;

const OstrelResolution& CUa28::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  // An index past the resolution table falls back to entry 0 instead of reading beyond the array.
  return res[index() < std::size(res) ? index() : 0];
}

HRESULT SendSonyBulk294a(CUsb& usb, std::span<const uint16_t> pairs) {
  // Builders answer an empty list for modes with no sensor window and for indices out of range;
  // success here lets callers send such a list without a special case.
  if (pairs.empty()) return S_OK;
  return bWriteSonyI2CBulk(usb.Port(), uint32_t(pairs.size() * sizeof(uint16_t)), pairs.data());
}

HRESULT SendSonyBulk294a(CUsb& usb, const HwList& list) { return SendSonyBulk294a(usb, cooled_a::HostPairsOf(list)); }

HRESULT CUa28::SendSonyBulk(std::span<const uint16_t> pairs) { return SendSonyBulk294a(*this, pairs); }

HRESULT CUa28::SendSonyBulk(const HwList& list) { return SendSonyBulk294a(*this, list); }

uint32_t CUa28::GetCaps() {
  return CUsb::GetCaps() | (feature_level() >= 56 ? 0x20000u : 0u) | (m_version >= 0x0600 ? 0x28u : 0u);
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT CUa28::InitSensor() { return PowerUpSensor(); }

// Nothing is left to do: PowerUpSensor, run from InitSensor, already ends with the stream writes.
HRESULT CUa28::StartSensor() { return S_OK; }

// The same value that the standby list puts in 0x3033; the stream list sets it to 0x20 again on
// the next start.
void CUa28::ShutdownCamera() { (void)WriteSonyI2C(this, 0x3033, 0x30); }

// The order is fixed: camera index and depth, sensor standby, prologue, wake, set-up, readout
// mode, conversion gain, stream, then two camera registers. Besides the open, a still switch and a
// low-noise change run it in full, so it must work from any earlier state and not only after
// power-on.
HRESULT CUa28::PowerUpSensor() {
  const bool deep = PlbIsHighDepth();
  HRESULT hr = S_OK;
  win::SleepMs(50);
  if (FAILED(hr = WriteRegister(this, 0x2000, index()))) return hr;
  // Written only on versions that have the low-noise clock, and a failure does not stop the start.
  if (LowNoiseClock()) (void)WriteRegister(this, 0xDF00, PlbIsLowNoise() ? 1 : 0);
  win::SleepMs(10);
  if (FAILED(hr = WriteRegister(this, 0x0200, deep ? 1 : 0))) return hr;
  if (FAILED(hr = WriteSonyI2CList(this, kStandby294a, uint32_t(std::size(kStandby294a))))) return hr;
  if (FAILED(hr = SendSonyBulk(kPrologue294a))) return hr;
  win::SleepMs(10);
  if (FAILED(hr = WriteSonyI2CList(this, kWake294a.data(), uint32_t(kWake294a.size())))) return hr;
  // Must come before the readout mode, whose list overrides some of these registers.
  if (FAILED(hr = SendSonyBulk(kSetUp294a))) return hr;
  WriteReadoutMode();
  // Full modes always take 1; elsewhere the stored setting decides. Index 1 with a stored 0
  // therefore writes 0.
  const bool cg_high = GroupOf294a(index()) == Group294a::kFull || PlbGetCG() != 0;
  (void)WriteSonyI2C(this, 0x3092, cg_high ? 1 : 0);
  // Streaming begins only once mode, window, line length and conversion gain have been sent.
  if (FAILED(hr = WriteSonyI2CList(this, kStream294a.data(), uint32_t(kStream294a.size())))) return hr;
  if (FAILED(hr = WriteRegister(this, 0xBE00, 14))) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

void CUa28::WriteReadoutMode() {
  (void)SendSonyBulk(ModeList294a(index()));
  // The window goes back to the whole frame, so any region set earlier is gone after each run of
  // the start sequence.
  const OstrelResolution& r = IndexSize();
  WriteWindow(r.width, r.height, 0, 0);
}

// The exposure before the switch, carried into the new mode by the modes' line-time
// factors; only that exposure's result is answered.
HRESULT CUa28::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // Has to be worked out before the index changes: index() reads m_resolution_link, so two lines
  // further down both factors would be those of the new mode and nothing would be scaled.
  const uint32_t t = StillExposure294a(PlbGetExpoTime(), index(), resolution, PlbGetCG() != 0);
  // Both members are set before the restart, because PowerUpSensor takes the mode list, window and
  // line length from the index.
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteSonyI2C(this, 0x3033, 0x30);
  (void)PowerUpSensor();
  // Comes last because the line count needs the new mode's line length and window height, stored
  // during the restart.
  return SetExpoTimeInternal(t);
}

// ---- Window, speed, depth -----------------------------------------------------------------

void CUa28::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Cut to 16 bits first, so that the stored size agrees with what the registers receive.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  if (index() < kModes294a) {
    // Stored before SetSpeed, which sizes the transfer blocks from the width and height; the
    // exposure's base frame length needs the height too. With an index out of range the old size
    // stays and only the speed is set again.
    m_window_w.store(w, std::memory_order_relaxed);
    m_window_h.store(h, std::memory_order_relaxed);
    (void)SendSonyBulk(SensorWindow294a(index(), w, h, x, y));
    (void)SendPairs(CameraWindow294a(index(), w, h, x, y));
  }
  (void)SetSpeed(m_speed, true);
}

// L is stored before the writes: the exposure that follows uses it even when they fail.
HRESULT CUa28::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  // Depends on window and depth as well as speed, which is why window and depth changes also come
  // through here.
  const HwList packing = LinePackingList294a(window_width(), window_height(), deep);
  for (const HwTriple& t : packing.triples()) (void)WriteRegister(this, t.reg, uint16_t(t.value));
  const uint32_t l = LineLength294a(level, Usb3(), index(), deep);
  m_line_length.store(l, std::memory_order_relaxed);
  (void)SendSonyBulk(LineLengthList294a(l));
  (void)WriteRegister(this, 0x8000, uint16_t(l));
  (void)WriteRegister(this, 0x1E00, 9000);
  // The exposure is counted in lines, so a new line length needs a new count: 10000 us at 54 is
  // 135 lines of 4000 but 231 lines of 2340. Left at 135, the shorter lines would expose for only
  // 5850 us.
  return CallExpoProcGain();
}

// The deep flag is not looked at: the pipeline has switched the format already.
void CUa28::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, sensor settings --------------------------------------------------------

HRESULT CUa28::SetExpoTimeInternal(uint32_t time) {
  // Read afresh for each exposure, so a change of the low-noise state needs no stored clock.
  const double k = LineClock294a(m_version, PlbIsLowNoise());
  return SendSonyBulk(ExposureList294a(Exposure294a(time, k, line_length(), index(), window_height())));
}

HRESULT CUa28::SetExpoGainInternal(uint16_t gain) { return SendSonyBulk(GainList294a(gain)); }

// The full modes run at the high conversion gain always: nothing written, 1 answered.
HRESULT CUa28::SetConversionGain(int32_t gain) {
  if (GroupOf294a(index()) == Group294a::kFull) return S_FALSE;
  return WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
}

HRESULT CUa28::SetBlackLevel(int32_t level) {
  return WriteSonyI2C(this, 0x3042, BlackLevel294a(uint16_t(level), PlbIsHighDepth()));
}

HRESULT CUa28::GetTemperature(int16_t* temperature) { return ReadBoardTenths(*this, temperature); }

// The pipeline holds the new state already; the exposure clock follows it at the next
// exposure write.
HRESULT CUa28::SetLowNoiseInternal(int32_t /*on*/) {
  (void)WriteRegister(this, 0xDF00, PlbIsLowNoise() ? 1 : 0);
  // Repeats the whole start sequence, which also returns the window to the full frame; the answer
  // is that of its first failing checked step.
  return PowerUpSensor();
}

HRESULT CUa28::SetRealtime(uint8_t mode) { return SetDdrRealtimeB600(Port(), mode); }

HRESULT CUa28::SetSharpen(int32_t strength) {
  const uint16_t b = UsmThreshold294a(uint16_t(strength));
  (void)WriteRegister(this, 0xBC00, b);
  // Both registers take the same threshold; only the second write's result is reported.
  return WriteRegister(this, 0xBD00, b);
}

HRESULT CUa28::SetDenoise(uint8_t strength) { return SendBulkPairs(DenoiseList294a(strength)); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CUa28::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = IndexSize();
  return AlignRoi294a(rect, index(), int32_t(r.width), int32_t(r.height));
}

// All zero, or a region outside the frame: the whole frame of the index. The sensor
// counts columns from the right edge.
void CUa28::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  // Columns are mirrored, rows are not: in a frame 8176 wide, a region from 1000 to 3000 has width
  // 2000 and x = 8176 - 3000 = 5176. RegionOrFrame must run first, since a right edge beyond the
  // width would wrap the unsigned subtraction.
  WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), full.width - uint32_t(g.right), uint32_t(g.top));
}

}  // namespace ostrel::models::uncooled_a
