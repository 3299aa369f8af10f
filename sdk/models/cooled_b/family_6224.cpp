/*
 * Turns exposure times, windows and line widths into register values with free functions, and
 * sends them to a 6224 x 4168 camera as single writes or pair lists. Mode, depth and low noise are
 * read from the driver's current state, not from arguments, so that state must hold the new value
 * before the method that sends it runs. Window, depth and low-noise changes finish by setting the
 * speed again. SetSpeedInternal then stores the line period in an atomic, and the exposure methods
 * combine it with the stored window height to get lines, frame length and shutter.
 */
#include "models/cooled_b/family_6224.h"

#include <algorithm>

#include "base/sensor/isp_registers.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cm2811_driver.h"
#include "models/common/cooled_model.h"
#include "models/common/family_6224_io.h"
#include "models/common/family_a10.h"
#include "models/common/frame_memory.h"
#include "models/common/group_b_frame_rows.h"
#include "models/frame/frame_math.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

constexpr uint16_t kFrames6224 = 0x0A00;  // frames to stream: 0xFFFF free running, 0 none, n frames
constexpr uint64_t kLongBase6224 = 21600000;  // 300 ms in 72 MHz clocks

HwList& SensorPair(HwList& l, uint16_t reg, uint32_t data) { return cooled_a::SensorByte(l, reg, data); }

// The high byte of the sensor register selects the camera register and the low byte travels with
// the data: sensor 0x002F with data 0x12 becomes 0x2F12 written to 0x1000, and 0x0113 goes through
// 0x1001.
HRESULT WriteSensorByWindow(CUsb* usb, uint16_t reg, uint8_t data) {
  return WriteRegister(usb, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data));
}

// The start's first pairs: 100 ms, black level cleared, sensor set-up, the camera's 0xBF00.
HwList PreparePairs6224() {
  HwList l;
  l.Wait(100);
  for (const uint16_t reg : {uint16_t(0x0042), uint16_t(0x0043), uint16_t(0x0044), uint16_t(0x0045)}) SensorPair(l, reg, 0);
  SensorPair(l, 0x01EE, 0x01);
  SensorPair(l, 0x0000, 0x04);
  SensorPair(l, 0x0003, 0x10);
  SensorPair(l, 0x0007, 0x01);
  SensorPair(l, 0x0051, 0x08);
  SensorPair(l, 0x0113, 0x00);
  return l.Fpga(0xBF00, 0x00EE);
}

}  // namespace

// The driver keeps a reference to its row, not a copy, so a row must outlive it, as these static
// ones do. The two rows differ in column offsets only in modes 1 and 2.
const Sensor6224Row kTB26{.frame = *FrameRowOf("TB26"), .board = BoardControlRowOf("TB26"), .colour = false,
                          .packing_with_window = true, .column_add = {24, 32, 24}, .long_trigger_pause = true};
const Sensor6224Row kTB27{.frame = *FrameRowOf("TB27"), .board = BoardControlRowOf("TB27"), .colour = true,
                          .packing_with_window = false, .column_add = {24, 24, 16}, .long_trigger_pause = false};

// ---- Arithmetic ---------------------------------------------------------------------------

Exposure6224NoIo ExposureOf6224NoIo(uint32_t time_us, uint32_t line_period, uint32_t window_height, uint8_t mode,
                                    bool low_noise) {
  // The family's lines, frame length and shutter.
  const Exposure6224 family = ExposureOf6224(
      time_us, {.line_period = line_period, .window_height = window_height, .mode = mode, .low_noise = low_noise});
  Exposure6224NoIo x;
  x.lines = family.lines;
  x.frame = family.frame;
  x.shutter = family.shutter;
  x.exposed_lines = family.exposed_lines;
  // The same call fills the list and returns the count, so the pairs sent and the values reported
  // cannot drift apart.
  x.long_count = FramePairs1291(x.list, 0x0018, x.shutter, x.frame, line_period);
  return x;
}

// Example: 1,200 clocks x 60,002 lines less the base is 50,402,400, sent as 0, 769 and 5,216 in
// 0x4400, 0x4500 and 0x4600. Only the low 48 bits reach the camera, while the caller gets all 64.
uint64_t FramePairs1291(HwList& l, uint16_t shutter_reg, uint32_t shutter, uint32_t frame, uint32_t line) {
  // Widened before multiplying: at 72 MHz a frame beyond about 59.6 s has more clocks than 32 bits
  // hold.
  const uint64_t m = uint64_t(line) * frame - kLongBase6224;
  SensorPair(l, shutter_reg, shutter & 0xFF);
  SensorPair(l, uint16_t(shutter_reg + 1), (shutter >> 8) & 0x7F);
  l.Fpga(0x4000, frame >> 16).Fpga(0x5000, frame & 0xFFFF);
  l.Fpga(0x4400, uint32_t(m >> 32) & 0xFFFF).Fpga(0x4500, uint32_t(m >> 16) & 0xFFFF).Fpga(0x4600, uint32_t(m) & 0xFFFF);
  return m;
}

// In 8 bits a block is 1024 pixels and the rest counts in units of 16; deep halves both. Width
// 6224 in 8 bits gives 6 blocks and a rest of 5, so the word is 0x0506. Pixels short of a whole
// unit are dropped by the division.
Packing6224 PackingOf6224(uint32_t w, uint32_t h, bool deep) {
  const uint32_t rest = deep ? (w / 8) % 64 : (w / 16) % 64;
  uint32_t blocks = deep ? w / 512 : w / 1024;
  Packing6224 p;
  p.word = uint16_t(rest * 256 + blocks);
  // Rounded up only after the word is built: the word carries whole blocks, the total counts the
  // partial one too, here 7 x 4168 = 29,176.
  if (rest != 0) ++blocks;
  p.total = blocks * h;
  return p;
}

HwList WindowList6224NoIo(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t mode, bool low_noise,
                          const Sensor6224Row& row) {
  // Modes above 2 share the values of mode 2; the clamp also keeps the index inside the
  // three-entry tables.
  const uint8_t m = std::min<uint8_t>(mode, 2);
  constexpr uint32_t kTopMul[3] = {1, 2, 3}, kTopAdd[3] = {25, 25, 27};
  // The top row scales with the mode: y = 10 gives 35 in mode 0, 45 in mode 1 and 57 in mode 2.
  const uint32_t top = kTopMul[m] * y + kTopAdd[m];
  const uint32_t rows = h + 40;
  HwList l;
  SensorPair(l, 0x0008, top & 0xFF);
  SensorPair(l, 0x0009, (top >> 8) & 0x3F);
  SensorPair(l, 0x000A, rows & 0xFF);
  SensorPair(l, 0x000B, (rows >> 8) & 0x3F);
  const uint32_t output = m != 0 ? 23 : low_noise ? 43 : 45;
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, (x + row.column_add[m]) / 4).Fpga(0xA800, output);
}

// ---- Driver -------------------------------------------------------------------------------

CTb6224::CTb6224(const Sensor6224Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, kIoClock6224, model, config, path), m_row(row) {}

CTb6224::~CTb6224() = default;

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CTb6224::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Taken from the member after the pipeline step, not from the argument, so both hold the same
  // mode before the sensor set-up reads it.
  m_resolution_link = m_resolution;
  HRESULT hr = SendPairs(PreparePairs6224());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  (void)InitSensor();
  if (m_row.colour) {
    if (FAILED(hr = InitIspOfConfig(4, 4))) return hr;
  }
  win::SleepMs(10);
  // In trigger mode the counter is left alone here, so free running is not switched on and frames
  // wait for SoftwareTrigger.
  if (!Trigger()) (void)WriteRegister(this, kFrames6224, 0xFFFF);
  return WriteRegister(this, 0xEE00, 1);
}

// Its tables report nothing: a refused pair ends the table and leaves the rest unsent.
HRESULT CTb6224::InitSensor() {
  // Mode() reads m_resolution, so a caller that changes the mode must store it first, as
  // SwitchStill does.
  const uint8_t mode = Mode();
  const bool deep = PlbIsHighDepth();
  (void)WriteRegister(this, 0x2000, std::min<uint8_t>(mode, 2));
  if (mode == 0) (void)WriteRegister(this, 0x0300, deep ? 3 : 1);
  (void)SendPairs(HwList().Append(StartupTable6224(mode, PlbIsLowNoise(), deep)));
  // The window goes back to the full frame of the mode, replacing a region set earlier. This also
  // stores the new window size and sets the speed again.
  const Size6224 full = FullFrame6224(mode);
  (void)SetWindow6224(full.width, full.height, 0, 0);
  return S_OK;
}

// Results are ignored so that a failed request does not keep the later steps from being tried.
void CTb6224::ShutdownCamera() {
  (void)WriteRegister(this, kFrames6224, 0);
  (void)WriteSensorByWindow(this, 0x0000, 0x01);  // standby
  (void)SetFanSpeed(0);
}

// Frames are stopped and the sensor put in standby before the mode's tables are rewritten;
// exposure and gain follow, because the new mode changes the lines they are computed from.
HRESULT CTb6224::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, kFrames6224, 0);
  (void)WriteSensorByWindow(this, 0x0000, 0x01);
  (void)InitSensor();
  (void)CallExpoProcGain();
  // Standby is released first, and frames are let through only after 50 ms.
  HwList l;
  SensorPair(l, 0x0000, 0x00).Wait(50).Fpga(kFrames6224, 0xFFFF);
  (void)SendPairs(l);
  return S_OK;
}

// ---- Window, packing, speed, depth, low noise ------------------------------------------------

HRESULT CTb6224::SetPacking6224(uint32_t w, uint32_t h) {
  // The total is split over two 16-bit registers; 6224 x 4168 deep gives 54,184, so the upper one
  // gets 0.
  const Packing6224 p = PackingOf6224(w, h, PlbIsHighDepth());
  (void)WriteRegister(this, 0x5A00, p.word);
  (void)WriteRegister(this, 0x5C00, uint16_t(p.total & 0xFFFF));
  return WriteRegister(this, 0x5E00, uint16_t(p.total >> 16));
}

HRESULT CTb6224::SetWindow6224(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF;
  // The new size is passed directly because the stored one still describes the old window at this
  // point.
  if (m_row.packing_with_window) (void)SetPacking6224(w, h);
  // Stored before the speed is set: SetSpeedInternal computes the packing from these members on a
  // row without packing_with_window, and the exposure takes its frame length from the height.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendPairs(WindowList6224NoIo(w, h, x & 0xFFFF, y & 0xFFFF, Mode(), PlbIsLowNoise(), m_row));
  // The line period follows the new window.
  return SetSpeed(m_speed, true);
}

HRESULT CTb6224::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  HRESULT hr = S_OK;
  if (!m_row.packing_with_window) hr = SetPacking6224(window_width(), window_height());
  const uint32_t p = LinePeriod6224(level, Mode(), deep, PlbIsLowNoise(), Usb3());
  // Both writes below are attempted even if the packing failed, and the stored period changes even
  // if its own write fails.
  m_line_length.store(p, std::memory_order_relaxed);
  const HRESULT line = WriteRegister(this, 0x8000, uint16_t(p));
  const HRESULT depth = WriteRegister(this, 0x1D00, deep ? 2000 : 400);
  // The first failed request is answered.
  if (FAILED(hr)) return hr;
  return FAILED(line) ? line : depth;
}

void CTb6224::SetHighBitDepth(bool /*deep*/) {
  // Only in mode 0 does InitSensor write 0x0300, whose value depends on the depth. The packing is
  // then written explicitly because with packing_with_window the speed does not write it.
  if (Mode() == 0) (void)InitSensor();
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetPacking6224(window_width(), window_height());
  (void)SetSpeed(m_speed, true);
}

HRESULT CTb6224::SetLowNoiseInternal(int32_t /*on*/) {
  // Outside mode 0 the output value in 0xA800 is 23 with or without low noise. In mode 0 the 43
  // and 45 below must match those in WindowList6224NoIo.
  if (Mode() != 0) return S_OK;
  const bool low_noise = PlbIsLowNoise();
  (void)SendPairs(HwList().Append(StartupTable6224(0, low_noise, PlbIsHighDepth())));
  (void)WriteRegister(this, 0xA800, low_noise ? 43 : 45);
  (void)SetSpeed(m_speed, true);
  return S_OK;
}

// ---- Exposure, gain ---------------------------------------------------------------------

HRESULT CTb6224::SetExpoTimeInternal(uint32_t time) {
  return SendBulkPairs(ExposureOf6224NoIo(time, line_length(), window_height(), Mode(), PlbIsLowNoise()).list);
}

// Repeats the arithmetic of SetExpoTimeInternal and converts the exposed lines back: 600 lines of
// 1,200 clocks are 10,000 us. With a line period of 0 the programmed time is returned unchanged.
uint32_t CTb6224::ExposedTime(uint32_t programmed) {
  const uint32_t p = line_length();
  const Exposure6224NoIo x = ExposureOf6224NoIo(programmed, p, window_height(), Mode(), PlbIsLowNoise());
  return p != 0 ? MicrosecondsOfTicks(uint64_t(x.exposed_lines) * p, 72.0) : programmed;
}

HRESULT CTb6224::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList6224(gain, PlbGetCG() != 0)); }

// The range byte of the pipeline's gain; with no pipeline yet that gain counts as 100 %.
HRESULT CTb6224::SetConversionGain(int32_t gain) {
  return WriteSensorByWindow(this, 0x002F, RangeByte6224(group2::PipelineGainOf(*this), gain != 0));
}

HRESULT CTb6224::ReadFpgaVersion(uint16_t* version) { return cooled_a::ReadFpgaVersionNow(*this, version); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb6224::AlignRoi(const RoiRect& rect) { return AlignRoi6224(rect, Mode()); }

// All zero, or a region outside the readout: the full frame.
void CTb6224::WriteRoiRegisters(const RoiRect& rect) {
  const Size6224 full = FullFrame6224(Mode());
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)SetWindow6224(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger -------------------------------------------------------------------------------

HRESULT CTb6224::DdrFlush() { return group3::DdrFlushPaced(*this); }

// Trigger() already tells the new mode: entering trigger mode asks for 0 frames, leaving it for
// free running. The stream is reset only 20 ms after that request, with 30 ms more before
// returning.
void CTb6224::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  win::SleepMs(20);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
}

HRESULT CTb6224::SoftwareTrigger(uint16_t count) {
  return TriggerOrLongSingle(count, {.control = 0x0003, .restart = 0x01EE, .pause = m_row.long_trigger_pause});
}

}  // namespace ostrel::models::cooled_b
