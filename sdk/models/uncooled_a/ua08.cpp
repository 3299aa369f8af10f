/*
 * Runs one camera's sensor and FPGA over USB in two layers: free functions turn settings into
 * register lists without touching the camera, and the CUa08 methods send those lists and keep the
 * state they depend on. A window change flows on into the frame ring and then the speed, which
 * stores the line length. Exposure is computed from that stored line length and window height, so
 * both must be set before it. Depth affects the set-up words, the ring and the line length, so a
 * depth switch goes through all three.
 */
#include "models/uncooled_a/ua08.h"

#include <algorithm>
#include <iterator>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/common/io_family_timing.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {

namespace {

// The set-up words after the depth words, the same for either depth.
constexpr uint16_t kSetUpUa08[] = {
    0x1002, 0x0500, 0x1002, 0x1300, 0x1002, 0x1602, 0x1002, 0x2100, 0x1002, 0x2830, 0x1002, 0x2E00, 0x1002,
    0x7E08, 0x1002, 0xA90C, 0x1002, 0xBE45, 0x1002, 0xC2A0, 0x1002, 0xD700, 0x1004, 0x2534, 0x1004, 0x26F3,
    0x1005, 0x6704, 0x1005, 0x6C05, 0x1005, 0x730C, 0x1005, 0x8F7C, 0x1007, 0xB704, 0x1007, 0xC585, 0x1007,
    0xD55A, 0x1008, 0x2510, 0x1008, 0x2BE0, 0x1008, 0x2C0A, 0x1008, 0x30AF, 0x1008, 0x3110};
// The counts guard the pairing: 25 pairs are 50 words, and one word lost from the middle would
// turn every later value into an address.
static_assert(std::size(kDepthPairsUa08) == 12 && std::size(kSetUpUa08) == 2 * 25);

// [level 0, 1, 2] as {USB 3, USB 3 deep, other record}.
constexpr uint16_t kLinesUa08[3][3] = {{484, 968, 5704}, {322, 644, 3794}, {242, 484, 2852}};
// Used for a level above 2, whatever the USB speed or depth.
constexpr uint32_t kOtherLevelLine = 660;

// The offset comes off the requested time and is also handed to the engine in ticks. The frame
// length starts from the window height plus kFrameAdd, so 1080 rows give 1134 lines. kReadoutLines
// is fixed and does not follow the window.
constexpr uint32_t kExposureOffsetUs = 14;
constexpr uint32_t kFrameAdd = 54;
constexpr uint32_t kFrameMargin = 10;
constexpr uint32_t kReadoutLines = 1254;

// Reads the words as address, value, address, value; an odd word at the end is skipped. Returns
// the list it was given, so calls can be chained.
HwList& Words(HwList& l, std::span<const uint16_t> pairs) {
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) l.Fpga(pairs[i], pairs[i + 1]);
  return l;
}

// 68 bytes after the pixels: the counter 20 and the tick count 12 bytes before the end,
// 103.33 ticks a microsecond.
constexpr VersionedTrailer kTrailerUa08[] = {{0, TrailerFromEnd(68, 103.33)}};

constexpr FrameRow FrameRowUa08() {
  FrameRow f = UncooledFrameRow("Ua08", 0x14D2, 0x14D3, kChipId174a, &kOpenUsb174a, kTrailerUa08);
  f.io = IoMixin::kIoUsb;
  f.io_clock = kIoClockUa08;
  return f;
}

}  // namespace

// The I/O data enters in two places: the frame row carries the kind and the clock, while io holds
// the registers and tick rate that the driver's own methods use.
const RowUa08 kUa08{.frame = FrameRowUa08(), .io = kIoLineUa08};

// Both depths write the same addresses and differ only in the values, so sending one set fully
// replaces the other.
HwList& DepthPairsUa08(HwList& l, bool deep) {
  for (const DepthPair& p : kDepthPairsUa08) l.Fpga(p.address, deep ? p.deep : p.shallow);
  return l;
}

HwList SetUpListUa08(bool deep) {
  HwList l;
  DepthPairsUa08(l, deep);
  return Words(l, kSetUpUa08);
}

// Unlike the set-up list, this one carries the depth flag at 0x0200 itself, and it brackets the
// change with 0x1002 at 1 and then back at 0.
HwList DepthSwitchListUa08(bool deep) {
  HwList l;
  l.Fpga(0x1002, 0x0001).Fpga(0x0200, deep ? 1 : 0);
  return DepthPairsUa08(l, deep).Fpga(0x1002, 0x0000);
}

// The level is checked before it indexes the table. USB 3 has its own deep column, while the other
// record doubles its single figure: level 0 deep gives 2 * 5704 = 11408, the largest result, which
// still fits the 16-bit register.
uint32_t LineLengthUa08(uint16_t level, bool usb3, bool deep) {
  if (level > 2) return kOtherLevelLine;
  const uint16_t* row = kLinesUa08[level];
  if (usb3) return deep ? row[1] : row[0];
  return deep ? 2u * row[2] : row[2];
}

// The subtraction is done in double because a time under 14 us would wrap in unsigned arithmetic.
// A request of 1000 us is converted as 986 us.
uint64_t StepTicksUa08(uint32_t time_us) { return IoTicks(kIoLineUa08, double(time_us) - double(kExposureOffsetUs)); }

TimingUa08 ExposureUa08(uint32_t time_us, uint32_t line_length, uint32_t window_h) {
  TimingUa08 out;
  out.ticks = StepTicksUa08(time_us);
  uint32_t lines = 0;
  if (line_length != 0) {
    // Rounds to the nearest whole line: 10000 ticks at 484 a line is 20.66, so 21 lines. A
    // quotient of 2^32 or more would not fit the cast and becomes 0, as does a line length of 0.
    const double q = double(out.ticks) / double(line_length) + 0.5;
    lines = q >= 4294967296.0 ? 0 : uint32_t(q);
  }
  out.lines = CountBackLines(lines, window_h + kFrameAdd, kFrameMargin);
  return out;
}

// The shutter goes out as a low byte and four high bits (0x123 as 0x23 and 0x01), the frame length
// as two 16-bit halves (70000 as 1 and 4464), all inside one hold. The engine gets the unrounded
// ticks, after the hold is released.
HwList ExposureListUa08(const TimingUa08& timing, uint32_t line_length) {
  const uint32_t s = timing.lines.shutter, v = timing.lines.frame;
  HwList l;
  Hold(l, true, kHoldUa08);
  Page(l, 2, 0x9A, s & 0xFF);
  Page(l, 2, 0x9B, (s >> 8) & 0x0F);
  l.Fpga(0x4000, v >> 16).Fpga(0x5000, v & 0xFFFF);
  Hold(l, false, kHoldUa08);
  return AppendEngineTiming(l, kIoLineUa08,
                            {.exposure_ticks = timing.ticks,
                             .offset_ticks = IoTicks(kIoLineUa08, kExposureOffsetUs),
                             .readout_ticks = uint64_t(line_length) * kReadoutLines});
}

HwList GainListUa08(uint32_t gain_percent) { return GainList0404(gain_percent, kHoldUa08); }

// The sensor takes the window in pixels, but the FPGA takes the width in units of four: 1920 is
// written as 480. AlignRoi's column step of 16 keeps that division exact.
HwList SensorWindowList15(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  Page(l, 3, 0x00, 0x03);
  SensorWindowBytes(l, 3, 0x01, w, h, x, y);
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, 10);
}

// Covers the sensor's side only; ApplyTriggerMode5 writes the FPGA's trigger register afterwards.
HwList TriggerModeList5(bool on) {
  HwList l;
  l.Fpga(0x1002, 0x0001);
  Hold(l, true, kHoldUa08);
  Page(l, 2, 0x13, on ? 1 : 0);
  Hold(l, false, kHoldUa08);
  return l.Fpga(0x1002, 0x0000);
}

// ---- Driver -------------------------------------------------------------------------------

CUa08::CUa08(const RowUa08& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa08>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = row.io.ticks_per_us;
  m_trigger_source = row.io.software_source;
}

CUa08::~CUa08() = default;

uint32_t CUa08::GetCaps() { return 0x30000003u | CUsb::GetCaps(); }

// ---- Start, stop ----------------------------------------------------------------------------

HRESULT CUa08::PowerUpSensor2() {
  HRESULT hr = WriteRegister(this, 0x1002, 0x0001);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegisterList(this, kWakeUa08, uint32_t(std::size(kWakeUa08))))) return hr;
  const bool deep = PlbIsHighDepth();
  if (FAILED(hr = WriteRegister(this, 0x0200, deep ? 1 : 0))) return hr;
  if (FAILED(hr = SendList(SetUpListUa08(deep)))) return hr;
  // The full-frame window call also sets the ring, the speed and the stored line length, so
  // exposure can be computed once power-up is done. The release list must stay last.
  HwList run;
  (void)SendList(Words(run, kRunListUa08));
  (void)SetSensorWindow15(kWidthUa08, kHeightUa08, 0, 0);
  return WriteRegisterList(this, kReleaseUa08, uint32_t(std::size(kReleaseUa08)));
}

void CUa08::ShutdownCamera() {
  (void)WriteRegister(this, 0x1002, 0x0001);
  win::SleepMs(10);
}

// Outside trigger mode only the final write is sent. The 100 us exposure serves the arming pulse
// alone, and CallExpoProcBoth then puts the caller's exposure and gain back.
HRESULT CUa08::StartSensor() {
  if (Trigger()) {
    HRESULT hr = ApplyTriggerMode5(true);
    if (FAILED(hr)) return hr;
    // One frame's pulse on the software source arms the engine; the caller's source
    // goes back afterwards.
    if (FAILED(hr = CIoUsb::WriteTriggerSource(m_row.io.software_source))) return hr;
    (void)SetExpoTimeInternal(100);
    if (FAILED(hr = SendSoftwarePulse(Port(), m_row.io, PulseForm::kRegisterByRegister))) return hr;
    if (FAILED(hr = CallExpoProcBoth())) return hr;
    if (FAILED(hr = CIoUsb::SetTriggerSource(m_trigger_source))) return hr;
    win::SleepMs(5);
    if (FAILED(hr = DdrFlush())) return hr;
  }
  return WriteRegister(this, 0xEE00, 1);
}

// ---- Window, ring, speed, depth -------------------------------------------------------------

HRESULT CUa08::SetSensorWindow15(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The size is stored first because exposure and depth changes read it back later. The speed
  // comes last and is forced, since the level itself has not changed.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendList(SensorWindowList15(w, h, x, y));
  (void)ConfigDdrFrames6(w, h);
  return SetSpeed(m_speed, true);
}

HRESULT CUa08::ConfigDdrFrames6(uint32_t w, uint32_t h) {
  const Ring ring = ComputeRing(RingForm::kD, {.width = w,
                                               .height = h,
                                               .deep = PlbIsHighDepth(),
                                               .realtime = m_realtime_on.load(std::memory_order_relaxed) != 0});
  m_ring_frames.store(ring.count, std::memory_order_relaxed);
  (void)SendList(ring.bulk);
  // The packing words of the ring's form, one register higher on this board.
  (void)WriteRegister(this, 0x5C00, (*ring.packing[0])[1]);
  // Only the value, element 1 of each packing pair, is used, with this board's own address. The
  // dereference relies on form kD filling both entries.
  return WriteRegister(this, 0x5E00, (*ring.packing[1])[1]);
}

// L is stored before the write: the exposure that follows uses it even when it fails.
HRESULT CUa08::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLengthUa08(level, Usb3(), PlbIsHighDepth());
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(l));
}

// The argument is ignored: the depth is read from PlbIsHighDepth, so that state must be switched
// before the call. The ring and line length follow, as level 0 on USB 3 goes from 484 to 968.
// Register 0xB200 stays at 1 throughout.
void CUa08::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  (void)SendList(DepthSwitchListUa08(PlbIsHighDepth()));
  (void)ConfigDdrFrames6(window_width(), window_height());
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, 0xB200, 0);
}

HRESULT CUa08::SetRealtime(uint8_t mode) {
  // Stored for the next ring computation; the ring is not recomputed here, so its present frame
  // count is passed on.
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return SetDdrRealtimeIoLine(Port(), mode, ring_frames());
}

// ---- Exposure, gain, sequencer --------------------------------------------------------------

HRESULT CUa08::SetExpoTimeInternal(uint32_t time) {
  // The shutter is counted in lines, so the same time must be sent again after a speed or depth
  // change: 10000 ticks are 21 lines at 484 but 10 at 968.
  const uint32_t l = line_length();
  const TimingUa08 x = ExposureUa08(time, l, window_height());
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", x.lines.frame, m_precise, l);
  return SendList(ExposureListUa08(x, l));
}

HRESULT CUa08::SetExpoGainInternal(uint16_t gain) { return SendList(GainListUa08(gain)); }

HRESULT CUa08::SetSequencerMode(uint8_t mode) { return SetSequencerIoLine(*this, m_row.io, mode); }

HRESULT CUa08::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendList(SequencerExposureList(m_row.io, step, StepTicksUa08(time)));
}

HRESULT CUa08::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendList(SequencerGainList(m_row.io, step, gain));
}

// ---- Trigger --------------------------------------------------------------------------------

HRESULT CUa08::ApplyTriggerMode5(bool on) {
  (void)SendList(TriggerModeList5(on));
  win::SleepMs(10);
  return WriteRegister(this, m_row.io.trigger_mode, on ? 1 : 0);
}

// Video mode re-applies exposure and gain; the trigger modes keep them.
void CUa08::SetTriggerMode(uint8_t /*previous*/) {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  // The new mode must already be stored by the caller, since the parameter holds only the previous
  // one and is unused.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    (void)ApplyTriggerMode5(false);
    (void)LeaveTriggerWritesIoLine(*this, m_row.io);
    (void)CallExpoProcBoth();
  } else {
    EnterTriggerModeIoLine(*this, m_row.io, mode);
  }
  (void)DdrFlush();
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

HRESULT CUa08::SoftwareTrigger(uint16_t count) { return TriggerFramesIoLine(*this, m_row.io, count); }

// Out of trigger mode and back, which stops a running count. Every step runs, so the
// stream is restarted and trigger mode armed again even after a failed one; the first
// failure is answered.
HRESULT CUa08::IoLineRearm() {
  HRESULT first = S_OK;
  const auto keep = [&first](HRESULT hr) {
    if (SUCCEEDED(first) && FAILED(hr)) first = hr;
  };
  keep(bLegacyInit(0));
  win::SleepMs(10);
  keep(ApplyTriggerMode5(false));
  win::SleepMs(1);
  keep(ApplyTriggerMode5(true));
  win::SleepMs(1);
  keep(DdrFlush());
  keep(bLegacyInit(3));
  win::SleepMs(10);
  return first;
}

// ---- Region ---------------------------------------------------------------------------------

RoiRect CUa08::AlignRoi(const RoiRect& rect) {
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32},
                     int32_t(kWidthUa08), int32_t(kHeightUa08));
}

// All zero, or a region outside the frame: the whole frame; x counted from the right edge.
void CUa08::WriteRoiRegisters(const RoiRect& rect) {
  // The rectangle is not aligned here, so callers pass it through AlignRoi first. A region from 32
  // to 544 is 512 wide and starts at kWidthUa08 - 544.
  const RoiRect g = RegionOrFrame(rect, kWidthUa08, kHeightUa08);
  (void)SetSensorWindow15(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), kWidthUa08 - uint32_t(g.right),
                          uint32_t(g.top));
}

}  // namespace ostrel::models::uncooled_a
