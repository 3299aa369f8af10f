// The sensor tables and rows of cameras 149B, 1499, 1475, 1476, 14E3, 1524 and 12AD.
//
// Every row the cameras are known to receive stands verbatim. The rows between (set-up
// table B of the 0x0608 sensor and 1476's, the set-up tables of 14E3 and 1524, 12AD's
// set-up table B) are
// placeholders of the group-1 kind: their values are the sensor maker's and unknown
// here, so they write 0x10 + i into analogue trim registers at 0x3600 + i (0x4000 + i on
// the 0x3308 sensor) inside the table's documented register range, which no other write of this
// driver touches. 12AD's window-mode tables give their first rows and the window; their
// other registers take the 0x0608 sensor's window-mode values where it has the register,
// else 0. Replace them with the maker's values when a real camera is at hand.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "models/cmos_a/model_149b.h"
#include "models/common/bridge.h"
#include "models/common/cmos_frame_rows.h"
#include "models/common/frame_row_named.h"

namespace ostrel::models::cmos_a {
namespace {

// Builds a table of kPairs register/value pairs during compilation through chained calls that end
// in Done(). Each call appends behind the last one, so the order of the calls is the order in
// which the rows stand in the table.
template <size_t kPairs>
struct Table149B {
  // The length counts words, not pairs: Table149B<78> holds 156 words, and n is 12 after six rows.
  // An append past the end indexes outside the array, which is an error in a constant expression
  // and stops the build.
  std::array<uint16_t, 2 * kPairs> words{};
  size_t n = 0;
  constexpr Table149B& Row(uint16_t reg, uint16_t value) {
    words[n++] = reg;
    words[n++] = value;
    return *this;
  }
  // The words are copied unchecked, so the span must have an even length and start with a
  // register; otherwise registers and values change places in every row behind it.
  constexpr Table149B& Rows(std::span<const uint16_t> pairs) {
    for (uint16_t w : pairs) words[n++] = w;
    return *this;
  }
  // Placeholders up to `before_end` pairs short of the table's length.
  constexpr Table149B& Trim(uint16_t base, size_t before_end) {
    // For 149B's table B the limit is 156 - 2 * 3 = 150 words. The head took 12, so i runs from 0
    // to 68 and the last placeholder puts 0x54 into 0x3644. The count follows from the table's
    // length: one more head row means one placeholder less, and the tail keeps its place.
    for (uint16_t i = 0; n < words.size() - 2 * before_end; ++i)
      Row(uint16_t(base + i), uint16_t(0x10 + i));
    return *this;
  }
  constexpr std::array<uint16_t, 2 * kPairs> Done() const {
    // All tables here are constexpr, so reaching this throw is a compile error rather than an
    // exception at run time. It catches a table that came out shorter than its declared length.
    if (n != words.size()) throw "table miscounted";
    return words;
  }
};

// ---- Set-up table A: one register column, a value column per sensor --------------------

constexpr uint16_t kSetupARegs149B[26] = {0x300C, 0x300D, 0x314C, 0x314D, 0x315A, 0x3168, 0x316A,
                                          0x319E, 0x3A18, 0x3A19, 0x3A1A, 0x3A1B, 0x3A1C, 0x3A1D,
                                          0x3A1E, 0x3A1F, 0x3A20, 0x3A21, 0x3A22, 0x3A23, 0x3A24,
                                          0x3A25, 0x3A26, 0x3A27, 0x3A28, 0x3A29};
// The value columns run parallel to kSetupARegs149B: element i belongs to register i, so 0x300C
// takes 0x42 here, 0x3B on 1475 and 0x2D on 12AD.
constexpr uint16_t kSetupAValues149B[26] = {0x42, 0x2E, 0x08, 0x01, 0x06, 0x8F, 0x7E, 0x02, 0x7F,
                                            0x00, 0x37, 0x00, 0x37, 0x00, 0xF7, 0x00, 0x3F, 0x00,
                                            0x6F, 0x00, 0x3F, 0x00, 0x5F, 0x00, 0x2F, 0x00};
constexpr uint16_t kSetupAValues1475[26] = {0x3B, 0x2A, 0xC6, 0x00, 0x02, 0xA0, 0x7E, 0x01, 0x8F,
                                            0x00, 0x4F, 0x00, 0x47, 0x00, 0x37, 0x01, 0x4F, 0x00,
                                            0x87, 0x00, 0x4F, 0x00, 0x7F, 0x00, 0x3F, 0x00};
// From 0x319E on, this column equals 1475's.
constexpr uint16_t kSetupAValues12AD[26] = {0x2D, 0x1F, 0x84, 0x00, 0x01, 0x6B, 0x7D, 0x01, 0x8F,
                                            0x00, 0x4F, 0x00, 0x47, 0x00, 0x37, 0x01, 0x4F, 0x00,
                                            0x87, 0x00, 0x4F, 0x00, 0x7F, 0x00, 0x3F, 0x00};

// Joins the register column with one value column. Each column needs all 26 values written out:
// one left off the end counts as 0, and Done() sees 26 pairs either way.
constexpr std::array<uint16_t, 52> SetupA149B(const uint16_t (&values)[26]) {
  Table149B<26> t;
  for (size_t i = 0; i < 26; ++i) t.Row(kSetupARegs149B[i], values[i]);
  return t.Done();
}
constexpr auto kSetupA149B = SetupA149B(kSetupAValues149B);
constexpr auto kSetupA1475 = SetupA149B(kSetupAValues1475);
constexpr auto kSetupA12AD = SetupA149B(kSetupAValues12AD);

// ---- The 0x0608 sensor ---------------------------------------------------------------------

constexpr uint16_t kSetupBHead149B[] = {0x30BE, 0x5E, 0x30BF, 0x06, 0x31A1, 0x00,
                                        0x31D4, 0x30, 0x31D5, 0x30, 0x3202, 0x02};
// 0x3798 stands here twice on purpose of the sequence: 0xBF first, then 0x07, which is the value
// that remains. Sorting the rows or dropping the repeat would change what the sensor receives.
constexpr uint16_t kSetupBTail149B[] = {0x3798, 0xBF, 0x3798, 0x07, 0x37B0, 0x37};
// 6 head rows, 69 placeholders and 3 tail rows make the 78 pairs.
constexpr auto kSetupB149B =
    Table149B<78>().Rows(kSetupBHead149B).Trim(0x3600, 3).Rows(kSetupBTail149B).Done();

// These rows go out after the set-up tables, and a failed one ends the start.
constexpr uint16_t kMode149B[] = {0x3302, 0x00,   0x3303, 0x00,   0x304C, 0x14,   0x304E,
                                  0x01,   0x304F, 0x00,   0x3050, 0x00,   0x31A0, 0x2A,
                                  0x31A1, 0x00,   0x3A01, 0x01,   0x3019, 0x01};
// The start sends these as a table of their own, because a failed row here ends just this table
// and the start goes on to the window. The same rows serve all four resolutions of the sensor.
constexpr uint16_t kWindowMode149B[] = {
    0x3018, 0x04,   0x319D, 0x00,   0x3078, 0x01,   0x3079, 0x00,   0x307A, 0x00,   0x307B,
    0x00,   0x3080, 0x01,   0x3081, 0x00,   0x3082, 0x00,   0x3083, 0x00,   0x30A4, 0x00,
    0x30A5, 0x00,   0x30A6, 0x00,   0x30A7, 0x00,   0x30AD, 0x02,   0x30B6, 0x00,   0x30B7,
    0x00,   0x3112, 0x02,   0x3113, 0x00,   0x3116, 0x02,   0x3117, 0x00};
// The mode and window-mode tables in the one walk of the region write.
constexpr auto kModeAndWindow149B = Table149B<31>().Rows(kMode149B).Rows(kWindowMode149B).Done();
// Clears 0x3000 and 0x3002, which the start set to 1 before its tables, and moves 0x37B0 from the
// 0x37 of table B to 0x36. The 0xFFFF pairs are not register writes; the tests drop them before
// comparing with the trace.
constexpr uint16_t kStart149B[] = {0x3000, 0x00,   0xFFFF, 30,     0x3002,
                                   0x00,   0x37B0, 0x36,   0xFFFF, 20};

// ---- The 0x3308 sensor (14E3) --------------------------------------------------------------

constexpr uint16_t kSetupHead14E3[] = {0x3148, 0x00, 0x3412, 0x01, 0x3460, 0x21,
                                       0x3492, 0x08, 0x3930, 0x01, 0x3CBC, 0xFF};
constexpr uint16_t kSetupTail14E3[] = {0x4E30, 0x01, 0x4E31, 0x00, 0x4E32, 0x03, 0x4E33, 0x02};
// 6 head rows, 118 placeholders (0x4000 to 0x4075) and 4 tail rows make 128 pairs.
constexpr auto kSetup14E3 =
    Table149B<128>().Rows(kSetupHead14E3).Trim(0x4000, 4).Rows(kSetupTail14E3).Done();
constexpr uint16_t kMode14E3[] = {
    0x3020, 0x01, 0x3021, 0x00, 0x3C00, 0x0A, 0x3C01, 0x0A, 0x3C08, 0x1F, 0x3C09, 0x1F,
    0x3C0A, 0x1F, 0x3C0B, 0x1F, 0x3C0C, 0x1F, 0x3C0D, 0x1F, 0x3C0E, 0x1F, 0x3C0F, 0x1F,
    0x30A4, 0xAA, 0x30A6, 0x00, 0x3040, 0x01, 0x30CC, 0x30, 0x30CD, 0x30};
constexpr uint16_t kWindowMode14E3Full[] = {0x3014, 0x00,   0x3015, 0x04,   0x3018, 0x04,   0x301A,
                                            0x00,   0x301B, 0x00,   0x3022, 0x00,   0x3023, 0x00};
// Unlike the full table this one has no row for 0x301A, so it leaves that register as it was.
constexpr uint16_t kWindowMode14E3Binned[] = {0x3014, 0x00, 0x3015, 0x02, 0x3018, 0x04,
                                              0x301B, 0x01, 0x3022, 0x00, 0x3023, 0x00};
constexpr uint16_t kStart14E3[] = {0x3000, 0x00, 0xFFFF, 30, 0x3002, 0x00, 0xFFFF, 20};

// ---- The 0x38xx sensor (12AD) ------------------------------------------------------------

constexpr uint16_t kSetupBHead12AD[] = {0x3288, 0x21, 0x328A, 0x02, 0x3414, 0x05, 0x3416, 0x18};
constexpr uint16_t kSetupBTail12AD[] = {0x3790, 0xF5, 0x3792, 0x43, 0x3794, 0x7A, 0x3796, 0xA1};
// 4 head rows, 58 placeholders (0x3600 to 0x3639) and 4 tail rows make 66 pairs.
constexpr auto kSetupB12AD =
    Table149B<66>().Rows(kSetupBHead12AD).Trim(0x3600, 4).Rows(kSetupBTail12AD).Done();
constexpr uint16_t kMode12AD[] = {0x3302, 0x00, 0x3303, 0x00, 0x304C, 0x14, 0x304E, 0x00,
                                  0x304F, 0x00, 0x3050, 0x00, 0x31A1, 0x0F, 0x3A01, 0x01};
// The registers after the head and the window: 0x3078-0x3087, 0x30A4, 0x30A8, 0x30A9,
// 0x30AC, 0x30AD, 0x30B0, 0x30B1, 0x30B4-0x30B7, 0x3112, 0x3113, 0x3116, 0x3117.
constexpr uint16_t kWindowModeBody12AD[] = {
    0x3078, 0x01,   0x3079, 0x00,   0x307A, 0x00,   0x307B, 0x00,   0x307C, 0x00,   0x307D,
    0x00,   0x307E, 0x00,   0x307F, 0x00,   0x3080, 0x01,   0x3081, 0x00,   0x3082, 0x00,
    0x3083, 0x00,   0x3084, 0x00,   0x3085, 0x00,   0x3086, 0x00,   0x3087, 0x00,   0x30A4,
    0x00,   0x30A8, 0x00,   0x30A9, 0x00,   0x30AC, 0x00,   0x30AD, 0x02,   0x30B0, 0x00,
    0x30B1, 0x00,   0x30B4, 0x00,   0x30B5, 0x00,   0x30B6, 0x00,   0x30B7, 0x00,   0x3112,
    0x02,   0x3113, 0x00,   0x3116, 0x02,   0x3117, 0x00};
constexpr uint16_t kWindowModeHeadFull12AD[] = {0x3018, 0x04, 0x3199, 0x00, 0x3300, 0x00,
                                                0x319D, 0x00, 0x341C, 0x00, 0x341D, 0x00};
// Values wider than a byte are split with the low byte at the lower register: 984 is 0x03D8, so
// 0x3056 takes 0xD8 and 0x3057 takes 0x03; 3936 is 0x0F60, split the same way over 0x3076 and
// 0x3077.
constexpr uint16_t kWindowModeHeadBinned12AD[] = {
    0x3018, 0x01, 0x3199, 0x30, 0x3300, 0x01, 0x319D, 0x00, 0x341C, 0x00, 0x341D, 0x00,
    // The binned readout's own window: height 984 at 0x3056, start 168, size 3936.
    0x3056, 0xD8, 0x3057, 0x03, 0x3072, 0x00, 0x3073, 0x00, 0x3074, 0xA8, 0x3075, 0x00, 0x3076,
    0x60, 0x3077, 0x0F};
constexpr auto kWindowModeFull12AD =
    Table149B<37>().Rows(kWindowModeHeadFull12AD).Rows(kWindowModeBody12AD).Done();
// The 8 window rows of the binned head make this table 45 pairs long against 37 for the full one.
constexpr auto kWindowModeBinned12AD =
    Table149B<45>().Rows(kWindowModeHeadBinned12AD).Rows(kWindowModeBody12AD).Done();

// ---- Cameras 1476 and 1524: the same sensors with set-up tables of their own ---------------

// 1476's table B ends one given row earlier than 149B's.
constexpr uint16_t kSetupBTail1476[] = {0x3797, 0x07, 0x3798, 0xBF, 0x3798, 0x07, 0x37B0, 0x37};
// The longer tail leaves room for 68 placeholders, one fewer than 149B has, so the table stays at
// 78 pairs.
constexpr auto kSetupB1476 =
    Table149B<78>().Rows(kSetupBHead149B).Trim(0x3600, 4).Rows(kSetupBTail1476).Done();
constexpr uint16_t kSetupHead1524[] = {0x3148, 0x00, 0x3412, 0x01, 0x3460, 0x21,
                                       0x3492, 0x08, 0x3930, 0x01, 0x3B1D, 0x17};
constexpr uint16_t kSetupTail1524[] = {0x4563, 0x22, 0x4564, 0x22, 0x4E30, 0x01,
                                       0x4E31, 0x00, 0x4E32, 0x03, 0x4E33, 0x02};
// 6 head rows, 116 placeholders and 6 tail rows make 128 pairs.
constexpr auto kSetup1524 =
    Table149B<128>().Rows(kSetupHead1524).Trim(0x4000, 6).Rows(kSetupTail1524).Done();
// 1524's table G: the black level cleared, then 14E3's mode rows.
constexpr uint16_t kBlackLevelClear1524[] = {0x30DC, 0x00, 0x30DD, 0x00};
// 2 + 17 = 19 pairs. A change to kMode14E3 reaches 1524 through this table too, and a new row
// there needs a new length here.
constexpr auto kMode1524 = Table149B<19>().Rows(kBlackLevelClear1524).Rows(kMode14E3).Done();
// Word 2 * k is the register of pair k, counted from 0. These checks pin the seam between
// placeholders and tail: pair 73 is the last placeholder and pair 74 the first tail row.
static_assert(kSetupB1476[2 * 74] == 0x3797 && kSetupB1476[2 * 73] == 0x3600 + 67);
static_assert(kSetup1524[2 * 122] == 0x4563 && kSetup1524[2 * 121] == 0x4000 + 115);

// Pins both writes of 0x3798 and the closing 0x37B0 to the last three pairs.
static_assert(kSetupB149B[2 * 77] == 0x37B0 && kSetupB149B[2 * 75] == 0x3798 &&
              kSetupB149B[2 * 76] == 0x3798);
static_assert(kSetup14E3[2 * 127] == 0x4E33 && kSetupB12AD[2 * 65] == 0x3796);
// The failure tests count requests by these lengths: 149B's window-mode table begins after 73 + 2
// + 26 + 78 + 10 = 189 requests. A changed length moves the request that those tests stall.
static_assert(std::size(kMode14E3) == 2 * 17 && std::size(kMode12AD) == 2 * 8 &&
              std::size(kMode149B) == 2 * 10);
static_assert(std::size(kWindowMode149B) == 2 * 21 && std::size(kWindowMode14E3Full) == 2 * 7 &&
              std::size(kWindowMode14E3Binned) == 2 * 6);

// ---- Interface-chip programmes --------------------------------------------------------------

const BridgeProgramme kBridge149B = BridgeProgrammeOf(BridgeLater(1));
// The argument matches the bridge_275a by which BridgeTable149B picks the programme, so the two
// must change together. The tests count 70 rows for each programme.
const BridgeProgramme kBridge1475 = BridgeProgrammeOf(BridgeLater(2));
const BridgeProgramme kBridge12AD = BridgeProgrammeOf(BridgeLater(3));

// ---- Rows ---------------------------------------------------------------------------------------

constexpr Size149B kSizes0608[] = {{2688, 1520}, {2040, 1520}, {1512, 1512}, {1344, 760}};
// The position in the list is the resolution index that StartCamera takes, and the tests hold
// sizes and order equal to the catalogue record's table.
constexpr Size149B kSizes14E3[] = {{2688, 1520}, {1344, 760}};
constexpr Size149B kSizes12AD[] = {{2592, 1944}, {1296, 972}};

// A row per speed, 0 to 2, and a column per resolution index: speed 1 at resolution 2 is 1272.
constexpr LineTable149B kLineUsb3_149B = {
    {{3000, 2288, 1696, 1392}, {2250, 1716, 1272, 1044}, {1500, 1144, 848, 696}}};
constexpr LineTable149B kLineUsb2_149B = {
    {{9424, 7300, 6196, 4936}, {7068, 5474, 4647, 3702}, {4712, 3650, 3098, 2468}}};
// Speed 0 at resolution 0 gives the 7200 that the exposure test of 1476 reads back.
constexpr LineTable149B kLine1475 = {
    {{7200, 5400, 4400, 3600}, {5400, 4050, 3300, 2700}, {3600, 2700, 2200, 1800}}};
// The sensor has two resolutions, so the third and fourth columns repeat the second.
constexpr LineTable149B kLine14E3 = {
    {{5000, 1400, 1400, 1400}, {3750, 1050, 1050, 1050}, {1800, 500, 500, 500}}};
constexpr LineTable149B kLine12AD = {
    {{1460, 550, 550, 550}, {1050, 365, 365, 365}, {730, 275, 275, 275}}};

// The row shared by the cameras on the 0x0608 sensor. Fields not named here keep the defaults of
// Row149B, the chip id among them: the start waits for 0x0608 although no row in this file sets
// it.
Row149B Row0608(std::string_view label) {
  return {.frame = FrameRowNamed(label),
          .resolutions = kSizes0608,
          .usb3 = kLineUsb3_149B,
          .usb2 = kLineUsb2_149B,
          .setup_a = kSetupA149B};
}

}  // namespace

const Row149B kCModel149B = Row0608("CModel149B");
const Row149B kCModel1499 = Row0608("CModel1499");
// The lambda runs once at initialisation, so the shared row can be adjusted field by field while
// the finished object stays const.
const Row149B kCModel1475 = [] {
  Row149B r = Row0608("CModel1475");
  r.bridge_275a = 2;
  // Ties exposure time to lines: 100000 us * 49.5 / 7200 = 687.5, and the test of 1476, which
  // copies this row, expects 688 lines.
  r.factor = 49.5;
  // One table serves both links, so the line length does not depend on the USB speed through these
  // tables.
  r.usb3 = r.usb2 = kLine1475;
  r.setup_a = kSetupA1475;
  return r;
}();
// The sensor kind selects set-up table B, the mode, window-mode and start tables below. No setup_a
// is named, and the start sends no table A rows for this camera.
const Row149B kCModel14E3 = {.frame = FrameRowNamed("CModel14E3"),
                             .sensor = Sensor149B::k3308,
                             .resolutions = kSizes14E3,
                             .chip_reg = 0x3CBC,
                             .chip_id = 0x3308,
                             .frame_reg = 0x3028,
                             .line_reg = 0x302C,
                             .shutter_reg = 0x3050,
                             .gain_reg = 0x3070,
                             .cg_reg = 0x3030,
                             .factor = 24.0,
                             .floor_mul_1 = 2,
                             .margin_0 = 8,
                             .margin = 8,
                             .usb3 = kLine14E3,
                             .usb2 = kLine14E3,
                             .own_black_level = true};
// The wait compares just the high byte of chip_id on this sensor: an answer of 0x38FF starts the
// camera, 0x3952 does not.
const Row149B kCModel12AD = {.frame = FrameRowNamed("CModel12AD"),
                             .sensor = Sensor149B::k38xx,
                             .resolutions = kSizes12AD,
                             .chip_reg = 0x302E,
                             .chip_id = 0x3800,
                             .bridge_275a = 3,
                             .shutter_20bit = true,
                             .factor = 49.5,
                             .floor_mul = 2,
                             .floor_add = 612,
                             .floor_mul_1 = 0,
                             .floor_add_1 = 4500,
                             .margin_0 = 9,
                             .margin = 17,
                             .usb3 = kLine12AD,
                             .usb2 = kLine12AD,
                             .usb2_scale = {2.5, 1.7},
                             .setup_a = kSetupA12AD,
                             .start_line_length = 550,
                             .start_height = 1944};

// 1476: 1475's sensor values, line lengths and 0x275A with a table B of its own.
const Row149B kCModel1476 = [] {
  // Objects in one source file are initialised in the order of their definitions, so this row must
  // stay below kCModel1475, which it copies. Later changes to 1475 reach 1476 unless they are
  // overridden here.
  Row149B r = kCModel1475;
  r.frame = FrameRowNamed("CModel1476");
  r.setup_b = kSetupB1476;
  return r;
}();
// 1524: 14E3 without its black-level rows, with set-up and mode tables of its own.
const Row149B kCModel1524 = [] {
  // The copy keeps the sensor kind k3308, so the window-mode and start tables remain 14E3's;
  // setup_b and mode replace the other two.
  Row149B r = kCModel14E3;
  r.frame = FrameRowNamed("CModel1524");
  r.setup_b = kSetup1524;
  r.mode = kMode1524;
  // With this off, SetBlackLevel takes the base's path instead of writing 0x30DC and 0x30DD.
  r.own_black_level = false;
  return r;
}();

// Empty for 14E3 and 1524, whose set-up then begins directly with table B.
std::span<const uint16_t> SetupTableA149B(const Row149B& row) {
  return row.setup_a;
}

std::span<const uint16_t> SetupTableB149B(const Row149B& row) {
  // A table in the row goes before the sensor's. Without this test 1476 would receive 149B's table
  // and 1524 would receive 14E3's.
  if (!row.setup_b.empty()) return row.setup_b;
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when a sensor kind is added. k0608 leaves the switch for the return at the end.
  switch (row.sensor) {
    case Sensor149B::k3308:
      return kSetup14E3;
    case Sensor149B::k38xx:
      return kSetupB12AD;
    case Sensor149B::k0608:
      break;
  }
  return kSetupB149B;
}

std::span<const uint16_t> ModeTable149B(const Row149B& row) {
  // 1524 is the row that sets its own mode table; the others go by sensor kind.
  if (!row.mode.empty()) return row.mode;
  switch (row.sensor) {
    case Sensor149B::k3308:
      return kMode14E3;
    case Sensor149B::k38xx:
      return kMode12AD;
    case Sensor149B::k0608:
      break;
  }
  return kMode149B;
}

// Index 0 is the full readout and any other index takes the binned table. The 0x0608 sensor
// ignores the index. The tables last as long as the programme, so the returned span may be kept.
std::span<const uint16_t> WindowModeTable149B(const Row149B& row, uint8_t index) {
  switch (row.sensor) {
    case Sensor149B::k3308:
      // The explicit span is needed because the two arrays differ in length: in a bare conditional
      // they would decay to pointers and lose their sizes.
      return index == 0 ? std::span<const uint16_t>(kWindowMode14E3Full) : kWindowMode14E3Binned;
    case Sensor149B::k38xx:
      return index == 0 ? std::span<const uint16_t>(kWindowModeFull12AD) : kWindowModeBinned12AD;
    case Sensor149B::k0608:
      break;
  }
  return kWindowMode149B;
}

// Takes no row because the joined table holds the 0x0608 sensor's rows: 10 mode rows, then 21
// window-mode rows, for the region write.
std::span<const uint16_t> ModeAndWindowTable149B() {
  return kModeAndWindow149B;
}

// For 12AD this yields 149B's rows, but the tests expect its start to end with 0x3000 and 0x3002
// cleared and no 0x37B0 write, so they do not take its rows from here.
std::span<const uint16_t> StartTable149B(const Row149B& row) {
  return row.sensor == Sensor149B::k3308 ? std::span<const uint16_t>(kStart14E3) : kStart149B;
}

std::span<const uint16_t> BridgeTable149B(const Row149B& row) {
  // Any value other than 2 or 3 gets 149B's programme, which is how 14E3 and 1524 come to use it.
  switch (row.bridge_275a) {
    case 2:
      return kBridge1475;
    case 3:
      return kBridge12AD;
    default:
      return kBridge149B;
  }
}

}  // namespace ostrel::models::cmos_a
