/*
 * Drives the CM2807 and CM2808 cameras, which share one code path and differ only by the flags in
 * their two row constants. Free functions turn mode, depth, window and exposure into register
 * lists; the driver methods gather its state, call them and send the result. Opening stores the
 * version and variant that later choose the packing form, capability bits and thermometer, so it
 * comes before a start. A start runs a step table whose hooks write the mode rows and, through
 * SetSensorWindow, the full window and frame-memory layout. Trigger and depth changes pause the
 * stream around their writes.
 */
#include "models/common/cm2807_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/common/io_family_rows.h"
#include "models/common/family_a_timing.h"
#include "models/common/cm2807_sensor_steps.h"
#include "win/clock.h"

namespace ostrel::models::group2 {

namespace {

// Hi and Lo split a value over two 16-bit registers; bits above 31 are dropped. A frame length of
// 0xFFFFF becomes 0x000F and 0xFFFF.
constexpr uint16_t Hi(uint64_t v) {
  return uint16_t(v >> 16);
}
constexpr uint16_t Lo(uint64_t v) {
  return uint16_t(v);
}

// The binned mode uses half of each side, 1920 x 1080, derived from these two wherever it is
// needed.
constexpr uint32_t kFullWidth = 3840;
constexpr uint32_t kFullHeight = 2160;
// Compared with the version word read at open from 0xFE00; 1026 is 0x0402, so 0x0401 still takes
// the two-register form.
constexpr uint16_t kVersionWithPacking = 1026;  // the three-register packing form from here on
constexpr uint16_t kVersionCapsBit = 1029;
constexpr uint16_t kVersionSensorThermometer = 1024;

// The live exposure of the pair: 24 I/O ticks per microsecond, lines counted in those
// ticks, shutter at least 6 lines, and the readout value (V + K) x L - L x S - T with
// K 4650 (full) or 3570 (binned).
constexpr ExposureRule kExposure = {.scheme = ExposureScheme::kDirect,
                                    .clock_mhz = 24,
                                    .numerator = 240000000,
                                    .margin = {6, 6, 6},
                                    .long_add = {6, 6, 6},
                                    .long_cap = 0xFFFFFFFF,
                                    .lines_from_ticks = true,
                                    .readout = ReadoutValue::kD16};
// Has to agree with clock_mhz in kExposure and io_clock in PairFrame: an exposure of 1000 us is
// 24000 ticks.
constexpr double kTicksPerUs2807 = 24.0;

// ---- Start-up tables ---------------------------------------------------------------

constexpr HwTriple S(uint16_t reg, uint16_t value) {
  return {kTargetSensor34, reg, value};
}

// The 19 sensor rows of each readout mode, in the camera's order.
constexpr std::array<HwTriple, 19> ModeTable2807(uint16_t r3018, uint16_t r301b, uint16_t r30d5) {
  // Only 0x3018, 0x301B and 0x30D5 depend on the mode; a change to another row here reaches both
  // modes.
  return {S(0x3018, r3018), S(0x301B, r301b), S(0x3022, 0x02),  S(0x3023, 0x01), S(0x3040, 0x03),
          S(0x30A4, 0xA0),  S(0x30A6, 0x0F),  S(0x30D5, r30d5), S(0x3930, 0x0C), S(0x3931, 0x01),
          S(0x3A4C, 0x39),  S(0x3A4D, 0x01),  S(0x3A4E, 0x14),  S(0x3A50, 0x48), S(0x3A51, 0x01),
          S(0x3E10, 0x10),  S(0x4231, 0x08),  S(0x493C, 0x23),  S(0x4940, 0x23)};
}
constexpr auto kModeFull2807 = ModeTable2807(0x14, 0x00, 0x04);
constexpr auto kModeBinned2807 = ModeTable2807(0x10, 0x01, 0x02);

// Leaving standby; CM2807 lets the camera wait the 20 ms settling time after the last
// row, CM2808 waits on the host.
constexpr ListTriple kReleaseTable[] = {Cm2807Sensor(0x3020, 0x01), Cm2807Sensor(0x30DC, 0x00),
                                        Cm2807Sensor(0x30DD, 0x00), Cm2807Sensor(0x3000, 0x00)};
// Repeats the four rows of kReleaseTable and adds the wait, so a change to one table belongs in
// the other too. A wait row carries kTargetWait as both target and register, with the milliseconds
// as its value.
constexpr ListTriple kReleaseTableWaiting[] = {Cm2807Sensor(0x3020, 0x01), Cm2807Sensor(0x30DC, 0x00),
                                               Cm2807Sensor(0x30DD, 0x00), Cm2807Sensor(0x3000, 0x00),
                                               {kTargetWait, kTargetWait, 20}};

// ---- Frame rows ----------------------------------------------------------------------

constexpr OpenTailStep kOpenTail2807[] = {{.op = OpenTailOp::kRevisionByte},
                                      {.op = OpenTailOp::kVariantWord},
                                      {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpen2807{.chip_reg = 0xFF00, .tail = kOpenTail2807};
// The last 68 bytes of a frame; offsets count from the start of that trailer, and a raw stamp of
// 2400 divided by 100 gives 24.
constexpr VersionedTrailer kFooter2807[] = {{0,
                                         {.length = 68,
                                          .from = FieldFrom::kTrailerStart,
                                          .counter_at = 48,
                                          .stamp_at = 56,
                                          .divisor = 100.0}}};
constexpr UsbConstants kUsb2807 = UsbConstantsOf(SensorBase::kSonyCmos);

// Each model answers to two consecutive product ids, so the pids passed in must lie at least two
// apart: 0x15AE covers 0x15AF, and the next model starts at 0x15B0.
constexpr FrameRow PairFrame(std::string_view label, uint16_t pid) {
  return {.label = label,
          .subsystem = 28,
          .pids = {pid, uint16_t(pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = 24.0,
          .usb = kUsb2807,
          .chip_id = 0x585A,
          .open = &kOpen2807,
          .trailer = kFooter2807,
          .start_form = 1,
          .stop_form = kOwnForm,
          .caps = 0x30000803,
          .ring_bytes = kFrameMemoryBytes,
          .ring_margin = kRingMargin};
}

}  // namespace

// release_wait and isp_after_start steer the start-up steps through Steps::Source; bit_range
// decides whether SetBitRange writes the camera's own register; caps_new_fpga is added by GetCaps
// from version 1029 on.
const Cm2807Row kCM2807 = {.frame = PairFrame("CM2807", 0x15AE),
                           .caps_new_fpga = 0x08000000,
                           .bit_range = true,
                           .release_wait = true,
                           .isp_after_start = false};
const Cm2807Row kCM2808 = {.frame = PairFrame("CM2808", 0x15B0),
                           .caps_new_fpga = 0,
                           .bit_range = false,
                           .release_wait = false,
                           .isp_after_start = true};

// ---- Arithmetic ----------------------------------------------------------------------

ExposureResult Cm2807Exposure(const Cm2807Timing& in, uint32_t time_us) {
  // The rule is fixed for the pair; only the time, line length, shortest frame, precise setting
  // and mode vary. The sequencer goes through here too, so its line and tick counts cannot drift
  // from the live exposure.
  ExposureInputs e;
  e.time_us = time_us;
  e.line_length = in.line_length;
  e.min_frame = in.min_frame;
  e.precise = in.precise;
  e.resolution = in.mode;
  e.tick_factor = kTicksPerUs2807;
  return ComputeExposure(kExposure, e);
}

SequencerEntry Cm2807SequencerEntry(const Cm2807Timing& in, uint32_t index, uint32_t time_us) {
  // The frame length and lines as the live exposure has them; only the margin and the
  // cap of a stretched frame differ.
  const ExposureResult live = Cm2807Exposure(in, time_us);
  SequencerEntry e;
  e.lines = live.lines;
  e.ticks = live.ticks;
  const uint32_t v = live.rate_frame;
  // Added in 64 bits so that a huge line count cannot wrap and pass as short. With a frame of
  // 2250, 1000 lines give a shutter of 1250 and leave the frame alone; 2243 lines reach 2251 and
  // take the other branch, with shutter 8 and frame 2251.
  if (uint64_t(e.lines) + 8 < uint64_t(v)) {
    e.shutter = v - e.lines;
    e.frame_length = v;
  } else {
    e.shutter = 8;
    // The frame length is capped at 20 bits. 0xFFFF7 + 8 is exactly 0xFFFFF, and testing before
    // adding keeps the sum from overflowing.
    e.frame_length = e.lines >= 0xFFFF7 ? 0xFFFFF : e.lines + 8;
  }
  const TickWords t = SplitTicks(e.ticks);
  // The shutter expressed in line-length units: 240 x 1250 = 300000, or 0x493E0, goes out as
  // 0x0004 and 0x93E0.
  const uint32_t hs = in.line_length * e.shutter;  // 32 bits, as the registers take it
  const auto row = [&](uint16_t reg, uint32_t value) { e.list.Add({0, reg, uint16_t(value)}); };
  // The index comes first because 0xEC52 selects the entry that the following rows fill;
  // SetSequencerGain keeps the same order.
  row(0xEC52, index);
  row(0xEC44, t.high);
  row(0xEC46, t.low);
  row(0xEC48, e.shutter);
  row(0xEC49, Hi(e.frame_length));
  row(0xEC4A, Lo(e.frame_length));
  row(0xEC40, Hi(hs));
  row(0xEC41, Lo(hs));
  return e;
}

HwList Cm2807GainList(uint16_t gain, uint8_t conversion_gain) {
  return GainList(GainForm::kCgNotLow, {.gain = gain, .conversion_gain = conversion_gain});
}

// Line length before any bandwidth adjustment. Deep formats double it, except in the binned mode
// over USB 3, where 179 serves both depths.
uint32_t Cm2807BaseLine(bool usb3, uint8_t mode, bool deep) {
  if (usb3) return mode == 1 ? 179 : (deep ? 480 : 240);
  if (mode == 1) return deep ? 2684 : 1342;
  return deep ? 5400 : 2700;
}

// The full mode follows the window: 2160 rows give 2250, the same as the binned constant, while a
// 720-row region drops to 810. The binned mode stays at 2250 for any region.
uint32_t Cm2807MinFrame(uint8_t mode, uint32_t window_height) {
  return mode == 1 ? 2250 : window_height + 90;
}

Cm2807Ring Cm2807RingOf(uint32_t width, uint32_t height, bool deep, bool realtime,
                        uint16_t fpga_version) {
  Cm2807Ring r;
  const uint64_t pixels = uint64_t(width) * height;
  // Deep pixels take two bytes each, so the slots grow and the depth is worked out for twice the
  // data.
  r.ring = FrameRing(deep ? pixels * 2 : pixels);
  const uint32_t bytes = r.ring.slot_bytes;
  // Real-time mode writes a count of zero to bypass the ring, but r.ring.depth keeps the computed
  // value. The slot size is split in two, its low half rounded down to a multiple of 8.
  r.bulk.Fpga(0xB600, realtime ? 0 : r.ring.depth)
      .Fpga(0xB800, bytes & 0xFFF8)
      .Fpga(0xBA00, bytes >> 16);
  r.bulk.Fpga(0xBC00, Lo(r.ring.ring_bytes)).Fpga(0xBE00, Hi(r.ring.ring_bytes));
  const auto row = [&](uint16_t reg, uint32_t value) { r.packing.Add({0, reg, uint16_t(value)}); };
  if (fpga_version >= kVersionWithPacking) {
    // The full 3840 x 2160 frame in 8 bits gives 8294400 / 16 + 4 = 518404, which is 8100 x 64 +
    // 4: 0x5A00 gets 4 << 8 = 1024, 0x5C00 gets 8100 and 0x5E00 gets 0. A deep format doubles 8100
    // to 16200.
    const uint64_t q = (deep ? pixels / 8 : pixels / 16) + 4;
    row(0x5A00, (q % 64) << 8);
    row(0x5C00, uint32_t(q / 64) & 0xFFFF);
    row(0x5E00, uint32_t((q / 64) >> 16));
  } else {
    const LinePackingValues p = LinePacking(width, height, deep);
    row(0x5A00, p.word);
    row(0x5C00, p.rows);
  }
  return r;
}

RoiRect Cm2807AlignRoi(const RoiRect& request, uint8_t mode) {
  if (mode != 0) {
    // Binned: the rounding alone, no minimum and no full-frame default.
    return AlignRegion(request, {.column_step = 16, .row_step = 4, .snap_only = true},
                       int32_t(kFullWidth / 2), int32_t(kFullHeight / 2));
  }
  // An all-zero rectangle asks for the whole frame; it is answered here so that the minimum size
  // below is not applied to it.
  if (request.left == 0 && request.top == 0 && request.right == 0 && request.bottom == 0) {
    return {0, 0, int32_t(kFullWidth), int32_t(kFullHeight)};
  }
  return AlignRegion(request,
                     {.column_step = 16, .row_step = 4, .min_width = 304, .min_height = 372},
                     int32_t(kFullWidth), int32_t(kFullHeight));
}

HwList Cm2807WindowList(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The full window: sensor and FPGA rows with fixed FPGA starts; binned: the FPGA alone.
  static constexpr WindowForm kFull{.layout = WindowLayout::kSensorS, .a_add = 8, .b_add = 21};
  static constexpr WindowForm kBinned{.layout = WindowLayout::kFpgaOnly,
                                      .a_from_x = true,
                                      .a_xadd = 4,
                                      .b_from_y = true,
                                      .b_add = 11};
  HwList l;
  if (mode == 0) {
    // The sensor reads 48 columns and 48 rows more than the window, and the FPGA cuts the
    // requested size out of that. Both lists have to come from the same w and h.
    l.Append(SensorWindowRows(0x303C, x, x >> 8, w + 48, y, h + 48).triples());
    l.Append(FpgaWindowRows(kFull, w, h, x, y).triples());
  } else if (mode == 1) {
    // The sensor keeps its binned readout and the FPGA does all the cropping, so x and y go into
    // the FPGA starts here. Modes other than 0 and 1 yield an empty list.
    l.Append(FpgaWindowRows(kBinned, w, h, x, y).triples());
  }
  return l;
}

uint32_t BlackLevelValue(int32_t level, bool deep) {
  return deep ? uint16_t(uint32_t(level) / 4) : uint32_t(level) * 4;
}

WindowRequest RoiWindow(const RoiRect& rect, uint8_t mode) {
  RoiRect r = rect;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    r = mode == 1 ? RoiRect{0, 0, int32_t(kFullWidth / 2), int32_t(kFullHeight / 2)}
                  : RoiRect{0, 0, int32_t(kFullWidth), int32_t(kFullHeight)};
  }
  // The full mode counts its offset from the right edge: a region from 992 to 1504 is 512 wide and
  // starts at 3840 - 1504 = 2336. The binned mode uses the left edge as it is.
  const int32_t x = mode == 0 ? int32_t(kFullWidth) - r.right : r.left;
  return {uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(x), uint16_t(r.top)};
}

int16_t Cm2807SensorTenths(uint16_t raw) {
  // The same thermometer as group 1's A8 board: -45 + 175 x raw / 65535 degrees.
  return A8TemperatureTenths(raw);
}

// ---- Driver --------------------------------------------------------------------------

namespace {

// Sources and bodies of the pair's own lists.
constexpr uint8_t kSrcReleaseWait = 1;   // the row lets the camera wait after the release table
// These ids share one switch with step_src::kDepth in Steps::Source, so a new one needs a value of
// its own.
constexpr uint8_t kSrcIspAfterStart = 2;  // the row ends its start-up with the ISP set-up
constexpr uint16_t kModeTableBody = 1;
constexpr uint16_t kIspBody = 2;

// Mode, stream gate and depth are put in a known state before any sensor row; WriteModeTable later
// writes the real mode to 0x0400.
constexpr ListTriple kStartHead[] = {{kTargetWait, kTargetWait, 10},
                                     {kTargetFpga, 0x0400, 0},
                                     {kTargetFpga, 0x0100, 0},
                                     {kTargetFpga, 0x0200, 0, step_src::kDepth},
                                     {kTargetWait, kTargetWait, 10}};

// Sensor start: a failure up to the standby release ends it; the hold and stream
// writes are not checked; the 0x1F0B write (and on CM2808 the ISP set-up) answers.
constexpr Step kStartSteps[] = {
    step::Triples(kStartHead),
    Cm2807I2cOrReturn(0x3000, 0x01),
    step::Triples(kCm2807PreTable),
    step::Body(kModeTableBody, OnFail::kIgnore),
    step::Triples(kCm2807MainTable),
    {.kind = StepKind::kTriples, .src = kSrcReleaseWait, .table = kReleaseTable, .fail = OnFail::kIgnore,
     .alt = kReleaseTableWaiting},
    step::When(kSrcReleaseWait, Cond::kZero, 0, 1),
    step::Wait(20),
    Cm2807I2cOrReturn(0x3002, 0x01),
    step::Write(0x0100, 0xFFFF, OnFail::kIgnore),
    step::Write(0xEE00, 1, OnFail::kIgnore),
    step::Write(0x0100, 0xFFFF, OnFail::kIgnore),
    step::Write(0x1F0B, 300, OnFail::kReturn),
    step::When(kSrcIspAfterStart, Cond::kNonZero, 0, 1),
    step::Body(kIspBody)};

}  // namespace

// Links the constant step table to one driver: Source answers the conditions and value lookups,
// Body runs the steps that need code.
class Cm2807Driver::Steps final : public StepHooks {
 public:
  explicit Steps(Cm2807Driver& d) : d_(d) {}
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.PlbIsHighDepth() ? 1 : 0;
      // One flag drives two steps: it selects the release table that contains the 20 ms wait and,
      // when zero, lets the host wait run instead, so the settling time is spent once.
      case kSrcReleaseWait: return d_.m_row.release_wait ? 1 : 0;
      case kSrcIspAfterStart: return d_.m_row.isp_after_start ? 1 : 0;
      default: return 0;
    }
  }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kModeTableBody:
        // WriteModeTable reports nothing, so this step succeeds whatever its writes return, in
        // line with the kIgnore on it in the table.
        d_.WriteModeTable();
        return S_OK;
      case kIspBody: {
        // Without a configuration the ISP set-up still runs, with raw off and an isp value of 0.
        const bool raw = d_.Cam::m_config != nullptr && d_.Cam::m_config->raw;
        const int32_t isp = d_.Cam::m_config != nullptr ? d_.Cam::m_config->isp : 0;
        return IspInit(d_.Port(), IspEnableValue(isp, raw), 4, 2);
      }
      default: return E_NOTIMPL;
    }
  }

 private:
  Cm2807Driver& d_;
};

// The base takes row.frame rather than m_row.frame because bases are constructed before members,
// when m_row does not exist yet.
Cm2807Driver::Cm2807Driver(const Cm2807Row& row, const ModelRecord* model, Implcfg* config,
                           const std::string& path)
    : Cm2807Base<Cm2807Driver>(row.frame, model, config, path),
      PlUsb<Cm2807Driver>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
}

Cm2807Driver::~Cm2807Driver() = default;

HRESULT Cm2807Driver::SendPairs(const HwList& list) {
  std::vector<uint16_t> pairs;
  // Only register and value survive; the target is dropped. Use this for FPGA lists such as the
  // sequencer's, and Send for lists that hold sensor rows. The count passed on is in 16-bit words,
  // two per row, so eight rows give 16.
  for (const HwTriple& t : list.triples()) pairs.insert(pairs.end(), {t.reg, t.value});
  return WriteRegisterList(this, pairs.data(), uint32_t(pairs.size()));
}

// ---- Open and frames -----------------------------------------------------------------

HRESULT Cm2807Driver::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, *m_row.frame.open, m_row.frame.chip_id, out);
  if (FAILED(hr)) return hr;
  // Stored only after a successful open, so a failed one leaves the earlier values in place.
  m_version = out.version;
  m_variant = out.variant;
  return hr;
}

uint32_t Cm2807Driver::GetCaps() {
  uint32_t caps = CUsb::GetCaps() | m_row.frame.caps;
  // For CM2808 the extra bits are zero, so the version makes no difference to its answer.
  if (m_version >= kVersionCapsBit) caps |= m_row.caps_new_fpga;
  return caps;
}

// ---- Start and stop ------------------------------------------------------------------

HRESULT Cm2807Driver::StartCamera(uint8_t resolution) {
  // Comes first because everything after it, including WriteModeTable, takes the mode from
  // m_resolution and not from the argument.
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT Cm2807Driver::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, std::span<const Step>(kStartSteps));
}

void Cm2807Driver::WriteModeTable() {
  // A start always returns to the mode's full window, so a region set earlier has to be applied
  // again afterwards. A mode other than 0 or 1 gets neither sensor rows nor a window, only the
  // write to 0x0400.
  const uint8_t mode = m_resolution;
  if (mode == 0) (void)Send(HwList().Append(kModeFull2807));
  if (mode == 1) (void)Send(HwList().Append(kModeBinned2807));
  (void)WriteRegister(this, 0x0400, mode);
  if (mode == 0) SetSensorWindow(kFullWidth, kFullHeight, 0, 0);
  if (mode == 1) SetSensorWindow(kFullWidth / 2, kFullHeight / 2, 0, 0);
}

HRESULT Cm2807Driver::StopCamera() {
  NoStepHooks hooks;
  return RunSteps(*this, hooks, std::span<const Step>(kCm2807StopSteps));
}

// ---- Exposure, gain, bandwidth ---------------------------------------------------------

HRESULT Cm2807Driver::SetExpoTimeInternal(uint32_t time) {
  const ExposureResult r = Cm2807Exposure(Snapshot(), time);
  OSTREL_TRACE_VERBOSE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal",
                       r.rate_frame, m_precise, m_line_length.load(std::memory_order_relaxed));
  return Send(r.list);
}

void Cm2807Driver::SetHighBitDepth(bool deep) {
  (void)Pause(1);
  (void)WriteRegister(this, 0xB200, 1);
  // The stream reset happens while the camera is paused and 0xB200 is 1. Depth and bandwidth
  // follow inside the same bracket, because line length and ring size both depend on the depth;
  // 0xB200 drops and the pause ends only after them.
  win::SleepMs(1);
  (void)Port().StreamReset();
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0xB200, 0);
  (void)Pause(0);
}

HRESULT Cm2807Driver::ConfigDdrFrames(uint32_t width, uint32_t height) {
  const Cm2807Ring r = Cm2807RingOf(width, height, PlbIsHighDepth(), m_realtime_on != 0, m_version);
  // Holds the computed depth even in real-time mode, when the register itself is given 0.
  m_ring_count = r.ring.depth;
  (void)Send(r.bulk);
  HRESULT hr = S_OK;
  for (const HwTriple& t : r.packing.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

// ---- Region ----------------------------------------------------------------------------

void Cm2807Driver::SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The window and the frame memory are programmed together: slot size and packing are derived
  // from w and h, so changing one without the other would leave the layout sized for a different
  // frame.
  m_window_width = w;
  m_window_height = h;
  (void)Send(Cm2807WindowList(m_resolution, w, h, x, y));
  (void)ConfigDdrFrames(w, h);
}

// ---- Sensor controls -------------------------------------------------------------------

HRESULT Cm2807Driver::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  // Older versions and variant 1 use the board thermometer; the rest read the sensor's through
  // 0x1F09. Both paths answer in tenths of a degree, 25.5 degrees being 255.
  if (m_version < kVersionSensorThermometer || m_variant == 1) {
    const float celsius = ReadBoardTemperature();
    // A reading this far below absolute zero is the failure mark, not a temperature; the caller's
    // value is left untouched, as it is on a failed register read.
    if (celsius <= -2730.0f) return E_FAIL;
    *temperature = int16_t(celsius * 10.0f);
    return S_OK;
  }
  uint16_t raw = 0;
  const HRESULT hr = ReadRegister(this, 0x1F09, &raw);
  if (FAILED(hr)) return hr;
  *temperature = Cm2807SensorTenths(raw);
  return S_OK;
}

HRESULT Cm2807Driver::SetBitRange(int32_t value) {
  if (!m_row.bit_range) return CSonyCmos::SetBitRange(value);
  // Only the low byte is kept, so 300 would be written as 44.
  return WriteRegister(this, 0x5900, uint16_t(value & 0xFF));
}

// ---- Sequencer -------------------------------------------------------------------------

HRESULT Cm2807Driver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  // Leaving the sequencer runs the exposure procedure again; its outcome does not change the
  // answer. SetTriggerMode does the same on its way back to free running.
  if (mode == 0) (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT Cm2807Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendPairs(Cm2807SequencerEntry(Snapshot(), step, time).list);
}

HRESULT Cm2807Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  const HRESULT hr = WriteRegister(this, 0xEC52, uint16_t(step));
  // Stops here on failure, since the gain would otherwise land in whichever entry was selected
  // before.
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0xEC43, GainCodeOf(ThirdDbGainAt(PlbGetCG() != 0), gain));
}

// ---- Streaming and trigger -------------------------------------------------------------

HRESULT SoftwarePulse(CUsb& usb) {
  // A low, high, low pulse sent as one list, so no other write falls between the edges. The length
  // is given in bytes, 12 here, unlike the word count in SendPairs.
  const uint16_t pairs[] = {0xEC0A, 0, 0xEC0A, 1, 0xEC0A, 0};
  return bWriteRegBulk(&usb, sizeof(pairs), pairs);
}

void Cm2807Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  win::SleepMs(10);
  // The new mode is read from m_trigger_mode, so the caller stores it before calling; the argument
  // is not used.
  switch (m_trigger_mode.load(std::memory_order_relaxed)) {
    case 0:
      // Back to free running: the frame memory is flushed, then the gate at 0x0100 opened, then
      // the trigger switched off, each step only if the one before succeeded. 0xEC29 and the
      // sequencer mode are cleared either way.
      if (SUCCEEDED(DdrFlush()) && SUCCEEDED(WriteRegister(this, 0x0100, 0xFFFF)))
        (void)WriteRegister(this, 0xEC00, 0);
      (void)WriteRegister(this, 0xEC29, 0);
      if (SUCCEEDED(WriteRegister(this, 0xEC50, 0))) (void)CallExpoProcBoth();
      break;
    case 1:
      (void)TriggerEnableBody(*this, true);
      (void)SetTriggerSource(kSoftwareSource);
      break;
    case 2:
      (void)TriggerEnableBody(*this, true);
      (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load() != 0 ? 1 : 0);
      // This mode leaves the trigger source as it was, whereas mode 1 selects the software source.
      break;
    default:
      // An unknown mode changes no trigger register, but the flush and the end of the pause below
      // still run, so the stream is not left held.
      break;
  }
  (void)DdrFlush();
  (void)Pause(0);
  win::SleepMs(10);
}

}  // namespace ostrel::models::group2
