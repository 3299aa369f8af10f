#include "models/common/family_a1.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/sensor_rows.h"
#include "models/frame/cooling.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {

namespace {

// ---- Sensor tables -----------------------------------------------------------------------

// The sensor configuration rows (165): the camera's first six, last two and 0x173A =
// 0xC9 around placeholder trims (sensor_rows.h).
constexpr size_t kConfigRows = 165;
constexpr auto kConfig =
    ConfigRows<kConfigRows>({R(0x0400, 0x05), R(0x1703, 0x0F), R(0x0205, 0x55), R(0x1106, 0xF1),
                             R(0x0808, 0x4A), R(0x080A, 0x25)},
                            {R(0x173A, 0xC9)}, {R(0x13F6, 0x00), R(0x13F8, 0xFB)});
static_assert(kConfig[0].reg == 0x0400 && kConfig[kConfigRows - 1].reg == 0x13F8);

constexpr SensorRow kReadout[] = {
    R(0x02DC, 0x00), R(0x0702, 0x09), R(0x063C, 0xF0), R(0x0404, 0x00), R(0x0644, 0x02),
    R(0x0645, 0x03), R(0x0600, 0x00), R(0x0426, 0x93), R(0x07C0, 0x00), R(0x07C1, 0x00)};
constexpr SensorRow kHeldFirst[] = {R(0x0234, 1), R(0x023C, 0x00), R(0x02E2, 0x0C), R(0x02E3, 0x0C),
                                    R(0x0234, 0)};
constexpr SensorRow kHeldRev4[] = {R(0x0234, 1), R(0x023C, 0x08), R(0x02E2, 0x0C), R(0x02E3, 0x08),
                                   R(0x0234, 0)};

// First board: the 165 rows and a closing 5 ms (166 rows). Fourth revision: sensor
// 0x023C = 0x08 after 0x173A = 0xC9 and no delay (166 rows).
constexpr std::array<ListTriple, kConfigRows + 1> ConfigFirst() {
  std::array<ListTriple, kConfigRows + 1> t{};
  for (size_t i = 0; i < kConfigRows; ++i) t[i] = HostRow(kConfig[i]);
  t[kConfigRows] = step::Sleep(5);
  return t;
}
constexpr std::array<ListTriple, kConfigRows + 1> ConfigRev4() {
  std::array<ListTriple, kConfigRows + 1> t{};
  size_t n = 0;
  for (size_t i = 0; i < kConfigRows; ++i) {
    t[n++] = BulkRow(kConfig[i]);
    if (kConfig[i].reg == 0x173A) t[n++] = BulkRow(R(0x023C, 0x08));
  }
  return t;
}
constexpr auto kConfigFirst = ConfigFirst();
constexpr auto kConfigRev4 = ConfigRev4();
static_assert(kConfigFirst.size() == 166 && kConfigRev4.size() == 166);
static_assert(kConfigRev4[kConfigRows].reg == 0x1013 && kConfigRev4[kConfigRows].value == 0xF8FB);

constexpr auto kTimingFirst = HostTable(kSensorTiming);
constexpr auto kTimingRev4 = BulkTable(kSensorTiming);
constexpr auto kReadoutFirst = HostTable(kReadout);
constexpr auto kReadoutRev4 = BulkTable(kReadout);
constexpr auto kHeldFirstTable = HostTable(kHeldFirst);
constexpr auto kHeldRev4Table = BulkTable(kHeldRev4);
constexpr auto kReleaseRev4 = BulkTable(kSensorRelease);
// The first board's release ends with the FPGA mode register 0x2000 = 0.
constexpr std::array<ListTriple, 6> ReleaseFirst() {
  std::array<ListTriple, 6> t{};
  for (size_t i = 0; i < 5; ++i) t[i] = HostRow(kSensorRelease[i]);
  t[5] = step::Pair(0x2000, 0);
  return t;
}
constexpr auto kReleaseFirst = ReleaseFirst();

// ---- Frame rows ----------------------------------------------------------------------------

constexpr OpenTailStep kVersionTail[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenForm kOpenFirst{.chip_reg = 0xFFFF, .mismatch_pause_ms = 30, .tail = kVersionTail};
constexpr OpenForm kOpenRev4{.chip_reg = 0xFF00, .mismatch_pause_ms = 30, .tail = kVersionTail};

constexpr TrailerForm Trailer68(double divisor) {
  return {.length = 68, .divisor = divisor};
}
constexpr VersionedTrailer kTrailerFirst[] = {{0, Trailer68(49.553)}};
constexpr VersionedTrailer kTrailerRev4[] = {{0, Trailer68(100.41)}};
// With a receiver fitted: the position block at 64 of a 132-byte trailer.
constexpr VersionedTrailer kTrailerRev4Gps[] = {
    {0, {.length = 132, .divisor = 100.41, .gps_at = 64}}};

// The first-generation cooler registers of the first board.
constexpr FirstGenerationCooler kCoolerFirst{.tec = 0x2700,
                                             .target = 0x2600,
                                             .fan = 0xB000,
                                             .temperature = 0x6000,
                                             .fan_stop_checks_switch = true};
// The second generation: start-up writes and thermometer priming as one bulk request each.
constexpr CoolerRow kCoolerRev4{
    .start = CoolerWrites::kBulk, .priming = CoolerWrites::kBulk, .heater_level4 = 0};

}  // namespace

const A1Row kCTecA1Mono = {.frame = CooledFrameRow("CTecA1Mono", 0x124D, 0x124E, 0x432A,
                                                   &kOpenFirst, kTrailerFirst, false),
                           .board = A1Board::kFirst,
                           .vmax_margin = 76,
                           .speed2_usb3 = 180,
                           .depth_stop = A1DepthStop::kPairTable};
const A1Row kCTecA1Color = {.frame = CooledFrameRow("CTecA1Color", 0x1249, 0x124A, 0x432A,
                                                    &kOpenFirst, kTrailerFirst, false),
                            .board = A1Board::kFirst,
                            .vmax_margin = 73,
                            .speed2_usb3 = 173,
                            .depth_stop = A1DepthStop::kDirect};
const A1Row kCTecA1MonoRev4 = {.frame = CooledFrameRow("CTecA1MonoRev4", 0x14DF, 0x14E0, 0x432A,
                                                       &kOpenRev4, kTrailerRev4, true),
                               .board = A1Board::kRev4,
                               .vmax_margin = 76,
                               .depth_stop = A1DepthStop::kNone,
                               .gps = true};
const A1Row kCTecA1ColorRev4 = {.frame = CooledFrameRow("CTecA1ColorRev4", 0x1465, 0x1466, 0x432A,
                                                        &kOpenRev4, kTrailerRev4, true),
                                .board = A1Board::kRev4,
                                .vmax_margin = 76,
                                .depth_stop = A1DepthStop::kNone};

// ---- Arithmetic ------------------------------------------------------------------------------

A1Exposure A1ExposureOf(const A1Row& row, uint32_t time_us, int32_t line_length,
                        uint32_t frame_rows) {
  const bool rev4 = row.board == A1Board::kRev4;
  // (t - 5 us) in ticks, 64-bit: 0 below 5 us, never wrapped.
  const uint64_t ticks = TicksOf(double(time_us) - 5.0, rev4 ? 70.0 : 20.0);
  A1Exposure e;
  uint64_t lines = 1;
  if (line_length > 0) lines = (ticks + uint64_t(line_length) / 2) / uint64_t(line_length);
  e.lines = lines == 0 || lines > 0xFFFFFFFFull ? 1 : uint32_t(lines);
  const uint64_t cap = rev4 ? 0xFFFFF3ull : 0xFFFFFFF3ull;
  uint64_t vmax = uint64_t(frame_rows) + row.vmax_margin;
  uint64_t shs = 0;
  if (e.lines + 12ull < vmax) {
    shs = vmax - e.lines;
  } else {
    vmax = e.lines >= cap ? cap : e.lines + 12ull;
    shs = 12;
  }
  e.vmax = uint32_t(vmax);
  e.shs = uint32_t(shs);
  HwList& l = e.list;
  SensorByte(l, 0x0234, 1);
  SensorByte(l, 0x0440, e.shs);
  SensorByte(l, 0x0441, e.shs >> 8);
  SensorByte(l, 0x0442, e.shs >> 16);
  SensorByte(l, 0x0234, 0);
  if (rev4) {
    l.Fpga(0x0500, e.vmax >> 16).Fpga(0x0600, e.vmax & 0xFFFF);
  } else {
    e.copy = SplitTicks(ticks);
    l.Fpga(0x4000, e.vmax >> 16).Fpga(0x5000, e.vmax & 0xFFFF);
    l.Fpga(0xEC05, e.copy.high).Fpga(0xEC06, e.copy.low);
  }
  return e;
}

HwList A1GainList(uint16_t gain_percent) {
  const uint32_t v = GainCodeOf(kTenthDbGain, gain_percent);
  HwList l;
  SensorByte(l, 0x0234, 1);
  SensorByte(l, 0x0714, v & 0xFF);
  SensorByte(l, 0x0715, (v >> 8) & 1);
  return SensorByte(l, 0x0234, 0);
}

int32_t A1LineLength(const A1Row& row, uint16_t level, bool usb3, bool deep) {
  if (row.board == A1Board::kFirst) {
    int32_t l = 2000;
    switch (level) {
      case 0:
        l = usb3 ? 360 : 1800;
        break;
      case 1:
        l = usb3 ? 240 : 1200;
        break;
      case 2:
        l = usb3 ? row.speed2_usb3 : 900;
        break;
      default:
        return 2000;
    }
    return deep && !usb3 ? l * 2 : l;
  }
  switch (level) {
    case 0:
      return usb3 ? 880 : 3096;
    case 1:
      return usb3 ? 660 : 2160;
    case 2:
      return usb3 ? (deep ? 520 : 466) : 1548;
    default:
      return 2000;
  }
}

uint16_t A1LineLengthRegister(const A1Row& row) {
  return row.board == A1Board::kFirst ? 0x8000 : 0x0700;
}

HwList& SensorWindowRows(HwList& l, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  SensorByte(l, 0x0304, 0x03);
  SensorByte(l, 0x0320, x & 0xFF);
  SensorByte(l, 0x0321, (x >> 8) & 0x1F);
  SensorByte(l, 0x0322, y & 0xFF);
  SensorByte(l, 0x0323, (y >> 8) & 0x0F);
  SensorByte(l, 0x0324, (w + 16) & 0xFF);
  SensorByte(l, 0x0325, ((w + 16) >> 8) & 0x1F);
  SensorByte(l, 0x0326, (h + 8) & 0xFF);
  return SensorByte(l, 0x0327, ((h + 8) >> 8) & 0x0F);
}

HwList A1WindowList(const A1Row& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  SensorWindowRows(l, w, h, x, y);
  if (row.board == A1Board::kFirst)
    return l.Fpga(0xA200, w >> 2).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, 0x23);
  return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, 2).Fpga(0x0B00, 0x22);
}

A1LinePacking A1LinePackingOf(uint32_t w, uint32_t h, bool deep) {
  const uint32_t blocks = deep ? w >> 8 : w >> 9;
  const uint32_t rest = (deep ? w >> 2 : w >> 3) & 0x3F;
  return {.word = uint16_t(rest << 8 | blocks),
          .rows = uint16_t(h * (rest != 0 ? blocks + 1 : blocks))};
}

A1FrameMemory A1FrameMemoryOf(uint32_t w, uint32_t h, bool deep, bool realtime, bool gps) {
  const uint64_t pixels = uint64_t(w) * h;
  A1FrameMemory m;
  m.ring = FrameRing(deep ? pixels * 2 : pixels);
  const uint32_t f = m.ring.slot_bytes;
  m.ring_rows.Fpga(0xB600, realtime ? 0 : m.ring.depth)
      .Fpga(0xB800, f & 0xFFF8)
      .Fpga(0xBA00, f >> 16)
      .Fpga(0xBC00, m.ring.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, m.ring.ring_bytes >> 16);
  const uint64_t units = (deep ? pixels / 8 : pixels / 16) + (gps ? 8 : 4);
  m.transfer = {uint16_t((units % 64) << 8), uint16_t(units / 64), uint16_t((units / 64) >> 16)};
  return m;
}

RoiRect A1AlignRoi(const A1Row& row, const RoiRect& rect, uint32_t width, uint32_t height) {
  const bool rev4 = row.board == A1Board::kRev4;
  const RoiGrid grid{
      .column_step = rev4 ? 16 : 8, .row_step = rev4 ? 16 : 4, .min_width = 64, .min_height = 64};
  return AlignRegion(rect, grid, int32_t(width), int32_t(height));
}

HwList A1BlackLevelList(int32_t v, bool deep) {
  const uint32_t b = deep ? uint32_t(v) : uint32_t(v) << 4;
  HwList l;
  SensorByte(l, 0x07C0, b & 0xFF);
  return SensorByte(l, 0x07C1, (b >> 8) & 0x0F);
}

uint32_t A1LineTimeNs(int32_t line_length) {
  if (line_length <= 0) return 0;
  return uint32_t(double(line_length) * 1000.0 / 70.0);
}

// ---- Driver ----------------------------------------------------------------------------------

namespace {

// Driver bodies the start-up and switch forms call.
constexpr uint16_t kBodyGps = 1;
constexpr uint16_t kBodyFullWindow = 2;
constexpr uint16_t kBodySpeed = 3;
constexpr uint16_t kBodyExposure1000 = 4;
constexpr uint8_t kSrcCg = step_src::kConversionGain;

// The page form of a sensor write with the conversion gain as its data.
constexpr Step kCgRow = {
    .kind = StepKind::kWindowPage, .reg = 0x0710, .src = kSrcCg, .fail = OnFail::kIgnore};
constexpr Step kDepthRow = {
    .kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore};

// The start-up: the configuration, timing, readout and release tables, the video-mode
// trigger and the final start report their failure; the single writes, the held group,
// the window, speed and exposure between them do not.
constexpr Step kStartFirst[] = {
    step::Table(kConfigFirst, OnFail::kReturn),
    step::Table(kTimingFirst, OnFail::kReturn),
    kDepthRow,
    step::Table(kReadoutFirst, OnFail::kReturn),
    kCgRow,
    step::Table(kHeldFirstTable, OnFail::kIgnore),
    step::Body(kBodyFullWindow, OnFail::kIgnore),
    step::Body(kBodySpeed, OnFail::kIgnore),
    step::Table(kReleaseFirst, OnFail::kReturn),
    step::Body(kBodyExposure1000, OnFail::kIgnore),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
    step::Wait(10),
    step::Write(0xEE00, 1)};
constexpr Step kStartRev4[] = {
    step::Body(kBodyGps, OnFail::kIgnore),
    step::Triples(kConfigRev4, OnFail::kReturn),
    step::Triples(kTimingRev4, OnFail::kReturn),
    kDepthRow,
    step::Triples(kReadoutRev4, OnFail::kReturn),
    kCgRow,
    step::Triples(kHeldRev4Table, OnFail::kIgnore),
    step::Body(kBodyFullWindow, OnFail::kIgnore),
    step::Body(kBodySpeed, OnFail::kIgnore),
    step::Triples(kReleaseRev4, OnFail::kReturn),
    {.kind = StepKind::kWrite,
     .reg = 0x0400,
     .src = step_src::kResolution,
     .fail = OnFail::kIgnore},
    step::Body(kBodyExposure1000, OnFail::kIgnore),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    {.kind = StepKind::kTrigger, .value = 0xFFFF, .fail = OnFail::kReturn},
    step::Wait(10),
    step::Write(0xEE00, 1)};

// After a trigger-mode change; nothing is reported.
constexpr Step kModeSettleFirst[] = {
    step::Wait(20), {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore}, step::Wait(30)};
constexpr Step kModeSettleRev4[] = {
    step::Wait(20), step::Write(0xB200, 1, OnFail::kIgnore),
    step::Wait(1),  {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
    step::Wait(30), step::Write(0xB200, 0, OnFail::kIgnore),
    step::Wait(1),  {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
    step::Wait(30)};

// The frame-memory flush: hold, reset, release; answers 0 and always releases.
constexpr Step kFlushRev4[] = {step::Write(0xB200, 1, OnFail::kIgnore),
                               step::Wait(1),
                               {.kind = StepKind::kStreamReset, .fail = OnFail::kIgnore},
                               step::Wait(30),
                               step::Write(0xB200, 0, OnFail::kIgnore),
                               step::Wait(1),
                               step::Result0()};

// The first board's depth-change stop as one list that ends at a failed write.
constexpr uint16_t kDepthStopPairs[] = {0x0A00, 0, 0xB200, 1, kSleepMarker, 1};

}  // namespace

class CTecA1::Steps final : public StepHooks {
 public:
  explicit Steps(CTecA1& d) : d_(d) {}
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth:
        return d_.PlbIsHighDepth() ? 1 : 0;
      case step_src::kConversionGain:
        return d_.PlbGetCG();
      case step_src::kVersion:
        return d_.m_version;
      default:
        return 0;
    }
  }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kBodyGps:
        d_.ReadGps();
        return S_OK;
      case kBodyFullWindow: {
        const ResolutionEntry& res = d_.Cam::m_model->restab[d_.m_resolution];
        return d_.SetWindowA1(res.width, res.height, 0, 0);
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
  CTecA1& d_;
};

CTecA1::CTecA1(const A1Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledModel<CTecA1>(row.frame, model, config, path), m_row(row) {}

CTecA1::~CTecA1() = default;

uint32_t CTecA1::GetCaps() {
  if (Rev4()) return CUsb::GetCaps() | (m_version >= 0x0420 ? 0x10u : 0u);
  return CUsb::GetCaps() | (m_version > 0x0101 ? 0x1u : 0u);
}

std::span<const VersionedTrailer> CTecA1::Trailers() const {
  if (m_row.gps && m_gps.load(std::memory_order_relaxed) != 0) return kTrailerRev4Gps;
  return m_frame.trailer;
}

// ---- Start and stop ----------------------------------------------------------------------------

HRESULT CTecA1::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks,
                  Rev4() ? std::span<const Step>(kStartRev4) : std::span<const Step>(kStartFirst));
}

// The position receiver is asked once per start; its trailer holds until the next.
void CTecA1::ReadGps() {
  if (!m_row.gps) return;
  uint16_t word = 0;
  if (FAILED(ReadRegister(this, 0x6F00, &word)) || word == 0x9999) word = 0;
  m_gps.store(word, std::memory_order_relaxed);
  OSTREL_TRACE("%s: gps = %hu", "InitSensor", word);
}

void CTecA1::ShutdownCamera() {
  if (Rev4()) {
    (void)WriteRegister(this, 0x0100, 0);
    return;
  }
  (void)WriteRegister(this, 0x0A00, 0);
  (void)SetFanSpeed(0);  // stops the cooler with the fan
}

// ---- Exposure, gain, speed ---------------------------------------------------------------------

HRESULT CTecA1::SetExpoTimeInternal(uint32_t time) {
  const A1Exposure e = A1ExposureOf(m_row, time, m_line_length.load(std::memory_order_relaxed),
                                    m_frame_rows.load(std::memory_order_relaxed));
  return SendGroup(e.list);
}

HRESULT CTecA1::SetExpoGainInternal(uint16_t gain) {
  return SendGroup(A1GainList(gain));
}

HRESULT CTecA1::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const int32_t l = A1LineLength(m_row, level, Usb3(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, A1LineLengthRegister(m_row), uint16_t(l));
  return SetExpoTimeInternal(PlbGetExpoTime());
}

uint32_t CTecA1::GetLineTime() {
  if (!m_row.gps) return 0;
  return A1LineTimeNs(m_line_length.load(std::memory_order_relaxed));
}

// ---- Window, region, frame memory
// ----------------------------------------------------------------

HRESULT CTecA1::SetWindowA1(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w = w, m_window_h = h, m_window_x = x, m_window_y = y;
  (void)SendGroup(A1WindowList(m_row, w, h, x, y));
  m_frame_rows.store(h, std::memory_order_relaxed);
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, 0xB200, 1);
  if (Rev4()) {
    (void)SetFrameMemoryA1(w, h);
  } else {
    const A1LinePacking p = A1LinePackingOf(w, h, PlbIsHighDepth());
    (void)WriteRegister(this, 0x5C00, p.word);
    (void)WriteRegister(this, 0x5E00, p.rows);
  }
  return WriteRegister(this, 0xB200, 0);
}

HRESULT CTecA1::SetFrameMemoryA1(uint32_t w, uint32_t h) {
  const bool gps = m_row.gps && m_gps.load(std::memory_order_relaxed) != 0;
  const A1FrameMemory m = A1FrameMemoryOf(w, h, PlbIsHighDepth(), m_realtime_byte != 0, gps);
  m_ring_depth = m.ring.depth;
  if (m_row.gps) {
    HwList all = m.ring_rows;
    all.Fpga(0x5A00, m.transfer[0]).Fpga(0x5C00, m.transfer[1]).Fpga(0x5E00, m.transfer[2]);
    (void)Send(all);
    return S_OK;
  }
  (void)Send(m.ring_rows);
  (void)WriteRegister(this, 0x5A00, m.transfer[0]);
  (void)WriteRegister(this, 0x5C00, m.transfer[1]);
  return WriteRegister(this, 0x5E00, m.transfer[2]);
}

RoiRect CTecA1::AlignRoi(const RoiRect& rect) {
  if (!Rev4()) return A1AlignRoi(m_row, rect, kA1Width, kA1Height);
  const ResolutionEntry& res = Cam::m_model->restab[m_resolution];
  return A1AlignRoi(m_row, rect, res.width, res.height);
}

void CTecA1::WriteRoiRegisters(const RoiRect& rect) {
  uint32_t width = kA1Width, height = kA1Height;
  if (Rev4()) {
    const ResolutionEntry& res = Cam::m_model->restab[m_resolution];
    width = res.width, height = res.height;
  }
  RoiRect r = rect;
  // All zero means the whole frame; so does a rectangle that is empty or leaves it.
  if (r.right <= r.left || r.bottom <= r.top || r.left < 0 || r.top < 0 ||
      uint32_t(r.right) > width || uint32_t(r.bottom) > height)
    r = {0, 0, int32_t(width), int32_t(height)};
  (void)SetWindowA1(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left),
                    uint32_t(r.top));
}

// ---- Depth, trigger ----------------------------------------------------------------------------

void CTecA1::SetHighBitDepth(bool deep) {
  if (Rev4()) {
    (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
    (void)SetWindowA1(m_window_w, m_window_h, m_window_x, m_window_y);
    (void)SetSpeed(m_speed, true);
    if (!Trigger()) (void)WriteRegister(this, 0x0100, 0xFFFF);
    return;
  }
  if (m_row.depth_stop == A1DepthStop::kPairTable) {
    (void)WriteRegisterList(this, kDepthStopPairs, uint32_t(std::size(kDepthStopPairs)));
  } else {
    (void)WriteRegister(this, 0x0A00, 0);
    (void)WriteRegister(this, 0xB200, 1);
    win::SleepMs(1);
  }
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetWindowA1(m_window_w, m_window_h, m_window_x, m_window_y);
  (void)WriteRegister(this, 0xB200, 0);
  win::SleepMs(1);
  if (!Trigger()) (void)WriteRegister(this, 0x0A00, 0xFFFF);
}

HRESULT CTecA1::SoftwareTrigger(uint16_t count) {
  NoStepHooks hooks;
  if (Rev4()) return ostrel::TriggerFrames(*this, hooks, 0x0100, count, kTriggerPulse);
  return ostrel::TriggerFrames(*this, hooks, 0x0A00, count);
}

void CTecA1::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  NoStepHooks hooks;
  (void)RunSteps(
      *this, hooks,
      Rev4() ? std::span<const Step>(kModeSettleRev4) : std::span<const Step>(kModeSettleFirst));
}

HRESULT CTecA1::DdrFlush() {
  if (!Rev4()) return CSonyCmos::DdrFlush();
  NoStepHooks hooks;
  return RunSteps(*this, hooks, kFlushRev4);
}

HRESULT CTecA1::SetRealtime(uint8_t mode) {
  m_realtime_byte = mode;
  if (Rev4()) return CUsb::SetRealtime(mode);
  return WriteRegister(this, 0xB600, mode);
}

// ---- Sensor controls ---------------------------------------------------------------------------

HRESULT CTecA1::SetConversionGain(int32_t mode) {
  (void)WriteRegister(this, 0x1007, uint16_t(0x10 << 8 | ((mode & 0xFF) != 0 ? 1 : 0)));
  return CallExpoProcGain();
}

HRESULT CTecA1::SetBlackLevel(int32_t level) {
  const HwList l = A1BlackLevelList(level, PlbIsHighDepth());
  (void)WriteRegister(this, l.triples()[0].reg, l.triples()[0].value);
  return WriteRegister(this, l.triples()[1].reg, l.triples()[1].value);
}

// ---- Cooling -----------------------------------------------------------------------------------

BoardControls CTecA1::Controls() const {
  return Rev4() ? BoardControls{.second = kCoolerRev4, .register_lights = true}
                : BoardControls{.first = &kCoolerFirst};
}

int32_t CTecA1::GetTecVoltage() {
  if (!Rev4()) return CSonyCmos::GetTecVoltage();
  return ostrel::ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

}  // namespace ostrel::models::cooled_a
