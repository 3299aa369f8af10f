/*
 * Drives the first-generation 1280 x 1024 short-wave infrared camera by turning settings into
 * ordered register lists and sending them to one of two board types. Free functions work out line
 * lengths, exposure figures and lists without touching the device; the CCooledC28 methods feed
 * them the current state and send the result. Window, speed and exposure form a chain: SetWindow
 * stores the size and applies the speed again, SetSpeedInternal sizes the frame ring and stores
 * the line length, and SetExpoTimeInternal converts microseconds using both stored values. A
 * window or speed change therefore has to precede the exposure that relies on it.
 */
#include "models/cooled_c/swir_first.h"

#include <algorithm>
#include <cmath>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/group_c_model.h"
#include "models/common/group_c_stop_still_forms.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

// The family's 1280 x 1024 sensor: its start-up table (282 rows with the black row).
const SwirRow kC28{.frame = *FrameRowOf("CCooledC28"), .small = false, .low_noise = false, .start_pairs = 282,
                   .table_black_row = true};

namespace {

// Least distance in lines between the frame's start and the shutter line. An exposure fits while
// it is shorter than the frame less 15, so a 1070-line frame takes at most 1054 lines before it is
// stretched.
constexpr uint32_t kShutterMarginSwirFirst = 15;
constexpr uint32_t kFrameAddend = 46;      // the frame: the window + 46 lines
constexpr uint32_t kBinnedReadout = 1070;  // lines of a binned readout
constexpr double kOldBoardClock = 50.0;    // old board: exposure lines at 50 MHz over L + 4
constexpr double kNewBoardClock = 74.25;
constexpr uint32_t kMinHeight = 32;

// A row of the sensor's register hold (0x0234), as the window lists carry it.
bool IsHold(const HwTriple& t) {
  // Both register and value are compared, so a 0x0234 row with a value other than 0 or 1 would
  // stay in the list.
  const HwList hold = SwirSensorRows({{0x0234, 0}, {0x0234, 1}});
  return t == hold.triples()[0] || t == hold.triples()[1];
}

}  // namespace

uint32_t SwirFirstLineLength(uint16_t level, bool new_board, bool usb3, bool deep, bool binned) {
  // [level][board old, new]: USB 3 8 bits, USB 3 high depth, USB 2 full, USB 2 binned.
  static constexpr uint32_t kLines[3][2][4] = {
      {{938, 1552, 3880, 2230}, {2064, 3880, 11144, 2800}},
      {{505, 932, 2586, 1486}, {1032, 1940, 5572, 1400}},
      {{350, 656, 1940, 1026}, {516, 970, 2786, 700}},
  };
  // Level 0 has the longest lines and level 2 the shortest, so a higher level reads out faster.
  const auto& row = kLines[std::min<uint16_t>(level, 2)][new_board ? 1 : 0];
  if (usb3) return row[deep ? 1 : 0];
  // The USB 2 columns hold the 8-bit figures. Level 1 on the new board at full resolution gives
  // 5572, or 11144 in high depth. The largest result, 22288, still fits the 16-bit register
  // 0xAA00.
  const uint32_t l = row[binned ? 3 : 2];
  return deep ? l * 2 : l;
}

SwirFirstExposure SwirFirstExposureOf(uint32_t time_us, uint32_t line_length, uint32_t window_height, bool binned,
                                      bool new_board) {
  // Worked example for the new board, line length 970, window height 1024, 10000 us: 9992 * 74.25
  // / 970 rounds to 765 lines, the frame is 1070, and the shutter starts at 1070 - 765 = 305. At
  // 2000000 us the count is 153092, so the frame grows to 153107, the shutter goes to 15 and fits
  // turns false.
  SwirFirstExposure e;
  // The new board counts from 8 us on; a shorter time is none, never a wrapped difference.
  const uint32_t u = time_us > 8 ? time_us - 8 : 0;
  double lines = 0;
  if (!new_board) {
    // The old board uses the whole time, without the 8 us deduction, and the + 4 keeps the divisor
    // above zero. With a line length of 656, 10000 us is 500000 / 660, rounded to 758 lines.
    lines = std::trunc(double(time_us) * kOldBoardClock / (double(line_length) + 4) + 0.5);
  } else if (line_length != 0) {
    lines = std::trunc(double(u) * kNewBoardClock / line_length + 0.5);
  }
  // Converting a double beyond the uint32_t range is undefined in C++, so such a count becomes 0
  // and takes the no-lines branch below.
  e.lines = lines > double(0xFFFFFFFFu) ? 0 : uint32_t(lines);
  e.vmax = window_height + kFrameAddend;
  e.readout = binned ? kBinnedReadout : window_height + kFrameAddend;
  // With no lines the frame keeps its normal length and fits stays true.
  if (e.lines == 0) {
    e.shutter = kShutterMarginSwirFirst;
  } else if (e.vmax > kShutterMarginSwirFirst && e.lines < e.vmax - kShutterMarginSwirFirst) {
    e.shutter = e.vmax - e.lines;
  } else {
    e.vmax = e.lines >= 0xFFFFFFFFu - kShutterMarginSwirFirst ? 0xFFFFFFFFu : e.lines + kShutterMarginSwirFirst;
    e.shutter = kShutterMarginSwirFirst;
    e.fits = false;
  }
  e.expo_ticks = TicksOf(double(u), kTriggerTicksPerUs);
  // Uses the readout lines, not vmax, so a stretched frame does not lengthen the readout time. For
  // line length 970 and 1070 lines the result is 698922 ticks.
  e.readout_ticks =
      uint64_t(std::trunc(double(line_length) * kTriggerTicksPerUs * e.readout / kNewBoardClock));
  return e;
}

HwList SwirFirstExposureList(const SwirFirstExposure& e, bool new_board, bool anti_shutter) {
  if (new_board) {
    SwirExposure family;
    family.expo_ticks = e.expo_ticks;
    family.readout_ticks = e.readout_ticks;
    family.vmax = e.vmax;
    family.shutter = e.shutter;
    family.fits = e.fits;
    // The family's list but for the frame period, which this board does not take.
    const HwList full = SwirExposureList(family, anti_shutter);
    const std::vector<HwTriple>& rows = full.triples();
    // Relies on the frame-period rows being the last two of SwirExposureList. If that list gains
    // or reorders rows at its end, this cut must follow.
    return HwList().Append(std::span(rows.data(), rows.size() - 2));
  }
  HwList l;
  // The three shutter bytes go out low byte first between hold 1 and hold 0, so they take effect
  // together: shutter 312 (0x138) is sent as 0x38, 0x01, 0x00.
  SwirSensor(l, 0x0234, 1);
  for (uint16_t i = 0; i < 3; ++i) SwirSensor(l, uint16_t(0x0440 + i), uint8_t(e.shutter >> (8 * i)));
  // The frame length is split into two 16-bit halves, high half first: 151530 (0x24FEA) puts 2 in
  // 0xAE00 and 0x4FEA in 0xAC00.
  l.Fpga(0xAE00, e.vmax >> 16).Fpga(0xAC00, e.vmax & 0xFFFF);
  SwirSensor(l, 0x0234, 0);
  return l.Fpga(0x7E00, e.fits ? 1 : 0);
}

HwList SwirFirstWindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned) {
  const HwList family = SwirWindowList(kC28, w, h, x, y, binned);
  if (binned) return family;
  HwList l;
  for (const HwTriple& t : family.triples())
    if (!IsHold(t)) l.Add(t);
  return l;
}

HwList SwirFirstClosingList() {
  // The 0x0200 = 0 row takes back the 0x0200 = 1 that InitSensor writes before the start-up rows,
  // so this list belongs after them.
  HwList l = SwirSensorRows({{0x02DC, 0x00}, {0x02E2, 0x06}, {0x02E3, 0x04}, {0x0404, 0x02}, {0x0426, 0x93},
                             {0x0430, 0x11}, {0x0431, 0x00}, {0x0600, 0x00}, {0x0644, 0x02}, {0x0645, 0x03},
                             {0x07C0, 0x00}, {0x07C1, 0x00}, {0x020C, 0x00}, {0x0200, 0x00}, {0x0788, 0x31}});
  return l.Wait(30).Fpga(0xEE00, 1);
}

HwList SwirFirstDepthRows(bool wide, bool new_board) {
  HwList l = SwirDepthSet(wide, false);
  return SwirSensor(l, 0x193C, new_board ? 0xC0 : 0xF0);
}

// ---- The driver ---------------------------------------------------------------------------

CCooledC28::CCooledC28(const SwirRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledModel(row.frame, model, config, path), m_row(row) {}

CCooledC28::~CCooledC28() = default;

uint32_t CCooledC28::GetCaps() { return CUsb::GetCaps() | kCaps | SwirConditionalCaps(Cam::m_model, feature_level()); }

// ---- Start and stop ----------------------------------------------------------------------

HRESULT CCooledC28::InitSensor() {
  // A failure of the 0x0420 rows, the start table, the depth rows, the closing list or the flush
  // ends the start-up with that error. The mode rows and the window are sent without looking at
  // their results.
  const bool deep = PlbIsHighDepth();
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SendPairs(SwirSensorRows({{0x0200, 1}}));
  HRESULT hr = SendPairs(SwirSensorRows({{0x0420, 0x50}, {0x0421, 0x16}, {0x0424, 0x50}, {0x0425, 0x16}}).Wait(10));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = SendPairs(HwList().Append(SwirStartTable(m_row))))) return hr;
  HwList mode = SwirSensorRows({{0x0304, uint8_t(Binned() ? 0x00 : 0x03)}, {0x023C, uint8_t(Binned() ? 0x11 : 0x00)}});
  (void)SendPairs(mode.Fpga(0x8000, Binned() ? 1 : 0));
  const SwirSize size = SwirResolution(m_row, m_resolution);
  (void)SetWindow(size.width, size.height, 0, 0);
  if (FAILED(hr = SendPairs(SwirFirstDepthRows(deep, NewBoard())))) return hr;
  if (FAILED(hr = SendPairs(SwirFirstClosingList()))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  // Video mode: the sensor free running, whatever the switch answered.
  if (!Trigger()) (void)SoftwareTrigger(0xFFFF);
  return S_OK;
}

// The stop sequence is data: the row's stop_form selects the steps, and their result is dropped
// because there is nobody to report it to.
void CCooledC28::ShutdownCamera() {
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, StopForm(m_frame.stop_form));
}

// ---- Window, ring, speed, depth -----------------------------------------------------------

HRESULT CCooledC28::SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Both sizes are stored before the speed is applied, because SetSpeedInternal sizes the ring
  // from them and the exposure takes its frame length from the height. Values are cut to 16 bits,
  // as in the register list.
  m_window_w.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  const HwList l = SwirFirstWindowList(w & 0xFFFF, h & 0xFFFF, x & 0xFFFF, y & 0xFFFF, Binned());
  if (Binned()) {
    // One write each, none looked at.
    for (const HwTriple& t : l.triples()) (void)WriteRegister(this, t.reg, t.value);
  } else {
    (void)SendPairs(l);
  }
  (void)SetSpeed(m_speed, true);
  return DdrFlush();
}

HRESULT CCooledC28::ConfigFrameRing(uint32_t w, uint32_t h) {
  // The previous ring count goes into the calculation and is then replaced by the new one, so
  // successive calls depend on each other.
  const SwirRing r = SwirRingOf(w, h, PlbIsHighDepth(), m_realtime != 0, m_ring_frames);
  m_ring_frames = r.count;
  return SwirWriteRing(*this, r, false);
}

HRESULT CCooledC28::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)ConfigFrameRing(window_width(), window_height());
  const uint32_t line = SwirFirstLineLength(level, NewBoard(), Usb3(), PlbIsHighDepth(), Binned());
  // Stored before the register writes, so the next exposure conversion uses the new line length
  // even if a write fails.
  m_line_length.store(line, std::memory_order_relaxed);
  (void)WriteRegister(this, 0xAA00, uint16_t(line));
  if (!NewBoard()) return S_OK;
  return SendBulkPairs(SwirLineLengthList(line));
}

// Nothing is reported.
void CCooledC28::SetHighBitDepth(bool wide) {
  // 0xB200 stays at 1 for the whole change and drops to 0 after the speed is applied again and 1
  // ms has passed. The speed step is needed because line length and ring both depend on depth. Two
  // different registers share the number 0x0200 here, one in the sensor and one in the FPGA.
  HwList l = HwList().Fpga(0xB200, 1);
  SwirSensor(l, 0x0200, 1);
  l.Append(SwirDepthSet(wide, false).triples());
  l.Fpga(0x0200, wide ? 1 : 0);
  SwirSensor(l, 0x0200, 0);
  (void)SendPairs(l);
  (void)SetSpeed(m_speed, true);
  win::SleepMs(1);
  (void)WriteRegister(this, 0xB200, 0);
}

// ---- Exposure and gain ----------------------------------------------------------------------

HRESULT CCooledC28::SetExpoTimeInternal(uint32_t time) {
  const SwirFirstExposure e = SwirFirstExposureOf(time, line_length(), window_height(), Binned(), NewBoard());
  return SendBulkPairs(SwirFirstExposureList(e, NewBoard(), SwirAntiShutterOf(pipeline())));
}

HRESULT CCooledC28::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(SwirGainList(gain)); }

// The mode argument is not used: the exposure list reads the anti-shutter state from the pipeline,
// so running the exposure again applies it.
HRESULT CCooledC28::SetAntiShutter(int32_t /*mode*/) {
  (void)CallExpoProcBoth();
  return S_OK;
}

// ---- Trigger ------------------------------------------------------------------------------------

void CCooledC28::SetTriggerMode(uint8_t /*previous*/) {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  if (!NewBoard()) {
    (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  } else {
    // The new board runs the whole sequence in either mode. The 50 us exposure, 42 * 50 = 2100
    // ticks after the 8 us deduction, serves the two settling triggers; CallExpoProcBoth then puts
    // the user's exposure back.
    const uint8_t m = Trigger() ? 1 : 0;
    (void)SendBulkPairs(SwirSyncList(m));
    win::SleepMs(10);
    (void)SendPairs(SwirSensorRows({{0x020C, 0}}));
    (void)WriteRegister(this, 0xEC01, kSoftwareSource);
    (void)SetExpoTimeInternal(50);
    // Two settling triggers at 50 us, then one frame a trigger.
    (void)SendPairs(HwList().Fpga(0xEC03, 2).Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0).Fpga(0xEC03, 1));
    (void)CallExpoProcBoth();
  }
  (void)DdrFlush();
  win::SleepMs(10);
  (void)bLegacyInit(3);
}

HRESULT CCooledC28::SoftwareTrigger(uint16_t count) {
  // The count selects the action: 0xFFFF runs freely, 0 stops, and other values release that many
  // frames.
  if (count == 0xFFFF) {
    if (!NewBoard()) return WriteRegister(this, kSwirFirstGate, 0xFFFF);
    // The sensor back to free running: the synchronisation rows, the trigger block off last.
    const HwList sync = SwirSyncList(0);
    // Leaves out the last row of the synchronisation list so that the trigger engine is switched
    // off after the 5 ms wait and the 0x020C row instead of before them.
    HwList l = HwList().Append(std::span(sync.triples().data(), sync.triples().size() - 1));
    l.Wait(5);
    SwirSensor(l, 0x020C, 0);
    return SendPairs(l.Fpga(kTriggerEngine, 0));
  }
  if (count != 0) {
    if (!NewBoard()) {
      // The gate returns to 0 before the count is written, which also separates two requests for
      // the same count. If this write fails, the count is not sent.
      const HRESULT hr = WriteRegister(this, kSwirFirstGate, 0);
      return FAILED(hr) ? hr : WriteRegister(this, kSwirFirstGate, count);
    }
    // The count must be in place before the 0, 1, 0 pulse on 0xEC0A starts the frames.
    const HRESULT hr = WriteRegister(this, 0xEC03, count);
    if (FAILED(hr)) return hr;
    return SendBulkPairs(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
  }
  return SwirTriggerStop(*this, !NewBoard());
}

// ---- Regions ------------------------------------------------------------------------------

RoiRect CCooledC28::AlignRoi(const RoiRect& rect) {
  return SwirAlignRoi(rect, SwirResolution(m_row, m_resolution), 8, kMinHeight);
}

// All zero, or a region outside the readout: the full frame.
void CCooledC28::WriteRoiRegisters(const RoiRect& rect) {
  const SwirSize size = SwirResolution(m_row, m_resolution);
  // The right and bottom edges are exclusive: left 64, top 32, right 384, bottom 192 becomes a 320
  // x 160 window at 64, 32.
  const RoiRect r = RegionOrFrame(rect, size.width, size.height);
  (void)SetWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Cooling and image processing --------------------------------------------------------------

HRESULT CCooledC28::SetTecEnable(int32_t on) { return SwirSetTec(*this, m_cooler_mode, m_cooler_on, on != 0, true); }

HRESULT CCooledC28::SetTECTarget(int16_t target) { return SwirSetTecTarget(*this, target); }

// Works on the same cooler mode and on state as SetTecEnable, so a change to how either method
// treats them affects both.
HRESULT CCooledC28::SetFanSpeed(int32_t speed) { return SwirSetFan(*this, m_cooler_mode, m_cooler_on, speed); }

HRESULT CCooledC28::GetTemperature(int16_t* temperature) { return SwirReadTemperature(*this, temperature); }

int32_t CCooledC28::GetTecVoltage() { return SwirTecVoltage(*this, m_cooler_mode); }

HRESULT CCooledC28::SetSharpen(int32_t strength) { return SwirSetSharpen(*this, strength); }

HRESULT CCooledC28::SetDenoise(uint8_t strength) { return SendBulkPairs(SwirDenoiseList(strength)); }

}  // namespace ostrel::models::cooled_c
