#include "models/onboard_isp/chip_250a_isp.h"

#include <iterator>

#include "models/common/family_a10.h"
#include "models/frame/roi_align.h"
#include "models/common/chip_264a.h"

namespace ostrel::models::onboard_isp {

namespace {

using step::Pair;
using uncooled_a::Model250a;

constexpr uint16_t kBodyIspSetup250a = 2;

// The closing tables after the depth word.
constexpr ListTriple kClosingOc06[] = {
    Pair(0x1002, 0x0510), Pair(0x1002, 0x0C01), Pair(0x1002, 0x0E01), Pair(0x1002, 0x1601),
    Pair(0x1002, 0x1900), Pair(0x1002, 0x1B01), Pair(0x1002, 0x1C10), Pair(0x1002, 0x9E0A),
    Pair(0x1002, 0xA008), Pair(0x1004, 0x5400), Pair(0x1004, 0x5500), Pair(0x1004, 0x1209),
    Pair(0x1002, 0x36F0), Pair(0x1002, 0xAF0E)};
constexpr ListTriple kClosingOc19[] = {
    Pair(0x1002, 0x0510), Pair(0x1002, 0x0E01), Pair(0x1002, 0x1B00), Pair(0x1002, 0x1C10),
    Pair(0x1002, 0x9E0A), Pair(0x1002, 0xA008), Pair(0x1004, 0x1209), Pair(0x1002, 0x36F0)};
constexpr ListTriple kClosingOc24[] = {Pair(0x1002, 0x0510), Pair(0x1002, 0x0E01),
                                       Pair(0x1002, 0x1C10), Pair(0x1004, 0x1209),
                                       Pair(0x1002, 0x36F0)};
static_assert(std::size(kClosingOc06) == 14 && std::size(kClosingOc19) == 8 &&
              std::size(kClosingOc24) == 5);

// Oc19's own main table, in the 4096-wide board's order.
constexpr ListTriple kMainOc19[] = {
    Pair(0x1012, 0x0220), Pair(0x1012, 0x1703), Pair(0x1007, 0x1878), Pair(0x1007, 0x190C),
    Pair(0x1012, 0x1E03), Pair(0x1004, 0x2603), Pair(0x1012, 0x3D24), Pair(0x1012, 0x4009),
    Pair(0x1012, 0x416A), Pair(0x1012, 0x4AC0), Pair(0x1003, 0x6540), Pair(0x1003, 0x6600),
    Pair(0x100F, 0x701E), Pair(0x100F, 0x7100), Pair(0x100F, 0x7267), Pair(0x100F, 0x7301),
    Pair(0x100F, 0x741E), Pair(0x100F, 0x7500), Pair(0x100F, 0x7667), Pair(0x100F, 0x7701),
    Pair(0x1002, 0x7980), Pair(0x1012, 0x9406)};
static_assert(std::size(kMainOc19) == 22);

// The twins' start (30 ms, prefix, main, depth, closing, readout mode, the stream), with
// the frame count that runs the stream ending the start when `stream` says so, then the
// processor set-up, whose failure ends it.
constexpr std::array<Step, 13> StartIsp250a(std::span<const ListTriple> main,
                                            std::span<const ListTriple> closing, OnFail stream) {
  const auto twin = uncooled_a::StartSteps264a(main, closing);
  std::array<Step, 13> s{};
  for (size_t i = 0; i < twin.size(); ++i) s[i] = twin[i];
  s[twin.size() - 1].fail = stream;
  s[twin.size()] = step::Body(kBodyIspSetup250a, OnFail::kReturn);
  s[twin.size() + 1] = step::Result0();
  return s;
}
constexpr auto kStartOc06 = StartIsp250a(uncooled_a::kMain13, kClosingOc06, OnFail::kReturn);
constexpr auto kStartOc19 = StartIsp250a(kMainOc19, kClosingOc19, OnFail::kIgnore);
constexpr auto kStartOc24 = StartIsp250a(uncooled_a::kMain21, kClosingOc24, OnFail::kIgnore);

// Line lengths by level: USB 3 full {8 bits, deep}, binned; USB 2 full, binned {8 bits, deep}.
constexpr Speed250aIsp kSpeedsOc06[] = {{{656, 912}, 720, {3850, 7700}, {1925, 3850}},
                                        {{456, 616}, 480, {2560, 5120}, {1280, 2560}},
                                        {{328, 456}, 360, {1890, 3850}, {945, 1890}}};
constexpr Speed250aIsp kSpeedsOc19[] = {{{1280, 2560}, 1440, {12800, 25600}, {6120, 12240}},
                                        {{864, 1728}, 960, {8640, 17280}, {4080, 8160}},
                                        {{640, 1280}, 720, {6400, 12800}, {3200, 6400}}};
constexpr Speed250aIsp kSpeedsOc24[] = {{{1368, 2736}, 1368, {12480, 24960}, {6000, 12000}},
                                        {{900, 1800}, 900, {8112, 16224}, {3900, 7800}},
                                        {{684, 1368}, 684, {6240, 12480}, {3000, 6000}}};
// Past the tables: Oc06 never doubles; the 4096-wide boards double on USB 2 when deep.
constexpr Speed250aIsp OtherSpeed(uint16_t l, bool doubles_usb2) {
  const uint16_t deep = doubles_usb2 ? uint16_t(2 * l) : l;
  return {{l, l}, l, {l, deep}, {l, deep}};
}

constexpr RoiGrid kGridOc06{.column_step = 8, .row_step = 4, .min_width = 272, .min_height = 64};
constexpr RoiGrid kGrid4096{.column_step = 8, .row_step = 4, .min_width = 320, .min_height = 16};

// Oc06 keeps no version word: the legacy trailer whatever the word.
constexpr VersionedTrailer kTrailerOc06[] = {{0, {.length = kLegacyTrailer, .decodes = false}}};

constexpr ProcessorRow Processor4096(IspCodes codes) {
  return {.lower = 0x0202, .codes = codes, .trailer_length = 60, .clock_mhz = 86.401};
}
constexpr ProcessorRow kProcessorOc19 = Processor4096({4, 2});
constexpr ProcessorRow kProcessorOc24 = Processor4096({1, 2});
constexpr IspTrailerRows kTrailersOc19 = IspTrailers(kProcessorOc19);
constexpr IspTrailerRows kTrailersOc24 = IspTrailers(kProcessorOc24);

// The 4096-wide boards on Ua21's programming: lines of 49.4 clocks, V0 = H + 54, margin 20.
constexpr uncooled_a::Row250a Sensor4096(uint32_t height, uint32_t binned_frame) {
  return {.model = Model250a::kUa21,
          .width = 4096,
          .height = height,
          .clock = 49.4,
          .height_margin = 54,
          .binned_frame = binned_frame,
          .min_offset = 20,
          .grid = kGrid4096};
}

constexpr FrameRow FrameOc06() {
  FrameRow f = uncooled_a::UncooledFrameRow("Oc06", 0x111C, 0x111D, uncooled_a::kChipId250a,
                                            &uncooled_a::kOpenUsb250aVer, kTrailerOc06);
  f.subsystem = 35;
  return f;
}

}  // namespace

const Row250aIsp kOc06{
    .frame = FrameOc06(),
    .sensor = {.model = Model250a::kUa15,
               .width = 2448,
               .height = 2048,
               .clock = 24.539,
               .height_margin = 46,
               .binned_frame = 1070,
               .min_offset = 10,
               .grid = kGridOc06},
    .processor = {.ranged = false, .codes = {4, 2}, .trailer_length = kLegacyTrailer},
    .binned_width = 1216,
    .binned_height = 1024,
    .start = kStartOc06,
    .speeds = kSpeedsOc06,
    .other = OtherSpeed(736, false),
    .window =
        {.full_column = 2, .fine_column = 2, .full_row = 16, .column_offset = 16, .row_offset = 14},
    .version_word = false};

const Row250aIsp kOc19{
    .frame = IspFrameRow("Oc19", 0x116A, 0x116B, uncooled_a::kChipId250a, kTrailersOc19,
                         &uncooled_a::kOpenUsb250aFpga),
    .sensor = Sensor4096(2160, 1134),
    .processor = kProcessorOc19,
    .binned_width = 2048,
    .binned_height = 1080,
    .start = kStartOc19,
    .speeds = kSpeedsOc19,
    .other = OtherSpeed(736, true),
    .window = {.full_row = 20, .row_offset = 16, .sensor_height_extra = 16, .single_writes = true},
    .black_level = true};

const Row250aIsp kOc24{.frame = IspFrameRow("Oc24", 0x118A, 0x118B, uncooled_a::kChipId250a,
                                            kTrailersOc24, &uncooled_a::kOpenUsb250aFpga),
                       .sensor = Sensor4096(3000, 1554),
                       .processor = kProcessorOc24,
                       .binned_width = 2048,
                       .binned_height = 1500,
                       .start = kStartOc24,
                       .speeds = kSpeedsOc24,
                       .other = OtherSpeed(684, true),
                       .window = {.full_row = 12, .row_offset = 12, .single_writes = true},
                       .black_level = true};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength250aIsp(const Row250aIsp& row, uint16_t level, bool usb3, uint8_t resolution,
                           bool deep) {
  const Speed250aIsp& s = level < row.speeds.size() ? row.speeds[level] : row.other;
  const int d = deep ? 1 : 0;
  if (usb3) return resolution == 0 ? s.usb3_full[d] : s.usb3_binned;
  return resolution == 0 ? s.usb2_full[d] : s.usb2_binned[d];
}

HwList CameraWindowList250aIsp(const CameraWindow250aIsp& form, bool fine, uint8_t resolution,
                               uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  if (resolution > 1) return l;
  const uint32_t shift = fine ? 2 : 3;
  l.Fpga(0xA200, (w >> shift) & 0xFFFF).Fpga(0xA400, h & 0xFFFF);
  if (resolution == 0)
    return l.Fpga(0xA600, fine ? form.fine_column : form.full_column).Fpga(0xA800, form.full_row);
  return l.Fpga(0xA600, ((x + form.column_offset) >> shift) & 0xFFFF)
      .Fpga(0xA800, (y + form.row_offset) & 0xFFFF);
}

HwList BlackLevelList250aIsp(uint16_t level, bool deep) {
  const uint16_t v = deep ? level : uint16_t(level * 16u);
  HwList l;
  return l.Fpga(0x1004, 0x5400 | (v & 0xFF)).Fpga(0x1004, 0x5500 | ((v >> 8) & 0x0F));
}

// ---- Driver -------------------------------------------------------------------------------

// H starts at the width, as the twins have it; the start's window sets it.
COc250a::COc250a(const Row250aIsp& row, const ModelRecord* model, Implcfg* config,
                 const std::string& path)
    : uncooled_a::UncooledModel<COc250a>(row.frame, model, config, path),
      m_row(row),
      m_window_h(row.sensor.width) {}

COc250a::~COc250a() = default;

COc250a::Size COc250a::SizeOf(uint8_t resolution) const {
  if (resolution == 0) return {m_row.sensor.width, m_row.sensor.height};
  return {m_row.binned_width, m_row.binned_height};
}

uint32_t COc250a::Source(uint8_t src) {
  return src == step_src::kDepth && PlbIsHighDepth() ? 1 : 0;
}

HRESULT COc250a::Body(const Step& step) {
  switch (step.id) {
    case uncooled_a::kReadoutModeBody264a:
      WriteReadoutMode();
      return S_OK;
    case kBodyIspSetup250a:
      return IspSetupStandard(Port(), IspEnableDecision(Cam::m_config),
                              CodesOf(m_row.processor, m_version, resolution()), in_range(),
                              DoneWrite::kInRangeUnchecked);
    default:
      return E_NOTIMPL;
  }
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT COc250a::InitSensor() {
  return RunSteps(*this, *this, m_row.start);
}

void COc250a::ShutdownCamera() {
  (void)RunSteps(*this, *this, uncooled_a::kStop264a);
}

HRESULT COc250a::StartSensor() {
  return S_OK;
}

// No processor step and no exposure rescaling: the index and the readout change alone.
HRESULT COc250a::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  return RunSteps(*this, *this, uncooled_a::kStill264a);
}

void COc250a::WriteReadoutMode() {
  const uint8_t r = resolution();
  if (fine_window()) (void)WriteRegister(this, 0x2000, r != 0 ? 1 : 0);
  const HwList words = uncooled_a::ReadoutModeList250a(m_row.sensor.model, r, false);
  for (const HwTriple& t : words.triples()) (void)WriteRegister(this, t.reg, t.value);
  const Size s = SizeOf(r);
  (void)WriteWindow(s.width, s.height, 0, 0);
}

// ---- Window, speed, depth -------------------------------------------------------------------

HRESULT COc250a::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  const uint8_t r = resolution();
  const CameraWindow250aIsp& form = m_row.window;
  const HwList camera = CameraWindowList250aIsp(form, fine_window(), r, w, h, x, y);
  const auto send_camera = [&] {
    if (!form.single_writes) return (void)SendPairs(camera);
    for (const HwTriple& t : camera.triples()) (void)WriteRegister(this, t.reg, t.value);
  };
  if (r == 0) {
    m_window_h.store(h, std::memory_order_relaxed);
    HwList sensor;
    // The sensor's window counts h + 8 rows; a larger margin passes the difference.
    uncooled_a::SensorWindow5(sensor, w, h + form.sensor_height_extra - 8, x, y);
    if (form.single_writes) {
      (void)SendPairs(sensor);
      send_camera();
    } else {
      (void)SendPairs(sensor.Append(camera.triples()));
    }
  } else if (r == 1) {
    send_camera();
  }
  return SetSpeed(m_speed, true);
}

// L is stored before the write: the exposure that follows uses it even when the write fails.
HRESULT COc250a::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength250aIsp(m_row, level, Usb3(), resolution(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The depth word, then the speed again at the same level, which re-applies the exposure.
void COc250a::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// ---- Exposure, gain, black level, temperature, version --------------------------------------

HRESULT COc250a::SetExpoTimeInternal(uint32_t time) {
  return SendPairs(uncooled_a::ShutterList8D(uncooled_a::Exposure250a(
      m_row.sensor, time, line_length(), resolution(), false, window_height())));
}

HRESULT COc250a::SetExpoGainInternal(uint16_t gain) {
  return SendPairs(uncooled_a::GainList0404(gain));
}

HRESULT COc250a::SetBlackLevel(int32_t level) {
  if (!m_row.black_level) return CSonyCmos::SetBlackLevel(level);
  const HwList words = BlackLevelList250aIsp(uint16_t(level), PlbIsHighDepth());
  (void)WriteRegister(this, words.triples()[0].reg, words.triples()[0].value);
  return WriteRegister(this, words.triples()[1].reg, words.triples()[1].value);
}

HRESULT COc250a::GetTemperature(int16_t* temperature) {
  return uncooled_a::GetTemperature121E(Port(), temperature);
}

// Oc19 and Oc24 answer the word of their open; Oc06 keeps none and reads it now.
HRESULT COc250a::ReadFpgaVersion(uint16_t* version) {
  if (m_row.version_word) return uncooled_a::UncooledModel<COc250a>::ReadFpgaVersion(version);
  return cooled_a::ReadFpgaVersionNow(*this, version);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect COc250a::AlignRoi(const RoiRect& rect) {
  return uncooled_a::AlignRoi250a(m_row.sensor, rect, resolution());
}

// All zero, or a region outside the frame: the whole frame of the index. Index 0 counts
// its rows from the bottom.
void COc250a::WriteRoiRegisters(const RoiRect& rect) {
  const uint8_t r = resolution();
  const Size full = SizeOf(r);
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  const uint32_t y = r == 0 ? m_row.sensor.height - uint32_t(g.bottom) : uint32_t(g.top);
  (void)WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), y);
}

}  // namespace ostrel::models::onboard_isp
