/*
 * Computes a sensor line length from the window width and a rate, and builds the constant rows
 * that describe two cameras. Register pairs, rates and steps feed one sensor row, which both
 * camera rows take, so an edit to a shared table changes both cameras. The body steps of the
 * power-up stand for tables held in those rows. A step marked kReturn ends the sequence when it
 * fails, while kIgnore lets it go on. RateLineLength keeps no state: its answer depends only on
 * its arguments.
 */
#include "models/onboard_isp/oc17_oc18.h"

#include <algorithm>
#include <iterator>


namespace ostrel::models::onboard_isp {

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t RateLineLength(std::span<const RateLevel> table, uint16_t level, bool usb3, uint8_t index, bool deep,
                        uint32_t window_width) {
  // Stands in for a level past the table, and so for every level of an empty one. At index 0 and
  // 3840 wide it gives 660.
  constexpr RateCell kOther{{500, 500}, 500};
  // Any index other than 0 takes the half-size cells and the smaller factor below.
  const bool full = index == 0;
  const RateCell& c = level >= table.size() ? kOther
                      : usb3                ? (full ? table[level].usb3_full : table[level].usb3_half)
                                            : (full ? table[level].usb2_full : table[level].usb2_half);
  // The product needs 64 bits: 500 x 8640000 is 4320000000, just past the 32-bit range. No rate in
  // these tables is zero, so the divisor is not zero either.
  const uint64_t divisor = uint64_t(c.rate[deep ? 1 : 0]) * (full ? 8640000u : 4320000u);
  const double q = double(window_width) * 742500000.0 / double(divisor);
  // The limit is tested before the cast, because converting a double too large for uint32_t is
  // undefined. The cast drops the fraction: 3840 wide at rate 225 gives 1466.67, so 1466.
  const uint32_t hmax = q >= 65535.0 ? 0xFFFFu : uint32_t(q);
  // The minimum wins for narrow windows: 256 wide at rate 450 works out at 48, and the answer is
  // 534.
  return std::max<uint32_t>(hmax, c.min);
}

// ---- Tables -------------------------------------------------------------------------------

namespace {

// Registers and values alternate in one flat array, so these ten entries are five pairs.
constexpr uint16_t kStartLead678e[] = {0x3460, 0x22, 0x3A02, 0x7A, 0x3A10, 0xEC, 0x3A12, 0x71, 0x3A14, 0xDE};
constexpr auto kStart678e = StartTable<356>(kStartLead678e, {});
static_assert(kStart678e.size() == 2 * 356);

// Only the value for 0x3020 differs between the two groups. 0x30DC and 0x30DD are the registers
// the black level is written to, so a start sets both to zero.
constexpr uint16_t kGroupOc17[] = {0x3020, 0x01, 0x30DC, 0x00, 0x30DD, 0x00};
constexpr uint16_t kGroupOc18[] = {0x3020, 0x00, 0x30DC, 0x00, 0x30DD, 0x00};
// This table must set every register that the half-size one changes, or a value from the half
// readout would survive the move back. 0x3018 appears only here and keeps its value in the half
// readout.
constexpr uint16_t kModeFull678e[] = {0x3040, 0x03, 0x3018, 0x04, 0x301B, 0x00, 0x3022, 0x01,
                                      0x3023, 0x01, 0x30A6, 0x00, 0x355A, 0x64};
constexpr uint16_t kModeHalf678e[] = {0x301B, 0x01, 0x3022, 0x00, 0x3023, 0x01, 0x3040, 0x03, 0x30A6, 0x00, 0x355A, 0x64};
static_assert(std::size(kModeFull678e) == 14 && std::size(kModeHalf678e) == 12);

// Rates by level: USB 3 full (8 bits / deep, L), USB 3 half, USB 2 full, USB 2 half.
constexpr RateLevel kRates678e[] = {
    {{{100, 50}, 1334}, {{200, 200}, 1146}, {{20, 10}, 1334}, {{70, 70}, 1146}},
    {{{200, 100}, 1134}, {{300, 300}, 946}, {{20, 10}, 1134}, {{90, 90}, 946}},
    {{{300, 150}, 934}, {{400, 400}, 746}, {{30, 15}, 934}, {{110, 110}, 746}},
    {{{400, 200}, 734}, {{450, 450}, 546}, {{40, 20}, 734}, {{130, 130}, 546}},
    {{{450, 225}, 534}, {{600, 600}, 446}, {{45, 22}, 534}, {{150, 150}, 446}}};

// The power-up, each group one bulk request; the ISP set-up ends it.
constexpr Step kPowerUp678e[] = {step::Wait(100),
                                 SensorStep(0x3014, 0, OnFail::kIgnore),
                                 SensorStep(0x3015, 3, OnFail::kReturn),
                                 step::Body(pair_body::kStartTable, OnFail::kReturn),
                                 kDepthStep,
                                 step::Body(kBodyStartGroup, OnFail::kReturn),
                                 step::Body(pair_body::kReadoutMode, OnFail::kIgnore),
                                 SensorStep(0x3000, 0, OnFail::kReturn),
                                 step::Wait(20),
                                 SensorStep(0x3002, 0, OnFail::kReturn),
                                 step::Body(pair_body::kIspSetup, OnFail::kReturn)};

// Oc18's sensor reset: stop, 10 ms, start; the first failed write answered.
constexpr Step kResetOc18[] = {SensorStep(0x3002, 1, OnFail::kReturn), SensorStep(0x3000, 1, OnFail::kReturn),
                               step::Wait(10), SensorStep(0x3000, 0, OnFail::kReturn),
                               SensorStep(0x3002, 0, OnFail::kReturn)};

constexpr ProcessorRow kIsp678e{.ranged = false, .codes = {4, 4}, .trailer_length = 60, .clock_mhz = 102.86};
// Derived from the same processor row that the sensor row holds, so the two agree after an edit to
// kIsp678e.
constexpr IspTrailerRows kTrailers678e = IspTrailers(kIsp678e);

// With a height of 2160 the frame is at least 2160 + 90 = 2250 lines, and it grows to the exposure
// lines plus 6 when those need more. The gain value ignores the conversion gain, yet a change of
// conversion gain sends the gain register again.
constexpr PairSensorRow kSensor678e{.isp = kIsp678e,
                                    .writer = PairWriter::kBulk,
                                    .sensor_width = 3840,
                                    .initial_height = 2160,
                                    .window_column = 4,
                                    .exposure = {.min_lines = 2, .halve_above = 0xFFFF8, .binned_frame = 2250,
                                                 .frame_add = 90, .margin = 6, .long_shutter = 6},
                                    .gain_register = 0x3070,
                                    .gain_follows_cg = false,
                                    .cg_regains = true,
                                    .sensor_controls = true,
                                    .grid_full = {16, 4, 256, 372},
                                    .grid_half = {4, 4, 0, 0, true},
                                    .start_table = kStart678e,
                                    .mode_full = kModeFull678e,
                                    .mode_half = kModeHalf678e,
                                    .power_up = kPowerUp678e};

}  // namespace

// The rate law reads rates, so speeds stays empty. The empty reset makes ResetSensor answer
// 0x80004001 and send nothing.
const PairCameraRow kOc17{.frame = IspFrameRow("Oc17", 0x13A9, 0x13AA, kChipId678e, kTrailers678e),
                          .sensor = kSensor678e,
                          .line_law = LineLaw::kRate,
                          .speeds = {},
                          .rates = kRates678e,
                          .speed_single_writes = false,
                          .start_group = kGroupOc17,
                          .reset = {}};
const PairCameraRow kOc18{.frame = IspFrameRow("Oc18", 0x14A9, 0x14AA, kChipId678e, kTrailers678e),
                          .sensor = kSensor678e,
                          .line_law = LineLaw::kRate,
                          .speeds = {},
                          .rates = kRates678e,
                          .speed_single_writes = false,
                          .start_group = kGroupOc18,
                          .reset = kResetOc18};

}  // namespace ostrel::models::onboard_isp
