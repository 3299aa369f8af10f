#include "models/common/family_a3.h"

#include <algorithm>
#include <array>

#include "base/sensor/sensor_cooler.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a1.h"
#include "models/common/sensor_rows.h"
#include "models/frame/cooling.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooled_a3_driver.h"
#include "models/common/cooler.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

namespace {

// ---- Sensor tables -----------------------------------------------------------------------

// The sensor configuration rows (153): the camera's first four around placeholder trims
// (sensor_rows.h). The first board closes the table with a 5 ms wait.
constexpr size_t kA3ConfigRows = 153;
constexpr auto kA3Config = ConfigRows<kA3ConfigRows>(
    {R(0x0400, 0x05), R(0x1703, 0x0F), R(0x0205, 0x55), R(0x1106, 0xF1)}, {}, {});
constexpr std::array<ListTriple, kA3ConfigRows + 1> A3ConfigFirst() {
  std::array<ListTriple, kA3ConfigRows + 1> t{};
  for (size_t i = 0; i < kA3ConfigRows; ++i) t[i] = HostRow(kA3Config[i]);
  t[kA3ConfigRows] = step::Sleep(5);
  return t;
}
constexpr std::array<ListTriple, kA3ConfigRows> A3ConfigRev4() {
  std::array<ListTriple, kA3ConfigRows> t{};
  for (size_t i = 0; i < kA3ConfigRows; ++i) t[i] = BulkRow(kA3Config[i]);
  return t;
}
constexpr auto kA3ConfigFirst = A3ConfigFirst();
constexpr auto kA3ConfigRev4 = A3ConfigRev4();
static_assert(kA3ConfigFirst.size() == 154 && kA3ConfigFirst[0].reg == 0x1004 &&
              kA3ConfigFirst[0].value == 0x0005);

constexpr SensorRow kA3Readout[] = {
    R(0x02DC, 0x00), R(0x0702, 0x09), R(0x063C, 0xF0), R(0x0404, 0x00), R(0x0644, 0x01),
    R(0x0645, 0x01), R(0x0600, 0x00), R(0x0426, 0x93), R(0x07C0, 0x00), R(0x07C1, 0x00)};
// The readout modes, each inside the register hold: the full frame; the monochrome
// board's binned mode; the colour boards' binned mode.
constexpr SensorRow kA3ModeFull[] = {R(0x0234, 1), R(0x023C, 0x00), R(0x02E2, 0x0C),
                                     R(0x02E3, 0x08), R(0x0234, 0)};
constexpr SensorRow kA3ModeBinMono[] = {R(0x0234, 1),    R(0x023C, 0x02), R(0x0400, 0x0D),
                                        R(0x02E2, 0x0E), R(0x02E3, 0x0A), R(0x0234, 0)};
constexpr SensorRow kA3ModeBinColour[] = {R(0x0234, 1), R(0x023C, 0x11), R(0x02E2, 0x0E),
                                          R(0x02E3, 0x0A), R(0x0234, 0)};

constexpr auto kA3TimingFirst = HostTable(kSensorTiming);
constexpr auto kA3TimingRev4 = BulkTable(kSensorTiming);
constexpr auto kA3ReadoutFirst = HostTable(kA3Readout);
constexpr auto kA3ReadoutRev4 = BulkTable(kA3Readout);
constexpr auto kA3ReleaseFirst = HostTable(kSensorRelease);
constexpr auto kA3ReleaseRev4 = BulkTable(kSensorRelease);

// ---- Start-up -------------------------------------------------------------------------------

constexpr uint16_t kBodyModeTable = 1;
constexpr uint16_t kBodyFullWindow = 2;
constexpr uint16_t kBodySpeed = 3;
constexpr uint16_t kBodyExposure1000 = 4;
constexpr uint8_t kSrcColourFirst = 1;  // 1 on the colour first board

constexpr Step kA3CgRow = {.kind = StepKind::kWindowPage,
                           .reg = 0x0710,
                           .src = step_src::kConversionGain,
                           .fail = OnFail::kIgnore};
constexpr Step kA3DepthRow = {
    .kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore};

// The start-up: the configuration, timing, readout and release tables, the video-mode
// trigger and the final start report their failure; the single writes, the readout
// mode, the window, speed and exposure between them do not.
constexpr Step kA3StartFirst[] = {
    step::Table(kA3ConfigFirst, OnFail::kReturn),
    step::Table(kA3TimingFirst, OnFail::kReturn),
    kA3DepthRow,
    step::Table(kA3ReadoutFirst, OnFail::kReturn),
    kA3CgRow,
    step::Body(kBodyModeTable, OnFail::kIgnore),
    step::Body(kBodyFullWindow, OnFail::kIgnore),
    step::Body(kBodySpeed, OnFail::kIgnore),
    step::Table(kA3ReleaseFirst, OnFail::kReturn),
    step::When(kSrcColourFirst, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kWindowPage, .reg = 0x020C, .value = 0, .fail = OnFail::kIgnore},
    {.kind = StepKind::kWrite,
     .reg = 0x2000,
     .src = step_src::kResolution,
     .fail = OnFail::kIgnore},
    step::Body(kBodyExposure1000, OnFail::kIgnore),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
    step::Wait(10),
    step::Write(0xEE00, 1)};
constexpr Step kA3StartRev4[] = {
    step::Triples(kA3ConfigRev4, OnFail::kReturn),
    step::Triples(kA3TimingRev4, OnFail::kReturn),
    kA3DepthRow,
    step::Triples(kA3ReadoutRev4, OnFail::kReturn),
    kA3CgRow,
    step::Body(kBodyModeTable, OnFail::kIgnore),
    step::Body(kBodyFullWindow, OnFail::kIgnore),
    step::Body(kBodySpeed, OnFail::kIgnore),
    step::Triples(kA3ReleaseRev4, OnFail::kReturn),
    {.kind = StepKind::kWrite,
     .reg = 0x0400,
     .src = step_src::kResolution,
     .fail = OnFail::kIgnore},
    step::Body(kBodyExposure1000, OnFail::kIgnore),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
    step::Wait(10),
    step::Write(0xEE00, 1)};

// The stream-hold pulse the colour boards run before the settling reset of a trigger-mode
// change; nothing is reported.
constexpr Step kA3HoldPulse[] = {step::Write(0xB200, 1, OnFail::kIgnore),
                                 step::Wait(1),
                                 {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                                 step::Wait(30),
                                 step::Write(0xB200, 0, OnFail::kIgnore),
                                 step::Wait(1)};
constexpr Step kA3Settle[] = {{.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                              step::Wait(30)};

// The first board's depth-change stop as one list that ends at a failed write.
constexpr uint16_t kA3DepthStop[] = {0x0A00, 0, 0xB200, 1, kSleepMarker, 1};

// The colour first board's cooler start: fan, start stage, then 0x35 to the cooler stage.
constexpr uint16_t kA3ColourCoolerStart[] = {kSleepMarker, 20, 0xB000,       0,  kSleepMarker, 20,
                                             0xD000,       0,  kSleepMarker, 20, 0xA000,       0x35,
                                             kSleepMarker, 20};

// ---- Rows -----------------------------------------------------------------------------------

constexpr OpenTailStep kVersionTail[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpenMono{
    .chip_reg = 0xFFFF, .mismatch_pause_ms = 30, .result = OpenResult::kZero};
constexpr OpenForm kOpenColour{.chip_reg = 0xFFFF, .mismatch_pause_ms = 30, .tail = kVersionTail};
constexpr OpenForm kOpenRev4{.chip_reg = 0xFF00, .mismatch_pause_ms = 30, .tail = kVersionTail};

constexpr VersionedTrailer kA3Trailer[] = {{0, {.length = 68, .divisor = 100.41}}};

// First generation (switch 0x2700, target 0x2600, fan 0xB000, thermometer 0x6000); the
// colour board's heater and cooler start are its own.
constexpr FirstGenerationCooler kA3Cooler{
    .tec = 0x2700, .target = 0x2600, .fan = 0xB000, .temperature = 0x6000};
// The fourth revision primes the thermometer with one bulk request.
constexpr CoolerRow kA3CoolerRev4{
    .start = CoolerWrites::kBulk, .priming = CoolerWrites::kBulk, .heater_level4 = 0};

// Line lengths by speed level 0-2 and resolution index 0-1.
using A3Speeds = std::array<std::array<uint32_t, 2>, 3>;
constexpr A3Speeds kA3Usb2 = {{{3096, 1560}, {2160, 1080}, {1548, 780}}};
constexpr A3Speeds kA3Fast = {{{880, 660}, {660, 500}, {440, 330}}};
constexpr A3Speeds kA3Slow = {{{344, 260}, {240, 180}, {172, 130}}};
constexpr A3Speeds kA3MonoDeep = {{{688, 360}, {480, 270}, {344, 180}}};

}  // namespace

const A3Row kCTecA3Mono = {
    .frame = CooledFrameRow("CTecA3Mono", 0x1245, 0x1246, 0x428A, &kOpenMono, kA3Trailer, false),
    .board = A3Board::kFirst,
    .colour = false};
const A3Row kCTecA3Color = {
    .frame = CooledFrameRow("CTecA3Color", 0x1241, 0x1242, 0x428A, &kOpenColour, kA3Trailer, false),
    .board = A3Board::kFirst,
    .colour = true};
const A3Row kCTecA3ColorRev4 = {.frame = CooledFrameRow("CTecA3ColorRev4", 0x1441, 0x1442, 0x428A,
                                                        &kOpenRev4, kA3Trailer, true),
                                .board = A3Board::kRev4,
                                .colour = true};

// ---- Arithmetic ------------------------------------------------------------------------------

uint32_t A3LineLength(const A3Row& row, uint16_t level, uint8_t index, bool usb3, bool deep,
                      uint16_t version) {
  const bool rev4 = row.board == A3Board::kRev4;
  uint32_t l = 2000;
  if (level <= 2 && index <= 1) {
    if (!usb3) {
      l = kA3Usb2[level][index];
    } else if (rev4 || (row.colour && version >= kA3NewFpga)) {
      l = kA3Fast[level][index];
    } else {
      l = (!row.colour && deep ? kA3MonoDeep : kA3Slow)[level][index];
    }
  }
  // The monochrome board's USB 3 column already depends on the depth.
  const bool doubles = row.colour || rev4 || !usb3;
  return deep && doubles ? l * 2 : l;
}

A3Exposure A3ExposureOf(const A3Row& row, uint32_t time_us, uint32_t line, uint8_t index,
                        uint32_t base) {
  const bool rev4 = row.board == A3Board::kRev4;
  // (t - 5 us) in ticks, 64-bit: 0 below 5 us, never wrapped.
  const uint64_t ticks = TicksOf(double(time_us) - 5.0, rev4 ? 50.0 : 20.0);
  A3Exposure e;
  uint64_t c = 1;
  if (line != 0) c = (ticks + line / 2) / line;
  e.lines = c == 0 || c > 0xFFFFFFFFull ? 1 : uint32_t(c);
  const uint64_t n = e.lines;
  if (index == 0) {
    e.frame = n < uint64_t(base) + 44 ? uint64_t(base) + 56 : n + 12;
    e.shutter = uint32_t(n < uint64_t(base) + 44 ? e.frame - n : 12);
  } else {
    e.frame = n < 1142 ? 1156 : n + 14;
    e.shutter = uint32_t(n < 1142 ? 1156 - n : 14);
  }
  HwList& l = e.list;
  SensorByte(l, 0x0234, 1);
  SensorByte(l, 0x0440, e.shutter);
  SensorByte(l, 0x0441, e.shutter >> 8);
  SensorByte(l, 0x0442, e.shutter >> 16);
  SensorByte(l, 0x0234, 0);
  const uint32_t high = uint32_t(e.frame >> 16) & 0xFFFF, low = uint32_t(e.frame & 0xFFFF);
  if (rev4) {
    l.Fpga(0x0500, high).Fpga(0x0600, low);
  } else {
    e.copy = SplitTicks(ticks);
    l.Fpga(0x4000, high).Fpga(0x5000, low).Fpga(0xEC05, e.copy.high).Fpga(0xEC06, e.copy.low);
  }
  return e;
}

RoiRect A3AlignRoi(const A3Row& row, const RoiRect& rect, uint8_t index) {
  const RoiGrid grid{.column_step = row.colour ? 16 : 8,
                     .row_step = row.colour ? 16 : 4,
                     .min_width = 64,
                     .min_height = 64,
                     .snap_only = index != 0};
  return index == 0 ? AlignRegion(rect, grid, int32_t(kA3Width), int32_t(kA3Height))
                    : AlignRegion(rect, grid, int32_t(kA3Width / 2), int32_t(kA3Height / 2));
}

HwList A3WindowList(const A3Row& row, uint16_t version, uint8_t index, uint32_t w, uint32_t h,
                    uint32_t x, uint32_t y) {
  HwList l;
  if (index == 0) {
    SensorWindowRows(l, w, h, x, y);
    return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, 20);
  }
  if (index != 1) return l;
  // Binned: the sensor reads the whole frame and the FPGA crops it.
  const bool new_fpga = row.colour && version >= kA3NewFpga;
  SensorByte(l, 0x0304, 0x00);
  SensorByte(l, 0x0305, 0x00);
  return l.Fpga(0xA200, w / 4)
      .Fpga(0xA400, h)
      .Fpga(0xA600, x / 4 + (new_fpga ? 1 : 2))
      .Fpga(0xA800, y + (new_fpga ? 16 : 18));
}

A3Packing A3PackingOf(uint32_t w, uint32_t h, bool deep, bool new_fpga) {
  if (!new_fpga) {
    const A1LinePacking p = A1LinePackingOf(w, h, deep);
    return {.new_fpga = false, .regs = {0, p.word, p.rows}};
  }
  const uint32_t q = deep ? w >> 9 : w >> 10;
  const uint32_t rest = deep ? w & 0x1FF : w & 0x3FF;
  const uint32_t word = ((deep ? rest >> 3 : rest >> 4) << 8) + q;
  const uint32_t n = rest >= (deep ? 4u : 8u) ? q + 1 : q;
  const uint32_t total = h * n;
  return {.new_fpga = true,
          .regs = {uint16_t(word), uint16_t(total & 0xFFFF), uint16_t(total >> 16)}};
}

// ---- Driver ----------------------------------------------------------------------------------

class CTecA3::Steps final : public StepHooks {
 public:
  explicit Steps(CTecA3& d) : d_(d) {}
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth:
        return d_.PlbIsHighDepth() ? 1 : 0;
      case step_src::kConversionGain:
        return d_.PlbGetCG();
      case kSrcColourFirst:
        return d_.m_row.colour && !d_.Rev4() ? 1 : 0;
      default:
        return 0;
    }
  }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kBodyModeTable:
        return d_.WriteModeTable();
      case kBodyFullWindow: {
        const ResolutionEntry& res = d_.Cam::m_model->restab[d_.Index()];
        return d_.SetWindowA3(res.width, res.height, 0, 0);
      }
      case kBodySpeed:
        return d_.SetSpeed(d_.m_speed, true);
      case kBodyExposure1000:
        return d_.SetExpoTimeInternal(1000);
      default:
        return E_NOTIMPL;
    }
  }

 private:
  CTecA3& d_;
};

CTecA3::CTecA3(const A3Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledModel<CTecA3>(row.frame, model, config, path), m_row(row) {}

CTecA3::~CTecA3() = default;

uint32_t CTecA3::GetCaps() {
  if (Rev4()) return CUsb::GetCaps() | (m_version >= 0x0420 ? 0x10u : 0u);
  return CUsb::GetCaps();
}

HRESULT CTecA3::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  if (Rev4()) return CooledModel::ReadFpgaVersion(version);
  // The first boards answer their version at each query.
  uint16_t word = 0;
  const HRESULT hr = ReadRegister(this, 0xFEFF, &word);
  if (SUCCEEDED(hr)) *version = word;
  return hr;
}

BoardControls CTecA3::Controls() const {
  if (Rev4()) return {.second = kA3CoolerRev4, .register_lights = true};
  return {.first = &kA3Cooler};
}

// ---- Start and stop --------------------------------------------------------------------------

HRESULT CTecA3::InitSensor() {
  Steps hooks(*this);
  return RunSteps(
      *this, hooks,
      Rev4() ? std::span<const Step>(kA3StartRev4) : std::span<const Step>(kA3StartFirst));
}

void CTecA3::ShutdownCamera() {
  if (Rev4()) {
    (void)WriteRegister(this, 0x0100, 0);
    return;
  }
  (void)WriteRegister(this, 0x0A00, 0);
  (void)SetFanSpeed(0);  // stops the cooler with the fan
}

// A failing write ends only this table.
HRESULT CTecA3::WriteModeTable() {
  std::span<const SensorRow> rows = kA3ModeFull;
  if (Index() != 0)
    rows = m_row.colour ? std::span<const SensorRow>(kA3ModeBinColour) : kA3ModeBinMono;
  if (Index() > 1 && !m_row.colour) return S_OK;
  HwList l;
  for (const SensorRow& r : rows) SensorByte(l, r.reg, r.data);
  return SendGroup(l);
}

// ---- Exposure, gain, speed ---------------------------------------------------------------------

HRESULT CTecA3::SetExpoTimeInternal(uint32_t time) {
  const A3Exposure e = A3ExposureOf(m_row, time, m_line_length.load(std::memory_order_relaxed),
                                    Index(), m_base.load(std::memory_order_relaxed));
  return SendGroup(e.list);
}

HRESULT CTecA3::SetExpoGainInternal(uint16_t gain) {
  return SendGroup(A1GainList(gain));
}

HRESULT CTecA3::SetSpeedInternal(uint16_t level, bool /*force*/) {
  if (Rev4()) {
    (void)ConfigDdrFrames(*this, m_window_w, m_window_h, PlbIsHighDepth(), m_realtime_byte != 0,
                          m_ring_depth);
  }
  const uint32_t l = A3LineLength(m_row, level, Index(), Usb3(), PlbIsHighDepth(), m_version);
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, Rev4() ? 0x0700 : 0x8000, uint16_t(l));
  return SetExpoTimeInternal(PlbGetExpoTime());
}

// ---- Window, region, frame memory
// ----------------------------------------------------------------

HRESULT CTecA3::WritePacking(uint32_t w, uint32_t h) {
  const A3Packing p = A3PackingOf(w, h, PlbIsHighDepth(), NewFpga());
  if (p.new_fpga) (void)WriteRegister(this, 0x5A00, p.regs[0]);
  (void)WriteRegister(this, 0x5C00, p.regs[1]);
  return WriteRegister(this, 0x5E00, p.regs[2]);
}

HRESULT CTecA3::SetWindowA3(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w = w, m_window_h = h, m_window_x = x, m_window_y = y;
  if (Rev4()) {
    const HwList l = SensorWindow6List(Index(), w, h, x, y);
    if (!l.triples().empty()) (void)Send(l);
  } else {
    const HwList l = A3WindowList(m_row, m_version, Index(), w, h, x, y);
    if (m_row.colour && Index() == 1) {
      for (const HwTriple& t : l.triples()) (void)WriteRegister(this, t.reg, t.value);
    } else {
      (void)SendPairs(l);
    }
  }
  m_base.store(h, std::memory_order_relaxed);
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, 0xB200, 1);
  if (Rev4()) {
    (void)ConfigDdrFrames(*this, w, h, PlbIsHighDepth(), m_realtime_byte != 0, m_ring_depth);
  } else {
    (void)WritePacking(w, h);
  }
  return WriteRegister(this, 0xB200, 0);
}

RoiRect CTecA3::AlignRoi(const RoiRect& rect) {
  return A3AlignRoi(m_row, rect, Index());
}

void CTecA3::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& res = Cam::m_model->restab[Index()];
  RoiRect r = rect;
  // All zero means the whole frame; so does a rectangle that is empty or leaves it.
  if (r.right <= r.left || r.bottom <= r.top || r.left < 0 || r.top < 0 ||
      uint32_t(r.right) > res.width || uint32_t(r.bottom) > res.height)
    r = {0, 0, int32_t(res.width), int32_t(res.height)};
  (void)SetWindowA3(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left),
                    uint32_t(r.top));
}

// ---- Depth, trigger ----------------------------------------------------------------------------

void CTecA3::SetHighBitDepth(bool deep) {
  if (Rev4()) {
    (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
    (void)SetSpeed(m_speed, true);
    if (!Trigger()) (void)WriteRegister(this, 0x0100, 0xFFFF);
    return;
  }
  (void)WriteRegisterList(this, kA3DepthStop, uint32_t(std::size(kA3DepthStop)));
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetWindowA3(m_window_w, m_window_h, m_window_x, m_window_y);
  (void)WriteRegister(this, 0xB200, 0);
  win::SleepMs(1);
  if (Trigger()) return;
  if (m_row.colour) {
    (void)SoftwareTrigger(0xFFFF);
  } else {
    (void)WriteRegister(this, 0x0A00, 0xFFFF);
  }
}

HRESULT CTecA3::SoftwareTrigger(uint16_t count) {
  NoStepHooks hooks;
  if (Rev4()) return ostrel::TriggerFrames(*this, hooks, 0x0100, count, kTriggerPulse);
  return ostrel::TriggerFrames(*this, hooks, 0x0A00, count);
}

void CTecA3::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  win::SleepMs(20);
  NoStepHooks hooks;
  if (Rev4() || NewFpga()) (void)RunSteps(*this, hooks, kA3HoldPulse);
  (void)RunSteps(*this, hooks, kA3Settle);
}

HRESULT CTecA3::DdrFlush() {
  if (!m_row.colour) return CSonyCmos::DdrFlush();
  if (!Rev4() && !NewFpga()) return S_OK;  // no frame memory before FPGA 0x400
  NoStepHooks hooks;
  return RunSteps(*this, hooks, kFrameMemoryFlush);
}

HRESULT CTecA3::SetRealtime(uint8_t mode) {
  m_realtime_byte = mode;
  if (Rev4()) return CUsb::SetRealtime(mode);
  return WriteRegister(this, 0xB600, mode);
}

// ---- Sensor controls ---------------------------------------------------------------------------

HRESULT CTecA3::SetConversionGain(int32_t mode) {
  (void)WriteSensorReg8(this, 0x0710, (mode & 0xFF) != 0 ? 1 : 0);
  return CallExpoProcGain();
}

HRESULT CTecA3::SetBlackLevel(int32_t level) {
  const HwList l = A1BlackLevelList(level, PlbIsHighDepth());
  if (Rev4()) return Send(l);
  (void)WriteRegister(this, l.triples()[0].reg, l.triples()[0].value);
  return WriteRegister(this, l.triples()[1].reg, l.triples()[1].value);
}

// ---- Cooling -----------------------------------------------------------------------------------

// The colour boards' own switch-on; the first failure is returned and the cooler flag is
// set only once the switch-on write went through.
HRESULT CTecA3::SetTecEnable(int32_t on) {
  if (!m_row.colour) return CooledModel::SetTecEnable(on);
  if (Rev4()) {
    m_cooler_on = false;
    HRESULT hr = WriteRegister(this, cooler_reg::kEnable, 0);
    if (FAILED(hr)) return hr;
    if (on == 0) return WriteRegister(this, cooler_reg::kPowerStage, 0);
    const HwList start =
        HwList().Fpga(0x4900, 0).Wait(10).Fpga(0x4400, 0).Wait(10).Fpga(0x4800, 0x30);
    if (FAILED(hr = Send(start)) || FAILED(hr = WriteRegister(this, cooler_reg::kEnable, 1)))
      return hr;
    m_cooler_on = true;
    return S_OK;
  }
  HRESULT hr = SetFpgaReg(Port(), m_cooler_mode, 0, 0x2700);
  if (FAILED(hr)) return hr;
  if (on == 0) {
    win::SleepMs(20);
    return WriteRegister(this, 0xF000, 0);
  }
  if (FAILED(hr = WriteRegisterList(this, kA3ColourCoolerStart,
                                    uint32_t(std::size(kA3ColourCoolerStart)))))
    return hr;
  uint8_t switched = 0;
  if (FAILED(hr = SetFpgaReg(Port(), switched, 1, 0x2700))) return hr;
  m_cooler_mode = switched;
  return S_OK;
}

// The colour first board switches its heater off at 0x2500 and on at 0x4500 with the
// level value in 0x4700.
HRESULT CTecA3::SetHeat(int32_t level) {
  if (!m_row.colour || Rev4()) return CooledModel::SetHeat(level);
  if (level == 0) {
    (void)WriteRegister(this, 0x2500, 0);
    return S_OK;
  }
  const HRESULT hr = WriteRegister(this, 0x4700, HeaterLevelValue(level, 0));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0x4500, 1);
}

HRESULT CTecA3::SetTaillight(int32_t on) {
  if (Rev4() && m_version < 0x0420) return E_NOTIMPL;
  return CooledModel::SetTaillight(on);
}

}  // namespace ostrel::models::cooled_a
