/*
 * Drives one camera model by turning exposure, gain, region, depth and trigger settings into
 * register lists for the FPGA and, through ports 0x1002 to 0x1005, the sensor. Free functions do
 * the arithmetic and build the lists from their arguments alone; the driver class gathers its
 * state, calls them and sends the result. The window size, line length and shortest frame are
 * shared state: a window change stores the size, the bandwidth step derives the other two from it,
 * and exposure and frame-rate bounds then count with them. Region and depth changes therefore end
 * with the bandwidth step.
 */
#include "models/common/model_1457.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/io_family_timing.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "models/frame/step_list.h"
#include "models/common/step_chain.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

namespace {

// In rows for ports 0x1002 to 0x1005 the value packs a sensor address in its high byte and the
// data in its low byte: 0x0701 on 0x1002 writes 0x01 to address 0x07 of page 2.
constexpr HwTriple R(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
// A wait row carries the wait marker as both target and register, and its value is the time in
// milliseconds.
constexpr HwTriple Pause5() { return {kTargetWait, kTargetWait, 5}; }

// ---- Start tables ---------------------------------------------------------------------

// Table A: the sensor's set-up on pages 2 to 5, then 5 ms.
constexpr HwTriple kTableA[] = {
    R(0x1002, 0x1100), R(0x1002, 0x1B00), R(0x1002, 0x3708), R(0x1002, 0x3800), R(0x1002, 0x3900),
    R(0x1002, 0xAD49), R(0x1002, 0xAF54), R(0x1002, 0xB033), R(0x1002, 0xB30A), R(0x1002, 0xC430),
    R(0x1003, 0x0303), R(0x1003, 0x0408), R(0x1003, 0x0710), R(0x1003, 0x0F01), R(0x1004, 0xE506),
    R(0x1004, 0xE600), R(0x1004, 0xE71F), R(0x1004, 0xE800), R(0x1004, 0xE900), R(0x1004, 0xEA00),
    R(0x1004, 0xEB00), R(0x1004, 0xEC00), R(0x1004, 0xEE00), R(0x1004, 0xF202), R(0x1004, 0xF400),
    R(0x1004, 0xF500), R(0x1004, 0xF600), R(0x1004, 0xF700), R(0x1004, 0xF800), R(0x1004, 0xFC02),
    R(0x1005, 0x1011), R(0x1005, 0x3881), R(0x1005, 0x3D00), R(0x1005, 0x6200), R(0x1005, 0x6B02),
    R(0x1005, 0x6E11), R(0x1005, 0xB4FE), R(0x1005, 0xB506), R(0x1005, 0xB900), Pause5()};
// The count includes the closing pause, so a row lost or doubled while editing the table stops the
// build.
static_assert(std::size(kTableA) == 40);

// Table B: the sensor's timing set-up, then 5 ms.
constexpr HwTriple kTableB[] = {
    R(0x1003, 0x0C01), R(0x1005, 0xBE21), R(0x1005, 0xBF21), R(0x1005, 0xC02C), R(0x1005, 0xC12C),
    R(0x1005, 0xC221), R(0x1005, 0xC32C), R(0x1005, 0xC420), R(0x1005, 0xC500), R(0x1003, 0x1C1E),
    R(0x1003, 0x1D15), R(0x1003, 0x1E72), R(0x1003, 0x1F00), R(0x1003, 0x205C), R(0x1003, 0x2100),
    R(0x1003, 0x2272), R(0x1003, 0x2300), R(0x1003, 0x24C7), R(0x1003, 0x2501), R(0x1003, 0x2D00),
    R(0x1003, 0x2E01), R(0x1003, 0x2F15), R(0x1003, 0x3110), R(0x1003, 0x3200), R(0x1003, 0x3372),
    R(0x1003, 0x3400), R(0x1003, 0x3738), R(0x1003, 0x3800), R(0x1003, 0x3900), R(0x1003, 0x3A00),
    R(0x1003, 0x3D00), R(0x1003, 0x4000), R(0x1004, 0x2089), R(0x1004, 0x2100), R(0x1004, 0x2254),
    R(0x1004, 0x2300), R(0x1004, 0x268D), R(0x1004, 0x2700), R(0x1004, 0xA914), R(0x1004, 0xAA00),
    R(0x1004, 0xB30A), R(0x1004, 0xB400), R(0x1005, 0xD610), R(0x1005, 0xD70F), R(0x1005, 0xD80E),
    R(0x1005, 0xD90C), R(0x1005, 0xDA06), Pause5()};
static_assert(std::size(kTableB) == 48);

// The hold on, clock and black-level defaults; not answered.
constexpr HwTriple kSetUp[] = {R(0x1002, 0x0701), R(0x1002, 0x0400), R(0x1002, 0x5902), R(0x1002, 0x6606),
                               R(0x1002, 0x1B1E), R(0x1002, 0x1500), R(0x1002, 0x1600)};

// Table C: hold off, standby, 5 ms, run, 25 ms, the stream free-running; not answered.
constexpr HwTriple kTableC[] = {R(0x1002, 0x0700), R(0x1002, 0x0006), Pause5(), R(0x1002, 0x0000),
                                {kTargetWait, kTargetWait, 25}, R(0x0100, 0xFFFF)};

constexpr uint16_t kStream = 0x0100;     // 0xFFFF free-running, 0 stopped, 2 triggered
constexpr uint16_t kLineLength = 0x0700;

// Lets a sequence run to its end and still answer its earliest failure: the next step has already
// run when its result is passed in here.
HRESULT FirstFailure(HRESULT first, HRESULT next) { return FAILED(first) ? first : next; }

}  // namespace

const Row1457 kCModel1457{.frame = RequireFrameRow("CModel1457")};

// Both spans view tables with static storage, so a caller may keep them.
std::span<const HwTriple> StartTableA1457() { return kTableA; }
std::span<const HwTriple> StartTableB1457() { return kTableB; }

// ---- Shared conversion and bounds -------------------------------------------------------

int64_t ExpoTimeToLines1(uint32_t time_us, uint32_t line_length, uint8_t resolution, bool deep) {
  // Without a line length there is nothing to divide by; the 0 becomes one line in ExposureLines1.
  if (line_length == 0) return 0;
  // Fixed clocks taken off the exposure before it is divided into lines; the binned value is the
  // same in both depths.
  const double offset = resolution != 0 ? 142.0 : deep ? 151.0 : 235.0;
  // The cast cuts toward zero. In 8 bits at full resolution, 2535 clocks with a line of 230 give
  // (2535 - 235) / 230 = 10 lines; an exposure shorter than the offset gives 0 or a negative
  // count.
  return int64_t((double(time_us) * kClock1457 - offset) / double(line_length));
}

// Brings the signed count into 1 to 0xFFFFFFFF, so a very short exposure still gets one line and a
// huge one does not wrap in 32 bits.
uint32_t ExposureLines1(uint32_t time_us, uint32_t line_length, uint8_t resolution, bool deep) {
  const int64_t lines = ExpoTimeToLines1(time_us, line_length, resolution, deep);
  if (lines < 1) return 1;
  return lines > int64_t(0xFFFFFFFFu) ? 0xFFFFFFFFu : uint32_t(lines);
}

// Takes the current line length, so this bound moves with the bandwidth setting.
uint32_t MaxPrecise1457(uint32_t min_frame, uint32_t line_length) {
  return MaxPreciseOf(kPreciseNumerator1457, min_frame, line_length);
}

// Counts with the base line instead of the current one, so the lower bound stays put when the
// bandwidth percentage changes.
uint32_t MinPrecise1457(uint32_t base_line) { return MinPreciseOf(kPreciseNumerator1457, base_line, 131070); }

// ---- Arithmetic -------------------------------------------------------------------------

Exposure1457 ExposureOf1457(const ExposureInputs1457& in) {
  // The exposure is worked out twice: in clocks for the FPGA and in lines for the sensor's
  // shutter. The frame length used from here on is the one CountBackLines returns, not the precise
  // frame length passed into it.
  Exposure1457 e;
  e.clocks = SplitTicks(TicksOf(double(in.time_us), kClock1457)).value;
  const uint32_t lines = ExposureLines1(in.time_us, in.line_length, in.resolution, in.deep);
  const uint32_t vmax = uncooled_a::PreciseFrameLines(kClock1457, in.line_length, in.precise, in.min_frame);
  const uncooled_a::ShutterTiming s = uncooled_a::CountBackLines(lines, vmax, 8, 7);
  e.lines = s.lines;
  e.frame = s.frame;
  e.shutter = s.shutter;
  // Widened before multiplying, since the product can pass 32 bits. A line of 230 and a frame of
  // 2128 give 230 x 6656 = 1,530,880 ticks; an exposure of 1,000,000 clocks leaves a readout of
  // 530,880, and one longer than the ticks leaves 0 instead of wrapping below zero.
  const uint64_t frame_ticks = uint64_t(in.line_length) * (uint64_t(e.frame) + 4528);
  e.readout = frame_ticks > e.clocks ? frame_ticks - e.clocks : 0;
  return e;
}

// The shutter is spread over three sensor registers, so they are written between hold on and hold
// off and take effect as one value. The sensor gets 17 bits: 0x12345 goes out as 0x45, 0x23 and 1.
// The FPGA receives the same shutter in two 16-bit words, along with the frame, the exposure
// clocks and the 48-bit readout time in three words.
HwList ExposureList1457(const Exposure1457& e) {
  const TickWords clocks = SplitTicks(e.clocks);
  const TickWords readout = SplitTicks(e.readout, TickWidth::k48);
  HwList l;
  uncooled_a::Page(l, 2, 0x07, 0x01);
  uncooled_a::Page(l, 2, 0x34, e.shutter);
  uncooled_a::Page(l, 2, 0x35, e.shutter >> 8);
  uncooled_a::Page(l, 2, 0x36, (e.shutter >> 16) & 1);
  uncooled_a::Page(l, 2, 0x07, 0x00);
  l.Fpga(0x0500, e.frame >> 16).Fpga(0x0600, e.frame & 0xFFFF);
  l.Fpga(0xEC06, clocks.high).Fpga(0xEC10, clocks.low);
  l.Fpga(0xEC30, e.shutter & 0xFFFF).Fpga(0xEC31, e.shutter >> 16);
  return l.Fpga(0xEC24, readout.top).Fpga(0xEC0C, readout.high).Fpga(0xEC25, readout.low);
}

// The step number goes first because the registers after it are those of the selected step. The
// start is the shutter line converted to clocks: a shutter of 100 at a line of 230 gives 23,000.
// These are FPGA registers throughout, so no sensor hold is needed.
HwList SequencerExposureList1457(uint32_t step, const Exposure1457& e, uint32_t line_length) {
  const TickWords clocks = SplitTicks(e.clocks);
  const TickWords start = SplitTicks(uint64_t(line_length) * e.shutter);
  HwList l;
  l.Fpga(0xEC52, step).Fpga(0xEC44, clocks.high).Fpga(0xEC46, clocks.low);
  l.Fpga(0xEC47, (e.shutter >> 16) & 1).Fpga(0xEC48, e.shutter & 0xFFFF);
  l.Fpga(0xEC49, e.frame >> 16).Fpga(0xEC4A, e.frame & 0xFFFF);
  return l.Fpga(0xEC40, start.high).Fpga(0xEC41, start.low);
}

// The caller chooses the sensor address used as the hold. The two code bytes are written inside
// it, so the sensor never runs with the low byte of one gain and the high byte of another.
HwList GainList1457(uint32_t gain_percent, uint8_t hold) {
  const uint16_t code = GainCodeOf(kTenthDb0142Gain, gain_percent);
  HwList l;
  uncooled_a::Page(l, 2, hold, 0x01);
  uncooled_a::Page(l, 2, 0x1F, code & 0xFF);
  uncooled_a::Page(l, 2, 0x20, code >> 8);
  return uncooled_a::Page(l, 2, hold, 0x00);
}

// On USB 2 a deep line takes twice as long as an 8-bit one: 4800 against 2400 at full resolution,
// 1160 against 580 binned. On USB 3 the binned line is 205 in both depths.
uint32_t BaseLine1457(bool usb3, uint8_t resolution, bool deep) {
  if (usb3) return resolution != 0 ? 205 : deep ? 430 : 230;
  const uint32_t base = resolution != 0 ? 580 : 2400;
  return deep ? base * 2 : base;
}

// At full resolution the shortest frame follows the region, so 2048 rows need 2128 lines and a
// smaller region can run faster. Binned it is constant, because the sensor still reads all its
// rows whatever the region.
uint32_t MinFrame1457(uint8_t resolution, uint32_t window_height) {
  return resolution != 0 ? 2200 : window_height + 80;
}

// Depth changes the sensor rows at full resolution only; the binned rows are the same in both
// depths.
HwList ReadoutModeList1457(uint8_t resolution, bool deep, uint16_t mode_register) {
  HwList l;
  if (resolution != 0) {
    l.Fpga(mode_register, 0x0001).Fpga(0x1002, 0x0D05).Fpga(0x1002, 0x5902).Fpga(0x1002, 0x0E23);
    return l.Fpga(0x1002, 0x0F02).Fpga(0x1002, 0x1001).Fpga(0x1003, 0x0130);
  }
  l.Fpga(mode_register, 0x0000).Fpga(0x1002, deep ? 0x0D02 : 0x0D00).Fpga(0x1002, deep ? 0x5902 : 0x5900);
  return l.Fpga(0x1002, 0x0E00).Fpga(0x1002, 0x0F02).Fpga(0x1002, 0x1000).Fpga(0x1003, 0x0130);
}

HwList& SensorCropRows1457(HwList& l, uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  uncooled_a::Page(l, 3, 0xA5, 0x01);
  uncooled_a::Page(l, 3, 0xA4, 0x01);
  // Writes a 16-bit value low byte first over two neighbouring addresses: a width of 1024 becomes
  // 1058 (0x0422), so 0x22 goes to 0x9E and 0x04 to 0x9F.
  const auto split = [&l](uint8_t address, uint32_t v) {
    uncooled_a::Page(l, 3, address, v & 0xFF);
    uncooled_a::Page(l, 3, uint8_t(address + 1), (v >> 8) & 0xFF);
  };
  const bool full = resolution == 0;
  // Binned, the sensor's origin stays at 0 and the region is cut out later by the FPGA.
  split(0x9C, full ? x : 0);
  split(0xA0, full ? y : 0);
  split(0x9E, full ? w + 34 : 0x0C20);  // binned the whole sensor: 3072 + 32 columns, 2048 + 16 rows
  split(0xA2, full ? h + 16 : 0x0810);
  return l;
}

HwList SensorWindowList1457(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  HwList l;
  SensorCropRows1457(l, resolution, w, h, x, y);
  // The sensor has already applied the position here, so the FPGA's own offsets are constant.
  // Binned, the sensor sends everything and the FPGA offsets carry the position: x = 16, y = 100
  // give (16 + 8) / 4 = 6 and 109. Widths and columns count in units of four pixels.
  if (resolution == 0) return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, 3).Fpga(0x0B00, 19);
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, (x + 8) / 4).Fpga(0x0B00, y + 9);
}

DdrFrames1457 ConfigDdrFrames1457(uint32_t w, uint32_t h, bool deep, bool realtime) {
  const uint64_t bytes = uint64_t(w) * h * (deep ? 2 : 1);
  const RingLayout ring = FrameRing(bytes);
  DdrFrames1457 d;
  // The count keeps the real ring depth even in realtime, where the register is given 0.
  d.count = ring.depth;
  d.ring.Fpga(0xB600, realtime ? 0 : ring.depth)
      .Fpga(0xB800, ring.slot_bytes & 0xFFF8)
      .Fpga(0xBA00, ring.slot_bytes >> 16)
      .Fpga(0xBC00, ring.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, ring.ring_bytes >> 16);
  // Transfer units are 8 bytes deep and 16 bytes otherwise, plus 4. For 3072 x 2048 in 8 bits that
  // is 6,291,456 / 16 + 4 = 393,220 units, sent as the remainder 4 in the high byte (0x0400), 6144
  // blocks of 64, and 0 for the upper word.
  const uint64_t units = (deep ? bytes / 8 : bytes / 16) + 4;
  d.transfer = {{{0x5A00, uint16_t((units % 64) << 8)},
                 {0x5C00, uint16_t(units / 64)},
                 {0x5E00, uint16_t((units / 64) >> 16)}}};
  return d;
}

RoiRect AlignRoi1457(const RoiRect& rect, uint8_t resolution) {
  // Binned coordinates refer to the half-size frame, so the limits are halved too.
  const bool binned = resolution != 0;
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32, .snap_only = binned},
                     int32_t(binned ? kWidth1457 / 2 : kWidth1457), int32_t(binned ? kHeight1457 / 2 : kHeight1457));
}

Window1457 RoiWindow1457(const RoiRect& rect, uint8_t resolution) {
  const bool binned = resolution != 0;
  const uint32_t width = binned ? kWidth1457 / 2 : kWidth1457;
  const uint32_t height = binned ? kHeight1457 / 2 : kHeight1457;
  const RoiRect g = RegionOrFrame(rect, width, height);
  // At full resolution columns count from the right edge: on a 3072-column frame, a region from 0
  // to 1024 starts at 2048. Binned columns and all rows keep the position given.
  const uint32_t x = binned ? uint32_t(g.left) : kWidth1457 - uint32_t(g.right);
  return {uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), x, uint32_t(g.top)};
}

// The level is sent as 12 bits, address in the high byte of each word. An 8-bit level is first
// scaled by 16: 5 becomes 0x050 and goes out as 0x1550 and 0x1600. A deep level of 300 (0x12C)
// goes out as 0x152C and 0x1601. Bits above the twelfth are dropped.
std::array<uint16_t, 2> BlackLevelWords1457(uint32_t level, bool deep) {
  uint16_t v = uint16_t(level);
  if (!deep) v = uint16_t(v << 4);
  return {uint16_t(0x1500 + (v & 0xFF)), uint16_t(0x1600 + ((v >> 8) & 0x0F))};
}

// ---- Driver -------------------------------------------------------------------------------

CModel1457::CModel1457(const Row1457& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel1457>(row.frame, model, config, path) {
  m_device = &Port();
  m_clock_factor = kIoLine1457.ticks_per_us;
  // The software source is the starting value; a start in trigger mode sends whatever source is
  // stored by then.
  m_trigger_source = kIoLine1457.software_source;
}

CModel1457::~CModel1457() = default;

uint32_t CModel1457::GetCaps() { return CUsb::GetCaps() | (m_version >= 0x0500 ? kCapsFpga0500 : 0); }

// Reads the settings once per calculation, so the arithmetic, the log line and the list built from
// them agree even if another thread changes the line length meanwhile.
ExposureInputs1457 CModel1457::Inputs(uint32_t time) const {
  return {.time_us = time,
          .line_length = line_length(),
          .precise = m_precise,
          .min_frame = min_frame(),
          .resolution = index(),
          .deep = PlbIsHighDepth()};
}

// ---- Start, stop ----------------------------------------------------------------------------

HRESULT CModel1457::InitSensor() {
  // The depth comes from the current pixel format, which has to be set before the start.
  HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x1002, 0x0006);
  // A refused table A or B ends the start here, before the readout mode is written and the stream
  // is set running.
  if (FAILED(hr = Send(HwList().Append(kTableA)))) return hr;
  if (FAILED(hr = Send(HwList().Append(kTableB)))) return hr;
  (void)Send(HwList().Append(kSetUp));
  // Also puts the window back to the whole frame and sizes the frame memory for it, so a region
  // set earlier does not survive this call.
  WriteReadoutMode();
  (void)DdrFlush();
  (void)Send(HwList().Append(kTableC));
  if (FAILED(hr = onboard_isp::IspInitByRule(Port(), Cam::m_config, {.bayer = 4, .demosaic = 2}))) return hr;
  if (FAILED(hr = WriteRegister(this, 0xEE00, 1))) return hr;
  // Table C has just left the stream free-running, so a start in trigger mode must switch it over
  // and send the stored source again.
  if (Trigger()) {
    if (FAILED(hr = SetTriggerSync(1))) return hr;
    if (FAILED(hr = CIoUsb::SetTriggerSource(m_trigger_source))) return hr;
    win::SleepMs(5);
    if (FAILED(hr = DdrFlush())) return hr;
  }
  return S_OK;
}

void CModel1457::ShutdownCamera() {
  // The stop steps come from the form named in the model's frame row; their result is dropped, as
  // the function has nothing to answer with.
  NoStepHooks none;
  (void)RunSteps(*this, none, StopForm(m_frame.stop_form));
}

void CModel1457::WriteReadoutMode() {
  const uint8_t i = index();
  (void)Send(ReadoutModeList1457(i, PlbIsHighDepth()));
  if (i != 0) {
    WriteSensorWindow(kWidth1457 / 2, kHeight1457 / 2, 0, 0);
  } else {
    WriteSensorWindow(kWidth1457, kHeight1457, 0, 0);
  }
}

// ---- Window, frame memory, bandwidth, depth -----------------------------------------------

void CModel1457::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored before anything is sent, because the frame memory set-up below reads the size back, and
  // later bandwidth steps do too. The 16-bit mask matches the one in the window list, so the
  // stored and sent sizes agree.
  m_window_w.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  (void)Send(SensorWindowList1457(index(), w, h, x, y));
  (void)ConfigDdrFrames(window_width(), window_height());
}

HRESULT CModel1457::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const DdrFrames1457 d = ConfigDdrFrames1457(w, h, PlbIsHighDepth(), m_realtime != 0);
  m_ring_count = d.count;
  (void)Send(d.ring);
  HRESULT result = S_OK;
  // Each transfer register is written even after one has failed, and the first failure is the one
  // answered. The ring list's own result does not count.
  for (const auto& [reg, value] : d.transfer) result = FirstFailure(result, WriteRegister(this, reg, value));
  return result;
}

// The first failed write is answered (the line length is still written and stored, so
// the next exposure counts with the line the camera has).
HRESULT CModel1457::SetBandwidth(uint8_t percent, bool apply) {
  const uint8_t i = index();
  const bool deep = PlbIsHighDepth();
  // Comes from the stored window height, so a new window must be stored before this runs. At full
  // resolution 1024 rows give 1104 lines.
  m_min_frame.store(MinFrame1457(i, window_height()), std::memory_order_relaxed);
  HRESULT hr = ConfigDdrFrames(window_width(), window_height());
  const uint32_t base = BaseLine1457(Usb3(), i, deep);
  m_base_line.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  hr = FirstFailure(hr, WriteRegister(this, kLineLength, uint16_t(l)));
  // Runs the precise step again with its current value, now that the line length and shortest
  // frame it depends on have changed.
  if (apply) (void)SetPrecise(m_precise);
  return hr;
}

// At the full frame a depth change runs the start-up again; binned only the depth word.
void CModel1457::SetHighBitDepth(bool /*deep*/) {
  // The argument is ignored and the pixel format decides, so the format must be changed before
  // this call. Binned, the readout rows do not depend on depth, which is why the depth word is
  // enough there. The bandwidth step afterwards picks the line length and transfer size for the
  // new depth.
  if (index() == 0) {
    (void)InitSensor();
  } else {
    (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  }
  (void)DdrFlush();
  (void)SetBandwidth(m_bandwidth, true);
}

RoiRect CModel1457::AlignRoi(const RoiRect& rect) { return AlignRoi1457(rect, index()); }

void CModel1457::WriteRoiRegisters(const RoiRect& rect) {
  // The window goes first because the bandwidth step that follows derives the shortest frame from
  // its height.
  const Window1457 w = RoiWindow1457(rect, index());
  WriteSensorWindow(w.w, w.h, w.x, w.y);
  (void)SetBandwidth(m_bandwidth, true);
}

HRESULT CModel1457::SetBlackLevel(int32_t level) {
  const std::array<uint16_t, 2> words = BlackLevelWords1457(uint32_t(level), PlbIsHighDepth());
  const HRESULT hr = WriteRegister(this, 0x1002, words[0]);
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0x1002, words[1]);
}

// ---- Exposure, gain, frame-rate bounds -------------------------------------------------------

HRESULT CModel1457::SetExpoTimeInternal(uint32_t time) {
  const ExposureInputs1457 in = Inputs(time);
  const Exposure1457 e = ExposureOf1457(in);
  // The logged vmax is the precise frame length before the shutter is counted back, so it can
  // differ from the frame length sent.
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal",
               uncooled_a::PreciseFrameLines(kClock1457, in.line_length, in.precise, in.min_frame), in.precise,
               in.line_length);
  return Send(ExposureList1457(e));
}

HRESULT CModel1457::SetExpoGainInternal(uint16_t gain) { return Send(GainList1457(gain)); }

uint32_t CModel1457::GetMaxFrameRate() { return MaxPrecise1457(min_frame(), line_length()); }

uint32_t CModel1457::GetMinFrameRate() { return MinPrecise1457(base_line()); }

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CModel1457::SetTriggerSync(uint8_t on) {
  StepChain c;
  if (on != 0) {
    // The stream is stopped before the flush, so no free-running frame can enter the emptied
    // memory. Trigger mode is cleared and is set only once the stream is in its triggered state.
    c.Then([&] { return WriteRegister(this, kStream, 0); })
        .Then([&] { return DdrFlush(); })
        .Then([&] { return WriteRegister(this, kIoLine1457.trigger_mode, 0); })
        .Then([&] { return WriteRegister(this, kStream, 2); })
        .Then([&] { return WriteRegister(this, kIoLine1457.trigger_mode, on); });
  } else {
    // Leaving runs the other way round: the stream is set free-running before the trigger mode is
    // cleared.
    c.Then([&] { return DdrFlush(); })
        .Then([&] { return WriteRegister(this, kStream, 0xFFFF); })
        .Then([&] { return WriteRegister(this, kIoLine1457.trigger_mode, 0); });
  }
  return c.result();
}

// A cancelled count: free-running for a moment, then trigger mode again; the stream is
// never left paused, whichever step fails.
HRESULT CModel1457::IoLineRearm() {
  StepChain c;
  c.Then([&] { return Pause(1); })
      .Wait(10)
      .Then([&] { return SetTriggerSync(0); })
      .Wait(1)
      .Then([&] { return SetTriggerSync(1); })
      .Wait(1)
      .Then([&] { return DdrFlush(); })
      .Then([&] { return Pause(0); })
      .Wait(10);
  // A failed step can keep the chain from reaching its own resume, so the pause is lifted here;
  // the answer is still the step's failure.
  if (FAILED(c.result())) (void)Pause(0);
  return FAILED(c.result()) ? c.result() : S_OK;
}

HRESULT CModel1457::SoftwareTrigger(uint16_t count) {
  const HRESULT hr = TriggerFramesIoLine(*this, kIoLine1457, count);
  // Success codes other than S_OK are folded into S_OK; failures pass unchanged.
  return FAILED(hr) ? hr : S_OK;
}

void CModel1457::SetTriggerMode(uint8_t /*previous*/) {
  // The new mode is read from the member, so it must be stored before the call. Any value other
  // than 0, 1 or 2 just pauses, flushes and resumes.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  // Back to video: the mixed flag and the sequencer are cleared as well, so neither carries over
  // from the trigger mode just left.
  if (mode == 0) {
    (void)SetTriggerSync(0);
    (void)WriteRegister(this, kIoLine1457.mixed, 0);
    (void)SetSequencerNumber(0);
  } else if (mode == 1 || mode == 2) {
    EnterTriggerModeIoLine(*this, kIoLine1457, mode);
  }
  (void)DdrFlush();
  (void)Pause(0);
  win::SleepMs(10);
}

HRESULT CModel1457::SetSequencerNumber(uint32_t count) {
  // The count is cut to eight bits on its way to the register; 0 switches the sequencer off.
  const HRESULT hr = SetSequencerIoLine(*this, kIoLine1457, uint8_t(count));
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CModel1457::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  // Uses the same arithmetic as the ordinary exposure, so a step follows the current line length,
  // depth and precise setting at the time it is written.
  const ExposureInputs1457 in = Inputs(time);
  return Send(SequencerExposureList1457(step, ExposureOf1457(in), in.line_length));
}

HRESULT CModel1457::SetSequencerGain(uint32_t step, uint32_t gain) {
  // The step must be selected first; if that fails the gain is not sent, as it would land in
  // whichever step was selected before.
  const HRESULT hr = WriteRegister(this, kIoLine1457.sequencer_step, uint16_t(step));
  if (FAILED(hr)) return hr;
  // The sequencer takes the gain code plus one, so a code of 60 is written as 61, unlike the plain
  // code in GainList1457.
  return WriteRegister(this, kIoLine1457.step_gain, uint16_t(GainCodeOf(kTenthDb0142Gain, gain) + 1));
}

}  // namespace ostrel::models::uncooled_c
