/*
 * Builds ordered register lists for a sensor and the FPGA in front of it, in four readout modes,
 * and sends them. The free functions compute the lists from plain numbers and touch no hardware;
 * the CTb4128Io methods read the camera's state, call them and send the result. A mode change runs
 * from the mode table to the window, and from the window to the speed, which stores a new line
 * length. The exposure is computed from that stored line length and the stored window height, so
 * both must be current before it is sent. Trigger changes stop the frame output and flush the
 * frame memory before the engine is switched on.
 */
#include "models/common/family_4128_io.h"

#include <algorithm>

#include "base/sensor/isp_registers.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_a6.h"
#include "models/common/group_b_frame_rows.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

// Width and height by mode number. The order is shared with the last index of kLines in
// LineLength4128 and with the mode tests in the exposure and window code, so a mode cannot be
// moved here alone.
constexpr Size4128 kModes4128[] = {{4128, 2808}, {4096, 2160}, {2048, 1080}, {1360, 720}};

constexpr uint16_t kFrameOutput4128 = 0x0100;  // 0xFFFF: frames out continuously; 0: stopped
constexpr uint16_t kEngine4128 = 0xEC00;       // trigger engine on (1) or off (0)
constexpr uint16_t kBurst4128 = 0xEC03;        // frames per trigger

HwList SensorList4128() { return HwList(kTargetSensor20); }

}  // namespace

// The FPGA gets its mode and depth, with the waits around them, before the first sensor row.
// Register 0x3000 then stays at 0x13 while the tables load, until StreamOnList4128 brings it to 0.
HwList StartupHead4128(uint8_t mode, bool deep, bool conversion_gain) {
  HwList head = SensorList4128();
  head.Wait(50).Fpga(0x0400, mode).Wait(10).Fpga(0x0200, deep ? 1 : 0);
  return head.Sensor(0x3000, 0x13).Sensor(0x3033, 0x10).Sensor(0x303C, 0x01).Sensor(0x3092, conversion_gain ? 1 : 0);
}

// Row order matters: 0x35E5 is written twice, 0x92 then 0x9A, which raises bit 3, and 0x3000 goes
// to 0 only after the wait.
HwList StreamOnList4128() {
  HwList l = SensorList4128();
  return l.Sensor(0x3000, 0x02).Sensor(0x35E5, 0x92).Sensor(0x35E5, 0x9A).Wait(10).Sensor(0x3033, 0x10).Sensor(0x3000, 0x00);
}

// The lookup by name runs at static initialization and the frame row is dereferenced at once, so
// the name must exist in the table. The top base shifts the first output row: in mode 0 it gives
// 10 + 4 = 14 here and 15 for the colour row below.
const Sensor4128IoRow kTB16{.frame = *FrameRowOf("TB16"), .board = BoardControlRowOf("TB16"), .colour = false,
                            .output_top_base = 10};
const Sensor4128IoRow kTB24{.frame = *FrameRowOf("TB24"), .board = BoardControlRowOf("TB24"), .colour = true,
                            .output_top_base = 11};

// A mode above 3 gets the size of mode 3, 1360 x 720.
Size4128 FullFrame4128(uint8_t mode) { return kModes4128[std::min<uint8_t>(mode, 3)]; }

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LineLength4128(uint16_t level, uint8_t mode, bool deep, bool usb3) {
  // Line lengths are in exposure clock ticks, since ExposureOf4128 divides ticks by them. Level 0
  // in mode 0 takes 3600 at 8 bits and 7200 deep on USB 3, but 39600 and 63000 on USB 2. The
  // largest entry, 63000, still fits the 16-bit register 0x0700.
  struct Line {
    uint16_t bits8, deep;
  };
  // [level][USB 3, USB 2][mode]
  constexpr Line kLines[3][2][4] = {
      {{{3600, 7200}, {3600, 7200}, {2200, 2200}, {1400, 1400}},
       {{39600, 63000}, {25500, 42000}, {12000, 18000}, {3200, 6400}}},
      {{{1800, 3600}, {1800, 3600}, {1100, 1100}, {700, 700}},
       {{19800, 39600}, {16800, 33600}, {6000, 12000}, {1920, 3840}}},
      {{{1080, 2160}, {1080, 2160}, {640, 640}, {458, 458}},
       {{12000, 24000}, {12900, 25800}, {3300, 6600}, {1500, 3000}}},
  };
  // The records allow levels 0 to 2; a higher one runs at the fastest.
  const Line& l = kLines[std::min<uint16_t>(level, 2)][usb3 ? 0 : 1][std::min<uint8_t>(mode, 3)];
  return deep ? l.deep : l.bits8;
}

// Modes 0, 1 and 3 keep a sensor line fixed by depth whatever the speed level; mode 2 follows the
// FPGA's line length.
uint32_t SensorLine4128(uint8_t mode, bool deep, uint32_t line_length) {
  if (mode <= 1) return deep ? 2500 : 1280;
  if (mode == 3) return deep ? 1080 : 540;
  return line_length;
}

HwList SpeedList4128(uint32_t line_length, uint32_t sensor_line) {
  HwList l = SensorList4128();
  l.Fpga(0x0700, line_length);
  return l.Append(cooled_a::A6Rev4SensorLineList(sensor_line).triples());
}

// Splits an exposure into whole lines, then picks frame length v and shutter so that v - shutter
// equals the lines. Mode 0 at height 2808 has v = 1404 + 75 = 1479: 1000 lines give shutter 479 in
// a frame of 1479, while 2000 lines stretch the frame to 2005 with shutter 5. A global reset keeps
// the shutter at the margin even for the short exposure.
Exposure4128 ExposureOf4128(uint32_t time_us, uint32_t line_length, uint8_t mode, uint32_t window_height,
                            bool global_reset) {
  Exposure4128 x;
  x.ticks = SplitTicks(TicksOf(time_us, kIoClock4128), TickWidth::k48).value;
  // A line length of 0 (before the first speed set) counts no lines: the minimum.
  uint64_t lines = 0;
  if (line_length != 0) lines = uint64_t(double(x.ticks) / line_length + 0.5);
  // The floor is 4 lines; a count of 0 and one past 32 bits both end there.
  x.lines = std::max<uint32_t>(lines > UINT32_MAX ? 0 : uint32_t(lines), 4);
  const uint32_t h = window_height;
  uint32_t v = h + 172, margin = 5;
  x.rows = h;
  if (mode <= 1) {
    // Modes 0 and 1 count half the window height in lines, for the frame length and for the
    // readout time alike.
    v = h / 2 + 75, x.rows = h / 2;
  } else if (mode == 3) {
    // Mode 3 uses 1200 lines whatever the window height, so a smaller region does not shorten its
    // frame.
    v = 1200, margin = 7, x.rows = 1200;
  }
  // The sum is taken in 64 bits so that a huge line count cannot wrap and pass as short. At
  // equality both branches agree without a global reset: 1474 lines with v = 1479 give shutter 5
  // and frame 1479.
  if (uint64_t(x.lines) + margin < v) {
    x.shutter = global_reset ? margin : v - x.lines;
    x.frame = v;
  } else {
    x.shutter = margin;
    // Saturates before lines + margin could wrap; the largest margin is 7.
    x.frame = x.lines >= 0xFFFFFFF3u ? 0xFFFFFFFFu : x.lines + margin;
  }
  // Both products are formed in 64 bits. A shutter of 479 lines at line length 3600 is 1724400
  // ticks, sent as 26 in 0xEC30 and 20464 in 0xEC31.
  const uint64_t shutter_ticks = uint64_t(line_length) * x.shutter;
  const uint64_t readout = uint64_t(line_length) * x.rows;
  HwList& l = x.list;
  // The two shutter bytes must stay between the 1 and the 0 of 0x302B, so that the sensor takes
  // them as one value.
  l.Sensor(0x302B, 1).Sensor(0x302C, x.shutter & 0xFF).Sensor(0x302D, (x.shutter >> 8) & 0xFF).Sensor(0x302B, 0);
  l.Fpga(0x0500, x.frame >> 16).Fpga(0x0600, x.frame & 0xFFFF);
  l.Fpga(0xEC05, uint32_t(x.ticks >> 32) & 0xFFFF)
      .Fpga(0xEC06, uint32_t(x.ticks >> 16) & 0xFFFF)
      .Fpga(0xEC10, uint32_t(x.ticks) & 0xFFFF);
  l.Fpga(0xEC30, uint32_t(shutter_ticks >> 16) & 0xFFFF).Fpga(0xEC31, uint32_t(shutter_ticks) & 0xFFFF);
  // The 48-bit readout time is spread over registers that are not in numeric order: high word
  // 0xEC24, middle 0xEC0C, low 0xEC25.
  l.Fpga(0xEC24, uint32_t(readout >> 32) & 0xFFFF)
      .Fpga(0xEC0C, uint32_t(readout >> 16) & 0xFFFF)
      .Fpga(0xEC25, uint32_t(readout) & 0xFFFF);
  l.Fpga(0xEC62, x.lines >> 16).Fpga(0xEC63, x.lines & 0xFFFF);
  l.Fpga(0xEC64, x.shutter >> 16).Fpga(0xEC65, x.shutter & 0xFFFF);
  l.Fpga(0xEC66, x.rows & 0xFFFF);
  return x;
}

HwList GainList4128(uint32_t gain_percent) { return cooled_a::A6Rev4GainList(InverseGainCode(gain_percent)); }

// Cuts the window in the sensor for modes 0 to 2, then sets the FPGA's output window. The full
// frame of mode 0 gives start 48, end 4128 + 136 = 4264, top cut 1 and bottom cut 0, then 1032
// column groups of 4 pixels by 2808 rows. A mode above 3 yields an empty list.
HwList WindowList4128(uint32_t w, uint32_t h, uint32_t right, uint32_t top, uint8_t mode, uint16_t output_top_base) {
  HwList l = SensorList4128();
  if (mode > 3) return l;
  if (mode <= 2) {
    struct Form {
      uint32_t x_add, y_add;
      int32_t full_height;
      uint32_t top_shift, top_add, output_columns, grid, stop_add, start_add;
    };
    // 0x3036 start, 0x3038 end, 0x30E0 / 0x30DE top and bottom cut (in 4 or 2 rows),
    // 0x3130 / 0x3132 the vertical timing.
    const Form f = mode == 0   ? Form{48, 136, 2808, 2, 1, 2, 8, 54, 46}
                   : mode == 1 ? Form{48, 128, 2160, 2, 0, 7, 8, 24, 16}
                               : Form{0, 80, 1080, 1, 0, 0, 4, 20, 16};
    l.Sensor(0x3034, 0).Sensor(0x3035, mode == 2 ? 0 : 1);
    l.SensorSplit(0x3036, right + f.x_add, 0x3F);
    l.SensorSplit(0x3038, w + right + f.y_add, 0x3F);
    l.Sensor(0x30DD, 1);
    l.SensorSplit(0x30E0, (top >> f.top_shift) + f.top_add, 0x3F);
    // The height removed from the full frame, in units of 4 rows in modes 0 and 1 and 2 rows in
    // mode 2: 2000 rows in mode 0 give 808 / 4 = 202.
    l.SensorSplit(0x30DE, uint32_t((f.full_height - int32_t(h)) / int32_t(1u << f.top_shift)), 0x3F);
    l.Sensor(0x30E2, mode == 2 ? 3 : 0).Sensor(0x312F, f.grid);
    l.SensorSplit(0x3130, h + f.stop_add, 0x1F);
    // Mode 2 leaves 0x3133 as its mode table set it.
    if (mode == 2) {
      // Only the low byte goes out: at 1080 rows, 1096 is 0x448 and 0x48 is written.
      l.Sensor(0x3132, (h + f.start_add) & 0xFF);
    } else {
      l.SensorSplit(0x3132, h + f.start_add, 0x1F);
    }
  }
  // Mode 3 has no sensor window, so the FPGA does the whole crop: right 400 and top 100 on a base
  // of 10 give column 104 and row 110. Modes 0 and 1 keep a fixed column because the sensor has
  // already cut the sides.
  const uint32_t column = mode == 0 ? 2 : mode == 1 ? 7 : mode == 2 ? right / 4 + 8 : right / 4 + 4;
  const uint32_t row = mode == 0 ? output_top_base + 4u : mode == 3 ? top + output_top_base : output_top_base;
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, column).Fpga(0x0B00, row);
}

RoiRect AlignRoi4128(const RoiRect& rect, uint8_t mode) {
  const Size4128 full = FullFrame4128(mode);
  return cooled_a::A6Rev4AlignRoi(rect, int32_t(full.width), int32_t(full.height));
}

// ---- Driver -------------------------------------------------------------------------------

CTb4128Io::CTb4128Io(const Sensor4128IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, kIoClock4128, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = kIoClock4128;
  m_trigger_source = 5;  // the software trigger
}

CTb4128Io::~CTb4128Io() = default;

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CTb4128Io::InitSensor() {
  // The order is head, tables, mode table with window and speed, then stream on. The first failure
  // ends the start, so a sensor with a missing table is not set streaming.
  HRESULT hr = Send(StartupHead4128(Mode(), PlbIsHighDepth(), PlbGetCG() != 0));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Send(SensorList4128().Append(cooled_a::A6StartTable())))) return hr;
  win::SleepMs(10);
  if (FAILED(hr = Send(SensorList4128().Append(cooled_a::A6Rev4FixedBlock())))) return hr;
  if (FAILED(hr = Send(SensorList4128().Append(cooled_a::A6SensorTable())))) return hr;
  if (FAILED(hr = WriteModeTable4128())) return hr;
  if (FAILED(hr = Send(StreamOnList4128()))) return hr;
  if (m_row.colour) {
    if (FAILED(hr = InitIspOfConfig(4, 1))) return hr;
  }
  // The trigger restart: a failed write only skips what depends on it.
  if (!Trigger()) {
    (void)RunContinuously();
  } else {
    (void)Pause(1);
    (void)RunContinuously();
    win::SleepMs(50);
    // The argument is ignored; the mode comes from m_trigger_mode.
    SetTriggerMode(0);  // the engine set up for the trigger mode read again
    (void)Pause(0);
  }
  return WriteRegister(this, 0xEE00, 1);
}

// The sensor is put back to 0x13 first. SoftwareTrigger(0) then runs its stop sequence, which ends
// with the frame output at 0.
void CTb4128Io::ShutdownCamera() {
  (void)WriteSonyI2C(this, 0x3000, 0x13);
  (void)SoftwareTrigger(0);
  win::SleepMs(10);
}

HRESULT CTb4128Io::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // Stored before InitSensor, which builds its lists for the current mode.
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, kFrameOutput4128, 0);
  (void)DdrFlush();
  return InitSensor();
}

// ---- Mode, window, speed ------------------------------------------------------------------

HRESULT CTb4128Io::WriteModeTable4128() {
  const uint8_t mode = Mode();
  HRESULT hr = S_OK;
  // A failed table does not keep the window from being written; the table's error is the one
  // returned.
  if (mode <= 3) hr = Send(SensorList4128().Append(cooled_a::A6Rev4ModeTable(mode, PlbIsHighDepth())));
  const Size4128 full = FullFrame4128(mode);
  const HRESULT window = SetWindow4128(full.width, full.height, 0, 0);
  return FAILED(hr) ? hr : window;
}

HRESULT CTb4128Io::SetWindow4128(uint32_t w, uint32_t h, uint32_t right, uint32_t top) {
  // The size is stored before SetSpeed, because SetSpeedInternal sizes the frame ring from it. The
  // speed is forced, since the level itself has not changed.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  const HRESULT hr = Send(WindowList4128(w, h, right, top, Mode(), m_row.output_top_base));
  // The line length and the frame ring follow the new window.
  const HRESULT speed = SetSpeed(m_speed, true);
  return FAILED(hr) ? hr : speed;
}

HRESULT CTb4128Io::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  (void)WriteDdrFrames3200(window_width(), window_height());
  const uint8_t mode = Mode();
  const uint32_t l = LineLength4128(level, mode, deep, Usb3());
  // Stored whether or not the writes below succeed; the next exposure counts with it.
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x0700, uint16_t(l));
  return Send(SpeedList4128(l, SensorLine4128(mode, deep, l)));
}

// The sample depth while the stream is paused: the frame ring and the mode table again.
void CTb4128Io::SetHighBitDepth(bool deep) {
  (void)Pause(1);
  // The steps below rebuild the mode table and line length from PlbIsHighDepth(), not from the
  // argument, so that state must already agree with `deep`.
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)WriteDdrFrames3200(window_width(), window_height());
  (void)WriteSonyI2C(this, 0x3000, 0x13);
  (void)WriteModeTable4128();
  (void)WriteSonyI2C(this, 0x3000, 0x00);
  (void)DdrFlush();
  win::SleepMs(10);
  (void)Pause(0);
}

// ---- Exposure, gain ---------------------------------------------------------------------

HRESULT CTb4128Io::SetExpoTimeInternal(uint32_t time) {
  return Send(ExposureOf4128(time, line_length(), Mode(), window_height()).list);
}

HRESULT CTb4128Io::SetExpoGainInternal(uint16_t gain) { return Send(GainList4128(gain)); }

HRESULT CTb4128Io::SetConversionGain(int32_t gain) {
  (void)WriteSonyI2C(this, 0x3092, gain != 0 ? 1 : 0);
  return CallExpoProcGain();
}

HRESULT CTb4128Io::SetBlackLevel(int32_t level) {
  // The level is cut to 16 bits and coded for the current depth.
  return WriteSonyI2C(this, 0x3042, cooled_a::A6BlackLevelCode(uint16_t(level), PlbIsHighDepth()));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb4128Io::AlignRoi(const RoiRect& rect) { return AlignRoi4128(rect, Mode()); }

// All zero: the full frame. The sensor window counts from the right edge.
void CTb4128Io::WriteRoiRegisters(const RoiRect& rect) {
  // In mode 0 a region from column 800 to 2848 is 2048 wide and lies 4128 - 2848 = 1280 from the
  // right edge. The rectangle must lie inside the frame, as a negative offset would become a huge
  // unsigned one.
  const Size4128 full = FullFrame4128(Mode());
  RoiRect r = rect;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(full.width), int32_t(full.height)};
  (void)SetWindow4128(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(int32_t(full.width) - r.right),
                      uint32_t(r.top));
}

// ---- Trigger -------------------------------------------------------------------------------

HRESULT CTb4128Io::RunContinuously() {
  // The engine goes off and old frames are flushed before the output opens, so free running starts
  // from an empty frame memory.
  HRESULT hr = WriteRegister(this, kEngine4128, 0);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  return WriteRegister(this, kFrameOutput4128, 0xFFFF);
}

void CTb4128Io::ApplyTriggerEngine() {
  // Reads the stored mode, so callers must set it first. Modes other than 0 and 1 change nothing
  // here.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    (void)WriteSonyI2C(this, 0x3008, 0);
    (void)WriteRegister(this, 0xEC69, 0);
    (void)RunContinuously();
    (void)WriteRegister(this, 0xEC29, 0);
  } else if (mode == 1) {
    // The engine is switched on only once the output is stopped and flushed; if either step fails
    // it keeps its state, though the trigger source is still selected.
    if (SUCCEEDED(WriteRegister(this, kFrameOutput4128, 0)) && SUCCEEDED(DdrFlush())) (void)WriteRegister(this, kEngine4128, 1);
    (void)CIoUsb::SetTriggerSource(5);
  }
}

void CTb4128Io::SetTriggerMode(uint8_t /*mode*/) {
  (void)Pause(1);
  win::SleepMs(10);
  ApplyTriggerEngine();
  (void)DdrFlush();
  win::SleepMs(50);
  (void)Pause(0);
  win::SleepMs(10);
}

// The leading 0 gives the register a clear step from 0 to 1 whatever it held before.
HRESULT CTb4128Io::Pulse() {
  HwList pulse = SensorList4128();
  return Send(pulse.Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
}

HRESULT CTb4128Io::SetBurstCount(uint16_t count) {
  // Zero is refused before the remembered count is touched; in SoftwareTrigger it means stop.
  if (count == 0) return E_INVALIDARG;
  m_burst_count = count;
  return WriteRegister(this, kBurst4128, count);
}

HRESULT CTb4128Io::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  // 0xFFFF bypasses SetBurstCount, so an endless burst does not replace the remembered count.
  if (count == 0xFFFF) {
    if (FAILED(hr = WriteRegister(this, kBurst4128, 0xFFFF))) return hr;
    return Pulse();
  }
  if (count != 0) {
    if (FAILED(hr = SetBurstCount(count))) return hr;
    return Pulse();
  }
  // Stopped and armed again; the remembered burst count survives.
  if (FAILED(hr = Pause(1))) return hr;
  if (FAILED(hr = WriteRegister(this, kEngine4128, 0))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  // With the engine off, the output runs freely for 10 ms and is stopped again; the flush after it
  // drops those frames before the engine is armed.
  if (FAILED(hr = WriteRegister(this, kFrameOutput4128, 0xFFFF))) return hr;
  win::SleepMs(10);
  if (FAILED(hr = WriteRegister(this, kFrameOutput4128, 0))) return hr;
  if (FAILED(hr = DdrFlush())) return hr;
  if (FAILED(hr = WriteRegister(this, kEngine4128, 1))) return hr;
  // A count that is still 0 is not written.
  if (m_burst_count >= 1) (void)WriteRegister(this, kBurst4128, m_burst_count);
  if (FAILED(hr = DdrFlush())) return hr;
  if (FAILED(hr = Pause(0))) return hr;
  win::SleepMs(10);
  return S_OK;
}

}  // namespace ostrel::models::cooled_b
