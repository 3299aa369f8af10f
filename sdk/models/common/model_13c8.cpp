/*
 * Turns exposure time, window, line length and trigger mode into register writes for one USB
 * camera. Free functions compute values or build lists of register writes without any traffic, and
 * the CPid13C8 methods send those lists and keep the results. WriteWindow stores the window size,
 * SetBandwidth derives the minimum frame and line length from it, and SetExpoTimeInternal works
 * from all of these, so a change of window or depth has to run in that order. Register addresses
 * of the I/O block and output window come from the Row13c8, while the sensor's own bank addresses
 * are written out here.
 */
#include "models/common/model_13c8.h"

#include <algorithm>
#include <iterator>

#include "base/log/trace_log.h"
#include "models/frame/frame_math.h"
#include "models/common/io_family_timing.h"
#include "models/common/step_chain.h"
#include "models/common/model_1479.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

namespace {

// trunc(x) as an unsigned count: 0 below 0, saturated at 32 bits.
uint32_t Count13c8(double x) {
  // The negated test also sends NaN to 0. Both bounds are needed because converting a double
  // outside the range of uint32_t is undefined in C++.
  if (!(x > 0.0)) return 0;
  return x >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(x);
}

// t less the sensor's own offset; a shorter time counts as the offset itself.
uint32_t PastOffset13c8(uint32_t time_us) { return time_us > kOffsetUs13c8 ? time_us - kOffsetUs13c8 : 0; }

constexpr VersionedTrailer kTrailer13c8[] = {{0, TrailerFromEnd(68, 100.0)}};

// The chip-id poll at 0xFF00, the capability byte (request 0x10), the version word at
// 0xFE00, whose read answers the open.
inline constexpr uncooled_d::ServiceOpen kOpen13c8{0x287A, uncooled_d::kOpenFf00ByteFe00};

// The row stores the address of kOpen13c8.form, so that object has to stay at namespace scope and
// outlive every camera using the row.
constexpr FrameRow FrameRowFor13c8(const Row13c8& row, uint16_t pid, uint16_t twin) {
  return {.label = row.label,
          .subsystem = 39,
          .pids = {pid, twin},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = kIoClock13c8,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = kOpen13c8.chip_id,
          .open = &kOpen13c8.form,
          .trailer = kTrailer13c8,
          .start_form = kOwnForm,
          .stop_form = kOwnForm,
          .caps = kCaps13c8,
          .ring_bytes = kFrameMemoryBytes,
          .ring_margin = kRingMargin};
}

// Stands in for any Row13c8 whose frame pointer is null; see FrameRowOf.
constexpr FrameRow kFrame13c8 = FrameRowFor13c8(kRow13c8, 0x13C8, 0x13C9);

}  // namespace

std::span<const HwTriple> StartTableA13c8() { return kTableA13c8; }
std::span<const HwTriple> StartTableB13c8() { return kTableB13c8; }
std::span<const HwTriple> StartTableC13c8() { return kTableC13c8; }

// ---- Exposure ----------------------------------------------------------------------------

// The frame the frame rate asks for is kept inside the frame-length register's 20 bits,
// as a long exposure's is.
Exposure13c8 ExposureOf13c8(const ExposureInputs13c8& in) {
  // Lines and ticks both start from the time less 15 us, so 10000 us is worked out as 9985 us. A
  // time of 15 us or less gives 0 ticks but still one line.
  const uint32_t t = PastOffset13c8(in.time_us);
  Exposure13c8 e;
  // With a precise value or line length of 0 this is simply min_frame. The field keeps the
  // unclamped value, which SetExpoTimeInternal traces: precise 1 at line length 236 gives 3146186
  // lines, far past the register.
  e.rate_frame = uncooled_a::PreciseFrameLines(kSensorClock13c8, in.line_length, in.precise, in.min_frame);
  // The shutter is the line at which exposure begins, counted back from the frame end. For 10 ms
  // at line length 236: 9985 x 74.25 / 236 = 3141 lines, and in a frame of 10487 the shutter is
  // 10487 - 3141 = 7346. When the exposure does not fit, the frame grows to lines + 15 and the
  // shutter stays at 15: 314614 lines give frame 314629.
  const uncooled_a::ShutterTiming s =
      uncooled_a::CountBackLines(uncooled_a::RoundedLines(t, kSensorClock13c8, in.line_length),
                                 std::min(e.rate_frame, kMaxFrame13c8), kShutterMargin13c8);
  e.lines = s.lines;
  // The stretched frame can pass 20 bits again, so it is clamped a second time. At 4 s the 1258470
  // lines end up in a frame of 0xFFFFF with shutter 15.
  e.frame = std::min(s.frame, kMaxFrame13c8);
  e.shutter = s.shutter;
  e.ticks = uint32_t(SplitTicks(TicksOf(double(t), kIoClock13c8)).value);
  // Readout time of the window, independent of the frame length: 236 x 50 x (540 + 60) / 74.25 =
  // 95353 after truncation. Working in double keeps the product from wrapping at 32 bits.
  e.frame_ticks =
      Count13c8(double(in.line_length) * kIoClock13c8 * double(in.window_h + kReadoutExtra13c8) / kSensorClock13c8);
  return e;
}

// The six shutter and frame bytes sit between hold on and hold off so that the sensor does not run
// on a mix of old and new bytes. Shutter 7346 (0x1CB2) goes out as B2, 1C, 00. The third byte
// keeps just four bits, so values must already be within 0xFFFFF, as ExposureOf13c8 leaves them.
HwList ExposureList13c8(const Row13c8& row, const Exposure13c8& e) {
  HwList l;
  uncooled_a::Hold(l, true);
  uncooled_a::Page(l, 2, 0x8D, e.shutter & 0xFF);
  uncooled_a::Page(l, 2, 0x8E, (e.shutter >> 8) & 0xFF);
  uncooled_a::Page(l, 2, 0x8F, (e.shutter >> 16) & 0x0F);
  uncooled_a::Page(l, 2, 0x10, e.frame & 0xFF);
  uncooled_a::Page(l, 2, 0x11, (e.frame >> 8) & 0xFF);
  uncooled_a::Page(l, 2, 0x12, (e.frame >> 16) & 0x0F);
  uncooled_a::Hold(l, false);
  uncooled_a::AppendTicks(l, row.regs.exposure, e.ticks);
  l.Fpga(row.regs.offset, uint32_t(kOffsetUs13c8 * kIoClock13c8));
  return uncooled_a::AppendTicks(l, row.regs.frame_time, e.frame_ticks);
}

// For 10015 us the step gets 10000 x 50 = 500000 ticks, sent as 0x0007 and 0xA120 after the step
// number.
HwList SequencerExposureList13c8(const Row13c8& row, uint32_t step, uint32_t time_us) {
  return uncooled_a::SequencerExposureList(row.io, step, TicksOf(double(PastOffset13c8(time_us)), kIoClock13c8));
}

// ---- Line length -----------------------------------------------------------------------------

uint32_t LineLengthBase13c8(bool usb3, bool deep) { return LineLengthBase13c8(kRow13c8, usb3, deep); }

uint32_t LineLengthBase13c8(const Row13c8& row, bool usb3, bool deep) {
  return (usb3 ? row.usb3_base : row.usb2_base)[deep ? 1 : 0];
}

// Bits above the lower 16 are dropped, so the caller must pass at most 0xFFFF. 1498 (0x05DA) is
// sent as DA, then 05.
HwList LineLengthList13c8(uint32_t line_length) {
  HwList l;
  uncooled_a::Hold(l, true);
  uncooled_a::Page(l, 2, 0x14, line_length & 0xFF);
  uncooled_a::Page(l, 2, 0x15, (line_length >> 8) & 0xFF);
  return uncooled_a::Hold(l, false);
}

// ---- Window ---------------------------------------------------------------------------------

HwList WindowList13c8(const Row13c8& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The sensor reads a border around the picture, while the FPGA output gets the plain size. A 256
  // x 32 region programs 276 x 44 in the sensor and 64 (256 / 4) by 32 in the FPGA. The division
  // truncates, so the width should be a multiple of 4, which the 16-column grid ensures.
  const uint32_t cw = w + 20, ch = h + 12;
  HwList l;
  uncooled_a::Page(l, 5, 0x00, 0x03);
  uncooled_a::Page(l, 5, 0x10, x & 0xFF);
  uncooled_a::Page(l, 5, 0x11, (x >> 8) & 0x1F);
  uncooled_a::Page(l, 5, 0x12, y & 0xFF);
  uncooled_a::Page(l, 5, 0x13, (y >> 8) & 0x0F);
  uncooled_a::Page(l, 5, 0x14, cw & 0xFF);
  uncooled_a::Page(l, 5, 0x15, (cw >> 8) & 0x1F);
  uncooled_a::Page(l, 5, 0x16, ch & 0xFF);
  uncooled_a::Page(l, 5, 0x17, (ch >> 8) & 0x0F);
  const auto& out = row.regs.output;
  return l.Fpga(out[0], w / 4).Fpga(out[1], h).Fpga(out[2], 0).Fpga(out[3], 10);
}

// In the ring form, 720 x 540 in 8 bits counts 24304 units: 24304 / 64 = 379 goes in the second
// word and the remainder 48, shifted left by 8, gives 0x3000 in the first.
HwList PackingList13c8(const Row13c8& row, uint32_t w, uint32_t h, bool deep) {
  uint16_t first = 0, second = 0;
  if (row.packing == Packing13c8::kBlocks) {
    const LinePackingValues v = LinePacking(w, h, deep);
    first = v.word, second = v.rows;
  } else {
    const uncooled_d::FrameMemory1479 m = uncooled_d::FrameMemoryOf1479(w, h, deep, false);
    first = m.rest, second = m.blocks;
  }
  HwList l;
  return l.Fpga(row.regs.packing[0], first).Fpga(row.regs.packing[1], second);
}

// ---- Driver -------------------------------------------------------------------------------------

const FrameRow& FrameRowOf(const Row13c8& row) { return row.frame != nullptr ? *row.frame : kFrame13c8; }

// The base class is built before m_row is bound, so it gets its frame row from the parameter.
// m_row is a reference: the row must outlive the camera object.
CPid13C8::CPid13C8(const Row13c8& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid13C8>(FrameRowOf(row), model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kIoClock13c8;
  m_trigger_source = m_row.io.software_source;
}

CPid13C8::~CPid13C8() = default;

uint32_t CPid13C8::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

const OstrelResolution& CPid13C8::FullSize() const {
  const auto& res = Cam::m_model->info.res;
  const size_t index = size_t(m_resolution);
  // An index outside the table, including a negative one made huge by the cast, falls back to the
  // first resolution.
  return res[index < std::size(res) ? index : 0];
}

// ---- Start, stop --------------------------------------------------------------------------------

HRESULT CPid13C8::InitSensor() {
  const bool deep = PlbIsHighDepth();
  // The two depth settings run in opposite directions: register 0x0200 takes 1 for deep samples,
  // while the sensor words end in 1 for deep and 2 for 8 bits.
  const uint16_t d = deep ? 0 : 1;
  const OstrelResolution& r = FullSize();
  const bool words = !m_row.depth_in_tables;
  StepChain c;
  // Tables and window are written while the sensor is in standby; 0x0000 ends standby, and the run
  // word 0x0A00 follows after 25 ms. Tables A and C come from the row, but table B is the same for
  // every row. WriteWindow with the full size also resets the stored window and the frame memory,
  // so an earlier region does not survive a start.
  c.Then([&] { return WriteRegister(this, 0x1002, 0x0001); })
      .Then([&] { return WriteRegister(this, 0x0200, deep ? 1 : 0); })
      .Then([&] { return words ? WriteRegister(this, 0x1002, uint16_t(0x0C01 + d)) : S_OK; })
      .Then([&] { return words ? WriteRegister(this, 0x1002, uint16_t(0x1601 + d)) : S_OK; })
      .Then([&] { return SendBulkPairs(HwList().Append(m_row.table_a)); })
      .Wait(5)
      .Then([&] { return SendBulkPairs(HwList().Append(kTableB13c8)); })
      .Wait(10)
      .Then([&] { return SendBulkPairs(HwList().Append(m_row.table_c)); })
      .Then([&] { return WriteWindow(r.width, r.height, 0, 0); })
      .Then([&] { return WriteRegister(this, 0x1002, 0x0000); })
      .Wait(25)
      .Then([&] { return WriteRegister(this, 0x1002, 0x0A00); });
  return c.result();
}

// In a trigger mode the sensor enters it and one software pulse at a 100 us exposure
// clears the first frame before the ordinary exposure and the kept source return.
HRESULT CPid13C8::StartSensor() {
  if (Trigger()) {
    HRESULT hr = SwitchTrigger(1);
    if (FAILED(hr)) return hr;
    (void)WriteTriggerSource(m_row.io.software_source);
    (void)SetExpoTimeInternal(100);
    // The software source has to be selected before this pulse, since the kept source may be an
    // external line. Only a failed trigger switch or pulse aborts the start; the other steps here
    // are best effort.
    if (FAILED(hr = uncooled_a::SendSoftwarePulse(Port(), m_row.io, m_row.start_pulse))) return hr;
    (void)CallExpoProcBoth();
    (void)CIoUsb::SetTriggerSource(m_trigger_source);
    win::SleepMs(5);
  }
  (void)WriteRegister(this, 0xEE00, 1);
  return DdrFlush();
}

void CPid13C8::ShutdownCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
}

// ---- Window, frame memory, bandwidth, depth ----------------------------------------------------

HRESULT CPid13C8::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The size is stored before anything is sent, so the members hold the new window even when a
  // write fails.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  HRESULT hr = SendBulkPairs(WindowList13c8(m_row, w, h, x, y));
  if (FAILED(hr) || FAILED(hr = WriteFrameMemory(w, h))) return hr;
  return DdrFlush();
}

// The ring's list is answered; the packing words are not.
HRESULT CPid13C8::WriteFrameMemory(uint32_t w, uint32_t h) {
  const uncooled_d::FrameMemory1479 m =
      uncooled_d::FrameMemoryOf1479(w, h, PlbIsHighDepth(), m_realtime_on.load(std::memory_order_relaxed) != 0);
  // Kept so that SetRealtime can restore the period after realtime mode has zeroed it. For 720 x
  // 540 in 8 bits it is 512000000 / (388800 + 4096) - 1 = 1302.
  m_ring_period.store(m.ring.depth, std::memory_order_relaxed);
  const HRESULT hr = SendBulkPairs(m.table);
  if (FAILED(hr)) return hr;
  // The packing is built separately from the ring's list because its form and registers depend on
  // the row.
  const HwList packing = PackingList13c8(m_row, w, h, PlbIsHighDepth());
  for (const HwTriple& t : packing.triples()) {
    (void)WriteRegister(this, t.reg, t.value);
  }
  return S_OK;
}

HRESULT CPid13C8::SetBandwidth(uint8_t percent, bool apply) {
  const uint32_t h = window_height();
  // Must precede SetPrecise below, whose exposure update reads min_frame() and line_length(). The
  // full window gives 540 + 62 = 602 lines.
  m_min_frame.store(h + m_row.blank_lines, std::memory_order_relaxed);
  (void)WriteFrameMemory(window_width(), h);
  const uint32_t base = LineLengthBase13c8(m_row, Usb3(), PlbIsHighDepth());
  m_reference_line.store(base, std::memory_order_relaxed);
  // The percentage lengthens the line: base 235 becomes 236 at 100 % and 470 at 50 %. The unscaled
  // base is kept apart for GetMinFrameRate.
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT hr = SendBulkPairs(LineLengthList13c8(l));
  // A refused line length is answered here, before the frame rate and exposure are applied again.
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// Under the output hold: the sensor in standby with its depth words (only the sample
// depth where the tables fix the sensor's), then the line length and frame rate of the
// new depth; the hold's release answers.
void CPid13C8::SetHighBitDepth(bool /*deep*/) {
  // The depth comes from PlbIsHighDepth(), as in WriteFrameMemory and SetBandwidth, so the
  // object's state must already show the new depth when this is called. No step returns early, so
  // the 0xB200 hold is always released.
  const bool deep = PlbIsHighDepth();
  const uint16_t d = deep ? 0 : 1;
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  if (m_row.depth_in_tables) {
    (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  } else {
    (void)SendBulkPairs(HwList()
                            .Fpga(0x1002, 0x0001)
                            .Fpga(0x0200, deep ? 1 : 0)
                            .Fpga(0x1002, 0x0C01 + d)
                            .Fpga(0x1002, 0x1601 + d)
                            .Fpga(0x1002, 0x0000));
  }
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, 0xB200, 0);
}

HRESULT CPid13C8::SetRealtime(uint8_t mode) {
  // Stored first because later WriteFrameMemory calls build the ring's list from it. The period
  // passed on is 0 until the first frame memory write.
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_d::DdrRealtimeByPeriod(Port(), mode, ring_period());
}

HRESULT CPid13C8::GetTemperature(int16_t* temperature) {
  return ReadSensorTemperature(Port(), temperature, m_row.thermometer);
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CPid13C8::SetExpoTimeInternal(uint32_t time) {
  // Uses whatever window and bandwidth calls stored last; before them the member defaults apply
  // (line length 1470, minimum frame 630).
  const Exposure13c8 e = ExposureOf13c8({.time_us = time,
                                         .line_length = line_length(),
                                         .precise = m_precise,
                                         .min_frame = min_frame(),
                                         .window_h = window_height()});
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.rate_frame, m_precise,
               line_length());
  return SendBulkPairs(ExposureList13c8(m_row, e));
}

// The code counts tenths of a decibel: gain 200 gives 60 and 1000 gives 200.
HRESULT CPid13C8::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(uncooled_a::GainList0404(gain)); }

// Answers in tenths of a frame per second: 742500000 / (602 x 236) = 5226, or 522.6 fps. A line
// length of 0 answers 0.
uint32_t CPid13C8::GetMaxFrameRate() { return uncooled_d::MaxFrameRate742M(min_frame(), line_length()); }

// Works from the 100 % line length, so the bound does not move with the bandwidth percentage.
uint32_t CPid13C8::GetMinFrameRate() { return uncooled_d::MinFrameRate742M(reference_line_length()); }

// ---- Trigger, sequencer -------------------------------------------------------------------------

HRESULT CPid13C8::SwitchTrigger(uint8_t a) {
  // The mode is added into the low byte of two words, so a has to be 0 or 1. The sensor is
  // switched in standby and started again before the I/O block's mode register is written, so a
  // failure on the sensor's side leaves that register untouched.
  HRESULT hr = SendBulkPairs(HwList()
                                 .Fpga(0x1002, 0x0001)
                                 .Fpga(0x1002, 0x0A01)
                                 .Fpga(0x1002, 0x0B00 + a)
                                 .Fpga(0x1002, 0xAE00 + a)
                                 .Fpga(0x1002, 0x0000));
  if (FAILED(hr)) return hr;
  win::SleepMs(10);
  if (FAILED(hr = WriteRegister(this, 0x1002, 0x0A00))) return hr;
  return WriteRegister(this, m_row.io.trigger_mode, a);
}

HRESULT CPid13C8::IoLineRearm() {
  StepChain c;
  c.Then([&] { return bLegacyInit(0); })
      .Wait(10)
      .Then([&] { return SwitchTrigger(0); })
      .Wait(1)
      .Then([&] { return SwitchTrigger(1); })
      .Wait(1)
      .Then([&] { return DdrFlush(); })
      .Then([&] { return bLegacyInit(3); })
      .Wait(10);
  // A failed step can keep the chain from reaching its own bLegacyInit(3), so the stop is lifted
  // here; the answer remains the chain's failure.
  if (FAILED(c.result())) (void)bLegacyInit(3);
  return c.result();
}

// Under the legacy stop, lifted whatever a step answered.
void CPid13C8::SetTriggerMode(uint8_t /*previous*/) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)bLegacyInit(0);
  win::SleepMs(10);
  // The new mode is read from m_trigger_mode, not from the argument. Returning to video also
  // applies the exposure again. Any value other than 0, 1 or 2 only stops and resumes the stream.
  if (mode == 0) {
    (void)SwitchTrigger(0);
    (void)uncooled_a::LeaveTriggerWritesIoLine(*this, m_row.io);
    (void)CallExpoProcBoth();
  } else if (mode == 1 || mode == 2) {
    uncooled_a::EnterTriggerModeIoLine(*this, m_row.io, mode);
  }
  (void)DdrFlush();
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

// A count of 0 cancels: it ends up in IoLineRearm, which switches trigger mode off and on.
HRESULT CPid13C8::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count); }

HRESULT CPid13C8::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

HRESULT CPid13C8::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendBulkPairs(SequencerExposureList13c8(m_row, step, time));
}

HRESULT CPid13C8::SetSequencerGain(uint32_t step, uint32_t gain) {
  // The step holds the gain code plus one, because 0 there means the ordinary gain; gain 100 is
  // therefore written as 1.
  return SendBulkPairs(uncooled_a::SequencerGainList(m_row.io, step, gain));
}

// ---- Region -------------------------------------------------------------------------------------

RoiRect CPid13C8::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = FullSize();
  // Edges are rounded outward, so (17, 9, 300, 70) becomes (16, 8, 304, 72). A region that is too
  // small is widened, to the left when it touches the right edge: columns 620-720 become 464-720.
  return AlignRegion(rect, kRoiGrid13c8, int32_t(r.width), int32_t(r.height));
}

// All zero: the whole frame. The vertical offset counts from the bottom edge; the line
// length and frame rate follow the new window.
void CPid13C8::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& r = FullSize();
  // The rectangle is used as given, so it should come from AlignRoi. A bottom edge of 40 gives the
  // offset 540 - 40 = 500. The window is written before SetBandwidth, which takes the minimum
  // frame from the stored height: 32 + 62 = 94 lines.
  const RoiRect g = RegionOrFrame(rect, r.width, r.height);
  (void)WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left),
                    uint16_t(r.height - uint32_t(g.bottom)));
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_e
