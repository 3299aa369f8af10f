/*
 * Turns exposure, speed, window, depth and trigger settings into register lists and sends them to
 * the camera. The arithmetic functions touch no hardware; the driver methods feed them the current
 * mode, depth and link and send the result. A window change leads to a new frame ring and line
 * period, and the exposure is computed from the stored line period and window height, so it has to
 * come after them. Mode and depth are read from the base's members at the time of each call, so
 * those must be set before the methods here run.
 */
#include "models/cooled_b/family_5280_io.h"

#include <algorithm>
#include <array>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/family_a10.h"
#include "models/common/family_a5.h"
#include "models/common/family_a9.h"
#include "models/common/group_b_frame_rows.h"
#include "models/frame/frame_math.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

constexpr uint16_t kFrameOutput5280 = 0x0100;  // 0xFFFF: frames out continuously; 0: stopped
constexpr uint16_t kEngine5280 = 0xEC00;       // trigger engine on (1) or off (0)
constexpr uint16_t kLongArmed5280 = 0x1F03;    // 1 while a long exposure is armed

HwList& Row5280Io(HwList& l, uint16_t reg, uint32_t data) { return cooled_a::SensorByte(l, reg, data); }

// The line period by [level][USB 3, USB 2][modes 0/1, 2, 3, 4].
constexpr uint16_t kLines5280Io[4][2][4] = {
    {{1462, 1038, 1092, 1092}, {22080, 9660, 5520, 1612}},
    {{1038, 888, 920, 878}, {15578, 8244, 4604, 1320}},
    {{828, 778, 736, 702}, {12462, 4946, 3052, 988}},
    {{736, 680, 554, 554}, {7788, 3864, 2544, 806}},
};

}  // namespace

// Both lookups must yield a row: the frame row is copied here, and the driver's constructor
// dereferences the board pointer. Drivers hold this row by reference, so it has to outlive them.
const Sensor5280IoRow kTB46{.frame = *FrameRowOf("TB46"), .board = BoardControlRowOf("TB46")};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LinePeriod5280Io(uint16_t level, uint8_t mode, bool deep, bool usb3) {
  // Modes 0 and 1 share column 0, modes 2 and 3 take columns 1 and 2, and anything from 4 up takes
  // column 3. Level 2, mode 4 at high depth on USB 2 reads 988 and returns 1976.
  const uint8_t column = mode <= 1 ? 0 : uint8_t(std::min<uint8_t>(mode, 4) - 1);
  const uint32_t p = kLines5280Io[std::min<uint16_t>(level, 3)][usb3 ? 0 : 1][column];
  // The largest entry, 22080, doubles to 44160, so the mask drops nothing with this table.
  return deep ? (p * 2) & 0xFFFF : p;
}

// Worked case: 10000 us at a period of 736 and height 3954 is 500000 clocks, which gives 679
// lines. The base is 3988, so the frame stays 3988 and the shutter is 3988 - 679 = 3309.
Exposure5280Io ExposureOf5280Io(uint32_t time_us, uint32_t line_period, uint32_t height, uint8_t mode) {
  Exposure5280Io x;
  const uint64_t p = line_period;
  x.ticks = SplitTicks(TicksOf(time_us, kIoClock5280), TickWidth::k48).value;
  // A line period of 0 (or a quotient past 32 bits) counts no lines: the minimum.
  const uint64_t q = p == 0 ? 0 : (uint64_t(time_us) * 50 + p / 2) / p;
  x.lines = std::max<uint32_t>(q > UINT32_MAX ? 0 : uint32_t(q), 2);
  x.base = mode == 2 ? 2 * height + 40 : height + 34;
  // In both branches the exposure is frame minus shutter, and the shutter is never below 2. The
  // sum is 64-bit so a huge line count cannot wrap and look short. One second at a period of 736
  // is 67935 lines, past the base of 3988, so the frame grows to 67937 with the shutter at 2.
  if (uint64_t(x.lines) + 2 < x.base) {
    x.frame = x.base;
    x.shutter = x.base - x.lines;
  } else {
    // Saturates: from 0xFFFFFFFD lines up, adding 2 would reach or pass the 32-bit limit.
    x.frame = x.lines >= 0xFFFFFFFDu ? 0xFFFFFFFFu : x.lines + 2;
    x.shutter = 2;
  }
  x.shutter_ticks = uint32_t(p * x.shutter);
  // Uses the base, not the lengthened frame, so a long exposure leaves it unchanged: 3988 x 736 =
  // 2935168 ticks.
  x.frame_ticks = uint64_t(x.base) * p;
  HwList& l = x.list;
  Row5280Io(l, 0x0207, x.shutter & 0xFF);
  Row5280Io(l, 0x0208, (x.shutter >> 8) & 0xFF);
  FpgaWords32(l, 0x0500, 0x0600, x.frame);
  // The 48-bit count goes out high word first. The longest exposure, 0xFFFFFFFF us, is
  // 0x31FFFFFFCE ticks and is sent as 0x0031, 0xFFFF, 0xFFCE.
  l.Fpga(0xEC05, uint32_t(x.ticks >> 32) & 0xFFFF)
      .Fpga(0xEC06, uint32_t(x.ticks >> 16) & 0xFFFF)
      .Fpga(0xEC10, uint32_t(x.ticks) & 0xFFFF);
  FpgaWords32(l, 0xEC30, 0xEC31, x.shutter_ticks);
  // High, middle and low words again, but the register addresses do not run in that order.
  l.Fpga(0xEC24, uint32_t(x.frame_ticks >> 32) & 0xFFFF)
      .Fpga(0xEC0C, uint32_t(x.frame_ticks >> 16) & 0xFFFF)
      .Fpga(0xEC25, uint32_t(x.frame_ticks) & 0xFFFF);
  FpgaWords32(l, 0xEC62, 0xEC63, x.lines + 1);
  l.Fpga(0xEC66, x.base & 0xFFFF);
  return x;
}

HwList ModeList5280Io(uint8_t mode) {
  // Clamped once, so the table sent and the value in 0x0400 name the same mode even for an input
  // above 4.
  const uint8_t m = std::min<uint8_t>(mode, 4);
  return ModeTable5280(m, true).Fpga(0x0400, m);
}

// ---- Driver -------------------------------------------------------------------------------

CTb5280Io::CTb5280Io(const Sensor5280IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, kIoClock5280, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kIoClock5280;
  m_trigger_source = 5;  // the software trigger
}

CTb5280Io::~CTb5280Io() = default;

HRESULT CTb5280Io::WriteSensor5280(uint16_t reg, uint8_t data) {
  // The register's high byte selects the address and its low byte travels with the data: register
  // 0x0200 with data 4 becomes a write of 0x0004 to 0x1002.
  return WriteRegister(this, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data));
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CTb5280Io::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Copied from m_resolution after step 1 rather than from the argument, so the two members agree
  // when InitSensor runs.
  m_resolution_link = m_resolution;
  return InitSensor();
}

// The tables report nothing; the sensor's start and the image processor end the start
// with their error.
HRESULT CTb5280Io::InitSensor() {
  (void)Send(cooled_a::A9StartList(false));
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)WriteModeTable5280();
  if (TakesConversionGain5280(Mode())) (void)Send(cooled_a::A9ConversionGainList(PlbGetCG() != 0));
  const HRESULT hr = WriteSensor5280(0x0200, 4);
  if (FAILED(hr)) return hr;
  return InitIsp(1);
}

HRESULT CTb5280Io::WriteModeTable5280() {
  (void)Send(ModeList5280Io(Mode()));
  // Sending a mode table drops any earlier region, since the window returns to the mode's full
  // frame at the origin. The exposure comes last because it is worked out from the line period and
  // window height that the window step stores.
  const Size5280 full = FullFrame5280(Mode(), true);
  (void)SetWindow5280(full.width, full.height, 0, 0);
  (void)SetBandwidth(m_bandwidth, false);  // the base's: not implemented here
  return CallExpoProcBoth();
}

void CTb5280Io::ShutdownCamera() {
  (void)WriteRegister(this, kFrameOutput5280, 0);
  win::SleepMs(10);
}

// Nothing is reported.
HRESULT CTb5280Io::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // Stored first because Mode() reads it: the table, the window and the conversion-gain test below
  // would otherwise use the previous mode. Frame output stays at 0 until all of that has been
  // sent.
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, kFrameOutput5280, 0);
  (void)WriteRegister(this, 0x1000, 1);
  (void)WriteModeTable5280();
  (void)CallExpoProcGain();
  if (TakesConversionGain5280(Mode())) (void)Send(cooled_a::A9ConversionGainList(PlbGetCG() != 0));
  (void)WriteRegister(this, 0x1000, 4);
  win::SleepMs(10);
  (void)WriteRegister(this, kFrameOutput5280, 0xFFFF);
  return S_OK;
}

// In a trigger mode the engine and the remembered trigger source are written here too:
// the trigger-mode switch runs only while streaming, so a camera opened and started in
// a trigger mode would otherwise keep its engine off and its source as it powered up,
// and answer software triggers with no frame.
HRESULT CTb5280Io::StartSensor() {
  HRESULT hr = S_OK;
  if (Trigger()) {
    if (FAILED(hr = ApplyTriggerMode2(true))) return hr;
    hr = CIoUsb::WriteTriggerSource(m_trigger_source);
  } else {
    hr = WriteRegister(this, kFrameOutput5280, 0xFFFF);
  }
  if (FAILED(hr)) return hr;
  // Reached only when the step above succeeded, so a failed trigger or output setup leaves 0xEE00
  // unwritten.
  return WriteRegister(this, 0xEE00, 1);
}

// ---- Window, ring, speed, depth, conversion gain --------------------------------------------

HRESULT CTb5280Io::SetWindow5280(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF;
  (void)Send(cooled_a::A9WindowList(cooled_a::A9Board::kRev4, Mode(), w, h, x & 0xFFFF, y & 0xFFFF));
  // Stored before SetSpeed, because SetSpeedInternal sizes the ring from these members. They hold
  // the same 16-bit values that were put in the window list.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  // The ring, the line period and the exposure follow the new window.
  return SetSpeed(m_speed, true);
}

HRESULT CTb5280Io::ConfigDdr5280(uint32_t w, uint32_t h) {
  const bool deep = PlbIsHighDepth();
  const cooled_a::A5FrameBuffering b = cooled_a::A5FrameBufferingOf(w, h, deep, m_realtime != 0);
  // The driver test expects 512000000 / (width x height x bytes + 4096) - 1 frames, which is 23
  // for a 5280 x 3954 frame at one byte per pixel.
  m_ring_frames = b.ring.depth;
  HwList ring;
  for (size_t i = 0; i < 5; ++i) ring.Add(b.rows.triples()[i]);  // depth, slot and ring rows
  const HRESULT sent = Send(ring);
  const std::array<uint16_t, 3> t = cooled_a::A5LineTransfer(w, h, deep);
  const HRESULT word = WriteRegister(this, 0x5A00, t[0]);
  const HRESULT rows = WriteRegister(this, 0x5C00, t[1]);
  // All three sends are attempted even if an early one fails; the first failure in sending order
  // is returned.
  return FAILED(sent) ? sent : FAILED(word) ? word : rows;
}

HRESULT CTb5280Io::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)ConfigDdr5280(window_width(), window_height());
  const uint32_t p = LinePeriod5280Io(level, Mode(), PlbIsHighDepth(), Usb3());
  // Kept for SetExpoTimeInternal, which converts time to lines with it. No exposure is sent here,
  // so the shutter registers still reflect the old period until one is.
  m_line_length.store(p, std::memory_order_relaxed);
  return WriteRegister(this, 0x0700, uint16_t(p));
}

void CTb5280Io::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0xB200, 1);
  // The argument is ignored and PlbIsHighDepth() decides, so the pixel format must already be the
  // new one. 0xB200 is held at 1 around the stream reset and the depth change. The speed is set
  // again after the depth because the line period doubles at high depth and the ring's frame size
  // changes.
  win::SleepMs(1);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, 0xB200, 0);
}

// Modes 3 and 4 keep their mode table's low values.
HRESULT CTb5280Io::SetConversionGain(int32_t gain) {
  if (!TakesConversionGain5280(Mode())) return S_OK;
  return Send(cooled_a::A9ConversionGainList(gain != 0));
}

HRESULT CTb5280Io::ReadFpgaVersion(uint16_t* version) { return cooled_a::ReadFpgaVersionNow(*this, version); }

// ---- Exposure, gain ---------------------------------------------------------------------

HRESULT CTb5280Io::SetExpoTimeInternal(uint32_t time) {
  // Reflects the line period, window height and mode at this moment, so a later change to any of
  // them needs the exposure sent again.
  return Send(ExposureOf5280Io(time, line_length(), window_height(), Mode()).list);
}

HRESULT CTb5280Io::SetExpoGainInternal(uint16_t gain) {
  return Send(cooled_a::A9GainList(cooled_a::A9Board::kRev4, gain));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb5280Io::AlignRoi(const RoiRect& rect) {
  const Size5280 full = FullFrame5280(Mode(), true);
  // On this board a small rectangle is widened: {1, 1, 5, 5} becomes {0, 0, 256, 32}.
  return cooled_a::A9AlignRoi(cooled_a::A9Board::kRev4, rect, full.width, full.height);
}

// All zero, or a region outside the readout: the full frame.
void CTb5280Io::WriteRoiRegisters(const RoiRect& rect) {
  const Size5280 full = FullFrame5280(Mode(), true);
  // Right and bottom are exclusive, so {0, 0, 256, 32} programs a window of 256 by 32.
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)SetWindow5280(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
  (void)SetBandwidth(m_bandwidth, true);  // the base's: not implemented here
}

// ---- Trigger -------------------------------------------------------------------------------

HRESULT CTb5280Io::ApplyTriggerMode2(bool on) {
  HRESULT hr = S_OK;
  if (on) {
    // Output stops before the flush so that no new free-running frames follow it, and the engine
    // is switched on last. A failed step returns at once and the engine register is not written.
    if (FAILED(hr = WriteRegister(this, kFrameOutput5280, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
  } else {
    HwList leave;
    leave.Fpga(kLongArmed5280, 0);
    Row5280Io(leave, 0x0202, 0xA1);
    Row5280Io(leave, 0x0200, 4);
    if (FAILED(hr = Send(leave))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kFrameOutput5280, 0xFFFF))) return hr;
  }
  return WriteRegister(this, kEngine5280, on ? 1 : 0);
}

// The leading 0 guarantees a rising edge whatever level the register held before.
HRESULT CTb5280Io::Pulse() { return Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0)); }

void CTb5280Io::SetTriggerMode(uint8_t /*previous*/) {
  // The new mode is read from the member, not passed in, so the caller stores it first. Modes
  // other than 0 and 1 only get the pause, flush and resume.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  if (mode == 0) {
    (void)ApplyTriggerMode2(false);
    (void)WriteRegister(this, 0xEC29, 0);
    (void)WriteRegister(this, 0xEC50, 0);
    (void)CallExpoProcBoth();
  } else if (mode == 1) {
    // The engine goes on only if output stopped and the flush succeeded; source 5 is selected
    // either way.
    if (SUCCEEDED(WriteRegister(this, kFrameOutput5280, 0)) && SUCCEEDED(DdrFlush()))
      (void)WriteRegister(this, kEngine5280, 1);
    (void)CIoUsb::SetTriggerSource(5);
  }
  (void)DdrFlush();
  (void)Pause(0);
  win::SleepMs(10);
}

HRESULT CTb5280Io::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  // Two counts are commands rather than frame numbers: 0xFFFF returns to continuous output, and 0
  // stops and re-arms the engine.
  if (count == 0xFFFF) return ApplyTriggerMode2(false);
  if (count == 0) {
    // Stopped and armed again.
    if (FAILED(hr = Pause(1))) return hr;
    win::SleepMs(10);
    // Passing through the video form also clears a long exposure that is still armed. The frame
    // output therefore goes to 0xFFFF and then back to 0, and the engine goes off and on again.
    if (FAILED(hr = ApplyTriggerMode2(false))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = WriteRegister(this, kFrameOutput5280, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kEngine5280, 1))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = Pause(0))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  // The limit is exclusive: one frame at 5000001 us takes this path, while 5000000 us takes the
  // ordinary count below.
  if (LongSingle5280(count, PlbGetExpoTime())) {
    // The long form armed, one frame asked for and the software trigger fired here,
    // whatever the trigger source.
    HwList arm;
    // The sensor is first put back in its ordinary form and given time to settle there, then 0xA5
    // and the armed flag follow. Lists built with waits go through SendPairs.
    Row5280Io(arm, 0x0202, 0xA1);
    Row5280Io(arm, 0x0200, 4).Wait(10);
    Row5280Io(arm, 0x0202, 0xA5).Fpga(kLongArmed5280, 1).Wait(1);
    if (FAILED(hr = SendPairs(arm))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, 0xEC03, 1))) return hr;
    HwList fire;
    fire.Wait(10).Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0).Wait(1);
    // 0x1F03 is left at 1 when this returns; the leave list of the next ordinary trigger sets it
    // back to 0.
    Row5280Io(fire, 0x0200, 6).Wait(10).Fpga(kLongArmed5280, 1);
    return SendPairs(fire);
  }
  HwList leave;
  // Sent for each ordinary trigger, whether or not a long exposure preceded it, because the class
  // keeps no record of one being armed.
  leave.Fpga(kLongArmed5280, 0);
  Row5280Io(leave, 0x0202, 0xA1);
  Row5280Io(leave, 0x0200, 4).Wait(1);
  if (FAILED(hr = SendPairs(leave))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  win::SleepMs(10);
  // The count is not remembered as the burst count here.
  if (FAILED(hr = WriteRegister(this, 0xEC03, count))) return hr;
  // With another source and no mixed trigger, the count is only loaded and the frames wait for
  // that source.
  if (m_trigger_source == 5 || m_mixed_trigger.load(std::memory_order_relaxed) != 0) return Pulse();
  return S_OK;
}

}  // namespace ostrel::models::cooled_b
