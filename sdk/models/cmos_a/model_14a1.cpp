#include "models/cmos_a/model_14a1.h"

#include <cmath>

#include "base/usb/c2630_protocol.h"
#include "base/usb/vendor_request.h"
#include "models/common/bridge.h"
#include "models/common/fpga_identity_wait.h"
#include "models/common/frame_row_named.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"

namespace ostrel::models::cmos_a {

namespace {

constexpr double kLineClock14A1 = 30.857;  // sensor clock periods per microsecond
constexpr uint32_t kBinnedFrame14A1 = 2200;
constexpr uint16_t kHold14A1 = 0x3007;
constexpr C2630RoiRule kRoiRule14A1 = {.grid = 8, .min_width = 128, .min_height = 128};

// The older interface chip's programme: 42 registers and a 10 ms pause.
const OlderBridgeProgramme kBridge14A1 = OlderBridgeProgrammeOf(0);

// Tables A and B: the rows the cameras are known to send, in order, and placeholders of
// the group-1 kind filling the rows between (consecutive registers from 0x3300 in A and
// 0x3340 in B, clear of every register the driver writes itself: hold, exposure, gain,
// window, black level, mode). The simulator takes any value; replace them with the
// sensor maker's values when a real camera is at hand.
template <size_t Pairs, size_t HeadWords, size_t TailWords>
constexpr std::array<uint16_t, 2 * Pairs> Filled14A1(const uint16_t (&head)[HeadWords],
                                                      const uint16_t (&tail)[TailWords], uint16_t first) {
  std::array<uint16_t, 2 * Pairs> t{};
  size_t n = 0;
  for (uint16_t w : head) t[n++] = w;
  const size_t fill = Pairs - HeadWords / 2 - TailWords / 2;
  for (size_t i = 0; i < fill; ++i) t[n++] = uint16_t(first + i), t[n++] = uint16_t(0x10 + i);
  for (uint16_t w : tail) t[n++] = w;
  return t;
}
constexpr uint16_t kTableAHead14A1[] = {0x310C, 0x01, 0x33BE, 0x21, 0x33BF, 0x21, 0x33C0, 0x2C, 0x33C1, 0x2C};
constexpr uint16_t kTableATail14A1[] = {0x33D6, 0x10, 0x33D7, 0x0F, 0x33D8, 0x0E, 0x33D9,      0x0C,
                                        0x33DA, 0x06, kSleepMarker, 5};
constexpr auto kTableA14A1 = Filled14A1<48>(kTableAHead14A1, kTableATail14A1, 0x3300);
constexpr uint16_t kTableBHead14A1[] = {0x3009, 0x01, kSleepMarker, 20, 0x3011, 0x00, 0x301B, 0x00, 0x3037,
                                        0x08,   0x30AD, 0x49, 0x3103, 0x03, 0x3310, 0x11};
constexpr uint16_t kTableBTail14A1[] = {0x33B4, 0xFE, 0x33B5, 0x06, 0x33B9, 0x00, kSleepMarker, 5};
constexpr auto kTableB14A1 = Filled14A1<42>(kTableBHead14A1, kTableBTail14A1, 0x3340);
static_assert(kTableA14A1[2 * 5] == 0x3300 && kTableA14A1[2 * 41] == 0x3324 && kTableA14A1[2 * 42] == 0x33D6);
static_assert(kTableB14A1[2 * 8] == 0x3340 && kTableB14A1[2 * 37] == 0x335D && kTableB14A1[2 * 38] == 0x33B4);

constexpr uint16_t kTableC14A1[] = {0x3007, 0x01, 0x3004, 0x03, 0x3059, 0x32, 0x3066, 0x06, 0x301B,
                                    0x1E,   0x3015, 0x00, 0x3016, 0x00, 0x3007, 0x00, 0x3000, 0x06};
constexpr uint16_t kModeFull14A1[] = {kSleepMarker, 10,     0x300D, 0x02, 0x300E, 0x00,
                                      0x3010,       0x00,   0x3101, 0x30, 0x300F, 0x01};
constexpr uint16_t kModeBinned14A1[] = {kSleepMarker, 10,     0x300D, 0x05, 0x300E, 0x23,
                                        0x3010,       0x01,   0x3101, 0x30, 0x300F, 0x01};
constexpr uint16_t kStreamPulse14A1[] = {0x3000, 0x06, kSleepMarker, 25, 0x3000, 0x00, kSleepMarker, 25};

// The FPGA's line length by speed (rows) and resolution index (columns).
constexpr uint32_t kLineLengths14A1[3][2] = {{6140, 1476}, {4656, 1106}, {3070, 738}};

}  // namespace

// ---- Arithmetic ----------------------------------------------------------------------

Exposure14A1 ExposureOf14A1(uint32_t time_us, uint32_t line_length, uint8_t index, uint16_t window_height) {
  Exposure14A1 e;
  uint64_t lines = 0;  // a line length of 0 (or a result past 32 bits) counts as no line
  if (line_length != 0) {
    const double x = double(time_us) * kLineClock14A1 / double(line_length) + 0.5;
    lines = uint64_t(x);
  }
  if (lines >= (uint64_t(1) << 32)) lines = 0;
  if (lines == 0) lines = 1;
  e.lines = uint32_t(lines);
  e.frame = index != 0 ? kBinnedFrame14A1 : uint32_t(window_height) + 80;
  if (uint64_t(e.lines) + 7 < e.frame) {
    e.shutter = e.frame - e.lines;
  } else {
    e.frame = e.lines > 0xFFFFFFFFu - 8 ? 0xFFFFFFFFu : e.lines + 8;
    e.shutter = 8;
  }
  return e;
}

std::array<uint16_t, 8> ExposureRows14A1(uint32_t s) {
  return {0x3034, uint16_t(s & 0xFF), 0x3035, uint16_t((s >> 8) & 0xFF), 0x3036, uint16_t((s >> 16) & 1),
          kHold14A1, 0};
}

std::array<uint16_t, 8> GainRows14A1(uint16_t gain_percent) {
  const uint16_t code = GainCodeOf(kTenthDb0142Gain, gain_percent);
  return {kHold14A1, 1, 0x301F, uint16_t(code & 0xFF), 0x3020, uint16_t((code >> 8) & 1), kHold14A1, 0};
}

uint32_t LineLengthOf14A1(uint16_t level, uint8_t index, bool deep) {
  const uint32_t l = kLineLengths14A1[level < 2 ? level : 2][index == 0 ? 0 : 1];
  return deep ? 2 * l : l;
}

Window14A1 WindowOf14A1(uint8_t index, uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool deep) {
  Window14A1 v;
  v.sensor_cut = index == 0;
  if (v.sensor_cut) {
    // The vertical start counts down from 4088 (16-bit arithmetic).
    const uint16_t ys = uint16_t(4088 - y), we = uint16_t(w + 32), he = uint16_t(h + 16);
    v.sensor = {0x31A5, 1, 0x31A4, 1, 0x319C, uint16_t(x & 0xFF), 0x319D, uint16_t(x >> 8), 0x31A0,
                uint16_t(ys & 0xFF), 0x31A1, uint16_t(ys >> 8), 0x319E, uint16_t(we & 0xFF), 0x319F,
                uint16_t(we >> 8), 0x31A2, uint16_t(he & 0xFF), 0x31A3, uint16_t(he >> 8)};
    v.a = uint16_t((w + 16) >> 3), v.b = uint16_t(h + 4), v.c = 2, v.d = 24;
  } else {
    v.sensor = {0x31A5, 0, 0x31A4, 0};
    v.a = uint16_t((w + 8) >> 3), v.b = uint16_t(h + 4), v.c = uint16_t(x >> 3), v.d = uint16_t(y + 10);
  }
  const uint16_t depth = deep ? 2 : 1, rows = deep ? uint16_t(2 * h) : h;
  v.bridge = {0x2710, 0x73,  0x2720, depth, 0x2721, 0, 0x2722, depth, 0x2723, 0, 0x2724, uint16_t(w & 0xFF),
              0x2725, uint16_t(w >> 8), 0x2726, uint16_t(rows & 0xFF), 0x2727, uint16_t(rows >> 8)};
  return v;
}

std::array<uint16_t, 4> BlackLevelRows14A2(uint16_t level, bool deep) {
  const uint16_t v = deep ? level : uint16_t(level << 4);
  return {0x3015, uint16_t(v & 0xFF), 0x3016, uint16_t((v >> 8) & 0x0F)};
}

std::span<const uint16_t> TableA14A1() { return kTableA14A1; }
std::span<const uint16_t> TableB14A1() { return kTableB14A1; }
std::span<const uint16_t> TableC14A1() { return kTableC14A1; }
std::span<const uint16_t> ModeTable14A1(uint8_t index) {
  if (index == 0) return kModeFull14A1;
  if (index == 1) return kModeBinned14A1;
  return {};
}
std::span<const uint16_t> BridgeTable14A1() { return kBridge14A1; }

// ---- Rows ----------------------------------------------------------------------------

namespace {

// The two cameras' sensor rows are one; only their frame rows (product ids) and the black
// level differ.
Row14A1 Row14A1Of(std::string_view frame_label, bool black_level) {
  return {.c2630 = {FrameRowNamed(frame_label), {{{3072, 2044}, {1536, 1022}, {3072, 2044}}}, false, kRoiRule14A1},
          .black_level = black_level};
}

}  // namespace

const Row14A1& RowCModel14A1() {
  static const Row14A1 row = Row14A1Of("CModel14A1", false);
  return row;
}

const Row14A1& RowCModel14A2() {
  static const Row14A1 row = Row14A1Of("CModel14A2", true);
  return row;
}

// ---- Driver --------------------------------------------------------------------------

CModel14A1::CModel14A1(const Row14A1& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : C2630SensorDriver(row.c2630, model, config, path), m_black_level(row.black_level) {}

CModel14A1::~CModel14A1() = default;

HRESULT CModel14A1::WriteInterfaceTable() { return WriteBridge(*this, kBridge14A1); }

HRESULT CModel14A1::InitSensor() {
  m_resolution_link = this->m_resolution;
  const Resolution2630 r = Current();
  HRESULT hr = Set2630Format(*this, r.width, r.height);
  if (SUCCEEDED(hr)) hr = bLegacyInit(2);
  if (SUCCEEDED(hr)) hr = WriteInterfaceTable();
  // A camera whose FPGA never answers is another camera: nothing more is written.
  if (SUCCEEDED(hr)) hr = PollIdentity(*this, kFpgaIdentityWait30x30, kFpgaId14A1);
  if (FAILED(hr)) return hr;
  m_fpga_version = 0;
  (void)bReadFPGA(this, 0xFEFF, &m_fpga_version);
  hr = WriteSensor(kTableA14A1);
  if (SUCCEEDED(hr)) hr = WriteSensor(kTableB14A1);
  if (SUCCEEDED(hr)) hr = bWriteFPGA(this, 0x0200, Deep() ? 1 : 0);
  if (SUCCEEDED(hr)) hr = WriteSensor(kTableC14A1);
  if (FAILED(hr)) return hr;
  // A failed mode row ends the mode table; the readout mode is written all the same.
  if (const std::span<const uint16_t> mode = ModeTable14A1(m_resolution); !mode.empty()) {
    (void)WriteSensor(mode);
    (void)bWriteFPGA(this, 0x2000, m_resolution == 0 ? 1 : 2);
  }
  SetReadoutWindow(r.width, r.height, 0, 0);
  hr = WriteSensor(kStreamPulse14A1);
  if (FAILED(hr)) return hr;
  (void)bWriteFPGA(this, 0x0A00, 0);
  return bWriteFPGA(this, 0x0A00, 0xFFFF);
}

void CModel14A1::SetReadoutWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  m_window_height.store(h, std::memory_order_relaxed);
  m_window_width.store(w, std::memory_order_relaxed);
  const Window14A1 v = WindowOf14A1(m_resolution, w, h, x, y, Deep());
  if (v.sensor_cut) {
    (void)WriteSensor(v.sensor);
  } else {
    (void)CmosRegWrite(v.sensor[0], v.sensor[1]);
    (void)CmosRegWrite(v.sensor[2], v.sensor[3]);
  }
  (void)bWriteFPGA(this, 0xA200, v.a);
  (void)bWriteFPGA(this, 0xA400, v.b);
  (void)bWriteFPGA(this, 0xA600, v.c);
  (void)bWriteFPGA(this, 0xA800, v.d);
  (void)WriteBridge(*this, v.bridge);
  // The line length and the exposure follow the new window.
  (void)PlBase::SetSpeed(m_speed, true);
}

void CModel14A1::Reprogramme() {
  (void)bLegacyInit(4);
  (void)Set2630Format(*this, m_window_width.load(std::memory_order_relaxed),
                      m_window_height.load(std::memory_order_relaxed));
  (void)bLegacyInit(2);
  (void)WriteInterfaceTable();
  (void)InitSensor();
  (void)CallExpoProcGain();
}

HRESULT CModel14A1::ApplyRoi(const RoiRect& rect) {
  const C2630Region g = RegionOf(rect);
  Reprogramme();
  RoiRect a = rect;
  if (a == RoiRect{}) a.right = g.width, a.bottom = g.height;
  SetReadoutWindow(g.width, g.height, uint16_t(a.left), uint16_t(a.top));
  return S_OK;
}

void CModel14A1::SetHighBitDepth(bool deep) {
  (void)bWriteFPGA(this, 0x0200, deep ? 1 : 0);
  Reprogramme();
  // The stored region is written again unless it is empty.
  const RoiRect roi{m_roi_left.load(), m_roi_top.load(), m_roi_right.load(), m_roi_bottom.load()};
  if (roi != RoiRect{}) (void)bWriteRoi(roi);
}

HRESULT CModel14A1::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  *version = m_fpga_version;
  return S_OK;
}

// ---- Settings ------------------------------------------------------------------------

HRESULT CModel14A1::SetExpoTimeInternal(uint32_t time) {
  const Exposure14A1 e = ExposureOf14A1(time, line_length(), m_resolution, window_height());
  (void)CmosRegWrite(kHold14A1, 1);
  (void)bWriteFPGA(this, 0x4000, uint16_t(e.frame >> 16));
  (void)bWriteFPGA(this, 0x5000, uint16_t(e.frame & 0xFFFF));
  return WriteSensor(ExposureRows14A1(e.shutter));
}

HRESULT CModel14A1::SetExpoGainInternal(uint16_t gain) { return WriteSensor(GainRows14A1(gain)); }

HRESULT CModel14A1::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t length = LineLengthOf14A1(level, m_resolution, Deep());
  m_line_length.store(length, std::memory_order_relaxed);
  return bWriteFPGA(this, 0x8000, uint16_t(length));
}

HRESULT CModel14A1::SetBlackLevel(int32_t level) {
  if (!m_black_level) return Cam::SetBlackLevel(level);
  const std::array<uint16_t, 4> rows = BlackLevelRows14A2(uint16_t(level), Deep());
  (void)CmosRegWrite(rows[0], rows[1]);
  return CmosRegWrite(rows[2], rows[3]);
}

}  // namespace ostrel::models::cmos_a
