/*
 * Turns exposure, gain, speed, window and region settings into lists of register and value pairs,
 * and writes those lists to a camera's sensor and interface chip. The arithmetic comes first as
 * free functions driven by a Row149B, so it runs without a device; CModel149B then feeds them its
 * current state and sends the result. That state is the resolution index, line length and image
 * height, and exposure depends on all three. A new window therefore stores its height and goes
 * through SetSpeed, which refreshes the line length before exposure is computed again.
 */
#include "models/cmos_a/model_149b.h"

#include <algorithm>
#include <cmath>

#include "base/usb/c2630_protocol.h"
#include "models/common/bridge.h"
#include "models/common/stop_still_forms.h"
#include "models/frame/gain_codes.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

// Writing 1 here opens a held group and 0 closes it; WriteHeld is the place that pairs the two.
constexpr uint16_t kHold149B = 0x3001;
constexpr uint32_t kMaxFrame149B = 0xFFFFF;  // 20 bits
// 14E3's high conversion gain reads 3.24 times as much signal.
constexpr double kHighCg14E3 = 3.24;
constexpr uint32_t kIdPollMs149B = 100;
constexpr uint32_t kIdLimitMs149B = 2000;

// Appends one row, two words long. Values wider than 16 bits are cut, so callers mask or split
// them first.
void Add(Pairs149B& p, uint16_t reg, uint32_t value) {
  p.insert(p.end(), {reg, uint16_t(value)});
}
// `value` low byte first into `count` registers from `reg` (the last one keeps `top_mask` bits).
void AddBytes(Pairs149B& p, uint16_t reg, uint32_t value, int count, uint32_t top_mask = 0xFF) {
  // With value 0xFFFFF, count 3 and top mask 0x0F the rows hold 0xFF, 0xFF and 0x0F. The mask
  // applies to the last register alone.
  for (int i = 0; i < count; ++i)
    Add(p, uint16_t(reg + i), (value >> (8 * i)) & (i == count - 1 ? top_mask : 0xFF));
}

}  // namespace

// ---- Arithmetic ----------------------------------------------------------------------------

Exposure149B ExposureOf149B(const Row149B& row, uint32_t line_length, uint32_t height,
                            uint8_t index, uint32_t time_us) {
  // The shutter value is the line at which exposure starts, counted within the frame, so the
  // exposed lines are frame minus shutter. Both branches below keep that relation until the frame
  // length reaches its cap.
  Exposure149B e;
  // A line length of 0 (or a count past 32 bits) counts as no line; the sensor takes one.
  if (line_length != 0) {
    // The product is formed in double, so a long time cannot overflow 32 bits, and the added 0.5
    // makes the later truncation round to the nearest line.
    const double lines = double(time_us) * row.factor / double(line_length) + 0.5;
    e.lines = lines < 4294967296.0 ? uint32_t(lines) : 0;
  }
  e.lines = std::max<uint32_t>(e.lines, 1);
  // The shortest frame length allowed for this height. Resolution 1 has its own multiplier and
  // addend, while the margin below is special for resolution 0 instead.
  const uint32_t floor = index == 1 ? row.floor_mul_1 * height + row.floor_add_1
                                    : row.floor_mul * height + row.floor_add;
  const uint32_t m = index == 0 ? row.margin_0 : row.margin;
  // Short exposures keep the frame at the floor and move the shutter; long ones fix the shutter at
  // the margin and stretch the frame. With a floor of 1600 and a margin of 8, 500 lines give frame
  // 1600 and shutter 1100, and 2000 lines give frame 2008 and shutter 8.
  if (e.lines + m < floor) {
    e.frame = floor;
    e.shutter = floor - e.lines;
  } else {
    e.shutter = m;
    // At the cap the frame stays at 0xFFFFF, so longer times no longer lengthen the exposure,
    // although e.lines still reports the count asked for.
    e.frame = e.lines >= kMaxFrame149B - m ? kMaxFrame149B : e.lines + m;
  }
  // Cuts the reported shutter to the same 16 bits that go into the rows, so the two agree.
  if (!row.shutter_20bit) e.shutter &= 0xFFFF;
  // The shutter's third register holds bits 16-19 where the sensor takes 20 bits, else 0.
  AddBytes(e.rows, row.shutter_reg, row.shutter_20bit ? e.shutter : e.shutter & 0xFFFF, 3,
           row.shutter_20bit ? 0x0F : 0x00);
  AddBytes(e.rows, row.frame_reg, e.frame, 3, 0x0F);
  return e;
}

// Percent to a logarithmic code in steps of 0.3 dB: 200 % is about 6.02 dB and gives 20, while 100
// % and anything below it give 0.
uint16_t GainCode149B(uint16_t percent) {
  return GainSteps(percent, kSteps03dB);
}

Pairs149B GainRows149B(const Row149B& row, uint16_t percent, uint8_t conversion_gain) {
  Pairs149B p;
  uint16_t g = percent;
  // For the 0x3308 sensor the conversion gain register and the gain code travel in one list, so
  // they change together. At 100 % with high conversion gain, g becomes 324 and the code 34
  // instead of 0.
  if (row.sensor == Sensor149B::k3308) {
    if (conversion_gain != 0) g = uint16_t(uint32_t(double(percent) * kHighCg14E3));
    Add(p, row.cg_reg, conversion_gain != 0 ? 1 : 0);
  }
  const uint16_t code = GainCode149B(g);
  Add(p, row.gain_reg, code & 0xFF);
  // The code is 11 bits wide: eight in the first register and three in the next.
  Add(p, uint16_t(row.gain_reg + 1), (code >> 8) & 7);
  return p;
}

uint16_t LineLengthOf149B(const Row149B& row, uint16_t level, bool usb3, uint8_t index) {
  // Out-of-range arguments are clamped rather than refused: level 9 with index 7 reads the entry
  // for level 2, index 3.
  const size_t l = std::min<size_t>(level, 2), i = std::min<size_t>(index, 3);
  if (usb3) return row.usb3[l][i];
  // A non-zero first scale means the USB 2 lengths are derived from the USB 3 table, with one
  // factor for index 0 and another for the remaining indices. Otherwise the row's own USB 2 table
  // is used.
  if (row.usb2_scale[0] != 0)
    return uint16_t(double(row.usb3[l][i]) * row.usb2_scale[i == 0 ? 0 : 1]);
  return row.usb2[l][i];
}

namespace {

// The interface chip cuts w x h out of the sensor's output at (column, line).
void BridgeCrop(Pairs149B& p, uint16_t column, uint16_t line, uint16_t w, uint16_t h) {
  Add(p, 0x2710, 0x73);
  AddBytes(p, 0x2720, column, 2);
  AddBytes(p, 0x2722, line, 2);
  // Sizes go low byte first: a width of 2688 (0x0A80) puts 0x80 in 0x2724 and 0x0A in 0x2725.
  AddBytes(p, 0x2724, w, 2);
  AddBytes(p, 0x2726, h, 2);
}

// The 0x0608 and 0x38xx sensors' window: 16 rows over the same registers.
void SensorWindow16(Pairs149B& p, uint16_t x_start, uint16_t out_w, uint16_t out_h,
                    uint16_t y_start, uint16_t y_size, uint16_t a, uint16_t b, uint16_t end) {
  AddBytes(p, 0x302C, x_start, 2);
  AddBytes(p, 0x302E, out_w, 2);
  AddBytes(p, 0x3056, out_h, 2);
  AddBytes(p, 0x3074, y_start, 2);
  AddBytes(p, 0x3076, y_size, 2);
  // a and b are written as low bytes with a zero high byte, so they must stay below 256 to fit
  // their registers.
  Add(p, 0x30C6, a), Add(p, 0x30C7, 0);
  Add(p, 0x30CE, b), Add(p, 0x30CF, 0);
  AddBytes(p, 0x30D8, end, 2);
}

Window149B Window0608(uint8_t index, uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  // Offsets that place each resolution's crop on the sensor; they are added to the region's own
  // origin, so x and y count from the crop's corner.
  static constexpr uint16_t kXAdd[] = {36, 360, 624, 708};
  static constexpr uint16_t kYAdd[] = {60, 60, 64, 440};
  const size_t i = std::min<size_t>(index, 3);
  const uint16_t x_start = uint16_t(x + kXAdd[i]), y_start = uint16_t(y + kYAdd[i]);
  const uint16_t out_w = uint16_t(w + 24), out_h = uint16_t(h + 18);
  // For crop 3 at y 0 with 760 lines, y_start is 440 and out_h 778, giving 1224. The full frame
  // reaches exactly 1604, the cap.
  const uint16_t end = std::min<uint16_t>(uint16_t(y_start + 6 + out_h), 1604);
  const bool low = y_start < 110;
  Window149B win;
  SensorWindow16(win.sensor, x_start, out_w, out_h, y_start, out_h, low ? 0 : 18, low ? 0 : 100,
                 end);
  BridgeCrop(win.bridge, 12, 30, w, h);
  return win;
}

Window149B Window3308(uint8_t index, uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  const bool binned = index == 1;
  // Binned coordinates arrive in output pixels and the sensor counts unbinned ones, hence the
  // doubling: x 10 and width 320 become 20 and 656. The interface chip still receives the
  // undoubled w and h, because it cuts the binned output.
  const uint16_t x_start = binned ? uint16_t(2 * x) : x, y_start = binned ? uint16_t(2 * y) : y;
  const uint16_t out_w = binned ? uint16_t(2 * (w + 8)) : uint16_t(w + 16);
  const uint16_t out_h = binned ? uint16_t(2 * (h + 10)) : uint16_t(h + 20);
  Window149B win;
  AddBytes(win.sensor, 0x303C, x_start, 2);
  AddBytes(win.sensor, 0x303E, out_w, 2);
  AddBytes(win.sensor, 0x3044, y_start, 2);
  AddBytes(win.sensor, 0x3046, out_h, 2);
  BridgeCrop(win.bridge, binned ? 4 : 8, binned ? 16 : 32, w, h);
  return win;
}

Window149B Window38xx(uint8_t index, uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  Window149B win;
  // win.sensor stays empty here, so the caller sends the sensor no window rows and x and y act
  // through the chip's crop alone.
  if (index != 0) {
    // The binned readout's window is its window-mode table's; the chip crops.
    BridgeCrop(win.bridge, uint16_t(x + 8), uint16_t(y + 20), w, h);
    return win;
  }
  const uint16_t x_start = uint16_t(x + 48), out_w = uint16_t(w + 24), out_h = uint16_t(h + 20);
  // Vertical positions are in half-line units, twice the output line count, while out_h is not
  // doubled. At y 0 y_start is 176; it reaches the 276 threshold below at y 50.
  const uint16_t y_start = uint16_t(2 * (y + 88)), y_size = uint16_t(2 * (h + 20));
  const uint16_t end = std::min<uint16_t>(uint16_t(y_start + y_size + 208), 4172);
  const bool low = y_start < 276;
  SensorWindow16(win.sensor, x_start, out_w, out_h, y_start, y_size, low ? 0 : 18, low ? 0 : 100,
                 end);
  BridgeCrop(win.bridge, 12, 32, w, h);
  return win;
}

}  // namespace

Window149B WindowOf149B(const Row149B& row, uint8_t index, uint16_t w, uint16_t h, uint16_t x,
                        uint16_t y) {
  switch (row.sensor) {
    case Sensor149B::k3308:
      return Window3308(index, w, h, x, y);
    case Sensor149B::k38xx:
      return Window38xx(index, w, h, x, y);
    case Sensor149B::k0608:
      break;
  }
  // Placed after the switch so that the function returns on every path.
  return Window0608(index, w, h, x, y);
}

RoiRect AlignRoi149B(const Row149B& row, uint8_t index, const RoiRect& in) {
  const Size149B size = row.resolutions[std::min<size_t>(index, row.resolutions.size() - 1)];
  // Edges snap to 24 columns and 2 rows, then small regions are widened: {30, 3, 700, 101} becomes
  // {24, 2, 720, 102}, and a region near the right edge grows to the left.
  RoiGrid grid{.column_step = 24, .row_step = 2, .min_width = 320, .min_height = 32};
  if (row.sensor == Sensor149B::k38xx) {
    // This sensor needs rows in fours and a taller minimum; its binned readouts ask for snapping
    // only.
    grid = {.column_step = 24,
            .row_step = 4,
            .min_width = 312,
            .min_height = 372,
            .snap_only = index != 0};
  }
  return AlignRegion(in, grid, size.width, size.height);
}

OpenForm IdentityForm149B(const Row149B& row, uint8_t read_request, bool quiet) {
  // The first read waits 100 ms, further reads follow at the same interval, and polling is limited
  // to 2000 ms.
  OpenForm f{.source = ChipSource::kSensorRead,
             .chip_reg = row.chip_reg,
             .read_request = read_request,
             .first_wait_ms = kIdPollMs149B,
             .interval_ms = kIdPollMs149B,
             .limit_ms = kIdLimitMs149B,
             .failed_read_keeps = true,
             .tag = "InitSensor"};
  if (row.sensor == Sensor149B::k38xx) {
    // Only the high byte tells the sensor; no mismatch line, no private flag, a failed
    // read answers 0, and the wait gives up only past its limit.
    f.id_mask = 0xFF00;
    f.give_up = GiveUp::kMoreThan;
    f.private_flag = false;
    f.failed_read_keeps = false;
    f.mismatch_line = false;
    f.timeout_line = quiet ? TimeoutLine::kNone : TimeoutLine::kShort;
  }
  return f;
}

// ---- Driver ----------------------------------------------------------------------------------

CModel149B::CModel149B(const Row149B& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : C2630(&m_resolution_link, row.frame.usb.endpoint, model, config, path,
            row.frame.usb.transfer_blocks, row.frame.usb.framing),
      PlUsb<CModel149B>(model, config),
      m_row(row),
      m_line_length(row.start_line_length),
      m_height(row.start_height) {
  // C2630 was given the address of m_resolution_link above, so code here that changes m_resolution
  // must update the link as well.
  PlBase::m_sensor = this;
}

CModel149B::~CModel149B() = default;

bool CModel149B::Usb3() const {
  return Cam::m_model != nullptr && (Cam::m_model->info.flag & kFlagUsb3) != 0;
}

Size149B CModel149B::SizeOf(uint8_t index) const {
  // An index past the table takes the last resolution.
  return m_row.resolutions[std::min<size_t>(index, m_row.resolutions.size() - 1)];
}

HRESULT CModel149B::OpenDevice() {
  OpenOutcome out;
  return RunOpen(*this, *m_row.frame.open, 0, out);
}

FrameReadPlan CModel149B::FrameRead() {
  FrameReadPlan plan = FrameReadPlanOf(m_row.frame, 0);
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

HRESULT CModel149B::WriteSensor(std::span<const uint16_t> rows) {
  // The count passed is in 16-bit words, two for each row, not in rows.
  return CmosRegWriteList(rows.data(), uint32_t(rows.size()));
}

// A failure inside the group would leave the sensor holding its timing until some later
// group completes: the release runs whatever happened, and the first failure is answered.
HRESULT CModel149B::WriteHeld(const Pairs149B& rows) {
  // If opening the group fails, the rows are skipped but the release is still sent.
  HRESULT hr = CmosRegWrite(kHold149B, 1);
  if (SUCCEEDED(hr)) hr = WriteSensor(rows);
  const HRESULT release = CmosRegWrite(kHold149B, 0);
  return FAILED(hr) ? hr : release;
}

HRESULT CModel149B::InitSensorRegs() {
  return cmos_a::WriteBridge(*this, BridgeTable149B(m_row));
}

HRESULT CModel149B::AwaitChipId(bool quiet) {
  return PollIdentity(*this, IdentityForm149B(m_row, GetReadRequest(), quiet), m_row.chip_id);
}

HRESULT CModel149B::WriteWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  // Size is stored before SetSpeed runs, because the exposure floor is computed from the stored
  // height. Failures of the window writes are dropped; the answer is that of SetSpeed.
  m_width.store(w, std::memory_order_relaxed);
  m_height.store(h, std::memory_order_relaxed);
  const Window149B win = WindowOf149B(m_row, m_resolution, w, h, x, y);
  (void)WriteSensor(win.sensor);
  (void)cmos_a::WriteBridge(*this, win.bridge);
  // Re-runs the line length and, while streaming, the exposure with the new height.
  return PlBase::SetSpeed(m_speed, true);
}

HRESULT CModel149B::WriteBlackLevel(uint16_t level) {
  // The level is doubled into a 10-bit value: 200 becomes 400 (0x190), written as 0x90 and then
  // 0x41, where 0x40 is a bit that is set in every case. Levels above 511 lose their top bits.
  const uint16_t d = uint16_t(2 * level);
  (void)CmosRegWrite(0x30DC, d & 0xFF);
  return CmosRegWrite(0x30DD, uint16_t(((d >> 8) & 3) | 0x40));
}

// ---- Start, stop, still ------------------------------------------------------------------------

HRESULT CModel149B::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  // Copied from m_resolution after InitPipeLineStep1, not from the argument, so that the link
  // matches the index InitSensor is about to use.
  m_resolution_link = m_resolution;
  return InitSensor();
}

HRESULT CModel149B::StopCamera() {
  // Stopping needs neither Source nor Body, so empty hooks are passed. Step failures are ignored
  // and the answer is S_OK in every case.
  NoStepHooks none;
  (void)RunSteps(*this, none, StopForm(m_row.frame.stop_form));
  return S_OK;
}

HRESULT CModel149B::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // The target is only parked here. Body makes it current when the form reaches its set-resolution
  // step, so earlier steps still see the old resolution.
  m_still_target = resolution;
  return RunSteps(*this, *this, StillForm(m_row.frame.still_form));
}

uint32_t CModel149B::Source(uint8_t src) {
  return src == step_src::kConversionGain ? PlbGetCG() : 0;
}

HRESULT CModel149B::Body(const Step& step) {
  // The still form decides the order. Set-resolution has to precede startup, since InitSensor
  // takes its size and window tables from m_resolution.
  switch (step.id) {
    case step_body::kSetResolution:
      m_resolution = m_still_target;
      m_resolution_link = m_still_target;
      return S_OK;
    case step_body::kStartup:
      return InitSensor();
    case step_body::kExpoGain:
      return CallExpoProcGain();
    default:
      return E_NOTIMPL;
  }
}

HRESULT CModel149B::InitSensor() {
  const Size149B size = SizeOf(m_resolution);
  const bool s38xx = m_row.sensor == Sensor149B::k38xx;
  HRESULT hr = Set2630Format(*this, size.width, size.height);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = bLegacyInit(2))) return hr;
  if (FAILED(hr = InitSensorRegs())) return hr;
  // The interface chip is programmed before the sensor is asked for its identity, and the sensor's
  // tables wait until it has answered.
  if (FAILED(hr = AwaitChipId(false))) return hr;
  // Both registers hold 1 while the tables go in. The 38xx branch returns them to 0 at the end;
  // the other sensors finish with their start table.
  hr = CmosRegWrite(0x3002, 1);
  if (SUCCEEDED(hr)) hr = CmosRegWrite(0x3000, 1);
  if (s38xx && FAILED(hr)) return hr;  // the others go on
  if (FAILED(hr = WriteSensor(SetupTableA149B(m_row)))) return hr;
  if (FAILED(hr = WriteSensor(SetupTableB149B(m_row)))) return hr;
  if (FAILED(hr = WriteSensor(ModeTable149B(m_row)))) return hr;
  (void)WriteSensor(WindowModeTable149B(m_row, m_resolution));
  (void)WriteWindow(size.width, size.height, 0, 0);
  if (s38xx) {
    if (FAILED(hr = CmosRegWrite(0x3000, 0))) return hr;
    return CmosRegWrite(0x3002, 0);
  }
  // Has to follow the mode table, which can contain the same register (1524's begins with 0x30DC =
  // 0) and would overwrite the level.
  if (m_row.own_black_level) (void)WriteBlackLevel(GetBlackLevel());
  return WriteSensor(StartTable149B(m_row));
}

// ---- Region
// ----------------------------------------------------------------------------------------

RoiRect CModel149B::AlignRoi(const RoiRect& rect) {
  return AlignRoi149B(m_row, m_resolution, rect);
}

// The result is dropped, so callers that need to know whether the sensor answered must use
// ApplyRoi.
void CModel149B::WriteRoiRegisters(const RoiRect& rect) {
  (void)ApplyRoi(rect);
}

HRESULT CModel149B::ApplyRoi(const RoiRect& rect) {
  const Size149B size = SizeOf(m_resolution);
  RoiRect r = rect;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0)
    r = {0, 0, size.width, size.height};
  // On a width of 2688, the region {24, 2, 720, 102} gives w 696, h 100 and y 2. The x offset
  // further down is 24 on the 38xx sensor and 2688 - 720 = 1968 on the others.
  const uint16_t w = uint16_t(r.right - r.left), h = uint16_t(r.bottom - r.top);
  const uint16_t y = uint16_t(r.top);
  (void)bLegacyInit(4);
  (void)Set2630Format(*this, w, h);
  (void)bLegacyInit(2);
  (void)InitSensorRegs();
  // The other sensors are reprogrammed without asking for their identity again.
  if (m_row.sensor == Sensor149B::k38xx) {
    // A sensor that does not answer is left unprogrammed; the stream held above goes on.
    if (FAILED(AwaitChipId(true))) {
      (void)bLegacyInit(3);
      return E_GEN_FAILURE;
    }
  }
  (void)CmosRegWrite(0x3002, 1);
  (void)CmosRegWrite(0x3000, 1);
  (void)WriteSensor(SetupTableA149B(m_row));
  (void)WriteSensor(SetupTableB149B(m_row));
  // This table combines mode and window rows and takes no resolution, unlike the pair of tables in
  // the other branch.
  if (m_row.sensor == Sensor149B::k0608) {
    (void)WriteSensor(ModeAndWindowTable149B());
    win::SleepMs(5);
  } else {
    (void)WriteSensor(ModeTable149B(m_row));
    (void)WriteSensor(WindowModeTable149B(m_row, m_resolution));
  }
  // The 0x0608 and 0x3308 sensors count the window's x offset from the right edge.
  const uint16_t x =
      m_row.sensor == Sensor149B::k38xx ? uint16_t(r.left) : uint16_t(size.width - r.right);
  (void)WriteWindow(w, h, x, y);
  // The 38xx sensor gets exposure and gain before its two registers return to 0; the others get
  // them afterwards, with a 30 ms pause between the two writes.
  if (m_row.sensor == Sensor149B::k38xx) {
    (void)CallExpoProcGain();
    (void)CmosRegWrite(0x3000, 0);
    (void)CmosRegWrite(0x3002, 0);
  } else {
    (void)CmosRegWrite(0x3000, 0);
    win::SleepMs(30);
    (void)CmosRegWrite(0x3002, 0);
    // The setup table sent above leaves 0x37 in this register on 1476, so this write must come
    // after it.
    if (m_row.sensor == Sensor149B::k0608) (void)CmosRegWrite(0x37B0, 0x36);
    (void)CallExpoProcGain();
  }
  // Earlier write failures are not reported; apart from the identity check, this call alone
  // decides the result.
  return bLegacyInit(3);
}

// ---- Settings
// -----------------------------------------------------------------------------------------

HRESULT CModel149B::SetExpoTimeInternal(uint32_t time) {
  // Uses the line length and height stored at this moment, so it must run again after either
  // changes.
  return WriteHeld(ExposureOf149B(m_row, line_length(), image_height(), m_resolution, time).rows);
}

HRESULT CModel149B::SetExpoGainInternal(uint16_t gain) {
  // The conversion gain is read at each call, which keeps the 3.24 factor in step with the current
  // setting.
  return WriteHeld(GainRows149B(m_row, gain, PlbGetCG()));
}

HRESULT CModel149B::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint16_t length = LineLengthOf149B(m_row, level, Usb3(), m_resolution);
  // Stored before the write and kept even if that write fails; later exposures are computed from
  // it.
  m_line_length.store(length, std::memory_order_relaxed);
  Pairs149B rows;
  AddBytes(rows, m_row.line_reg, length, 2);
  return WriteHeld(rows);
}

HRESULT CModel149B::SetConversionGain(int32_t gain) {
  switch (m_row.sensor) {
    case Sensor149B::k38xx:
      return C2630::SetConversionGain(gain);
    case Sensor149B::k3308:
      // The gain is written again with the conversion gain's factor.
      (void)CmosRegWrite(m_row.cg_reg, gain != 0 ? 1 : 0);
      // The gain rows are built from PlbGetCG(), not from this argument, and they write the
      // conversion gain register a second time.
      return CallExpoProcGain();
    case Sensor149B::k0608:
      break;
  }
  return CmosRegWrite(m_row.cg_reg, gain != 0 ? 1 : 0);
}

HRESULT CModel149B::SetBlackLevel(int32_t level) {
  // Rows without their own black level leave the setting to C2630; InitSensor tests the same flag.
  if (!m_row.own_black_level) return C2630::SetBlackLevel(level);
  return WriteBlackLevel(uint16_t(level));
}

}  // namespace ostrel::models::cmos_a
