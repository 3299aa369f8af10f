#include "models/common/model_12a7.h"

#include <cmath>
#include <iterator>

#include "models/common/io_family_timing.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/model_14e5.h"
#include "models/common/ddr_frames.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_d {

using uncooled_a::PageWord;

namespace {

// ---- The anatomy row ---------------------------------------------------------------------------

// Chip id at 0xFFFF, then the version word at 0xFEFF; from revision 1280 the board's 50 MHz
// count and 100 MHz stamps. The version read's result is not the open's.
constexpr OpenTailStep kOpenTail12A7[] = {
    {.op = OpenTailOp::kVersionWord, .reg = 0xFEFF},
    {.op = OpenTailOp::kVersionClocks,
     .value = kClockRevision12A7,
     .io_clock = kNewClock12A7,
     .trailer_clock = 100.0}};
constexpr OpenForm kOpen12A7{.chip_reg = 0xFFFF, .tail = kOpenTail12A7, .result = OpenResult::kZero};
// The 68-byte trailer (counter at 48, stamp at 56) by revision.
constexpr VersionedTrailer kTrailer12A7[] = {{0, TrailerFromEnd(68, 102.094)},
                                             {kClockRevision12A7, TrailerFromEnd(68, 100.0)}};
constexpr FrameRow kFrame12A7{.label = "CPid12A7",
                              .subsystem = 38,
                              .pids = {0x12A7, 0x12A8},
                              .base = SensorBase::kSonyCmos,
                              .io = IoMixin::kIoUsb,
                              .io_clock = kOldClock12A7,
                              .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                              .chip_id = 0x249B,
                              .open = &kOpen12A7,
                              .trailer = kTrailer12A7,
                              .stop_form = 1,
                              .caps = kCaps12A7};

// ---- Start-up as a step list -------------------------------------------------------------------

// Standby, the clocks, the depth word and the start table end the start-up at a refusal;
// the readout rows and the window are not looked at; the run list's result is the
// start-up's.
constexpr Step kStartUp12A7[] = {
    step::Write(0x1002, PageWord(0x00, 0x01), OnFail::kReturn),
    step::Table(kClocks1920, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    step::Body(kBodyStartTable1920, OnFail::kReturn),
    step::BulkPairs(kReadout1920, OnFail::kIgnore),
    step::Body(kBodyFullWindow1920, OnFail::kIgnore),
    step::Result0(),
    step::Table(kRun12A7, OnFail::kReturn),
};

// ---- Camera 12A1 -------------------------------------------------------------------------------

constexpr OpenTailStep kOpenTail12A1[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
// Chip id at 0xFFFF, the version word at 0xFEFF, whose read answers the open.
constexpr OpenForm kOpen12A1{.chip_reg = 0xFFFF, .tail = kOpenTail12A1};
constexpr VersionedTrailer kTrailer12A1[] = {{0, TrailerFromEnd(68, 103.33)}};
constexpr FrameRow kFrame12A1{.label = "CPid12A1",
                              .subsystem = 38,
                              .pids = {0x12A1, 0x12A2},
                              .base = SensorBase::kSonyCmos,
                              .io = IoMixin::kIoUsb,
                              .io_clock = 50.0,
                              .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                              .chip_id = 0x174A,
                              .open = &kOpen12A1,
                              .trailer = kTrailer12A1,
                              .stop_form = 1,
                              .caps = kCaps12A1};

constexpr ListTriple RunRow12A1(bool deep, size_t i) {
  const ListTriple rows[] = {step::Pair(0x1004, PageWord(0x58, deep ? 0x10 : 0x04)),
                             step::Pair(0x1004, PageWord(0x59, 0x00)),
                             step::Pair(0x1002, PageWord(0x00, 0x00)),
                             step::Sleep(10),
                             step::Pair(0x0200, deep ? 1 : 0),
                             step::Pair(0x0A00, 0xFFFF)};
  return rows[i];
}
constexpr ListTriple kRun8Bit12A1[] = {RunRow12A1(false, 0), RunRow12A1(false, 1), RunRow12A1(false, 2),
                                       RunRow12A1(false, 3), RunRow12A1(false, 4), RunRow12A1(false, 5)};
constexpr ListTriple kRunDeep12A1[] = {RunRow12A1(true, 0), RunRow12A1(true, 1), RunRow12A1(true, 2),
                                       RunRow12A1(true, 3), RunRow12A1(true, 4), RunRow12A1(true, 5)};

// As camera 12A3's start-up, with 0x0200 = 2 before the start table; the processor's
// set-up last, its result the start-up's.
constexpr Step kStartUp12A1[] = {
    step::Write(0x1002, PageWord(0x00, 0x01), OnFail::kReturn),
    step::Table(kClocks1920, OnFail::kReturn),
    step::Write(0x0200, 2, OnFail::kReturn),
    step::Body(kBodyStartTable1920, OnFail::kReturn),
    step::BulkPairs(kReadout1920, OnFail::kIgnore),
    step::Body(kBodyFullWindow1920, OnFail::kIgnore),
    step::Result0(),
    step::When(step_src::kDepth, Cond::kZero, 0, 1),
    step::Table(kRun8Bit12A1, OnFail::kReturn),
    step::When(step_src::kDepth, Cond::kNonZero, 0, 1),
    step::Table(kRunDeep12A1, OnFail::kReturn),
    step::Body(kBodyIsp1920, OnFail::kReturn),
};

uint32_t FrameNumerator12A7(double clock) { return uint32_t(std::trunc(clock * 10000000.0)); }

}  // namespace

Bandwidth12A7 BandwidthOf12A7(uint32_t window_height, bool usb3, bool deep, uint16_t revision, uint8_t percent) {
  const bool late = revision >= kClockRevision12A7;
  Bandwidth12A7 b;
  b.vmax_min = window_height + 54;
  b.base = usb3 ? (late ? 1328u : 1302u) : (late ? 2845u : 2790u) * (deep ? 2u : 1u);
  b.line_length = LineLengthFor(b.base, percent);
  b.trigger_period = uint16_t(usb3 ? (deep ? 1000 : 20) : (deep ? 4000 : 2000));
  return b;
}

uint32_t MaxPrecise12A7(double clock, uint32_t vmax_min, uint32_t line_length) {
  return uncooled_c::MaxPrecise14E5(FrameNumerator12A7(clock), vmax_min, line_length);
}

uint32_t MinPrecise12A7(double clock, uint32_t line_length_base) {
  return uncooled_c::MinPrecise14E5(FrameNumerator12A7(clock), line_length_base);
}

std::array<uint16_t, 2> RealtimeWrite12A7(uint16_t revision, uint8_t on, uint16_t ring_count) {
  if (revision <= kClockRevision12A7) return {0xB000, uint16_t(on != 0 ? 1 : 0)};
  return {0xB600, uint16_t(on != 0 ? 0 : ring_count)};
}

HwList RunList12A7() {
  HwList l;
  for (const ListTriple& t : kRun12A7) l.Fpga(t.reg, t.value);
  return l;
}

// ---- Driver ----------------------------------------------------------------------------------

const Row12A7& RowCPid12A7() {
  static const Row12A7 row = [] {
    Row12A7 r;
    r.frame = kFrame12A7;
    r.io = uncooled_c::IoLine14E5(kOldClock12A7, uncooled_a::PulseForm::kRegisterByRegister);
    return r;
  }();
  return row;
}

CPid12A7::CPid12A7(const Row12A7& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : FpgaTimed1920<CPid12A7>(row, model, config, path) {}

CPid12A7::~CPid12A7() = default;

HRESULT CPid12A7::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, *m_frame.open, m_frame.chip_id, out);
  if (FAILED(hr)) return hr;
  m_version = out.version;
  if (out.io_clock != 0) m_clock_factor = out.io_clock;
  return hr;
}

// ---- Start-up ----------------------------------------------------------------------------------

// The row's own start-up where it has one (camera 1335), else this camera's.
HRESULT CPid12A7::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, m_row.startup.empty() ? std::span<const Step>(kStartUp12A7) : m_row.startup);
}

// The 34 pairs of the 0x249B sensor's start table, in one request or row by row (the first
// failing row ends it).
HRESULT CPid12A7::SendStartTable() {
  const std::span<const uint16_t> pairs = uncooled_c::StartPairs13BD();
  if (RowByRow()) return WriteRegisterList(this, pairs.data(), uint32_t(pairs.size()));
  return Port().WriteRegBulk(pairs.data(), uint32_t(pairs.size() * sizeof(uint16_t)));
}

// ---- Frame memory, bandwidth, depth ------------------------------------------------------------

// The ring only from revision 1280 on; the packing always.
HRESULT CPid12A7::ConfigDdrFrames(uint32_t w, uint32_t h) {
  uint16_t count = m_ring_count.load(std::memory_order_relaxed);
  const HRESULT hr = ConfigDdrFrames4(Port(),
                                      {.width = uint16_t(w),
                                       .height = uint16_t(h),
                                       .deep = PlbIsHighDepth(),
                                       .realtime = m_realtime_on.load(std::memory_order_relaxed) != 0,
                                       .fpga_version = m_version},
                                      count);
  m_ring_count.store(count, std::memory_order_relaxed);
  return hr;
}

// The first refused write is answered and the frame rate not re-applied: the exposure
// would otherwise be computed for a line length the FPGA never took.
HRESULT CPid12A7::SetBandwidth(uint8_t percent, bool apply) {
  const Bandwidth12A7 b = BandwidthOf12A7(window_height(), Usb3(), PlbIsHighDepth(), m_version, percent);
  m_vmax_min.store(b.vmax_min, std::memory_order_relaxed);
  (void)ConfigDdrFrames(window_width(), window_height());
  m_line_length_base.store(b.base, std::memory_order_relaxed);
  m_line_length.store(b.line_length, std::memory_order_relaxed);
  HRESULT hr = WriteRegister(this, 0x8000, uint16_t(b.line_length));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0xEC28, b.trigger_period))) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The sample depth alone, with the stream held and reset around it; nothing reported.
void CPid12A7::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)Port().StreamReset();
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0xB200, 0);
}

HRESULT CPid12A7::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  const auto [reg, value] = RealtimeWrite12A7(m_version, mode, ring_count());
  return WriteRegister(this, reg, value);
}

// ---- Camera 12A1 -------------------------------------------------------------------------------

HwList RunList12A1(bool deep) {
  HwList l;
  for (const ListTriple& t : deep ? kRunDeep12A1 : kRun8Bit12A1) l.Fpga(t.reg, t.value);
  return l;
}

const Row12A3& RowCPid12A1() {
  static const Row12A3 row = [] {
    Row12A3 r;
    r.frame = kFrame12A1;
    r.io = uncooled_c::IoLine14E5(50.0, uncooled_a::PulseForm::kRegisterByRegister);
    r.startup = kStartUp12A1;
    r.resync_from_video_only = true;
    r.retrigger_after_depth = true;
    r.black_level = false;
    return r;
  }();
  return row;
}

// ---- Driver of cameras 12A3 and 12A1 ------------------------------------------------------------

CPid12A3::CPid12A3(const Row12A3& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : FpgaTimed1920<CPid12A3>(row, model, config, path), m_flags(row) {}

CPid12A3::~CPid12A3() = default;

HRESULT CPid12A3::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, m_row.startup);
}

// The depth rows for the current depth and the 25 fixed rows (37 pairs).
HRESULT CPid12A3::SendStartTable() { return SendBulkPairs(uncooled_c::StartList14E5(PlbIsHighDepth())); }

// The depth rows again in standby while the stream is held; nothing reported. Where the
// row says so, in a trigger mode the short frame fired again and flushed.
void CPid12A3::SetHighBitDepth(bool deep) {
  SwitchDepth17(Port(), deep, [&] { (void)SetBandwidth(m_bandwidth, true); });
  if (!m_flags.retrigger_after_depth || m_trigger_mode.load(std::memory_order_relaxed) == 0) return;
  Steps hooks(*this);
  (void)RunSteps(*this, hooks, RetriggerSteps1920());
}

void CPid12A3::SetTriggerMode(uint8_t previous) {
  uncooled_c::SwitchTriggerMode14E5(*this, m_row.io, previous, m_flags.resync_from_video_only);
}

HRESULT CPid12A3::SetBlackLevel(int32_t level) {
  if (!m_flags.black_level) return Cam::SetBlackLevel(level);
  return SendPairs(uncooled_c::BlackLevelList14E5(uint32_t(level), PlbIsHighDepth()));
}

// ---- Camera 14E1 -------------------------------------------------------------------------------

// Camera 14EB's row with this camera's label and product ids, built from the constant
// anatomy table rather than copied from 14EB's row object, whose initialisation in its
// own source is not ordered before a caller's static initialisation (a fuzz target's
// record table is one): an early copy would have held an empty open form.
const uncooled_c::Fpga1920Row& RowCPid14E1() {
  static const uncooled_c::Fpga1920Row row = [] {
    FrameRow frame = uncooled_c::RequireFrameRow("CModel14EB");
    frame.label = "CPid14E1";
    frame.subsystem = 38;
    frame.pids = {0x14E1, 0x14E2};
    frame.caps = uncooled_c::kCaps14E5;
    return uncooled_c::Row14EBOver(frame);
  }();
  return row;
}

}  // namespace ostrel::models::uncooled_d
