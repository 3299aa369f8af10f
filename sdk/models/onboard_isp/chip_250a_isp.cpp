/*
 * Builds, at compile time, the constant rows that set the shared 0x250A driver up for three
 * cameras. Register lists become start step arrays, while processor rows feed both the frame
 * trailers and the board rows. Each final row joins a frame row, sensor timing, a start array and
 * a board. Rows refer to their start arrays and boards instead of owning them, so these tables
 * must be constants with static storage.
 */
#include "models/onboard_isp/chip_250a_isp.h"

#include <array>
#include <iterator>
#include <span>

#include "models/common/chip_264a.h"
#include "models/common/onboard_isp.h"

namespace ostrel::models::onboard_isp {

namespace {

using step::Pair;
using uncooled_a::Model250a;
using uncooled_a::Speed250a;

// The closing tables after the depth word.
constexpr ListTriple kClosingOc06[] = {
    Pair(0x1002, 0x0510), Pair(0x1002, 0x0C01), Pair(0x1002, 0x0E01), Pair(0x1002, 0x1601),
    Pair(0x1002, 0x1900), Pair(0x1002, 0x1B01), Pair(0x1002, 0x1C10), Pair(0x1002, 0x9E0A),
    Pair(0x1002, 0xA008), Pair(0x1004, 0x5400), Pair(0x1004, 0x5500), Pair(0x1004, 0x1209),
    Pair(0x1002, 0x36F0), Pair(0x1002, 0xAF0E)};
// The first word's low byte is the sensor page; the second word holds the register, then its
// value. So (0x1002, 0x1B00) puts 0x00 in 0x021B, where Oc06's table puts 0x01 and Oc24's writes
// nothing.
constexpr ListTriple kClosingOc19[] = {
    Pair(0x1002, 0x0510), Pair(0x1002, 0x0E01), Pair(0x1002, 0x1B00), Pair(0x1002, 0x1C10),
    Pair(0x1002, 0x9E0A), Pair(0x1002, 0xA008), Pair(0x1004, 0x1209), Pair(0x1002, 0x36F0)};
constexpr ListTriple kClosingOc24[] = {Pair(0x1002, 0x0510), Pair(0x1002, 0x0E01),
                                       Pair(0x1002, 0x1C10), Pair(0x1004, 0x1209),
                                       Pair(0x1002, 0x36F0)};
// Catches a dropped or repeated pair at build time, but not a wrong value or a changed order.
static_assert(std::size(kClosingOc06) == 14 && std::size(kClosingOc19) == 8 &&
              std::size(kClosingOc24) == 5);

// Oc19's own main table, in the 4096-wide board's order.
constexpr ListTriple kMainOc19[] = {
    Pair(0x1012, 0x0220), Pair(0x1012, 0x1703), Pair(0x1007, 0x1878), Pair(0x1007, 0x190C),
    Pair(0x1012, 0x1E03), Pair(0x1004, 0x2603), Pair(0x1012, 0x3D24), Pair(0x1012, 0x4009),
    Pair(0x1012, 0x416A), Pair(0x1012, 0x4AC0), Pair(0x1003, 0x6540), Pair(0x1003, 0x6600),
    Pair(0x100F, 0x701E), Pair(0x100F, 0x7100), Pair(0x100F, 0x7267), Pair(0x100F, 0x7301),
    Pair(0x100F, 0x741E), Pair(0x100F, 0x7500), Pair(0x100F, 0x7667), Pair(0x100F, 0x7701),
    Pair(0x1002, 0x7980), Pair(0x1012, 0x9406)};
static_assert(std::size(kMainOc19) == 22);

// The twins' start (30 ms, prefix, main, depth, closing, readout mode, the stream), with
// the frame count that runs the stream ending the start when `stream` says so, then the
// processor set-up, whose failure ends it.
constexpr std::array<Step, 13> StartIsp250a(std::span<const ListTriple> main,
                                            std::span<const ListTriple> closing, OnFail stream) {
  // The last step copied must be the frame count that runs the stream, because only its failure
  // rule is replaced below. Two steps follow the copy, so the twins' list can hold at most 11; a
  // longer one indexes past s and stops the build.
  const auto twin = uncooled_a::StartSteps264a(main, closing);
  std::array<Step, 13> s{};
  for (size_t i = 0; i < twin.size(); ++i) s[i] = twin[i];
  s[twin.size() - 1].fail = stream;
  s[twin.size()] = step::Body(uncooled_a::kBodyIspSetup250a, OnFail::kReturn);
  s[twin.size() + 1] = step::Result0();
  return s;
}
constexpr auto kStartOc06 = StartIsp250a(uncooled_a::kMain13, kClosingOc06, OnFail::kReturn);
// With kIgnore, a refused write of 0xFFFF to 0x0A00 still lets the processor set-up run and the
// start succeed. Oc06 returns that failure with 0xF200 unwritten.
constexpr auto kStartOc19 = StartIsp250a(kMainOc19, kClosingOc19, OnFail::kIgnore);
constexpr auto kStartOc24 = StartIsp250a(uncooled_a::kMain21, kClosingOc24, OnFail::kIgnore);

// Line lengths by level: USB 3 full {8 bits, deep}, binned; USB 2 full, binned {8 bits, deep}.
constexpr Speed250a kSpeedsOc06[] = {{{656, 912}, 720, {3850, 7700}, {1925, 3850}},
                                     {{456, 616}, 480, {2560, 5120}, {1280, 2560}},
                                     {{328, 456}, 360, {1890, 3850}, {945, 1890}}};
// The speed level picks the row: level 1 on USB 2, full and deep, gives 17280, while binned on USB
// 3 gives 960 at either depth.
constexpr Speed250a kSpeedsOc19[] = {{{1280, 2560}, 1440, {12800, 25600}, {6120, 12240}},
                                     {{864, 1728}, 960, {8640, 17280}, {4080, 8160}},
                                     {{640, 1280}, 720, {6400, 12800}, {3200, 6400}}};
constexpr Speed250a kSpeedsOc24[] = {{{1368, 2736}, 1368, {12480, 24960}, {6000, 12000}},
                                     {{900, 1800}, 900, {8112, 16224}, {3900, 7800}},
                                     {{684, 1368}, 684, {6240, 12480}, {3000, 6000}}};
// Past the tables: Oc06 never doubles; the 4096-wide boards double on USB 2 when deep.
constexpr Speed250a OtherSpeed(uint16_t l, bool doubles_usb2) {
  // For 736 with doubling, USB 3 keeps 736 at both depths and USB 2 gives 736 or 1472. The cast
  // back to 16 bits holds only for l up to 32767.
  const uint16_t deep = doubles_usb2 ? uint16_t(2 * l) : l;
  return {{l, l}, l, {l, deep}, {l, deep}};
}

// A step of 8 columns divides evenly by both camera window units: a width of 320 is 80 units of 4
// pixels or 40 of 8.
constexpr RoiGrid kGrid4096{.column_step = 8, .row_step = 4, .min_width = 320, .min_height = 16};

// Oc06 keeps no version word: the legacy trailer whatever the word.
constexpr VersionedTrailer kTrailerOc06[] = {{0, {.length = kLegacyTrailer, .decodes = false}}};

// The clock is in ticks per microsecond, so 86401 ticks decode to 1000 us.
constexpr ProcessorRow Processor4096(IspCodes codes) {
  return {.lower = 0x0202, .codes = codes, .trailer_length = 60, .clock_mhz = 86.401};
}
constexpr ProcessorRow kProcessorOc19 = Processor4096({4, 2});
constexpr ProcessorRow kProcessorOc24 = Processor4096({1, 2});
// Made from the same row as the board's processor, so the versions that get the 60-byte trailer
// and those that get the 0xEE00 write cannot drift apart.
constexpr IspTrailerRows kTrailersOc19 = IspTrailers(kProcessorOc19);
constexpr IspTrailerRows kTrailersOc24 = IspTrailers(kProcessorOc24);

// The 4096-wide boards on Ua21's programming: lines of 49.4 clocks, V0 = H + 54, margin 20.
constexpr uncooled_a::Row250a Row4096(const FrameRow& frame, uint32_t height, uint32_t binned_frame,
                                      std::span<const Step> start, const uncooled_a::ProcessorBoard250a& board) {
  // Exposure lines are time x clock / line length: 10000 us at 1280 gives 385.9, rounded to 386,
  // in a frame of 2160 + 54 = 2214. A longer exposure stretches the frame to its lines plus
  // min_offset: 3431 lines need 3451.
  return {.frame = frame,
          .model = Model250a::kUa21,
          .width = 4096,
          .height = height,
          .clock = 49.4,
          .height_margin = 54,
          .binned_frame = binned_frame,
          .min_offset = 20,
          .grid = kGrid4096,
          .start = start,
          .board = &board};
}

// Binned window positions add the offsets before the unit is applied: x 8 gives (8 + 16) / 8 = 3
// and y 4 gives 4 + 14 = 18. Since black_level is not set, SetBlackLevel answers E_NOTIMPL and
// writes nothing.
constexpr uncooled_a::ProcessorBoard250a kBoardOc06{
    .processor = {.ranged = false, .codes = {4, 2}, .trailer_length = kLegacyTrailer},
    .binned_width = 1216,
    .binned_height = 1024,
    .speeds = kSpeedsOc06,
    .other = OtherSpeed(736, false),
    .window = {.full_column = 2, .fine_column = 2, .full_row = 16, .column_offset = 16, .row_offset = 14}};
// The 4096-wide boards: binned 2048 wide, past the table doubled on USB 2 when deep, and
// the black level.
constexpr uncooled_a::ProcessorBoard250a Board4096(const ProcessorRow& processor, uint32_t binned_height,
                                                   std::span<const Speed250a> speeds, uint16_t other,
                                                   uncooled_a::BoardWindow250a window) {
  return {.processor = processor,
          .binned_width = 2048,
          .binned_height = binned_height,
          .speeds = speeds,
          .other = OtherSpeed(other, true),
          .window = window,
          .black_level = true};
}
// The extra height goes to the sensor window alone: a 200-row region at index 0 writes 216 rows to
// the sensor and 200 to the camera window.
constexpr uncooled_a::ProcessorBoard250a kBoardOc19 = Board4096(
    kProcessorOc19, 1080, kSpeedsOc19, 736, {.full_row = 20, .row_offset = 16, .sensor_height_extra = 16, .single_writes = true});
constexpr uncooled_a::ProcessorBoard250a kBoardOc24 =
    Board4096(kProcessorOc24, 1500, kSpeedsOc24, 684, {.full_row = 12, .row_offset = 12, .single_writes = true});

constexpr FrameRow FrameOc06() {
  FrameRow f = uncooled_a::UncooledFrameRow("Oc06", 0x111C, 0x111D, uncooled_a::kChipId250a,
                                            &uncooled_a::kOpenUsb250aVer, kTrailerOc06);
  f.subsystem = 35;
  return f;
}

}  // namespace

// Oc06 on Ua15's programming, with its own start (the pause first).
constinit const uncooled_a::Row250a kOc06 = [] {
  uncooled_a::Row250a row = uncooled_a::Row2448Of250a(FrameOc06(), Model250a::kUa15, kStartOc06);
  // Row2448Of250a takes no board, so it is attached here; line lengths, binned size and camera
  // window are read through this pointer.
  row.board = &kBoardOc06;
  return row;
}();

// 1134 is the board's binned height 1080 plus the margin 54. The two are given separately, so
// change them together.
constinit const uncooled_a::Row250a kOc19 =
    Row4096(IspFrameRow("Oc19", 0x116A, 0x116B, uncooled_a::kChipId250a, kTrailersOc19, &uncooled_a::kOpenUsb250aFpga),
            2160, 1134, kStartOc19, kBoardOc19);
// Trailers, start and board must all be Oc24's; Oc19's have the same types and would compile here
// too. The binned frame is 1500 + 54 = 1554.
constinit const uncooled_a::Row250a kOc24 =
    Row4096(IspFrameRow("Oc24", 0x118A, 0x118B, uncooled_a::kChipId250a, kTrailersOc24, &uncooled_a::kOpenUsb250aFpga),
            3000, 1554, kStartOc24, kBoardOc24);

}  // namespace ostrel::models::onboard_isp
