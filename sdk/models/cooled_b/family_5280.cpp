/*
 * Holds the tables and the driver for a 5280-pixel-wide sensor: the free functions give frame
 * sizes, register lists and line periods, and CTb5280 sends them. The start, the region and the
 * depth change all pass through SetWindow5280, which records the window, repacks the lines and
 * ends in SetSpeed, because the exposure is computed from the line length and window height kept
 * here. SoftwareTrigger does the streaming, the stop, counted frames and the long single frame;
 * m_long_exposure carries the long state from one call to the next. The driver itself asks for the
 * layout without the I/O block.
 */
#include "models/cooled_b/family_5280.h"

#include <algorithm>
#include <array>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/family_a10.h"
#include "models/common/family_a5.h"
#include "models/common/group_b_frame_rows.h"
#include "models/common/sensor_5280_modes.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

// Indexed by readout mode 0 to 4. The two boards differ by a few pixels, as in mode 4 with 584 x
// 440 against 576 x 438, so the size must come from the table of the board in use.
constexpr Size5280 kModes5280[] = {{5280, 3956}, {3952, 3952}, {2640, 1978}, {1760, 1318}, {584, 440}};
constexpr Size5280 kModes5280Io[] = {{5280, 3954}, {3952, 3952}, {2640, 1976}, {1760, 1316}, {576, 438}};

constexpr uint16_t kFrames5280 = 0x0A00;  // frames to stream: 0xFFFF free running, 0 none, n frames
constexpr uint16_t kFlushHold5280 = 0xE800;
// A sensor address, to be sent through WriteSensor5280 or Pair5280. The camera has a register
// 0x0200 of its own, the sample depth, which a plain WriteRegister would change instead.
constexpr uint16_t kState5280 = 0x0200;   // sensor operating state: 1 standby, 4 streaming, 6 long
constexpr uint16_t kForm5280 = 0x0202;    // sensor exposure form
constexpr uint8_t kFormOrdinary5280 = 0xA1;
constexpr uint8_t kFormLong5280 = 0xA5;

HwList& Pair5280(HwList& l, uint16_t reg, uint32_t data) { return cooled_a::SensorByte(l, reg, data); }

// ---- Mode tables ----

struct Row5280 {
  uint16_t reg;
  uint8_t value;
};

// The mode tables' registers and known rows: sensor_5280_modes.h.
constexpr uint8_t ModeValueOf5280(uint8_t mode, uint16_t reg) {
  // Apart from 0x0201, which has a value per mode, a register has one value for the full modes 0
  // to 2 and one for the binned modes 3 and 4.
  const bool binned = mode >= 3;
  if (reg == 0x0201) return kModeValue5280[mode];
  for (const KnownRow5280& k : kKnownRows5280)
    if (k.reg == reg) return binned ? k.binned : k.full;
  return Placeholder5280(reg);
}

// N must equal the number of registers the loop keeps. One too few breaks the constant evaluation
// and so the build; one too many leaves a row of zeros that would be sent as a write to register
// 0.
template <size_t N>
constexpr std::array<Row5280, N> BuildModeTable5280(uint8_t mode) {
  std::array<Row5280, N> rows{};
  size_t i = 0;
  for (const uint16_t reg : kModeRegisters5280) {
    if (mode >= 3 && FullModesOnly5280(reg)) continue;
    rows[i++] = {reg, ModeValueOf5280(mode, reg)};
  }
  return rows;
}

// Built for mode 0 but sent for modes 0, 1 and 2 alike. The binned tables are four rows shorter
// because the registers of the full modes alone are left out.
constexpr auto kModeTableFull5280 = BuildModeTable5280<47>(0);
constexpr auto kModeTable3_5280 = BuildModeTable5280<43>(3);
constexpr auto kModeTable4_5280 = BuildModeTable5280<43>(4);
// Only 0x0201 can differ between the tables of modes 3 and 4, so this also pins that register as
// the first row sent.
static_assert(kModeTable3_5280[0].value == 0x0B && kModeTable4_5280[0].value == 0x0F);

HwList ListOf5280(std::span<const Row5280> rows) {
  HwList l;
  for (const Row5280& r : rows) Pair5280(l, r.reg, r.value);
  return l;
}

// The line period by [level][USB 3, USB 2][modes 0/1, 2, 3, 4].
constexpr uint16_t kLines5280[4][2][4] = {
    {{4510, 1126, 1480, 762}, {16000, 7000, 4000, 1168}},
    {{3006, 900, 1210, 542}, {11288, 5974, 3336, 956}},
    {{2254, 750, 1024, 422}, {9030, 3584, 2212, 716}},
    {{1804, 600, 886, 352}, {5644, 2800, 1844, 584}},
};

}  // namespace

// Both lookups must find TB45: the frame row is dereferenced here, the board row in the
// constructor.
const Sensor5280Row kTB45{.frame = *FrameRowOf("TB45"), .board = BoardControlRowOf("TB45")};

// A mode above 4 counts as 4, here and in the mode table and line period, so the three stay in
// step.
Size5280 FullFrame5280(uint8_t mode, bool io_board) {
  const uint8_t m = std::min<uint8_t>(mode, 4);
  return io_board ? kModes5280Io[m] : kModes5280[m];
}

// ---- Tables ----------------------------------------------------------------------------

HwList ModeTable5280(uint8_t mode, bool io_board) {
  const uint8_t m = std::min<uint8_t>(mode, 4);
  HwList l;
  if (m <= 2) {
    l = ListOf5280(kModeTableFull5280);
  } else if (!io_board) {
    l = ListOf5280(m == 3 ? std::span<const Row5280>(kModeTable3_5280) : kModeTable4_5280);
  } else {
    // The board with the I/O block writes the full modes' extra timing rows at 0.
    for (const uint16_t reg : kModeRegisters5280) {
      // Tested before the zero rule below, so these two registers get no write at all in the
      // binned modes of this board.
      if (reg == 0x02A4 || reg == 0x02A6) continue;
      Pair5280(l, reg, FullModesOnly5280(reg) ? 0 : ModeValueOf5280(m, reg));
    }
  }
  // The conversion-gain group at its low values; the binned modes' 0x03DE reads 0x81.
  const HwList low = cooled_a::A9ConversionGainList(false);
  for (HwTriple t : low.triples()) {
    if (m >= 3 && t.reg == 0x1003 && (t.value >> 8) == 0xDE) t.value = 0xDE81;
    l.Add(t);
  }
  return l;
}

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t LinePeriod5280(uint16_t level, uint8_t mode, bool deep, bool usb3) {
  const uint8_t column = mode <= 1 ? 0 : uint8_t(std::min<uint8_t>(mode, 4) - 1);
  const uint32_t p = kLines5280[std::min<uint16_t>(level, 3)][usb3 ? 0 : 1][column];
  return deep && !usb3 ? (p * 2) & 0xFFFF : p;
}

// ---- Driver -------------------------------------------------------------------------------

CTb5280::CTb5280(const Sensor5280Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, 0, model, config, path), m_row(row) {}

CTb5280::~CTb5280() = default;

// The address's high byte picks the camera register and its low byte travels above the data:
// sensor 0x0202 with 0xA5 becomes a write of 0x02A5 to 0x1002.
HRESULT CTb5280::WriteSensor5280(uint16_t reg, uint8_t data) {
  return WriteRegister(this, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data));
}

// ---- Start, stop -------------------------------------------------------------------------

HRESULT CTb5280::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

// Tables A and B and the conversion-gain table end the start at their first failed
// write; the mode table and the single writes report nothing.
HRESULT CTb5280::InitSensor() {
  HRESULT hr = SendPairs(cooled_a::A9StartList(true));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = SendPairs(cooled_a::A9StartList(false)))) return hr;
  (void)WriteModeTable5280();
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  const bool cg = PlbGetCG() != 0;
  (void)WriteRegister(this, 0x0600, cg ? 1 : 0);
  // Must come after the mode table, which ends with the conversion-gain group at its low values
  // and would undo a high setting sent earlier.
  if (TakesConversionGain5280(Mode())) {
    if (FAILED(hr = SendPairs(cooled_a::A9ConversionGainList(cg)))) return hr;
  }
  (void)WriteRegister(this, 0x0800, 0);
  (void)WriteSensor5280(kState5280, 4);
  (void)WriteRegister(this, 0xEE00, 1);
  win::SleepMs(10);
  // In trigger mode the start ends without asking for frames; they come with a later
  // SoftwareTrigger.
  if (!Trigger()) return SoftwareTrigger(0xFFFF);
  return S_OK;
}

// Resets the window to the whole readout of the mode, so a region set earlier does not outlive a
// start.
HRESULT CTb5280::WriteModeTable5280() {
  const uint8_t mode = Mode();
  (void)WriteRegister(this, 0x2000, mode <= 1 ? 0 : mode);
  (void)SendPairs(ModeTable5280(mode, false));
  const Size5280 full = FullFrame5280(mode, false);
  return SetWindow5280(full.width, full.height, 0, 0);
}

void CTb5280::ShutdownCamera() {
  (void)WriteRegister(this, kFrames5280, 0);
  (void)WriteSensor5280(kState5280, 1);  // standby
  (void)SetFanSpeed(0);
}

// ---- Window, speed, depth, conversion gain ----------------------------------------------

HRESULT CTb5280::SetWindow5280(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  m_window_x.store(x, std::memory_order_relaxed);
  m_window_y.store(y, std::memory_order_relaxed);
  (void)SendPairs(cooled_a::A9WindowList(cooled_a::A9Board::kFirst, Mode(), w, h, x, y));
  // The packing changes while the frame buffer is held: 512-byte blocks, the 1024-byte
  // layout of a line twice as wide.
  (void)WriteRegister(this, kFlushHold5280, 1);
  const std::array<uint16_t, 3> packing = cooled_a::A5LineTransfer(2 * w, h, PlbIsHighDepth());
  (void)WriteRegister(this, 0x5A00, packing[0]);
  (void)WriteRegister(this, 0x5C00, packing[1]);
  (void)WriteRegister(this, 0x5E00, packing[2]);
  (void)WriteRegister(this, kFlushHold5280, 0);
  if (!Trigger()) (void)SoftwareTrigger(0xFFFF);
  // The line period and the exposure follow the new window.
  return SetSpeed(m_speed, true);
}

// The period is stored before the write because SetExpoTimeInternal computes from it; the exposure
// has to be sent again after each change.
HRESULT CTb5280::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t p = LinePeriod5280(level, Mode(), PlbIsHighDepth(), Usb3());
  m_line_length.store(p, std::memory_order_relaxed);
  return WriteRegister(this, 0x8000, uint16_t(p));
}

// The argument reaches register 0x0200 only. The packing and the line period take the depth from
// PlbIsHighDepth, so the pixel format must be changed before this call. The stored window is sent
// again to bring both up to date.
void CTb5280::SetHighBitDepth(bool deep) {
  (void)SoftwareTrigger(0);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetWindow5280(window_width(), window_height(), m_window_x.load(std::memory_order_relaxed),
                      m_window_y.load(std::memory_order_relaxed));
  if (!Trigger()) (void)SoftwareTrigger(0xFFFF);
}

// 0x0600 carries the switch; modes 3 and 4 keep their start-up table's low values.
HRESULT CTb5280::SetConversionGain(int32_t gain) {
  HRESULT hr = WriteRegister(this, 0x0600, uint16_t(gain & 0xFF));
  if (FAILED(hr)) return hr;
  if (!TakesConversionGain5280(Mode())) return S_OK;
  return SendPairs(cooled_a::A9ConversionGainList((gain & 0xFF) != 0));
}

HRESULT CTb5280::ReadFpgaVersion(uint16_t* version) { return cooled_a::ReadFpgaVersionNow(*this, version); }

// ---- Exposure, gain ---------------------------------------------------------------------

HRESULT CTb5280::SetExpoTimeInternal(uint32_t time) {
  return SendPairs(cooled_a::A9ExposureOf(cooled_a::A9Board::kFirst, time, line_length(), window_height(), Mode()).list);
}

HRESULT CTb5280::SetExpoGainInternal(uint16_t gain) {
  return SendPairs(cooled_a::A9GainList(cooled_a::A9Board::kFirst, gain));
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb5280::AlignRoi(const RoiRect& rect) {
  const Size5280 full = FullFrame5280(Mode(), false);
  return cooled_a::A9AlignRoi(cooled_a::A9Board::kFirst, rect, full.width, full.height);
}

// All zero, or a region outside the readout: the full frame.
void CTb5280::WriteRoiRegisters(const RoiRect& rect) {
  const Size5280 full = FullFrame5280(Mode(), false);
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)SetWindow5280(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger -------------------------------------------------------------------------------

void CTb5280::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  win::SleepMs(20);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
}

// Takes the sensor out of the long exposure before stopping the frames, then resets the stream and
// pulses the flush. It leaves m_long_exposure set, so Release has to follow.
HRESULT CTb5280::Halt() {
  HwList l;
  l.Fpga(0xB600, 0);
  Pair5280(l, kForm5280, kFormOrdinary5280);
  Pair5280(l, kState5280, 4);
  l.Fpga(kFrames5280, 0).Wait(1);
  HRESULT hr = SendPairs(l);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = ostrel::StreamReset(*this))) return hr;
  return SendPairs(HwList().Wait(1).Fpga(kFlushHold5280, 1).Wait(1).Fpga(kFlushHold5280, 0).Wait(1));
}

// Pulses 0xB800 if a long exposure was started, otherwise sends nothing. After a failed pulse the
// flag stays set, so the next call tries again.
HRESULT CTb5280::Release() {
  if (long_exposure()) {
    const HRESULT hr = SendPairs(HwList().Fpga(0xB800, 1).Fpga(0xB800, 0));
    if (FAILED(hr)) return hr;
  }
  m_long_exposure.store(false, std::memory_order_relaxed);
  return S_OK;
}

// A count of 0 stops, 0xFFFF runs freely, and another value asks for that many frames. The
// exposure time then chooses between the long single frame and the ordinary path.
HRESULT CTb5280::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  if (count == 0 || count == 0xFFFF) {
    if (FAILED(hr = Halt())) return hr;
    if (count == 0xFFFF && FAILED(hr = WriteRegister(this, kFrames5280, 0xFFFF))) return hr;
    if (FAILED(hr = Release())) return hr;
  }
  const uint32_t time = PlbGetExpoTime();
  if (time > kLongSingle5280) {
    // 0 and 0xFFFF have done their work above by now; of the other counts, only 1 goes on to a
    // long frame.
    if (count != 1) return S_OK;
    if (FAILED(hr = WriteSensor5280(kForm5280, kFormOrdinary5280))) return hr;
    HwList arm;
    // One frame is requested and withdrawn in the ordinary form, between the two writes of 0xE600,
    // before the stream reset and the switch to the long form.
    arm.Fpga(0xE600, 0).Fpga(kFrames5280, 0).Fpga(kFrames5280, 1).Wait(10).Fpga(kFrames5280, 0).Wait(1).Fpga(0xE600, 1);
    if (FAILED(hr = SendPairs(arm))) return hr;
    if (FAILED(hr = ostrel::StreamReset(*this))) return hr;
    win::SleepMs(1);
    if (FAILED(hr = WriteSensor5280(kForm5280, kFormLong5280))) return hr;
    HwList expose;
    expose.Fpga(0xB600, 1).Fpga(kFlushHold5280, 1).Wait(1).Fpga(kFlushHold5280, 0).Wait(1);
    // The sensor's long-exposure state (the halt's state 4 ends it); camera 0x0200 is
    // the sample depth, which a 6 would switch to two-byte samples mid-stream.
    expose.Fpga(kFrames5280, 1).Wait(10);
    Pair5280(expose, kState5280, 6).Wait(10).Fpga(0xB600, 1);
    if (FAILED(hr = SendPairs(expose))) return hr;
    // Set only once the whole sequence was accepted; it tells the next trigger to leave the long
    // state.
    m_long_exposure.store(true, std::memory_order_relaxed);
    return S_OK;
  }
  // Reached with the flag set only by a counted trigger after a long frame, since for 0 and 0xFFFF
  // Halt and Release have already ended that state.
  if (long_exposure()) {
    HwList leave;
    leave.Fpga(0xB600, 0);
    Pair5280(leave, kForm5280, kFormOrdinary5280);
    Pair5280(leave, kState5280, 4);
    if (FAILED(hr = SendPairs(leave))) return hr;
  }
  HwList stop;
  stop.Fpga(kFrames5280, 0).Wait(1);
  if (FAILED(hr = SendPairs(stop))) return hr;
  if (FAILED(hr = ostrel::StreamReset(*this))) return hr;
  // A refused flush write ends the trigger with its error: frames the camera never
  // took must not be reported as asked for.
  if (FAILED(hr = SendPairs(HwList().Wait(1).Fpga(kFlushHold5280, 1).Wait(1).Fpga(kFlushHold5280, 0).Wait(1))))
    return hr;
  // The count goes out last, after the stop, reset and flush, so the new frames start on an
  // emptied buffer. After a long frame the flag is still set here, and Release then pulses 0xB800
  // and clears it.
  if (FAILED(hr = WriteRegister(this, kFrames5280, count))) return hr;
  return Release();
}

}  // namespace ostrel::models::cooled_b
