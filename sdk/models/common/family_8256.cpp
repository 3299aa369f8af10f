#include "models/common/family_8256.h"

#include <algorithm>
#include <cmath>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cm2805_driver.h"
#include "models/common/family_a10.h"
#include "models/common/group_b_frame_rows.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

// The group-2 readout a mode of this board reads as.
constexpr uint8_t kReadoutOf8256[4] = {0, 1, 6, 7};
constexpr size_t kModeRows8256[4] = {201, 169, 178, 178};

std::vector<uint16_t>& Pair(std::vector<uint16_t>& p, uint16_t reg, uint32_t value) {
  p.insert(p.end(), {reg, uint16_t(value)});
  return p;
}
// A value as its low byte and the bits above it (`high_mask` wide).
std::vector<uint16_t>& PairSplit(std::vector<uint16_t>& p, uint16_t low_reg, uint32_t value, uint32_t high_mask) {
  Pair(p, low_reg, value & 0xFF);
  return Pair(p, uint16_t(low_reg + 1), (value >> 8) & high_mask);
}

}  // namespace

const Sensor8256Row kTB47{.frame = *FrameRowOf("TB47"), .board = BoardControlRowOf("TB47")};

// ---- Arithmetic ---------------------------------------------------------------------------

// The camera's readout rows (0x3004-0x3007) of the matching group-2 mode, then the
// family's fixed start-up registers up to the table's length: placeholder values for
// the sensor maker's (the simulator takes any value), never a register the driver
// writes otherwise.
std::vector<uint16_t> ModeTable8256(uint8_t mode) {
  const uint8_t m = mode <= 3 ? mode : 0;
  std::vector<uint16_t> pairs;
  const auto readout = group2::EightModeTable(kReadoutOf8256[m]);
  for (size_t i = 0; i < 4 && i < readout.size(); ++i) Pair(pairs, readout[i].reg, readout[i].value);
  for (const ListTriple& t : group2::EightModeTableB()) {
    if (pairs.size() / 2 >= kModeRows8256[m]) break;
    Pair(pairs, t.reg, t.value);
  }
  return pairs;
}

uint32_t LineLength8256(uint16_t level, uint8_t mode, bool deep, bool usb3, bool second_generation) {
  struct Line {
    uint16_t deep, bits8;
  };
  // [generation][level][mode]; modes 2 and 3 have one value.
  constexpr Line kLines[2][3][4] = {
      {{{3520, 1760}, {3520, 1760}, {1000, 1000}, {720, 720}},
       {{1760, 880}, {1760, 880}, {500, 500}, {360, 360}},
       {{880, 440}, {880, 440}, {250, 250}, {180, 180}}},
      {{{4120, 2060}, {4400, 2200}, {1252, 1252}, {920, 920}},
       {{2740, 1370}, {2928, 1464}, {832, 832}, {612, 612}},
       {{2060, 1030}, {2200, 1100}, {626, 626}, {460, 460}}},
  };
  const Line& l = kLines[second_generation ? 1 : 0][std::min<uint16_t>(level, 2)][mode <= 3 ? mode : 0];
  const uint32_t v = deep ? l.deep : l.bits8;
  return usb3 ? v : v * 12;
}

uint16_t SensorLine8256(uint8_t mode, bool deep) {
  if (mode != 1 && mode != 3) return 0;
  return deep ? 2500 : 1320;
}

Exposure8256 ExposureOf8256(uint32_t time_us, uint32_t line_length, uint32_t window_height, uint8_t mode,
                            bool second_generation) {
  Exposure8256 e;
  const uint64_t clock = second_generation ? 48 : 20;
  const uint64_t l = line_length;
  // A line length of 0 (or a count past 32 bits) counts no lines: the minimum.
  const uint64_t q = l == 0 ? 0 : (clock * time_us + l / 2) / l;
  e.lines = std::max<uint32_t>(q > UINT32_MAX ? 0 : uint32_t(q), 4);
  const uint32_t base = mode == 1 ? window_height / 2 + 100 : (mode == 2 || mode == 3) ? 1200 : window_height + 172;
  if (uint64_t(e.lines) + 12 < base) {
    e.vmax = base;
    e.shs = base - e.lines;
  } else {
    e.vmax = e.lines >= 0xFFFFFFF3u ? 0xFFFFFFFFu : e.lines + 12;
    e.shs = 12;
  }
  return e;
}

uint16_t GainCode8256(uint32_t gain_percent, uint8_t mode, bool second_generation) {
  uint32_t g = std::min<uint32_t>(gain_percent, 0xFFFF);
  if (!second_generation && mode == 0) g = (g * 4) & 0xFFFF;
  return GainCodeOf(kInverseFraction11Bit, uint16_t(g));
}

Packing8256 PackingOf8256(uint32_t w, uint32_t h, bool deep, bool second_generation) {
  uint32_t word = 0, blocks = 0;
  if (!second_generation) {
    const uint32_t rest = deep ? (w / 4) % 64 : (w / 8) % 64;
    blocks = deep ? w / 256 : w / 512;
    word = rest * 256 + blocks;
    if (rest != 0) ++blocks;
  } else {
    const uint32_t unit = deep ? 512 : 1024;
    const uint32_t rest = w % unit;
    blocks = w / unit;
    word = (rest / (unit / 64)) * 256 + blocks;
    if (rest >= unit / 128) ++blocks;
  }
  return {.word = uint16_t(word), .total = blocks * h};
}

RoiRect AlignRoi8256NoIo(const RoiRect& rect, int32_t width, int32_t height) {
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 160, .min_height = 64}, width, height);
}

Window8256 WindowOf8256(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode, bool second_generation) {
  Window8256 out;
  const uint8_t m = mode <= 3 ? mode : 0;
  if (m >= 2) {
    out.camera = {uint16_t(w / 4), uint16_t(h), uint16_t(x / 4 + 6), uint16_t(y + 9)};
    return out;
  }
  struct Form {
    uint32_t xs, xe, y_div, y_add, hm, k, p, a, b;
    uint16_t x0, y0;
  };
  // [generation][mode]
  constexpr Form kForms[2][2] = {{{96, 176, 8, 0, 5616, 8, 0x20, 48, 16, 8, 4}, {48, 88, 4, 0, 2808, 4, 0x10, 32, 16, 4, 4}},
                                 {{96, 184, 8, 0, 5616, 8, 0x10, 42, 26, 15, 32},
                                  {48, 136, 4, 1, 2808, 4, 0x08, 54, 46, 6, 16}}};
  const Form& f = kForms[second_generation ? 1 : 0][m];
  std::vector<uint16_t>& p = out.sensor;
  Pair(p, 0x3034, 0);
  Pair(p, 0x3035, 1);
  PairSplit(p, 0x3036, x + f.xs, 0x3F);
  PairSplit(p, 0x3038, x + w + f.xe, 0x3F);
  Pair(p, 0x30DD, 1);
  PairSplit(p, 0x30E0, y / f.y_div + f.y_add, 0x3F);
  PairSplit(p, 0x30DE, uint32_t((int32_t(f.hm) - int32_t(h)) / int32_t(f.k)), 0x3F);
  Pair(p, 0x30E2, 0);
  Pair(p, 0x312F, f.p);
  PairSplit(p, 0x3130, h + f.a, 0x1F);
  PairSplit(p, 0x3132, h + f.b, 0x1F);
  out.camera = {uint16_t(w / 4), uint16_t(h), f.x0, f.y0};
  return out;
}

// ---- Driver -------------------------------------------------------------------------------

CTb8256::CTb8256(const Sensor8256Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : LaterBoardModel(row.frame, *row.board, 0, model, config, path) {}

CTb8256::~CTb8256() = default;

HRESULT CTb8256::SensorPairs(const std::vector<uint16_t>& pairs) {
  if (pairs.empty()) return S_OK;
  return WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size()));
}

HRESULT CTb8256::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT CTb8256::InitSensor() {
  HRESULT hr = ResetHW();
  if (FAILED(hr)) return hr;
  win::SleepMs(50);
  if (FAILED(hr = WriteRegister(this, 0x2000, Mode()))) return hr;
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  std::vector<uint16_t> p;
  Pair(p, 0xFFFF, 50);
  Pair(Pair(Pair(p, 0x3000, 0x13), 0x3033, 0x10), 0x303C, 0x01);
  if (FAILED(hr = SensorPairs(p))) return hr;
  std::vector<uint16_t> table_a;
  for (const ListTriple& t : group2::EightModeTableA()) Pair(table_a, t.reg, t.value);
  if (FAILED(hr = bWriteRegBulk(this, uint32_t(table_a.size() * 2), table_a.data()))) return hr;
  win::SleepMs(10);
  p.clear();
  Pair(Pair(Pair(Pair(Pair(p, 0x3000, 0x12), 0x3A43, 0), 0x310B, 0), 0x3008, 0), 0x3019, 0);
  if (FAILED(hr = SensorPairs(p))) return hr;
  (void)WriteModeTable8256();
  if (SecondGeneration()) (void)WriteSonyI2C(this, 0x3092, Mode() == 0 || PlbGetCG() != 0 ? 1 : 0);
  (void)WriteSonyI2C(this, 0x3000, 0x02);
  (void)WriteSonyI2C(this, 0x35E5, 0x92);
  (void)WriteSonyI2C(this, 0x35E5, 0x9A);
  (void)CallExpoProcGain();
  (void)WriteSonyI2C(this, 0x3000, 0x00);
  win::SleepMs(30);
  if (Trigger()) {
    if (FAILED(hr = bLegacyInit(0))) return hr;
    if (FAILED(hr = SoftwareTrigger(0xFFFF))) return hr;
    win::SleepMs(200);
    (void)SoftwareTrigger(0);
    win::SleepMs(20);
    (void)DdrFlush();
    hr = bLegacyInit(3);
  } else {
    hr = SoftwareTrigger(0xFFFF);
  }
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CTb8256::WriteModeTable8256() {
  const std::vector<uint16_t> table = ModeTable8256(Mode());
  (void)bWriteRegBulk(this, uint32_t(table.size() * 2), table.data());
  const ResolutionEntry& full = Cam::m_model->restab[std::min<uint8_t>(Mode(), 3)];
  return SetWindow8256(full.width, full.height, 0, 0);
}

void CTb8256::ShutdownCamera() {
  (void)WriteSonyI2C(this, 0x3000, 0x13);
  (void)SoftwareTrigger(0);
}

// ---- Window, packing, speed, depth ---------------------------------------------------------

HRESULT CTb8256::SetWindow8256(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  m_window_x = x;
  m_window_y = y;
  const Window8256 window = WindowOf8256(w, h, x, y, Mode(), SecondGeneration());
  (void)SensorPairs(window.sensor);
  const uint16_t camera[] = {0xA200, window.camera[0], 0xA400, window.camera[1],
                             0xA600, window.camera[2], 0xA800, window.camera[3]};
  (void)WriteRegisterList(this, camera, 8);
  (void)SetPacking8256(w, h);
  return SetSpeed(m_speed, true);
}

HRESULT CTb8256::SetPacking8256(uint32_t w, uint32_t h) {
  const Packing8256 p = PackingOf8256(w, h, PlbIsHighDepth(), SecondGeneration());
  (void)WriteRegister(this, 0x5A00, p.word);
  (void)WriteRegister(this, 0x5C00, uint16_t(p.total & 0xFFFF));
  return WriteRegister(this, 0x5E00, uint16_t(p.total >> 16));
}

HRESULT CTb8256::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  const uint32_t l = LineLength8256(level, Mode(), deep, Usb3(), SecondGeneration());
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT hr = WriteRegister(this, 0x8000, uint16_t(l));
  const uint16_t s = SensorLine8256(Mode(), deep);
  std::vector<uint16_t> p;
  Pair(p, 0x302B, 1);
  for (const uint16_t reg : {uint16_t(0x3084), uint16_t(0x3086), uint16_t(0x30AC)}) PairSplit(p, reg, s, 0xFF);
  Pair(p, 0x302B, 0);
  const HRESULT line = SensorPairs(p);
  return FAILED(hr) ? hr : line;
}

void CTb8256::SetHighBitDepth(bool deep) {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetPacking8256(window_width(), window_height());
  (void)SetSpeed(m_speed, true);
  (void)DdrFlush();
  win::SleepMs(10);
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

// ---- Exposure, gain, conversion gain -------------------------------------------------------

HRESULT CTb8256::SetExpoTimeInternal(uint32_t time) {
  const Exposure8256 e = ExposureOf8256(time, line_length(), window_height(), Mode(), SecondGeneration());
  std::vector<uint16_t> p;
  Pair(Pair(Pair(Pair(p, 0x302B, 1), 0x302C, e.shs & 0xFF), 0x302D, (e.shs >> 8) & 0xFF), 0x302B, 0);
  HRESULT hr = SensorPairs(p);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x4000, uint16_t(e.vmax >> 16)))) return hr;
  return WriteRegister(this, 0x5000, uint16_t(e.vmax & 0xFFFF));
}

HRESULT CTb8256::SetExpoGainInternal(uint16_t gain) {
  const uint16_t code = GainCode8256(gain, Mode(), SecondGeneration());
  std::vector<uint16_t> p;
  Pair(Pair(Pair(Pair(p, 0x302B, 1), 0x300A, code & 0xFF), 0x300B, (code >> 8) & 7), 0x302B, 0);
  return SensorPairs(p);
}

HRESULT CTb8256::SetConversionGain(int32_t gain) {
  if (!SecondGeneration() || Mode() == 0) return E_NOTIMPL;
  return WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
}

// ---- Region, trigger -------------------------------------------------------------------------

RoiRect CTb8256::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& full = Cam::m_model->restab[std::min<uint8_t>(Mode(), 3)];
  return AlignRoi8256NoIo(rect, int32_t(full.width), int32_t(full.height));
}

void CTb8256::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& full = Cam::m_model->restab[std::min<uint8_t>(Mode(), 3)];
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)SetWindow8256(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

void CTb8256::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  win::SleepMs(20);
  (void)DdrFlush();
}

}  // namespace ostrel::models::cooled_b
