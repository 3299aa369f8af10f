/*
 * Turns exposure times, gains, speed levels and windows into register values for two cameras, and
 * holds the constant tables that set them apart. The functions at the top only compute values or
 * build register lists; sending them is left to CPairSensor and its base. The tables feed the rows
 * kOc16 and kOc23, and CPairSensor branches on the fields of the row it was built with. The line
 * length ties speed to exposure: SetSpeedInternal derives it from level, link, index and depth,
 * and ExposureOf needs it to turn microseconds into lines.
 */
#include "models/onboard_isp/oc16_oc23.h"

#include <algorithm>
#include <iterator>

#include "models/common/family_a_timing.h"

namespace ostrel::models::onboard_isp {

// ---- Arithmetic ---------------------------------------------------------------------------

SensorTiming ExposureOf(const ExposureRule& rule, uint32_t time_us, uint32_t line_length, uint8_t index,
                        uint32_t window_height) {
  // The floor min_lines keeps a time of 0 from giving zero lines: 2 lines with the Oc16 rule, 1
  // with the Oc23 rule.
  uint32_t lines = std::max(ExposureLines(time_us, kSensorClock, true, line_length), rule.min_lines);
  uint32_t hmax = line_length & 0xFFFF;
  // Halving the lines while doubling the line length keeps the exposure time, to within the line
  // an odd count loses. With the Oc16 rule 2,000,000 lines at length 1100 become 1,000,000 at
  // 2200. The limits keep lines plus margin inside the 20 bits ExposureList can send: 0xFFFF6 + 8
  // and 0xFFFF8 + 6 are both 0xFFFFE.
  while (lines > rule.halve_above) {
    lines /= 2;
    hmax *= 2;
  }
  // The binned readout has a fixed frame length, so the window height matters only at index 0.
  const uint32_t frame = index != 0 ? rule.binned_frame : window_height + rule.frame_add;
  // The shutter counts from the frame's end, so a longer exposure means a smaller value. With the
  // Oc16 rule and 2160 rows the frame is 2250: 1000 lines give shutter 1250, and 2241 lines give
  // 9. From 2242 lines on, the frame grows with the exposure and the shutter stays at 8.
  if (uint64_t(lines) + rule.margin < frame) return {lines, frame, frame - lines, hmax};
  // lines is at most halve_above here: the sum stays far inside 32 bits.
  return {lines, lines + rule.margin, rule.long_shutter, hmax};
}

// Shutter and frame length go out as 20 bits over three registers, low byte first. The line length
// is sent along because ExposureOf may have doubled it. New rows belong between the two 0x3001
// writes, the bracket LineLengthList uses too.
HwList ExposureList(const SensorTiming& timing) {
  const uint32_t s = timing.shutter, f = timing.frame, h = timing.hmax;
  HwList l;
  l.Sensor(0x3001, 1).Sensor(0x3050, s & 0xFF).Sensor(0x3051, (s >> 8) & 0xFF).Sensor(0x3052, (s >> 16) & 0x0F);
  l.Sensor(0x3028, f & 0xFF).Sensor(0x3029, (f >> 8) & 0xFF).Sensor(0x302A, (f >> 16) & 0x0F);
  return l.Sensor(0x302C, h & 0xFF).Sensor(0x302D, h >> 8).Sensor(0x3001, 0);
}

// The low register is a parameter because the cameras differ: their rows carry 0x306C and 0x3070
// as gain_register.
HwList GainList(uint32_t gain_percent, bool high_cg, uint16_t low_reg) {
  return SonyGainList(GainCodeA(gain_percent, high_cg, false), low_reg, 0x07);
}

// The high byte is not masked, so the length must fit 16 bits: 3280 is 0x0CD0 and goes out as
// 0xD0, then 0x0C.
HwList LineLengthList(uint32_t line_length) {
  HwList l;
  return l.Sensor(0x3001, 1).Sensor(0x302C, line_length & 0xFF).Sensor(0x302D, line_length >> 8).Sensor(0x3001, 0);
}

uint32_t LineLengthOf(std::span<const SpeedLevel> table, uint16_t level, bool usb3, uint8_t index, bool deep) {
  // A level past the table is no error: it gets a fixed length, 1000 for deep samples on USB 2 and
  // 500 otherwise.
  if (level >= table.size()) return !usb3 && deep ? 1000 : 500;
  const SpeedLevel& s = table[level];
  const bool full = index == 0;
  // USB 3 lengths for deep samples have their own column, as they are not always double: the Oc16
  // half readout keeps 1652 at both depths.
  if (usb3) return full ? s.usb3_full[deep ? 1 : 0] : s.usb3_half[deep ? 1 : 0];
  const uint32_t l = full ? s.usb2_full : s.usb2_half;
  // USB 2 doubles the length for deep samples, and the cap keeps it in 16 bits: 2 * 32800 = 65600
  // becomes 65535.
  return std::min<uint32_t>(deep ? 2 * l : l, 0xFFFF);
}

// Width and height are sent 48 larger than the window, 3840 x 2160 as 3888 x 2208, while the
// offsets go out unchanged.
HwList SensorWindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  l.SensorSplit(0x303C, x, 0x1F).SensorSplit(0x303E, w + 48, 0x1F);
  return l.SensorSplit(0x3044, y, 0x1F).SensorSplit(0x3046, h + 48, 0x1F);
}

HwList CameraWindowList(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint16_t column) {
  HwList l;
  l.Fpga(0xA200, w >> 2).Fpga(0xA400, h);
  // At index 0 the offsets x and y play no part: the origin is the row's fixed column and 34. At
  // any other index they are applied here, so x 96 and y 48 give 25 and 66. The shift drops the
  // low two bits, so x and w need to be multiples of 4.
  if (index == 0) return l.Fpga(0xA600, column).Fpga(0xA800, 34);
  return l.Fpga(0xA600, (x + 4) >> 2).Fpga(0xA800, y + 18);
}

// Both depths end on the same ten-bit scale: level 10 at 8 bits and level 160 deep both give 40.
// Higher bits are cut off, not clamped, so the caller must keep the level to 255 at 8 bits and
// 4095 deep.
std::array<uint16_t, 2> BlackLevelBytes(int32_t level, bool deep) {
  const uint16_t v16 = uint16_t(level);
  const uint16_t v = deep ? uint16_t(v16 >> 2) : uint16_t(v16 << 2);
  return {uint16_t(v & 0xFF), uint16_t((v >> 8) & 0x03)};
}

// ---- Tables -------------------------------------------------------------------------------

namespace {

constexpr uint16_t kStartLeadOc16[] = {0x3460, 0x21, 0x3478, 0xA1, 0x347C, 0x01, 0x3480, 0x01, 0x3A52, 0x14};
constexpr uint16_t kStartTailOc16[] = {0x5226, 0x00};
// The template argument counts address and value pairs: 216 pairs are 432 entries, so the tail's
// address sits at 430, as asserted below.
constexpr auto kStartOc16 = StartTable<216>(kStartLeadOc16, kStartTailOc16);

constexpr uint16_t kStartLeadOc23[] = {0x3148, 0x00, 0x3460, 0x22, 0x347B, 0x02, 0x3A3C, 0x0F, 0x3A44, 0x0B};
constexpr uint16_t kStartTailOc23[] = {0x4E3C, 0x00};
constexpr auto kStartOc23 = StartTable<128>(kStartLeadOc23, kStartTailOc23);

constexpr uint16_t kModeFullOc16[] = {0x3018, 0x14, 0x301B, 0x00, 0x3022, 0x02, 0x3023, 0x01, 0x3040, 0x03,
                                      0x30A4, 0xAA, 0x30A6, 0x00, 0x30D5, 0x04, 0x3930, 0x0C, 0x3931, 0x01,
                                      0x3A4C, 0x39, 0x3A4D, 0x01, 0x3A4E, 0x14, 0x3A50, 0x48, 0x3A51, 0x01,
                                      0x3E10, 0x10, 0x4231, 0x08, 0x493C, 0x23, 0x4940, 0x23};
// Holds the same addresses as the full table, so switching the readout either way overwrites every
// value of the other mode. A register added to one table must be added to the other, or its old
// value would survive the switch. The two Oc23 tables follow the same rule.
constexpr uint16_t kModeHalfOc16[] = {0x3018, 0x10, 0x301B, 0x01, 0x3022, 0x00, 0x3023, 0x01, 0x3040, 0x03,
                                      0x30A4, 0xAA, 0x30A6, 0x00, 0x30D5, 0x02, 0x3930, 0x66, 0x3931, 0x00,
                                      0x3A4C, 0x39, 0x3A4D, 0x01, 0x3A4E, 0x14, 0x3A50, 0x48, 0x3A51, 0x01,
                                      0x3E10, 0x10, 0x4231, 0x18, 0x493C, 0x23, 0x4940, 0x23};
constexpr uint16_t kModeFullOc23[] = {0x3040, 0x03, 0x3018, 0x04, 0x301B, 0x00, 0x3022, 0x01,
                                      0x3023, 0x01, 0x30A6, 0x0F, 0x355A, 0x10};
constexpr uint16_t kModeHalfOc23[] = {0x3018, 0x00, 0x301B, 0x01, 0x3022, 0x00, 0x3023, 0x01,
                                      0x3040, 0x03, 0x30A6, 0x0F, 0x355A, 0x00};
// Sizes count entries, two per register: 19 registers for Oc16 and 7 for Oc23. A lost value would
// shift every pair after it, and these checks stop the build instead.
static_assert(std::size(kModeFullOc16) == 38 && std::size(kModeHalfOc16) == 38);
static_assert(std::size(kModeFullOc23) == 14 && std::size(kModeHalfOc23) == 14);
static_assert(kStartOc16[0] == 0x3460 && kStartOc16[430] == 0x5226 && kStartOc23[254] == 0x4E3C);

// Line lengths by level: USB 3 full (8 bits / deep), USB 3 half (8 bits / deep), USB 2
// full and half.
constexpr SpeedLevel kSpeedsOc16[] = {{{3280, 6560}, {1652, 1652}, 32800, 14824},
                                      {{1640, 3280}, {1092, 1092}, 16400, 7412},
                                      {{1100, 2200}, {826, 826}, 11000, 3706},
                                      {{820, 1640}, {650, 650}, 8200, 2470},
                                      {{730, 1460}, {546, 546}, 7300, 2174}};
// Three levels against five for Oc16, so level 3 already gets the fixed length of LineLengthOf.
constexpr SpeedLevel kSpeedsOc23[] = {{{1360, 2720}, {572, 700}, 13600, 5720},
                                      {{904, 1808}, {380, 466}, 9040, 3800},
                                      {{680, 1360}, {286, 350}, 6800, 2860}};

// The power-up: every write answers its failure except those marked ignored; the ISP
// set-up ends it.
constexpr Step kPowerUpOc16[] = {step::Wait(100),
                                 SensorStep(0x3014, 0, OnFail::kIgnore),
                                 SensorStep(0x3015, 3, OnFail::kReturn),
                                 step::Body(pair_body::kStartTable, OnFail::kReturn),
                                 kDepthStep,
                                 SensorStep(0x3020, 1, OnFail::kReturn),
                                 step::Body(pair_body::kReadoutMode, OnFail::kIgnore),
                                 SensorStep(0x3000, 0, OnFail::kReturn),
                                 step::Wait(20),
                                 SensorStep(0x3002, 0, OnFail::kReturn),
                                 step::Body(pair_body::kIspSetup, OnFail::kReturn)};
// The start table, depth and readout mode come before 0x3000 is cleared, and 0x3002 follows only
// after a wait. Unlike Oc16, a failed 0x3014 ends this power-up and a failed 0x3020 does not.
constexpr Step kPowerUpOc23[] = {step::Wait(100),
                                 step::Body(pair_body::kSensorMode0, OnFail::kReturn),
                                 step::Wait(10),
                                 SensorStep(0x3014, 0, OnFail::kReturn),
                                 SensorStep(0x3015, 3, OnFail::kReturn),
                                 step::Wait(10),
                                 step::Body(pair_body::kStartTable, OnFail::kReturn),
                                 kDepthStep,
                                 SensorStep(0x3020, 1, OnFail::kIgnore),
                                 SensorStep(0x30DC, 3, OnFail::kIgnore),
                                 SensorStep(0x30DD, 64, OnFail::kIgnore),
                                 step::Body(pair_body::kReadoutMode, OnFail::kIgnore),
                                 SensorStep(0x3000, 0, OnFail::kReturn),
                                 step::Wait(20),
                                 SensorStep(0x3002, 0, OnFail::kReturn),
                                 step::Body(pair_body::kIspSetup, OnFail::kReturn)};

// The clock in MHz is also the ticks per microsecond: 102,860 ticks are 1000 us.
constexpr ProcessorRow kIspOc16{.ranged = false, .codes = {4, 4}, .trailer_length = 60, .clock_mhz = 102.86};
constexpr ProcessorRow kIspOc23{.ranged = false, .codes = {4, 1}, .trailer_length = 60, .clock_mhz = 100.802};
// Built from the same processor row that the camera row holds, so the clock and trailer length are
// set in one place.
constexpr IspTrailerRows kTrailersOc16 = IspTrailers(kIspOc16);
constexpr IspTrailerRows kTrailersOc23 = IspTrailers(kIspOc23);

}  // namespace

// At the initial height the full readout's frame is 2160 + 90 = 2250, equal to binned_frame. The
// empty reset list selects the base class's reset.
const PairCameraRow kOc16{.frame = IspFrameRow("Oc16", 0x1388, 0x1389, kChipIdOc16, kTrailersOc16),
                    .sensor = {.isp = kIspOc16,
                               .writer = PairWriter::kList,
                               .sensor_width = 3840,
                               .initial_height = 2160,
                               .window_column = 11,
                               .exposure = {.min_lines = 2, .halve_above = 0xFFFF6, .binned_frame = 2250,
                                            .frame_add = 90, .margin = 8, .long_shutter = 8},
                               .gain_register = 0x306C,
                               .gain_follows_cg = true,
                               .cg_regains = true,
                               .sensor_controls = true,
                               .grid_full = {16, 4, 256, 372},
                               .grid_half = {4, 4, 0, 0, true},
                               .start_table = kStartOc16,
                               .mode_full = kModeFullOc16,
                               .mode_half = kModeHalfOc16,
                               .power_up = kPowerUpOc16},
                    .line_law = LineLaw::kTable,
                    .speeds = kSpeedsOc16,
                    .rates = {},
                    .speed_single_writes = false,
                    .start_group = {},
                    .reset = {}};

// A window of 3536 rows gives 3536 + 404 = 3940, equal to binned_frame; the initial height of 3840
// gives 4244. With speed_single_writes set, SetSpeedInternal sends the line length itself.
const PairCameraRow kOc23{.frame = IspFrameRow("Oc23", 0x14CA, 0x14CB, kChipIdOc23, kTrailersOc23),
                    .sensor = {.isp = kIspOc23,
                               .writer = PairWriter::kList,
                               .sensor_width = 3536,
                               .initial_height = 3840,
                               .window_column = 4,
                               .exposure = {.min_lines = 1, .halve_above = 0xFFFF8, .binned_frame = 3940,
                                            .frame_add = 404, .margin = 6, .long_shutter = 8},
                               .gain_register = 0x3070,
                               .gain_follows_cg = false,
                               .cg_regains = false,
                               .sensor_controls = false,
                               .grid_full = {16, 4, 312, 372},
                               .grid_half = {4, 4, 312, 372},
                               .start_table = kStartOc23,
                               .mode_full = kModeFullOc23,
                               .mode_half = kModeHalfOc23,
                               .power_up = kPowerUpOc23},
                    .line_law = LineLaw::kTable,
                    .speeds = kSpeedsOc23,
                    .rates = {},
                    .speed_single_writes = true,
                    .start_group = {},
                    .reset = {}};

// ---- Driver -------------------------------------------------------------------------------

CPairSensor::CPairSensor(const PairCameraRow& row, const ModelRecord* model, Implcfg* config,
                         const std::string& path)
    : PairSensorModel<CPairSensor>(row.frame, row.sensor, model, config, path), m_oc_row(row) {}

CPairSensor::~CPairSensor() = default;

HRESULT CPairSensor::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const bool deep = PlbIsHighDepth();
  // Only the rate law depends on the window width; the table law gives the same length for any
  // window.
  const uint32_t l = m_oc_row.line_law == LineLaw::kRate
                         ? RateLineLength(m_oc_row.rates, level, Usb3(), index(), deep, window_width())
                         : LineLengthOf(m_oc_row.speeds, level, Usb3(), index(), deep);
  if (!m_oc_row.speed_single_writes) return KeepLineLength(l);
  // The length is stored before it is sent, so it is kept even when a write fails.
  StoreLineLength(l);
  HRESULT hr = S_OK;
  const HwList list = LineLengthList(l);
  // The loop goes on after a failed write, so the closing 0x3001 = 0 is still attempted; the
  // answer is that of this last write.
  for (const HwTriple& t : list.triples()) hr = WriteSonyI2C(this, t.reg, t.value);
  return hr;
}

HRESULT CPairSensor::ResetSensor() {
  // An empty list means the base class's reset, not a reset without steps.
  if (m_oc_row.reset.empty()) return PairSensorModel<CPairSensor>::ResetSensor();
  return RunSteps(*this, *this, m_oc_row.reset);
}

HRESULT CPairSensor::OwnBody(const Step& step) {
  // A new step id of this class needs its case here before a step table names it, since any other
  // id answers E_NOTIMPL.
  if (step.id == kBodyStartGroup) return SendSensorWords(m_oc_row.start_group);
  return E_NOTIMPL;
}

}  // namespace ostrel::models::onboard_isp
