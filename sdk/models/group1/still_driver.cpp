/*
 * Runs both still sensors with one driver class and keeps their differences in two constant rows.
 * A row holds the register map, the formulas as function pointers, the stop and start pairs, the
 * power-up routine and the way lists are sent. The formulas build values or HwLists without
 * touching the device; StillDriver passes them its current state and sends the result.
 * m_resolution selects the line length and the window, and m_line_length carries the speed into
 * the exposure, so both have to be current before those steps run.
 */
#include "models/group1/still_driver.h"

#include <algorithm>
#include <iterator>

#include "base/config/implcfg.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/vendor_request.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel {

namespace {

constexpr RoiGrid kGridA5 = {16, 4, 256, 372};
constexpr RoiGrid kGridA5Binned = {4, 4, 0, 0, true};
constexpr RoiGrid kGridA6 = {12, 4, 720, 372};

// Line lengths by level 0..4: USB3 index 0 [high depth], USB3 binned, USB2 index 0,
// USB2 binned.
struct A5Speed {
  uint32_t usb3[2];
  uint32_t usb3_binned;
  uint32_t usb2;
  uint32_t usb2_binned;
};
// Five rows match the level check in LineLengthA5. A new level needs both changed.
constexpr A5Speed kSpeedA5[] = {{{3280, 6560}, 1652, 32800, 14824},
                                {{1640, 3280}, 1092, 16400, 7412},
                                {{1100, 2200}, 826, 11000, 3706},
                                {{820, 1640}, 650, 8200, 2470},
                                {{730, 1460}, 546, 7300, 2174}};

// Line lengths by level 0..2 and readout index: USB3 [high depth], USB2 (doubled at
// high depth); every other level 740.
struct A6Speed {
  uint32_t usb3[3][2];
  uint32_t usb2[3];
};
// Each inner USB3 pair is normal depth, then high depth. The pairs are not plain doublings: 724
// goes with 1040, and 568 stays 568.
constexpr A6Speed kSpeedA6[] = {{{{2400, 4800}, {724, 1040}, {568, 568}}, {20000, 7240, 5680}},
                                {{{1560, 3120}, {482, 692}, {378, 378}}, {13300, 4820, 3780}},
                                {{{1200, 2400}, {362, 520}, {284, 284}}, {10000, 3620, 2840}}};

// Per readout index: column start factor, row cut base, the two height offsets of
// 0x302F and 0x3031, and the FPGA window start.
struct A6Window {
  uint32_t x_factor;
  int32_t cut_base;
  uint32_t h_add_2f, h_add_31;
  uint16_t reg_3006, reg_3033;
  uint16_t a00, b00;
};
// The row is chosen by readout, with indexes above 2 using the last one. x_factor converts a
// binned column back to sensor columns.
constexpr A6Window kWindowA6[] = {{1, 3694, 16, 32, 0x30, 0x10, 4, 0x10},
                                  {2, 1824, 16, 20, 0x70, 4, 2, 8},
                                  {3, 1234, 32, 36, 0x30, 4, 1, 4}};

// Starting undoes the stop in reverse order: 0x3000 is cleared first, and 0x3002 follows after a
// wait.
constexpr uint16_t kStopPairsA5[] = {0x3002, 1, 0x3000, 1, kSleepMarker, 20};
constexpr uint16_t kStartPairsA5[] = {kSleepMarker, 25, 0x3000, 0, kSleepMarker, 20, 0x3002, 0};
constexpr uint16_t kBeforeModeA5[] = {0x3020, 1};
// StartCamera sends these after the mode. They end like kStartPairsA5 but have no leading wait,
// since no stop comes just before them.
constexpr uint16_t kStreamA5[] = {0x3000, 0, kSleepMarker, 20, 0x3002, 0};
constexpr uint16_t kStopPairsA6[] = {0x3000, 1, kSleepMarker, 20};
constexpr uint16_t kStartPairsA6[] = {kSleepMarker, 25, 0x3000, 0, kSleepMarker, 20};
// A6 clears the sensor's 0x3008-0x300A with every exposure, and 0x3044 after the gain.
constexpr uint16_t kExposureClearedA6[] = {0x3008, 0x3009, 0x300A};
constexpr uint16_t kGainClearedA6[] = {0x3044};

// Appends sensor pairs to a list, a kSleepMarker pair as a wait.
HwList& AppendPairsStill(HwList& list, std::span<const uint16_t> pairs) {
  // The bound i + 1 < size drops an odd last word instead of reading past the span.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == kSleepMarker) {
      list.Wait(pairs[i + 1]);
    } else {
      list.Sensor(pairs[i], pairs[i + 1]);
    }
  }
  return list;
}

// Writes a value low byte first to consecutive registers and masks the last byte with top_mask.
// For {0x3028, 3, 0x0F} the value 762850 (0xBA3E2) becomes 0xE2, 0xA3 and 0x0B. Bits above the
// field are cut off.
HwList& AppendFieldStill(HwList& list, const StillField& field, uint32_t value) {
  for (uint8_t i = 0; i < field.bytes; ++i) {
    const uint32_t mask = i + 1 == field.bytes ? field.top_mask : 0xFF;
    list.Sensor(uint16_t(field.reg + i), (value >> (8 * i)) & mask);
  }
  return list;
}

}  // namespace

// This row is sent register by register. Its gain is written inside the hold, and its binned
// readout is not mirrored, which WriteRoiRegisters checks. It leaves .isp unset, so StartCamera
// skips the image processor.
const StillRow kStillA5 = {
    .sensor = {.name = "A5",
               .open = {0xFFFF, {0x585C, 100, 0, 0}, true, 0xFEFF},
               .trailer = &kTrailer10286,
               .exposure = nullptr,
               .gain_low_reg = 0x306C,
               .gain_high_mask = 7,
               .gain_has_cg = true,
               .caps = 0,
               .line_period = 1000,
               .window_height = 2160,
               .speeds = {},
               .usb2_times9 = false,
               .grid = kGridA5,
               .binned_grid = kGridA5Binned,
               .window = {},
               .sensor_mode = {0, 3},
               .start_wait_ms = 100,
               .tables = nullptr,
               .common_twice = false,
               .black_level = BlackLevelForm::kA1,
               .sensor_temperature = false},
    .link = StillLink::kEachRegister,
    .map = {.hold = 0x3001,
            .shutter = {0x3050, 3, 0x0F},
            .frame_length = {0x3028, 3, 0x0F},
            .line_length = {0x302C, 2, 0xFF},
            .gain_held = true,
            .conversion_gain = 0x3030,
            .black_level = {0x30DC, 2, 0x03}},
    .line_length = LineLengthA5,
    .exposure = StretchA5,
    .gain = GainLawA5,
    .mode = ModeListA5,
    .window = WindowListA5,
    .binned_mirrored = false,
    .stop = kStopPairsA5,
    .start = kStartPairsA5,
    .power_up = PowerUpA5,
    .before_mode = kBeforeModeA5,
    .after_mode = kStreamA5,
    .board_temperature = true,
};

// This row sets no conversion_gain, black_level or board_temperature, so those three calls fall
// through to the base classes. It has no before_mode or after_mode pairs either, because its
// power-up routine already takes the sensor out of standby.
const StillRow kStillA6 = {
    .sensor = {.name = "A6",
               .open = {0xFF00, {0x283D, 100, 0, 0}, true, 0xFE00},
               .trailer = &kTrailer10286,
               .exposure = nullptr,
               .gain_low_reg = 0x3042,
               .gain_high_mask = 7,
               .gain_has_cg = false,
               .caps = 0,
               .line_period = 2320,
               .window_height = 3648,
               .speeds = {},
               .usb2_times9 = false,
               .grid = kGridA6,
               .binned_grid = kGridA6,
               .window = {},
               .sensor_mode = {0, 0},
               .start_wait_ms = 0,
               .tables = nullptr,
               .common_twice = false,
               .black_level = BlackLevelForm::kA1,
               .sensor_temperature = false},
    .link = StillLink::kBulkList,
    .map = {.hold = 0x303F,
            .exposure_cleared = kExposureClearedA6,
            .shutter = {0x303B, 2, 0xFF},
            .frame_length = {0x3038, 3, 0x0F},
            .line_length = {0x3036, 2, 0xFF},
            .gain_held = false,
            .gain_cleared = kGainClearedA6},
    .line_length = LineLengthA6,
    .exposure = ExposureA6,
    .gain = GainLawA6,
    .mode = ModeListA6,
    .window = WindowListA6,
    .binned_mirrored = true,
    .stop = kStopPairsA6,
    .start = kStartPairsA6,
    .power_up = PowerUpA6,
    .isp = {.present = true, .bayer = 4, .demosaic = 1},
};

// ---- The rows' formulas ---------------------------------------------------------------

uint32_t LineLengthA5(uint16_t level, bool usb3, uint8_t resolution, bool high_depth) {
  // Levels beyond the table get a fixed length instead of an out-of-range read.
  if (level > 4) return 500;
  const A5Speed& s = kSpeedA5[level];
  const bool binned = resolution != 0;
  if (usb3) return binned ? s.usb3_binned : s.usb3[high_depth ? 1 : 0];
  const uint32_t l = binned ? s.usb2_binned : s.usb2;
  // The cap keeps the result within the two-byte line length field. Without it 65600 would be cut
  // to its low 16 bits, 64.
  return std::min<uint32_t>(high_depth ? l * 2 : l, 0xFFFF);
}

// The depth picks a column on USB3 and a factor on USB2: level 1 in readout 1 gives 482 or 692 on
// USB3, and 4820 or 9640 on USB2.
uint32_t LineLengthA6(uint16_t level, bool usb3, uint8_t resolution, bool high_depth) {
  if (level > 2) return 740;
  const uint8_t i = resolution < 3 ? resolution : 2;
  if (usb3) return kSpeedA6[level].usb3[i][high_depth ? 1 : 0];
  return kSpeedA6[level].usb2[i] * (high_depth ? 2 : 1);
}

// Adapts ExposureA5, which takes the height before a binned flag, to the argument order that the
// rows' exposure pointer shares with ExposureA6.
StretchedTiming StretchA5(uint32_t time, uint32_t line_length, uint8_t resolution, uint32_t height) {
  return ExposureA5(time, line_length, height, resolution != 0);
}

// The conversion gain factor is applied before the conversion to 0.3 dB steps, so it adds a
// constant number of steps, apart from rounding and limits.
uint16_t GainLawA5(uint16_t gain, bool high_cg) { return GainSteps((high_cg ? kHighCgFactor : 1.0) * gain, kSteps03dB); }

// high_cg is ignored; the parameter exists so that both gain laws fit the same row field.
uint16_t GainLawA6(uint16_t gain, bool /*high_cg*/) { return NegativeGainQuotient(gain); }

// The FPGA switch comes before the sensor pairs. They are separate targets for SendList, so a
// failed FPGA write does not suppress the sensor's mode list.
HwList ModeListA5(uint8_t resolution) {
  const bool binned = resolution != 0;
  HwList list;
  list.Fpga(0x2000, binned ? 1 : 0);
  return AppendPairsStill(list, binned ? std::span<const uint16_t>(kA5ModeBinned) : std::span<const uint16_t>(kA5ModeFull));
}

// An index without a mode list yields just the FPGA write, and kModes is not read out of range.
HwList ModeListA6(uint8_t resolution) {
  static constexpr std::span<const HwTriple> kModes[] = {kA6Mode0, kA6Mode1, kA6Mode2};
  HwList list;
  list.Fpga(0x0400, resolution);
  if (resolution < std::size(kModes)) list.Append(kModes[resolution]);
  return list;
}

// At full resolution the sensor cuts the region: width 816 asks it for 864 columns and the FPGA
// for 816 / 4 = 204 units, with a fixed FPGA start. In the binned readout no sensor register is
// written and the FPGA cuts instead, so x = 100, y = 100 gives starts of 104 / 4 = 26 and 118.
HwList WindowListA5(uint8_t resolution, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  HwList list;
  if (resolution == 0) {
    list.SensorSplit(0x303C, x, 0x1F).SensorSplit(0x303E, width + 48, 0x1F);
    list.SensorSplit(0x3044, y, 0x1F).SensorSplit(0x3046, height + 48, 0x1F);
    return list.Fpga(0xA200, width / 4).Fpga(0xA400, height).Fpga(0xA600, 11).Fpga(0xA800, 34);
  }
  return list.Fpga(0xA200, width / 4).Fpga(0xA400, height).Fpga(0xA600, (x + 4) / 4).Fpga(0xA800, y + 18);
}

// x is the start after mirroring, as WriteRoiRegisters computes it. In readout 0, x = 4528 gives
// column 4648 (0x1228), sent as 0x28 and 0x12. The row start is halved, so an odd y rounds down.
HwList WindowListA6(uint8_t resolution, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  const A6Window& w = kWindowA6[resolution < 3 ? resolution : 2];
  const uint32_t column = x * w.x_factor + 120;
  const int32_t cut = (w.cut_base - int32_t(height)) / 8;
  HwList list;
  list.Sensor(0x3006, w.reg_3006).Sensor(0x3007, 0x50).Sensor(0x300B, 0x10);
  list.SensorSplit(0x3058, column, 0x1F).Sensor(0x305A, 0xF1).Sensor(0x305B, 0x15);
  list.SensorSplit(0x300F, y / 2, 0x0F).SensorSplit(0x3011, uint32_t(cut), 0x07);
  list.SensorSplit(0x302F, height + w.h_add_2f, 0xFF).SensorSplit(0x3031, height + w.h_add_31, 0xFF);
  list.Sensor(0x3033, w.reg_3033);
  return list.Fpga(0x0800, width / 4).Fpga(0x0900, height).Fpga(0x0A00, w.a00).Fpga(0x0B00, w.b00);
}

// The wait comes before the first sensor write. The common list is sent only if the mode pairs
// succeeded, and its result becomes the routine's.
HRESULT PowerUpA5(StillDriver& driver) {
  const SonyCmosRow& row = driver.still_row().sensor;
  win::SleepMs(row.start_wait_ms);
  const uint16_t mode[] = {0x3014, row.sensor_mode[0], 0x3015, row.sensor_mode[1]};
  const HRESULT hr = driver.SensorPairs(mode);
  return FAILED(hr) ? hr : driver.SensorPairs(kA5Common);
}

HRESULT PowerUpA6(StillDriver& driver) {
  // Standby, the clock set-up, then out of standby.
  (void)WriteSonyI2C(&driver, 0x3000, 10);
  const HRESULT hr = driver.SendList(
      HwList().Sensor(0x36C1, 2).Sensor(0x36C2, 0xF0).Sensor(0x36C3, 0).Sensor(0x36F7, 2).Sensor(0x36F8, 0xC0));
  // This list alone decides whether the start goes on; the results of the remaining writes are
  // dropped.
  if (FAILED(hr)) return hr;
  (void)driver.SendList(HwList().Sensor(0x3003, 0x77).Sensor(0x36AA, 0).Sensor(0x320B, 0));
  win::SleepMs(5);
  (void)WriteSonyI2C(&driver, 0x3000, 0);
  win::SleepMs(20);
  (void)driver.SendList(HwList().Sensor(0x3001, 0x10).Sensor(0x3105, 0).Sensor(0x3107, 2).Sensor(0x3047, 1));
  return S_OK;
}

// ---- The driver -------------------------------------------------------------------------

StillDriver::StillDriver(const StillRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : SonyCmosDriver(row.sensor, model, config, path), m_still(row), m_line_length(row.sensor.line_period) {}

HRESULT StillDriver::OpenDevice() { return OpenFamilyA(*this, m_row.open, m_version); }

// Answers from the word OpenDevice passed to OpenFamilyA, without another transfer.
HRESULT StillDriver::ReadFpgaVersion(uint16_t* version) {
  *version = m_version;
  return S_OK;
}

// Bulk rows hand over the whole list. Otherwise the triples are written one by one in runs of the
// same target: after a failure the rest of that run and its waits are skipped, and a change of
// target starts afresh. If a sensor write of WindowListA5 fails, the FPGA window is therefore
// still written. The first error is returned. Waits do not end a run, and starting from
// kTargetWait makes the first register write open one.
HRESULT StillDriver::SendList(const HwList& list) {
  if (m_still.link == StillLink::kBulkList) return Send(list);
  HRESULT first = S_OK;
  uint16_t target = kTargetWait;
  bool failed = false;
  for (const HwTriple& t : list.triples()) {
    if (t.target == kTargetWait) {
      if (!failed) win::SleepMs(t.value);
      continue;
    }
    if (t.target != target) {
      target = t.target;
      failed = false;
    }
    if (failed) continue;
    const HRESULT hr = t.target == kTargetFpga ? WriteRegister(this, t.reg, t.value) : WriteSonyI2C(this, t.reg, t.value);
    if (FAILED(hr)) {
      failed = true;
      if (SUCCEEDED(first)) first = hr;
    }
  }
  return first;
}

// The count passed on is in words, two for each pair.
HRESULT StillDriver::SensorPairs(std::span<const uint16_t> pairs) {
  return WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size()));
}

// The same level is forced through again because the line length depends on the depth: 3280
// becomes 6560 at level 0 of the first row on USB3. SetSpeedInternal takes the depth from
// PlbIsHighDepth().
void StillDriver::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

// m_resolution must change first, since WriteStillWindow picks its formula by it. The mode and
// window are written between the stop and start pairs, while the sensor is halted. Write failures
// are not reported.
HRESULT StillDriver::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)SensorPairs(m_still.stop);
  WriteMode(resolution);
  (void)SensorPairs(m_still.start);
  return S_OK;
}

// Hold, cleared registers, the three timing fields and release go out as one list in that order,
// so the sensor takes the new timing as a set. The line length sent may be stretched for long
// times, but m_line_length keeps the speed's own value for the next call.
HRESULT StillDriver::SetExpoTimeInternal(uint32_t time) {
  const StillRegisterMap& map = m_still.map;
  const StretchedTiming st = m_still.exposure(time, m_line_length, m_resolution, window_height());
  HwList list;
  list.Sensor(map.hold, 1);
  for (const uint16_t reg : map.exposure_cleared) list.Sensor(reg, 0);
  AppendFieldStill(list, map.shutter, st.timing.shutter);
  AppendFieldStill(list, map.frame_length, st.timing.frame_length);
  AppendFieldStill(list, map.line_length, st.line_length);
  return SendList(list.Sensor(map.hold, 0));
}

HRESULT StillDriver::SetExpoGainInternal(uint16_t gain) {
  const StillRegisterMap& map = m_still.map;
  // A row without conversion gain passes false here whatever PlbGetCG() reports.
  const uint16_t code = m_still.gain(gain, m_row.gain_has_cg && PlbGetCG() != 0);
  HwList list;
  // The two gain_held checks must stay paired, or the hold would be opened without being released.
  if (map.gain_held) list.Sensor(map.hold, 1);
  list.SensorSplit(m_row.gain_low_reg, code, m_row.gain_high_mask);
  for (const uint16_t reg : map.gain_cleared) list.Sensor(reg, 0);
  if (map.gain_held) list.Sensor(map.hold, 0);
  return SendList(list);
}

// Recomputes the line length from link, readout and depth as well as level, which is why callers
// force the same level after any of those change. The new value is stored before it is sent and
// stays stored if sending fails.
HRESULT StillDriver::SetSpeedInternal(uint16_t level, bool /*force*/) {
  m_line_length = m_still.line_length(level, Usb3(), m_resolution, PlbIsHighDepth());
  HwList list;
  list.Sensor(m_still.map.hold, 1);
  AppendFieldStill(list, m_still.map.line_length, m_line_length);
  return SendList(list.Sensor(m_still.map.hold, 0));
}

// A zero register in the map means the row has no such control. Where it exists, any nonzero mode
// writes 1, and the gain is processed again because its code depends on this setting.
HRESULT StillDriver::SetConversionGain(int32_t mode) {
  if (m_still.map.conversion_gain == 0) return SonyCmosDriver::SetConversionGain(mode);
  const HRESULT hr = SendList(HwList().Sensor(m_still.map.conversion_gain, mode != 0 ? 1 : 0));
  return FAILED(hr) ? hr : CallExpoProcGain();
}

// Level 300 at 8-bit depth becomes 1200 (0x4B0), of which the 10-bit field keeps 0x0B0. At high
// depth the level is divided by four instead.
HRESULT StillDriver::SetBlackLevel(int32_t level) {
  if (m_still.map.black_level.reg == 0) return Cam::SetBlackLevel(level);
  // The register counts in 10 bits.
  const uint32_t v = PlbIsHighDepth() ? uint32_t(level) >> 2 : uint32_t(level) << 2;
  HwList list;
  return SendList(AppendFieldStill(list, m_still.map.black_level, v));
}

HRESULT StillDriver::GetTemperature(int16_t* temperature) {
  if (!m_still.board_temperature) return SonyCmosDriver::GetTemperature(temperature);
  const float celsius = ReadBoardTemperature();
  // A reading this low counts as a failure, and *temperature is left as it was.
  if (celsius <= -2730.0f) return E_FAIL;
  *temperature = int16_t(celsius * 10.0f);
  return S_OK;
}

// The first row mirrors at full resolution and the second in every readout. A mirrored start is
// the distance from the region's right edge to that of the readout: 3840 - 3808 = 32, or 5440 -
// 5440 = 0 for a region touching the edge. Unmirrored regions start at r.left.
void StillDriver::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = FullWhenEmpty(rect);
  const bool mirrored = !Binned() || m_still.binned_mirrored;
  const uint32_t width = Cam::m_model->restab[m_resolution].width;
  const uint32_t x = mirrored ? width - uint32_t(r.right) : uint32_t(r.left);
  WriteStillWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), x, uint32_t(r.top));
}

// The size is stored before the speed is forced through again, so later exposures use the new
// height. x and y are already in readout order here; mirroring is the caller's task.
void StillDriver::WriteStillWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  m_window_width = width;
  m_window_height = height;
  (void)SendList(m_still.window(m_resolution, width, height, x, y));
  (void)SetSpeed(m_speed, true);
}

// Each mode change resets the window to the full readout, so an earlier region has to be written
// again afterwards. The window formula goes by m_resolution, which must already equal
// `resolution`, itself a valid index into restab.
void StillDriver::WriteMode(uint8_t resolution) {
  (void)SendList(m_still.mode(resolution));
  const ResolutionEntry& res = Cam::m_model->restab[resolution];
  WriteStillWindow(res.width, res.height, 0, 0);
}

// InitPipeLineStep1 comes first because the later steps read m_resolution. Power-up and IspInit
// can end the start early, while failures of the mode and stream writes are passed over. The write
// to 0xEE00 comes last, once sensor, window and image processor are set up.
HRESULT StillDriver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  HRESULT hr = m_still.power_up(*this);
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SensorPairs(m_still.before_mode);
  WriteMode(resolution);
  (void)SensorPairs(m_still.after_mode);
  if (m_still.isp.present) {
    // Without a configuration the image processor is set up with raw false and isp 0.
    const bool raw = Cam::m_config != nullptr && Cam::m_config->raw;
    const int32_t isp = Cam::m_config != nullptr ? Cam::m_config->isp : 0;
    hr = IspInit(Port(), IspEnableValue(isp, raw), m_still.isp.bayer, m_still.isp.demosaic);
    if (FAILED(hr)) return hr;
  }
  return WriteRegister(this, 0xEE00, 1);
}

// Sends the same pairs SwitchStill stops with and reports S_OK whatever the writes return.
HRESULT StillDriver::StopCamera() {
  (void)SensorPairs(m_still.stop);
  return S_OK;
}

}  // namespace ostrel
