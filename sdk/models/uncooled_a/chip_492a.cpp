/*
 * Turns exposure times, speed levels, mode indexes and regions into register lists for the Ua27
 * camera, and sends them in the order a start needs. The free functions only compute; CUa27 holds
 * the state they work from, above all the index, the stored window and the line length. A power-up
 * resets the camera, loads the index's mode list and opens the full window, which in turn
 * refreshes the line packing and the line length. Exposures are counted in lines from those stored
 * values, so window, speed and depth have to be set before the exposure.
 */
#include "models/uncooled_a/chip_492a.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/log/trace_log.h"
#include "base/sensor/register_port.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a10.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {

namespace {

constexpr uint16_t kFrames492a = 0x0A00;  // 0 stops, 0xFFFF runs

// The mode lists, sent as one request 0xDA each: the first pairs the camera sends, then
// placeholders (SensorList). Index 3 repeats index 2's first 147 pairs; its last 31 pairs
// start with the small readout's (0x3004, 0x4F), (0x3005, 0x35) where index 2 has
// (0x3004, 0x0A), (0x3005, 0x26).
constexpr auto kMode0_492a = SensorList<201>(
    std::array<uint16_t, 16>{0x3004, 0x1C, 0x3005, 0x06, 0x3006, 0x00, 0x3007, 0xA7, 0x3047, 0x02, 0x304E, 0x0B,
                             0x304F, 0x2A, 0x3052, 0xEE},
    0x3400);
constexpr auto kMode1_492a = SensorList<169>(
    std::array<uint16_t, 16>{0x3004, 0x00, 0x3005, 0x06, 0x3006, 0x00, 0x3007, 0xA0, 0x3030, 0x77, 0x3068, 0x1A,
                             0x3069, 0x00, 0x3080, 0x01},
    0x3400);
// Shared by indexes 2 and 3, so a change here reaches both modes.
constexpr auto kSmallHead = SensorList<147>(
    std::array<uint16_t, 16>{0x3047, 0x01, 0x304E, 0x0B, 0x304F, 0x24, 0x3062, 0x25, 0x3064, 0x78, 0x3065, 0x33,
                             0x3067, 0x71, 0x3088, 0x75},
    0x3400);
constexpr auto kTail2 = SensorList<31>(std::array<uint16_t, 4>{0x3004, 0x0A, 0x3005, 0x26}, 0x3500);
constexpr auto kTail3 = SensorList<31>(std::array<uint16_t, 4>{0x3004, 0x4F, 0x3005, 0x35}, 0x3520);
// Puts two pair lists into one array at compile time. The result is contiguous, 147 + 31 = 178
// pairs or 356 words for index 2, which lets SendRegBulk send a mode in a single request.
template <size_t A, size_t B>
constexpr std::array<uint16_t, A + B> Joined(const std::array<uint16_t, A>& a, const std::array<uint16_t, B>& b) {
  std::array<uint16_t, A + B> t{};
  std::copy(a.begin(), a.end(), t.begin());
  std::copy(b.begin(), b.end(), t.begin() + A);
  return t;
}
constexpr auto kMode2_492a = Joined(kSmallHead, kTail2);
constexpr auto kMode3_492a = Joined(kSmallHead, kTail3);
// Ordered by index. The spans point at the arrays above, which live as long as the program, so
// ModeList492a can hand them out without a copy.
constexpr std::span<const uint16_t> kModeLists492a[kModes492a] = {kMode0_492a, kMode1_492a, kMode2_492a,
                                                                  kMode3_492a};
// Sizes count words, two to a pair. A list that gains or loses a pair stops the build here.
static_assert(kMode0_492a.size() == 2 * 201 && kMode1_492a.size() == 2 * 169 && kMode2_492a.size() == 2 * 178 &&
              kMode3_492a.size() == 2 * 178);

// This list and the wake list bracket the bulk tables in PowerUpSensor. Over the start, 0x3000
// goes 0x13, 0x12, 0x02, 0x00, clearing one bit at a time.
constexpr uint16_t kStandby492a[] = {0x3000, 0x13, 0x3033, 0x10, 0x303C, 0x01};
constexpr uint16_t kWake492a[] = {0x3000, 0x12, 0x3A43, 0x00, 0x310B, 0x00, 0x3008, 0x00, 0x3019, 0x00};

// Ordered by index. Indexes 2 and 3 have the sensor part switched off and set only two camera
// values; the members not named keep their defaults.
constexpr WindowRow294a kWindows492a[kModes492a] = {{true, 96, 176, 8, 0, 5616, 8, 0x20, 48, 16, 8, 4},
                                                    {true, 48, 88, 4, 0, 2808, 4, 0x10, 32, 16, 4, 4},
                                                    {.sensor = false, .a600 = 6, .a800 = 9},
                                                    {.sensor = false, .a600 = 6, .a800 = 9}};

// [level 0, 1, 2 and past][index] as {8 bits, deep}.
constexpr uint16_t kLines492a[3][kModes492a][2] = {{{1760, 3520}, {1760, 3520}, {1000, 1000}, {720, 720}},
                                                   {{880, 1760}, {880, 1760}, {500, 500}, {360, 360}},
                                                   {{440, 880}, {440, 880}, {250, 250}, {180, 180}}};

// 68 bytes after the pixels: the counter 20 and the tick count 12 bytes before the end,
// 96.875 ticks a microsecond.
constexpr VersionedTrailer kTrailer492a[] = {{0, TrailerFromEnd(68, 96.875)}};

}  // namespace

const Row492a kUa27{.frame = UncooledFrameRow("Ua27", 0x12E6, 0x12E7, kChipId492a, &kOpenUsb287a, kTrailer492a)};

// ---- Arithmetic ---------------------------------------------------------------------------

ShutterTiming Exposure492a(uint32_t time_us, uint32_t line_length, uint8_t index, uint32_t window_h) {
  // The shortest frame in lines. A window 3000 high gives 3172 at index 0 and 3000 / 2 + 100 =
  // 1600 at index 1; the other indexes use 1200 whatever the window is.
  const uint32_t base = index == 0 ? window_h + 172 : index == 1 ? window_h / 2 + 100 : 1200;
  // At least 4 lines are exposed, so a time of 0 also gives 4.
  return CountBackLines(std::max<uint32_t>(RoundedLines(time_us, kLineClock492a, line_length), 4), base, 12);
}

// The two bytes go low first between 0x302B = 1 and 0x302B = 0: a shutter of 0x0123 is sent as
// 0x23, then 0x01.
HwList ShutterList492a(uint32_t shutter) {
  HwList l;
  return l.Fpga(0x302B, 1).Fpga(0x302C, shutter & 0xFF).Fpga(0x302D, (shutter >> 8) & 0xFF).Fpga(0x302B, 0);
}

// Levels past 2 use level 2 and indexes past the table use the last one, so no input reads outside
// it. USB 2 takes 12 times the USB 3 value. The largest result is 3520 x 12 = 42240;
// SetSpeedInternal writes it to a 16-bit register, so a table entry must stay at or below 5461.
uint32_t LineLength492a(uint16_t level, bool usb3, uint8_t index, bool deep) {
  const uint16_t* p = kLines492a[std::min<uint16_t>(level, 2)][std::min<uint8_t>(index, kModes492a - 1)];
  const uint32_t l = deep ? p[1] : p[0];
  return usb3 ? l : l * 12;
}

// The sensor's own line length, separate from the camera's: it depends on index and depth but not
// on speed or link. Indexes 0 and 2 answer 0.
uint32_t SensorLine492a(uint8_t index, bool deep) {
  if (index != 1 && index != 3) return 0;
  return deep ? 2500 : 1320;
}

// An index past the table gives an empty list instead of a read outside it.
HwList SensorWindow492a(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return index < kModes492a ? SensorWindowOf(kWindows492a[index], w, h, x, y) : HwList{};
}

HwList CameraWindow492a(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return index < kModes492a ? CameraWindowOf(kWindows492a[index], w, h, x, y) : HwList{};
}

RoiRect AlignRoi492a(const RoiRect& rect, int32_t width, int32_t height) {
  return AlignRegion(rect, {.column_step = 8, .row_step = 4, .min_width = 120, .min_height = 64}, width, height);
}

uint32_t StillExposure492a(uint32_t time_us, uint8_t from, uint8_t to, bool cg) {
  const auto factor = [cg](uint8_t index) { return index == 0 ? 1.125 : cg ? 3.885 : 1.0; };
  return ScaledExposure(time_us, factor(from), factor(to));
}

// The empty span for an unknown index makes SendRegBulk answer S_OK with nothing sent.
std::span<const uint16_t> ModeList492a(uint8_t index) {
  return index < kModes492a ? kModeLists492a[index] : std::span<const uint16_t>{};
}

// ---- Driver -------------------------------------------------------------------------------

CUa27::CUa27(const Row492a& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa27>(row.frame, model, config, path) {}

CUa27::~CUa27() = default;

// An index past the model's list falls back to entry 0. The reference points into the model
// record, not to a copy.
const OstrelResolution& CUa27::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[index() < std::size(res) ? index() : 0];
}

// The request takes its length in bytes: index 0's 402 words are 804 bytes.
HRESULT CUa27::SendRegBulk(std::span<const uint16_t> pairs) {
  if (pairs.empty()) return S_OK;
  return bWriteRegBulk(this, uint32_t(pairs.size() * sizeof(uint16_t)), pairs.data());
}

HRESULT CUa27::ReadFpgaVersion(uint16_t* version) { return cooled_a::ReadFpgaVersionNow(*this, version); }

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT CUa27::InitSensor() { return PowerUpSensor(); }

// Nothing is left to do here: InitSensor's power-up already ends with the frames running.
HRESULT CUa27::StartSensor() { return S_OK; }

// Every write is tried even if an earlier one failed, so a sensor that does not answer cannot keep
// the frames from being stopped.
void CUa27::ShutdownCamera() {
  (void)WriteSonyI2C(this, 0x3000, 0x13);
  (void)WriteRegister(this, kFrames492a, 0);
  (void)WriteRegister(this, kFrames492a, 0);
}

// Runs the whole start for the current index and depth; both must be set before the call. Up to
// the wake list a failure ends it at once. After that the results are dropped, and the answer is
// that of the last write alone.
HRESULT CUa27::PowerUpSensor() {
  OSTREL_TRACE("%s", "ResetHW");
  HRESULT hr = ResetHW();
  if (FAILED(hr)) return hr;
  // Index and depth go to the camera after the reset and before any sensor write. The kSleepMarker
  // pairs stand for pauses, not registers.
  const uint16_t mode[] = {kSleepMarker, 50, 0x2000, index(), kSleepMarker, 10, 0x0200,
                           uint16_t(PlbIsHighDepth() ? 1 : 0)};
  if (FAILED(hr = WriteRegisterList(this, mode, uint32_t(std::size(mode))))) return hr;
  if (FAILED(hr = WriteSonyI2CList(this, kStandby492a, uint32_t(std::size(kStandby492a))))) return hr;
  if (FAILED(hr = SendRegBulk(kPrologue294a))) return hr;
  win::SleepMs(10);
  if (FAILED(hr = WriteSonyI2CList(this, kWake492a, uint32_t(std::size(kWake492a))))) return hr;
  (void)PlbApplyBlackLevel();
  // Must come before the gain and any exposure, since it also sets the window and line length they
  // rely on.
  WriteReadoutMode();
  (void)WriteSonyI2C(this, 0x3092, index() == 0 || PlbGetCG() != 0 ? 1 : 0);
  (void)WriteSonyI2C(this, 0x3000, 0x02);
  (void)WriteSonyI2C(this, 0x35E5, 0x92);
  (void)WriteSonyI2C(this, 0x35E5, 0x9A);
  (void)CallExpoProcGain();
  (void)WriteSonyI2C(this, 0x3000, 0x00);
  // The count goes through 0 before 0xFFFF, so the run begins from a stop.
  win::SleepMs(20);
  (void)WriteRegister(this, kFrames492a, 0);
  (void)WriteRegister(this, kFrames492a, 0xFFFF);
  return WriteRegister(this, 0xEE00, 1);
}

// Always opens the full frame of the index, so a region set earlier does not survive a start or a
// still switch.
void CUa27::WriteReadoutMode() {
  (void)SendRegBulk(ModeList492a(index()));
  const OstrelResolution& r = IndexSize();
  WriteWindow(r.width, r.height, 0, 0);
}

// The exposure before the switch, carried into the new mode by the modes' factors; the
// whole start runs again from the reset, and only the exposure's result is answered.
HRESULT CUa27::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // Has to come before the two stores below: index() must still name the old mode, which is the
  // source of the scaling.
  const uint32_t t = StillExposure492a(PlbGetExpoTime(), index(), resolution, PlbGetCG() != 0);
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  (void)PowerUpSensor();
  // The power-up has stored the new mode's line length and window height, so the time is turned
  // into lines with the new values.
  return SetExpoTimeInternal(t);
}

// ---- Window, speed, depth -----------------------------------------------------------------

void CUa27::WriteLinePacking() {
  // Reads the stored window and the current depth, so it has to run again after a change of
  // either.
  const HwList packing = LinePackingList294a(window_width(), window_height(), PlbIsHighDepth(), 3, 0xFF);
  for (const HwTriple& t : packing.triples()) (void)WriteRegister(this, t.reg, uint16_t(t.value));
}

// Sets the window and everything that depends on it. With an index past the table the stored size
// stays and no window is sent, but packing and speed are still refreshed.
void CUa27::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  if (index() < kModes492a) {
    // Stored before the writes because the packing below and later exposures read the size back
    // from here.
    m_window_w.store(w, std::memory_order_relaxed);
    m_window_h.store(h, std::memory_order_relaxed);
    (void)SendSensorPairs(SensorWindow492a(index(), w, h, x, y));
    (void)SendPairs(CameraWindow492a(index(), w, h, x, y));
  }
  // The line length is set again at the unchanged level, hence the forced call.
  WriteLinePacking();
  (void)SetSpeed(m_speed, true);
}

// L is stored before the write: the exposure that follows uses it even when it fails. No
// gain re-push follows.
HRESULT CUa27::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  // The camera gets its line length first and the sensor its own after it; only the sensor's
  // result is answered.
  const uint32_t l = LineLength492a(level, Usb3(), index(), deep);
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x8000, uint16_t(l));
  return SendSensorPairs(LineLengthList294a(SensorLine492a(index(), deep)));
}

// The deep flag is not looked at: the pipeline has switched the format already.
void CUa27::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  // Both depend on the depth: at index 0, level 0 on USB 3 the line length goes from 1760 to 3520.
  WriteLinePacking();
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, sensor settings --------------------------------------------------------

// No frame length is written when the shutter's pairs fail.
HRESULT CUa27::SetExpoTimeInternal(uint32_t time) {
  // Uses the line length and window height stored last, so the same time gives other register
  // values after a speed or window change.
  const ShutterTiming x = Exposure492a(time, line_length(), index(), window_height());
  const HRESULT hr = SendSensorPairs(ShutterList492a(x.shutter));
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x4000, uint16_t(x.frame >> 16));
  // The frame length is split across two registers, high half first: 0x00012345 goes as 1, then
  // 0x2345.
  return WriteRegister(this, 0x5000, uint16_t(x.frame & 0xFFFF));
}

HRESULT CUa27::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(GainList294a(gain)); }

// The full readout runs at the high conversion gain always: nothing written, 1 answered.
HRESULT CUa27::SetConversionGain(int32_t gain) {
  if (index() == 0) return S_FALSE;
  // Any non-zero gain counts as on.
  return WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
}

HRESULT CUa27::SetBlackLevel(int32_t level) {
  return WriteSonyI2C(this, 0x3042, BlackLevel294a(uint16_t(level), PlbIsHighDepth()));
}

HRESULT CUa27::GetTemperature(int16_t* temperature) { return ReadBoardTenths(*this, temperature); }

HRESULT CUa27::SetRealtime(uint8_t mode) { return SetDdrRealtimeB600(Port(), mode); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CUa27::AlignRoi(const RoiRect& rect) {
  // The limits are those of the current index, so a region has to be aligned again after an index
  // change.
  const OstrelResolution& r = IndexSize();
  return AlignRoi492a(rect, int32_t(r.width), int32_t(r.height));
}

// All zero, or a region outside the frame: the whole frame of the index; x from the left.
void CUa27::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  // Edges become a size and a start: {8, 4, 648, 484} opens 640 x 480 at 8, 4.
  WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), uint32_t(g.top));
}

}  // namespace ostrel::models::uncooled_a
