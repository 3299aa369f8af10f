/*
 * Turns a window, speed level, exposure and gain into register values, and sends them to the board
 * in the order that starting, stopping and reconfiguring need. The free functions only compute,
 * mostly returning register lists; the driver methods play those lists and keep the line length
 * and window in atomics. Data flows one way: mode and depth choose the line length, and the
 * exposure is then counted in lines of that length, so a new window or depth sets the speed again.
 * Frames are started and stopped through one count register, which start-up, depth change and both
 * trigger calls write.
 */
#include "models/common/family_4640.h"

#include <algorithm>
#include <cmath>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a10.h"
#include "models/common/group_b_frame_rows.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

constexpr Size4640 kModes4640[] = {{4632, 3506}, {2304, 1750}, {1536, 1168}};
constexpr uint16_t kFrames4640 = 0x0A00;  // 0 stops, 0xFFFF runs, n frames
constexpr uint16_t kLineRegister4640 = 0x4A00;

// The request's trailer and four bytes more, not decoded.
constexpr VersionedTrailer kPresetPlus4[] = {
    {0, {.length = 4, .decodes = false, .stored = false, .preset = true}}};

// clang-format off
constexpr LineTable4640 kLinesTB36{
    .levels = 4,
    .usb3 = {{{6440, 7800}, {2832, 2832}, {1932, 1932}},
             {{3220, 2640}, {1380, 1380}, {1260, 1260}},
             {{2150, 1020}, {900, 900}, {960, 960}},
             {{1320, 708}, {780, 660}, {780, 780}}},
    .usb2 = {{{22200, 25950}, {14460, 14460}, {4800, 4800}},
             {{11100, 12960}, {7200, 7200}, {3840, 3840}},
             {{8340, 9720}, {4800, 4800}, {3120, 3120}},
             {{6600, 7764}, {3600, 3600}, {2580, 2580}}}};
// Only three levels are filled and the fourth row stays zero. The levels count keeps
// LineLength4640 from reading it, so level 3 gives 6440 on this model and not 0.
constexpr LineTable4640 kLinesTB38{
    .levels = 3,
    .usb3 = {{{6400, 7800}, {2832, 2832}, {1932, 1932}},
             {{3220, 3900}, {2280, 2280}, {1500, 1500}},
             {{2120, 2580}, {1920, 1920}, {1272, 1272}}},
    .usb2 = {{{11100, 12960}, {7200, 7200}, {3840, 3840}},
             {{8340, 9720}, {4800, 4800}, {3120, 3120}},
             {{6600, 7764}, {3600, 3600}, {2580, 2580}}}};
// clang-format on

// A list's rows in order: sensor pairs through the board's sensor window, waits as host
// sleeps, camera registers one write each; the first failure ends it.
HRESULT Play4640(CUsb* usb, const HwList& list) {
  // Order matters, since a wait holds back the rows after it. A target that is neither a wait nor
  // the camera is taken as a sensor register.
  for (const HwTriple& t : list.triples()) {
    HRESULT hr = S_OK;
    if (t.target == kTargetWait) {
      win::SleepMs(t.value);
    } else if (t.target == kTargetFpga) {
      hr = WriteRegister(usb, t.reg, t.value);
    } else {
      hr = WriteSensorRegPair(usb, t.reg, t.value);
    }
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The sensor's set-up after the window: 0x2D, 0x1CC and 0x2CC.
HwList SensorSetup4640() { return HwList().Sensor(0x2D, 0x1041).Sensor(0x1CC, 0).Sensor(0x2CC, 0); }

}  // namespace

// The frame row is dereferenced while this object is initialised, and the board pointer later in
// the constructor, so both lookups must know the name.
const Sensor4640Row kTB36{.frame = *FrameRowOf("TB36"),
                          .board = BoardControlRowOf("TB36"),
                          .colour = false,
                          .lines = &kLinesTB36,
                          .startup_groups_skip = true};
const Sensor4640Row kTB38{.frame = *FrameRowOf("TB38"),
                          .board = BoardControlRowOf("TB38"),
                          .colour = true,
                          .lines = &kLinesTB38,
                          .startup_groups_skip = false};

// Modes above 2 are clamped before the index, so the table is never read past its end.
Size4640 FullFrame4640(uint8_t mode) { return kModes4640[std::min<uint8_t>(mode, 2)]; }

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength4640(const LineTable4640& table, uint16_t level, uint8_t mode, bool deep, bool usb3) {
  // The fallback goes through the doubling below too: an unknown level on USB 2 with deep readout
  // gives 12880.
  uint32_t l = kOutsideLine4640;
  if (level < table.levels) {
    const size_t m = mode > 2 ? 2 : mode;
    const LineCell4640& cell = (usb3 ? table.usb3 : table.usb2)[level][m];
    l = deep ? cell.deep : cell.bits8;
  }
  // The largest doubled cell is 22200 x 2 = 44400, which still fits the 16-bit line register.
  return deep && !usb3 ? 2 * l : l;
}

Exposure4640 ExposureOf4640(uint32_t time_us, uint32_t line_length, uint8_t mode, bool deep, uint32_t window_height) {
  Exposure4640 x;
  // At mode 0 deep with line length 6440, 10000 us gives 5889290 / 77280 + 0.5 = 76.7, so 76
  // lines. The frame stays 3710 and the shutter becomes 3634.
  const double c = mode == 0 && deep ? 12.0 : 10.0;
  // No line length yet counts as a count past 32 bits: the shortest exposure.
  const double q = line_length == 0 ? 4294967296.0 : std::trunc(time_us * 588.929 / (c * line_length) + 0.5);
  // The range check comes before the cast because converting a double that does not fit in 32 bits
  // is undefined.
  x.lines = std::max<uint32_t>(q >= 4294967296.0 ? 0 : uint32_t(q), 1);
  uint32_t f = mode == 1 ? 2051 : mode >= 2 ? 1540 : deep ? 3710 : window_height + 101;
  // Widened to 64 bits so that adding 10 to a huge count cannot wrap and pass as short. The two
  // branches meet without a jump: 3699 lines in a 3710 frame give shutter 11, and 3700 lines give
  // frame 3710 and shutter 10.
  if (uint64_t(x.lines) + 10 < f) {
    x.shutter = f - x.lines;
  } else {
    // 0xFFFFFFF5 + 10 is exactly the 32-bit maximum, so from there on the frame length is held at
    // that value instead of wrapping to a short one.
    f = x.lines >= 0xFFFFFFF5u ? 0xFFFFFFFFu : x.lines + 10;
    x.shutter = 10;
  }
  x.frame = f;
  x.list.Sensor(0x56, 0).Sensor(0x57, x.shutter & 0x1FFF).Fpga(0x4000, f >> 16).Fpga(0x4100, f & 0xFFFF);
  return x;
}

// Not a DecibelGain: the code divides by the 0.09375 dB step (a product with its inverse
// rounds differently) and is kept to 160-576 before it is taken as 16 bits.
uint16_t GainCode4640(uint32_t gain_percent, uint8_t mode, bool deep) {
  // At 100 % the 3 dB offset is 32 steps, giving code 288, while -9 dB is -96 steps and gives 160,
  // the lower limit. A depth change at mode 0 therefore needs the gain written again.
  return GainCodeOf(Steps009375dB(mode == 0 && deep ? 3.0 : -9.0, true), uint16_t(gain_percent));
}

RoiRect AlignRoi4640(const RoiRect& rect, uint8_t mode, bool deep) {
  const Size4640 full = FullFrame4640(mode);
  const bool grows = mode == 0 && !deep;
  // The 24-column step is a multiple of both 8 and 6, the divisors WindowList4640 applies to
  // columns, so an aligned region loses nothing there. The full widths 4632, 2304 and 1536 are
  // multiples of 24 as well.
  const RoiGrid grid{.column_step = 24, .row_step = 2, .min_width = 240, .min_height = 240, .snap_only = !grows};
  return AlignRegion(rect, grid, int32_t(full.width), int32_t(full.height));
}

HwList WindowList4640(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode, bool deep) {
  // Cut to 16 bits just as SetWindow4640 stores them, so the registers and the kept window agree.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  HwList l;
  if (mode != 0) {
    // The full frame of mode 1 gives 2304 / 6 = 384, 1750, 17 and 12.
    return l.Fpga(0xA200, w / 6).Fpga(0xA400, h).Fpga(0xA600, x / 6 + 17).Fpga(0xA800, y + (mode == 1 ? 12 : 8));
  }
  if (!deep) {
    // The 8-bit full readout crops its rows in the sensor.
    l.Sensor(0x218, h + 28).Sensor(0x21C, h + 29).Sensor(0x21E, h + 28).Sensor(0x2DC, y + 34);
    l.Sensor(0x2DD, h + y + 49).Wait(10);
  }
  // In 8-bit readout the sensor has already skipped the first y rows, so the camera's row start
  // stays 20; adding y again would shift the window twice. In deep readout the camera alone
  // applies y.
  return l.Fpga(0xA200, w / 8).Fpga(0xA400, h).Fpga(0xA600, x / 8 + 10).Fpga(0xA800, deep ? y + 20 : 20);
}

// ---- Driver -------------------------------------------------------------------------------

CTb4640::CTb4640(const Sensor4640Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, 1.0, model, config, path), m_row(row) {}

CTb4640::~CTb4640() = default;

// The span points at a constant with static storage, so it stays valid however long the caller
// keeps it.
std::span<const VersionedTrailer> CTb4640::Trailers() const { return kPresetPlus4; }

// ---- Start, stop ------------------------------------------------------------------------

void CTb4640::SelectReadoutMode() {
  // Mode 0 writes 4 or 1 to 0x1200 by depth, and modes 1 and 2 write 2 and 3. A mode above 2
  // writes nothing, although FullFrame4640 would read it as mode 2.
  const uint8_t mode = Mode();
  if (mode > 2) return;
  (void)WriteRegister(this, 0x2000, mode);
  (void)WriteRegister(this, 0x1200, mode == 0 ? (PlbIsHighDepth() ? 4 : 1) : mode + 1);
}

HRESULT CTb4640::FrameCount(uint16_t n) {
  // The counter is stopped before the new count is written, and a failure ends the sequence with
  // the later writes not sent.
  HRESULT hr = WriteSensorRegPair(this, 0x0A, 1);
  if (SUCCEEDED(hr)) hr = WriteRegister(this, kFrames4640, 0);
  if (SUCCEEDED(hr)) hr = WriteRegister(this, kFrames4640, n);
  return hr;
}

// The window comes before the exposure because setting it also sets the speed, and the exposure is
// computed from the stored line length and window height.
HRESULT CTb4640::InitSensor() {
  HRESULT hr = Play4640(this, HwList().Sensor(0x11, 0x3C40).Wait(100).Sensor(0x11, 0x3C43));
  if (FAILED(hr)) return hr;
  SelectReadoutMode();
  win::SleepMs(50);
  const Size4640 full = FullFrame4640(Mode());
  (void)SetWindow4640(full.width, full.height, 0, 0);
  if (FAILED(hr = Play4640(this, SensorSetup4640()))) return hr;
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  win::SleepMs(20);
  (void)SetExpoTimeInternal(1000);
  // Run, 600 ms, stop; then run again in video mode. The monochrome camera skips the
  // rest of a group after a refused write and starts all the same.
  hr = FrameCount(0xFFFF);
  if (FAILED(hr) && !m_row.startup_groups_skip) return hr;
  win::SleepMs(600);
  hr = FrameCount(0);
  if (FAILED(hr) && !m_row.startup_groups_skip) return hr;
  // In trigger mode the count stays 0 after the trial run, and the camera waits for
  // SoftwareTrigger.
  if (!Trigger()) {
    hr = FrameCount(0xFFFF);
    if (FAILED(hr) && !m_row.startup_groups_skip) return hr;
  }
  return S_OK;
}

void CTb4640::ShutdownCamera() {
  (void)FrameCount(0);
  (void)WriteSensorRegPair(this, 0x00, 0);
}

// ---- Window, speed, depth ------------------------------------------------------------------

HRESULT CTb4640::SetWindow4640(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored before anything is sent, because the exposure reads the height back: the 8-bit full
  // readout makes its frame window height + 101 lines. The offsets are kept so that a depth change
  // can write the same window again.
  m_window_w.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  m_window_x.store(x & 0xFFFF, std::memory_order_relaxed);
  m_window_y.store(y & 0xFFFF, std::memory_order_relaxed);
  (void)Play4640(this, WindowList4640(w, h, x, y, Mode(), PlbIsHighDepth()));
  // The line length and the exposure follow the new window.
  return SetSpeed(m_speed, true);
}

HRESULT CTb4640::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength4640(*m_row.lines, level, Mode(), PlbIsHighDepth(), Usb3());
  // Kept in full before the write, so the exposure uses this length whatever the write returns.
  m_line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, kLineRegister4640, uint16_t(l));
}

void CTb4640::SetHighBitDepth(bool /*deep*/) {
  // The depth is read from the object, not from the argument, as in the routines called below.
  const bool deep = PlbIsHighDepth();
  (void)bLegacyInit(0);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  // Mode 0 alone has a depth-dependent readout code, sensor crop, gain offset and exposure
  // constant, so it repeats much of the start-up here. The binned modes need only the depth
  // register and the line length.
  if (Mode() == 0) {
    (void)WriteRegister(this, 0x1200, deep ? 4 : 1);
    (void)Play4640(this, HwList().Wait(50).Append(SensorSetup4640().triples()));
    (void)SetWindow4640(window_width(), window_height(), m_window_x.load(std::memory_order_relaxed),
                        m_window_y.load(std::memory_order_relaxed));
    (void)CallExpoProcGain();
    (void)SetExpoTimeInternal(1000);
    (void)FrameCount(0xFFFF);
    win::SleepMs(600);
    (void)FrameCount(0);
    (void)ostrel::StreamReset(*this);
    // 0xFFFF means run without end, so this resumes video; in trigger mode the count is left at 0.
    if (!Trigger()) (void)SoftwareTrigger(0xFFFF);
  }
  (void)SetSpeed(m_speed, true);
  (void)bLegacyInit(3);
}

// ---- Exposure, gain ---------------------------------------------------------------------

HRESULT CTb4640::SetExpoTimeInternal(uint32_t time) {
  // Line length and window height are each read once here, so one exposure is computed from a
  // single value of each even if another thread changes them meanwhile.
  const Exposure4640 x = ExposureOf4640(time, line_length(), Mode(), PlbIsHighDepth(), window_height());
  HRESULT hr = S_OK;
  for (const HwTriple& t : x.list.triples()) {
    hr = t.target == kTargetFpga ? WriteRegister(this, t.reg, t.value) : WriteSensorRegPair(this, t.reg, t.value);
  }
  return hr;
}

HRESULT CTb4640::SetExpoGainInternal(uint16_t gain) {
  (void)WriteSensorRegPair(this, 0x52, GainCode4640(gain, Mode(), PlbIsHighDepth()));
  return WriteSensorRegPair(this, 0x54, 0x100);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb4640::AlignRoi(const RoiRect& rect) { return AlignRoi4640(rect, Mode(), PlbIsHighDepth()); }

// All zero, or a region outside the readout: the full frame.
void CTb4640::WriteRoiRegisters(const RoiRect& rect) {
  const Size4640 full = FullFrame4640(Mode());
  // The rectangle holds edges while the window takes a size and an origin: left 96 and right 336
  // become w = 240 and x = 96.
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)SetWindow4640(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger -------------------------------------------------------------------------------

void CTb4640::SetTriggerMode(uint8_t /*previous*/) {
  // The current Trigger() state decides, not the argument. The stream reset and both waits run
  // even after a refused write.
  HRESULT hr = WriteSensorRegPair(this, 0x0A, 1);
  if (SUCCEEDED(hr)) hr = WriteRegister(this, kFrames4640, 0);
  if (SUCCEEDED(hr)) (void)WriteRegister(this, kFrames4640, Trigger() ? 0 : 0xFFFF);
  win::SleepMs(20);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
}

// The count goes to the register as it is, so 0 stops the frames and 0xFFFF runs them without end
// rather than taking 65535.
HRESULT CTb4640::SoftwareTrigger(uint16_t count) { return FrameCount(count); }

}  // namespace ostrel::models::cooled_b
