#include "models/cmos_a/model_1430.h"
#include "models/cmos_a/placeholder_rows.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

using step::Pair;

constexpr auto kSetup1430 = PlaceholderRows<82>({Pair(0x3012, 0x0E), Pair(0x3013, 0x01), Pair(0x3016, 0x09),
                                               Pair(0x3017, 0x00), Pair(0x301D, 0x00), Pair(0x3048, 0x2D)},
                                              {Pair(0x3427, 0x10), Pair(0x3004, 0x10)}, 0x21);
constexpr auto kMode1430 = PlaceholderRows<27>({Pair(0x3007, 0x40), Pair(0x3130, 0x4D), Pair(0x31EB, 0x44),
                                              Pair(0x351C, 0x10), Pair(0x351D, 0x06)},
                                             {}, 0x33);
constexpr auto kMode10B9 = PlaceholderRows<27>({Pair(0x3007, 0x40), Pair(0x3130, 0x89), Pair(0x31EB, 0x80),
                                              Pair(0x351C, 0x10), Pair(0x351D, 0x06)},
                                             {}, 0x33);

constexpr ListTriple kClockNew1430[] = {Pair(0x3061, 0xB1), Pair(0x3062, 0x00), Pair(0x316C, 0x2C),
                                        Pair(0x316D, 0x09), Pair(0x3170, 0x60), Pair(0x3171, 0x18),
                                        Pair(0x3516, 0x00), Pair(0x3517, 0x1B), step::Sleep(10)};
constexpr ListTriple kClockOld1430[] = {Pair(0x3061, 0x31), Pair(0x3062, 0x00), Pair(0x306C, 0x2C),
                                        Pair(0x306D, 0x09), Pair(0x3170, 0x60), Pair(0x3171, 0x1A),
                                        Pair(0x3516, 0x00), Pair(0x3517, 0x1B)};
constexpr ListTriple kModeSelect1430[] = {Pair(0x3000, 0x01), Pair(0x3005, 0x02), Pair(0x3006, 0x00),
                                          Pair(0x3007, 0x40), Pair(0x3008, 0x01), Pair(0x3009, 0x02),
                                          Pair(0x300A, 0x00), Pair(0x300B, 0x00), Pair(0x3010, 0x01)};
constexpr ListTriple kModeSelect1345[] = {Pair(0x3000, 0x01), Pair(0x3005, 0x02), Pair(0x3006, 0x00),
                                          Pair(0x3007, 0x40), Pair(0x3008, 0x01), Pair(0x3009, 0x02),
                                          Pair(0x3010, 0x01)};
constexpr ListTriple kModeSelect10B9[] = {Pair(0x3000, 0x01), Pair(0x3005, 0x02), Pair(0x3006, 0x00),
                                          Pair(0x3007, 0x40), Pair(0x3008, 0x01), Pair(0x3009, 0x00),
                                          Pair(0x300A, 0x00), Pair(0x300B, 0x00), Pair(0x3010, 0x01)};
constexpr ListTriple kStartOld1430[] = {Pair(0x3044, 0x02), Pair(0x3504, 0x0C), Pair(0x3505, 0x0C),
                                        Pair(0x350B, 0x01), Pair(0x3000, 0x00)};

// Older and newer FPGA: 1430 and 1345 share one speed table.
constexpr Lines1430 kLines1430 = {{{{{5220, 2200, 0}, {2760, 1100, 0}, {1380, 550, 0}}},
                                   {{{5220, 2136, 0}, {2672, 1068, 0}, {1336, 544, 0}}}}};
constexpr std::array<std::array<uint16_t, 3>, 3> kLevels10B9 = {{{5600, 1440, 680}, {2800, 720, 340}, {1400, 360, 170}}};

constexpr Row1430 kRow1430{.label = "CModel1430",
                           .resolutions = 2,
                           .sizes = {{{2048, 1536}, {1024, 768}}},
                           .lines = kLines1430,
                           .window_n = {{{12, 6, 0}, {27, 15, 0}}},
                           .mode_table = kMode1430,
                           .mode_select = kModeSelect1430};
constexpr Row1430 kRow1345 = [] {
  Row1430 r = kRow1430;
  r.label = "CModel1345";
  r.black_level = true;
  r.mode_select = kModeSelect1345;
  return r;
}();
constexpr Row1430 kRow10B9{.label = "CModel10B9",
                           .resolutions = 3,
                           .sizes = {{{2048, 1536}, {1024, 768}, {680, 510}}},
                           .identity_reg = 0x123B,
                           .version_branches = false,
                           .frame_memory = false,
                           .trigger = true,
                           .lines = {kLevels10B9, kLevels10B9},
                           .x_add = {8, 8, 12},
                           .w_add = {8, 8, 22},
                           .window_m = {1, 1, 2},
                           .window_n = {{{24, 12, 8}, {24, 12, 8}}},
                           .mode_table = kMode10B9,
                           .mode_select = kModeSelect10B9,
                           .release_first = 0xF5,
                           .release_second = 0xB5,
                           .grid_x = 4,
                           .grid_y = 2,
                           .min_w = 128,
                           .min_h = 128};

uint8_t Index1430(const Row1430& row, uint8_t r) { return r < row.resolutions ? r : 0; }

int32_t Down1430(int32_t v, int32_t grid) { return v - (v % grid + grid) % grid; }
int32_t Up1430(int32_t v, int32_t grid) { return Down1430(v + grid - 1, grid); }

// Widens [lo, hi) to `least` inside [0, full): toward the side with more room.
void Widen1430(int32_t& lo, int32_t& hi, int32_t least, int32_t full) {
  if (hi - lo >= least) return;
  if (full - hi > lo) {
    hi = lo + least;
  } else {
    lo = hi - least;
  }
}

}  // namespace

const Row1430& RowCModel1430() { return kRow1430; }
const Row1430& RowCModel1345() { return kRow1345; }
const Row1430& RowCModel10B9() { return kRow10B9; }
const FrameRow& FrameRowOf(const Row1430& row) { return FrameRowNamed(row.label); }

std::span<const ListTriple> SetupTable1430() { return kSetup1430; }
std::span<const ListTriple> ModeTable1430(const Row1430& row) { return row.mode_table; }

bool NewConstants1430(const Row1430& row, uint16_t version) { return !row.version_branches || version >= kNewFpga1430; }

// ---- Arithmetic -------------------------------------------------------------------------

Exposure1430 ExposureOf1430(const Row1430& row, const State1430& s, uint32_t time_us) {
  Exposure1430 e;
  e.lines = LinesByDouble(time_us, kClock1430, s.line);
  const uint32_t k = uint32_t(Index1430(row, s.resolution)) + 1;
  e.timing = ShutterOf(e.lines, k * s.height + kFrameAdd1430, kMargin1430);
  const uint32_t shutter = e.timing.shutter;
  e.frame.Sensor(0x3001, 1);
  AddFrameLength(e.frame, e.timing.frame);
  e.list.Sensor(0x301E, shutter & 0xFF).Sensor(0x301F, (shutter >> 8) & 0xFF).Sensor(0x3020, (shutter >> 16) & 1);
  e.list.Sensor(0x3001, 0);
  return e;
}

HwList GainList1430(uint16_t percent) {
  const uint16_t code = GainCodeOf(kTenthDbGain, percent);
  HwList l = CmosRows();
  return l.Sensor(0x3001, 1).Sensor(0x3014, code & 0xFF).Sensor(0x3015, (code >> 8) & 0xFF).Sensor(0x3001, 0);
}

uint16_t LineLength1430(const Row1430& row, const State1430& s, uint16_t level) {
  const size_t gen = NewConstants1430(row, s.version) ? 1 : 0;
  return row.lines[gen][std::min<uint16_t>(level, 2)][Index1430(row, s.resolution)];
}

HwList SpeedFrameRows1430(const Row1430& row, const State1430& s) {
  HwList rows = CmosRows();
  if (!row.frame_memory) return rows;
  rows.Fpga(cmos_fpga::kRealTime, RealTimeValue(s.realtime));
  AddFrameSize(rows, s.width, s.height);
  return rows;
}

HwList WindowSensorRows1430(const Row1430& row, const State1430& s, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const uint8_t r = Index1430(row, s.resolution);
  const uint32_t k = uint32_t(r) + 1;
  const bool newer = NewConstants1430(row, s.version);
  const uint32_t Y = k * y + 8, H = k * h + (newer ? 10 : 0), X = k * x + row.x_add[r], W = k * w + row.w_add[r];
  HwList l = CmosRows();
  l.Sensor(0x3001, 1).Sensor(0x3036, newer ? 0x1A : 0x18);
  l.Sensor(0x3038, Y & 0xFF).Sensor(0x3039, (Y >> 8) & 7);
  l.Sensor(0x303A, H & 0xFF).Sensor(0x303B, (H >> 8) & 7);
  l.Sensor(0x303C, X & 0xFF).Sensor(0x303D, (X >> 8) & 0xF);
  l.Sensor(0x303E, W & 0xFF).Sensor(0x303F, (W >> 8) & 0xF);
  return l;
}

HwList WindowFpgaRows1430(const Row1430& row, const State1430& s, uint32_t w, uint32_t h) {
  const uint8_t r = Index1430(row, s.resolution);
  const size_t gen = NewConstants1430(row, s.version) ? 1 : 0;
  HwList l = CmosRows();
  AddWindow(l, kWindowA200, w >> 2, h, row.window_m[r], row.window_n[gen][r]);
  return l;
}

RoiRect AlignRoi1430(const Row1430& row, uint8_t resolution, const RoiRect& in) {
  RoiRect out{Down1430(in.left, row.grid_x), Down1430(in.top, row.grid_y), Up1430(in.right, row.grid_x),
              Up1430(in.bottom, row.grid_y)};
  const Size1430 full = row.sizes[Index1430(row, resolution)];
  if (out == RoiRect{}) return {0, 0, full.width, full.height};
  Widen1430(out.left, out.right, row.min_w, full.width);
  Widen1430(out.top, out.bottom, row.min_h, full.height);
  return out;
}

HwList ReadoutRows1430(const Row1430& row, uint8_t resolution) {
  const uint8_t r = Index1430(row, resolution);
  HwList l = CmosRows();
  if (!row.trigger) return l.Fpga(cmos_fpga::kReadoutMode, r == 1 ? 2 : 0);
  if (r != 0) l.Fpga(0xAA00, 2).Fpga(0xAC00, 2);
  return l.Fpga(cmos_fpga::kReadoutMode, r);
}

// ---- Driver -------------------------------------------------------------------------------

namespace {

HwList TableRows1430(std::span<const ListTriple> table) {
  HwList rows = CmosRows();
  for (const ListTriple& t : table) {
    if (t.reg == 0xFFFF) {
      rows.Wait(t.value);
    } else {
      rows.Sensor(t.reg, t.value);
    }
  }
  return rows;
}

}  // namespace

CModel1430::CModel1430(const Row1430& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmosFrameModel(FrameRowOf(row), model, config, path), m_row(row) {}

CModel1430::~CModel1430() = default;

State1430 CModel1430::State() const {
  return {.resolution = index(),
          .version = version(),
          .line = line_length(),
          .height = window_height(),
          .width = window_width(),
          .realtime = m_realtime_flag};
}

HRESULT CModel1430::SetExpoTimeInternal(uint32_t time) {
  const Exposure1430 e = ExposureOf1430(m_row, State(), time);
  (void)WriteCmosRows(*this, e.frame);
  return WriteCmosRows(*this, e.list, RowResults::kStopAtFailure);
}

HRESULT CModel1430::SetExpoGainInternal(uint16_t gain) {
  return WriteCmosRows(*this, GainList1430(gain), RowResults::kStopAtFailure);
}

HRESULT CModel1430::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const State1430 s = State();
  const HwList frame = SpeedFrameRows1430(m_row, s);
  if (!frame.triples().empty()) {
    std::vector<uint16_t> words;
    for (const HwTriple& t : frame.triples()) words.insert(words.end(), {t.reg, uint16_t(t.value)});
    (void)bWriteFPGAList(this, words.data(), uint32_t(words.size()));
  }
  const uint16_t line = LineLength1430(m_row, s, level);
  m_line.store(line, std::memory_order_relaxed);
  return bWriteFPGA(this, cmos_fpga::kLineLength, line);
}

RoiRect CModel1430::AlignRoi(const RoiRect& rect) { return AlignRoi1430(m_row, index(), rect); }

void CModel1430::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  if (r == RoiRect{}) {
    const Size1430 full = m_row.sizes[index() < m_row.resolutions ? index() : 0];
    r = {0, 0, full.width, full.height};
  }
  (void)SetReadoutWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left), uint16_t(r.top));
}

HRESULT CModel1430::SetReadoutWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  m_height.store(h, std::memory_order_relaxed);
  m_width.store(w, std::memory_order_relaxed);
  const State1430 s = State();
  (void)WriteCmosRows(*this, WindowSensorRows1430(m_row, s, w, h, x, y), RowResults::kStopAtFailure);
  (void)WriteCmosRows(*this, WindowFpgaRows1430(m_row, s, w, h));
  (void)CmosRegWrite(0x3001, 0);
  // The new window brings its line length and exposure.
  const HRESULT hr = PlBase::SetSpeed(m_speed, true);
  return m_row.frame_memory ? DdrFlush() : hr;
}

HRESULT CModel1430::LoadModeTables() {
  (void)WriteCmosRows(*this, TableRows1430(ModeTable1430(m_row)), RowResults::kStopAtFailure);
  const Size1430 full = m_row.sizes[index() < m_row.resolutions ? index() : 0];
  (void)SetReadoutWindow(full.width, full.height, 0, 0);
  const HwList readout = ReadoutRows1430(m_row, index());
  HRESULT hr = S_OK;
  for (const HwTriple& t : readout.triples()) hr = bWriteFPGA(this, t.reg, uint16_t(t.value));
  return hr;
}

HRESULT CModel1430::InitSensor() {
  // Every read answers; only the try limit ends the wait, with its time-out line, and the
  // camera is then left as it was.
  const OpenForm identity = {.source = ChipSource::kSensorRead,
                             .chip_reg = m_row.identity_reg,
                             .read_request = GetReadRequest(),
                             .first_wait_ms = 0,
                             .interval_ms = kIdentityPause1430,
                             .limit_ms = 0,
                             .max_tries = kIdentityTries1430,
                             .private_flag = true,
                             .mismatch_line = false,
                             .timeout_line = TimeoutLine::kShort,
                             .tag = "SensorStartup"};
  HRESULT hr = PollIdentity(*this, identity, kIdentity1430);
  if (FAILED(hr)) return hr;
  (void)CmosRegWrite(0x3003, 1);
  win::SleepMs(10);
  const bool newer = NewConstants1430(m_row, version());
  if (FAILED(hr = WriteCmosRows(*this, TableRows1430(newer ? std::span<const ListTriple>(kClockNew1430) : kClockOld1430),
                                RowResults::kStopAtFailure))) {
    return hr;
  }
  if (FAILED(hr = WriteCmosRows(*this, TableRows1430(kSetup1430), RowResults::kStopAtFailure))) return hr;
  (void)VenReq({0, 0x22, 1, 0}, nullptr, 0, nullptr, true);
  if (FAILED(hr = WriteCmosRows(*this, TableRows1430(m_row.mode_select), RowResults::kStopAtFailure))) return hr;
  (void)DdrFlush();
  (void)LoadModeTables();
  HwList start = CmosRows();
  if (newer) {
    start.Sensor(0x3000, 0).Wait(25).Sensor(0x3044, m_row.release_first).Wait(20).Sensor(0x3044, m_row.release_second);
  } else {
    start = TableRows1430(kStartOld1430);
  }
  if (FAILED(hr = WriteCmosRows(*this, start, RowResults::kStopAtFailure))) return hr;
  (void)bWriteFPGA(this, cmos_fpga::kFrameOutput, 0);
  return bWriteFPGA(this, cmos_fpga::kFrameOutput, cmos_fpga::kFrameRun);
}

HRESULT CModel1430::Body(const Step& step) {
  if (step.id == step_body::kTableStep) return LoadModeTables();
  return CCmosFrameModel::Body(step);
}

HRESULT CModel1430::SetBlackLevel(int32_t level) {
  if (!m_row.black_level) return CCmos::SetBlackLevel(level);
  const auto v = uint32_t(level);
  (void)WriteSonyI2C(this, 0x300A, uint16_t((v & 0xF) << 4));
  return WriteSonyI2C(this, 0x300B, uint16_t((v >> 4) & 3));
}

void CModel1430::SetTriggerMode(uint8_t mode) {
  if (!m_row.trigger) return CCmos::SetTriggerMode(mode);
  (void)bLegacyInit(0);
  win::SleepMs(10);
  if (m_trigger_mode.load(std::memory_order_relaxed) == 0) {
    (void)bWriteFPGA(this, cmos_fpga::kFrameOutput, cmos_fpga::kFrameRun);
  } else if (SUCCEEDED(bLegacyInit(0))) {
    win::SleepMs(10);
    if (SUCCEEDED(bWriteFPGA(this, cmos_fpga::kFrameOutput, 0)) && SUCCEEDED(bLegacyInit(3))) win::SleepMs(10);
  }
  (void)bLegacyInit(3);
  (void)StreamReset(*this);
  win::SleepMs(30);
}

HRESULT CModel1430::SoftwareTrigger(uint16_t count) {
  if (!m_row.trigger) return CCmos::SoftwareTrigger(count);
  if (count == 0xFFFF) return bWriteFPGA(this, cmos_fpga::kFrameOutput, cmos_fpga::kFrameRun);
  if (count == 0) {
    HRESULT first = bLegacyInit(0);
    win::SleepMs(10);
    const HRESULT off = bWriteFPGA(this, cmos_fpga::kFrameOutput, 0);
    if (SUCCEEDED(first)) first = off;
    const HRESULT go = bLegacyInit(3);
    if (SUCCEEDED(first)) first = go;
    win::SleepMs(10);
    return first;
  }
  HRESULT first = bWriteFPGA(this, cmos_fpga::kFrameOutput, 0);
  const HRESULT counted = bWriteFPGA(this, cmos_fpga::kFrameOutput, count);
  return FAILED(first) ? first : counted;
}

HRESULT CModel1430::DdrFlush() { return m_row.frame_memory ? CmosDdrFlush(*this) : CCmos::DdrFlush(); }

// The flag also chooses 0xB600 of the next speed write.
HRESULT CModel1430::SetRealtime(uint8_t mode) {
  m_realtime_flag = mode;
  return CCmos::SetRealtime(mode);
}

}  // namespace ostrel::models::cmos_a
