#include "models/common/model_120f.h"

#include <algorithm>

#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "pipeline/pipeline.h"

namespace ostrel::models::cmos_a {

namespace {

constexpr SensorOutput kOutputs120F[] = {{2592, 1944}, {1280, 960}, {640, 480}};

constexpr uint16_t kReset120F[2 * kResetPairs120F] = {
    0x000D, 0x0001, kSleepMarker, 10, 0x000D, 0x0000, kSleepMarker, 50, 0x000A, 0x8000, 0x0010, 0x0051, 0x0011,
    0x4001, 0x0012, 0x0007, kSleepMarker, 30, 0x0010, 0x0053, kSleepMarker, 10, 0x0049, 0x0000, 0x0020, 0x4040};

// Exposure factors and clock multipliers by speed level 0-6 (higher levels take the last).
constexpr uint16_t kFactorUsb3_120F[] = {78, 81, 84, 87, 90, 93, 96};
constexpr uint16_t kFactorUsb2_120F[] = {30, 33, 36, 39, 42, 45, 48};
constexpr uint16_t kClockUsb3_120F[] = {54, 56, 56, 58, 60, 62, 64};
constexpr uint16_t kClockUsb2_120F[] = {20, 22, 24, 26, 28, 30, 32};
// The exposure register pair holds 20 bits.
constexpr uint64_t kMaxLines120F = 0xFFFFF;

// The factor of `level` in a table of seven; the USB 2 values doubled outside index 0.
uint32_t ByLevel120F(const uint16_t (&usb3_table)[7], const uint16_t (&usb2_table)[7], uint16_t level, bool usb3,
                     uint8_t index) {
  const size_t at = std::min<size_t>(level, 6);
  if (usb3) return usb3_table[at];
  return index == 0 ? usb2_table[at] : 2u * usb2_table[at];
}

// The window by index: 0x01 = scale x y + first_row, 0x02 = scale x x + first_column,
// 0x03 = scale x h + rows_extra, 0x04 = scale x w + columns_extra; the line length w +
// line_extra; a pair of values where the bin/skip mode chooses ({binned, skipped}).
struct WindowForm120F {
  uint16_t scale;
  uint16_t first_row, first_column, rows_extra, columns_extra;
  uint16_t reg05[2];
  uint16_t reg22[2];
  uint16_t line_extra[2];
  uint16_t h_crop, v_crop;
  uint16_t h_blank[2];
  uint16_t frame_extra;
  uint16_t t[5];
};
constexpr uint16_t kVBlank120F = 16;
constexpr WindowForm120F kWindows120F[] = {
    {1, 50, 10, 7, 15, {450, 450}, {0, 0}, {916, 916}, 6, 4, {900, 900}, 24, {3, 320, 336, 16384, 16400}},
    {2, 54, 16, 23, 31, {1000, 1000}, {17, 1}, {2016, 2016}, 8, 6, {2000, 2000}, 28, {3, 768, 784, 16384, 16400}},
    {4, 54, 16, 23, 31, {1600, 600}, {51, 3}, {3208, 1208}, 4, 2, {3200, 1200}, 22, {3, 320, 336, 16384, 16400}},
};


constexpr uint8_t kRaw120F[256] = {
    0, 0, 1, 1, 2, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
    28, 29, 31, 32, 33, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 51, 52, 53, 54, 56, 57,
    58, 59, 60, 61, 62, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 80, 81, 82, 83,
    84, 85, 87, 88, 89, 90, 91, 92, 93, 94, 94, 95, 96, 97, 98, 99, 100, 101, 102, 102, 103, 104, 105, 106,
    107, 108, 109, 109, 110, 111, 112, 113, 114, 115, 116, 118, 119, 120, 121, 122, 123, 125, 126, 127, 128,
    129, 130, 131, 133, 134, 135, 136, 137, 138, 140, 141, 142, 143, 144, 145, 146, 146, 147, 148, 149, 150,
    151, 151, 152, 153, 154, 155, 156, 156, 157, 158, 159, 160, 161, 162, 162, 163, 164, 165, 166, 167, 167,
    168, 169, 170, 171, 172, 172, 173, 174, 175, 176, 177, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186,
    187, 188, 189, 190, 191, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208,
    209, 210, 211, 212, 213, 214,
    // 216-255 map to themselves.
    216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236,
    237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255};
static_assert(kRaw120F[215] == 214 && kRaw120F[216] == 216 && kRaw120F[255] == 255);

}  // namespace

const OlderBridgeRow& Row120F() {
  static constexpr OlderBridgeRow kRow = {
      .label = "CModel120F", .outputs = kOutputs120F, .identity = {.reg = 0x0000, .byte = 0x18, .first_wait_ms = 0}};
  return kRow;
}

// ---- Arithmetic ----------------------------------------------------------------------

Exposure120F Exposure120FOf(uint32_t line_length, uint16_t level, bool usb3, uint8_t index, uint32_t time_us) {
  Exposure120F e;
  e.factor = ByLevel120F(kFactorUsb3_120F, kFactorUsb2_120F, level, usb3, index);
  if (line_length != 0) {
    const uint64_t lines = (uint64_t(time_us) * e.factor + line_length / 2) / line_length;
    // Past 20 bits the register pair would wrap to a short exposure: hold the longest.
    e.lines = uint32_t(std::min(lines, kMaxLines120F));
  }
  e.rows = {0x08, uint16_t((e.lines >> 16) & 0x0F), 0x09, uint16_t(e.lines & 0xFFFF)};
  return e;
}

std::array<uint16_t, 8> Gain120FOf(uint16_t percent, uint16_t halved_top) {
  const uint32_t g = uint32_t(GainFloor(percent));
  // x = g x 12 / 100: x itself from 8 to 63, halved up to `halved_top`, unity (12) outside.
  const SegmentGain law = HalvedAbove63(100, 12, 8, halved_top, 12);
  const auto code = [&law](uint32_t colour_gain) { return uint16_t(GainCodeOf(law, colour_gain) + 0x100); };
  return {0x2B, code(g), 0x2C, code(g * 141 / 100), 0x2D, code(g * 142 / 100), 0x2E, code(g)};
}

std::array<uint16_t, 10> Clock120FOf(uint16_t level, bool usb3, uint8_t index) {
  const uint32_t m = ByLevel120F(kClockUsb3_120F, kClockUsb2_120F, level, usb3, index);
  return {0x10, 0x0051, 0x11, uint16_t(m << 8 | 1), 0x12, 0x0007, kSleepMarker, 30, 0x10, 0x0053};
}

Window120F Window120FOf(uint8_t index, bool bin_skip, uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  const WindowForm120F& f = kWindows120F[std::min<size_t>(index, std::size(kWindows120F) - 1)];
  const size_t b = bin_skip ? 1 : 0;
  const uint16_t s = f.scale;
  Window120F win;
  win.rows = {0x01, uint16_t(s * y + f.first_row),
              0x02, uint16_t(s * x + f.first_column),
              0x03, uint16_t(s * h + f.rows_extra),
              0x04, uint16_t(s * w + f.columns_extra),
              0x05, f.reg05[b],
              0x06, 16,
              0x22, f.reg22[b],
              0x23, f.reg22[b]};
  win.line_length = uint16_t(w + f.line_extra[b]);
  win.timing = {.width = w,
                .h_crop = f.h_crop,
                .height = h,
                .v_crop = f.v_crop,
                .line_length = win.line_length,
                .h_blank = f.h_blank[b],
                .frame_length = uint16_t(h + f.frame_extra),
                .v_blank = kVBlank120F};
  std::copy_n(f.t, 5, win.timing.t);
  return win;
}

RoiRect AlignRoi120F(const RoiRect& rect, const SensorOutput& out) {
  // Edges left of or above the sensor count as its first column and row.
  const RoiRect in{std::max(rect.left, 0), std::max(rect.top, 0), std::max(rect.right, 0), std::max(rect.bottom, 0)};
  return AlignRegion(in, {.column_step = 8, .row_step = 2, .min_width = 80, .min_height = 32}, out.width,
                     out.height);
}

std::span<const uint16_t> ResetTable120F() { return kReset120F; }
std::span<const uint8_t, 256> RawTable120F() { return std::span<const uint8_t, 256>(kRaw120F); }

// ---- Driver --------------------------------------------------------------------------

CModel120F::CModel120F(const OlderBridgeRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : OlderBridgeCamera<CModel120F>(row, model, config, path), m_region_closes(row.region_closes_without_identity) {
  // The 8-bit pipeline maps every raw sample through the sensor's table: the pipeline
  // made later takes it from here, one that exists already is given it now. A caller's
  // own linear table replaces it.
  PlBase::m_linear8 = kRaw120F;
  if (const PipelineRef p = PlBase::pipeline8()) (void)PL_SetLinear(p, kRaw120F, nullptr);
}

CModel120F::~CModel120F() = default;

HRESULT CModel120F::SetExpoTimeInternal(uint32_t time) {
  return WriteRows(Exposure120FOf(line_length(), m_speed, Usb3(), index(), time).rows);
}

HRESULT CModel120F::SetExpoGainInternal(uint16_t gain) { return WriteRows(Gain120FOf(gain)); }

HRESULT CModel120F::SetSpeedInternal(uint16_t level, bool /*force*/) {
  return WriteRows(Clock120FOf(level, Usb3(), index()));
}

HRESULT CModel120F::SetBinSkipMode(int32_t /*mode*/) {
  m_roi_changed.store(1, std::memory_order_relaxed);
  return S_OK;
}

RoiRect CModel120F::AlignRoi(const RoiRect& rect) { return AlignRoi120F(rect, Output()); }

HRESULT CModel120F::WriteWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  const Window120F win = Window120FOf(index(), m_skip.load(std::memory_order_relaxed) != 0, w, h, x, y);
  HRESULT hr = WriteRows(win.rows);
  m_line_length.store(win.line_length, std::memory_order_relaxed);
  WriteTiming(win.timing);
  const HRESULT speed = PlBase::SetSpeed(m_speed, true);
  return FAILED(hr) ? hr : speed;
}

HRESULT CModel120F::InitSensor() {
  const SensorOutput o = Output();
  HRESULT hr = StartBridge(o);
  if (FAILED(hr)) return hr;
  hr = AwaitIdentity(TimeoutLine::kShort);
  if (FAILED(hr)) return hr;
  // A failed write ends the table; the window still goes out, and the first failure answers.
  hr = WriteRows(kReset120F);
  const HRESULT window = WriteWindow(o.width, o.height, 0, 0);
  return FAILED(hr) ? hr : FAILED(window) ? window : S_OK;
}

HRESULT CModel120F::ApplyRoi(const RoiRect& rect) {
  const SensorOutput o = Output();
  // All zero, empty or off the output: the whole output.
  const RoiRect r = RegionOrFrame(rect, o.width, o.height);
  const uint16_t w = uint16_t(r.right - r.left), h = uint16_t(r.bottom - r.top);
  RestartBridge({w, h});
  const bool found =
      SUCCEEDED(AwaitIdentity(m_region_closes ? TimeoutLine::kShort : TimeoutLine::kNone, "ApplyRoi"));
  if (!found && !m_region_closes) {
    // Nothing is programmed; the stream the restart held goes on.
    (void)bLegacyInit(3);
    return kSensorIdTimeout;
  }
  if (found) {
    // A failed table write ends the table; the window still goes out.
    (void)WriteRows(kReset120F);
    (void)WriteWindow(w, h, uint16_t(o.width - r.right), uint16_t(r.top));
  }
  // The closing steps: the restart held the stream.
  (void)PlBase::CallExpoProcGain();
  const HRESULT restart = CmosRegWrite(0x0B, 1);
  const HRESULT resume = bLegacyInit(3);
  if (!found) return kSensorIdTimeout;
  return FAILED(restart) ? restart : resume;
}

void CModel120F::WriteRoiRegisters(const RoiRect& rect) {
  m_roi_result.store(ApplyRoi(rect), std::memory_order_relaxed);
}

}  // namespace ostrel::models::cmos_a
