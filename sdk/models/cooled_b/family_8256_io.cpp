/*
 * Drives two cameras of one sensor class, TB09 on the first board and TB19 on the later one,
 * through a single driver whose methods branch on first_board. A start sends the sensor tables,
 * then the mode table, whose window step stores the window size and goes on to the speed step;
 * that one sizes the frame ring and stores the line length. Exposure, ring and sequencer
 * arithmetic read these stored values back, so window and line length have to be settled before an
 * exposure is worked out. Trigger changes swap between continuous frames and the trigger engine,
 * with a DDR flush between the two writes.
 */
#include "models/cooled_b/family_8256_io.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/family_a10.h"
#include "models/common/group_b_frame_rows.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

using group2::EightModeKind;

constexpr uint16_t kFrames8256 = 0x0100;  // 0xFFFF: frames out continuously; 0: stopped
constexpr uint16_t kEngine8256 = 0xEC00;  // trigger engine on (1) or off (0)

// A list's sensor rows on the sensor's own bulk target 0x0120, camera rows and pauses
// as they are.
HwList OnTarget20(const HwList& list) {
  HwList out(kTargetSensor20);
  for (HwTriple t : list.triples()) {
    // Whatever is neither a camera row nor a pause counts as a sensor row, whichever target it was
    // built for.
    if (t.target != kTargetFpga && t.target != kTargetWait) t.target = kTargetSensor20;
    out.Add(t);
  }
  return out;
}
HwList SensorRows(std::span<const ListTriple> rows) {
  HwList l(kTargetSensor20);
  for (const ListTriple& r : rows) l.Sensor(r.reg, r.value);
  return l;
}

bool FullMode(const group2::EightModeReadout& r) { return r.kind == EightModeKind::kFull; }

// TB09 is the uncooled camera's first-board row with its own start column in mode 0;
// TB19 the later board's, with its mode-0 rows, a 16-column grid in every mode and its
// own line lengths at the start and above level 2.
group2::EightModeRow SensorRowOf(bool first_board) {
  // A copy, so the changes below leave the shared uncooled row alone.
  group2::EightModeRow r = group2::kRowCM2805;
  r.modes[0].window.fpga_x = first_board ? 13 : 14;
  if (first_board) {
    r.other_speed_line = 736;
    r.start_line_length = 2320;
    return r;
  }
  r.modes[0].window.p = 0x10;
  r.modes[0].window.e_add = 62;
  // AlignRoi8256 takes its column grid from this step.
  for (group2::EightModeReadout& m : r.modes) m.roi_step = 16;
  r.other_speed_line = 1030;
  // Serves as the driver's line length from construction until SetSpeedInternal first stores a
  // computed one.
  r.start_line_length = 430;
  return r;
}

}  // namespace

// FrameRowOf is dereferenced right here, during static initialisation, so the name must be present
// in its table.
const Sensor8256IoRow kTB09{.frame = *FrameRowOf("TB09"), .board = BoardControlRowOf("TB09"),
                            .sensor = SensorRowOf(true), .first_board = true, .min_width = 96};
const Sensor8256IoRow kTB19{.frame = *FrameRowOf("TB19"), .board = BoardControlRowOf("TB19"),
                            .sensor = SensorRowOf(false), .first_board = false, .min_width = 128};

// ---- Arithmetic ---------------------------------------------------------------------------

group2::EightModeReadout Readout8256(const Sensor8256IoRow& row, uint8_t mode) {
  if (mode < row.sensor.modes.size()) return row.sensor.modes[mode];
  // Modes past the table borrow the last entry with k cleared. The entry is a copy, so the row
  // keeps its own k. With k at 0, LowNoiseList8256 counts the whole frame length as added lines.
  group2::EightModeReadout other = row.sensor.modes[7];
  other.k = 0;
  return other;
}

// Four register pairs take the lines added beyond k, low byte first, and 0x35B8/0x35B9 the same
// count less 5. With vmax 6000 and k 5700, x is 300 (0x012C), written as 0x2C and 0x01, and late
// is 295 (0x0127). With low noise off the zeros are still written, which clears an earlier count.
HwList LowNoiseList8256(uint32_t vmax, uint32_t k, bool low_noise) {
  // Below K the frame is shorter than the mode's own: nothing to add, so 0 rather than
  // the negative count the registers would wrap.
  const uint32_t x = low_noise && vmax > k ? vmax - k : 0;
  // Held at 0 for fewer than five added lines, since the unsigned difference would wrap.
  const uint32_t late = x >= 5 ? x - 5 : 0;
  HwList l(kTargetSensor20);
  for (const uint16_t reg : {uint16_t(0x332C), uint16_t(0x334A), uint16_t(0x35B6), uint16_t(0x36BC)})
    l.Sensor(reg, x & 0xFF).Sensor(uint16_t(reg + 1), (x >> 8) & 0xFF);
  return l.Sensor(0x35B8, late & 0xFF).Sensor(0x35B9, (late >> 8) & 0xFF);
}

HwList ExposureList8256Later(const group2::EightModeExposure& e, const group2::EightModeReadout& mode,
                             uint32_t line_length, uint32_t window_height) {
  // Rows to be read out: the window's height in a full mode, half of it in a half mode, and a
  // fixed 1080 in the other kinds whatever the window.
  const uint32_t rows = mode.kind == EightModeKind::kFull   ? window_height
                        : mode.kind == EightModeKind::kHalf ? window_height / 2
                                                            : 1080;
  const TickWords ticks = SplitTicks(e.ticks, TickWidth::k48);
  const uint32_t shutter = line_length * e.shs;  // the camera's 32-bit product
  // The cast comes before the product, so this one is 64 bits wide, unlike the shutter above. A
  // line of 430 ticks and 5616 rows give 2414880 ticks.
  const TickWords readout = SplitTicks(uint64_t(line_length) * rows, TickWidth::k48);
  HwList l(kTargetSensor20);
  l.Sensor(0x302B, 1).Sensor(0x302C, e.shs & 0xFF).Sensor(0x302D, (e.shs >> 8) & 0xFF).Sensor(0x302B, 0);
  FpgaWords32(l, 0x0500, 0x0600, e.vmax);
  l.Fpga(0xEC05, ticks.top).Fpga(0xEC06, ticks.high).Fpga(0xEC10, ticks.low);
  FpgaWords32(l, 0xEC30, 0xEC31, shutter);
  l.Fpga(0xEC24, readout.top).Fpga(0xEC0C, readout.high).Fpga(0xEC25, readout.low);
  FpgaWords32(l, 0xEC62, 0xEC63, e.lines);
  FpgaWords32(l, 0xEC64, 0xEC65, e.shs);
  return l.Fpga(0xEC66, rows & 0xFFFF);
}

RoiRect AlignRoi8256(const Sensor8256IoRow& row, const RoiRect& rect, uint8_t mode, int32_t width, int32_t height) {
  // The column step belongs to the mode and the least width to the board (96 or 128); the row step
  // of 4 and the least height of 64 are the same for both.
  return AlignRegion(rect,
                     {.column_step = Readout8256(row, mode).roi_step, .row_step = 4, .min_width = row.min_width,
                      .min_height = 64},
                     width, height);
}

// Scales the exposure by the ratio of the two modes' factors to carry it over to the still mode.
// With factors 2 and 1, 10000 us becomes 20000 us. Full modes ignore the conversion gain, so
// between two of them the time stays the same. The fraction of a microsecond is dropped.
uint32_t StillExposure8256(const Sensor8256IoRow& row, uint32_t time_us, uint8_t from_mode, uint8_t to_mode, bool cg) {
  const auto factor = [&](uint8_t mode) {
    if (FullMode(Readout8256(row, mode))) return row.sensor.still_full;
    return cg ? row.sensor.still_cg_high : row.sensor.still_cg_low;
  };
  return uint32_t(double(time_us) * factor(from_mode) / factor(to_mode));
}

// ---- Driver -------------------------------------------------------------------------------

CTb8256Io::CTb8256Io(const Sensor8256IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, kIoClock8256, model, config, path),
      m_row(row),
      m_line_length(row.sensor.start_line_length),
      m_window_w(row.first_board ? 8176 : 8256) {
  m_device = &Port();
  m_clock_factor = kIoClock8256;
  m_trigger_source = 5;  // the software trigger
}

CTb8256Io::~CTb8256Io() = default;

// The first board reads a still twice and keeps the second.
FrameReadPlan CTb8256Io::FrameRead() {
  FrameReadPlan plan = CooledBModel::FrameRead();
  plan.still_reads = m_frame.still_reads;
  return plan;
}

HRESULT CTb8256Io::WriteSensor8256(uint16_t reg, uint8_t data) { return WriteSonyI2C(this, reg, data); }

HRESULT CTb8256Io::SendSensor(const HwList& list) { return Send(OnTarget20(list)); }

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CTb8256Io::StartCamera(uint8_t resolution) {
  // The mode has to be set before InitSensor, which chooses its mode table, window and conversion
  // gain by it.
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

// The first failed request of the start-up tables ends it; the mode table, the
// conversion gain and the trigger state only skip what depends on them.
HRESULT CTb8256Io::InitSensor() {
  const bool first = m_row.first_board;
  // Register 0x3000 comes down in steps through the start: 0x13 here on the first board, 0x12
  // after table A, 0x02 after the mode table and 0x00 near the end. The tables between rely on
  // that order.
  HwList opening(kTargetSensor20);
  opening.Wait(50).Fpga(0x0400, 0).Wait(10).Fpga(0x0200, PlbIsHighDepth() ? 1 : 0);
  if (first) opening.Wait(50).Sensor(0x3000, 0x13).Sensor(0x3008, 0).Sensor(0x3019, 0).Sensor(0x303C, 1);
  HRESULT hr = Send(opening);
  if (FAILED(hr)) return hr;
  HwList table_a = SensorRows(group2::EightModeTableA());
  if (first) table_a.Wait(10);
  if (FAILED(hr = Send(table_a))) return hr;
  // The same pause after table A on both boards: the first has it inside the list, the later one
  // waits on the host.
  if (!first) win::SleepMs(10);
  if (first) {
    // The same three values on both boards, as single requests here and as one list below.
    for (const auto& [reg, value] : {std::pair<uint16_t, uint8_t>{0x3000, 0x12}, {0x3A43, 0}, {0x310B, 0}})
      if (FAILED(hr = WriteSensor8256(reg, value))) return hr;
  } else {
    if (FAILED(hr = Send(HwList(kTargetSensor20).Sensor(0x3000, 0x12).Sensor(0x3A43, 0).Sensor(0x310B, 0)))) return hr;
  }
  if (FAILED(hr = Send(SensorRows(group2::EightModeTableB())))) return hr;
  (void)WriteModeTable8256();
  const uint8_t mode = Mode();
  // Full modes and modes above 7 start with the conversion gain at 1 whatever the setting.
  // SetConversionGain tests the same condition on the later board, so the two must stay in step.
  const bool cg_fixed = mode > 7 || FullMode(Readout8256(m_row, mode));
  (void)WriteSensor8256(0x3092, cg_fixed || PlbGetCG() != 0 ? 1 : 0);
  HwList release(kTargetSensor20);
  release.Wait(20).Sensor(0x3000, 0x02).Sensor(0x35E5, 0x92).Sensor(0x35E5, 0x9A).Sensor(0x3000, 0x00).Wait(10);
  release.Sensor(0x3033, 0x10).Sensor(0x3017, 0xAB);
  if (FAILED(hr = Send(release))) return hr;
  if (first) {
    if (Trigger()) {
      // Continuous output stops before the engine starts, and each step runs just if the one
      // before it succeeded.
      if (SUCCEEDED(WriteRegister(this, kFrames8256, 0)) && SUCCEEDED(DdrFlush()))
        (void)WriteRegister(this, kEngine8256, 1);
      (void)CIoUsb::SetTriggerSource(m_trigger_source);
    } else if (FAILED(hr = WriteRegister(this, kFrames8256, 0xFFFF))) {
      return hr;
    }
  } else if (Trigger()) {
    (void)Pause(1);
    // The later board first runs freely with the engine off, even for a triggered start.
    // SetTriggerMode then applies the mode held in m_trigger_mode; its argument is not used.
    if (SUCCEEDED(WriteRegister(this, kEngine8256, 0)) && SUCCEEDED(DdrFlush()))
      (void)WriteRegister(this, kFrames8256, 0xFFFF);
    win::SleepMs(200);
    SetTriggerMode(0);
    (void)Pause(0);
  } else {
    if (SUCCEEDED(WriteRegister(this, kEngine8256, 0)) && SUCCEEDED(DdrFlush()))
      (void)WriteRegister(this, kFrames8256, 0xFFFF);
  }
  // Last write of the start, and its result is the one returned; failures of the skipped steps
  // above do not show in it.
  return WriteRegister(this, 0xEE00, 1);
}

// Ends with the full frame of the mode, so a start or a still switch replaces a region set
// earlier. Modes above 7 use the size of entry 7.
HRESULT CTb8256Io::WriteModeTable8256() {
  const uint8_t mode = Mode();
  (void)Send(SensorRows(group2::EightModeTable(mode)));
  const ResolutionEntry& full = Cam::m_model->restab[std::min<uint8_t>(mode, 7)];
  return SetWindow8256(full.width, full.height, 0, 0);
}

void CTb8256Io::ShutdownCamera() {
  // The first board just goes to standby. The later one follows its standby write with
  // SoftwareTrigger(0), which leaves continuous output stopped and the engine armed.
  if (m_row.first_board) {
    (void)WriteSensor8256(0x3033, 0x10);  // standby
    return;
  }
  (void)WriteSensor8256(0x3000, 0x13);
  (void)SoftwareTrigger(0);
}

// Nothing but the exposure's result is reported.
HRESULT CTb8256Io::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // Worked out before m_resolution changes, while Mode() still gives the mode being left.
  const uint32_t time = StillExposure8256(m_row, PlbGetExpoTime(), Mode(), resolution, PlbGetCG() != 0);
  m_resolution = resolution;
  m_resolution_link = resolution;
  if (!m_row.first_board) {
    (void)WriteRegister(this, kFrames8256, 0);
    (void)DdrFlush();
  }
  (void)InitSensor();
  // Comes last because the exposure is computed from the line length and window that InitSensor
  // has just set.
  return SetExpoTimeInternal(time);
}

// ---- Window, ring, speed, depth ----------------------------------------------------------

HRESULT CTb8256Io::SetWindow8256(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF;
  // Stored ahead of the SetSpeed call below, as the ring and the exposure read the size back from
  // these fields.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  const uint8_t mode = Mode();
  // Modes above 7 send no window registers, yet the size is stored and the speed step still runs.
  if (mode <= 7) {
    const group2::EightModeWindow window = group2::EightModeWindowOf(Readout8256(m_row, mode), w, h, x, y);
    HwList l = OnTarget20(window.sensor);
    l.Fpga(0x0800, window.fpga[0]).Fpga(0x0900, window.fpga[1]).Fpga(0x0A00, window.fpga[2]).Fpga(0x0B00, window.fpga[3]);
    (void)Send(l);
  }
  // The line length, the ring and the exposure follow the new window.
  return SetSpeed(m_speed, true);
}

HRESULT CTb8256Io::ConfigDdr8256(uint32_t w, uint32_t h) {
  const group2::EightModeRing ring = group2::EightModeRingOf(w, h, PlbIsHighDepth(), m_realtime != 0);
  m_ring_frames = ring.frames;
  HRESULT hr = Send(ring.ring);
  // The packing words go to 0x5A00, 0x5C00 and 0x5E00. All three are written even after a failure,
  // and the first error is the one returned.
  for (size_t i = 0; i < 3; ++i) {
    const HRESULT written = WriteRegister(this, uint16_t(0x5A00 + 0x200 * i), ring.packing[i]);
    if (SUCCEEDED(hr)) hr = written;
  }
  return hr;
}

HRESULT CTb8256Io::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)ConfigDdr8256(window_width(), window_height());
  const uint32_t l = group2::EightModeLineLength(m_row.sensor, level, Usb3(), std::min<uint8_t>(Mode(), 7),
                                                 PlbIsHighDepth());
  // Stored before the requests below, so an exposure worked out from now on uses the new length
  // even if one of them fails.
  m_line_length.store(l, std::memory_order_relaxed);
  // The later board takes the camera's and the sensor's line length in one list. The first board
  // sends them separately, stops at the first failure and then has the exposure worked out again,
  // since its ticks depend on the line.
  if (!m_row.first_board) {
    HwList table(kTargetSensor20);
    table.Fpga(0x0700, l).Append(OnTarget20(group2::EightModeLineLengthList(l)).triples());
    return Send(table);
  }
  HRESULT hr = SendSensor(group2::EightModeLineLengthList(l));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0700, uint16_t(l)))) return hr;
  return CallExpoProcGain();
}

void CTb8256Io::SetHighBitDepth(bool deep) {
  // The first board ignores the argument and asks PlbIsHighDepth(). The later one writes the
  // argument to 0x0200, but its ring and line length also ask PlbIsHighDepth(), so the pixel
  // format must be changed before this call.
  if (m_row.first_board) {
    (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
    (void)SetSpeed(m_speed, true);
    return;
  }
  (void)Pause(1);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)ConfigDdr8256(window_width(), window_height());
  (void)SetSpeed(m_speed, true);
  (void)DdrFlush();
  win::SleepMs(10);
  (void)Pause(0);
}

HRESULT CTb8256Io::SetLowNoiseInternal(int32_t on) {
  if (!m_row.first_board) return CooledBModel::SetLowNoiseInternal(on);
  // On the first board the switch has no write of its own: LowNoiseList8256 reads it through
  // PlbIsLowNoise() whenever an exposure is set.
  return CallExpoProcBoth();
}

// ---- Exposure, gain, conversion gain, black level, sequencer ------------------------------

HRESULT CTb8256Io::SetExpoTimeInternal(uint32_t time) {
  const group2::EightModeReadout readout = Readout8256(m_row, Mode());
  // Read once, so that all registers of this exposure come from the same line length and height.
  const uint32_t line = line_length(), height = window_height();
  const group2::EightModeExposure e = group2::EightModeExposureOf(readout, time, line, height, kIoClock8256);
  if (!m_row.first_board) return Send(ExposureList8256Later(e, readout, line, height));
  HwList table = OnTarget20(group2::EightModeShutter(e.shs));
  table.Append(group2::EightModeExposureFpga(e, line).triples());
  const HRESULT hr = Send(table);
  if (FAILED(hr)) return hr;
  // Sent with every exposure on this board, because the added lines depend on the frame length
  // just computed.
  return Send(LowNoiseList8256(e.vmax, readout.k, PlbIsLowNoise()));
}

HRESULT CTb8256Io::SetExpoGainInternal(uint16_t gain) {
  return SendSensor(group2::EightModeGainList(GainCodeOf(kInverseFraction11Bit, gain)));
}

// The later board's full modes fix the conversion gain at start-up: 1, no change.
HRESULT CTb8256Io::SetConversionGain(int32_t gain) {
  // S_FALSE passes SUCCEEDED, so a caller checking for failure sees none, and 0x3092 keeps the 1
  // that InitSensor gave it.
  if (!m_row.first_board && (Mode() > 7 || FullMode(Readout8256(m_row, Mode())))) return S_FALSE;
  return WriteSensor8256(0x3092, gain != 0 ? 1 : 0);
}

HRESULT CTb8256Io::SetBlackLevel(int32_t level) {
  return WriteSensor8256(0x3042, group2::BlackLevel3042(level, PlbIsHighDepth()));
}

HRESULT CTb8256Io::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  if (!m_row.first_board) return CooledBModel::SetSequencerExpoTime(step, time);
  // The step is worked out from the mode, line length and window in force at this moment.
  const group2::EightModeExposure e =
      group2::EightModeExposureOf(Readout8256(m_row, Mode()), time, line_length(), window_height(), kIoClock8256);
  return Send(group2::EightModeSequencerExposure(step, e, line_length()));
}

HRESULT CTb8256Io::SetSequencerGain(uint32_t step, uint32_t gain) {
  if (!m_row.first_board) return CooledBModel::SetSequencerGain(step, gain);
  // Register and value alternate: the step is selected first, then its gain code follows. The gain
  // is capped before it is narrowed to 16 bits; otherwise 65636 would turn into 100. The 4 passed
  // below counts words, not pairs.
  const uint16_t pairs[] = {0xEC52, uint16_t(step), 0xEC43,
                            GainCodeOf(kInverseFraction11Bit, uint16_t(std::min<uint32_t>(gain, 0xFFFF)))};
  return WriteRegisterList(this, pairs, 4);
}

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb8256Io::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& full = Cam::m_model->restab[std::min<uint8_t>(Mode(), 7)];
  return AlignRoi8256(m_row, rect, Mode(), full.width, full.height);
}

// All zero, or a region outside the readout: the full frame. The first board counts the
// window's offset from the right edge.
void CTb8256Io::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& full = Cam::m_model->restab[std::min<uint8_t>(Mode(), 7)];
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  // In a frame 8176 columns wide, a region whose right edge is 2000 is sent with x = 6176 on the
  // first board; the later board gets its left edge.
  const uint32_t x = m_row.first_board ? uint32_t(full.width - r.right) : uint32_t(r.left);
  (void)SetWindow8256(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), x, uint32_t(r.top));
}

// ---- Trigger -------------------------------------------------------------------------------

HRESULT CTb8256Io::Pulse() {
  if (m_row.first_board) {
    // Writing 0 first gives a rising edge whatever the register held, and the last 0 leaves it
    // ready for the next pulse. bWriteRegBulk takes the size in bytes, 12 here.
    const uint16_t pairs[] = {0xEC0A, 0, 0xEC0A, 1, 0xEC0A, 0};
    return bWriteRegBulk(this, sizeof(pairs), pairs);
  }
  return Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
}

void CTb8256Io::ApplyTriggerState() {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    (void)WriteSensor8256(0x3008, 0);
    if (!m_row.first_board) (void)WriteRegister(this, 0xEC69, 0);
    // Back to free run, in the reverse order of the trigger case below: engine off, flush, then
    // continuous frames. A failed step leaves out those after it.
    if (SUCCEEDED(WriteRegister(this, kEngine8256, 0)) && SUCCEEDED(DdrFlush()))
      (void)WriteRegister(this, kFrames8256, 0xFFFF);
    (void)WriteRegister(this, 0xEC29, 0);
    if (m_row.first_board) {
      (void)WriteRegister(this, 0xEC50, 0);
      if (SUCCEEDED(WriteRegister(this, 0xEC50, 0))) (void)CallExpoProcBoth();
    } else {
      (void)SetSequencerMode(0);
    }
    return;
  }
  // Mode 2 on the later board leaves the registers as they are.
  if (mode == 2 && !m_row.first_board) return;
  if (SUCCEEDED(WriteRegister(this, kFrames8256, 0)) && SUCCEEDED(DdrFlush())) (void)WriteRegister(this, kEngine8256, 1);
  if (mode == 1) {
    (void)CIoUsb::SetTriggerSource(5);
  } else {
    (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
  }
}

// The new mode is read from m_trigger_mode, so it must be stored before this call. The switch and
// the flush happen while the stream is paused.
void CTb8256Io::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  win::SleepMs(10);
  ApplyTriggerState();
  (void)DdrFlush();
  win::SleepMs(50);
  (void)Pause(0);
  win::SleepMs(10);
}

HRESULT CTb8256Io::SoftwareTrigger(uint16_t count) {
  HRESULT hr = S_OK;
  // A count of 0 fires nothing: it stops the engine, lets frames run for a moment, stops them and
  // arms the engine again with the kept burst count.
  if (count == 0) {
    // Stopped and armed again.
    if (FAILED(hr = Pause(1))) return hr;
    if (FAILED(hr = WriteRegister(this, kEngine8256, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kFrames8256, 0xFFFF))) return hr;
    win::SleepMs(10);
    if (FAILED(hr = WriteRegister(this, kFrames8256, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, kEngine8256, 1))) return hr;
    if (m_row.first_board) {
      (void)CIoUsb::SetBurstCount(m_burst_count);
    } else if (m_burst_count != 0 && FAILED(hr = WriteRegister(this, 0xEC03, m_burst_count))) {
      return hr;
    }
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = Pause(0))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  // Written straight to 0xEC03 and not kept in m_burst_count here, so on the later board a
  // following re-arm restores the last ordinary count.
  if (count == 0xFFFF) {
    hr = WriteRegister(this, 0xEC03, 0xFFFF);
  } else if (m_row.first_board) {
    hr = CIoUsb::SetBurstCount(count);
  } else {
    m_burst_count = count;
    hr = WriteRegister(this, 0xEC03, count);
  }
  if (FAILED(hr)) return hr;
  // With another trigger source and no mixed trigger, the first board just takes the count and
  // returns S_OK without a pulse. The later board pulses in every case.
  const bool fire = !m_row.first_board || m_trigger_source == 5 || m_mixed_trigger.load(std::memory_order_relaxed) != 0;
  return fire ? Pulse() : S_OK;
}

}  // namespace ostrel::models::cooled_b
