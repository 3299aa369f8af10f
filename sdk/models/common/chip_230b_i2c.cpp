/*
 * Drives one 3072 x 2048 camera model whose sensor takes register and value pairs while the camera
 * board takes single words. Free functions turn exposure, gain, window and focus requests into
 * register values without touching hardware, and CUa18 sends the results. Start, stop and still
 * switch are step lists run by RunSteps, which calls back into CUa18::Body and CUa18::Source for
 * what a table cannot hold. Index, window size, line length and speed level are shared state: a
 * window or depth change ends in SetSpeed, and the exposure is computed from the stored line
 * length and window height.
 */
#include "models/common/chip_230b_i2c.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/open_forms.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {

namespace {


// Bodies of the step lists.
constexpr uint16_t kBodySensorStart230b = 1;  // the 88-pair sensor table
// Body() tells the bodies apart by these ids, so they must differ from each other and from
// kBodyModeSetUp230b, which is 3.
constexpr uint16_t kBodySensorMode230b = 2;   // the 12-pair sensor table

constexpr Step I2cWrite230b(uint16_t reg, uint16_t value, OnFail fail) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .fail = fail};
}
// The kind is kWrite, not kSonyI2c, so the step is no sensor pair despite the name. It carries a
// source id in place of a value, because index and depth are known only when the list runs.
constexpr Step SourcedI2c230b(uint16_t reg, uint8_t src, OnFail fail) {
  return {.kind = StepKind::kWrite, .reg = reg, .src = src, .fail = fail};
}

// Register and value alternate, so 24 words make 12 pairs. 0x3059 stands in the list twice, both
// times with 0.
constexpr uint16_t kSensorModeUa18[] = {0x3004, 0x00, 0x3059, 0x00, 0x3066, 0x06, 0x301B, 0x1E,
                                    0x3015, 0x00, 0x3016, 0x00, 0x300D, 0x00, 0x3059, 0x00,
                                    0x300E, 0x00, 0x300F, 0x01, 0x3010, 0x00, 0x3101, 0x30};
static_assert(std::size(kSensorModeUa18) == 2 * 12);

// The stream word 0xFFFF comes only after the sensor tables, the depth word and the index's window
// have gone out, so the first frames already have the right size and depth. 0x3000 is raised to 6
// and dropped to 0 with a wait between.
constexpr Step kStartUa18[] = {step::Wait(50),
                           I2cWrite230b(0x3009, 1, OnFail::kIgnore),
                           step::Wait(20),
                           SourcedI2c230b(0x2000, step_src::kResolution, OnFail::kIgnore),
                           step::Wait(10),
                           step::Body(kBodySensorStart230b, OnFail::kReturn),
                           SourcedI2c230b(0x0200, step_src::kDepth, OnFail::kReturn),
                           step::Body(kBodySensorMode230b, OnFail::kReturn),
                           step::Body(kBodyModeSetUp230b, OnFail::kIgnore),
                           I2cWrite230b(0x3000, 6, OnFail::kIgnore),
                           step::Wait(5),
                           I2cWrite230b(0x3000, 0, OnFail::kIgnore),
                           step::Wait(25),
                           step::Write(kStream230bI2c, 0, OnFail::kReturn),
                           step::Write(kStream230bI2c, 0xFFFF, OnFail::kReturn),
                           // The accessories' start words; the last one is answered.
                           step::Write(0xC600, 2, OnFail::kIgnore),
                           step::Write(0xB800, 1, OnFail::kIgnore),
                           step::Write(0xE000, 1, OnFail::kIgnore),
                           step::Write(0xC000, 0, OnFail::kIgnore),
                           step::Write(0xC000, 1, OnFail::kIgnore),
                           step::Write(0xEE00, 1, OnFail::kKeep)};

// 68 bytes after the pixels: the frame counter 20 and the tick count 12 bytes before the
// end, 100 ticks a microsecond.
constexpr VersionedTrailer kTrailerUa18[] = {{0, TrailerFromEnd(68, 100.0)}};

}  // namespace

// A reference to uncooled_b's form, not a copy. The row below points at the same object, so a
// change to that form changes this camera's open too.
const OpenForm& kOpenUsb230bFpga = uncooled_b::kOpenUsb485A;

const Row230bI2c kUa18{
    .frame = UncooledFrameRow("Ua18", 0x136E, 0, kChipId230b, &uncooled_b::kOpenUsb485A, kTrailerUa18)};

// ---- Arithmetic ---------------------------------------------------------------------------

ShutterTiming Exposure230bI2c(uint32_t time_us, uint32_t line_length, uint8_t index, uint32_t height) {
  // The frame's shortest length in lines. The binned index counts two sensor lines for each output
  // row, so 1024 binned rows and 2048 full rows both give 2108.
  const uint64_t base = uint64_t(height & 0xFFFF) * (index == 1 ? 2 : 1) + 60;
  return ShutterCountBackRounded(time_us, kLineClock230bI2c, line_length, uint32_t(base), 8);
}

HwList ShutterList230bI2c(uint32_t shutter) {
  HwList l;
  // The three value writes sit between 0x3007 = 1 and 0x3007 = 0 and must stay there in this
  // order. Bits above the 17th are dropped: 0x12345 goes out as 0x45, 0x23 and 1.
  l.Fpga(0x3007, 1).Fpga(0x3034, shutter & 0xFF).Fpga(0x3035, (shutter >> 8) & 0xFF);
  return l.Fpga(0x3036, (shutter >> 16) & 1).Fpga(0x3007, 0);
}

HwList GainList230bI2c(uint32_t gain_percent) {
  // The code is in tenths of a decibel and 9 bits of it are sent, low byte first. A gain of 1000
  // percent is 20 dB, so code 200.
  const uint16_t code = GainCodeOf(kTenthDb0142Gain, gain_percent);
  HwList l;
  return l.Fpga(0x3007, 1).Fpga(0x301F, code & 0xFF).Fpga(0x3020, (code >> 8) & 1).Fpga(0x3007, 0);
}

Packing230b LinePacking230b(uint32_t width, uint32_t height, bool deep, uint32_t unit_shift) {
  // Deep samples take twice the bytes, so the unit halves in pixels and the same width yields
  // twice as many units.
  const uint32_t shift = deep ? unit_shift - 1 : unit_shift;
  // r is what is left over after whole blocks of 64 units, k the number of whole blocks. 1536
  // pixels at 8 bits are 96 units: k = 1, r = 32, packed as 0x2001.
  const uint32_t r = (width >> shift) & 0x3F;
  const uint32_t k = width >> (shift + 6);
  // A partly filled block still costs a whole one on each line, so 1536 x 1024 takes 2 x 1024 =
  // 2048. The count is split over two words because it can pass 16 bits.
  const uint32_t words = (r != 0 ? k + 1 : k) * height;
  return {uint16_t(r * 256 + k), uint16_t(words), uint16_t(words >> 16)};
}

uint32_t LineLength230bI2c(uint16_t level, bool usb3, uint8_t index, bool deep) {
  // [level]: USB 3, USB 2 full frame, USB 2 binned.
  constexpr uint16_t kLines[3][3] = {{1020, 10000, 2560}, {516, 5000, 1248}, {340, 3000, 748}};
  // A level past the table falls back to 1020 whatever the link or index. USB 3 ignores the index;
  // USB 2 has a shorter line for the binned frame.
  const uint32_t l = level > 2 ? kInitialLine230bI2c : kLines[level][usb3 ? 0 : index == 1 ? 2 : 1];
  return deep ? 2 * l : l;
}

HwList SensorWindow230bI2c(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index) {
  const uint32_t f = index == 1 ? 2 : 1;
  // Coordinates arrive in output pixels and are doubled to sensor pixels when binned; the margins
  // of 32 and 16 are added after that. Binned 176 x 160 at (16, 10) gives x0 = 32, y0 = 4076, ws =
  // 384, hs = 336.
  const uint32_t x0 = f * x, y0 = 4096 - f * y, ws = f * w + 32, hs = f * h + 16;
  HwList l;
  l.Fpga(0x31A5, 1).Fpga(0x31A4, 1);
  l.Fpga(0x319C, x0 & 0xFF).Fpga(0x319D, (x0 >> 8) & 0xFF);
  l.Fpga(0x31A0, y0 & 0xFF).Fpga(0x31A1, (y0 >> 8) & 0xFF);
  l.Fpga(0x319E, ws & 0xFF).Fpga(0x319F, (ws >> 8) & 0xFF);
  return l.Fpga(0x31A2, hs & 0xFF).Fpga(0x31A3, (hs >> 8) & 0xFF);
}

HwList CameraWindow230bI2c(uint32_t w, uint32_t h, uint8_t index) {
  HwList l;
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, 0).Fpga(0xA800, index == 0 ? 20 : 10);
}

RoiRect AlignRoi230bI2c(const RoiRect& rect, uint8_t index) {
  // The region is in pixels of the index's own frame, so limits and frame size both follow the
  // index.
  const bool binned = index == 1;
  return AlignRegion(rect,
                     {.column_step = 16, .row_step = 2, .min_width = binned ? 176 : 368, .min_height = binned ? 160 : 320},
                     binned ? 1536 : 3072, binned ? 1024 : 2048);
}

// The distance field stops at kFocusLongestMove steps: 1024 steps or more would reach
// bit 15, the direction, and turn a long move into a short one the other way. The
// target word still names where the motor is to end.
FocusMove230b FocusMoveOf230b(int32_t current, int32_t target, uint16_t sense) {
  // The cap must come before the multiplication by 32: 1023 x 32 = 0x7FE0 is the largest count
  // that leaves bit 15 free.
  const uint32_t distance = std::min<uint32_t>(uint32_t(std::abs(current - target)), kFocusLongestMove);
  FocusMove230b m;
  // Sense 1 sets the direction word for moves up and sense 2 for moves down; any other sense
  // leaves it 0. Equal positions count as up.
  m.direction = (sense == 1 && current <= target) || (sense == 2 && current > target);
  // From 50 to 100: 50 x 32 = 0x0640, plus bit 15 for the upward move, gives 0x8640.
  m.steps = uint16_t(distance * 32 + (current > target ? 0 : 0x8000));
  m.target = uint16_t(target * 32);
  return m;
}

// ---- Driver -------------------------------------------------------------------------------

CUa18::CUa18(const Row230bI2c& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa18>(row.frame, model, config, path) {}

CUa18::~CUa18() = default;

// The index's entry of the resolution table (an index past the table reads the full
// frame's).
const OstrelResolution& CUa18::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[index() < std::size(res) ? index() : 0];
}

// Answers the depth word of the start list; any other source id gives 0.
uint32_t CUa18::Source(uint8_t src) { return src == step_src::kDepth && PlbIsHighDepth() ? 1 : 0; }

HRESULT CUa18::Body(const Step& step) {
  switch (step.id) {
    // The list writer is given the number of words, two for each pair, not the number of pairs.
    case kBodySensorStart230b: return WriteSonyI2CList(this, kSensorStartUa18.data(), uint32_t(kSensorStartUa18.size()));
    case kBodySensorMode230b: return WriteSonyI2CList(this, kSensorModeUa18, uint32_t(std::size(kSensorModeUa18)));
    case kBodyModeSetUp230b: return SetUpMode();
    default: return E_NOTIMPL;
  }
}

HRESULT CUa18::InitSensor() { return RunSteps(*this, *this, kStartUa18); }

void CUa18::ShutdownCamera() { (void)RunSteps(*this, *this, kStopUa18); }

HRESULT CUa18::StartSensor() { return S_OK; }

HRESULT CUa18::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // The index must be stored before the list runs: SetUpMode, IndexSize and the window code read
  // it back through index().
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, kStillUa18);
}

HRESULT CUa18::SetUpMode() {
  // An index above 1 writes no binning switch, and WriteWindow then sends no window either.
  if (index() == 0) {
    (void)WriteRegister(this, 0xAA00, 0);
  } else if (index() == 1) {
    (void)WriteRegister(this, 0xAA00, 1);
    (void)WriteRegister(this, 0xAC00, 1);
  }
  // Read after the switches, for the whole frame of the index now in force.
  const OstrelResolution& r = IndexSize();
  (void)WriteWindow(r.width, r.height, 0, 0);
  // The writes above are best effort, so this body reports success even when one of them failed.
  return S_OK;
}

// ---- Window, speed, depth -----------------------------------------------------------------

HRESULT CUa18::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  // Stored before SetSpeed, because SetSpeedInternal works out the line packing from these members
  // and the exposure uses the height.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  if (index() <= 1) {
    (void)SendSensorPairs(SensorWindow230bI2c(w, h, x, y, index()));
    (void)SendPairs(CameraWindow230bI2c(w, h, index()));
  }
  // Forced, since the level is unchanged but the packing and line length depend on the new window
  // and index.
  return SetSpeed(m_speed, true);
}

HRESULT CUa18::SetSpeedInternal(uint16_t level, bool /*force*/) {
  // Read once, so that packing and line length agree on the depth even if the format changes
  // meanwhile.
  const bool deep = PlbIsHighDepth();
  const Packing230b p = LinePacking230b(window_width(), window_height(), deep);
  (void)WriteRegister(this, 0x5C00, p.r_k);
  (void)WriteRegister(this, 0x5E00, p.words);
  const uint32_t l = LineLength230bI2c(level, Usb3(), index(), deep);
  // Kept for the next exposure, which turns microseconds into lines with it. The longest, 10000
  // doubled for deep samples, still fits the 16-bit register.
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The deep flag is not looked at: the pipeline has switched the format already.
void CUa18::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
  (void)DdrFlush();
  win::SleepMs(5);
}

// ---- Exposure, gain ---------------------------------------------------------------------

HRESULT CUa18::SetExpoTimeInternal(uint32_t time) {
  const ShutterTiming x = Exposure230bI2c(time, line_length(), index(), window_height());
  const HRESULT hr = SendSensorPairs(ShutterList230bI2c(x.shutter));
  // A failed shutter write leaves the old frame length in place. Otherwise the length follows as
  // two words, high first: 2 s at line length 1020 needs 84714 lines, sent as 1 and 0x4AEA.
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x4000, uint16_t(x.frame >> 16));
  return WriteRegister(this, 0x5000, uint16_t(x.frame & 0xFFFF));
}

HRESULT CUa18::SetExpoGainInternal(uint16_t gain) { return SendSensorPairs(GainList230bI2c(gain)); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CUa18::AlignRoi(const RoiRect& rect) { return AlignRoi230bI2c(rect, index()); }

// All zero, or a region outside the index's frame: the whole frame.
void CUa18::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Accessories --------------------------------------------------------------------------

HRESULT CUa18::GetTemperature(int16_t* temperature) { return ReadBoardTenths(*this, temperature); }

HRESULT CUa18::SetLightSource(int32_t level) {
  // Off needs the switch alone. For any other level the intensity goes out first, so the light
  // comes on at the new value.
  if (level == 0) return WriteRegister(this, 0xB900, 0);
  (void)WriteRegister(this, 0xBA00, uint16_t(level * 10));
  return WriteRegister(this, 0xB900, 1);
}

HRESULT CUa18::SetFocusPos(int32_t target) {
  // Checked before any arithmetic or request: 2048 x 32 would no longer fit the 16-bit target
  // word.
  if (target < 0 || target >= kFocusSteps230b) return E_INVALIDARG;
  uint16_t word = 0;
  HRESULT hr = ReadRegister(this, 0xBE00, &word);
  if (FAILED(hr)) {
    OSTREL_TRACE_ERROR("%s: focus position unreadable, 0x%08x", "SetFocusPos", unsigned(hr));
    return hr;
  }
  // The camera reports 32 counts a step, so the shift by 5 gives whole steps.
  const int32_t current = word >> 5;
  (void)WriteRegister(this, 0xE000, 0);
  (void)WriteRegister(this, 0xD000, 0);
  // Stays 0 if the read below fails, which makes FocusMoveOf230b leave the direction word at 0.
  uint16_t sense = 0;
  (void)ReadRegister(this, 0xCA00, &sense);
  const FocusMove230b move = FocusMoveOf230b(current, target, sense);
  if (move.direction) (void)WriteRegister(this, 0xD000, 1);
  (void)WriteRegister(this, 0xC800, move.steps);
  (void)WriteRegister(this, 0xC000, 0);
  (void)WriteRegister(this, 0xC000, 1);
  return WriteRegister(this, 0xBD00, move.target);
}

HRESULT CUa18::GetFocusPos(int32_t* position) {
  if (position == nullptr) return E_POINTER;
  uint16_t word = 0;
  const HRESULT hr = ReadRegister(this, 0xBE00, &word);
  // A failed read leaves the caller's value untouched.
  if (FAILED(hr)) return hr;
  *position = word >> 5;
  return S_OK;
}

}  // namespace ostrel::models::uncooled_a
