/*
 * Drives the third revision of the 4128 x 2808 camera. Free functions turn readout mode, depth,
 * link and bandwidth into line, frame and exposure lengths, and the driver writes the results to
 * camera registers and sensor lists. A start or still switch runs InitSensor, which loads the mode
 * table, sets the window and then the bandwidth; that last step stores the line and frame lengths
 * that Timing() later hands to the exposure and frame rate arithmetic. So a window or bandwidth
 * change has to come before the exposure that relies on it. Most steps fork on NewGeneration(),
 * because the two firmware generations pace and trigger frames differently.
 */
#include "models/cooled_b/family_4128_rev3.h"

#include <algorithm>
#include <vector>

#include "base/sensor/isp_registers.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/group_b_frame_rows.h"
#include "models/frame/frame_math.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

using cooled_a::A6Board;
using cooled_a::A6Readout;

constexpr VersionedTrailer kFooter68Rev3[] = {{0, TrailerFromEnd(68, 100.0)}};

// Every branch of the exposure arithmetic keeps the shutter value at or above this many lines, so
// an exposure that comes too close to the frame length lengthens the frame instead.
constexpr uint32_t kMarginRev3 = 8;

}  // namespace

// The window, packing, gain and region columns of the third revision; its exposure,
// speed and start-up are its own.
const Sensor4128Row kTB25{
    .frame = *FrameRowOf("TB25"),
    .board = BoardControlRowOf("TB25"),
    .form = A6Board::kColor,
    .sizes = {{4128, 2808}, {4096, 2160}, {2048, 1080}, {1360, 720}},
    .readouts = {A6Readout::kFull4128, A6Readout::kFull4096, A6Readout::kBinned2048, A6Readout::kBinned1360},
    .camera_mode = {0, 1, 2, 3},
    .camera_list = true,
    .gain_limit = 160,
    .window = {{48, 88, 4, 2808, 0x10, 32, 16, 2, 2}, {48, 128, 4, 2160, 0x10, 32, 16, 4, 6}},
    .min_height = {1392, 1080},
    .packing_three = true,
    .column_unit = 4,
    .binned_double_lines = false,
    .trailer = kFooter68Rev3};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLengthBase4128Rev3(bool new_generation, uint8_t mode, bool deep, bool usb3) {
  struct Line {
    uint16_t bits8, deep;
  };
  // [old, new][USB 3, USB 2][modes 0 and 1, mode 2, mode 3 and above]
  constexpr Line kBases[2][2][3] = {
      {{{1320, 2640}, {720, 1440}, {520, 980}}, {{5000, 10000}, {2700, 5400}, {1200, 2400}}},
      {{{440, 880}, {240, 480}, {174, 348}}, {{4400, 8800}, {2400, 4800}, {1740, 3480}}},
  };
  // Modes above 3 share the last column. New generation, USB 3, mode 2, deep picks {240, 480} and
  // gives 480.
  const Line& l = kBases[new_generation ? 1 : 0][usb3 ? 0 : 1][mode <= 1 ? 0 : mode == 2 ? 1 : 2];
  const uint32_t base = deep ? l.deep : l.bits8;
  return !usb3 && deep ? base * 2 : base;
}

// Stretches the base line as the percentage falls: 1320 at 50 percent gives 2640. At 0 or 1
// percent the same base gives 66000, which is capped.
uint32_t LineLength4128Rev3(uint32_t base, uint8_t percent) {
  // 0 would divide by zero; 1 counts as 2 on this camera.
  const uint32_t bw = std::max<uint32_t>(percent, 2);
  // The cap is even, so rounding up below cannot pass it and the result fits a 16-bit register.
  uint32_t l = std::min<uint32_t>(base * 100 / bw, 0xFFFE);
  if (l == 0) l = 2;
  // Lines are kept even: base 174 at 80 percent gives 217, which becomes 218.
  if (l % 2 != 0) ++l;
  return l;
}

// Modes 0 and 1 follow the window, so a lower region allows a higher frame rate: 2808 rows give
// 1504 and 1392 rows give 796. The other modes keep 1200 whatever the region.
uint32_t FrameLengthBase4128Rev3(uint8_t mode, uint32_t window_height) {
  return mode <= 1 ? window_height / 2 + 100 : 1200;
}

// The rate at the shortest frame and the current, stretched line. A zero length answers 0 instead
// of dividing by zero.
uint32_t PreciseMax4128Rev3(const Timing4128Rev3& t) {
  const uint64_t divisor = uint64_t(t.frame_length_base) * t.line_length;
  if (divisor == 0) return 0;
  return uint32_t(std::min<uint64_t>(FrameRateConstant4128Rev3(t.new_generation) / divisor, UINT32_MAX));
}

// Uses the unstretched base line, so the bandwidth percentage does not move this limit. The
// largest base, 20000, times 65520 still fits 32 bits.
uint32_t PreciseMin4128Rev3(const Timing4128Rev3& t) {
  const uint32_t divisor = t.line_length_base * 65520u;  // 32-bit, as the camera's firmware computes it
  if (divisor == 0) return 0;
  return uint32_t(FrameRateConstant4128Rev3(t.new_generation) / divisor) + 1;
}

Exposure4128Rev3 ExposureOf4128Rev3(uint32_t time_us, const Timing4128Rev3& t) {
  Exposure4128Rev3 x;
  const uint64_t clk = ClockOf4128Rev3(t.new_generation);
  uint64_t lines = 0;
  // Half a line is added before the division, so the time rounds to the nearest whole line. The
  // product is 64-bit because a long exposure in clocks passes 32 bits.
  if (t.line_length != 0) lines = (uint64_t(time_us) * clk + t.line_length / 2) / t.line_length;
  x.lines = std::max<uint32_t>(lines > UINT32_MAX ? 0 : uint32_t(lines), 1);
  const uint32_t v = std::max(FrameLines({.numerator = FrameRateConstant4128Rev3(t.new_generation),
                                          .line_length = t.line_length,
                                          .precise = t.precise,
                                          .min_frame = t.frame_length_base}),
                              t.frame_length_base);
  HwList& s = x.sensor;
  if (t.new_generation) {
    // The shutter value is the frame length minus the exposed lines: with a frame of 1504, 1000
    // lines give shutter 504. At 1497 lines the margin no longer fits, so the shutter is 8 and the
    // frame grows to 1505. The sum is 64-bit so that a huge line count cannot wrap and look short.
    if (uint64_t(x.lines) + kMarginRev3 < v) {
      x.shutter = v - x.lines, x.frame = v;
    } else {
      x.shutter = kMarginRev3;
      x.frame = x.lines >= 0xFFFFFFF7u ? 0xFFFFFFFFu : x.lines + kMarginRev3;
    }
    // Tells SetExpoTimeInternal to write the frame length to the camera; on this firmware the
    // sensor list carries only the shutter.
    x.camera_frame = true;
    // 0x302B holds the sensor's registers while the shutter bytes change and releases them at the
    // end of the list, so no frame sees half of a new value.
    s.Sensor(0x302B, 1).Sensor(0x302C, x.shutter & 0xFF).Sensor(0x302D, (x.shutter >> 8) & 0xFF);
    s.Sensor(0x300E, 0).Sensor(0x300F, 0).Sensor(0x302B, 0);
    return x;
  }
  // The older firmware: the sensor's own frame length, in thousands of lines past 0xFFFF.
  if (x.lines > 0xFFFF) {
    // 120000 lines become frame 120 with multiplier 999; the remainder below a thousand lines is
    // dropped.
    x.frame = x.lines / 1000, x.shutter = kMarginRev3, x.multiplier = 0x03E7;
  } else if (x.lines + kMarginRev3 < v) {
    x.shutter = v - x.lines, x.frame = v;
  } else {
    // 0xFFF7 plus the margin is exactly 0xFFFF, the largest 16-bit frame length, so longer
    // exposures in this branch stay there.
    x.shutter = kMarginRev3, x.frame = x.lines >= 0xFFF7 ? 0xFFFF : x.lines + kMarginRev3;
  }
  s.Append(cooled_a::A6FirstExposureList({x.lines, x.frame, x.shutter, x.multiplier}).triples());
  return x;
}

// Milliseconds InitSensor waits between waking the sensor and configuring the image processor.
uint32_t SettleMs4128Rev3(uint8_t mode, bool deep, bool usb3) {
  if (usb3) return 300;
  if (mode <= 1) return deep ? 1800 : 1300;
  if (mode == 2) return deep ? 700 : 300;
  return 300;
}

// ---- Driver -------------------------------------------------------------------------------

CTb4128Rev3::CTb4128Rev3(const Sensor4128Row& row, const ModelRecord* model, Implcfg* config,
                         const std::string& path)
    : CooledBModel(row.frame, *row.board, 0, model, config, path), m_row(row) {}

CTb4128Rev3::~CTb4128Rev3() = default;

// Holds what SetBandwidth last stored, so that must have run for the current mode, depth and
// window.
Timing4128Rev3 CTb4128Rev3::Timing() const {
  return {.new_generation = NewGeneration(),
          .line_length = line_length(),
          .line_length_base = m_line_length_base.load(std::memory_order_relaxed),
          .frame_length_base = frame_length_base(),
          .precise = m_precise};
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CTb4128Rev3::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  const HRESULT hr = InitSensor();
  if (FAILED(hr)) return hr;
  // Shutdown sets this register to 0, so each start has to restore the fan speed.
  return WriteRegister(this, 0x0C00, m_fan_speed);
}

// Failures of the setup, standby, table and wake-up steps end the start; the writes cast to void
// are attempted without stopping it.
HRESULT CTb4128Rev3::InitSensor() {
  const bool fresh = NewGeneration();
  // On the older firmware only a trigger's restart starts the sensor in software trigger mode.
  if (!fresh && m_trigger_mode.load(std::memory_order_relaxed) == 1 && m_trigger_init == 0) return S_OK;
  const bool deep = PlbIsHighDepth();
  const uint8_t mode = Mode();
  // Address and value pairs; a pair led by kSleepMarker is a wait, here before the mode and again
  // before the depth.
  const uint16_t setup[] = {kSleepMarker, 50, 0x2000, mode, kSleepMarker, 10, 0x0200, uint16_t(deep ? 1 : 0)};
  HRESULT hr = WriteRegisterList(this, setup, uint32_t(std::size(setup)));
  if (FAILED(hr)) return hr;
  // The sensor goes into standby first and stays there while its tables, window and first exposure
  // are loaded.
  HwList standby(kTargetSensor20);
  standby.Wait(50).Sensor(0x3000, 0x13).Sensor(0x3008, 0).Sensor(0x3019, 0).Sensor(0x3042, 0);
  standby.Sensor(0x3092, PlbGetCG() != 0 ? 1 : 0).Sensor(0x3033, 0x30).Sensor(0x303C, 0x01);
  if (FAILED(hr = SendSensorPairs(standby))) return hr;
  if (FAILED(hr = SendBulkPairs(HwList(kTargetSensor20).Append(cooled_a::A6StartTable())))) return hr;
  win::SleepMs(10);
  HwList fixed(kTargetSensor20);
  if (FAILED(hr = SendSensorPairs(fixed.Sensor(0x3000, 0x12).Sensor(0x3A43, 0).Sensor(0x310B, 0)))) return hr;
  if (FAILED(hr = SendBulkPairs(HwList(kTargetSensor20).Append(cooled_a::A6SensorTable())))) return hr;
  (void)WriteModeTable4128();
  (void)WriteRegister(this, 0xEE00, 1);
  (void)SetExpoTimeInternal(100);
  (void)CallExpoProcGain();
  // With a trigger mode set, the newer firmware starts with its frame count at 0 and sends nothing
  // until SoftwareTrigger writes a count.
  if (fresh && FAILED(hr = WriteRegister(this, 0x0A00, Trigger() ? 0 : 0xFFFF))) return hr;
  HwList on(kTargetSensor20);
  // Leaves standby in stages, with waits before and after; 0x3000 reaches 0 only after the two
  // 0x35E5 writes.
  on.Wait(20).Sensor(0x3000, 0x02).Sensor(0x35E5, 0x92).Sensor(0x35E5, 0x9A).Sensor(0x3000, 0x00).Wait(110);
  if (FAILED(hr = SendSensorPairs(on))) return hr;
  (void)WriteSonyI2C(this, 0x3033, fresh ? 0x10 : 0x20);
  (void)WriteSonyI2C(this, 0x3017, fresh ? 0xAB : 0xA8);
  (void)CallExpoProcTime();
  win::SleepMs(SettleMs4128Rev3(mode, deep, Usb3()));
  return InitIspOfConfig(2, 2);
}

void CTb4128Rev3::ShutdownCamera() {
  (void)WriteRegister(this, 0x0C00, 0);
  // The newer firmware stops its frames before the sensor enters standby. Results are ignored so
  // that a failed write does not keep the later ones from being tried.
  if (NewGeneration()) {
    (void)WriteRegister(this, 0x0A00, 0);
    (void)WriteSonyI2C(this, 0x3000, 0x13);
  } else {
    (void)WriteSonyI2C(this, 0x3033, 0x30);
  }
}

HRESULT CTb4128Rev3::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteSonyI2C(this, 0x3033, 0x30);
  return InitSensor();
}

// ---- Mode, window, bandwidth ---------------------------------------------------------------

HRESULT CTb4128Rev3::WriteModeTable4128() {
  const uint8_t mode = Mode();
  HRESULT hr = S_OK;
  // Mode 0 takes the 8-bit set at either depth; the other modes' tables have one set.
  if (mode <= 3) hr = SendBulkPairs(HwList(kTargetSensor20).Append(cooled_a::A6FirstModeTable(m_row.readouts[mode], false)));
  // The window is set even when the mode table failed, because it also refreshes the stored
  // timing; the table's failure is then the one returned.
  const Size4128 full = m_row.sizes[std::min<uint8_t>(mode, 3)];
  const HRESULT window = SetWindow4128(full.width, full.height, 0, 0);
  return FAILED(hr) ? hr : window;
}

HRESULT CTb4128Rev3::SetWindow4128(uint32_t w, uint32_t h, uint32_t c, uint32_t d) {
  // Stored before anything else because SetBandwidth, called at the end, derives the frame length
  // from it.
  m_window_h.store(h, std::memory_order_relaxed);
  const Window4128 win = WindowOf4128(m_row, Mode(), w, h, c, d);
  (void)SendSensorPairs(win.sensor);
  // Without an output window only the sensor is re-programmed, and the camera's output and packing
  // registers keep their values.
  if (win.has_output) {
    for (size_t i = 0; i < 4; ++i) (void)WriteRegister(this, uint16_t(0xA200 + 0x200 * i), win.output[i]);
    const cooled_a::A6Packing p = cooled_a::A6PackingOf(win.pack_width, win.pack_height, PlbIsHighDepth(), false);
    (void)WriteRegister(this, 0x5A00, p.word);
    (void)WriteRegister(this, 0x5C00, uint16_t(p.total & 0xFFFF));
    (void)WriteRegister(this, 0x5E00, uint16_t(p.total >> 16));
  }
  return SetBandwidth(m_bandwidth, true);
}

HRESULT CTb4128Rev3::SetBandwidth(uint8_t percent, bool apply) {
  const bool fresh = NewGeneration();
  const bool deep = PlbIsHighDepth();
  const uint8_t mode = Mode();
  m_frame_length_base.store(FrameLengthBase4128Rev3(mode, window_height()), std::memory_order_relaxed);
  const uint32_t base = LineLengthBase4128Rev3(fresh, mode, deep, Usb3());
  m_line_length_base.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLength4128Rev3(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  uint32_t sensor_line = l;
  HRESULT hr = S_OK;
  if (fresh) {
    // Here the camera paces the lines, so the stretched length goes to it and the sensor gets a
    // fixed one. On the older firmware the sensor itself takes the stretched length.
    hr = WriteRegister(this, 0x8000, uint16_t(l));
    sensor_line = mode <= 1 && deep ? 2600 : 1300;
  }
  // The first failure is answered; the pipeline keeps the percentage either way.
  const HRESULT sent = SendSensorPairs(cooled_a::A6FirstLineList(sensor_line));
  if (SUCCEEDED(hr)) hr = sent;
  // The frame length for a given rate depends on the line length, so the rate is applied again
  // after a change.
  if (apply) (void)SetPrecise(m_precise);
  return hr;
}

uint32_t CTb4128Rev3::GetMaxFrameRate() { return PreciseMax4128Rev3(Timing()); }
uint32_t CTb4128Rev3::GetMinFrameRate() { return PreciseMin4128Rev3(Timing()); }

// ---- Exposure, gain ---------------------------------------------------------------------

HRESULT CTb4128Rev3::SetExpoTimeInternal(uint32_t time) {
  const Exposure4128Rev3 x = ExposureOf4128Rev3(time, Timing());
  HRESULT hr = S_OK;
  if (x.camera_frame) {
    // High half, then low half, then the shutter. A failure returns early, so the sensor is not
    // given a shutter meant for a frame length the camera did not take.
    if (FAILED(hr = WriteRegister(this, 0x4000, uint16_t(x.frame >> 16)))) return hr;
    if (FAILED(hr = WriteRegister(this, 0x5000, uint16_t(x.frame & 0xFFFF)))) return hr;
  }
  return SendSensorPairs(x.sensor);
}

HRESULT CTb4128Rev3::SetExpoGainInternal(uint16_t gain) {
  return SendSensorPairs(cooled_a::A6FirstGainList(A6Board::kMono, GainOf4128(m_row, Mode(), gain, PlbGetCG())));
}

HRESULT CTb4128Rev3::SetConversionGain(int32_t gain) {
  (void)WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
  // The gain calculation takes the conversion gain as an input, so the gain has to be sent again.
  return CallExpoProcGain();
}

// ---- Frames, depth, trigger -------------------------------------------------------------

int32_t CTb4128Rev3::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  const int32_t r = PlUsb<CTb4128Rev3>::ReadFrame(frame, width, height, stop);
  // The older firmware starts the sensor anew for each software trigger, so once a frame has been
  // read the stream is stopped until the next one.
  if (r == 1 && !NewGeneration() && Trigger()) StopForTrigger();
  return r;
}

void CTb4128Rev3::StopForTrigger() {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)bLegacyInit(0);
  (void)ostrel::StreamReset(*this);
}

// In trigger modes too.
void CTb4128Rev3::SetHighBitDepth(bool /*deep*/) { RestartSensor(); }

void CTb4128Rev3::SetTriggerMode(uint8_t /*mode*/) {
  if (!NewGeneration()) {
    SwitchTriggerByRestart(false);
    return;
  }
  // The memory is flushed only once the frames are stopped; otherwise new ones could fill it
  // again.
  if (!Trigger()) {
    (void)WriteRegister(this, 0x0A00, 0xFFFF);
  } else if (SUCCEEDED(WriteRegister(this, 0x0A00, 0))) {
    (void)DdrFlush();
  }
}

// The newer firmware counts the frames: 0, then the count (0xFFFF runs continuously).
HRESULT CTb4128Rev3::SoftwareTrigger(uint16_t count) {
  // The older firmware has no frame counter here, so the count is unused and a restart produces
  // the frame.
  if (!NewGeneration()) return TriggerByRestart(m_trigger_init);
  const HRESULT hr = WriteRegister(this, 0x0A00, 0);
  if (FAILED(hr)) return hr;
  return WriteRegister(this, 0x0A00, count);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb4128Rev3::AlignRoi(const RoiRect& rect) {
  // The empty rectangle makes WriteRoiRegisters select the full frame, so no region applies in
  // trigger modes.
  if (Trigger()) return {};
  return AlignRoiNoIo4128(m_row, Mode(), rect);
}

void CTb4128Rev3::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  // All zeros stand for the full frame of the current mode, for example 4096 x 2160 in mode 1.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    const Size4128 full = m_row.sizes[std::min<uint8_t>(Mode(), 3)];
    r = {0, 0, int32_t(full.width), int32_t(full.height)};
  }
  (void)SetWindow4128(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

}  // namespace ostrel::models::cooled_b
