/*
 * Drives a 5120 x 3840 camera sensor over USB by turning settings into lists of register triples
 * and sending each list through Send. Free functions do the arithmetic and build the lists without
 * a device; the class supplies the current state and sends the result. A start runs the step list
 * through RunSteps, which calls back into Body for the window and the image processor. Window and
 * depth changes end in the speed setting, since the line length depends on resolution and depth.
 * The line length, base line and row base are the state shared between speed, window and exposure.
 */
#include "models/cmos_a/model_1501.h"

#include <array>
#include <cmath>

#include "base/sensor/isp_registers.h"
#include "models/common/cmos_frame_rows.h"
#include "models/common/onboard_isp.h"
#include "models/common/stop_still_forms.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/roi_align.h"

namespace ostrel::models::cmos_a {

namespace {

// Indexed by resolution: 0 is the full readout, 1 the binned one with half the width and height.
constexpr Geometry1501 kOutputs1501[] = {{5120, 3840}, {2560, 1920}};

// Pixel clocks a microsecond by link; the longest shutter of a lengthened line.
constexpr uint64_t kClockFast1501 = 1232, kClockOther1501 = 268;
// Kept just under the 65535 lines that ExposureOf1501 accepts, so the shutter of a lengthened line
// still fits a 16-bit register.
constexpr uint32_t kLongShutter1501 = 65530;

constexpr uint16_t kHold1501 = 0x0104;
// Written high byte first, this puts 1 into 0x0104 and 0 into 0x0105. A list that opens the hold
// must end with the 0 write, or the sensor keeps its new values pending.
constexpr uint16_t kHoldOn1501 = 0x0100;

// The first member is the request kind, which decides whether the value lands in a register pair
// or in a single 8-bit register; using the wrong helper would also write the neighbouring
// register.
constexpr ListTriple S16Of1501(uint16_t reg, uint16_t value) { return {kSensor16Of1501, reg, value}; }
constexpr ListTriple S8Of1501(uint16_t reg, uint16_t value) { return {kSensor8Of1501, reg, value}; }

// ---- Start-up tables ----------------------------------------------------------------------

// The PLL: pre-divider 2, multiplier M, system divider P, output system divider N by link.
constexpr std::array<ListTriple, 21> PllOf1501(uint16_t m, uint16_t p, uint16_t n) {
  // Only M, P and N differ by link; the dividers change together because the first row opens the
  // hold and the last one releases it.
  return {{S16Of1501(kHold1501, kHoldOn1501), S16Of1501(0x0304, 2),  S16Of1501(0x0306, m),
           S16Of1501(0x0300, p),              S16Of1501(0x0302, 1),  S16Of1501(0x030C, 0x0E),
           S16Of1501(0x030E, n),              S16Of1501(0x0308, 0x0A), S16Of1501(0x030A, 1),
           S8Of1501(0x0800, 0x10),            S8Of1501(0x0801, 0x09), S8Of1501(0x0802, 0x11),
           S8Of1501(0x0803, 0x0C),            S8Of1501(0x0804, 0x0F), S8Of1501(0x0805, 0x0A),
           S8Of1501(0x0806, 0x34),            S8Of1501(0x0807, 0x0A), S8Of1501(0x082A, 0x15),
           S8Of1501(0x082B, 0x11),            S8Of1501(0x082C, 0x13), S16Of1501(kHold1501, 0)}};
}
constexpr auto kPllFast1501 = PllOf1501(0x4D, 6, 0x1DB);
constexpr auto kPllOther1501 = PllOf1501(0x1C, 0x0A, 0x192);

// The base table: 672 vendor-register triples in one request (4032 bytes). Its first three
// and last two rows are the camera's; the 667 between are placeholders of the sensor's
// analogue trim, 0x4F00-0x5434 (even addresses) with value 0, a range no other write of this
// driver touches (its own are 0x0100-0x0B00, 0x301A, 0x3060, 0x3062, 0x32A4-0x3F20 and
// 0x44D6). Replace them with the sensor maker's values when a real camera is at hand; the
// simulator takes any value.
constexpr ListTriple kBaseHead1501[] = {S16Of1501(0x4000, 0x0114), S16Of1501(0x4002, 0x1A25),
                                        S16Of1501(0x4004, 0x3DFF)};
constexpr ListTriple kBaseTail1501[] = {S16Of1501(0x44E4, 0x8000), S16Of1501(0x44E6, 0x503F)};
// Built at compile time, so a wrong row count stops the build instead of reaching the sensor.
constexpr auto kBase1501 = [] {
  std::array<ListTriple, kBaseTableRows1501> t{};
  size_t n = 0;
  for (const ListTriple& r : kBaseHead1501) t[n++] = r;
  // Fills up to the room left for the tail: 672 - 3 - 2 = 667 rows, so the last address is 0x4F00
  // + 2 * 666 = 0x5434.
  for (uint16_t reg = 0x4F00; n < t.size() - std::size(kBaseTail1501); reg += 2) t[n++] = S16Of1501(reg, 0);
  for (const ListTriple& r : kBaseTail1501) t[n++] = r;
  return t;
}();
// A triple takes 6 bytes, and the third row from the end is the last one of the filled range.
// Changing the head, the tail or the row count moves that address and trips this check.
static_assert(kBase1501.size() * 6 == 4032 && kBase1501[kBase1501.size() - 3].reg == 0x5434);

// 10-bit output (0x0112 = 0x0A0A), four lanes (0x0114 = 3), horizontal mirror (0x0101 = 1).
constexpr ListTriple kStreaming1501[] = {
    S16Of1501(kHold1501, kHoldOn1501), S16Of1501(0x0112, 0x0A0A), S8Of1501(0x0105, 1),
    S8Of1501(0x0114, 3),               S16Of1501(0x3F06, 0x00C0), S16Of1501(0x3F0A, 0x8000),
    S16Of1501(0x3F0C, 0x000E),         S16Of1501(0x3F20, 0x0808), S16Of1501(0x32A4, 0),
    S16Of1501(0x333C, 1),              S16Of1501(0x301A, 0),      S16Of1501(0x3600, 0x94DF),
    S16Of1501(0x3700, 1),              S16Of1501(0x3980, 3),      S16Of1501(0x36C0, 1),
    S16Of1501(0x301A, 8),              S16Of1501(0x3060, 0),      S16Of1501(0x3060, 0xFF01),
    S16Of1501(0x3980, 1),              S16Of1501(0x3340, 0x1A10), S16Of1501(0x36C0, 1),
    S8Of1501(0x0101, 1),               S16Of1501(kHold1501, 0)};
static_assert(std::size(kStreaming1501) == 23);

constexpr ListTriple kF206Of1501[] = {S16Of1501(kHold1501, kHoldOn1501), S16Of1501(0x44D6, 0xF206),
                                      S16Of1501(kHold1501, 0)};

// Body switches on these two ids together with the step_body ones, so a value that equals one of
// those fails to compile as a duplicate case.
constexpr uint16_t kBodyModeOf1501 = 1;  // ProgramMode
constexpr uint16_t kBodyIspOf1501 = 2;   // the image processor: Bayer 4, demosaic 1

// Standby, the PLL by link and the base table (a failure ends the start), the sample depth,
// the readout mode and window, 0x44D6, standby, the streaming table and streaming on (not
// looked at), then the processor, whose failure ends it; 0xEE00 answers.
constexpr Step kInitSensor1501[] = {
    step::Wait(10),
    {.kind = StepKind::kSonyI2c, .reg = 0x0100, .value = 0, .fail = OnFail::kIgnore},
    {.kind = StepKind::kTriples, .src = step_src::kUsb3, .table = kPllOther1501, .fail = OnFail::kReturn,
     .alt = kPllFast1501},
    step::Triples(kBase1501, OnFail::kReturn),
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kIgnore},
    step::Body(kBodyModeOf1501, OnFail::kIgnore),
    step::Triples(kF206Of1501, OnFail::kIgnore),
    {.kind = StepKind::kSonyI2c, .reg = 0x0100, .value = 0, .fail = OnFail::kIgnore},
    step::Triples(kStreaming1501, OnFail::kIgnore),
    {.kind = StepKind::kSonyI2c, .reg = 0x0100, .value = 1, .fail = OnFail::kIgnore},
    step::Body(kBodyIspOf1501, OnFail::kReturn),
    step::Write(0xEE00, 1),
};

// ---- Speed levels -----------------------------------------------------------------------------

// Line lengths by level (0-2) and link: resolution 0 deep / 8-bit, the binned readout deep /
// 8-bit.
struct LineRow1501 {
  // Values are pixel clocks per line. The rows below are filled by position, so the member order
  // must not change.
  uint16_t full_deep, full_8, binned_deep, binned_8;
};
// At 1232 clocks a microsecond, 50000 clocks make a line of about 40.6 microseconds.
constexpr LineRow1501 kLinesFast1501[] = {{50000, 42000, 40000, 24000}, {44400, 30000, 32000, 18000},
                                          {38600, 21000, 18000, 12000}};
constexpr LineRow1501 kLinesOther1501[] = {{64000, 50000, 55000, 45000}, {63000, 45000, 48000, 38000},
                                           {62000, 40000, 40000, 30000}};
constexpr uint16_t kLineFastest1501 = 20000;

}  // namespace

const FrameRow& RowCModel1501() {
  // The search runs once, on the first call, and later calls return the same row. If it throws,
  // the static stays uninitialised and the next call searches again.
  static const FrameRow& row = [] () -> const FrameRow& {
    for (const FrameRow& r : FrameRows()) {
      if (r.label == "CModel1501") return r;
    }
    // Throws a string literal, so a handler for std::exception does not catch it.
    throw "the frame table has no row of CModel1501";
  }();
  return row;
}

// ---- Arithmetic ----------------------------------------------------------------------------

Geometry1501 GeometryOf1501(uint8_t resolution) { return kOutputs1501[resolution == 1 ? 1 : 0]; }

// Example on the fast link with B = 50000: 30000 us is 36960000 clocks, or 739 lines at B. For 3
// s, B would need 73920 lines, so if L is also 50000 the line grows to 56402 and the shutter is
// 65530.
Exposure1501 ExposureOf1501(const ExposureInputs1501& in) {
  // Needs 64 bits: at 1232 clocks a microsecond the product passes 32 bits after about 3.49 s.
  const uint64_t k = (in.fast_link ? kClockFast1501 : kClockOther1501) * uint64_t(in.time_us);
  // A divisor of 0, or a quotient past 32 bits, counts as 0 lines.
  const auto lines = [k](uint64_t divisor) -> uint32_t {
    if (divisor == 0) return 0;
    // Adding half the divisor rounds to the nearest line instead of down.
    const uint64_t q = (k + divisor / 2) / divisor;
    return q > 0xFFFFFFFFu ? 0 : uint32_t(q);
  };
  Exposure1501 e;
  e.at_base = lines(in.base_line);
  e.at_current = lines(in.line_length);
  // The margin is added to the rows of the resolution, not of the region: 3840 + 275 = 4115, or
  // 1920 + 500 = 2420 when binned.
  e.frame = in.row_base + (in.resolution == 1 ? 500 : 275);
  // Tried first, so a short exposure after a long one brings the line back to the speed level's
  // length.
  if (e.at_base <= 0xFFFF) {
    e.line_length = in.base_line;
    e.shutter = e.at_base;
  } else if (e.at_current <= 0xFFFF) {
    // Keeps a line that was lengthened earlier if it still serves. With L = 56402 and B = 50000,
    // 2.8 s on the fast link gives 61161 lines and needs no line-length write.
    e.line_length = in.line_length;
    e.shutter = e.at_current;
  } else {
    const uint64_t r = (k + kLongShutter1501 / 2) / kLongShutter1501;
    e.line_length = r > 0xFFFFFFFFu ? 0 : uint32_t(r);
    e.shutter = kLongShutter1501;
  }
  return e;
}

HwList LineLengthList1501(uint32_t line_length) {
  return HwList(kSensor16Of1501).Sensor(kHold1501, kHoldOn1501).Sensor(0x0342, line_length & 0xFFFF).Sensor(kHold1501, 0);
}

// Frame length and shutter share one hold, so the sensor takes them together.
HwList TimingList1501(const Exposure1501& e) {
  return HwList(kSensor16Of1501)
      .Sensor(kHold1501, kHoldOn1501)
      .Sensor(0x0340, e.frame)
      .Sensor(0x0202, e.shutter)
      .Sensor(kHold1501, 0);
}

HwList GainList1501(uint32_t gain_percent) {
  return HwList(kSensor16Of1501)
      .Sensor(kHold1501, kHoldOn1501)
      .Sensor(0x3062, GainCodeOf(kThreeEighthsDbGain, gain_percent))
      .Sensor(kHold1501, 0);
}

uint16_t LineLengthOf1501(uint16_t level, bool fast_link, uint8_t resolution, bool deep) {
  // Must come before the table lookup, which has rows for levels 0 to 2 only. Link, resolution and
  // depth play no part from level 3 up.
  if (level >= std::size(kLinesFast1501)) return kLineFastest1501;
  const LineRow1501& row = (fast_link ? kLinesFast1501 : kLinesOther1501)[level];
  if (resolution == 0) return deep ? row.full_deep : row.full_8;
  return deep ? row.binned_deep : row.binned_8;
}

HwList WindowList1501(uint8_t resolution, uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  HwList l(kSensor16Of1501);
  // The empty list makes Send answer S_OK without a request.
  if (resolution > 1) return l;
  // The binned readout counts the sensor's address window in full-resolution pixels.
  const uint32_t scale = resolution == 1 ? 2 : 1;
  // The end addresses are inclusive and must match the output size below. Full frame: columns 0 to
  // 5123 are 5124 = 5120 + 4. Binned, increments 1 and 3 read two of four columns: (5125 + 3) / 4
  // * 2 = 2564 = 2560 + 4. Rows work alike, with 8 extra: (3853 + 3) / 4 * 2 = 1928.
  const uint32_t x_end_add = resolution == 1 ? 5 : 3, y_end_add = resolution == 1 ? 13 : 7;
  l.Sensor(kHold1501, kHoldOn1501)
      .Sensor(0x0344, scale * x)
      .Sensor(0x0348, scale * x + scale * w + x_end_add)
      .Sensor(0x0346, scale * y)
      .Sensor(0x034A, scale * y + scale * h + y_end_add)
      .Sensor(0x034C, uint32_t(w) + 4)
      .Sensor(0x034E, uint32_t(h) + 8)
      .Sensor(kHold1501, 0);
  // The FPGA gets the size without the extra 4 columns and 8 rows. The shift drops a remainder, so
  // the width should be a multiple of 4; 5120 gives 1280.
  return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, 1).Fpga(0x0B00, 1);
}

HwList ModeList1501(uint8_t resolution) {
  HwList l(kSensor16Of1501);
  l.Sensor(kHold1501, kHoldOn1501);
  if (resolution == 0) {
    l.Sensor(0x0380, 1).Sensor(0x0382, 1).Sensor(0x0384, 1).Sensor(0x0386, 1);
  } else {
    // These are 8-bit registers, so they go in with their own kind instead of the list's 16-bit
    // one.
    l.Add({kSensor8Of1501, 0x0900, 1}).Add({kSensor8Of1501, 0x0901, 0x22});
    l.Sensor(0x0380, 1).Sensor(0x0382, 3).Sensor(0x0384, 1).Sensor(0x0386, 3);
  }
  return l.Sensor(kHold1501, 0);
}

HwList BlackLevelList1501(uint16_t level, bool deep) {
  // The shift is cut to 16 bits, so in 8-bit transfer only levels up to 4095 keep their value; 16
  // becomes 256.
  const uint16_t v = deep ? level : uint16_t(level << 4);
  return HwList(kSensor16Of1501).Sensor(0x301A, 0).Sensor(0x36DE, v).Sensor(0x301A, 8);
}

RoiRect AlignRoi1501(const RoiRect& rect, uint8_t resolution) {
  constexpr RoiGrid kGrid1501{.column_step = 16, .row_step = 4, .min_width = 312, .min_height = 372};
  const Geometry1501 g = GeometryOf1501(resolution);
  return AlignRegion(rect, kGrid1501, int32_t(g.width), int32_t(g.height));
}

std::span<const ListTriple> PllTable1501(bool fast_link) {
  if (fast_link) return kPllFast1501;
  return kPllOther1501;
}
std::span<const ListTriple> BaseTable1501() { return kBase1501; }
std::span<const ListTriple> StreamingTable1501() { return kStreaming1501; }

// ---- Driver ------------------------------------------------------------------------------------

CModel1501::CModel1501(const FrameRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CSonyCmos(&m_resolution_link, row.usb.endpoint, model, config, path, row.usb.transfer_blocks, row.usb.framing),
      PlUsb<CModel1501>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

CModel1501::~CModel1501() = default;

HRESULT CModel1501::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, *m_row.open, m_row.chip_id, out);
  // Kept only after a successful open; FrameRead and ReadFpgaVersion use this copy, which is 0
  // until then.
  if (SUCCEEDED(hr)) m_version = out.version;
  return hr;
}

FrameReadPlan CModel1501::FrameRead() {
  FrameReadPlan plan = FrameReadPlanOf(m_row, m_version);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

bool CModel1501::FastLink() const { return (ModelFlags() & kFlagUsb3) != 0; }

HRESULT CModel1501::Send(const HwList& list) {
  // A list may be empty on purpose, as for a window at an unknown resolution, and counts as
  // success.
  if (list.triples().empty()) return S_OK;
  return SendHwList(*this, list);
}

HRESULT CModel1501::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  *version = m_version;
  return S_OK;
}

// ---- Step hooks ---------------------------------------------------------------------------------

uint32_t CModel1501::Source(uint8_t src) {
  // The start-up list takes the value of its 0x0200 write from here.
  if (src == step_src::kDepth) return PlbIsHighDepth() ? 1 : 0;
  return 0;
}

HRESULT CModel1501::Body(const Step& step) {
  switch (step.id) {
    // ProgramMode returns nothing, so failed writes inside it do not stop the start.
    case kBodyModeOf1501: ProgramMode(); return S_OK;
    case kBodyIspOf1501: return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 4, 1);
    case step_body::kSetResolution:
      // The step carries no resolution, so SwitchStill leaves the index in m_still_resolution
      // before it runs the list.
      m_resolution = m_still_resolution;
      m_resolution_link = m_resolution;
      return S_OK;
    case step_body::kStartup: return InitSensor();
    case step_body::kExpoGain: return CallExpoProcGain();
    // An unknown id answers an error, so a step without a handler does not pass for done.
    default: return E_NOTIMPL;
  }
}

// ---- Start, still ------------------------------------------------------------------------------------

HRESULT CModel1501::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // CSonyCmos was given the address of this copy in the constructor, so it has to follow
  // m_resolution before the sensor is programmed.
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT CModel1501::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  m_still_resolution = resolution;
  return RunSteps(*this, *this, StillForm(m_row.still_form));
}

HRESULT CModel1501::InitSensor() { return RunSteps(*this, *this, kInitSensor1501); }

void CModel1501::ProgramMode() {
  const uint8_t r = m_resolution;
  (void)WriteRegister(this, 0x0400, r);
  (void)Send(ModeList1501(r));
  // Writes the whole frame, so a region has to be written after the start, not before it.
  const Geometry1501 g = GeometryOf1501(r);
  (void)ProgramWindow(uint16_t(g.width), uint16_t(g.height), 0, 0);
}

HRESULT CModel1501::ProgramWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  const uint8_t r = m_resolution;
  // Stored before the speed call, because the exposure that follows reads the row base for its
  // frame length.
  if (r <= 1) m_row_base.store(GeometryOf1501(r).height, std::memory_order_relaxed);
  (void)Send(WindowList1501(r, w, h, x, y));
  // The speed is set again even though its level is unchanged: the line length also depends on the
  // resolution.
  return PlBase::SetSpeed(m_speed, true);
}

// ---- Settings ------------------------------------------------------------------------------------

// Both lists go out; the first failure answers. The line length is kept only once the sensor
// took it, so after a failed line-length list the next exposure sends it again instead of
// counting the shutter for a line the sensor does not have.
HRESULT CModel1501::SetExpoTimeInternal(uint32_t time) {
  // The atomics are read once into this copy, so the calculation and the comparison below use the
  // same line length even if another thread changes it meanwhile.
  const ExposureInputs1501 in{.time_us = time,
                              .line_length = line_length(),
                              .base_line = base_line(),
                              .row_base = row_base(),
                              .resolution = m_resolution,
                              .fast_link = FastLink()};
  const Exposure1501 e = ExposureOf1501(in);
  HRESULT hr = S_OK;
  if (e.line_length != in.line_length) {
    hr = Send(LineLengthList1501(e.line_length));
    // Masked like the register value, so the kept length equals what was sent.
    if (SUCCEEDED(hr)) m_line_length.store(e.line_length & 0xFFFF, std::memory_order_relaxed);
  }
  // Sent after the line length because the shutter is counted in lines of that length.
  const HRESULT timing = Send(TimingList1501(e));
  return FAILED(hr) ? hr : timing;
}

HRESULT CModel1501::SetExpoGainInternal(uint16_t gain) { return Send(GainList1501(gain)); }

HRESULT CModel1501::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint16_t v = LineLengthOf1501(level, FastLink(), m_resolution, PlbIsHighDepth());
  m_line_length.store(v, std::memory_order_relaxed);
  // Sets both lengths to the level's value, which drops any lengthening by an earlier long
  // exposure. The next exposure computes it afresh if it is still needed.
  m_base_line.store(v, std::memory_order_relaxed);
  return Send(LineLengthList1501(v));
}

// The argument only reaches register 0x0200. The line length is chosen by PlbIsHighDepth(), so
// that state must already hold the new depth when the speed is set; on the fast link, level 0 at
// full resolution goes from 50000 to 42000 for 8-bit.
void CModel1501::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)PlBase::SetSpeed(m_speed, true);
}

HRESULT CModel1501::SetBlackLevel(int32_t level) { return Send(BlackLevelList1501(uint16_t(level), PlbIsHighDepth())); }

RoiRect CModel1501::AlignRoi(const RoiRect& rect) { return AlignRoi1501(rect, m_resolution); }

// The horizontal start counts from the right-hand edge: the sensor reads mirrored. All zero
// (or a region off the frame) is the whole resolution.
void CModel1501::WriteRoiRegisters(const RoiRect& rect) {
  const Geometry1501 g = GeometryOf1501(m_resolution);
  // Resolved before the mirroring, so a full frame has right = width and starts at 0. A region
  // from 1600 to 2240 at width 5120 starts at 5120 - 2240 = 2880.
  const RoiRect r = RegionOrFrame(rect, g.width, g.height);
  (void)ProgramWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(int32_t(g.width) - r.right),
                      uint16_t(r.top));
}

}  // namespace ostrel::models::cmos_a
