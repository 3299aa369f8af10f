/*
 * Drives the two cameras described by kC19 and kC22 with one class, where the row's `small` flag
 * picks the timing, the start-up transfers and the way a trigger is stopped. Most setters let a
 * Swir helper build a list of register writes and send it with Burst. The steps share the stored
 * window, line length, ring count and m_frame_lines, so order matters: a window change refills the
 * ring and flushes, a bandwidth change derives a new line length, and the exposure is computed
 * from both and follows them.
 */
#include "models/cooled_c/swir_burst.h"

#include <algorithm>

#include "base/log/trace_log.h"
#include "base/sensor/roi.h"
#include "models/common/group_c_frame_rows.h"
#include "models/common/io_family_timing.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {

// The lookup is dereferenced while static objects are built, so the name must match an existing
// frame row.
const SwirRow kC19{.frame = *FrameRowOf("CCooledC19"), .small = false, .low_noise = false, .start_pairs = 282,
                   .table_black_row = true};
const SwirRow kC22{.frame = *FrameRowOf("CCooledC22"), .small = true, .low_noise = false, .start_pairs = 285,
                   .table_black_row = true};

namespace {

// Returned for a wrong model number and also when the number cannot be read.
constexpr HRESULT kBurstWrongSensor = HRESULT(0x8007001F);
constexpr uint16_t kBurstModelCheckFrom = 0x0101;  // the 1280 x 1024 camera; the other always checks
constexpr uint16_t kShutterFrom = 0x0A00;

}  // namespace

// m_frame_lines starts at 562 or 1070 and holds until SetExpoTimeInternal replaces it with the
// current frame length.
CCooledC19::CCooledC19(const SwirRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : GroupCModel(row.frame, kTriggerTicksPerUs,
                  row.small ? Timing{516, 640, 512, 562, 516} : Timing{656, 1280, 1024, 1024, 516}, model, config,
                  path),
      m_row(row),
      m_frame_lines(row.small ? 562 : 1070) {}

CCooledC19::~CCooledC19() = default;

// Version 0x0A00 of the larger camera qualifies, 0x09FF does not, and the small camera fails at
// any version.
bool CCooledC19::ShutterBoard() const { return !m_row.small && m_version >= kShutterFrom; }

// A snapshot by value: frame_lines is what the last exposure stored, so a caller that needs the
// current length must refresh m_frame_lines first.
SwirTiming CCooledC19::TimingNow() const {
  return {.line_length = line_length(), .precise = m_precise, .min_frame = min_frame(), .frame_lines = m_frame_lines,
          .overclock = Overclocked(), .burst_board = true};
}

bool CCooledC19::AntiShutterOn() const { return SwirAntiShutterOf(pipeline()); }

uint32_t CCooledC19::GetCaps() {
  return CUsb::GetCaps() | SwirBurstCaps(ShutterBoard()) | SwirConditionalCaps(Cam::m_model, feature_level());
}

HRESULT CCooledC19::SetMechanicalShutter(uint8_t state) {
  if (m_row.small) return E_NOTIMPL;
  return WriteRegister(this, 0x3900, state);
}

// ---- Start -------------------------------------------------------------------------------

HRESULT CCooledC19::InitSensor() {
  const bool deep = PlbIsHighDepth();
  HRESULT hr = S_OK;
  // The small camera takes these steps as one burst. The other sends them as single writes and
  // stops at the first failure.
  if (m_row.small) {
    HwList l;
    l.Wait(15).Fpga(0x0200, deep ? 1 : 0);
    SwirSensor(l, 0x0200, 1);
    hr = Burst(l.Fpga(0x1F02, Overclocked() ? 1 : 0));
  } else {
    win::SleepMs(15);
    hr = WriteRegister(this, 0x0200, deep ? 1 : 0);
    const HwTriple sensor = SwirSensorRows({{0x0200, 1}}).triples()[0];
    if (SUCCEEDED(hr)) hr = WriteRegister(this, sensor.reg, sensor.value);
    if (SUCCEEDED(hr)) hr = WriteRegister(this, 0x1F02, Overclocked() ? 1 : 0);
  }
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Burst(SwirSensorRows({{0x0420, 0x50}, {0x0421, 0x16}, {0x0424, 0x50}, {0x0425, 0x16}}).Wait(10)))) return hr;
  if (FAILED(hr = Burst(HwList().Append(SwirStartTable(m_row))))) return hr;
  const bool binned = m_resolution == 1;
  HwList mode = SwirSensorRows({{0x0304, uint8_t(binned ? 0x00 : 0x03)}, {0x023C, uint8_t(binned ? 0x11 : 0x00)}});
  (void)Burst(mode.Fpga(0x0400, binned ? 1 : 0));
  const SwirSize size = SwirResolution(m_row, m_resolution);
  (void)WriteWindow(size.width, size.height, 0, 0);
  if (FAILED(hr = Burst(SwirDepthSet(deep, true)))) return hr;
  // Sensor register 0x0200, set to 1 at the top, returns to 0 only near the end of this list,
  // after the tables, mode, window and depth are in. SetHighBitDepth brackets its changes in the
  // same way.
  HwList closing = SwirSensorRows({{0x02DC, 0x00}, {0x02E2, 0x06}, {0x02E3, 0x04}, {0x0404, 0x02}, {0x0426, 0x93},
                               {0x0430, 0x11}, {0x0431, 0x00}, {0x0600, 0x00}, {0x063C, 0xC0}, {0x0644, 0x02},
                               {0x0645, 0x03}, {0x07C1, 0x00}, {0x020C, 0x00}, {0x0788, 0x31}, {0x0200, 0x00},
                               {0x020C, 0x00}});
  if (FAILED(hr = Burst(closing.Wait(80).Fpga(0x8000, 0).Fpga(0xEE00, 1)))) return hr;
  if (!m_row.small && m_version < kBurstModelCheckFrom) return DdrFlush();
  // The sensor's own model number: a camera that cannot tell it is refused like a wrong one.
  uint16_t a = 0, b = 0;
  // Both reads are tried before the decision, and the zero start values keep the number in the
  // trace defined if one of them fails.
  const HRESULT ra = ReadRegister(this, 0x1316, &a);
  const HRESULT rb = ReadRegister(this, 0x1317, &b);
  const uint16_t model = SwirModelNumberOf(a, b);
  if (FAILED(ra) || FAILED(rb) || model != SwirModelNumber(m_row)) {
    OSTREL_TRACE_ERROR("%s: sensor model %hu, expected %hu", "InitSensor", model, SwirModelNumber(m_row));
    return kBurstWrongSensor;
  }
  return S_OK;
}

HRESULT CCooledC19::ResolutionRoutine() {
  // The window comes first because SetBandwidth sizes the ring from the stored window, and the
  // exposure last because it needs the new line length. Bandwidth gets false for `apply`, as the
  // exposure is sent right after.
  const SwirSize size = SwirResolution(m_row, m_resolution);
  HRESULT hr = WriteWindow(size.width, size.height, 0, 0);
  hr = FirstFailure(hr, SetBandwidth(m_bandwidth, false));
  return FirstFailure(hr, CallExpoProcBoth());
}

HRESULT CCooledC19::SetSyncMode(uint8_t mode) { return Burst(SwirBurstSyncList(mode)); }

HRESULT CCooledC19::TriggerBurst() {
  return Burst(SwirBurstTriggerList({.base_line = min_line(), .min_frame = min_frame(), .frame_lines = m_frame_lines,
                                     .line_length = line_length(), .binned = m_resolution == 1,
                                     .overclock = Overclocked(), .count = m_burst_count}));
}

HRESULT CCooledC19::StartSensor() {
  // The software source is held while the burst and the exposure are written. The configured
  // source is selected last, so an external signal meets a finished set-up. Video mode needs just
  // the flush.
  if (Trigger()) {
    HRESULT hr = SetSyncMode(1);
    if (FAILED(hr)) return hr;
    (void)WriteTriggerSource(kSoftwareSource);
    if (FAILED(hr = TriggerBurst())) return hr;
    (void)CallExpoProcBoth();
    if (FAILED(hr = SetTriggerSource(m_trigger_source))) return hr;
  }
  return DdrFlush();
}

void CCooledC19::SetTriggerMode(uint8_t previous) {
  (void)Pause(1);
  // `previous` is the mode being left; the mode to enter is read from m_trigger_mode below.
  win::SleepMs(10);
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    (void)DdrFlush();
    (void)Pause(0);
    (void)WriteRegister(this, kMixedTrigger, 0);
    (void)WriteRegister(this, 0xEC50, 0);
    (void)CallExpoProcBoth();
    (void)SetSyncMode(0);
    return;
  }
  if (mode > 2) return;  // the stream stays paused
  // Needed when coming from video alone: modes 1 and 2 both run synchronised, so a change between
  // them keeps the setting.
  if (previous == 0) (void)SetSyncMode(1);
  if (mode == 1) {
    (void)SetTriggerSource(kSoftwareSource);
  } else {
    (void)WriteRegister(this, kMixedTrigger, m_mixed_trigger.load() != 0 ? 1 : 0);
    (void)WriteTriggerSource(kSoftwareSource);
  }
  (void)TriggerBurst();
  (void)CallExpoProcBoth();
  // The real source is connected after burst and exposure are in place, as in StartSensor.
  if (mode == 2) (void)SetTriggerSource(m_trigger_source);
  (void)DdrFlush();
  (void)Pause(0);
}

HRESULT CCooledC19::SoftwareTrigger(uint16_t count) {
  if (count == 0) {
    HRESULT hr = Pause(1);
    // The small camera restarts its trigger engine, with 10 ms before the off and 10 ms before the
    // on.
    if (m_row.small) {
      hr = FirstFailure(hr, Burst(HwList().Wait(10).Fpga(kTriggerEngine, 0).Wait(10).Fpga(kTriggerEngine, 1)));
    } else {
      // The sensor runs free for 50 ms and is synchronised again.
      hr = FirstFailure(hr, SetSyncMode(0));
      win::SleepMs(50);
      hr = FirstFailure(hr, SetSyncMode(1));
    }
    hr = FirstFailure(hr, DdrFlush());
    hr = FirstFailure(hr, Pause(0));  // the stream resumes whatever went before
    win::SleepMs(10);
    return hr;
  }
  // 0xFFFF asks for a continuous run and goes straight to the register, not through SetBurstCount.
  HRESULT hr = count == 0xFFFF ? WriteRegister(this, 0xEC03, 0xFFFF) : SetBurstCount(count);
  if (FAILED(hr)) return hr;
  // With an external source and no mixed trigger the count is armed and the outside signal starts
  // the frames, so no strobe follows.
  if (m_trigger_source != kSoftwareSource && m_mixed_trigger.load() == 0) return S_OK;
  if (FAILED(hr = Burst(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0)))) return hr;
  return S_OK;
}

// ---- Window, ring, bandwidth, depth -----------------------------------------------------

HRESULT CCooledC19::WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored before the ring is set, because SetBandwidth later reads the size back through
  // window_width() and window_height().
  StoreWindow(w, h);
  (void)Burst(SwirWindowList(m_row, w, h, x, y, m_resolution == 1, kSwirBurstMap));
  (void)ConfigDdrFrames(w, h);
  return DdrFlush();
}

HRESULT CCooledC19::ConfigDdrFrames(uint32_t w, uint32_t h) {
  // The previous count goes in and the new one replaces it for the next call. The result reports
  // the bulk part; failures of the single transfer writes are dropped.
  const SwirRing r = SwirBurstRingOf(w, h, PlbIsHighDepth(), m_realtime != 0, m_ring_frames);
  m_ring_frames = r.count;
  const HRESULT hr = Burst(r.bulk);
  for (const HwTriple& t : r.transfer.triples()) (void)WriteRegister(this, t.reg, t.value);
  return hr;
}

HRESULT CCooledC19::SetBandwidth(uint8_t percent, bool apply) {
  const uint32_t min_frame = FrameLinesNow();
  (void)ConfigDdrFrames(window_width(), window_height());
  const uint32_t base = SwirBaseLine(m_row, Usb3(), PlbIsHighDepth(), false);
  const uint32_t line = LineLengthFor(base, percent);
  // Stored before the exposure is applied again, so that TimingNow() hands it the new line length.
  StoreTiming(line, min_frame, base);
  const HRESULT hr = Burst(SwirLineLengthList(line));
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

uint32_t CCooledC19::GetMaxFrameRate() { return SwirMaxPrecise(Trigger(), TimingNow()); }

uint32_t CCooledC19::GetMinFrameRate() {
  return SwirMinPrecise(Trigger(), line_length(), min_line(), Overclocked(), true);
}

void CCooledC19::SetHighBitDepth(bool wide) {
  // 0xB200 is 1 during the change and 0 after it, with sensor register 0x0200 bracketed inside.
  // Ring size and base line depend on the depth, so SetBandwidth has to follow.
  HwList l = HwList().Fpga(0xB200, 1);
  SwirSensor(l, 0x0200, 1);
  const HwList set = SwirDepthSet(wide, true);
  l.Append(set.triples());
  l.Fpga(0x0200, wide ? 1 : 0);
  SwirSensor(l, 0x0200, 0);
  (void)Burst(l.Fpga(0xB200, 0));
  (void)SetBandwidth(m_bandwidth, true);
  win::SleepMs(1);
}

HRESULT CCooledC19::SetOverclock(int32_t value) {
  const HRESULT hr = WriteRegister(this, 0x1F02, value != 0 ? 1 : 0);
  if (FAILED(hr)) return hr;
  // Overclocking is part of TimingNow(), so the line length and the exposure are worked out again.
  return SetBandwidth(m_bandwidth, true);
}

// ---- Exposure and gain ------------------------------------------------------------------------

HRESULT CCooledC19::SetExpoTimeInternal(uint32_t time) {
  // Must come before TimingNow(), which copies m_frame_lines. TriggerBurst and the sequencer steps
  // use the same stored value.
  m_frame_lines = FrameLinesNow();
  return Burst(SwirExposureList(SwirExposureOf(time, TimingNow()), AntiShutterOn(), kSwirBurstMap));
}

HRESULT CCooledC19::SetExpoGainInternal(uint16_t gain) { return Burst(SwirGainList(gain)); }

HRESULT CCooledC19::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return Burst(SwirStepExposureList(step, time, TimingNow(), kSwirBurstMap));
}

HRESULT CCooledC19::SetSequencerGain(uint32_t step, uint32_t gain) {
  return Burst(SwirSequencerGainList(step, gain, kSwirBurstMap));
}

// The mode is not used: AntiShutterOn() reads the choice from pipeline(), so sending the exposure
// again is enough to apply it.
HRESULT CCooledC19::SetAntiShutter(int32_t /*mode*/) {
  (void)CallExpoProcBoth();
  return S_OK;
}

// ---- Regions ------------------------------------------------------------------------------

RoiRect CCooledC19::AlignRoi(const RoiRect& rect) {
  return SwirAlignRoi(rect, SwirResolution(m_row, m_resolution), 16);
}

void CCooledC19::WriteRoiRegisters(const RoiRect& rect) {
  const SwirSize size = SwirResolution(m_row, m_resolution);
  ApplyRegion(rect, size.width, size.height);
}

HRESULT CCooledC19::CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) {
  return CheckRoiN(bounding, rects, count, 8, 8, 8, 8);
}

HRESULT CCooledC19::bWriteRoiList(const RoiRect* rects, uint32_t count, const RoiRect& bounding) {
  // An empty list means the full frame of the current resolution, with line length and exposure
  // renewed for it.
  if (count == 0) {
    const SwirSize size = SwirResolution(m_row, m_resolution);
    (void)WriteWindow(size.width, size.height, 0, 0);
    return SetBandwidth(m_bandwidth, true);
  }
  HwList burst;
  const HRESULT hr = SwirRoiList(m_row, rects, count, bounding, burst, kSwirBurstMap);
  if (FAILED(hr)) return hr;  // nothing written
  (void)SendBulkPairs(burst);
  StoreWindow(uint32_t(bounding.right - bounding.left), uint32_t(bounding.bottom - bounding.top));
  (void)ConfigDdrFrames(window_width(), window_height());
  (void)DdrFlush();
  return SetBandwidth(m_bandwidth, true);
}

// ---- Thermometer and image processing -----------------------------------------------------

HRESULT CCooledC19::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  uint16_t a = 0, b = 0;
  HRESULT hr = ReadRegister(this, 0x1490, &a);
  // The second read is skipped if the first fails, and the caller's value is written only when
  // both succeed.
  if (FAILED(hr) || FAILED(hr = ReadRegister(this, 0x1491, &b))) return hr;
  *temperature = SwirTemperatureOf(a, b).tenths;
  return S_OK;
}

HRESULT CCooledC19::SetBlackLevel(int32_t level) {
  // Shallow depth adds 10. The level goes out as two writes to one register, low byte under 0xC0
  // and high byte under 0xC1: shallow 300 becomes 310 = 0x136, sent as 0xC036 and then 0xC101.
  const uint16_t b = uint16_t(level + (PlbIsHighDepth() ? 0 : 10));
  (void)WriteRegister(this, 0x1007, uint16_t(0xC000 | (b & 0xFF)));
  return WriteRegister(this, 0x1007, uint16_t(0xC100 | (b >> 8)));
}

HRESULT CCooledC19::SetDenoise(uint8_t strength) { return Burst(SwirBurstDenoiseList(strength)); }

}  // namespace ostrel::models::cooled_c
