/*
 * Turns exposure, gain, speed and window settings into register lists for a sensor behind the
 * C2630 chip, and drives the camera with them. Free functions do the arithmetic; CModel123B sends
 * the results. Its start and its region change take the same path: chip programme, wait for the
 * chip id, PLL table, setup table, window, closing control words. The line length is the shared
 * state: the window stores it, and the exposure divides by it and may lengthen it. A window must
 * therefore be written before an exposure, and it ends by setting the speed again.
 */
#include "models/common/model_123b.h"

#include <algorithm>

#include "base/usb/c2630_protocol.h"
#include "models/common/c2630_sensor_window.h"
#include "models/common/frame_row_named.h"
#include "models/common/gain_to_code.h"
#include "models/common/held_register_list.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

// The line count goes to the 16-bit register 0x3012; longer exposures stretch the line instead.
constexpr uint32_t kMaxLines2C01 = 0xFFFF;
constexpr C2630RoiRule kRoiRule2C01 = {.grid = 8, .min_width = 192, .min_height = 32};
// Firmware below this revision wants 50 ms after the close.
constexpr uint16_t kCloseWaitBelowRevision2C01 = 2;
constexpr uint32_t kCloseWait2C01Ms = 50;

// The older interface chip's programme; this sensor takes 0 at 0x275A.
const OlderBridgeProgramme kBridge2C01 = OlderBridgeProgrammeOf(0);

// Register and value pairs, ended by a 30 ms pause marked 0xFFFF. The multiplier 0x0020 at 0x0306
// is provisional: the speed set at the end of the window replaces it.
constexpr uint16_t kPll2C01[] = {0x0100, 0x0000, 0x0104, 0x0100, 0x0300, 0x0004, 0x0302, 0x0001, 0x0308,
                                 0x0008, 0x030A, 0x0001, 0x0304, 0x0004, 0x0306, 0x0020, 0x0104, 0x0000,
                                 0xFFFF, 30};
constexpr uint16_t kSetup2C01[] = {0x316C, 0x0429, 0x3174, 0x8000, 0x3E40, 0xDC05, 0x3E42, 0x6E22,
                                   0x3E44, 0xDC22, 0x3E46, 0xFF00, 0x3ED4, 0xF998, 0x3ED6, 0x9789,
                                   0x3EDE, 0xE424, 0x3EE0, 0xA43F, 0x3EE2, 0xA4B7, 0x3EEC, 0x1C21,
                                   0x31AE, 0x0301, 0x301A, 0x0010, 0x3064, 0x0805, 0x301E, 0x00A8};
// Counted in pairs: a dropped word would turn the values after it into register addresses.
static_assert(std::size(kPll2C01) == 2 * 10 && std::size(kSetup2C01) == 2 * 16);

// The exposure's factor and the PLL multiplier by speed level.
constexpr uint32_t kLineFactor2C01[] = {45, 60, 72, 84};
// The exposure factor is 1.5 times this multiplier at each level (45 for 30, 84 for 56), so the
// two tables must change together or exposure times drift with the speed.
constexpr uint16_t kMultiplier2C01[] = {30, 40, 48, 56};

// The window by resolution index (index 0 for any other).
struct WindowColumn2C01 {
  SensorWindowRule sensor;
  uint16_t crop;
  uint16_t t[5];
};
// The third and fifth timing values are the second and fourth plus 16, as in 100 and 116 or 12000
// and 12016.
constexpr WindowColumn2C01 kWindow2C01[] = {
    {{8, 1, 92, 4, 1, 256, 577, 0}, 4, {100, 100, 116, 12000, 12016}},
    {{4, 2, 46, 2, 3, 226, 707, 0x400}, 2, {50, 50, 66, 6000, 6016}},
    {{4, 4, 23, 1, 7, 214, 967, 0x400}, 2, {20, 20, 36, 3000, 3016}},
};
constexpr LineTable2C01 kLines123B = {{{3900, 3900, 8600}, {2200, 2200, 4200}, {2040, 1200, 2040}}};

// The chip-id wait: 0x3000 at once and every 50 ms after.
constexpr OpenForm ChipIdWait2C01(bool logged) { return SensorIdWait2630(0x3000, 0, 50, logged); }

}  // namespace

// ---- Arithmetic ----------------------------------------------------------------------

Exposure2C01 ExposureOf2C01(uint32_t time_us, uint32_t line_length, uint16_t level) {
  // A zero line length returns here, before the division, with the line count left at its default.
  Exposure2C01 e{.line_length = line_length};
  if (line_length == 0) return e;
  const uint64_t k = kLineFactor2C01[std::min<size_t>(level, std::size(kLineFactor2C01) - 1)];
  // Worked in 64 bits, since 100 s at factor 45 is already 4500000000, past 32 bits. Half a line
  // is added to round to nearest.
  const uint64_t lines = (uint64_t(time_us) * k + line_length / 2) / line_length;
  if (lines > 0xFFFFFFFFull) return e;
  e.lines = uint32_t(lines);
  uint32_t length = line_length;
  // Each pass halves the lines and doubles their length, keeping the time nearly the same. For 10
  // s at level 0 and length 3900, 115385 lines become 57692 of length 7800.
  while (e.lines > kMaxLines2C01) {
    e.lines >>= 1;
    length <<= 1;
  }
  e.line_changed = length != line_length;
  e.line_length = length;
  return e;
}

std::array<uint16_t, 12> GainRows2C01(uint16_t gain_percent) {
  const uint32_t g = gain_percent;
  // The first and last pairs open and close the register hold, so the four colour gains change
  // together. A gain of 300 gives 300, 345, 474 and 300 % before conversion to codes.
  return {0x0104, 0x0100,
          0x3056, GainToCode(uint16_t(g)),
          0x3058, GainToCode(uint16_t(g * 115 / 100)),
          0x305A, GainToCode(uint16_t(g * 158 / 100)),
          0x305C, GainToCode(uint16_t(g)),
          0x0104, 0x0000};
}

// 0 means no multiplier for this level, and WriteSpeed2C01 then leaves 0x0306 as it is. The
// exposure factor instead takes its last entry for such a level.
uint16_t MultiplierOf2C01(uint16_t level) { return level < std::size(kMultiplier2C01) ? kMultiplier2C01[level] : 0; }

uint32_t LineLengthOf2C01(const LineTable2C01& lines, uint8_t index, bool bin_skip, bool usb3) {
  // On USB 2 the bin/skip mode does not matter.
  const Lines2C01& l = lines[index < lines.size() ? index : 0];
  return !usb3 ? l.usb2 : (bin_skip ? l.usb3_bin_skip : l.usb3);
}

Window2C01 WindowOf2C01(const LineTable2C01& lines, uint8_t index, uint16_t w, uint16_t h, uint16_t x, uint16_t y,
                        bool usb3, bool bin_skip) {
  const WindowColumn2C01& c = kWindow2C01[index == 1 || index == 2 ? index : 0];
  Window2C01 v{SensorWindowOf(c.sensor, w, h, x, y, bin_skip), 0, {}};
  // The length comes from the table and not from the width, so a narrow region keeps the line
  // length of its resolution. It must not be less than x_size, or the 16-bit blank below wraps.
  v.line_length = LineLengthOf2C01(lines, index, bin_skip, usb3);
  v.timing = {.width = w,
              .h_crop = c.crop,
              .height = h,
              .v_crop = c.crop,
              .line_length = uint16_t(v.line_length),
              .h_blank = uint16_t(v.line_length - v.x_size),
              .frame_length = v.frame_length,
              .v_blank = uint16_t(v.frame_length - v.y_size),
              .t = {c.t[0], c.t[1], c.t[2], c.t[3], c.t[4]}};
  return v;
}

std::array<uint16_t, 26> WindowRows2C01(const Window2C01& w) {
  // The first 12 pairs run from hold to release and the 13th is the control word. WriteWindow
  // splits the list at word 24, so a new row has to go inside the hold and move that split.
  return {0x0104, 0x0100,    0x300C, uint16_t(w.line_length), 0x0344, w.x_start, 0x0348, w.x_end,
          0x0346, w.y_start, 0x034A, w.y_end,                 0x034C, w.x_size,  0x034E, w.y_size,
          0x3040, w.read_mode, 0x300A, w.frame_length,        0x3170, 0x0071,    0x0104, 0x0000,
          0x301A, 0x10DE};
}

HRESULT WriteExposure2C01(CCmos& sensor, std::atomic<uint32_t>& line, uint32_t time_us, uint16_t level) {
  const Exposure2C01 e = ExposureOf2C01(time_us, line.load(std::memory_order_relaxed), level);
  if (e.line_changed) {
    // The stretched length is stored and sent before the lines that are counted in it. It stays
    // for later exposures until a window stores the table's length again.
    line.store(e.line_length, std::memory_order_relaxed);
    (void)sensor.CmosRegWrite(0x300C, uint16_t(e.line_length));
  }
  return sensor.CmosRegWrite(0x3012, uint16_t(e.lines));
}

HRESULT WriteSpeed2C01(CCmos& sensor, uint16_t level) {
  HRESULT hr = sensor.CmosRegWrite(0x0100, 0x0001);
  if (const uint16_t multiplier = MultiplierOf2C01(level); multiplier != 0) {
    const HRESULT m = sensor.CmosRegWrite(0x0306, multiplier);
    if (SUCCEEDED(hr)) hr = m;
  }
  // Sent even after a failure above, so the change opened by 0x0001 is closed in any case. The
  // first failure is the one answered.
  const HRESULT on = sensor.CmosRegWrite(0x0100, 0x0101);
  return FAILED(hr) ? hr : on;
}

std::span<const uint16_t> PllTable2C01() { return kPll2C01; }
std::span<const uint16_t> SetupTable2C01() { return kSetup2C01; }
std::span<const uint16_t> BridgeTable2C01() { return kBridge2C01; }

// ---- Row -----------------------------------------------------------------------------

const Row2C01& RowCModel123B() {
  static const Row2C01 row{
      .c2630 = {FrameRowNamed("CModel123B"), {{{3664, 2748}, {1832, 1374}, {912, 686}}}, true, kRoiRule2C01},
      .lines = kLines123B};
  return row;
}

// ---- Driver --------------------------------------------------------------------------

CModel123B::CModel123B(const Row2C01& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : C2630SensorDriver(row.c2630, model, config, path), m_sensor_row(row) {
  if (row.raw8_curve != nullptr) {
    // The pipeline made later takes the curve from here, one that exists already is given it now.
    PlBase::m_linear8 = row.raw8_curve;
    if (const PipelineRef p = PlBase::pipeline8()) (void)PL_SetLinear(p, row.raw8_curve, nullptr);
  }
}

CModel123B::~CModel123B() = default;

void CModel123B::CloseUSB() {
  // Read before the close, while the device is still open.
  const uint16_t firmware = revision();
  C2630::CloseUSB();
  if (firmware < kCloseWaitBelowRevision2C01) win::SleepMs(kCloseWait2C01Ms);
}

HRESULT CModel123B::InitSensor() {
  HRESULT hr = BeginStartup(kBridge2C01, ChipIdWait2C01(true), kChipId2C01);
  if (FAILED(hr)) return hr;
  const Resolution2630 r = Current();
  // A failure in either table ends the start, but the window's result is ignored and the closing
  // words still go out.
  hr = WriteSensor(kPll2C01);
  if (SUCCEEDED(hr)) hr = WriteSensor(kSetup2C01);
  if (FAILED(hr)) return hr;
  (void)WriteWindow(r.width, r.height, 0, 0);
  hr = CmosRegWrite(0x301D, 0x0100);
  if (FAILED(hr)) return hr;
  // Register 0x301A gets 0x0010 in the setup table, 0x10DE after the window and 0x50DC here. The
  // last value has to stay, so this write comes last.
  return CmosRegWrite(0x301A, 0x50DC);
}

HRESULT CModel123B::WriteWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  const Window2C01 v = WindowOf2C01(m_sensor_row.lines, m_resolution, w, h, x, y, usb3(), m_skip.load() != 0);
  // Stores the unstretched length, which drops what a long exposure had made of it.
  m_line_length.store(v.line_length, std::memory_order_relaxed);
  const std::array<uint16_t, 26> rows = WindowRows2C01(v);
  // Twelve pairs in the hold, then the control word (not after a failed row).
  if (SUCCEEDED(WriteHeldList(*this, std::span(rows).first(24)))) (void)CmosRegWrite(rows[24], rows[25]);
  (void)WriteBridgeTiming(*this, v.timing, /*masked=*/false);
  // Forced, because the PLL table has overwritten the multiplier although the level is unchanged.
  // The caller learns of this result alone.
  return PlBase::SetSpeed(m_speed, true);
}

HRESULT CModel123B::ApplyRoi(const RoiRect& rect) {
  const C2630Region g = RegionOf(rect);
  // One flag of the row decides both whether a missing id is logged and whether the gain is sent
  // again after it.
  const bool closes = m_sensor_row.region_closes_without_id;
  OpenForm wait = ChipIdWait2C01(closes);
  wait.tag = "ApplyRoi";
  const HRESULT id = BeginRegion(g, kBridge2C01, wait, kChipId2C01);
  if (FAILED(id)) {
    // Nothing programmed; legacy step 3 lets the stream the head held go on, after the
    // gain again where the row runs the closing steps.
    if (closes) (void)CallExpoProcGain();
    (void)bLegacyInit(3);
    return id;
  }
  (void)WriteSensor(kPll2C01);
  (void)WriteSensor(kSetup2C01);
  (void)WriteWindow(g.width, g.height, g.x, g.y);
  (void)CmosRegWrite(0x301D, 0x0100);
  (void)CmosRegWrite(0x301A, 0x50DC);
  (void)CallExpoProcGain();
  // The writes above do not stop at a failure, so this step is reached and the held stream goes
  // on.
  return bLegacyInit(3);
}

// ---- Settings ------------------------------------------------------------------------

HRESULT CModel123B::SetExpoTimeInternal(uint32_t time) {
  return WriteExposure2C01(*this, m_line_length, time, m_speed);
}

HRESULT CModel123B::SetExpoGainInternal(uint16_t gain) {
  // The floor applies where the row asks for it; otherwise the gain goes through unchanged.
  return WriteHeldList(*this, GainRows2C01(m_sensor_row.gain_floor ? uint16_t(GainFloor(gain)) : gain));
}

HRESULT CModel123B::SetSpeedInternal(uint16_t level, bool /*force*/) { return WriteSpeed2C01(*this, level); }

}  // namespace ostrel::models::cmos_a
