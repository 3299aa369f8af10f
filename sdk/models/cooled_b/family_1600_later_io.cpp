/*
 * Runs the 1600 x 1100 sensor on a board whose camera counts lines and frames, turning bandwidth,
 * exposure and trigger requests into register writes. The free functions only do arithmetic; the
 * class hands them the current Timing() and sends the list they build. SetBandwidth settles the
 * line length, from which the frame length, the shutter and the upper rate bound follow, so an
 * exposure worked out for an earlier line length no longer fits. ApplyTriggerMode1 and
 * RunContinuously switch the frame output between stopped and running, and start, mode change and
 * software trigger go through them.
 */
#include "models/cooled_b/family_1600_later_io.h"

#include <algorithm>
#include <vector>

#include "base/log/trace_log.h"
#include "models/common/group_b_frame_rows.h"
#include "models/common/group_c_bodies.h"
#include "models/frame/frame_math.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

// Returns the list so that more writes can be chained after the release, as InitSensor does with
// camera register 0x0400.
HwList& HoldLater(HwList& l, bool on) { return Sensor1600(l, 0x0234, on ? 0x01 : 0x00); }

constexpr uint16_t kFrameOutput = 0x0100;  // 0xFFFF: frames out continuously; 0: stopped

}  // namespace

// The colour flag decides in InitSensor whether InitIsp(2) runs.
const Sensor1600Row kTB10{.frame = *FrameRowOf("TB10"), .board = BoardControlRowOf("TB10"), .colour = true};
const Sensor1600Row kTB29{.frame = *FrameRowOf("TB29"), .board = BoardControlRowOf("TB29"), .colour = false};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLengthLater1600(uint8_t percent, bool usb3, bool deep) {
  const uint32_t base = usb3 ? 436 : deep ? 6640 : 3320;
  // At 11 % on USB 3, 43600 / 11 gives 3963, which becomes 3964. The cap is even itself, so the
  // rounding cannot push the result past the 16 bits that SetBandwidth writes.
  uint32_t l = std::min<uint32_t>(base * 100 / std::max<uint32_t>(percent, 1), 0xFFFE);
  if (l % 2 != 0) ++l;
  return l;
}

uint32_t PreciseMaxLater1600(const Timing1600& t) {
  // The result is in tenths of a frame per second: ten times the 50 MHz clock over the ticks of
  // the shortest frame. 1176 lines of 436 ticks give 500000000 / 512736 = 975, or 97.5 frames a
  // second. The product needs 64 bits because two 32-bit factors can overflow 32.
  const uint64_t divisor = uint64_t(t.frame_min) * t.line_length;
  return divisor == 0 ? 0 : uint32_t(std::min<uint64_t>(500000000ull / divisor, UINT32_MAX));
}

// The shutter value is the part of the frame before the exposure, so a larger value means a
// shorter exposure. For 10000 us at 436 ticks a line and precise 100, 9995 us make 1146 lines, the
// frame is 11467 lines and the shutter 11467 - 1146 = 10321.
ExposureLater1600 ExposureLaterOf1600(uint32_t time_us, const Timing1600& t) {
  ExposureLater1600 x;
  // Times of 5 us or less become 0 here instead of wrapping; the line count is raised to 1 further
  // down.
  const uint32_t e = time_us > 5 ? time_us - 5 : 0;
  x.ticks = SplitTicks(TicksOf(e, kIoClock1600), TickWidth::k48).value;
  uint64_t lines = 0;
  // One microsecond is 50 ticks, and the added half line rounds to the nearest line.
  if (t.line_length != 0) lines = (uint64_t(e) * 50 + t.line_length / 2) / t.line_length;
  x.lines = lines > UINT32_MAX ? 0 : uint32_t(lines);
  // A rate above what the window allows gives way to the minimum: precise 1000 at 436 ticks asks
  // for 1146 lines, and a minimum of 1176 wins.
  uint32_t v = std::max(FrameLines({.numerator = 500000000, .line_length = t.line_length, .precise = t.precise,
                                    .min_frame = t.frame_min}),
                        t.frame_min);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", v, t.precise, t.line_length);
  x.lines = std::max<uint32_t>(x.lines, 1);
  uint32_t shs = 16;
  // An exposure needs more than 16 spare lines to fit; otherwise the frame grows: 229357 lines
  // give a frame of 229373 and a shutter of 16. The test of v comes first because v - 16 is
  // unsigned and would wrap.
  if (v >= 16 && x.lines < v - 16) {
    shs = v - x.lines;
  } else {
    v = x.lines >= 0xFFFFFFEF ? 0xFFFFFFFF : x.lines + 16;
  }
  x.shutter = shs;
  x.frame = v;
  const uint32_t shutter_ticks = uint32_t(std::min<uint64_t>(uint64_t(shs) * t.line_length, UINT32_MAX));
  const uint64_t readout = uint64_t(t.window_height + 76) * t.line_length;
  const uint32_t next = x.lines == UINT32_MAX ? x.lines : x.lines + 1;
  HwList& l = x.list;
  // The three shutter bytes go out between hold and release so that the sensor does not use a
  // half-written value.
  HoldLater(l, true);
  Sensor1600(l, 0x0440, uint8_t(shs));
  Sensor1600(l, 0x0441, uint8_t(shs >> 8));
  Sensor1600(l, 0x0442, uint8_t(shs >> 16));
  HoldLater(l, false);
  l.Fpga(0x0500, v >> 16)
      .Fpga(0x0600, v & 0xFFFF)
      .Fpga(0xEC30, shutter_ticks >> 16)
      .Fpga(0xEC31, shutter_ticks & 0xFFFF)
      .Fpga(0xEC05, uint32_t(x.ticks >> 32) & 0xFFFF)
      .Fpga(0xEC06, uint32_t(x.ticks >> 16) & 0xFFFF)
      .Fpga(0xEC10, uint32_t(x.ticks) & 0xFFFF)
      .Fpga(0xEC24, uint32_t(readout >> 32) & 0xFFFF)
      .Fpga(0xEC0C, uint32_t(readout >> 16) & 0xFFFF)
      .Fpga(0xEC25, uint32_t(readout) & 0xFFFF)
      .Fpga(0xEC62, next >> 16)
      .Fpga(0xEC63, next & 0xFFFF)
      .Fpga(0xEC66, (t.window_height + 76) & 0xFFFF);
  return x;
}

// ---- Driver -------------------------------------------------------------------------------

CTb1600LaterIo::CTb1600LaterIo(const Sensor1600Row& row, const ModelRecord* model, Implcfg* config,
                               const std::string& path)
    : Sensor1600Model(row, model, config, path, 16) {}

CTb1600LaterIo::~CTb1600LaterIo() = default;

// Steps whose result is tested end the start on failure; those cast to void do not. 0xEE00 comes
// last, so it is written only after every tested step has passed.
HRESULT CTb1600LaterIo::InitSensor() {
  HRESULT hr = SendStartupHead();
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  HwList fourth;
  for (const auto& [pa, data] : {std::pair<uint16_t, uint8_t>{0x02DC, 0x00}, {0x0702, 0x09}, {0x063C, 0xF0},
                                 {0x0404, 0x00}, {0x0644, 0x02}, {0x0645, 0x03}, {0x0600, 0x00}, {0x0426, 0x93},
                                 {0x07C0, 0x10}, {0x07C1, 0x00}}) {
    Sensor1600(fourth, pa, data);
  }
  if (FAILED(hr = Send(fourth))) return hr;
  (void)WriteRegister(this, 0x1007, uint16_t(0x1000 | PlbGetCG()));  // sensor 07:10 = the conversion gain
  HwList sixth;
  HoldLater(sixth, true);
  Sensor1600(sixth, 0x023C, 0x00);
  Sensor1600(sixth, 0x02E2, 0x0C);
  Sensor1600(sixth, 0x02E3, 0x0C);
  // Camera register 0x0400 stays 0 while the window and the last table go out, and gets
  // m_resolution after them.
  HoldLater(sixth, false).Fpga(0x0400, 0);
  (void)Send(sixth);
  (void)SetWindow1600(kWidth1600, kHeight1600, 0, 0);
  HwList eighth;
  Sensor1600(eighth, 0x0720, 0x1F);
  Sensor1600(eighth, 0x0740, 0x00);
  Sensor1600(eighth, 0x0798, 0x3F);
  Sensor1600(eighth, 0x0200, 0x00).Wait(25);
  if (FAILED(hr = Send(eighth))) return hr;
  (void)WriteRegister(this, 0x1002, 0x0000);  // sensor 02:00 = 0 again
  (void)WriteRegister(this, 0x0400, uint16_t(m_resolution));
  if (m_row.colour && FAILED(hr = InitIsp(2))) return hr;
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT CTb1600LaterIo::ConfigDdrFrames1600(uint32_t w, uint32_t h) {
  // The same frame memory and whole-frame transfer as the 3200 x 2200 later board.
  return WriteDdrFrames3200(w, h);
}

// Set the depth before calling, since on USB 2 it doubles the base. The second value stored is the
// line length at 100 %, which GetMinFrameRate uses instead of the current one.
HRESULT CTb1600LaterIo::SetBandwidth(uint8_t percent, bool apply) {
  const bool deep = PlbIsHighDepth();
  const uint32_t l = LineLengthLater1600(percent, Usb3(), deep);
  StoreBandwidth(l, Usb3() ? 436 : deep ? 6640 : 3320);
  // The first failed request is answered; the pipeline keeps the percentage either way.
  HRESULT hr = ConfigDdrFrames1600(m_window_w.load(std::memory_order_relaxed), m_window_h.load(std::memory_order_relaxed));
  const HRESULT written = WriteRegister(this, 0x0700, uint16_t(l));
  if (SUCCEEDED(hr)) hr = written;
  // The frame length for a given rate depends on the line length, so the stored rate is set again;
  // its result does not change the answer.
  if (apply) (void)SetPrecise(m_precise);
  return FAILED(hr) ? hr : S_OK;
}

uint32_t CTb1600LaterIo::GetMaxFrameRate() { return PreciseMaxLater1600(Timing()); }
uint32_t CTb1600LaterIo::GetMinFrameRate() {
  return cooled_c::PreciseMinLater1600(m_line_length_base.load(std::memory_order_relaxed));
}

HRESULT CTb1600LaterIo::SetExpoTimeInternal(uint32_t time) {
  const ExposureLater1600 x = ExposureLaterOf1600(time, Timing());
  // Stored before sending, so it holds the requested shutter even if Send fails.
  m_shutter.store(x.shutter, std::memory_order_relaxed);
  return Send(x.list);
}

HRESULT CTb1600LaterIo::ApplyTriggerMode1(uint8_t f) {
  HRESULT hr = S_OK;
  if (f != 0) {
    // The output stops before the flush so that no new frames follow it into the memory.
    if (FAILED(hr = WriteRegister(this, kFrameOutput, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    return WriteRegister(this, 0xEC00, 1);
  }
  return RunContinuously();
}

HRESULT CTb1600LaterIo::RunContinuously() {
  HRESULT hr = DdrFlush();
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, kFrameOutput, 0xFFFF))) return hr;
  return WriteRegister(this, 0xEC00, 0);
}

void CTb1600LaterIo::SetTriggerMode(uint8_t /*mode*/) {
  // The mode comes from m_trigger_mode and the argument is ignored, so a caller must store the
  // mode first.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  if (mode == 0) {
    (void)RunContinuously();
    (void)WriteRegister(this, 0xEC29, 0);
    (void)WriteRegister(this, 0xEC50, 0);
    (void)CallExpoProcBoth();
  } else {
    (void)ApplyTriggerMode1(1);
    if (mode == 1) {
      (void)CIoUsb::SetTriggerSource(5);
    } else {
      (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
    }
  }
  (void)DdrFlush();
  (void)Pause(0);
  win::SleepMs(10);
}

HRESULT CTb1600LaterIo::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  // 0xFFFF and 0 are commands, not counts, and must be handled before SetBurstCount. 0 runs the
  // output briefly and returns to triggering: 0x0100 gets 0xFFFF, then 0.
  if (count == 0xFFFF) return RunContinuously();
  if (count == 0) return RearmTrigger([&] { return RunContinuously(); }, [&] { return ApplyTriggerMode1(1); });
  if (FAILED(hr = CIoUsb::SetBurstCount(count))) return hr;
  (void)PulseIfSoftware();  // its result is not looked at on this board
  return S_OK;
}

HRESULT CTb1600LaterIo::StartSensor() {
  HRESULT hr = S_OK;
  // Unlike in SetTriggerMode, a failed switch is answered here, and 0xEE00 is then not written.
  if (Trigger()) {
    if (FAILED(hr = ApplyTriggerMode1(1))) return hr;
    (void)CIoUsb::SetTriggerSource(5);
    win::SleepMs(5);
  } else if (FAILED(hr = RunContinuously())) {
    return hr;
  }
  if (FAILED(hr = WriteRegister(this, 0xEE00, 1))) return hr;
  return DdrFlush();
}

HRESULT CTb1600LaterIo::SetConversionGain(int32_t gain) {
  (void)WriteRegister(this, 0x1007, uint16_t(0x1000 | (gain != 0 ? 1 : 0)));  // sensor 07:10
  return CallExpoProcGain();
}

}  // namespace ostrel::models::cooled_b
