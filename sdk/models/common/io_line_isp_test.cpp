// The colour I/O-line cameras with on-camera processing (Oc08, Oc25, Oc31): their rows
// against the cameras' numbers (read-out lists, the camera-cropped window at index 0 and
// the skipping windows, frame-length minimums and line lengths, the exposure with
// precise 0 and line length 0, the ISP state record), then the driver on its simulated
// camera over every record: open on 0xFF00 with the firmware word, start at every index
// and depth with the processor set-up before 0xEE00, frames, bandwidth, region, still
// switch with the processor enable, software trigger and sequencer, a refused processor
// set-up, stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "catalogue/model_catalogue.h"
#include "models/common/io_line_isp.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using uncooled_a::BaseLine541a;
using uncooled_a::Exposure541a;

using uncooled_a::MinFrame541a;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// ---- Rows and arithmetic ------------------------------------------------------------------

TEST(IoLineIspRows, ReadoutListsCarryTheSkippingModesAndTheMovedSensorPair) {
  // The row counts come from the lists themselves: Oc08 has 14 page words and three closing camera
  // words, 17 in all. The words are looked up by position, so a reordered list fails here even
  // with the same content.
  const struct {
    const RowIoLineIsp* row;
    uint8_t index;
    size_t rows;
    uint16_t first, e2;  // page 2 0x3C and 0xE2 words
    std::array<uint32_t, 3> tail;  // 0x0400, 0x0D00, 0x0E00
    bool sensor_pair;              // page 4 0x3C / 0x3D in the list
  } cases[] = {
      {&kOc08, 0, 17, 0x3C03, 0xE204, {0, 0, 0}, true},  {&kOc08, 1, 17, 0x3C0B, 0xE206, {1, 0, 0}, true},
      {&kOc08, 2, 17, 0x3C0B, 0xE206, {1, 0, 0}, true},  // clamped to the last index
      {&kOc25, 0, 18, 0x3C00, 0xE204, {0, 0, 0}, true},  {&kOc25, 1, 18, 0x3C08, 0xE206, {1, 0, 0}, true},
      {&kOc25, 2, 18, 0x3C08, 0xE208, {3, 1, 1}, true},  {&kOc31, 0, 16, 0x3C01, 0xE202, {0, 0, 0}, false},
      {&kOc31, 1, 17, 0x3C09, 0xE204, {1, 0, 0}, false}, {&kOc31, 2, 17, 0x3C09, 0xE204, {3, 1, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.index));
    const Pairs l = PairsOf(ReadoutModeListIsp541a(*c.row, c.index));
    // Stops the test on a wrong size, because the checks below index the list from both ends and
    // would read outside a shorter one.
    ASSERT_EQ(l.size(), c.rows);
    EXPECT_EQ(l[0], (std::array<uint32_t, 2>{0x1002, c.first}));
    EXPECT_EQ(l[5], (std::array<uint32_t, 2>{0x1002, c.e2}));
    EXPECT_EQ(l[c.rows - 3], (std::array<uint32_t, 2>{0x0400, c.tail[0]}));
    EXPECT_EQ(l[c.rows - 2], (std::array<uint32_t, 2>{0x0D00, c.tail[1]}));
    EXPECT_EQ(l[c.rows - 1], (std::array<uint32_t, 2>{0x0E00, c.tail[2]}));
    // Counts the 0x3D00 word of page 4 as the mark of the moved pair: once on Oc08 and Oc25, not
    // at all on Oc31, whose table C still sends it.
    EXPECT_EQ(std::count(l.begin(), l.end(), std::array<uint32_t, 2>{0x1004, 0x3D00}), c.sensor_pair ? 1 : 0);
  }
  // The page 8 word, which index 0 of Oc31 lacks; it is why the reduced lists have 17 rows and
  // that one 16.
  EXPECT_EQ(PairsOf(ReadoutModeListIsp541a(kOc31, 1))[13], (std::array<uint32_t, 2>{0x1008, 0x0D04}));
  // Table C without the pair on Oc08 and Oc25 (twelve rows sent), the twin's on Oc31.
  EXPECT_EQ(kOc08.table_c_drop, 2);
  // The table itself still holds the pair at positions 4 and 5. Only the drop count keeps it from
  // being sent, so a change in the order of the twin's table C would drop the wrong rows.
  EXPECT_EQ(kOc08.table_c[4], (HwTriple{kTargetFpga, 0x1004, 0x3C19}));
  EXPECT_EQ(kOc08.table_c[5], (HwTriple{kTargetFpga, 0x1004, 0x3D00}));
  EXPECT_EQ(kOc25.table_c_drop, 2);
  EXPECT_EQ(kOc31.table_c_drop, 0);
}

// Compares whole lists, order included, for index 0 and then for the reduced indices, with sizes
// chosen so that rounding, the crop offset and the start row each show in a number.
TEST(IoLineIspRows, TheCameraCropsTheFullWidthAndSkipsAtTheReducedIndices) {
  // Index 0: the sensor's start 0 and fixed width, the crop at 0x0A00 from the left.
  const auto page3 = [](uint32_t y, uint32_t width, uint32_t v) {
    // The nine page-3 words of index 0, register in the high byte. A y of 300 is 0x012C and splits
    // into 0x222C and 0x2301.
    return Pairs{{0x1003, 0x0403},
                 {0x1003, 0x2000},
                 {0x1003, 0x2100},
                 {0x1003, 0x2200 | (y & 0xFF)},
                 {0x1003, 0x2300 | ((y >> 8) & 0x1F)},
                 {0x1003, 0x2400 | (width & 0xFF)},
                 {0x1003, 0x2500 | (width >> 8)},
                 {0x1003, 0x2600 | (v & 0xFF)},
                 {0x1003, 0x2700 | ((v >> 8) & 0x1F)}};
  };
  // Takes the first list by value, so the caller's list is not changed by the append.
  const auto with = [](Pairs a, const Pairs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  WindowListsIsp541a w = SensorWindowIsp541a(kOc08, 0, 1024, 1024, 64, 0);
  // 1024 + 47 = 1071 is rounded down to 1064 for the sensor, while 0x0900 keeps 1024. The crop is
  // 64 / 4 + 2 = 18.
  EXPECT_EQ(PairsOf(w.list), with(page3(0, 2464, 1064), {{0x0800, 256}, {0x0900, 1024}, {0x0A00, 18}, {0x0B00, 67}}));
  EXPECT_TRUE(w.apart.triples().empty());
  w = SensorWindowIsp541a(kOc25, 0, 4096, 100, 0, 8);
  // 100 + 47 = 147 becomes 144. The y of 8 appears in the sensor words and not in 0x0B00, which
  // stays at the start row 67.
  EXPECT_EQ(PairsOf(w.list), with(page3(8, 4112, 144), {{0x0800, 1024}, {0x0900, 100}, {0x0A00, 2}, {0x0B00, 67}}));
  w = SensorWindowIsp541a(kOc31, 0, 4496, 4496, 0, 0);
  // 4496 + 80 = 4576 is a multiple of 8 already, so this case alone could not tell whether Oc31
  // rounds; the 100-line window that follows can, as rounding would turn 180 into 176.
  EXPECT_EQ(PairsOf(w.list), with(page3(0, 4512, 4576), {{0x0800, 1124}, {0x0900, 4496}, {0x0A00, 2}, {0x0B00, 75}}));
  w = SensorWindowIsp541a(kOc31, 0, 4496, 100, 0, 300);
  EXPECT_EQ(PairsOf(w.list)[7], (std::array<uint32_t, 2>{0x1003, 0x2600 | 180}));  // h + 80, not rounded
  EXPECT_EQ(PairsOf(w.list)[3], (std::array<uint32_t, 2>{0x1003, 0x2200 | (300 & 0xFF)}));
  // The reduced indices: Oc08 in one list of six, Oc25 and Oc31 the page words apart.
  w = SensorWindowIsp541a(kOc08, 1, 1216, 1024, 64, 8);
  // 1216 / 4 = 304, 64 / 4 + 2 = 18 and 8 + 34 = 42: at a reduced index y moves into 0x0B00 and
  // the sensor gets no start or size words.
  EXPECT_EQ(PairsOf(w.list), (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 304}, {0x0900, 1024}, {0x0A00, 18},
                                    {0x0B00, 42}}));
  EXPECT_TRUE(w.apart.triples().empty());
  // Index 2 halves the width and doubles the height: 512 x 500 becomes 256 and 1000. With y = 16
  // the start is 16 x 2 + 34 = 66 on Oc25 and 16 x 2 + 46 = 78 on Oc31.
  const struct {
    const RowIoLineIsp* row;
    uint8_t index;
    uint32_t w, h, x, y;
    Pairs want;
  } reduced[] = {
      {&kOc25, 2, 512, 500, 32, 16, {{0x0800, 256}, {0x0900, 1000}, {0x0A00, 18}, {0x0B00, 66}}},
      {&kOc25, 1, 2048, 1500, 64, 4, {{0x0800, 512}, {0x0900, 1500}, {0x0A00, 18}, {0x0B00, 38}}},
      {&kOc31, 1, 2240, 2240, 8, 8, {{0x0800, 560}, {0x0900, 2240}, {0x0A00, 4}, {0x0B00, 54}}},
      {&kOc31, 2, 512, 500, 32, 16, {{0x0800, 256}, {0x0900, 1000}, {0x0A00, 18}, {0x0B00, 78}}},
  };
  for (const auto& c : reduced) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.index));
    w = SensorWindowIsp541a(*c.row, c.index, c.w, c.h, c.x, c.y);
    // The same two words as in the Oc08 list, but they must be in `apart` alone; the comparison
    // after this one fails if they are in `list` too.
    EXPECT_EQ(PairsOf(w.apart), (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}}));
    EXPECT_EQ(PairsOf(w.list), c.want);
  }
}

TEST(IoLineIspRows, FrameMinimumsLineLengthsAndTheExposureOfTheTwins) {
  // Index 0 follows the height: 3000 + 120 = 3120. The reduced minimums are fixed, so 1024 and 500
  // lines on Oc08 both want 1140.
  const struct {
    const RowIoLineIsp* row;
    uint8_t index;
    uint32_t h, want;
  } minima[] = {{&kOc08, 0, 2048, 2208}, {&kOc08, 1, 1024, 1140}, {&kOc08, 1, 500, 1140}, {&kOc25, 0, 3000, 3120},
                {&kOc25, 1, 1500, 1620}, {&kOc25, 2, 750, 1620},  {&kOc31, 0, 4496, 4616}, {&kOc31, 2, 1120, 2340}};
  for (const auto& c : minima) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.index) << " h " << c.h);
    // The third argument says whether the index skips, which on these models is the case at each
    // index but 0.
    EXPECT_EQ(MinFrame541a(*c.row, c.index, c.index != 0, c.h), c.want);
  }
  // On USB 3 the depth picks the value, 532 or 934 at index 0 of Oc08. Otherwise the index picks
  // it and depth doubles it, 2533 to 5066. The Oc25 and Oc31 values come from the twins' rows, as
  // their differences name none.
  const struct {
    const RowIoLineIsp* row;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } bases[] = {{&kOc08, true, 0, false, 532},  {&kOc08, true, 0, true, 934},    {&kOc08, true, 1, false, 408},
               {&kOc08, true, 1, true, 450},   {&kOc08, false, 0, false, 5340}, {&kOc08, false, 1, false, 2533},
               {&kOc08, false, 1, true, 5066}, {&kOc25, true, 0, false, 842},   {&kOc25, false, 2, true, 8808},
               {&kOc31, true, 2, true, 894},   {&kOc31, false, 0, false, 10124}};
  for (const auto& c : bases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << (c.usb3 ? " USB 3" : " other") << " index "
                                      << int(c.index) << (c.deep ? " deep" : ""));
    EXPECT_EQ(BaseLine541a(*c.row, c.usb3, c.index, c.deep), c.want);
  }
  // Oc31's timing value comes from the index-0 table at every index.
  EXPECT_EQ(PairsOf(uncooled_a::BandwidthList541a(kOc31, 914, 0)),
            PairsOf(uncooled_a::BandwidthList541a(uncooled_a::kUa26, 914, 0)));
  // Guards the comparison above: Oc31 has to have the flag set and Oc25 must not have gained it.
  EXPECT_TRUE(kOc31.timing_index0 && !kOc25.timing_index0);
  // Precise 0 and line length 0 per model: no frame period, the minimum frame; a line
  // length of 0 counts as one.
  for (const RowIoLineIsp* row : {&kOc08, &kOc25, &kOc31}) {
    SCOPED_TRACE(row->frame.label);
    const uint32_t min = row->initial_min_frame;
    // The inputs in order are time, line length, precise value, minimum frame, width, height,
    // index and trigger mode, as InputsOf fills them below.
    const ExposureResult p0 = Exposure541a(*row, {10000, 800, 0, min, 1024, 1024, 0, false});
    EXPECT_EQ(p0.frame_length, min);
    EXPECT_EQ(p0.loop_period, 0u);
    // The two inputs differ only in the line length, 0 against 1, so equal results show that 0 is
    // counted as 1 and is not used as a divisor.
    const ExposureResult l0 = Exposure541a(*row, {10000, 0, 300, min, 1024, 1024, 0, false});
    const ExposureResult l1 = Exposure541a(*row, {10000, 1, 300, min, 1024, 1024, 0, false});
    EXPECT_EQ(l0.lines, l1.lines);
    EXPECT_EQ(l0.frame_length, l1.frame_length);
    // The sensor takes the frame length in three bytes, so 0xFFFFFF is the largest value it can
    // hold.
    EXPECT_LE(l0.frame_length, 0xFFFFFFu);
  }
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Size {
  uint32_t width, height;
};
// One catalogue entry to run the driver tests on: `record` is its position in Models(), and
// `sizes` holds the full frame of each index.
struct Record {
  const char* name;
  const RowIoLineIsp* row;
  size_t record;
  const char* model;
  bool usb3;
  std::array<Size, 3> sizes;
};
// GoogleTest finds this by overload and prints the name in failure messages instead of the bytes
// of the struct.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

// The third size is a filler; the tests loop up to the row's `resolutions`, which is 2 here.
constexpr std::array<Size, 3> kSizes08 = {{{2448, 2048}, {1216, 1024}, {0, 0}}};
constexpr std::array<Size, 3> kSizes25 = {{{4096, 3000}, {2048, 1500}, {1024, 750}}};
constexpr std::array<Size, 3> kSizes31 = {{{4496, 4496}, {2240, 2240}, {1120, 1120}}};
// Holds pointers to the rows and not copies, because tests pick a model by comparing addresses, as
// in `row == &kOc31`.
const Record kRecords[] = {
    {"Oc08_M14B0", &kOc08, 344, "SIM-M14B0", true, kSizes08}, {"Oc08_M14B0_USB2", &kOc08, 345, "SIM-M14B0-USB2", false, kSizes08},
    {"Oc25_M14B4", &kOc25, 380, "SIM-M14B4", true, kSizes25}, {"Oc25_M14B4_USB2", &kOc25, 381, "SIM-M14B4-USB2", false, kSizes25},
    {"Oc31_M14B8", &kOc31, 392, "SIM-M14B8", true, kSizes31}, {"Oc31_M14B8_USB2", &kOc31, 393, "SIM-M14B8-USB2", false, kSizes31},
};

// Runs each test once per record on a simulated camera. A test opens the driver through OpenRecord
// or StartedAt and then looks at what reached the camera: Reg and Sensor give a register's present
// value, ValuesOf and SensorValues the writes since a mark.
class IoLineIspDriverTest : public uncooled_a::testing::UncooledSimTest<COcIoLine, RowIoLineIsp>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const RowIoLineIsp& TheRow() const { return *GetParam().row; }
  const uncooled_a::Row541a& Sensor541() const { return TheRow(); }
  COcIoLine& OpenRecord() { return Open(GetParam().record, GetParam().model, TheRow()); }
  COcIoLine& StartedAt(uint8_t resolution, uint8_t format) { return Started(OpenRecord(), resolution, format); }
  // The frame length is spread over page 2 registers 0xD4 to 0xD6, lowest byte first; a Sensor
  // address is the page in the high byte and the register in the low one.
  uint32_t FrameLines() const { return Sensor(0x02D4) | Sensor(0x02D5) << 8 | Sensor(0x02D6) << 16; }
  // Joins a count of the timing engine from its two 16-bit registers, high word first. The cast
  // comes before the shift so that the sum is done in 64 bits.
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  // Reads the driver's state at the moment of the call, so it has to be called after the step
  // under test has changed the line length, window or index.
  uncooled_a::Exposure541aInputs InputsOf(const COcIoLine& d, uint32_t t, uint32_t precise) const {
    return {t, d.line_length(), precise, d.min_frame(), d.window_width(), d.window_height(), d.index(),
            d.m_trigger_mode.load() != 0};
  }
  // Index of the first write to `reg` since `mark` in the camera's write list (npos: none).
  static size_t FirstWrite(const group2::testing::WriteList& writes, uint32_t reg) {
    for (size_t i = 0; i < writes.size(); ++i) {
      if (writes[i].first == reg) return i;
    }
    // npos is greater than any position, so an unwritten register counts as later than a written
    // one. An order check therefore also needs a check that the later register was written.
    return std::string::npos;
  }
};

TEST_P(IoLineIspDriverTest, OpensOnTheIdentificationRegisterWithTheFirmwareWordAlone) {
  const ModelRecord& r = *Models().at(GetParam().record);
  // Takes five characters after "SIM-", so "SIM-M14B0-USB2" also gives "M14B0": both USB records
  // of a model share one family.
  EXPECT_EQ(r.family, std::string(GetParam().model + 4, 5));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  COcIoLine& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Reads(0, 0xFE00), 2u);  // one read: two requests
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_EQ(Requests(0, 0x10), 0u);  // no version byte
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0110);
  EXPECT_EQ(d.GetCaps() & uncooled_a::kCaps541a, uncooled_a::kCaps541a);
  EXPECT_EQ(d.line_length(), Sensor541().initial_line);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  // The ISP state record: Oc25 six words (four set), the others two.
  const IspStateList isp = d.GetIspState();
  const bool oc25 = GetParam().row == &kOc25;
  // The count has to be right before the loop below uses it as its limit.
  ASSERT_EQ(isp.count, oc25 ? 6u : 2u);
  for (size_t i = 0; i < isp.count; ++i) EXPECT_EQ(isp.values[i], i < (oc25 ? 4u : 2u) ? 0xFFFFu : 0u) << i;
  // No bin/skip switch of its own.
  EXPECT_EQ(d.SetBinSkipMode(1), HRESULT(0x80004001));
  // Opening, reading the version and the refused bin/skip call have written nothing to the camera
  // up to here.
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // A different chip word at 0xFF00 makes the open fail with 0x8007001F, the HRESULT of
  // ERROR_GEN_FAILURE, again without a single write.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x174A, 0xFF00), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(IoLineIspDriverTest, StartsAtEveryIndexAndDepthWithTheProcessorSetUpBeforeTheDoneWord) {
  // Each pass opens the camera anew and unplugs it at the end, so the checks that count from 0 see
  // the writes of one start only.
  for (uint8_t resolution = 0; resolution < Sensor541().resolutions; ++resolution) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != RAW8;
      const Size s = GetParam().sizes[resolution];
      COcIoLine& d = OpenRecord();
      d.m_skip = 0;  // the selection is never read: the reduced indices skip
      Started(d, resolution, format);
      const auto writes = Writes(0);
      // 0x0200 carries the depth: 0 for RAW8, 1 for RAW12.
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(ValuesOf(0, 0xF200), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xFA00), Values{1});
      // The Bayer code 4 from kCodesIoLineIsp.
      EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});
      EXPECT_EQ(ValuesOf(0, 0xF600), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      // The value checks above prove that 0xF200 and 0xEE00 were written, so these comparisons are
      // about order alone: 0xEC32 before the processor, and the processor's codes before the done
      // word.
      EXPECT_LT(FirstWrite(writes, 0xEC32), FirstWrite(writes, 0xF200));
      EXPECT_LT(FirstWrite(writes, 0xF600), FirstWrite(writes, 0xEE00));
      // The read-out list's first word: the skipping mode whatever the selection.
      EXPECT_EQ(Sensor(0x023C), PairsOf(ReadoutModeListIsp541a(TheRow(), resolution))[0][1] & 0xFF);
      // Page 4 0x3C once: from the read-out list on Oc08 and Oc25, from table C on Oc31.
      const bool pair_in_list = GetParam().row != &kOc31;
      // A single value shows that the word is not sent twice. The lists of Oc08 and Oc25 set 0x19
      // at index 0 and 0x11 at the reduced ones; Oc31 gets 0x19 from table C at each index.
      EXPECT_EQ(SensorValues(0, 0x043C), Values{pair_in_list && resolution != 0 ? 0x11u : 0x19u});
      const bool halved = resolution == 2;  // the camera halves index 2 once more
      // Index 2 of Oc25 is 1024 x 750, written as 512 and 1500. These are the same numbers that
      // index 1 writes for 2048 x 1500.
      EXPECT_EQ(Reg(0x0800), halved ? s.width / 2 : s.width / 4);
      EXPECT_EQ(Reg(0x0900), halved ? s.height * 2 : s.height);
      EXPECT_EQ(d.window_width(), s.width);
      const uint32_t base = BaseLine541a(Sensor541(), GetParam().usb3, resolution, deep);
      // A start runs at full bandwidth, hence the 100.
      EXPECT_EQ(d.line_length(), LineLengthFor(base, 100));
      EXPECT_EQ(d.min_frame(), MinFrame541a(Sensor541(), resolution, resolution != 0, s.height));
      if (!halved) {  // the simulated camera sends what 0x0800 / 0x0900 say, not halved
        const std::vector<PlbFrame> frames = ReadFrames(d, 2, s.width, s.height, deep ? 2 : 1, buffer_, 68);
        // Needs both frames before the fields of the second are compared with the first.
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
        EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
        EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      }
      const size_t stop = cam->trace().Mark();
      d.StopCamera();
      // Stopping is one sensor word, register 0x00 of page 2 set to 1.
      EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// A refused processor write ends the start with its failure, and 0xEE00 is never written.
TEST_P(IoLineIspDriverTest, ARefusedProcessorSetUpFailsTheStartWithoutTheDoneWord) {
  COcIoLine& d = OpenRecord();
  stream_ = Stream();
  // A first, undisturbed start serves to count the requests up to the write of 0xF400. The second
  // start has to issue the same requests in the same order, or the refusal would hit another
  // write.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t before = 0;
  for (const camsim::Op& op : cam->trace().Since(mark)) {
    if (op.kind == OpKind::kRegisterWrite && op.address == 0xF400) break;
    before += op.kind == OpKind::kVendorRequest;
  }
  d.StopCamera();
  camsim::Faults faults;
  // The limit is one below the count, so that the last request counted is the first to be refused.
  faults.stall_after = uint32_t(before - 1);
  faults.stall_next = 2;  // the request and its one retry
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  // The mark was set again after the first start, whose own 0xEE00 write would otherwise appear
  // here.
  EXPECT_EQ(ValuesOf(mark, 0xF200), Values{1});
  EXPECT_TRUE(ValuesOf(mark, 0xF600).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
}

TEST_P(IoLineIspDriverTest, BandwidthAndThePreciseBound) {
  COcIoLine& d = StartedAt(0, RAW8);
  const uint32_t min_frame = d.min_frame();
  // The bound is in tenths of a frame per second. For Oc08 on USB 3 it is 742500000 / (2208 x
  // 532), rounded down to 632, or 63.2 frames per second.
  EXPECT_EQ(d.GetMaxFrameRate(), 742500000u / (min_frame * d.line_length()));
  if (GetParam().row == &kOc08 && GetParam().usb3) {
    EXPECT_EQ(d.line_length(), 532u);
    EXPECT_EQ(d.GetMaxFrameRate(), 632u);
  }
  ASSERT_EQ(d.SetPrecise(100), S_OK);  // exposures are written once a frame rate is set
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  // Half the bandwidth changes the line length, and the driver writes the exposure again with it,
  // which the 0xEC05 check shows.
  EXPECT_EQ(d.line_length(), LineLengthFor(BaseLine541a(Sensor541(), GetParam().usb3, 0, false), 50));
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  // A stored precise value above the bound: Oc31 takes the bound's frame period and
  // length, the others the stored value's.
  const uint32_t bound = d.GetMaxFrameRate();
  // Set directly, past SetPrecise, so that a value above the bound is in place when the exposure
  // is computed.
  d.m_precise = bound + 100;
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const bool clamps = GetParam().row == &kOc31;
  const ExposureResult want = Exposure541a(Sensor541(), InputsOf(d, 10000, clamps ? bound : bound + 100));
  EXPECT_EQ(FrameLines(), want.frame_length);
  EXPECT_EQ(Engine(0xEC35, 0xEC36), want.loop_period);
  // Makes sure that the clamped and the unclamped value give different periods; if they were
  // equal, the checks above would pass with either behaviour.
  EXPECT_NE(want.loop_period, Exposure541a(Sensor541(), InputsOf(d, 10000, clamps ? bound + 100 : bound)).loop_period);
  // The clamp works on the value used for the computation, and the stored one stays as it was.
  EXPECT_EQ(d.m_precise, bound + 100);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  // Gain 200 is code 60 in the sensor's own register; the sequencer register in the trigger test
  // holds the same code plus one.
  EXPECT_EQ(SensorValues(mark, 0x0714), Values{60});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(IoLineIspDriverTest, RegionsCountFromTheLeftAndTheCameraCrops) {
  COcIoLine& d = StartedAt(0, RAW8);
  const Size full = GetParam().sizes[0];
  // The rectangle is left, top, right, bottom: columns 64 to 1088 are 1024 wide, which gives 1024
  // / 4 = 256 and a crop of 64 / 4 + 2 = 18.
  d.WriteRoiRegisters(d.AlignRoi({64, 0, 1088, 1024}));
  EXPECT_EQ(Reg(0x0A00), 18u);
  EXPECT_EQ(Reg(0x0800), 256u);
  // The sensor's start column stays 0 and its width stays the fixed one although the region begins
  // at 64, so the horizontal crop is left to the camera.
  EXPECT_EQ(Sensor(0x0320), 0u);
  EXPECT_EQ(Sensor(0x0321), 0u);
  const uint16_t fixed = TheRow().window.fixed_width;
  EXPECT_EQ(Sensor(0x0324) | Sensor(0x0325) << 8, fixed);
  EXPECT_EQ(ReadFrames(d, 1, 1024, 1024, 1, buffer_, 68).size(), 1u);
  // An empty rectangle brings back the full frame, with the crop offset at its base value of 2.
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0x0800), full.width / 4);
  EXPECT_EQ(Reg(0x0A00), 2u);
  // Oc08 has no index 2 to switch to.
  if (Sensor541().resolutions == 3) {
    ASSERT_EQ(d.SwitchStill(2, 0, 0), S_OK);
    // 512 x 500 at (32, 16), the same window as in the arithmetic test, now sent through the
    // driver: the start row is 32 plus 34 on Oc25 and plus 46 on Oc31.
    d.WriteRoiRegisters({32, 16, 544, 516});
    EXPECT_EQ(Reg(0x0800), 256u);
    EXPECT_EQ(Reg(0x0900), 1000u);
    EXPECT_EQ(Reg(0x0A00), 18u);
    EXPECT_EQ(Reg(0x0B00), GetParam().row == &kOc25 ? 66u : 78u);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(IoLineIspDriverTest, StillSwitchReappliesTheExposureAndSwitchesTheProcessor) {
  COcIoLine& d = StartedAt(0, RAW8);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  // Read once before the switches, so each case is measured against the exposure as it was set.
  const uint32_t t = d.PlbGetExpoTime();
  const struct {
    uint8_t to, still, raw;
    // The processor goes off only for a still that is also raw; the third case has raw set without
    // still and keeps it on.
    uint32_t enable;
  } cases[] = {{1, 1, 1, 0}, {1, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "to " << int(c.to) << " still " << int(c.still) << " raw " << int(c.raw));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(c.to, c.still, c.raw), S_OK);
    EXPECT_EQ(d.index(), c.to);
    EXPECT_EQ(ValuesOf(mark, 0xF200), Values{c.enable});
    // Page 2 register 0x00 goes to 1, the word that also stops the camera, and then back to 0, so
    // the switch happens with the sensor halted.
    EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));
    EXPECT_EQ(Reg(0x0800), GetParam().sizes[c.to].width / 4);
    // Not rescaled by the index.
    EXPECT_EQ(Engine(0xEC05, 0xEC06), Exposure541a(Sensor541(), InputsOf(d, t, d.m_precise)).ticks);
    // At least one of 0xB200 and 0xEC05 must have been written since the mark.
    EXPECT_FALSE(ValuesOf(mark, 0xB200).empty() && ValuesOf(mark, 0xEC05).empty());
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(IoLineIspDriverTest, SoftwareAndExternalTriggerWithCountsAndTheSequencer) {
  COcIoLine& d = StartedAt(0, RAW8);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  // The new mode is stored first and SetTriggerMode is then given the mode being left, here 0. The
  // later calls follow the same order.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});
  // The software source needs a pulse after the count, written as 0, 1, 0.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  const Size s = GetParam().sizes[0];
  EXPECT_EQ(ReadFrames(d, 1, s.width, s.height, 1, buffer_, 68).size(), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(2, 10000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(2, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{1});
  // The exposure and the gain call each select step 2 before writing their value, so the selection
  // appears twice.
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{2, 2}));
  // Gain 200 is code 60, and the step register holds code + 1.
  EXPECT_EQ(Reg(0xEC43), 61u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  // Leaving the sequencer applies the ordinary exposure again.
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  // External trigger with the mixed flag: 0xEC29 from it, the stream resumed.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xB200).back(), 0u);
  d.m_trigger_mode = 0;
  d.SetTriggerMode(2);
  // Back in mode 0, having left mode 2, the camera has to deliver frames again without a trigger.
  EXPECT_EQ(ReadFrames(d, 1, s.width, s.height, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(IoLineIspDriverTest, TheIoLinesRunOnTheFiftyTickClock) {
  COcIoLine& d = StartedAt(0, RAW8);
  // 50 is in ticks per microsecond, the clock factor that the open test reads from the driver.
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 50);
}

// The record's name becomes the end of the test name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, IoLineIspDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
