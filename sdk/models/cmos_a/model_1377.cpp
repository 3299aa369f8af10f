#include "models/cmos_a/model_1377.h"
#include "models/common/frame_row_named.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/usb/c2630_protocol.h"
#include "models/common/bridge.h"
#include "models/common/cmos_frame_rows.h"
#include "models/common/stop_still_forms.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::cmos_a {

namespace {

// ---- Rows ----------------------------------------------------------------------------

constexpr std::array<Size0577, 3> kSizes3664_0577 = {{{3664, 2748}, {1832, 1374}, {912, 686}}};
constexpr std::array<Size0577, 3> kSizes3840_0577 = {{{3840, 3040}, {1920, 1516}, {960, 758}}};
constexpr std::array<Size0577, 3> kSizes3328_0577 = {{{3328, 2548}, {1664, 1272}, {}}};
constexpr std::array<Size0577, 3> kSizes3264_0577 = {{{3264, 2448}, {1600, 1200}, {800, 600}}};
constexpr std::array<Size0577, 3> kSizes3488_0577 = {{{3488, 2616}, {1744, 1308}, {872, 654}}};
constexpr std::array<Size0577, 3> kSizes3584_0577 = {{{3584, 2748}, {1792, 1374}, {896, 684}}};

constexpr std::array<Origin0577, 3> Same0577(uint16_t x0, uint16_t y0) { return {{{x0, y0}, {x0, y0}, {x0, y0}}}; }

constexpr Variant0577 kA0577 = Variant0577::kA, kB0577 = Variant0577::kB;
constexpr Row0577 kRows0577[] = {
    {"CModel1377", kA0577, 3, kSizes3664_0577, Same0577(192, 144)},
    {"CModel1379", kA0577, 3, kSizes3840_0577, Same0577(104, 0)},
    {"CModel13A3", kA0577, 2, kSizes3328_0577, Same0577(360, 244)},
    {"CModel1394", kA0577, 3, kSizes3664_0577, Same0577(192, 144)},
    {"CModel13AB", kA0577, 3, kSizes3840_0577, Same0577(104, 0)},
    // The binned readouts start further in.
    {"CModel13A7", kB0577, 3, kSizes3264_0577, {{{392, 294}, {424, 318}, {424, 318}}}},
    {"CModel13A8", kB0577, 3, kSizes3488_0577, Same0577(280, 210)},
    {"CModel1397", kB0577, 3, kSizes3584_0577, Same0577(232, 144)},
    {"CModel1398", kB0577, 3, kSizes3840_0577, Same0577(104, 0)},
    {"CModel13A1", kA0577, 2, kSizes3328_0577, Same0577(360, 244)},
    {"CModel139B", kA0577, 3, kSizes3664_0577, Same0577(192, 144)},
    {"CModel1390", kA0577, 3, kSizes3840_0577, Same0577(104, 0)},
    {"CModel1349", kB0577, 3, kSizes3584_0577, Same0577(232, 144)},
    {"CModel134A", kB0577, 3, kSizes3840_0577, Same0577(104, 0)},
    // 13A5 reads the 13A7 crop; the four take the region change's released stream, and
    // 137F leaves its image size to the start.
    {"CModel13A5", kB0577, 3, kSizes3264_0577, {{{392, 294}, {424, 318}, {424, 318}}}, true, true},
    {"CModel13A6", kB0577, 3, kSizes3488_0577, Same0577(280, 210), true, true},
    {"CModel137E", kB0577, 3, kSizes3584_0577, Same0577(232, 144), true, true},
    {"CModel137F", kB0577, 3, kSizes3840_0577, Same0577(104, 0), false, true},
};

// ---- Tables --------------------------------------------------------------------------

constexpr uint16_t kPll0577[] = {0x0136, 0x18, 0x0137, 0x00, 0x0301, 0x05, 0x0303, 0x02, 0x0305, 0x04, 0x0306,
                                 0x01,   0x0307, 0x5E, 0x0309, 0x0A, 0x030B, 0x02, 0x030D, 0x04, 0x030E, 0x00,
                                 0x030F, 0xEC, 0x0310, 0x01, 0x0820, 0x0B, 0x0821, 0x10, 0x0822, 0x00, 0x0823,
                                 0x00};
static_assert(std::size(kPll0577) == 2 * 17);

constexpr uint16_t kMode0577[] = {0x3030, 0x01, 0x3032, 0x00, 0x3033, 0x00, 0x0112, 0x0A, 0x0113, 0x0A, 0x0114,
                                  0x03,   0x00E3, 0x00, 0x00E4, 0x00, 0x00E5, 0x01, 0x00FC, 0x0A, 0x00FD, 0x0A,
                                  0x00FE, 0x0A, 0x00FF, 0x0A, 0xE013, 0x00, 0x0220, 0x00, 0x0221, 0x11, 0x3140,
                                  0x02,   0x3241, 0x11, 0x3E10, 0x00, 0x3E11, 0x00, 0x3F0D, 0x00, 0x3E20, 0x01,
                                  0x3E37, 0x00, 0x3F50, 0x00};
static_assert(std::size(kMode0577) == 2 * 24);

// Full, 2 x 2 and 4 x 4 readouts: 0x0901 the binning, 0x0387 the odd-line skip.
constexpr uint16_t kBinning0577[3][20] = {
    {0x0900, 0x00, 0x0901, 0x11, 0x0902, 0x00, 0x3250, 0x00, 0x3F42, 0x00, 0x3F43, 0x00, 0x0381, 0x01, 0x0383,
     0x01, 0x0385, 0x01, 0x0387, 0x01},
    {0x0900, 0x01, 0x0901, 0x22, 0x0902, 0x00, 0x3250, 0x00, 0x3F42, 0x00, 0x3F43, 0x00, 0x0381, 0x01, 0x0383,
     0x01, 0x0385, 0x01, 0x0387, 0x01},
    {0x0900, 0x01, 0x0901, 0x42, 0x0902, 0x00, 0x3250, 0x00, 0x3F42, 0x00, 0x3F43, 0x00, 0x0381, 0x01, 0x0383,
     0x01, 0x0385, 0x01, 0x0387, 0x03}};

// The set-up table: 204 pairs. The first four and last four pairs are the sensor's known
// set-up; the pairs between are placeholder analogue trim values spread over the
// sensor's trim blocks in their order (0x5078-0x5F5C, 0x6A22-0x7BA9, 0x886B,
// 0x9002-0x9A67, 0xA2C9-0xA2CD, 0xB249-0xB7F9, 0x3C0A-0x3C23, after 0x38AA/0x38AB),
// clear of every register this driver writes itself (timing, exposure, gain, window,
// mode, binning, streaming). The simulator takes any value; replace them with the sensor
// maker's values when a real camera is at hand.
struct TrimBlock0577 {
  uint16_t first, last, count;
};
constexpr TrimBlock0577 kTrimBlocks0577[] = {{0x38AA, 0x38AB, 2},  {0x5078, 0x5F5C, 60}, {0x6A22, 0x7BA9, 50},
                                             {0x886B, 0x886B, 1},  {0x9002, 0x9A67, 40}, {0xA2C9, 0xA2CD, 5},
                                             {0xB249, 0xB7F9, 20}, {0x3C0A, 0x3C23, 18}};
constexpr size_t kSetupPairs0577 = 204;
constexpr auto kSetup0577 = [] {
  std::array<uint16_t, 2 * kSetupPairs0577> t{};
  size_t n = 0;
  const auto row = [&](uint16_t reg, uint16_t value) {
    t[n++] = reg;
    t[n++] = value;
  };
  row(0x3C7E, 0x02), row(0x3C7F, 0x02), row(0x38A8, 0x1F), row(0x38A9, 0xFF);
  uint16_t seed = 0x2B;
  for (const TrimBlock0577& b : kTrimBlocks0577) {
    for (uint16_t i = 0; i < b.count; ++i) {
      const uint16_t reg = b.count == 1 ? b.first : uint16_t(b.first + uint32_t(b.last - b.first) * i / (b.count - 1));
      row(reg, uint16_t((seed * (i + 1) + 0x11) & 0xFF));
    }
    seed = uint16_t(seed + 0x1C);
  }
  row(0x3E35, 0x01), row(0x3F4A, 0x03), row(0x3F4B, 0xBF), row(0x3F26, 0x00);
  if (n != t.size()) throw std::logic_error("set-up table miscounted");
  return t;
}();

// ---- Line lengths --------------------------------------------------------------------

// mult x W + add in 16-bit arithmetic (a x (W + b) is a x W + a x b).
struct LineLaw0577 {
  uint16_t mult, add;
  constexpr uint16_t Of(uint16_t width) const { return uint16_t(mult * width + add); }
};
// Variant A by level and column: index 0 USB 3, index 0 USB 2, index 1 USB 3/2, index 2 USB 3/2.
constexpr LineLaw0577 kLinesA0577[3][6] = {
    {{9, 1440}, {9, 1440}, {6, 680}, {2, 2280}, {6, 680}, {10, 680}},
    {{6, 960}, {6, 3600}, {4, 520}, {2, 2280}, {4, 520}, {6, 680}},
    {{4, 2640}, {4, 3600}, {2, 2280}, {4, 2500}, {2, 2280}, {2, 2500}},
};
// Variant B by level and index.
constexpr LineLaw0577 kLinesB0577[3][3] = {
    {{9, 1440}, {9, 2500}, {10, 680}},
    {{6, 3600}, {6, 2500}, {6, 680}},
    {{4, 3600}, {4, 2500}, {2, 2500}},
};
constexpr uint16_t kMinLineFull0577 = 4600;
constexpr uint16_t kMinLineBinned0577 = 3000;

constexpr uint16_t kHold0577 = 0x0104;
constexpr uint16_t kStream0577 = 0x0100;
constexpr uint32_t kIdPollMs0577 = 100;
constexpr uint32_t kIdLimitMs0577 = 2000;

// The binning table and window scale of an index: index 1 and 2 of the three-resolution
// rows, index 1 alone of the two-resolution ones; any other index reads out whole.
uint8_t TableIndex0577(const Row0577& row, uint8_t index) {
  if (row.resolutions == 2) return index == 1 ? 1 : 0;
  return index == 1 || index == 2 ? index : 0;
}

// The line-length column of an index: any index past 1 takes the last binned column.
uint8_t LineColumn0577(const Row0577& row, uint8_t index) {
  if (index == 0) return 0;
  return row.resolutions == 2 || index == 1 ? 1 : 2;
}

const Size0577& SizeAt0577(const Row0577& row, uint8_t index) { return row.sizes[index < row.resolutions ? index : 0]; }

Pairs0577 Held0577(std::initializer_list<uint16_t> rows) {
  Pairs0577 r{kHold0577, 1};
  r.insert(r.end(), rows);
  r.insert(r.end(), {kHold0577, 0});
  return r;
}

}  // namespace

// ---- Rows ----------------------------------------------------------------------------

std::span<const Row0577> Rows0577() { return kRows0577; }

const Row0577& Row0577Of(std::string_view label) {
  for (const Row0577& r : kRows0577) {
    if (r.label == label) return r;
  }
  throw std::invalid_argument("no 0x0577 row " + std::string(label));
}

const FrameRow& FrameRowOf(const Row0577& row) { return FrameRowNamed(row.label); }

// ---- Arithmetic ----------------------------------------------------------------------

Exposure0577 ExposureOf0577(Variant0577 variant, bool usb3, uint32_t time_us, uint16_t line_length,
                            uint16_t height) {
  uint64_t lines = 0;
  if (variant == Variant0577::kA) {
    // A line length of 0 gives no line (and so the shortest exposure below).
    if (line_length != 0) {
      const double factor = usb3 ? 420.0 : 168.0;
      lines = uint32_t(int64_t(std::trunc(double(time_us) * factor / line_length)));
    }
  } else {
    lines = 8;
    if (line_length != 0) {
      const uint64_t q = (uint64_t(time_us) * 168 + line_length / 2) / line_length;
      if (q <= 0xFFFFFFFFu) lines = q;
    }
  }
  lines = std::max<uint64_t>(lines, 8);
  // 64 bits: lines near 2^32 must not wrap the frame length to a short one.
  uint64_t frame = lines < uint64_t(height) + 38 ? uint64_t(height) + 60 : lines + 22;
  uint32_t halvings = 0;
  while (frame > 65000) {
    frame >>= 1;
    lines >>= 1;
    ++halvings;
  }
  Exposure0577 e{.lines = uint32_t(lines), .frame = uint32_t(frame), .halvings = halvings};
  e.rows = Held0577({0x0202, uint16_t((lines >> 8) & 0xFF), 0x0203, uint16_t(lines & 0xFF), 0x0340,
                 uint16_t((frame >> 8) & 0xFF), 0x0341, uint16_t(frame & 0xFF), 0x3100, uint16_t(halvings), 0x3210,
                 uint16_t(halvings)});
  return e;
}

Gain0577 GainOf0577(uint16_t gain_percent) {
  const uint16_t code = GainCodeOf(kInverseFraction10Bit, gain_percent);
  return {code, Held0577({0x0204, uint16_t((code >> 8) & 3), 0x0205, uint16_t(code & 0xFF)})};
}

LineLength0577 LineLengthOf0577(const Row0577& row, bool usb3, uint16_t level, uint8_t index, uint16_t width) {
  const uint16_t l = level > 2 ? 2 : level;
  const uint8_t t = LineColumn0577(row, index);
  const LineLaw0577& law =
      row.variant == Variant0577::kA ? kLinesA0577[l][2 * t + (usb3 ? 0 : 1)] : kLinesB0577[l][t];
  const uint16_t minimum = index == 0 ? kMinLineFull0577 : kMinLineBinned0577;
  const uint16_t line = std::max(law.Of(width), minimum);
  return {line, Held0577({0x0342, uint16_t(line >> 8), 0x0343, uint16_t(line & 0xFF)})};
}

Window0577 WindowOf0577(const Row0577& row, uint8_t index, uint16_t width, uint16_t height, uint16_t x,
                        uint16_t y) {
  const uint16_t k = uint16_t(1u << TableIndex0577(row, index));
  const Origin0577& o = row.origin[index < 3 ? index : 0];
  Window0577 w;
  w.x_start = uint16_t(o.x0 + k * x);
  w.y_start = uint16_t(o.y0 + k * y);
  w.x_end = uint16_t(w.x_start + k * (width + 8) - 1);
  w.y_end = uint16_t(w.y_start + k * (height + 8) - 1);
  // The sensor delivers 8 columns and 8 lines more than the image.
  const uint16_t ow = uint16_t(width + 8), oh = uint16_t(height + 8);
  const auto split = [](uint16_t reg, uint16_t v) {
    return std::array<uint16_t, 4>{reg, uint16_t(v >> 8), uint16_t(reg + 1), uint16_t(v & 0xFF)};
  };
  for (const auto& pair : {split(0x0344, w.x_start), split(0x0346, w.y_start), split(0x0348, w.x_end),
                           split(0x034A, w.y_end), split(0x034C, ow), split(0x034E, oh)}) {
    w.sensor.insert(w.sensor.end(), pair.begin(), pair.end());
  }
  w.sensor.insert(w.sensor.end(), {0x0401, 0, 0x0404, 0, 0x0405, 0x10, 0x0408, 0, 0x0409, 0, 0x040A, 0, 0x040B, 0});
  for (const auto& pair : {split(0x040C, ow), split(0x040E, oh)}) w.sensor.insert(w.sensor.end(), pair.begin(), pair.end());
  // The interface chip's words go low byte first.
  w.bridge = {0x27E5, 0xE9,   0x27E6, 0x0B,  0x2710, 0x73, 0x2720, 0x04, 0x2721, 0x00, 0x2722, 0x04,
              0x2723, 0x00,   0x2724, uint16_t(width & 0xFF), 0x2725, uint16_t(width >> 8),
              0x2726, uint16_t(height & 0xFF), 0x2727, uint16_t(height >> 8)};
  return w;
}

RoiRect AlignRoi0577(const Row0577& row, uint8_t index, const RoiRect& rect) {
  const Size0577& s = SizeAt0577(row, index);
  return AlignRegion(rect, {.column_step = 8, .row_step = 2, .min_width = 320, .min_height = 32}, s.width, s.height);
}

std::span<const uint16_t> PllTable0577() { return kPll0577; }
std::span<const uint16_t> SetupTable0577() { return kSetup0577; }
std::span<const uint16_t> ModeTable0577() { return kMode0577; }
std::span<const uint16_t> BinningTable0577(const Row0577& row, uint8_t index) {
  return kBinning0577[TableIndex0577(row, index)];
}

std::array<uint16_t, 140> BridgeTable0577(Variant0577 variant, bool usb3) {
  BridgeVariant v = kBridge0577;
  if (variant == Variant0577::kA && usb3) v.reg_275a = 3;
  return BridgeProgrammeOf(v);
}

// ---- Driver --------------------------------------------------------------------------

CModel1377::CModel1377(const Row0577& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : C2630(&m_resolution_link, FrameRowOf(row).usb.endpoint, model, config, path,
            FrameRowOf(row).usb.transfer_blocks, FrameRowOf(row).usb.framing),
      PlUsb<CModel1377>(model, config),
      m_row(row),
      m_frame(FrameRowOf(row)),
      m_width(row.window_preset ? row.sizes[0].width : 0),
      m_height(row.window_preset ? row.sizes[0].height : 0) {
  PlBase::m_sensor = this;
}

CModel1377::~CModel1377() = default;

bool CModel1377::usb3() const { return PlBase::m_model != nullptr && (PlBase::m_model->info.flag & 0x40) != 0; }

HRESULT CModel1377::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, *m_frame.open, 0, out);
}

// Pixel bytes only: no footer, so neither time stamp nor sequence number.
FrameReadPlan CModel1377::FrameRead() {
  FrameReadPlan plan = FrameReadPlanOf(m_frame, 0);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

HRESULT CModel1377::WritePairs(std::span<const uint16_t> rows) {
  return CmosRegWriteList(rows.data(), uint32_t(rows.size()));
}

HRESULT CModel1377::WriteHeld(std::span<const uint16_t> rows) {
  return WriteHeldRows(rows, [this](uint16_t r, uint16_t v) { return CmosRegWrite(r, v); });
}

// ---- Start, stop, still --------------------------------------------------------------

HRESULT CModel1377::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT CModel1377::StopCamera() {
  NoStepHooks none;
  return RunSteps(*this, none, StopForm(m_frame.stop_form));
}

HRESULT CModel1377::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  m_still_index = resolution;
  return RunSteps(*this, *this, StillForm(m_frame.still_form));
}

HRESULT CModel1377::Body(const Step& step) {
  switch (step.id) {
    case step_body::kSetResolution:
      m_resolution = m_still_index;
      m_resolution_link = m_still_index;
      return S_OK;
    case step_body::kStartup: return InitSensor();
    case step_body::kExpoGain: return CallExpoProcGain();
    default: return E_NOTIMPL;
  }
}

// The sensor's id from its two 8-bit registers. The start's wait logs each mismatch and
// the time-out and yields to the private flag; the region change's waits without a
// mismatch line, logging only the time-out where its row releases the stream after it.
HRESULT CModel1377::AwaitChipId(bool quiet) {
  OpenForm form = {.source = ChipSource::kSensorBytes,
                   .chip_reg = 0x0016,
                   .read_request = GetReadRequest(),
                   .first_wait_ms = kIdPollMs0577,
                   .interval_ms = kIdPollMs0577,
                   .limit_ms = kIdLimitMs0577,
                   .chip_reg_low = 0x0017,
                   .tag = "InitSensor"};
  if (quiet) {
    form.give_up = GiveUp::kMoreThan;
    form.private_flag = false;
    form.mismatch_line = false;
    form.timeout_line = m_row.region_releases_stream ? TimeoutLine::kLong : TimeoutLine::kNone;
    form.tag = "ApplyRoi";
  }
  return PollIdentity(*this, form, kChipId0577);
}

HRESULT CModel1377::InitSensorRegs() { return WriteBridge(*this, BridgeTable0577(m_row.variant, usb3())); }

HRESULT CModel1377::WriteModeTable() { return WritePairs(kMode0577); }

void CModel1377::WriteBinningTable() { (void)WritePairs(BinningTable0577(m_row, m_resolution)); }

HRESULT CModel1377::InitSensor() {
  const Size0577& s = SizeAt0577(m_row, m_resolution);
  HRESULT hr = Set2630Format(*this, s.width, s.height);
  if (FAILED(hr)) return hr;
  hr = bLegacyInit(2);
  if (FAILED(hr)) return hr;
  hr = InitSensorRegs();
  if (FAILED(hr)) return hr;
  hr = AwaitChipId(false);
  if (FAILED(hr)) return hr;
  hr = WritePairs(kPll0577);
  if (FAILED(hr)) return hr;
  hr = WritePairs(kSetup0577);
  if (FAILED(hr)) return hr;
  hr = WriteModeTable();
  if (FAILED(hr)) return hr;
  WriteBinningTable();
  (void)WriteWindow(s.width, s.height, 0, 0);
  return CmosRegWrite(kStream0577, 1);
}

HRESULT CModel1377::ApplyRoi(const RoiRect& rect) {
  RoiRect r = rect;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    const Size0577& s = SizeAt0577(m_row, m_resolution);
    r.right = s.width;
    r.bottom = s.height;
  }
  const uint16_t width = uint16_t(r.right - r.left), height = uint16_t(r.bottom - r.top);
  (void)bLegacyInit(4);
  (void)Set2630Format(*this, width, height);
  (void)bLegacyInit(2);
  (void)InitSensorRegs();
  // A sensor that never answers is not programmed; the stream the change held goes on
  // (and where the row says so the sensor is told to stream), so the camera is not left
  // silent.
  if (const HRESULT id = AwaitChipId(true); FAILED(id)) {
    if (m_row.region_releases_stream) (void)CmosRegWrite(kStream0577, 1);
    (void)bLegacyInit(3);
    return E_GEN_FAILURE;
  }
  (void)WritePairs(kPll0577);
  (void)WritePairs(kSetup0577);
  (void)WriteModeTable();
  WriteBinningTable();
  (void)WriteWindow(width, height, uint16_t(r.left), uint16_t(r.top));
  (void)CallExpoProcGain();
  (void)CmosRegWrite(kStream0577, 1);
  return bLegacyInit(3);
}

void CModel1377::WriteRoiRegisters(const RoiRect& rect) { (void)ApplyRoi(rect); }

RoiRect CModel1377::AlignRoi(const RoiRect& rect) { return AlignRoi0577(m_row, m_resolution, rect); }

HRESULT CModel1377::WriteWindow(uint16_t width, uint16_t height, uint16_t x, uint16_t y) {
  m_width.store(width, std::memory_order_relaxed);
  m_height.store(height, std::memory_order_relaxed);
  const Window0577 w = WindowOf0577(m_row, m_resolution, width, height, x, y);
  (void)WritePairs(w.sensor);
  (void)WriteBridge(*this, w.bridge);
  // The line length follows the new width, the exposure the new line length and height.
  return PlBase::SetSpeed(m_speed, true);
}

// ---- Settings ------------------------------------------------------------------------

HRESULT CModel1377::SetExpoTimeInternal(uint32_t time) {
  const Exposure0577 e = ExposureOf0577(m_row.variant, usb3(), time, line_length(), image_height());
  return WriteHeld(e.rows);
}

HRESULT CModel1377::SetExpoGainInternal(uint16_t gain) { return WriteHeld(GainOf0577(gain).rows); }

HRESULT CModel1377::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const LineLength0577 l = LineLengthOf0577(m_row, usb3(), level, m_resolution, image_width());
  m_line_length.store(l.line_length, std::memory_order_relaxed);
  return WriteHeld(l.rows);
}

}  // namespace ostrel::models::cmos_a
