/*
 * Turns settings for two closely related USB sensor models into register lists and sends them to
 * the camera. Free functions do the arithmetic for exposure, gain, line length, window, frame
 * memory and strobe without touching the device; the driver class feeds them its state and sends
 * the result. Line length is the shared quantity: link speed, bit depth and bandwidth decide it,
 * and exposure, frame-rate bounds and strobe timing are computed from it. After a window change
 * the order is therefore memory layout, line length, then exposure or frame rate. The row given at
 * construction selects start table, gain scale and line base.
 */
#include "models/common/model_1479.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "base/sensor/isp_registers.h"
#include "models/frame/step_list.h"
#include "models/common/io_family_timing.h"
#include "models/common/onboard_isp.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_d {

namespace {

// A count of ticks as its two registers carry it (saturated at 32 bits).
uint32_t Ticks32Of1479(double time_us) { return uint32_t(SplitTicks(TicksOf(time_us, kClock1479)).value); }

// trunc(x) of a double as an unsigned count: 0 below 0, saturated at 32 bits.
uint32_t Count1479(double x) {
  // Written as a negated comparison so that NaN also ends here; converting NaN or a negative value
  // of -1 or below to uint32_t would be undefined.
  if (!(x > 0.0)) return 0;
  return x >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(x);
}

// ---- Sensor start table ----------------------------------------------------------------------

// The start values of the sensor registers the description gives; every other register of
// the table is a placeholder 0x00 (the sensor maker's value is not part of this
// description, and the simulator takes any value). The registers the driver rewrites later
// (state, exposure, frame length, window, line length, trigger, gain) get their own
// values from those operations.
constexpr uint16_t StartValue1479(uint16_t reg, uint16_t reg01) {
  switch (reg) {
    case 0x00: return 0x21;  // standby
    case 0x01: return reg01;
    case 0x03: return 0xF4;
    case 0x04: return 0x01;
    case 0xDB: return 0x1C;  // gain
    case 0xDD: return 0x0D;
    default: return 0x00;
  }
}

// 256 sensor registers less the two skipped give 254 rows, and the closing wait makes 255.
// Skipping another register means changing the array size and the static_assert too.
constexpr std::array<HwTriple, 255> StartRows1479(uint16_t reg01) {
  std::array<HwTriple, 255> t{};
  size_t i = 0;
  // The counter is wider than 8 bits on purpose: a uint8_t would wrap from 0xFF to 0 and the loop
  // would not end.
  for (uint16_t n = 0; n <= 0xFF; ++n) {
    if (n == 0xCF || n == 0xD2) continue;  // written before the table
    t[i++] = {kTargetFpga, uint16_t(0x1000 + n), StartValue1479(n, reg01)};
  }
  // Here i is 254, the last slot, so the wait follows the write of register 0xFF.
  t[i] = {kTargetWait, kTargetWait, 5};
  return t;
}

constexpr auto kStart1479 = StartRows1479(kRow1479.start_reg01);
constexpr auto kStart1477 = StartRows1479(kRow1477.start_reg01);
// Checks at compile time that no slot was left empty or shifted: first register, last register,
// then the wait. The second table comes from the same function, so its layout is the same.
static_assert(kStart1479[0].reg == 0x1000 && kStart1479[253].reg == 0x10FF && kStart1479[254].target == kTargetWait);

constexpr VersionedTrailer kTrailer1479[] = {{0, TrailerFromEnd(68, 100.0)}};

// The chip-id poll at 0xFF00, the capability byte (request 0x10), the version word at 0xFE00.
inline constexpr ServiceOpen kOpen1479{0x0505, kOpenFf00ByteFe00};

constexpr FrameRow FrameRowFor1479(const Row1479& row, uint16_t pid, uint16_t twin) {
  return {.label = row.label,
          .subsystem = 38,
          .pids = {pid, twin},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = kClock1479,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = kOpen1479.chip_id,
          .open = &kOpen1479.form,
          .trailer = kTrailer1479,
          .start_form = kOwnForm,
          .stop_form = kOwnForm,
          .still_form = kOwnForm,
          .caps = kCaps1479,
          .ring_bytes = kFrameMemoryBytes,
          .ring_margin = kRingMargin};
}

constexpr FrameRow kFrame1479 = FrameRowFor1479(kRow1479, 0x1479, 0x147A);
constexpr FrameRow kFrame1477 = FrameRowFor1479(kRow1477, 0x1477, 0x1478);

}  // namespace

// The span points into a constant table with static storage, so it stays valid for the life of the
// program.
std::span<const HwTriple> StartTable1479(const Row1479& row) {
  return row.colour ? std::span<const HwTriple>(kStart1477) : kStart1479;
}

// ---- Exposure ----------------------------------------------------------------------------

Exposure1479 ExposureOf1479(uint32_t time_us, uint32_t line_length, uint32_t precise) {
  // With a line length of 0 there is no line time to divide by, so lines and frame keep their
  // initial values and just the tick count is computed.
  Exposure1479 e;
  const double line_us = double(line_length) * 0.1;
  if (line_length != 0) {
    // Fixed offsets of 16.3 us come off before dividing into lines. For 10000 us and line length
    // 300 a line lasts 30 us, and 9983.7 / 30 gives 332 lines; times under 16.3 us give 0 through
    // Count1479.
    e.lines = Count1479((double(time_us) - 15.9 - 0.4) / line_us);
    if (precise != 0) {
      const double frame_us = double(kFrameTen1479 / precise);
      // The frame time loses two lines and 0.15 us per unit of line length before it is counted in
      // lines: 60 + 45 = 105 us for line length 300. MinPrecise1479 adds the same two terms back,
      // so change them together.
      e.frame = uint16_t(Count1479((frame_us - (2.0 * line_us + 0.15 * double(line_length))) / line_us));
    }
  }
  e.ticks = Ticks32Of1479(time_us);
  return e;
}

// The line count is spread over three byte registers, high byte first: 332 is 0x14C, so 0x1005
// gets 0, 0x1004 gets 0x01 and 0x1003 gets 0x4C. The tick count goes out as two 16-bit halves.
HwList ExposureList1479(const Exposure1479& e) {
  HwList l;
  l.Fpga(0x1002, 0x0001).Fpga(0x1005, (e.lines >> 16) & 0xFF).Fpga(0x1004, (e.lines >> 8) & 0xFF);
  l.Fpga(0x1003, e.lines & 0xFF).Fpga(0x100E, e.frame & 0xFF).Fpga(0x100F, (e.frame >> 8) & 0xFF);
  return l.Fpga(0xEC06, e.ticks >> 16).Fpga(0xEC10, e.ticks & 0xFFFF).Fpga(0xEC10, e.ticks & 0xFFFF);
}

HwList SequencerExposureList1479(uint32_t step, uint32_t time_us) {
  // The conversion to double comes before the subtraction, so a time below 5 us becomes negative
  // instead of wrapping to a huge unsigned value.
  const uint32_t ticks = Ticks32Of1479(double(time_us) - 5.0);
  HwList l;
  return l.Fpga(0xEC52, step).Fpga(0xEC44, ticks >> 16).Fpga(0xEC46, ticks & 0xFFFF);
}

// ---- Gain ---------------------------------------------------------------------------------

uint32_t GainStepOf1479(const Row1479& row, uint32_t gain_percent) {
  // The kPercent scale moves one step per 100: a g of 250 gives 2 + 3 = 5. The other scale has
  // eight steps per 5000 with a floor of 3: 2500 gives 4, while 1000 gives 1.6, cut to 1 and
  // raised to 3.
  const double g = GainFloor(double(gain_percent));
  if (row.gain == GainStep1479::kPercent) return uint32_t(g) / 100 + 3;
  return std::max<uint32_t>(uint32_t(g / 5000.0 * 8.0), 3);
}

HwList GainList1479(const Row1479& row, uint32_t gain_percent) {
  const uint32_t k = GainStepOf1479(row, gain_percent);
  HwList l;
  return l.Fpga(0x10DB, k * 8 + 4).Fpga(0x10DD, k * 4 + 1);
}

// Packs the two values of GainList1479 into one word, the 0x10DD value in the high byte and the
// 0x10DB value in the low byte. Step 4 gives 17 and 36, so 0x1124. The bytes stay apart while the
// step is at most 31, where the low one reaches 252.
uint16_t SequencerGainWord1479(const Row1479& row, uint32_t gain_percent) {
  const uint32_t k = GainStepOf1479(row, gain_percent);
  return uint16_t(((k * 4 + 1) << 8) | (k * 8 + 4));
}

// ---- Line length, frame-rate bounds ----------------------------------------------------------

uint32_t LineLengthBase1479(const Row1479& row, bool usb3, bool deep) {
  // High depth doubles the base, which halves the line rate. On USB 2 both models share one base;
  // the row matters on USB 3.
  const uint32_t base = usb3 ? row.usb3_base : kUsb2Base1479;
  return deep ? base * 2 : base;
}

HwList LineLengthList1479(uint32_t line_length) {
  HwList l;
  return l.Fpga(0x10A0, line_length & 0xFF).Fpga(0x10A1, (line_length >> 8) & 0xFF);
}

// Shortest frame is the window plus 40 lines plus a fixed part: 1000 rows at line length 300 take
// 1040 * 30 + 45 = 31245 us. Truncation rounds the rate down, so the bound stays within what the
// frame time permits.
uint32_t MaxPrecise1479(uint32_t line_length, uint32_t height) {
  if (line_length == 0) return 0;
  const double l = double(line_length);
  return Count1479(double(kFrameTen1479) / (double(height + 40) * l * 0.1 + 0.15 * l));
}

uint32_t MinPrecise1479(uint32_t line_length) {
  if (line_length == 0) return 1;
  const double l = double(line_length);
  // The product fits 32 bits up to a line length of 65535, the largest its two byte registers
  // carry, since 65535 * 65537 is exactly 2^32 - 1.
  const uint32_t lines = uint32_t(line_length * 65537u) / 10;
  // Adding 1 after truncation rounds the lower bound upwards, so the frame at this rate is shorter
  // than the longest one computed here.
  return Count1479(double(kFrameTen1479) / (double(lines) + 0.2 * l + 0.15 * l)) + 1;
}

// ---- Window, frame memory ---------------------------------------------------------------------

HwList WindowList1479(const Row1479& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  uint16_t mode = 0x0000;
  // The window is given in pixels of the chosen readout mode. The start row is scaled back by 2 or
  // 4, and the margin shrinks to match: 120, 60 * 2 and 30 * 4 are the same distance. An index
  // other than 1 or 2 is handled as full readout.
  uint32_t start = y, margin = 120;
  if (index == 1) mode = row.mode_binned2, start = y * 2, margin = 60;
  if (index == 2) mode = row.mode_binned4, start = y * 4, margin = 30;
  const uint32_t rows = h + 12;
  HwList l;
  l.Fpga(0x1012, mode).Fpga(0x1013, start & 0xFF).Fpga(0x1014, (start >> 8) & 0xFF);
  l.Fpga(0x1015, rows & 0xFF).Fpga(0x1016, (rows >> 8) & 0xFF);
  l.Fpga(0x1055, 0x0005).Fpga(0x1056, 0x0000).Fpga(0x1010, 0x0005);
  // Width and left edge are sent in units of four pixels, and a remainder is dropped: with index
  // 1, x = 40 becomes (40 + 60) / 4 = 25. The height here is h itself, without the 12 extra rows.
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, (x + margin) / 4).Fpga(0x0B00, 0x000C);
}

FrameMemory1479 FrameMemoryOf1479(uint32_t w, uint32_t h, bool deep, bool realtime) {
  // Widened before multiplying, so large dimensions do not overflow 32 bits.
  const uint64_t pixels = uint64_t(w) * h;
  FrameMemory1479 m;
  m.ring = FrameRing(pixels * (deep ? 2 : 1));
  // Realtime puts a depth of 0 in the register row, yet m.ring.depth keeps the computed depth for
  // the caller to store.
  m.table.Fpga(0xB600, realtime ? 0 : m.ring.depth).Fpga(0xB800, m.ring.slot_bytes & 0xFFF8);
  m.table.Fpga(0xBA00, m.ring.slot_bytes >> 16).Fpga(0xBC00, m.ring.ring_bytes & 0xFFFF);
  m.table.Fpga(0xBE00, m.ring.ring_bytes >> 16);
  // Counts groups of 16 pixels, or 8 at high depth, plus 4, then splits them into blocks of 64.
  // For 1920 x 1080 that is 129604: 2025 blocks and a remainder of 4, sent as 0x0400 because the
  // remainder sits in the high byte.
  const uint64_t n = (deep ? pixels / 8 : pixels / 16) + 4;
  m.rest = uint16_t((n % 64) << 8);
  m.blocks = uint16_t((n / 64) & 0xFFFF);
  m.blocks_high = uint16_t((n / 64) >> 16);
  return m;
}

// ---- Strobe -------------------------------------------------------------------------------------

uint32_t StrobePreDelayTicks1479(uint32_t delay_us, bool trigger, uint32_t line_length, uint32_t limit_lines) {
  // In trigger mode the delay is used as given. Otherwise it is counted back from a limit: 1000
  // lines at line length 297 give 1004 * 4 = 4016 us, so a delay of 1000 us becomes 3016 us of
  // ticks, and 4016 us or more becomes a single tick.
  if (trigger) return Ticks32Of1479(delay_us);
  const uint32_t limit = Count1479(double(limit_lines + 4) * double(line_length) / 74.25);
  return delay_us >= limit ? 1 : Ticks32Of1479(double(limit - delay_us));
}

uint32_t StrobeDelayTicks1479(uint32_t delay_us, bool trigger, uint32_t line_length, uint32_t limit_lines) {
  if (!trigger) {
    // Unlike the pre-delay, this value is capped, not inverted: 1000 lines at line length 297 give
    // a limit of 4000, so 5000 us becomes 3999.
    const uint32_t limit = Count1479(double(limit_lines) * double(line_length) / 74.25);
    // A limit of 0 (no lines given) caps nothing: limit - 1 would wrap to a huge count.
    if (limit != 0 && delay_us >= limit) delay_us = limit - 1;
  }
  return Ticks32Of1479(delay_us);
}

HwList StrobeList1479(uint16_t high, uint16_t low, uint32_t ticks) {
  HwList l;
  return l.Fpga(high, ticks >> 16).Fpga(low, ticks & 0xFFFF);
}

// ---- Driver -------------------------------------------------------------------------------------

const FrameRow& FrameRowOf(const Row1479& row) { return row.colour ? kFrame1477 : kFrame1479; }

// The frame row and the register tables are both chosen by row.colour, so the base class and this
// class describe the same model.
CPid1479::CPid1479(const Row1479& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid1479>(FrameRowOf(row), model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kClock1479;
  m_trigger_source = kIoLine1479.software_source;
}

CPid1479::~CPid1479() = default;

uint32_t CPid1479::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

// An index beyond the table falls back to row 0, so callers need no range check of their own.
const OstrelResolution& CPid1479::ResolutionRow(uint8_t index) const {
  const auto& res = Cam::m_model->info.res;
  return res[index < std::size(res) ? index : 0];
}

// ---- Start, stop, still ---------------------------------------------------------------------

HRESULT CPid1479::InitSensor() {
  // 0x0100 is held at 0 during the whole setup and set to 0xFFFF near the end. A checked step that
  // fails returns early and leaves it at 0.
  HRESULT hr = WriteRegister(this, 0x0100, 0);
  if (FAILED(hr) || FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  (void)WriteRegister(this, 0x10D2, 0x9D);
  (void)WriteRegister(this, 0x10CF, 0xF3);
  win::SleepMs(10);
  // Row by row: GCC 12 at -O2 reports a false overflow in a range insert into an empty list.
  HwList start;
  for (const HwTriple& t : StartTable1479(m_row)) start.Add(t);
  if (FAILED(hr = Send(start))) return hr;
  // The sensor out of standby; a refused row ends these rows, not the start.
  (void)SendPairs(HwList().Wait(10).Fpga(0x10D1, 0x80).Wait(60).Fpga(0x1000, 0x23).Wait(50));
  (void)WriteRegister(this, 0x0400, Resolution());
  const OstrelResolution& r = ResolutionRow(Resolution());
  // The full window also lays out the frame memory and flushes it, so this has to come before
  // 0x0100 is set again.
  WriteWindow(r.width, r.height, 0, 0);
  if (m_row.colour && FAILED(hr = IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 4, 1))) return hr;
  win::SleepMs(25);
  if (FAILED(hr = WriteRegister(this, 0x0100, 0xFFFF))) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CPid1479::StartSensor() {
  // Without a trigger mode a flush is enough. Otherwise the sensor is taken through mode 0 first,
  // which clears the stored sensor trigger state; ApplyTriggerMode5(1) would skip its register
  // sequence if that state were still set.
  if (!Trigger()) return DdrFlush();
  (void)ApplyTriggerMode5(0);
  win::SleepMs(10);
  (void)ApplyTriggerMode5(1);
  (void)WriteTriggerSource(kIoLine1479.software_source);
  (void)Send(ExposureList1479(ExposureOf1479(50, line_length(), m_precise)));
  // Pulses 0xEC0A from 0 to 1 and back with the burst count at 0 and the 50 us exposure in place.
  // The real burst count, exposure and trigger source are written after it, so the pulse must stay
  // ahead of them.
  HRESULT hr = Send(HwList().Fpga(0xEC03, 0).Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0).Wait(20));
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0xEC03, m_burst_count);
  (void)CallExpoProcBoth();
  if (FAILED(hr = CIoUsb::SetTriggerSource(m_trigger_source))) return hr;
  return DdrFlush();
}

void CPid1479::ShutdownCamera() {
  (void)WriteRegister(this, 0x1000, 0x0021);
  win::SleepMs(10);
}

// The readout mode and its whole window; the frame rate is not applied again, the
// exposure is. Results not looked at: a failure shows in the next call.
HRESULT CPid1479::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  // The resolution is stored before the window is written because WriteWindow picks the readout
  // mode and start row scale from it.
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, 0x0400, resolution);
  const OstrelResolution& r = ResolutionRow(resolution);
  WriteWindow(r.width, r.height, 0, 0);
  (void)SetBandwidth(m_bandwidth, false);
  (void)CallExpoProcBoth();
  win::SleepMs(50);
  return S_OK;
}

// ---- Window, frame memory, bandwidth, depth ----------------------------------------------------

void CPid1479::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Cut to 16 bits before storing, so the remembered size matches what the registers receive. The
  // size is stored first because SetBandwidth and the frame-rate bound read it later.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)Send(WindowList1479(m_row, Resolution(), w, h, x, y));
  (void)ConfigDdrFrames(w, h);
  (void)DdrFlush();
}

// The ring in one list (not answered), then the packing words one by one; the last answers.
HRESULT CPid1479::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const FrameMemory1479 m =
      FrameMemoryOf1479(w, h, PlbIsHighDepth(), m_realtime_on.load(std::memory_order_relaxed) != 0);
  // Keeps the real depth even in realtime mode, because SetRealtime passes it on when the mode
  // changes.
  m_ring_depth.store(m.ring.depth, std::memory_order_relaxed);
  (void)Send(m.table);
  (void)WriteRegister(this, 0x5A00, m.rest);
  (void)WriteRegister(this, 0x5C00, m.blocks);
  return WriteRegister(this, 0x5E00, m.blocks_high);
}

// The first refused write is answered and the frame rate left alone: it would otherwise
// be computed for a line length the camera does not have.
HRESULT CPid1479::SetBandwidth(uint8_t percent, bool apply) {
  HRESULT hr = ConfigDdrFrames(window_width(), window_height());
  const uint32_t base = LineLengthBase1479(m_row, Usb3(), PlbIsHighDepth());
  m_reference_line.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  // Stored before the write and even if that write is refused; later exposure and bound
  // calculations use this value. The line length is sent even when the memory setup failed, and
  // the earlier of the two errors is returned.
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT line = Send(LineLengthList1479(l));
  if (SUCCEEDED(hr)) hr = line;
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The argument is ignored: the depth comes from PlbIsHighDepth(), the same source the memory
// layout and line length use.
void CPid1479::SetHighBitDepth(bool /*deep*/) { (void)HoldAndSetDepth(PlbIsHighDepth()); }

HRESULT CPid1479::SetRealtime(uint8_t mode) {
  // Remembered so that the next ConfigDdrFrames, for example after a window change, writes the
  // matching depth row.
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return DdrRealtimeFramesB(Port(), mode, ring_depth());
}

HRESULT CPid1479::GetTemperature(int16_t* /*temperature*/) { return E_NOTIMPL; }

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

HRESULT CPid1479::SetExpoTimeInternal(uint32_t time) {
  // The result depends on the current line length and frame rate, so the exposure has to be sent
  // again after either changes.
  return Send(ExposureList1479(ExposureOf1479(time, line_length(), m_precise)));
}

HRESULT CPid1479::SetExpoGainInternal(uint16_t gain) { return Send(GainList1479(m_row, gain)); }

uint32_t CPid1479::GetMaxFrameRate() { return MaxPrecise1479(line_length(), window_height()); }

uint32_t CPid1479::GetMinFrameRate() { return MinPrecise1479(line_length()); }

// ---- Trigger, strobe, sequencer ------------------------------------------------------------------

HRESULT CPid1479::ApplyTriggerMode5(uint8_t mode) {
  // Both sequences drop 0x0100 to 0 and raise it to 0xFFFF after a 50 ms wait. A nonzero mode runs
  // its sequence just when the sensor is not yet in trigger mode, so repeating the call does not
  // restart it.
  if (mode == 0) {
    (void)Send(HwList()
                   .Fpga(0x1000, 0x0000)
                   .Fpga(0x1006, 0x00FF)
                   .Fpga(0x1007, 0x00FF)
                   .Fpga(0x0100, 0x0000)
                   .Fpga(0x1000, 0x0023)
                   .Wait(50)
                   .Fpga(0x0100, 0xFFFF));
  } else if (!sensor_trigger()) {
    (void)Send(HwList()
                   .Fpga(0x1000, 0x0020)
                   .Fpga(0x1007, 0x0000)
                   .Fpga(0x1006, 0x0001)
                   .Fpga(0x0100, 0x0000)
                   .Wait(50)
                   .Fpga(0x0100, 0xFFFF)
                   .Fpga(0x1000, 0x0003));
  }
  m_sensor_trigger.store(mode, std::memory_order_relaxed);
  return WriteRegister(this, kIoLine1479.trigger_mode, mode);
}

HRESULT CPid1479::IoLineRearm() { return uncooled_a::RearmIoLine(*this, *this, 1); }

void CPid1479::SetTriggerMode(uint8_t /*previous*/) {
  // The new mode is read from the member, so the caller must have stored it before this call; the
  // previous mode is not used.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  if (mode == 0) {
    (void)DdrFlush();
    (void)Pause(0);
    (void)uncooled_a::LeaveTriggerWritesIoLine(*this, kIoLine1479);
    (void)CallExpoProcBoth();
    (void)ApplyTriggerMode5(0);
    return;
  }
  if (mode != 1 && mode != 2) return;
  uncooled_a::EnterTriggerModeIoLine(*this, kIoLine1479, mode);
  (void)CallExpoProcBoth();
  (void)DdrFlush();
  win::SleepMs(10);
  (void)Pause(0);
}

HRESULT CPid1479::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, kIoLine1479, count); }

HRESULT CPid1479::SetStrobeDelayTime(int32_t microseconds) {
  // Negative input becomes 0. The stored value is in microseconds, while the ticks sent depend on
  // trigger mode and line length at this moment and must be recomputed when those change.
  const uint32_t us = uint32_t(std::max(microseconds, 0));
  m_strobe_pre_delay.store(us, std::memory_order_relaxed);
  return SendBulkPairs(StrobeList1479(0xEC1C, 0xEC1D, StrobePreDelayTicks1479(us, Trigger(), line_length())));
}

HRESULT CPid1479::SetStrobeDuration(int32_t microseconds) {
  const uint32_t us = uint32_t(std::max(microseconds, 0));
  m_strobe_delay.store(us, std::memory_order_relaxed);
  return SendBulkPairs(StrobeList1479(0xEC20, 0xEC21, StrobeDelayTicks1479(us, Trigger(), line_length())));
}

HRESULT CPid1479::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, kIoLine1479, mode); }

HRESULT CPid1479::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendBulkPairs(SequencerExposureList1479(step, time));
}

// The step is not written: the word goes to the step the last exposure write selected.
HRESULT CPid1479::SetSequencerGain(uint32_t /*step*/, uint32_t gain) {
  return WriteRegister(this, kIoLine1479.step_gain, SequencerGainWord1479(m_row, gain));
}

// ---- Region -------------------------------------------------------------------------------------

RoiRect CPid1479::AlignRoi(const RoiRect& rect) {
  // Bounds come from the current resolution, so the same rectangle can align differently after a
  // resolution switch.
  const OstrelResolution& r = ResolutionRow(Resolution());
  return AlignRegion(rect, kRoiGrid1479, int32_t(r.width), int32_t(r.height));
}

// All zero: the whole frame of the resolution. The line length and frame rate follow.
void CPid1479::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& r = ResolutionRow(Resolution());
  const RoiRect g = RegionOrFrame(rect, r.width, r.height);
  // Right and bottom are exclusive: left 100 and right 740 give a width of 640. The window goes
  // first because SetBandwidth lays out memory from the stored size and then applies the frame
  // rate again.
  WriteWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

}  // namespace ostrel::models::uncooled_d
