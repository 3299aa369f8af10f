#include "models/common/chip_250a.h"

#include <array>

#include "models/common/family_a10.h"
#include "models/common/onboard_isp.h"

namespace ostrel::models::uncooled_a {

namespace {

using step::Pair;

// ---- Start tables ----

// The closing tables: Ua15's is Ua13's with 0x1B01 after 0x1900.
constexpr ListTriple kClosing13[] = {Pair(0x1002, 0x0510), Pair(0x1002, 0x0C01), Pair(0x1002, 0x1601),
                                     Pair(0x1002, 0x1900), Pair(0x1002, 0x1C10), Pair(0x1002, 0x9E0A),
                                     Pair(0x1002, 0xA008), Pair(0x1004, 0x5400), Pair(0x1004, 0x5500),
                                     Pair(0x1004, 0x1209), Pair(0x1002, 0x36F0), Pair(0x1002, 0xAF0E)};
constexpr auto kClosing15 = [] {
  std::array<ListTriple, std::size(kClosing13) + 1> t{};
  size_t n = 0;
  for (const ListTriple& p : kClosing13) {
    t[n++] = p;
    if (p.value == 0x1900) t[n++] = Pair(0x1002, 0x1B01);
  }
  return t;
}();
static_assert(kClosing15[4].value == 0x1B01 && kClosing15[12].value == 0xAF0E);
constexpr ListTriple kClosing21[] = {Pair(0x1002, 0x0510), Pair(0x1002, 0x0E01), Pair(0x1002, 0x1C10),
                                     Pair(0x1004, 0x5400), Pair(0x1004, 0x5500), Pair(0x1004, 0x1209),
                                     Pair(0x1002, 0x36F0)};

// The 0x264A start around the tables; Ua13 and Ua15 start without its first pause.
constexpr auto kStart13 = StartSteps264a(kMain13, kClosing13);
constexpr auto kStart15 = StartSteps264a(kMain13, kClosing15);
constexpr auto kStart21 = StartSteps264a(kMain21, kClosing21);
constexpr std::span<const Step> WithoutPause(std::span<const Step> steps) { return steps.subspan(1); }

constexpr RoiGrid kGrid21{.column_step = 8, .row_step = 4, .min_width = 320, .min_height = 16};

// Ua13 and Ua15: the 2448 x 2048 board without version word.
constexpr Row250a Row2448(std::string_view label, uint16_t pid, uint16_t twin, Model250a model,
                          std::span<const Step> start) {
  return Row2448Of250a(UncooledFrameRow(label, pid, twin, kChipId250a, &kOpenUsb250a, kTrailerPlus4), model,
                       WithoutPause(start));
}
}  // namespace

const Row250a kUa13 = Row2448("Ua13", 0x10A9, 0x10AB, Model250a::kUa13, kStart13);
const Row250a kUa15 = Row2448("Ua15", 0x10A8, 0x10AA, Model250a::kUa15, kStart15);
const Row250a kUa21{
    .frame = UncooledFrameRow("Ua21", 0x1201, 0x1202, kChipId250a, &kOpenUsb250aFpga, kTrailer264a),
    .model = Model250a::kUa21,
    .width = 4096,
    .height = 3000,
    .clock = 49.4,
    .height_margin = 54,
    .binned_frame = 1554,
    .min_offset = 20,
    .grid = kGrid21,
    .start = kStart21};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength250a(Model250a model, uint16_t level, bool usb3, uint8_t resolution, bool skip, bool deep) {
  // Per level: 8-bit, high depth.
  struct Pair16 {
    uint16_t low, deep;
    uint32_t Of(bool d) const { return d ? deep : low; }
  };
  switch (model) {
    case Model250a::kUa13: {
      // USB 3 full, skipping, binning; USB 2 skipping in resolution 1, every other case.
      constexpr uint16_t kUsb3[5][3] = {{1472, 736, 1472}, {1020, 600, 1200}, {736, 490, 980}, {560, 420, 840},
                                        {450, 368, 736}};
      constexpr Pair16 kUsb2[5][2] = {{{1925, 3850}, {3850, 7700}},
                                      {{1560, 3120}, {3120, 6240}},
                                      {{1280, 2560}, {2560, 5120}},
                                      {{1100, 2200}, {2200, 4400}},
                                      {{945, 1890}, {1890, 3850}}};
      if (level > 4) return 736;
      if (usb3) return kUsb3[level][resolution == 0 ? 0 : skip ? 1 : 2];
      return kUsb2[level][resolution == 1 && skip ? 0 : 1].Of(deep);
    }
    case Model250a::kUa15: {
      // USB 3 full, binned; USB 2 full, binned.
      constexpr uint16_t kUsb3[3][2] = {{1472, 774}, {1020, 516}, {736, 387}};
      constexpr Pair16 kUsb2[3][2] = {
          {{3850, 7700}, {1925, 3850}}, {{2560, 5120}, {1280, 2560}}, {{1890, 3850}, {945, 1890}}};
      if (level > 2) return 736;
      if (usb3) return kUsb3[level][resolution == 0 ? 0 : 1];
      return kUsb2[level][resolution == 0 ? 0 : 1].Of(deep);
    }
    case Model250a::kUa21: {
      // USB 3 full (8-bit, high depth), binned; USB 2 full, binned, doubled at high depth.
      constexpr Pair16 kUsb3Full[3] = {{1368, 2520}, {900, 1650}, {684, 1260}};
      constexpr uint16_t kUsb3Binned[3] = {1368, 900, 684};
      constexpr uint16_t kUsb2[3][2] = {{12480, 6000}, {8112, 3900}, {6240, 3000}};
      constexpr uint32_t kOther = 684;
      if (usb3) {
        if (level > 2) return kOther;
        return resolution == 0 ? kUsb3Full[level].Of(deep) : kUsb3Binned[level];
      }
      const uint32_t l = level > 2 ? kOther : kUsb2[level][resolution == 0 ? 0 : 1];
      return deep ? l * 2 : l;
    }
  }
  return kInitialLine250a;
}

double ExposureClock250a(const Row250a& row, uint8_t resolution, bool skip) {
  return row.bin_skip && resolution != 0 && !skip ? kBinnedClockUa13 : row.clock;
}

ShutterTiming Exposure250a(const Row250a& row, uint32_t time_us, uint32_t line_length, uint8_t resolution,
                           bool skip, uint32_t window_height) {
  const uint32_t v0 = resolution == 1 ? row.binned_frame : window_height + row.height_margin;
  return ShutterCountBackRounded(time_us, ExposureClock250a(row, resolution, skip), line_length, v0,
                                 row.min_offset);
}

uint32_t StillExposure13(uint32_t time_us, uint8_t new_resolution, bool skip) {
  if (skip) return time_us;
  if (new_resolution != 0) return time_us / 2;
  return time_us > 0x7FFFFFFFu ? 0xFFFFFFFFu : time_us * 2;
}

HwList SkipWords13(bool skip) {
  HwList l;
  return l.Fpga(0x1002, skip ? 0x0D11 : 0x0D12).Fpga(0x1002, skip ? 0x1B01 : 0x1B00);
}

HwList ReadoutModeList250a(Model250a model, uint8_t resolution, bool skip) {
  if (model != Model250a::kUa13) return ReadoutModeList264a(resolution != 0 ? 1 : 0);
  HwList l;
  if (resolution == 0) {
    l = ReadoutModeList264a(0);
    l.Fpga(0x1002, 0x1B01);
  } else if (resolution == 1) {
    const HwList words = SkipWords13(skip);
    l.Fpga(0x1002, words.triples()[0].value).Fpga(0x1005, 0).Fpga(0x1002, words.triples()[1].value);
  }
  return l;
}

HwList CameraWindow250a(Model250a model, bool fine, uint8_t resolution, uint32_t w, uint32_t h, uint32_t x,
                        uint32_t y) {
  const uint32_t shift = fine ? 2 : 3;
  const bool ua21 = model == Model250a::kUa21;
  HwList l;
  l.Fpga(0xA200, (w >> shift) & 0xFFFF).Fpga(0xA400, h & 0xFFFF);
  if (resolution == 0) return l.Fpga(0xA600, fine ? 2 : 1).Fpga(0xA800, ua21 ? 12 : 16);
  return l.Fpga(0xA600, ((x + 8) >> shift) & 0xFFFF).Fpga(0xA800, (y + (ua21 ? 12 : 14)) & 0xFFFF);
}

RoiRect AlignRoi250a(const Row250a& row, const RoiRect& rect, uint8_t resolution) {
  RoiGrid grid = row.grid;
  grid.snap_only = resolution != 0;
  return AlignRegion(rect, grid, int32_t(row.width), int32_t(row.height));
}

uint32_t LineLengthOfBoard250a(const ProcessorBoard250a& board, uint16_t level, bool usb3, uint8_t resolution,
                               bool deep) {
  const Speed250a& s = level < board.speeds.size() ? board.speeds[level] : board.other;
  const int d = deep ? 1 : 0;
  if (usb3) return resolution == 0 ? s.usb3_full[d] : s.usb3_binned;
  return resolution == 0 ? s.usb2_full[d] : s.usb2_binned[d];
}

HwList BoardWindowList250a(const BoardWindow250a& form, bool fine, uint8_t resolution, uint32_t w, uint32_t h,
                           uint32_t x, uint32_t y) {
  HwList l;
  if (resolution > 1) return l;
  const uint32_t shift = fine ? 2 : 3;
  l.Fpga(0xA200, (w >> shift) & 0xFFFF).Fpga(0xA400, h & 0xFFFF);
  if (resolution == 0) return l.Fpga(0xA600, fine ? form.fine_column : form.full_column).Fpga(0xA800, form.full_row);
  return l.Fpga(0xA600, ((x + form.column_offset) >> shift) & 0xFFFF).Fpga(0xA800, (y + form.row_offset) & 0xFFFF);
}

HwList BlackLevelList250a(uint16_t level, bool deep) {
  const uint16_t v = deep ? level : uint16_t(level * 16u);
  HwList l;
  return l.Fpga(0x1004, 0x5400 | (v & 0xFF)).Fpga(0x1004, 0x5500 | ((v >> 8) & 0x0F));
}

// ---- Driver -------------------------------------------------------------------------------

// H starts at the width, as the cameras' driver always had it; the start's window sets it.
CUa250a::CUa250a(const Row250a& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa250a>(row.frame, model, config, path), m_row(row), m_window_h(row.width) {}

CUa250a::~CUa250a() = default;

CUa250a::Size CUa250a::SizeOf(uint8_t resolution) const {
  if (resolution == 0) return {m_row.width, m_row.height};
  if (m_row.board != nullptr) return {m_row.board->binned_width, m_row.board->binned_height};
  return {m_row.width / 2, m_row.height / 2};
}

uint32_t CUa250a::Source(uint8_t src) { return src == step_src::kDepth && PlbIsHighDepth() ? 1 : 0; }

HRESULT CUa250a::Body(const Step& step) {
  if (step.id == kBodyIspSetup250a && m_row.board != nullptr) {
    return onboard_isp::IspSetupStandard(Port(), onboard_isp::IspEnableDecision(Cam::m_config),
                                         onboard_isp::CodesOf(m_row.board->processor, m_version, resolution()),
                                         in_range(), onboard_isp::DoneWrite::kInRangeUnchecked);
  }
  if (step.id != kReadoutModeBody264a) return E_NOTIMPL;
  WriteReadoutMode();
  if (!m_still.active) return S_OK;
  // Ua13's still switch: entering a still, the line length of the new readout and its
  // exposure at once; leaving it, the speed again through the pipeline.
  if (m_still.entering) {
    (void)SetSpeedInternal(m_speed, true);
    win::SleepMs(5);
    (void)SetExpoTimeInternal(m_still.exposure);
  } else {
    (void)SetSpeed(m_speed, true);
  }
  return S_OK;
}

// ---- Start, stop, still -------------------------------------------------------------------

HRESULT CUa250a::InitSensor() { return RunSteps(*this, *this, m_row.start); }

void CUa250a::ShutdownCamera() { (void)RunSteps(*this, *this, kStop264a); }

HRESULT CUa250a::StartSensor() { return S_OK; }

HRESULT CUa250a::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*flag*/) {
  if (m_row.bin_skip) {
    m_still = {.active = true, .entering = still != 0, .exposure = StillExposure13(PlbGetExpoTime(), resolution, skip())};
  }
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  const HRESULT hr = RunSteps(*this, *this, kStill264a);
  m_still = {};
  return hr;
}

void CUa250a::WriteReadoutMode() {
  const uint8_t r = resolution();
  if (m_row.model == Model250a::kUa21 && VersionInRange264a(m_version)) (void)WriteRegister(this, 0x2000, r != 0 ? 1 : 0);
  const HwList words = ReadoutModeList250a(m_row.model, r, skip());
  for (const HwTriple& t : words.triples()) (void)WriteRegister(this, t.reg, t.value);
  const Size s = SizeOf(r);
  (void)WriteWindow(s.width, s.height, 0, 0);
}

// ---- Window, speed, depth, bin/skip ---------------------------------------------------------

HRESULT CUa250a::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  if (m_row.board != nullptr) {
    WriteBoardWindow(w, h, x, y);
    return SetSpeed(m_speed, true);
  }
  const uint8_t r = resolution();
  const bool ua21 = m_row.model == Model250a::kUa21;
  const HwList camera = CameraWindow250a(m_row.model, fine_window(), r, w, h, x, y);
  if (r == 0) {
    m_window_h.store(h, std::memory_order_relaxed);
    HwList sensor;
    SensorWindow5(sensor, w, h, x, y);
    if (ua21) {
      // The sensor's window as one list, the camera's four words one by one.
      (void)SendPairs(sensor);
      for (const HwTriple& t : camera.triples()) (void)WriteRegister(this, t.reg, t.value);
    } else {
      (void)SendPairs(sensor.Append(camera.triples()));
    }
  } else if (r == 1 || ua21) {
    (void)SendPairs(camera);
  }
  return SetSpeed(m_speed, true);
}

// Unlike the monochrome boards', the binned index's camera words go one by one where the
// form says, and no window is written past index 1.
void CUa250a::WriteBoardWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const uint8_t r = resolution();
  const BoardWindow250a& form = m_row.board->window;
  const HwList camera = BoardWindowList250a(form, fine_window(), r, w, h, x, y);
  const auto send_camera = [&] {
    if (!form.single_writes) return (void)SendPairs(camera);
    for (const HwTriple& t : camera.triples()) (void)WriteRegister(this, t.reg, t.value);
  };
  if (r == 0) {
    m_window_h.store(h, std::memory_order_relaxed);
    HwList sensor;
    // The sensor's window counts h + 8 rows; a larger margin passes the difference.
    SensorWindow5(sensor, w, h + form.sensor_height_extra - 8, x, y);
    if (form.single_writes) {
      (void)SendPairs(sensor);
      send_camera();
    } else {
      (void)SendPairs(sensor.Append(camera.triples()));
    }
  } else if (r == 1) {
    send_camera();
  }
}

// L is stored before the write: the exposure that follows uses it even when the write fails.
HRESULT CUa250a::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  const uint32_t l = m_row.board != nullptr ? LineLengthOfBoard250a(*m_row.board, level, Usb3(), resolution(), deep)
                                            : LineLength250a(m_row.model, level, Usb3(), resolution(), skip(), deep);
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The depth word, then the speed again at the same level, which re-applies the exposure.
void CUa250a::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// The pipeline part has stored the new setting and calls this only in resolution 1 while
// started. Every write is made; the first failure is answered, and the stored setting
// still reaches the sensor at the next start or readout change.
HRESULT CUa250a::SetBinSkipMode(int32_t mode) {
  if (!m_row.bin_skip) return CSonyCmos::SetBinSkipMode(mode);
  HRESULT first = S_OK;
  const auto keep = [&first](HRESULT hr) {
    if (FAILED(hr) && SUCCEEDED(first)) first = hr;
  };
  const HwList words = SkipWords13(skip());
  for (const HwTriple& t : words.triples()) keep(WriteRegister(this, t.reg, t.value));
  keep(SetSpeed(m_speed, true));
  return first;
}

// ---- Exposure, gain, temperature, version ---------------------------------------------------

HRESULT CUa250a::SetExpoTimeInternal(uint32_t time) {
  return SendPairs(ShutterList8D(Exposure250a(m_row, time, line_length(), resolution(), skip(), window_height())));
}

HRESULT CUa250a::SetExpoGainInternal(uint16_t gain) { return SendPairs(GainList0404(gain)); }

HRESULT CUa250a::GetTemperature(int16_t* temperature) {
  return m_row.model == Model250a::kUa21 || m_row.board != nullptr ? GetTemperature121E(Port(), temperature)
                                                                   : GetTemperature321E(Port(), temperature);
}

HRESULT CUa250a::SetBlackLevel(int32_t level) {
  if (m_row.board == nullptr || !m_row.board->black_level) return CSonyCmos::SetBlackLevel(level);
  const HwList words = BlackLevelList250a(uint16_t(level), PlbIsHighDepth());
  (void)WriteRegister(this, words.triples()[0].reg, words.triples()[0].value);
  return WriteRegister(this, words.triples()[1].reg, words.triples()[1].value);
}

// Ua21 answers the word of its open; Ua13 and Ua15 keep none and read it now.
HRESULT CUa250a::ReadFpgaVersion(uint16_t* version) {
  if (m_row.model == Model250a::kUa21) return UncooledModel<CUa250a>::ReadFpgaVersion(version);
  return cooled_a::ReadFpgaVersionNow(*this, version);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CUa250a::AlignRoi(const RoiRect& rect) { return AlignRoi250a(m_row, rect, resolution()); }

// All zero, or a region outside the frame: the whole frame of the resolution. Ua21's
// sensor and the processor boards count the rows of resolution 0 from the bottom.
void CUa250a::WriteRoiRegisters(const RoiRect& rect) {
  const uint8_t r = resolution();
  const Size full = SizeOf(r);
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  const bool from_bottom = (m_row.model == Model250a::kUa21 || m_row.board != nullptr) && r == 0;
  const uint32_t y = from_bottom ? m_row.height - uint32_t(g.bottom) : uint32_t(g.top);
  (void)WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), y);
}

}  // namespace ostrel::models::uncooled_a
