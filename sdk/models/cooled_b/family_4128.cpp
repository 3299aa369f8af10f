#include "models/cooled_b/family_4128.h"

#include <algorithm>
#include <vector>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/group_b_frame_rows.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

using cooled_a::A6Board;
using cooled_a::A6Readout;

// The all-pixel board's 12-byte footer: the tick count at its start, the frame counter
// after it, at 100 MHz.
constexpr VersionedTrailer kFooter12[] = {
    {0, {.length = 12, .from = FieldFrom::kBytesEnd, .counter_at = 4, .stamp_at = 12, .divisor = 100.0}}};
// The colour boards send no counter and no time stamp.
constexpr VersionedTrailer kNoFooter[] = {{0, {.length = 0, .decodes = false}}};

constexpr Size4128 kBinnedSizes[] = {{2048, 1080}, {1360, 720}};

}  // namespace

const Sensor4128Row kTB23{
    .frame = *FrameRowOf("TB23"),
    .board = BoardControlRowOf("TB23"),
    .form = A6Board::kMono,
    .sizes = {{8184, 5616}, {4128, 2808}, kBinnedSizes[0], kBinnedSizes[1]},
    .readouts = {A6Readout::kAll8176, A6Readout::kFull4128, A6Readout::kBinned2048, A6Readout::kBinned1360},
    .camera_mode = {1, 0, 2, 3},
    .camera_list = false,
    .sensor_lead_ms = 50,
    .gain_factor_mode0 = 0.04,
    .gain_limit = 0,
    .window = {{96, 176, 8, 5616, 0x20, 48, 16, 8, 4}, {48, 88, 4, 2808, 0x10, 32, 16, 2, 2}},
    .min_height = {1080, 64},
    .packing_three = true,
    .binned_above_3 = true,
    .stop_after_every_read = true,
    .trailer = kFooter12,
    .line_length = LineLength4128Mono};
const Sensor4128Row kTB34{
    .frame = *FrameRowOf("TB34"),
    .board = BoardControlRowOf("TB34"),
    .form = A6Board::kColor,
    .sizes = {{3704, 2778}, {4096, 2160}, kBinnedSizes[0], kBinnedSizes[1]},
    .readouts = {A6Readout::kFull3704, A6Readout::kFull4096, A6Readout::kBinned2048, A6Readout::kBinned1360},
    .camera_mode = {0, 1, 2, 3},
    .camera_list = true,
    .gain_limit = 160,
    .window = {{48, 136, 4, 2778, 0x10, 62, 46, 4, 10}, {48, 128, 4, 2160, 0x08, 24, 16, 4, 10}},
    .min_height = {1392, 1080},
    .trailer = kNoFooter,
    .line_length = LineLength4128Colour};
const Sensor4128Row kTB35{
    .frame = *FrameRowOf("TB35"),
    .board = BoardControlRowOf("TB35"),
    .form = A6Board::kColor,
    .sizes = {{4128, 2808}, {4096, 2160}, kBinnedSizes[0], kBinnedSizes[1]},
    .readouts = {A6Readout::kFull4128, A6Readout::kFull4096, A6Readout::kBinned2048, A6Readout::kBinned1360},
    .camera_mode = {0, 1, 2, 3},
    .camera_list = true,
    .gain_limit = 160,
    .window = {{48, 88, 4, 2808, 0x10, 32, 16, 2, 2}, {48, 128, 4, 2160, 0x10, 32, 16, 4, 10}},
    .min_height = {1392, 1080},
    .trailer = kNoFooter,
    .line_length = LineLength4128Colour};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength4128Mono(uint16_t level, uint8_t mode, bool deep, bool usb3) {
  // The group-A all-pixel board's table, whose all-pixel readout is its mode 1.
  const uint8_t a6_mode = mode == 0 ? 1 : mode == 1 ? 0 : std::min<uint8_t>(mode, 3);
  return cooled_a::A6LineLength(level, a6_mode, deep, usb3);
}

uint32_t LineLength4128Colour(uint16_t level, uint8_t mode, bool deep, bool usb3) {
  struct Line {
    uint16_t bits8, deep;
  };
  // [level][USB 3, USB 2][mode]
  constexpr Line kLines[3][2][4] = {
      {{{10000, 12000}, {10000, 12000}, {3280, 4000}, {1640, 2000}},
       {{20800, 41600}, {22400, 44800}, {4160, 8320}, {2520, 5040}}},
      {{{6600, 8000}, {7200, 8700}, {2000, 2400}, {1200, 1440}},
       {{15600, 31200}, {16800, 33600}, {3240, 6480}, {1680, 3360}}},
      {{{5300, 6000}, {6000, 7200}, {1640, 1980}, {820, 980}},
       {{10400, 20800}, {11200, 22400}, {2700, 5400}, {1200, 2400}}},
  };
  if (level > 2) return 736;
  const Line& l = kLines[level][usb3 ? 0 : 1][std::min<uint8_t>(mode, 3)];
  return deep ? l.deep : l.bits8;
}

cooled_a::A6FirstGain GainOf4128(const Sensor4128Row& row, uint8_t mode, uint32_t gain_percent,
                                 int32_t conversion_gain) {
  double x = GainFloor(gain_percent) * (mode == 0 ? row.gain_factor_mode0 : 0.01);
  if (conversion_gain != 0) x *= 2;
  const StagedInverseCode c = GainCodeOf(StagedInverseGain{.cap = row.gain_limit, .stages = 3}, x);
  return {c.code, c.stage};
}

Window4128 WindowOf4128(const Sensor4128Row& row, uint8_t mode, uint32_t w, uint32_t h, uint32_t c, uint32_t d) {
  Window4128 out;
  if (mode > 3 && !row.binned_above_3) return out;
  out.has_output = true;
  const uint32_t unit = row.column_unit;
  if (mode >= 2) {
    out.output[0] = uint16_t(w / unit), out.output[1] = uint16_t(h);
    out.output[2] = uint16_t(c / unit + 4), out.output[3] = uint16_t(d + 10);
    out.pack_width = row.binned_double_lines ? 2 * w : w;
    out.pack_height = row.binned_double_lines ? h / 2 : h;
    return out;
  }
  const Window4128Form& f = row.window[mode];
  HwList& s = out.sensor;
  s.Sensor(0x3034, 0).Sensor(0x3035, 1);
  s.SensorSplit(0x3036, c + f.x_add, 0x3F);
  s.SensorSplit(0x3038, w + c + f.y_add, 0x3F);
  s.Sensor(0x30DD, 1);
  s.SensorSplit(0x30E0, d / f.top_div, 0x3F);
  s.SensorSplit(0x30DE, uint32_t((int32_t(f.full_height) - int32_t(h)) / int32_t(f.top_div)), 0x3F);
  s.Sensor(0x30E2, 0).Sensor(0x312F, f.k);
  s.SensorSplit(0x3130, h + f.e1, 0x1F);
  s.SensorSplit(0x3132, h + f.e2, 0x1F);
  out.output[0] = uint16_t(w / unit), out.output[1] = uint16_t(h), out.output[2] = f.p, out.output[3] = f.q;
  out.pack_width = w, out.pack_height = h;
  return out;
}

RoiRect AlignRoiNoIo4128(const Sensor4128Row& row, uint8_t mode, const RoiRect& rect) {
  const Size4128 full = row.sizes[std::min<uint8_t>(mode, 3)];
  if (mode >= 2) {
    return AlignRegion(rect, {.column_step = 8, .row_step = 4, .snap_only = true}, int32_t(full.width),
                       int32_t(full.height));
  }
  return AlignRegion(rect, {.column_step = 24, .row_step = 4, .min_width = 120, .min_height = row.min_height[mode]},
                     int32_t(full.width), int32_t(full.height));
}

// ---- Driver -------------------------------------------------------------------------------

CTb4128::CTb4128(const Sensor4128Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, 0, model, config, path), m_row(row), m_window_h(row.sizes[0].height) {}

CTb4128::~CTb4128() = default;

// ---- Start, stop ---------------------------------------------------------------------

HRESULT CTb4128::InitSensor() {
  // In software trigger mode only a trigger's restart starts the sensor.
  if (m_trigger_mode.load(std::memory_order_relaxed) == 1 && m_trigger_init == 0) return S_OK;
  const bool deep = PlbIsHighDepth();
  const uint8_t mode = Mode();
  const uint16_t camera_mode = mode <= 3 ? m_row.camera_mode[mode] : mode;
  HRESULT hr = S_OK;
  if (m_row.camera_list) {
    const uint16_t list[] = {kSleepMarker, 50, 0xB400, 7, 0x2000, camera_mode, kSleepMarker, 10,
                             0x0200, uint16_t(deep ? 1 : 0), kSleepMarker, 50};
    if (FAILED(hr = WriteRegisterList(this, list, uint32_t(std::size(list))))) return hr;
  } else {
    win::SleepMs(50);
    if (FAILED(hr = WriteRegister(this, 0x2000, camera_mode))) return hr;
    win::SleepMs(10);
    (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  }
  HwList standby(kTargetSensor20);
  if (m_row.sensor_lead_ms != 0) standby.Wait(m_row.sensor_lead_ms);
  standby.Sensor(0x3000, 0x13).Sensor(0x3008, 0).Sensor(0x3019, 0).Sensor(0x3042, 0);
  standby.Sensor(0x3092, PlbGetCG() != 0 ? 1 : 0).Sensor(0x3033, 0x30).Sensor(0x303C, 0x01);
  if (FAILED(hr = SendSensorPairs(standby))) return hr;
  if (FAILED(hr = SendBulkPairs(HwList(kTargetSensor20).Append(cooled_a::A6StartTable())))) return hr;
  win::SleepMs(10);
  (void)WriteSonyI2C(this, 0x3000, 0x12);
  (void)WriteSonyI2C(this, 0x3A43, 0x00);
  (void)WriteSonyI2C(this, 0x310B, 0x00);
  if (FAILED(hr = SendBulkPairs(HwList(kTargetSensor20).Append(cooled_a::A6FirstSensorTable(m_row.form))))) return hr;
  (void)WriteModeTable4128();
  (void)SetExpoTimeInternal(100);
  (void)CallExpoProcGain();
  if (FAILED(hr = SendSensorPairs(HwList(kTargetSensor20).Append(cooled_a::A6StreamOnTable())))) return hr;
  (void)CallExpoProcTime();
  win::SleepMs(cooled_a::A6FirstStartWaitMs(m_row.form, mode, m_speed, deep, Usb3()));
  return WriteRegister(this, 0x0C00, m_fan_speed);
}

void CTb4128::ShutdownCamera() {
  (void)WriteRegister(this, 0x0C00, 0);
  (void)WriteSonyI2C(this, 0x3033, 0x30);
}

// ---- Mode, window, speed ------------------------------------------------------------------

HRESULT CTb4128::WriteModeTable4128() {
  const uint8_t mode = Mode();
  HRESULT hr = S_OK;
  if (mode <= 3) {
    hr = SendBulkPairs(HwList(kTargetSensor20).Append(cooled_a::A6FirstModeTable(m_row.readouts[mode], PlbIsHighDepth())));
  }
  const Size4128 full = Full();
  const HRESULT window = SetWindow4128(full.width, full.height, 0, 0);
  return FAILED(hr) ? hr : window;
}

HRESULT CTb4128::SetWindow4128(uint32_t w, uint32_t h, uint32_t c, uint32_t d) {
  m_window_h.store(h, std::memory_order_relaxed);
  const Window4128 win = WindowOf4128(m_row, Mode(), w, h, c, d);
  (void)SendSensorPairs(win.sensor);
  if (win.has_output) {
    for (size_t i = 0; i < 4; ++i) (void)WriteRegister(this, uint16_t(0xA200 + 0x200 * i), win.output[i]);
    (void)SetPacking4128(win.pack_width, win.pack_height);
  }
  return SetSpeed(m_speed, true);
}

HRESULT CTb4128::SetPacking4128(uint32_t w, uint32_t h) {
  const cooled_a::A6Packing p = cooled_a::A6PackingOf(w, h, PlbIsHighDepth(), false);
  if (m_row.packing_three) {
    (void)WriteRegister(this, 0x5A00, p.word);
    (void)WriteRegister(this, 0x5C00, uint16_t(p.total & 0xFFFF));
    return WriteRegister(this, 0x5E00, uint16_t(p.total >> 16));
  }
  (void)WriteRegister(this, 0x5C00, p.word);
  return WriteRegister(this, 0x5E00, uint16_t(p.total & 0xFFFF));
}

HRESULT CTb4128::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = m_row.line_length(level, Mode(), PlbIsHighDepth(), Usb3());
  m_line_length.store(l, std::memory_order_relaxed);
  return SendSensorPairs(cooled_a::A6FirstLineList(l));
}

// ---- Exposure, gain ---------------------------------------------------------------------

HRESULT CTb4128::SetExpoTimeInternal(uint32_t time) {
  const uint8_t mode = std::min<uint8_t>(Mode(), 3);
  return SendSensorPairs(cooled_a::A6FirstExposureList(
      cooled_a::A6FirstExposureOf(m_row.form, m_row.readouts[mode], time, line_length(), window_height())));
}

HRESULT CTb4128::SetExpoGainInternal(uint16_t gain) {
  // The stage register is written by every row of this board.
  return SendSensorPairs(cooled_a::A6FirstGainList(A6Board::kMono, GainOf4128(m_row, Mode(), gain, PlbGetCG())));
}

HRESULT CTb4128::SetConversionGain(int32_t gain) {
  (void)WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
  return CallExpoProcGain();
}

// ---- Frames, depth, trigger -------------------------------------------------------------

int32_t CTb4128::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  const int32_t r = PlUsb<CTb4128>::ReadFrame(frame, width, height, stop);
  if (Trigger() && (r == 1 || m_row.stop_after_every_read)) StopForTrigger();
  return r;
}

void CTb4128::StopForTrigger() {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 0 : 1);
  (void)bLegacyInit(0);
  (void)ostrel::StreamReset(*this);
}

// In a trigger mode the next trigger's start-up takes the depth.
void CTb4128::SetHighBitDepth(bool /*deep*/) {
  if (Trigger()) return;
  RestartSensor();
}

void CTb4128::SetTriggerMode(uint8_t /*mode*/) {
  SwitchTriggerByRestart();
}

// The count is not looked at: each trigger re-runs the start-up for one frame.
HRESULT CTb4128::SoftwareTrigger(uint16_t /*count*/) {
  return TriggerByRestart(m_trigger_init);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb4128::AlignRoi(const RoiRect& rect) {
  if (Trigger()) return {};
  return AlignRoiNoIo4128(m_row, Mode(), rect);
}

void CTb4128::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    const Size4128 full = Full();
    r = {0, 0, int32_t(full.width), int32_t(full.height)};
  }
  (void)SetWindow4128(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

}  // namespace ostrel::models::cooled_b
