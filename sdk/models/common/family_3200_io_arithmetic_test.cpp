// The 3200 x 2200 arithmetic of the boards with the I/O block against the camera's
// numbers: start-up table, line length by bandwidth, frame-rate bounds, exposure on both
// boards (32 and 48-bit ticks, the later board's long line), gain, mode and trigger
// tables, the output window of both boards and the region rule.
#include <gtest/gtest.h>

#include <set>

#include "models/common/family_1600_first.h"
#include "models/common/family_3200_io.h"
#include "models/common/group_c_bodies.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
constexpr auto S = ostrel::testing::SensorRow;

TEST(Sensor3200Arithmetic, StartupTableOnBothBoards) {
  const std::span<const Write3200> writes = StartupWrites3200();
  ASSERT_EQ(writes.size(), 152u);
  EXPECT_EQ(writes[0].page_address, 0x0400);
  EXPECT_EQ(writes[0].data, 0x05);
  EXPECT_EQ(writes[1].page_address, 0x1703);
  EXPECT_EQ(writes[1].data, 0x0F);
  EXPECT_EQ(writes[2].page_address, 0x0205);
  EXPECT_EQ(writes[2].data, 0x55);
  // Collects the full 16-bit page and address of each write. insert() reports false in second when
  // the register is already there, so a register listed twice in the table fails the check in the
  // loop.
  std::set<uint16_t> seen;
  for (const Write3200& w : writes) {
    // The high byte is the page and the low byte the address in it, so 0x1703 is page 0x17,
    // address 0x03. The register list below compares the two apart.
    const uint8_t page = uint8_t(w.page_address >> 8), a = uint8_t(w.page_address);
    EXPECT_GE(page, 0x02);
    EXPECT_LE(page, 0x19);
    EXPECT_TRUE(seen.insert(w.page_address).second) << std::hex << w.page_address;
    // None of the registers the operations set later.
    const bool reserved = page == 0x03 ||
                          (page == 0x02 && (a == 0x00 || a == 0x0C || a == 0x34 || a == 0x3C || a == 0xDC ||
                                            a == 0xE2 || a == 0xE3 || (a >= 0xD4 && a <= 0xD9))) ||
                          (page == 0x04 && (a == 0x04 || a == 0x20 || a == 0x21 || a == 0x24 || a == 0x25 ||
                                            a == 0x26 || a == 0x30 || (a >= 0x40 && a <= 0x42))) ||
                          (page == 0x06 && (a == 0x00 || a == 0x3C || a == 0x44 || a == 0x45)) ||
                          (page == 0x07 && (a == 0x02 || a == 0x10 || a == 0x14 || a == 0x15 || a == 0x20 ||
                                            a == 0x40 || a == 0x98 || a == 0xC0 || a == 0xC1));
    // A register that start, exposure, gain or trigger calls write belongs to them alone. If the
    // table held one as well, two places would set it and the value would depend on which ran
    // last.
    EXPECT_FALSE(reserved) << std::hex << w.page_address;
  }
  // The list form of the 152 writes gains one closing pause row, hence 153. The later board puts
  // one more pause in front, hence 154, and from its second row on it must match the first board's
  // list row by row.
  const Rows first = RowsOf(StartupTable3200(false));
  ASSERT_EQ(first.size(), 153u);
  EXPECT_EQ(first.front(), S(0x0400, 0x05));
  EXPECT_EQ(first.back(), (std::pair<uint16_t, uint16_t>{0xFFFF, 5}));
  const Rows later = RowsOf(StartupTable3200(true));
  ASSERT_EQ(later.size(), 154u);
  EXPECT_EQ(later.front(), (std::pair<uint16_t, uint16_t>{0xFFFF, 10}));  // the later board's pause first
  EXPECT_EQ(Rows(later.begin() + 1, later.end()), first);
}

// Depth doubles the base in the cases here, 640 to 1280 or 6580 to 13160, but not on USB 3 in mode
// 1, where 480 becomes 632. That pair needs its own number and cannot be derived.
TEST(Sensor3200Arithmetic, LineLengthByModeLinkDepthAndBandwidth) {
  struct Case {
    uint8_t mode;
    bool usb3, deep;
    uint8_t percent;
    bool first;
    uint32_t base, line;
  };
  for (const Case& c : {Case{0, true, false, 100, true, 640, 640}, Case{0, true, false, 33, true, 640, 1940},
                        Case{0, true, true, 100, false, 1280, 1280}, Case{1, true, false, 100, true, 480, 480},
                        Case{1, true, true, 50, false, 632, 1264}, Case{0, false, false, 100, true, 6580, 6580},
                        Case{0, false, true, 100, true, 13160, 13160}, Case{1, false, true, 100, false, 7136, 7136},
                        Case{0, false, false, 1, true, 6580, 0xFFFE},  // 658000 held at 0xFFFE
                        Case{0, true, false, 0, true, 640, 64000}}) {  // 0 % counts as 1 %: no division by zero
    SCOPED_TRACE(::testing::Message() << int(c.mode) << " " << c.usb3 << c.deep << " " << int(c.percent));
    EXPECT_EQ(LineLengthBase3200(c.mode, c.usb3, c.deep), c.base);
    // The line is worked out from the expected base, not from the result above, so a wrong base
    // does not hide or cause a second failure. At 33 % the line is 640 x 100 / 33 = 1939.4, sent
    // as 1940; at 50 % 632 becomes 1264.
    EXPECT_EQ(LineLength3200(c.base, c.percent, c.first), c.line);
  }
  EXPECT_EQ(LineLength3200(0, 100, true), 2u);  // the first board never sends 0
  EXPECT_EQ(LineLength3200(0, 100, false), 0u);
  EXPECT_EQ(LineLength3200(20000, 100, false), 20000u);  // the later board's long line
}

TEST(Sensor3200Arithmetic, FrameRateBounds) {
  struct Case {
    Timing3200 t;
    uint32_t max, min;
  };
  // Rates are in tenths of a frame per second: 742500000 / (640 x 2256) = 514.25 gives 514, and
  // 742500000 / (1940 x 1156) = 331.08 gives 331. A zero line length or minimum frame must answer
  // 0 instead of being divided by. The lower bound hangs on loop_trigger alone: 0 with it, 1
  // without.
  const Case cases[] = {
      {{.line_length = 640, .line_length_base = 640, .frame_min = 2256, .window_height = 2200}, 514, 1},
      {{.line_length = 640, .line_length_base = 640, .frame_min = 2256, .window_height = 2200, .loop_trigger = true},
       504, 0},
      {{.line_length = 1940, .line_length_base = 640, .frame_min = 1156, .window_height = 1100}, 331, 1},
      {{.line_length = 0, .line_length_base = 0, .frame_min = 2256, .window_height = 2200}, 0, 1},  // no line yet
      {{.line_length = 0, .line_length_base = 640, .frame_min = 2256, .window_height = 2200, .loop_trigger = true},
       0, 0},
      {{.line_length = 640, .line_length_base = 640, .frame_min = 0, .window_height = 2200}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t.line_length << " " << c.t.frame_min << " " << c.t.loop_trigger);
    EXPECT_EQ(PreciseMax3200(c.t), c.max);
    EXPECT_EQ(PreciseMin3200(c.t), c.min);
  }
}

TEST(Sensor3200Arithmetic, FirstBoardExposureList) {
  // 1000 us on 640 periods at a frame rate asking fewer lines than the minimum.
  const Exposure3200 x =
      ExposureOf3200(1000, {.line_length = 640, .frame_min = 2256, .window_height = 2200, .precise = 10000});
  // The line count fits the shortened ticks, not the full time: 1000 x 50 - 250 = 49750 ticks are
  // 995 us, and 995 x 74.25 / 640 = 115.4 gives 115. The whole 1000 us would give 116.
  EXPECT_EQ(x.lines, 115u);
  EXPECT_EQ(x.frame, 2256u);
  // The shutter is the part of the frame before the exposure, 2256 - 115 = 2141. In the list it is
  // 0x085D, sent low byte first as 0x5D and 0x08; the frame of 2256 goes out the same way as 0xD0
  // and 0x08.
  EXPECT_EQ(x.shutter, 2141u);
  EXPECT_EQ(x.ticks, 49750u);
  EXPECT_EQ(x.readout, 974006u);  // 640 x 50 x 2260 / 74.25
  // Rows compare in order, so moving one fails too. The shutter and frame bytes must stay between
  // the two 0x0234 rows, and the camera words follow after the closing one. The readout 974006 is
  // 0x000EDCB6, split over 0xEC0C and 0xEC25.
  EXPECT_EQ(RowsOf(x.list, 0x02BA),
            (Rows{S(0x0234, 1), S(0x0440, 0x5D), S(0x0441, 0x08), S(0x0442, 0x00), S(0x02D4, 0xD0), S(0x02D5, 0x08),
                  S(0x02D6, 0x00), S(0x0234, 0), {0xEC06, 0}, {0xEC10, 0xC256}, {0xEC26, 250}, {0xEC0C, 0x000E},
                  {0xEC25, 0xDCB6}}));
}

TEST(Sensor3200Arithmetic, ExposureCases) {
  const Timing3200 first{.line_length = 640, .frame_min = 2256, .window_height = 2200, .precise = 100};
  // A copy that differs in one flag, so the wider ticks, the long line and the extra rows can come
  // from nothing but the later board.
  Timing3200 later = first;
  later.later = true;
  struct Case {
    const char* what;
    uint32_t time_us;
    Timing3200 t;
    uint32_t line, lines, frame, shutter;
    uint64_t ticks;
  };
  // An exposure that does not fit stretches the frame to its lines plus 16 and leaves the shutter
  // at 16: 232031 + 16 = 232047. In the saturated case only the ticks and the frame are held at
  // their limits; the 464062499 lines still come from the full time.
  const Case cases[] = {
      // 742500000 / (640 x 100) = 11601 lines at 10 fps.
      {"frame from the rate", 10000, first, 640, 1160, 11601, 10441, 499750},
      {"longer than the frame", 2000000, first, 640, 232031, 232047, 16, 99999750},
      {"precise 0: the minimum frame", 1000, {.line_length = 640, .frame_min = 2256, .window_height = 2200}, 640,
       115, 2256, 2141, 49750},
      {"line length 0: one line", 1000, {.frame_min = 2256, .window_height = 2200, .precise = 100}, 0, 1, 2256, 2255,
       49750},
      // First-board ticks at 32 bits saturate instead of wrapping above 85.9 s.
      {"saturated ticks", 4000000000u, first, 640, 464062499, 0xFFFFFF, 16, 0xFFFFFFFFu},
      {"100 s on the later board: its line", 100000000, later, 640, 11601562, 11601578, 16, 4999999750ull},
      {"above 100 s: the long line", 100000001, later, 20000, 371250, 371266, 16, 4999999800ull},
      {"an hour at 48 bits", 3600000000u, later, 20000, 13365000, 13365016, 16, 179999999750ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exposure3200 x = ExposureOf3200(c.time_us, c.t);
    EXPECT_EQ(x.line, c.line);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.ticks, c.ticks);
    // The four extra rows of the later board are 0xEC05, 0xEC24, 0xEC35 and 0xEC36.
    EXPECT_EQ(x.list.triples().size(), c.t.later ? 17u : 13u);
  }
  // The later board's extra words: bits 47-32 of ticks and readout, and the frame period.
  const Exposure3200 hour = ExposureOf3200(3600000000u, later);
  const Rows rows = RowsOf(hour.list);
  // Skips the eight sensor rows, which have the same layout on both boards. The ticks 179999999750
  // are 0x29E8D60706, cut into the words 0x0029, 0xE8D6 and 0x0706.
  EXPECT_EQ(Rows(rows.begin() + 8, rows.end()),
            (Rows{{0xEC05, 0x0029},
                  {0xEC06, 0xE8D6},
                  {0xEC10, 0x0706},
                  {0xEC26, 250},
                  {0xEC24, 0},
                  {0xEC0C, uint16_t(hour.readout >> 16)},
                  {0xEC25, uint16_t(hour.readout)},
                  {0xEC35, 0x004C},     // 100000 us x 50 = 5,000,000 ticks
                  {0xEC36, 0x4B40}}));
  // The readout counts 2260 lines here as in the 1000 us case, though this frame is 13365016 lines
  // long: it follows the line length, not the exposure. It fits 32 bits, so 0xEC24 stays 0.
  EXPECT_EQ(hour.readout, 30437710u);  // 20000 x 50 x 2260 / 74.25
  // With no frame rate known there is no period to work out, and the answer must be 0 rather than
  // a division by zero.
  EXPECT_EQ(ExposureOf3200(1000, {.line_length = 640, .frame_min = 2256, .later = true}).period, 0u);  // precise 0
}

TEST(Sensor3200Arithmetic, GainModeAndTriggerTables) {
  EXPECT_EQ(RowsOf(GainList1600(100)), (Rows{S(0x0234, 1), S(0x0714, 0), S(0x0715, 0), S(0x0234, 0)}));
  // Ten times the gain of the row above is 20 dB, and the expected code is 200, or 0xC8, with the
  // low byte first.
  EXPECT_EQ(RowsOf(GainList1600(1000)), (Rows{S(0x0234, 1), S(0x0714, 0xC8), S(0x0715, 0), S(0x0234, 0)}));
  // The second argument adds the camera's own mode register as a last row, after the sensor rows
  // are closed. Without it, as in the next check, the list ends on the 0x0234 row.
  EXPECT_EQ(RowsOf(ModeList3200(1, true)),
            (Rows{S(0x0234, 1), S(0x023C, 0x11), S(0x02E2, 0x0E), S(0x02E3, 0x0A), S(0x0234, 0), {0x0400, 1}}));
  EXPECT_EQ(RowsOf(ModeList3200(0, false)),
            (Rows{S(0x0234, 1), S(0x023C, 0x00), S(0x02E2, 0x0C), S(0x02E3, 0x08), S(0x0234, 0)}));
  EXPECT_EQ(RowsOf(SensorTriggerList3200(1, false)), (Rows{S(0x0200, 1), S(0x020C, 1), S(0x0234, 1), S(0x0600, 1),
                                                           S(0x0430, 0x33), S(0x0234, 0), S(0x0200, 0)}));
  // The mode goes into 0x0600 on both boards. The later board takes another value in 0x0430 and
  // ends the list with a pause.
  EXPECT_EQ(RowsOf(SensorTriggerList3200(0, true)), (Rows{S(0x0200, 1), S(0x020C, 1), S(0x0234, 1), S(0x0600, 0),
                                                          S(0x0430, 0x39), S(0x0234, 0), S(0x0200, 0), {0xFFFF, 10}}));
}

TEST(Sensor3200Arithmetic, OutputWindowOfTheFirstBoard) {
  const cooled_c::Window3200Board first{.crop_y = 20, .bin_x = 2, .bin_y = 16};
  const Rows full = RowsOf(cooled_c::Window3200List(0, 3200, 2200, 0, 0, first));
  // Only the four camera rows at the end are compared; the sensor rows before them are left out.
  // The width goes out in units of four pixels, 3200 / 4 = 800, and the top is crop_y, 20.
  EXPECT_EQ(Rows(full.end() - 4, full.end()), (Rows{{0x0800, 800}, {0x0900, 2200}, {0x0A00, 2}, {0x0B00, 20}}));
  // In the binned mode the camera does the cropping: the offsets are 400 / 4 + 2 = 102 and 200 +
  // 16 = 216, from bin_x and bin_y.
  EXPECT_EQ(RowsOf(cooled_c::Window3200List(1, 1584, 1100, 400, 200, first)),
            (Rows{S(0x0304, 0), S(0x0305, 0), {0x0800, 396}, {0x0900, 1100}, {0x0A00, 102}, {0x0B00, 216}}));
}

TEST(Sensor3200Arithmetic, RegionRule) {
  struct Case {
    RoiRect in;
    uint32_t w, h;
    RoiRect out;
  };
  // The top left corner goes down to steps of 16 and 4, then the size grows to at least 256 x 32.
  // From 10, 10 the corner becomes 0, 8 and the region ends at 256, 40. At the far edge the growth
  // has to go the other way: 3200 - 256 = 2944 and 2200 - 32 = 2168.
  for (const Case& c : {Case{{10, 10, 20, 20}, 3200, 2200, {0, 8, 256, 40}},
                        Case{{0, 0, 0, 0}, 3200, 2200, {0, 0, 3200, 2200}},
                        Case{{0, 0, 0, 0}, 1584, 1100, {0, 0, 1584, 1100}},
                        Case{{3100, 2190, 3200, 2200}, 3200, 2200, {2944, 2168, 3200, 2200}},  // grown to the left, up
                        Case{{17, 5, 801, 603}, 3200, 2200, {16, 4, 816, 604}}}) {
    EXPECT_EQ(AlignRoi3200(c.in, c.w, c.h), c.out) << c.in.left << "," << c.in.top;
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_b
