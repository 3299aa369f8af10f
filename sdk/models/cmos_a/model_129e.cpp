/*
 * Turns camera settings into register lists for a sensor reached through FPGA page registers, and
 * sends them. The free functions do the arithmetic and build the lists; the class adds the current
 * state and decides the order. Index 0 is the full 1280 x 960 readout and any other index the
 * halved one, binned or skipped. A window change stores the size, then sets the speed, which
 * stores the line length; the exposure reads both, so it has to come after them. FPGAs from
 * kNewFpga129E on also take a frame size, a memory flush and another trigger form.
 */
#include "models/cmos_a/model_129e.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/usb/vendor_request.h"
#include "models/cmos_a/frame_count_trigger.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/frame_flow_request.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

// At a line length of 1800, 10 ms is 10000 x 27 / 1800 = 150 lines.
constexpr double kClock129E = 27.0;  // line-length clocks per microsecond
constexpr uint16_t kP2_129E = Page129E(2);
constexpr uint16_t kP3_129E = Page129E(3);
constexpr uint16_t kP4_129E = Page129E(4);
constexpr uint16_t kP5_129E = Page129E(5);
constexpr uint32_t kIndex1Frame129E = 550;  // the reduced readout's frame length, whatever the window
constexpr uint32_t kFramePad129E = 40;      // full readout: window height + 40 lines
constexpr uint32_t kWidth129E = 1280;
constexpr uint32_t kHeight129E = 960;

// These four bind a sensor register to its page, so that one table can mix pages. The register
// number and its value travel together in a single word written to the page's FPGA address.
constexpr FpgaRow P2_129E(uint8_t reg, uint8_t value) { return BridgeRow(kP2_129E, reg, value); }
constexpr FpgaRow P3_129E(uint8_t reg, uint8_t value) { return BridgeRow(kP3_129E, reg, value); }
constexpr FpgaRow P4_129E(uint8_t reg, uint8_t value) { return BridgeRow(kP4_129E, reg, value); }
constexpr FpgaRow P5_129E(uint8_t reg, uint8_t value) { return BridgeRow(kP5_129E, reg, value); }

constexpr FpgaRow kClock129ETable[] = {P2_129E(0x5C, 0x2C), P2_129E(0x5D, 0x00), P2_129E(0x5E, 0x2C),
                                       P2_129E(0x5F, 0x00), P5_129E(0x80, 0x00), P5_129E(0x81, 0x1B),
                                       P5_129E(0x8D, 0x3D), P5_129E(0x8E, 0x01), FpgaWait(10)};
// The closing wait is a row too: eight writes and one wait.
static_assert(std::size(kClock129ETable) == 9);

// The set-up table: 15 rows of page 2, 9 of page 3, 12 of page 4. The rows named with the
// camera are kept; the analogue trims between them are placeholders of the group-1 kind,
// written to registers no other write of this driver touches (page 2 0x70-0xC2 but 0xA0,
// page 3 0x0F-0xED, page 4 0x0C-0x9B); the simulator takes any value. Replace them with
// the sensor maker's values when a real camera is at hand.
constexpr FpgaRow kSetup129ETable[] = {
    P2_129E(0x0F, 0x00), P2_129E(0x12, 0x2C), P2_129E(0x13, 0x01), P2_129E(0x16, 0x09), P2_129E(0x1D, 0xC2),
    P2_129E(0x70, 0x11), P2_129E(0x74, 0x22), P2_129E(0x78, 0x33), P2_129E(0x80, 0x44), P2_129E(0x88, 0x55),
    P2_129E(0x90, 0x66), P2_129E(0x98, 0x77), P2_129E(0xB0, 0x88), P2_129E(0xB8, 0x99), P2_129E(0xC2, 0xAA),
    P3_129E(0x0F, 0x10), P3_129E(0x20, 0x20), P3_129E(0x38, 0x30), P3_129E(0x50, 0x40), P3_129E(0x68, 0x50),
    P3_129E(0x80, 0x60), P3_129E(0xA0, 0x70), P3_129E(0xC8, 0x80), P3_129E(0xED, 0x90), P4_129E(0x0C, 0x01),
    P4_129E(0x10, 0x02), P4_129E(0x18, 0x03), P4_129E(0x20, 0x04), P4_129E(0x30, 0x05), P4_129E(0x40, 0x06),
    P4_129E(0x50, 0x07), P4_129E(0x60, 0x08), P4_129E(0x70, 0x09), P4_129E(0x80, 0x0A), P4_129E(0x90, 0x0B),
    P4_129E(0x9C, 0x0C)};
static_assert(std::size(kSetup129ETable) == 36);

// The first row goes to a register of the FPGA itself, the page 2 rows to the sensor behind it.
constexpr FpgaRow kClosing129ETable[] = {{cmos_fpga::kSampleDepth, 1}, P2_129E(0x54, 0x67), P2_129E(0x0A, 0x00),
                                         P2_129E(0x0B, 0x00),          P2_129E(0x0E, 0xF0), P2_129E(0x00, 0x00),
                                         FpgaWait(10)};
static_assert(std::size(kClosing129ETable) == 7);

// Line lengths: [speed 0, 1, 2 and above][index 0, index 1 skipping, index 1 binning][deep, 8-bit].
constexpr uint16_t kLines129E[3][3][2] = {{{3600, 1800}, {1800, 900}, {2800, 1620}},
                                          {{2400, 1200}, {1200, 600}, {1400, 1230}},
                                          {{1800, 900}, {900, 450}, {900, 820}}};

constexpr uint16_t kOutput129E = cmos_fpga::kFrameOutput;
// A tag, not a value: the step table is constant, so it names the count by this tag and Source()
// supplies the number when the steps run.
constexpr uint8_t kSrcCount129E = 1;  // the trigger's frame count

// Gives a copy of the step whose failure doesn't end the run, so that the steps after it are still
// carried out.
constexpr Step Ignoring129E(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}
// The frame count on an FPGA before 0x300: 0, then the count; the last result answers.
constexpr Step kCountOld129E[] = {Ignoring129E(step::Fpga(kOutput129E, 0)),
                                  {.kind = StepKind::kFpga, .reg = kOutput129E, .src = kSrcCount129E}};
constexpr Step kStopSteps129E[] = {Ignoring129E(step::Trigger(0)), Ignoring129E(step::Fpga(kP2_129E, 0x0301)), step::Wait(10)};

// The low byte of a value; callers shift and mask the upper bits themselves, since their width
// differs from register to register.
constexpr uint16_t Lo129E(uint32_t v) { return uint16_t(v & 0xFF); }

const Row129E kRow129E{};

// A list whose first row holds and last row releases: the release goes out on every way out.
HRESULT WriteHeld129E(CUsb& usb, const HwList& list) {
  // Only the register and value of each triple are carried over, so the list must consist of
  // register writes, with the hold first and the release last.
  std::vector<uint16_t> words;
  for (const HwTriple& t : list.triples()) words.insert(words.end(), {t.reg, t.value});
  return WriteHeldFpgaList(usb, words);
}

}  // namespace

const Row129E& RowCModel129E() { return kRow129E; }
const FrameRow& FrameRowOf(const Row129E& row) { return FrameRowNamed(row.label); }

std::span<const FpgaRow> ClockTable129E() { return kClock129ETable; }
std::span<const FpgaRow> SetupTable129E() { return kSetup129ETable; }
std::span<const FpgaRow> ClosingTable129E() { return kClosing129ETable; }

// ---- Arithmetic ------------------------------------------------------------------------

Exposure129E ExposureOf129E(uint32_t time_us, uint32_t line, uint8_t index, uint32_t height) {
  // A full window of 960 lines gives a frame of 1000. The halved readout keeps 550 even for a
  // small region, so a region shortens the frame only at index 0.
  const uint32_t frame = index == 0 ? height + kFramePad129E : kIndex1Frame129E;
  return TimedExposure129E(LinesByDouble(time_us, kClock129E, line), frame);
}

// Lines that don't fit lengthen the frame: 1200 lines against a frame of 1000 give a frame of 1208
// and a shutter of 8. The shutter counts against the frame length, so both go out under one hold;
// a frame that took one new and one old value would have the wrong exposure.
Exposure129E TimedExposure129E(uint32_t lines, uint32_t frame) {
  Exposure129E e;
  e.lines = lines;
  const ShutterTiming s = ShutterOf(e.lines, frame, {.test_margin = 7, .long_frame = 8, .long_shutter = 8});
  e.frame = s.frame;
  e.shutter = s.shutter;
  Bridge(e.list, kP2_129E, 0x01, 1);
  Bridge(e.list, kP2_129E, 0x20, Lo129E(e.shutter));
  Bridge(e.list, kP2_129E, 0x21, Lo129E(e.shutter >> 8));
  // The shutter has 17 bits in all, the topmost alone in this register.
  Bridge(e.list, kP2_129E, 0x22, (e.shutter >> 16) & 1);
  AddFrameLength(e.list, e.frame);
  Bridge(e.list, kP2_129E, 0x01, 0);
  return e;
}

// The gain code has ten bits over two registers: a code of 300, 0x12C, goes out as 0x2C and 1. The
// hold keeps the sensor from using one half with the old other half.
HwList GainList129E(uint16_t percent) {
  const uint16_t code = GainCodeOf(kTenthDbGain, percent);
  HwList l;
  Bridge(l, kP2_129E, 0x01, 1);
  Bridge(l, kP2_129E, 0x14, Lo129E(code));
  Bridge(l, kP2_129E, 0x15, (code >> 8) & 3);
  Bridge(l, kP2_129E, 0x01, 0);
  return l;
}

uint16_t LineLength129E(uint16_t level, uint8_t index, bool skip, bool deep) {
  // Skipping has no meaning at index 0, so the flag is ignored there. Levels above 2 share the
  // last row: level 5 at index 1, skipping, 8-bit, gives 450.
  const size_t column = index == 0 ? 0 : (skip ? 1 : 2);
  return kLines129E[std::min<size_t>(level, 2)][column][deep ? 0 : 1];
}

HwList FrameSize129E(uint32_t width, uint32_t height, bool realtime) {
  // The size counts groups of four pixels, so the width should be a multiple of 4. The number is
  // split into 5, 16 and the remaining bits: 1280 x 960 gives 307200, sent as 0, 9600 and 0.
  const uint32_t n = (width / 4) * height;
  HwList l;
  // The register is the inverse of the flag: real time on writes 0.
  l.Fpga(cmos_fpga::kRealTime, realtime ? 0 : 1)
      .Fpga(cmos_fpga::kFrameSize0, n & 0x1F)
      .Fpga(cmos_fpga::kFrameSize1, (n >> 5) & 0xFFFF)
      .Fpga(cmos_fpga::kFrameSize2, n >> 21);
  return l;
}

HwList BlackLevel129E(uint32_t level, bool deep) {
  // An 8-bit level is scaled to the deep range, so level 10 becomes 160. Nine bits are sent, which
  // leaves room for levels up to 511 deep and 31 at 8 bits.
  const uint32_t v = deep ? level : level * 16;
  HwList l;
  Bridge(l, kP2_129E, 0x01, 1);
  Bridge(l, kP2_129E, 0x0A, Lo129E(v));
  Bridge(l, kP2_129E, 0x0B, (v >> 8) & 1);
  Bridge(l, kP2_129E, 0x01, 0);
  return l;
}

HwList Window129E(uint8_t index, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  HwList l;
  // At index 0 the sensor itself cuts out the region, with a margin of 8 lines and 32 columns, and
  // the FPGA window stays at a fixed offset. A 640 x 480 region at 320, 240 gives a start line of
  // 248, 488 lines, column 320 and 672 columns.
  if (index == 0) {
    Bridge(l, kP2_129E, 0x36, 0x10);
    Bridge(l, kP2_129E, 0x38, Lo129E(y + 8));
    Bridge(l, kP2_129E, 0x39, ((y + 8) >> 8) & 3);
    Bridge(l, kP2_129E, 0x3A, Lo129E(height + 8));
    Bridge(l, kP2_129E, 0x3B, ((height + 8) >> 8) & 3);
    Bridge(l, kP2_129E, 0x3C, Lo129E(x));
    Bridge(l, kP2_129E, 0x3D, (x >> 8) & 7);
    Bridge(l, kP2_129E, 0x3E, Lo129E(width + 32));
    Bridge(l, kP2_129E, 0x3F, ((width + 32) >> 8) & 7);
    AddWindow(l, kWindowA200, width / 2, height, 4, 18);
  } else {
    // In the halved readout the sensor's window is left alone and the FPGA does the cutting, so
    // its offsets move with the region: 16, 16 becomes 12, 29. Columns are halved here, rows are
    // not.
    AddWindow(l, kWindowA200, width / 2, height, x / 2 + 4, y + 13);
  }
  return l;
}

uint16_t ConversionGainWord129E(uint8_t index, bool high_cg) {
  // High conversion gain adds 0x10, but the low bits depend on the readout. The word therefore has
  // to be sent again whenever the index changes.
  const uint8_t v = index == 0 ? (high_cg ? 0x12 : 0x02) : (high_cg ? 0x11 : 0x01);
  return BridgeWord(0x09, v);
}

HwList ReadoutMode129E(uint8_t index, bool skip, bool high_cg) {
  HwList l;
  if (index == 0) {
    Bridge(l, kP2_129E, 0x05, 0x01);
    Bridge(l, kP2_129E, 0x06, 0x00);
    Bridge(l, kP2_129E, 0x07, 0x41);
  } else if (skip) {
    Bridge(l, kP2_129E, 0x05, 0x01);
    Bridge(l, kP2_129E, 0x06, 0x33);
    Bridge(l, kP2_129E, 0x07, 0x01);
  } else {
    Bridge(l, kP2_129E, 0x05, 0x00);
    Bridge(l, kP2_129E, 0x06, 0x22);
    Bridge(l, kP2_129E, 0x07, 0x01);
  }
  // Sent with the mode because its register also depends on the index.
  l.Fpga(kP2_129E, ConversionGainWord129E(index, high_cg));
  return l;
}

namespace {
// Both helpers expect values of 0 or more, as integer division rounds negative ones towards zero.
// With a step of 16, 641 goes down to 640 and up to 656.
int32_t Down129E(int32_t v, int32_t step) { return v - v % step; }
int32_t Up129E(int32_t v, int32_t step) { return (v + step - 1) / step * step; }
}  // namespace

RoiRect AlignRoi129E(const RoiRect& in, uint8_t index, uint16_t version) {
  // Negative edges are cut to 0 before the rounding, which relies on it.
  RoiRect r{std::max(in.left, 0), std::max(in.top, 0), std::max(in.right, 0), std::max(in.bottom, 0)};
  const bool new_fpga = version >= kNewFpga129E;
  const int32_t column = new_fpga ? 16 : 4, row = new_fpga ? 16 : 2;
  // Rounding goes outwards, so the result still covers what was asked for: columns 5 to 101 become
  // 4 to 104 on an older FPGA and 0 to 112 on a new one.
  r = {Down129E(r.left, column), Down129E(r.top, row), Up129E(r.right, column), Up129E(r.bottom, row)};
  if (index != 0) return r;
  return GrowToLeast129E(r, 320, 120);
}

RoiRect GrowToLeast129E(const RoiRect& aligned, int32_t min_width, int32_t min_height) {
  RoiRect r = aligned;
  constexpr int32_t kW = int32_t(kWidth129E), kH = int32_t(kHeight129E);
  // An all-zero rectangle stands for the whole frame.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return {0, 0, kW, kH};
  if ((r.left == 0 && r.right == 0) || r.right - r.left < min_width) {
    // Grows towards the side with more room, which keeps a region inside the frame from being
    // pushed out. Columns 0 to 100 become 0 to 320, while 1200 to 1280 become 960 to 1280.
    if (r.left < kW - r.right) {
      r.right = r.left + min_width;
    } else {
      r.left = r.right - min_width;
    }
  }
  if (r.bottom - r.top < min_height) {
    if (r.top < kH - r.bottom) {
      r.bottom = r.top + min_height;
    } else {
      r.top = r.bottom - min_height;
    }
  }
  return r;
}

bool GuideRequest129EOf(uint32_t direction, uint32_t duration_ms, GuideRequest129E& out) {
  // The request's value holds the 15 ms steps in 16 bits: a longer pulse would wrap into a
  // short one, so it is refused.
  if (direction > 4 || duration_ms / 15 > 0xFFFF) return false;
  // 100 ms is 6 steps of 15 ms and a rest of 10 ms, sent as 20 half milliseconds. The longest
  // pulse that fits is 983039 ms. A refused request leaves `out` as it was.
  out = {uint8_t(0x82 + direction), uint16_t(duration_ms / 15), uint16_t(duration_ms % 15 * 2)};
  return true;
}

// ---- Driver ----------------------------------------------------------------------------

CModel129E::CModel129E(const Row129E& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmosFrameModel(FrameRowOf(row), model, config, path) {}

CModel129E::~CModel129E() = default;

FrameReadPlan CModel129E::FrameRead() {
  FrameReadPlan plan = CCmosFrameModel::FrameRead();
  plan.rotate12 = true;
  return plan;
}

// Called while a step table runs; a tag it doesn't know answers 0.
uint32_t CModel129E::Source(uint8_t src) {
  if (src == kSrcCount129E) return m_count;
  return 0;
}

HRESULT CModel129E::FlowRequest(uint16_t value, uint16_t index) {
  return cmos_b::FrameFlowRequest(*this, value, index != 0);
}

HRESULT CModel129E::InitSensor() {
  win::SleepMs(50);
  (void)FlowRequest(1, PlbIsHighDepth() ? 1 : 0);
  (void)bWriteFPGA(this, kP2_129E, 0x0301);
  win::SleepMs(10);
  HRESULT hr = WriteFpgaRows(*this, kClock129ETable);
  if (SUCCEEDED(hr)) hr = WriteFpgaRows(*this, kSetup129ETable);
  // Only the clock and set-up tables can end the start. The results of the later steps are
  // dropped, so a start that answers S_OK doesn't prove that they all arrived. The exposure among
  // them needs the line length and height that ProgramReadoutMode stores.
  if (FAILED(hr)) return hr;
  (void)ProgramReadoutMode();
  (void)WriteFpgaRows(*this, kClosing129ETable);
  (void)DdrFlush();
  (void)SetExpoTimeInternal(10000);
  (void)SoftwareTrigger(cmos_fpga::kFrameRun);
  win::SleepMs(100);
  (void)SoftwareTrigger(0);
  // The sensor has just run for 100 ms and been stopped. It goes on running only outside trigger
  // mode; with a trigger it waits for a count.
  if (m_trigger_mode.load(std::memory_order_relaxed) == 0) (void)SoftwareTrigger(cmos_fpga::kFrameRun);
  return S_OK;
}

HRESULT CModel129E::ProgramReadoutMode() {
  const HwList mode = ReadoutMode129E(index(), Skipping(), PlbGetCG() != 0);
  (void)WriteFpgaList(*this, mode);
  (void)bWriteFPGA(this, kP2_129E, 0x44D1);
  // An empty region makes RegionOrFrame answer the whole readout from 0, 0, so right and bottom
  // can serve as width and height.
  const RoiRect full{0, 0, 0, 0};
  const RoiRect whole = RegionOrFrame(full, index() == 0 ? kWidth129E : kWidth129E / 2,
                                      index() == 0 ? kHeight129E : kHeight129E / 2);
  return SetWindow(uint32_t(whole.right), uint32_t(whole.bottom), 0, 0);
}

HRESULT CModel129E::SetWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  // Stored before the speed is set, because SetSpeedInternal builds the frame size from these two
  // values.
  m_width.store(width, std::memory_order_relaxed);
  m_height.store(height, std::memory_order_relaxed);
  (void)WriteFpgaList(*this, Window129E(index(), width, height, x, y));
  (void)SetSpeed(m_speed, true);
  // The flush comes last, once window and frame size are in place, and its result is the one
  // answered.
  return DdrFlush();
}

HRESULT CModel129E::StopCamera() {
  (void)RunSteps(*this, *this, kStopSteps129E);
  return S_OK;
}

// ---- Settings ----------------------------------------------------------------------------

HRESULT CModel129E::SetExpoTimeInternal(uint32_t time) {
  // Uses the line length and window height stored at this moment; a later change of either alters
  // the time that the same registers stand for.
  return WriteHeld129E(*this, ExposureOf129E(time, line_length(), index(), window_height()).list);
}

HRESULT CModel129E::SetExpoGainInternal(uint16_t gain) { return WriteHeld129E(*this, GainList129E(gain)); }

HRESULT CModel129E::SetSpeedInternal(uint16_t level, bool /*force*/) {
  if (NewFpga()) {
    (void)WriteFpgaList(*this, FrameSize129E(window_width(), window_height(),
                                             m_realtime_mode.load(std::memory_order_relaxed) != 0));
  }
  const uint16_t line = LineLength129E(level, index(), Skipping(), PlbIsHighDepth());
  // Stored before the write and kept if that fails, so later exposures already count with the new
  // line length.
  m_line.store(line, std::memory_order_relaxed);
  return bWriteFPGA(this, cmos_fpga::kLineLength, line);
}

void CModel129E::SetHighBitDepth(bool deep) {
  (void)FlowRequest(0, deep ? 0 : 1);
  // Value 0 goes out with the opposite of the new depth and value 1 with the new one, 10 ms apart.
  // The speed follows because the line length depends on the depth: at level 0 of the full readout
  // it is 3600 deep and 1800 at 8 bits.
  win::SleepMs(10);
  (void)FlowRequest(1, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

HRESULT CModel129E::SoftwareTrigger(uint16_t count) {
  // Must be set before the steps run, as Source() reads it for the older FPGA.
  m_count = count;
  if (!NewFpga()) return RunSteps(*this, *this, kCountOld129E);
  return RunFrameCount(*this, count);
}

void CModel129E::SetTriggerMode(uint8_t /*previous*/) { RunFrameCountModeSwitch(*this); }

RoiRect CModel129E::AlignRoi(const RoiRect& rect) { return AlignRoi129E(rect, index(), m_version); }

void CModel129E::WriteRoiRegisters(const RoiRect& rect) {
  const uint32_t w = index() == 0 ? kWidth129E : kWidth129E / 2, h = index() == 0 ? kHeight129E : kHeight129E / 2;
  // An empty region selects the whole readout, halved in both directions unless the index is 0.
  const RoiRect r = RegionOrFrame(rect, w, h);
  (void)SetWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

HRESULT CModel129E::SetBinSkipMode(int32_t /*mode*/) {
  (void)bLegacyInit(0);
  (void)bWriteFPGA(this, kP2_129E, 0x0001);
  (void)WriteFpgaList(*this, ReadoutMode129E(1, Skipping(), PlbGetCG() != 0));
  (void)bWriteFPGA(this, kP2_129E, 0x44D1);
  (void)bWriteFPGA(this, kP2_129E, 0x0000);
  // The new mode gets 50 ms before the speed is set again, which is needed because binning and
  // skipping have different line lengths. The mode list above is built for index 1 whatever the
  // current index, and the argument is unused: Skipping() supplies the choice.
  win::SleepMs(50);
  (void)SetSpeed(m_speed, true);
  return bLegacyInit(3);
}

HRESULT CModel129E::SetConversionGain(int32_t /*mode*/) {
  // The argument is unused; the stored conversion gain decides, so it has to be updated before
  // this call.
  return bWriteFPGA(this, kP2_129E, ConversionGainWord129E(index(), PlbGetCG() != 0));
}

HRESULT CModel129E::SetBlackLevel(int32_t level) {
  return WriteHeld129E(*this, BlackLevel129E(uint32_t(level), PlbIsHighDepth()));
}

// An older FPGA has nothing to flush here, which counts as success.
HRESULT CModel129E::DdrFlush() { return NewFpga() ? CmosDdrFlush(*this) : S_OK; }

HRESULT CModel129E::SetRealtime(uint8_t mode) {
  m_realtime_mode.store(mode, std::memory_order_relaxed);
  if (!NewFpga()) return S_OK;
  // Modes 0 and 1 become 1 and 0, the same inverse that FrameSize129E writes. SetSpeedInternal
  // repeats it from the stored mode, so the mode is stored first and survives a change of speed.
  return bWriteFPGA(this, cmos_fpga::kRealTime, uint16_t((mode & 0xFF) ^ 1));
}

HRESULT CModel129E::St4PlusGuide(uint32_t direction, uint32_t duration) {
  GuideRequest129E g;
  if (!GuideRequest129EOf(direction, duration, g)) return E_INVALIDARG;
  // The whole pulse fits in the request's code, value and index, so no data goes with it.
  return VenReq({0, g.request, g.value, g.index}, nullptr, 0, nullptr, true);
}

HRESULT CModel129E::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  *version = m_version;
  // Answered from the version the driver already holds, without asking the camera.
  return S_OK;
}

}  // namespace ostrel::models::cmos_a
