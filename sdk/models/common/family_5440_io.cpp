/*
 * Turns mode, window, bandwidth, exposure and gain settings into register lists for a 5440 x 3648
 * sensor and its camera board, then sends them. Free functions compute the lists from plain
 * numbers; the CTb5440Io methods supply the current mode, depth and link. State flows one way: the
 * window is stored first, SetBandwidth derives the minimum frame length and the line length, and
 * the exposure reads those through Timing(). A mode change therefore rewrites mode, window,
 * bandwidth and exposure in that order. Register 0x0100 gates the frame output: 0 stops it, 0xFFFF
 * lets frames run.
 */
#include "models/common/family_5440_io.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/group_b_frame_rows.h"
#include "models/common/group_c_bodies.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

// The address holds the sensor page in its high byte and the register in its low byte: 0x052E is
// page 5, register 0x2E.
HwList& Sensor5440(HwList& list, uint16_t page_address, uint8_t data) {
  return cooled_a::SensorByte(list, page_address, data);
}

// The 27 sensor registers of the start-up, in the camera's order. Their values are
// placeholder trims (page x 16 + 5 k), to be replaced with the sensor maker's settings
// when a camera is at hand; none of them is a register the operations write. The
// simulator takes any value.
constexpr uint16_t kStartupRegisters5440[] = {
    0x0058, 0x005A, 0x0312, 0x0355, 0x0381, 0x052E, 0x0530, 0x0531, 0x0532, 0x0533, 0x0534, 0x0535, 0x053F, 0x0541,
    0x0545, 0x0549, 0x054B, 0x0555, 0x0563, 0x05A4, 0x05A5, 0x05AA, 0x05D1, 0x05D2, 0x05D3, 0x065C, 0x065E};
static_assert(std::size(kStartupRegisters5440) == 27);

// Shared by both boards' start-up tables: the 27 settings plus sensor 0:02 = 0, 28 writes
// together.
HwList& StartupWrites5440(HwList& l) {
  SensorStartup5440(l);
  return Sensor5440(l, 0x0002, 0x00);
}

// S2: the sensor settings and the release sequence; sensor 0:45 differs by board.
HwList& ReleaseWrites5440(HwList& l, uint8_t reg45) {
  for (const uint16_t pa : {0x0008, 0x000D, 0x000E, 0x000F, 0x0010, 0x0011}) Sensor5440(l, pa, 0x00);
  Sensor5440(l, 0x001A, 0x01);
  Sensor5440(l, 0x0045, reg45);
  for (const uint16_t pa : {0x006F, 0x0070, 0x0071, 0x0072}) Sensor5440(l, pa, 0x00);
  // The two waits are list entries like the writes, so this function adds 17 entries for 15 sensor
  // writes. The order matters: 0:00 goes to 2 and back to 0 before 0:01 is set.
  Sensor5440(l, 0x0000, 0x02).Wait(5);
  Sensor5440(l, 0x0000, 0x00).Wait(25);
  return Sensor5440(l, 0x0001, 0x11);
}

// The restart after a mode change: 0:00 = 2, 10 ms, 0:00 = 0, 30 ms, 0:01 = 0x11,
// frames out continuously.
HwList RestartList5440() {
  HwList l;
  Sensor5440(l, 0x0000, 0x02).Wait(10);
  Sensor5440(l, 0x0000, 0x00).Wait(30);
  Sensor5440(l, 0x0001, 0x11);
  return l.Fpga(0x0100, 0xFFFF);
}


// Indexed by mode, in the order width, height, frame_min, start_offset, x_offset. The binned modes
// keep almost the same minimum frame length as the full one, so their higher frame rate comes from
// the shorter lines in LineLengthBase5440.
constexpr Mode5440 kModes5440[] = {
    {5440, 3648, 3728, 209, 92}, {2736, 1824, 3713, 157, 48}, {1824, 1216, 3744, 135, 32}};

}  // namespace

// ---- Rows ------------------------------------------------------------------------------

const Sensor5440Row kTB07{.frame = *FrameRowOf("TB07"), .board = BoardControlRowOf("TB07"), .pulse_pairs = true};
// Fields left out of a row keep the struct's defaults: TB07 and TB42, for example, use the
// vertical offsets 41 and 15.
const Sensor5440Row kTB08{.frame = *FrameRowOf("TB08"),
                          .board = BoardControlRowOf("TB08"),
                          .v0 = 42,
                          .v1 = 16,
                          .isp_init = true,
                          .isp_still = true};
const Sensor5440Row kTB42{.frame = *FrameRowOf("TB42"), .board = BoardControlRowOf("TB42"), .later = true};
const Sensor5440Row kTB44{.frame = *FrameRowOf("TB44"),
                          .board = BoardControlRowOf("TB44"),
                          .later = true,
                          .v0 = 40,
                          .v1 = 14,
                          .isp_init = true};

// ---- Arithmetic ---------------------------------------------------------------------------

HwList& SensorStartup5440(HwList& l) {
  for (size_t k = 0; k < std::size(kStartupRegisters5440); ++k) {
    const uint16_t pa = kStartupRegisters5440[k];
    // Entry k = 5, register 0x052E, gets 5 x 16 + 25 = 105. The largest value, 6 x 16 + 5 x 26 =
    // 226 for the last entry, still fits the byte, so the cast loses nothing.
    Sensor5440(l, pa, uint8_t((pa >> 8) * 16 + 5 * k));
  }
  return l;
}

// An unknown mode falls back to index 0, which keeps the lookup inside the three-entry table.
Mode5440 ModeOf5440(uint8_t mode) { return kModes5440[mode == 1 || mode == 2 ? mode : 0]; }

// Stops the frame output before touching the sensor. It stays off until the end of StartupS2_5440,
// after the mode table has been written.
HwList StartupS1_5440() {
  HwList l;
  l.Fpga(0x0100, 0);
  return StartupWrites5440(l);
}

// Switches the output on as its last entry, so it must follow the depth and the mode table.
HwList StartupS2_5440() {
  HwList l;
  return ReleaseWrites5440(l, 0x04).Fpga(0x0100, 0xFFFF);
}

// Leaves 0x0100 at 0, unlike StartupS2_5440; InitSensor switches the output on itself once the
// mode table is out.
HwList StartupLater5440(bool deep) {
  HwList l;
  l.Fpga(0x0400, 3).Fpga(0x0100, 0);
  StartupWrites5440(l).Fpga(0x0200, deep ? 1 : 0);
  return ReleaseWrites5440(l, 0x01);
}

HwList ModeList5440(uint8_t mode, const ModeValues5440& values) {
  // Selects the row of `values`; the fallback to 0 keeps the index within its three rows.
  const uint8_t m = mode == 1 || mode == 2 ? mode : 0;
  HwList l;
  for (uint16_t k = 0; k < 5; ++k) Sensor5440(l, uint16_t(0x0003 + k), values[m][k]);
  return l.Fpga(0x0400, mode);
}

uint32_t LineLengthBase5440(uint8_t mode, bool usb3, bool deep) {
  if (usb3) {
    // Over USB 3 the 3 x 3 mode has one line length, 220, for both depths; the other modes need
    // longer lines when deep.
    if (mode == 0 || mode > 2) return deep ? 1380 : 690;
    return mode == 1 ? (deep ? 367 : 270) : 220;
  }
  const uint32_t base = mode == 1 ? 2066 : mode == 2 ? 909 : 8193;
  return deep ? 2 * base : base;
}

// A lower percentage lengthens the line and so slows the readout: 690 at 70 % gives 985, made even
// as 986. The cap of 0xFFFE is itself even, so the final increment cannot push the result past the
// 16-bit register.
uint32_t LineLength5440(uint32_t base, uint8_t percent) {
  uint32_t l = uint32_t(std::min<uint64_t>(uint64_t(base) * 100 / std::max<uint32_t>(percent, 1), 0xFFFE));
  if (l == 0) l = 2;
  if (l % 2 != 0) ++l;
  return l;
}

// The result is in tenths of a frame per second, since the rate constant is ten times the clock.
// Full mode at line length 690: 490050000 / (3728 x 690) = 190, or 19.0 frames a second.
uint32_t PreciseMax5440(uint32_t frame_min, uint32_t line_length) {
  const uint64_t divisor = uint64_t(frame_min) * line_length;
  return divisor == 0 ? 0 : uint32_t(std::min<uint64_t>(kRate5440 / divisor, UINT32_MAX));
}

// Bounds the frame at 65520 lines; adding 1 after the truncating division keeps the rate above
// that limit. Base 690 gives 10 + 1 = 11, or 1.1 frames a second.
uint32_t PreciseMin5440(uint32_t line_length_base) {
  const uint64_t divisor = uint64_t(line_length_base) * 65520;
  return divisor == 0 ? 1 : uint32_t(kRate5440 / divisor) + 1;
}

// Example in mode 0 with line length 690 and precise 0: 1000 us is 49005 ticks, less 209 is 48796,
// or 70 whole lines. The frame stays at 3728 and the shutter is 3728 - 70 = 3658. For 100000 us
// there are 7101 lines, so the frame stretches to 7116 and the shutter is 15.
Exposure5440 ExposureOf5440(uint32_t time_us, const Timing5440& t) {
  Exposure5440 x;
  const double e = time_us * kIoClock5440;
  x.ticks = uint32_t(SplitTicks(TicksOf(time_us, kIoClock5440)).value);
  const double offset = ModeOf5440(t.mode).start_offset;
  // Guards the division by the line length and keeps very short exposures from going negative: in
  // mode 0 up to 4 us lie below the 209-tick offset and end up as one line.
  if (t.line_length != 0 && e > offset) {
    const double lines = std::trunc((e - offset) / t.line_length);
    // Converting a double beyond the 32-bit range is undefined in C++, so the value is saturated
    // before the cast.
    x.lines = lines >= 4294967295.0 ? UINT32_MAX : uint32_t(lines);
  }
  x.lines = std::max<uint32_t>(x.lines, 1);
  uint32_t v = std::max(
      FrameLines({.numerator = kRate5440, .line_length = t.line_length, .precise = t.precise, .min_frame = t.frame_min}),
      t.frame_min);
  x.rate_frame = v;
  // The test for 14 comes first because v - 14 would wrap around for a smaller unsigned v. Passing
  // this branch means the shutter is at least 15, the same floor the stretched frame uses.
  if (v >= 14 && x.lines < v - 14) {
    x.shutter = v - x.lines;
  } else {
    // From 0xFFFFFFF0 lines upwards, adding 15 would reach or pass the 32-bit maximum, so the
    // frame length saturates instead of wrapping to a tiny value.
    v = x.lines >= 0xFFFFFFF0u ? 0xFFFFFFFFu : x.lines + 15;
    x.shutter = 15;
  }
  x.frame = v;
  // The product is formed in 64 bits and then saturated, because the two registers 0xEC30 and
  // 0xEC31 carry 32 bits.
  const uint32_t offset_ticks = uint32_t(std::min<uint64_t>(uint64_t(t.line_length) * x.shutter, UINT32_MAX));
  // Uses the minimum frame length, not the stretched one, so the readout time does not depend on
  // the exposure. 3728 x 690 = 2572320 = 0x274020 goes out as 0, 0x27 and 0x4020.
  const uint64_t readout = uint64_t(t.frame_min) * t.line_length;
  HwList& l = x.list;
  Sensor5440(l, 0x000B, uint8_t(x.shutter));
  Sensor5440(l, 0x000C, uint8_t(x.shutter >> 8));
  l.Fpga(0x0500, v >> 16)
      .Fpga(0x0600, v & 0xFFFF)
      .Fpga(0xEC06, x.ticks >> 16)
      .Fpga(0xEC10, x.ticks & 0xFFFF)
      .Fpga(0xEC30, offset_ticks >> 16)
      .Fpga(0xEC31, offset_ticks & 0xFFFF)
      .Fpga(0xEC24, uint32_t(readout >> 32) & 0xFFFF)
      .Fpga(0xEC0C, uint32_t(readout >> 16) & 0xFFFF)
      .Fpga(0xEC25, uint32_t(readout) & 0xFFFF);
  return x;
}

void TraceExposure5440(const Exposure5440& x, const Timing5440& t) {
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", x.rate_frame, t.precise,
               t.line_length);
}

// `line_length` must be the one `x` was computed with; otherwise the offset ticks no longer match
// the shutter line.
HwList SequencerRows5440(uint32_t step, const Exposure5440& x, uint32_t line_length) {
  const uint32_t offset_ticks = uint32_t(std::min<uint64_t>(uint64_t(line_length) * x.shutter, UINT32_MAX));
  HwList l;
  return l.Fpga(0xEC52, step & 0xFFFF)
      .Fpga(0xEC44, x.ticks >> 16)
      .Fpga(0xEC46, x.ticks & 0xFFFF)
      .Fpga(0xEC47, 0)
      .Fpga(0xEC48, x.shutter & 0xFFFF)
      .Fpga(0xEC49, x.frame >> 16)
      .Fpga(0xEC4A, x.frame & 0xFFFF)
      .Fpga(0xEC40, offset_ticks >> 16)
      .Fpga(0xEC41, offset_ticks & 0xFFFF);
}

// At 200 % the sensor code is 2048 - 1024 = 1024, so the step stores 1025.
HwList SequencerGainRows5440(uint32_t step, uint32_t gain_percent) {
  HwList l;
  return l.Fpga(0xEC52, step & 0xFFFF).Fpga(0xEC42, 0).Fpga(0xEC43, uint16_t(GainCodeOf(kInverse11BitGain, gain_percent) + 1));
}

// Splits the 11-bit code into a low byte and three high bits: 400 % gives 1536 = 0x600, sent as
// 0x00 and 0x06.
HwList GainList5440(uint32_t gain_percent) {
  const uint16_t code = GainCodeOf(kInverse11BitGain, gain_percent);
  HwList l;
  Sensor5440(l, 0x0009, uint8_t(code));
  return Sensor5440(l, 0x000A, uint8_t((code >> 8) & 7));
}

HwList WindowList5440(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y, const Sensor5440Row& row) {
  // Width and horizontal start are sent in units of four columns. The full mode at x = 0 starts at
  // 92 / 4 = 23 with width 5440 / 4 = 1360. The 16-column step of AlignRoi5440 keeps both
  // divisions exact.
  const uint32_t start_x = (x + ModeOf5440(mode).x_offset) / 4;
  const uint32_t start_y = y + (mode == 0 ? row.v0 : row.v1);
  HwList l;
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, start_x).Fpga(0x0B00, start_y);
}

Ddr5440 ConfigDdrOf5440(uint32_t w, uint32_t h, bool deep, bool realtime, bool later_board) {
  // The frame memory is the 3200 x 2200 later board's; the first board packs the whole
  // frame as that board does, the later board packs lines in 1024-byte blocks.
  cooled_c::DdrFrames3200 memory = cooled_c::DdrFrames3200Of(w, h, deep, realtime);
  Ddr5440 out;
  out.frames = memory.frames;
  out.ring = std::move(memory.ring);
  if (!later_board) {
    out.packing = std::move(memory.transfer);
  } else {
    // Replaces the transfer rows computed above; this board shares only the frame count and the
    // ring with the first one.
    const LinePackingValues packing = LinePacking(w, h, deep);
    out.packing.Fpga(0x5A00, packing.word).Fpga(0x5C00, packing.rows);
  }
  return out;
}

// The limits are the size of the mode's own readout, so a region for a binned mode is given in
// binned pixels.
RoiRect AlignRoi5440(const RoiRect& rect, uint8_t mode) {
  const Mode5440 m = ModeOf5440(mode);
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, int32_t(m.width),
                     int32_t(m.height));
}

// ---- Driver -------------------------------------------------------------------------------

CTb5440Io::CTb5440Io(const Sensor5440Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, kIoClock5440, model, config, path), m_row(row) {
  // m_row is a reference and the base constructor dereferences row.board, so a row must have board
  // controls and outlive the camera object.
  m_device = &Port();
  m_clock_factor = kIoClock5440;
  m_trigger_source = 5;  // the software trigger
}

CTb5440Io::~CTb5440Io() = default;

// Gathers the numbers once per call, so one exposure's frame, shutter and offset are all computed
// from the same line length.
Timing5440 CTb5440Io::Timing() const {
  return {.line_length = m_line_length.load(std::memory_order_relaxed),
          .frame_min = m_frame_min.load(std::memory_order_relaxed),
          .precise = m_precise,
          .mode = Mode()};
}

// On both boards the output is switched on only after depth, mode, window and line length have
// been written. A failed list or register write ends the start-up, but WriteModeTable5440 returns
// nothing, so failures inside it do not stop it.
HRESULT CTb5440Io::InitSensor() {
  const bool deep = PlbIsHighDepth();
  HRESULT hr = S_OK;
  if (!m_row.later) {
    if (FAILED(hr = Send(StartupS1_5440()))) return hr;
    if (FAILED(hr = WriteRegister(this, 0x0200, deep ? 1 : 0))) return hr;
    WriteModeTable5440();
    if (FAILED(hr = Send(StartupS2_5440()))) return hr;
  } else {
    if (FAILED(hr = Send(StartupLater5440(deep)))) return hr;
    WriteModeTable5440();
    if (FAILED(hr = WriteRegister(this, 0x0100, 0xFFFF))) return hr;
  }
  if (m_row.isp_init && FAILED(hr = InitIsp(2))) return hr;
  if (FAILED(hr = WriteRegister(this, 0xEE00, 1))) return hr;
  ArmAfterStart();
  return S_OK;
}

void CTb5440Io::ArmAfterStart() {
  // InitSensor has just enabled the output; in a trigger mode ApplyTriggerMode1 has to take 0x0100
  // back to 0 and arm the board.
  if (!Trigger()) return;
  (void)ApplyTriggerMode1(true);
  (void)CIoUsb::SetTriggerSource(m_trigger_source);
  win::SleepMs(5);
  (void)DdrFlush();
}

void CTb5440Io::ShutdownCamera() {
  (void)WriteRegister(this, 0x0100, 0);
  win::SleepMs(10);
}

// Resets the window to the mode's full size, so an earlier region is lost. The window comes before
// SetBandwidth, which reads its stored size, and the exposure comes last because it needs the new
// line length and minimum frame length.
void CTb5440Io::WriteModeTable5440() {
  const uint8_t mode = Mode();
  (void)Send(ModeList5440(mode));
  const Mode5440 m = ModeOf5440(mode);
  SetWindow5440(m.width, m.height, 0, 0);
  (void)SetBandwidth(m_bandwidth, false);
  (void)CallExpoProcBoth();
}

void CTb5440Io::SetWindow5440(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored before the writes go out, whatever their outcome; SetBandwidth later lays out the frame
  // memory from these two values.
  m_window_w.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  (void)Send(WindowList5440(Mode(), w & 0xFFFF, h & 0xFFFF, x & 0xFFFF, y & 0xFFFF, m_row));
  (void)ConfigDdr5440(w & 0xFFFF, h & 0xFFFF);
  (void)DdrFlush();
}

HRESULT CTb5440Io::ConfigDdr5440(uint32_t w, uint32_t h) {
  const Ddr5440 ddr = ConfigDdrOf5440(w, h, PlbIsHighDepth(), m_realtime != 0, m_row.later);
  m_ring_frames = ddr.frames;
  return SendRingAndPacking(ddr.ring, ddr.packing);
}

// Recomputes what depends on mode, link and depth as well as the percentage, so it must run again
// after any of them changes. With `apply` set, the current precise value is passed through
// SetPrecise once the new line length is stored.
HRESULT CTb5440Io::SetBandwidth(uint8_t percent, bool apply) {
  const uint8_t mode = Mode();
  m_frame_min.store(ModeOf5440(mode).frame_min, std::memory_order_relaxed);
  // The first failed request is answered; the pipeline keeps the percentage either way.
  HRESULT hr = ConfigDdr5440(m_window_w.load(std::memory_order_relaxed), m_window_h.load(std::memory_order_relaxed));
  const uint32_t base = LineLengthBase5440(mode, Usb3(), PlbIsHighDepth());
  m_line_length_base.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLength5440(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT written = WriteRegister(this, 0x0700, uint16_t(l));
  if (SUCCEEDED(hr)) hr = written;
  if (apply) (void)SetPrecise(m_precise);
  return FAILED(hr) ? hr : S_OK;
}

// The argument is ignored; the depth comes from PlbIsHighDepth().
void CTb5440Io::SetHighBitDepth(bool /*deep*/) { (void)HoldAndSetDepth(PlbIsHighDepth()); }

uint32_t CTb5440Io::GetMaxFrameRate() {
  return PreciseMax5440(m_frame_min.load(std::memory_order_relaxed), m_line_length.load(std::memory_order_relaxed));
}

// Works from the base line length, so the lower limit does not move with the bandwidth percentage,
// while the maximum does.
uint32_t CTb5440Io::GetMinFrameRate() { return PreciseMin5440(m_line_length_base.load(std::memory_order_relaxed)); }

HRESULT CTb5440Io::SetExpoTimeInternal(uint32_t time) {
  const Timing5440 t = Timing();
  const Exposure5440 x = ExposureOf5440(time, t);
  TraceExposure5440(x, t);
  return Send(x.list);
}

HRESULT CTb5440Io::SetExpoGainInternal(uint16_t gain) { return Send(GainList5440(gain)); }

// Arms the board with the output stopped: 0x0100 = 0, flush, then 0xEC00 = 1. Switching off is the
// same as RunContinuously, which flushes before it opens the output and clears 0xEC00 last.
HRESULT CTb5440Io::ApplyTriggerMode1(bool on) {
  if (!on) return RunContinuously();
  HRESULT hr = WriteRegister(this, 0x0100, 0);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  return WriteRegister(this, 0xEC00, 1);
}

HRESULT CTb5440Io::RunContinuously() {
  HRESULT hr = DdrFlush();
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0100, 0xFFFF))) return hr;
  return WriteRegister(this, 0xEC00, 0);
}

// Takes the mode from m_trigger_mode, not from the argument, so that member must be set before the
// call. The change happens between Pause(1) and Pause(0). Mode 1 forces the software source 5,
// while mode 2 leaves the source alone. Failures are ignored.
void CTb5440Io::SetTriggerMode(uint8_t /*mode*/) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  if (mode == 0) {
    (void)RunContinuously();
    (void)WriteRegister(this, 0xEC29, 0);
    (void)WriteRegister(this, 0xEC50, 0);
    (void)CallExpoProcBoth();
  } else if (mode == 1) {
    (void)ApplyTriggerMode1(true);
    (void)CIoUsb::SetTriggerSource(5);
  } else if (mode == 2) {
    (void)ApplyTriggerMode1(true);
    (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
  }
  (void)DdrFlush();
  (void)Pause(0);
  win::SleepMs(10);
}

HRESULT CTb5440Io::PulseIfSoftware() {
  // With another trigger source and no mixed trigger, no pulse is sent and the call still reports
  // success.
  if (m_trigger_source != 5 && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  HwList pulse;
  pulse.Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0);
  return m_row.pulse_pairs ? SendBulkPairs(pulse) : Send(pulse);
}

// 0xFFFF means run without end and 0 cancels: the board is briefly set running, then armed again
// without a pulse. Counts from 1 to 0xFFFE set the burst length first and then pulse, so that the
// burst starts with the new count.
HRESULT CTb5440Io::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  if (count == 0xFFFF) return RunContinuously();
  if (count == 0) {
    if (FAILED(hr = Pause(1))) return hr;
    win::SleepMs(10);
    if (FAILED(hr = RunContinuously())) return hr;
    win::SleepMs(1);
    if (FAILED(hr = ApplyTriggerMode1(true))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = Pause(0))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  if (FAILED(hr = CIoUsb::SetBurstCount(count))) return hr;
  return PulseIfSoftware();
}

RoiRect CTb5440Io::AlignRoi(const RoiRect& rect) { return AlignRoi5440(rect, Mode()); }

void CTb5440Io::WriteRoiRegisters(const RoiRect& rect) {
  const Mode5440 m = ModeOf5440(Mode());
  RoiRect r = rect;
  // An all-zero rectangle stands for the mode's full frame. Right and bottom are exclusive, so
  // width and height are plain differences.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(m.width), int32_t(m.height)};
  SetWindow5440(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  (void)SetBandwidth(m_bandwidth, true);
}

IspStateList CTb5440Io::GetIspState() {
  IspStateList list{};
  if (m_row.isp_still) {
    // The state field 2 and a first 32-bit field of 0: a camera-side processor.
    list.count = 2;
  }
  return list;
}

HRESULT CTb5440Io::SetSequencerMode(uint8_t mode) {
  // The later board has no sequencer; the three sequencer calls refuse before anything is written.
  if (m_row.later) return E_NOTIMPL;
  return CooledBModel::SetSequencerMode(mode);
}

HRESULT CTb5440Io::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  if (m_row.later) return E_NOTIMPL;
  // The same snapshot feeds the exposure and the offset ticks, which keeps the step's shutter and
  // offset consistent even if the bandwidth changes meanwhile.
  const Timing5440 t = Timing();
  return Send(SequencerRows5440(step, ExposureOf5440(time, t), t.line_length));
}

HRESULT CTb5440Io::SetSequencerGain(uint32_t step, uint32_t gain) {
  if (m_row.later) return E_NOTIMPL;
  return Send(SequencerGainRows5440(step, gain));
}

HRESULT CTb5440Io::ReadFpgaVersion(uint16_t* version) {
  if (!m_row.later) return CooledBModel::ReadFpgaVersion(version);
  if (version == nullptr) return E_POINTER;
  return ReadRegister(this, 0xFEFF, version);
}

HRESULT CTb5440Io::SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw) {
  // Must come first: Mode() reads this member, and the mode table, window and line length below
  // all follow from it.
  m_resolution = resolution;
  (void)WriteRegister(this, 0x0100, 0);
  (void)WriteRegister(this, 0x1000, 0x0003);  // sensor 0:00 = 3, the hold
  WriteModeTable5440();
  (void)CallExpoProcGain();
  // Undoes the two writes above: it takes sensor 0:00 from the hold through 2 to 0 and sets 0x0100
  // back to 0xFFFF, after the new mode is in place.
  const HwList restart = RestartList5440();
  const HRESULT hr = m_row.later ? SendPairs(restart) : Send(restart);
  // Past this point the camera-side processor is set: only a still with `raw` non-zero switches it
  // off; video and processed stills switch it on.
  if (!m_row.isp_still) return hr;
  (void)IspEn(still == 0 ? true : raw == 0);
  return DdrFlush();
}

}  // namespace ostrel::models::cooled_b
