// The 1600 x 1100 first-board arithmetic against the camera's numbers: start-up table,
// frame ring and line packing, line length by bandwidth, frame-rate bounds, exposure,
// gain, region and window.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "models/common/family_1600_first.h"
#include "models/frame/gain_codes.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
// The register number given to S holds the page in its high byte and the address in its low byte:
// 0x1703 is page 0x17, address 0x03.
constexpr auto S = ostrel::testing::SensorRow;

TEST(Sensor1600Arithmetic, StartupTableByAddressThenPageWithThePauseLast) {
  const std::vector<HwTriple>& t = StartupTable1600().triples();
  // 164 sensor writes and the closing pause, which is marked by 0xFFFF in both target and
  // register.
  ASSERT_EQ(t.size(), 165u);
  EXPECT_EQ(t.back().target, 0xFFFF);
  EXPECT_EQ(t.back().reg, 0xFFFF);
  EXPECT_EQ(t.back().value, 5u);
  const Rows rows = RowsOf(StartupTable1600());
  EXPECT_EQ(Rows(rows.begin(), rows.begin() + 5),
            (Rows{S(0x0400, 0x05), S(0x1703, 0x0F), S(0x0205, 0x55), S(0x1106, 0xF1), S(0x0808, 0x4A)}));
  EXPECT_EQ(Rows(rows.end() - 4, rows.end() - 1), (Rows{S(0x10F5, 0x00), S(0x13F6, 0x00), S(0x13F8, 0xFB)}));
  std::map<uint16_t, int> per_page;
  uint32_t previous = 0;
  for (size_t i = 0; i < 164; ++i) {
    ASSERT_EQ(t[i].target, 0x02BA) << i;
    const uint16_t page = uint16_t(t[i].reg - 0x1000);
    const uint16_t address = uint16_t(t[i].value >> 8);
    ++per_page[page];
    // S(0x1703) gives 0x0317, between 0x0004 for S(0x0400) and 0x0502 for S(0x0205). The strict
    // comparison below also rules out a register written twice.
    const uint32_t key = uint32_t(address) << 8 | page;  // address first, then page
    EXPECT_GT(key, previous) << i;
    previous = key;
    // None of the registers the operations set.
    const bool reserved = page == 0x03 || (page == 0x02 && (address == 0x00 || address == 0x0C || address == 0x34 ||
                                                            (address >= 0xD4 && address <= 0xD9))) ||
                          (page == 0x04 && (address == 0x30 || (address >= 0x40 && address <= 0x42))) ||
                          (page == 0x06 && address == 0x00) ||
                          (page == 0x07 && (address == 0x10 || address == 0x14 || address == 0x15));
    // These registers belong to the lists checked further down, such as the window on page 0x03,
    // the line and frame length at 0x02D4 to 0x02D9 and the shutter at 0x0440 to 0x0442.
    EXPECT_FALSE(reserved) << std::hex << page << ":" << address;
  }
  // The counts add up to the 164 sensor writes, so a row moved to another page shows here even if
  // the order still holds.
  EXPECT_EQ(per_page, (std::map<uint16_t, int>{{0x02, 10}, {0x04, 1},  {0x05, 8},  {0x06, 5},  {0x07, 8},
                                               {0x08, 20}, {0x10, 16}, {0x11, 11}, {0x12, 10}, {0x13, 10},
                                               {0x14, 10}, {0x16, 20}, {0x17, 6},  {0x18, 16}, {0x19, 13}}));
}

TEST(Sensor1600Arithmetic, FrameRingAndLinePacking) {
  struct Case {
    bool deep, realtime;
    uint16_t frames;
    // A slot is one frame plus 4096 bytes: 1600 * 1100 + 4096 = 1764096 at 8 bits, and twice the
    // pixel bytes when deep. The ring keeps one slot fewer than 512000000 bytes hold: 290 - 1 =
    // 289, and 145 - 1 = 144.
    uint32_t slot;
    uint16_t word, rows;
  };
  for (const Case& c : {Case{false, false, 289, 1764096, 0x2401, 2200}, Case{true, false, 144, 3524096, 0x0803, 4400},
                        Case{false, true, 289, 1764096, 0x2401, 2200}}) {
    const Ring1600 ring = ConfigDdrFrames1600(1600, 1100, c.deep, c.realtime);
    EXPECT_EQ(ring.frames, c.frames);
    const uint32_t total = uint32_t(c.frames) * c.slot;
    // Real-time mode writes 0 to 0xB600, while ring.frames and the total still count 289 slots.
    // The slot 1764096 is 0x1AEB00, so 0xB800 takes 0xEB00 and 0xBA00 takes 0x001A.
    EXPECT_EQ(RowsOf(ring.ring), (Rows{{0xB600, c.realtime ? 0 : c.frames},
                                       {0xB800, uint16_t(c.slot & 0xFFF8)},
                                       {0xBA00, uint16_t(c.slot >> 16)},
                                       {0xBC00, uint16_t(total)},
                                       {0xBE00, uint16_t(total >> 16)}}));
    EXPECT_EQ(ring.packing_word, c.word);
    EXPECT_EQ(ring.packing_rows, c.rows);
  }
  // A small window: 256 x 32 at 8 bits fits far more frames than the register keeps.
  const Ring1600 small = ConfigDdrFrames1600(256, 32, false, false);
  // A slot is 12288 bytes here: 41666 fit and 41665 are kept.
  EXPECT_EQ(small.frames, uint16_t(512000000 / (256 * 32 + 4096) - 1));
}

TEST(Sensor1600Arithmetic, LineLengthByBandwidth) {
  struct Case {
    uint8_t percent;
    bool usb3, deep;
    uint32_t line;
  };
  // The length is a base times 100 / percent. The base is 640 on USB 3 at both depths, and on USB
  // 2 it is 3320 at 8 bits and 6640 when deep. Deep USB 2 at 1 percent would come to 664000 and is
  // held at 0xFFFE, the largest even 16-bit value.
  for (const Case& c : {Case{100, true, false, 640}, Case{100, true, true, 640}, Case{100, false, false, 3320},
                        Case{50, false, true, 13280}, Case{1, false, true, 0xFFFE}, Case{1, true, false, 64000},
                        Case{3, true, false, 21334},   // 21333 made even
                        Case{0, true, false, 64000}}) {  // 0 as 1: no division by zero
    EXPECT_EQ(LineLength1600(c.percent, c.usb3, c.deep), c.line) << int(c.percent) << " " << c.usb3 << c.deep;
  }
  EXPECT_EQ(RowsOf(LineLengthList1600(0x1234)),
            (Rows{S(0x0234, 1), S(0x02D8, 0x34), S(0x02D9, 0x12), S(0x0234, 0)}));
}

TEST(Sensor1600Arithmetic, FrameRateBounds) {
  struct Case {
    Timing1600 t;
    // Both bounds are in tenths of a frame per second: 74037100 / (640 * 1176) is 98.37 frames,
    // hence 983. A zero line length or frame length gives a maximum of 0 instead of a division by
    // zero.
    uint32_t max, min;
  };
  const Case cases[] = {
      {{.line_length = 640, .frame_min = 1176, .window_height = 1100}, 983, 1},
      {{.line_length = 640, .frame_min = 1176, .window_height = 1100, .trigger = true}, 963, 0},
      {{.line_length = 0, .frame_min = 1176, .window_height = 1100}, 0, 1},  // no line length yet
      {{.line_length = 0, .frame_min = 1176, .window_height = 1100, .trigger = true}, 0, 0},
      {{.line_length = 640, .frame_min = 0, .window_height = 1100}, 0, 1},
      {{.line_length = 6, .frame_min = 1, .window_height = 0}, 123395166, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t.line_length << " " << c.t.frame_min << " " << c.t.trigger);
    EXPECT_EQ(PreciseMax1600(c.t), c.max);
    EXPECT_EQ(PreciseMin1600(c.t), c.min);
  }
}

TEST(Sensor1600Arithmetic, ExposureToShutterFrameLengthAndTicks) {
  // A precise value of 100 asks for 10.0 frames per second, so a frame is 74037100 / (640 * 10) =
  // 11568 lines.
  const Timing1600 base{.line_length = 640, .frame_min = 1172, .window_height = 1100, .precise = 100};
  struct Case {
    uint32_t time_us;
    Timing1600 t;
    // 10000 us cover 1156 lines, and the shutter is the frame less those lines: 11568 - 1156 =
    // 10412. An exposure longer than the frame stretches it to the lines plus 12. The ticks drop 5
    // us and then count 50 per microsecond.
    uint32_t lines, frame, shutter, ticks;
  };
  const Case cases[] = {
      {10000, base, 1156, 11568, 10412, 9995 * 50},
      // Longer than the frame: the frame grows to the exposure.
      {2000000, base, 231365, 231377, 12, 1999995 * 50},
      // Precise 0: the minimum frame length; line length 0 counts one line.
      {10000, {.line_length = 640, .frame_min = 1172, .window_height = 1100, .precise = 0}, 1156, 1172, 16, 499750},
      {10000, {.line_length = 0, .frame_min = 1172, .window_height = 1100, .precise = 100}, 1, 1172, 1171, 499750},
      // 100 s: the 32-bit tick count saturates instead of wrapping to a short exposure.
      {100000000, base, 11568296, 11568308, 12, 0xFFFFFFFF},
      {4, base, 1, 11568, 11567, 0},  // below the 5 us offset: no negative time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.time_us << " L " << c.t.line_length << " P " << c.t.precise);
    const Exposure1600 x = ExposureOf1600(c.time_us, c.t);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.ticks, c.ticks);
    const Rows rows = RowsOf(x.list);
    ASSERT_EQ(rows.size(), 21u);
    // Shutter and frame length go out as three bytes each, lowest first: 10412 is 0x28AC, sent as
    // 0xAC, 0x28, 0x00.
    EXPECT_EQ(Rows(rows.begin(), rows.begin() + 8),
              (Rows{S(0x0234, 1), S(0x0440, uint8_t(c.shutter)), S(0x0441, uint8_t(c.shutter >> 8)),
                    S(0x0442, uint8_t(c.shutter >> 16)), S(0x02D4, uint8_t(c.frame)), S(0x02D5, uint8_t(c.frame >> 8)),
                    S(0x02D6, uint8_t(c.frame >> 16)), S(0x0234, 0)}));
    std::vector<uint16_t> regs;
    for (size_t i = 8; i < rows.size(); ++i) regs.push_back(rows[i].first);
    EXPECT_EQ(regs, (std::vector<uint16_t>{0xEC05, 0xEC06, 0xEC26, 0xEC24, 0xEC25, 0xEC35, 0xEC36, 0xEC30, 0xEC31,
                                           0xEC1C, 0xEC1D, 0xEC20, 0xEC20}));
    EXPECT_EQ(rows[8].second, uint16_t(c.ticks >> 16));
    EXPECT_EQ(rows[9].second, uint16_t(c.ticks));
    EXPECT_EQ(rows[10].second, 250);
    EXPECT_EQ(rows[19].second, 0);
    EXPECT_EQ(rows[20].second, 0);
  }
  // The readout wait and frame period in I/O ticks, and the start offset in video mode
  // only.
  const Exposure1600 video = ExposureOf1600(10000, base);
  EXPECT_EQ(video.wait, uint32_t(1200.0 * 640 / 74.0371 * 50));
  EXPECT_EQ(video.period, 100000u * 50);
  // The microseconds are cut to a whole number before they become ticks: 10416 * 640 / 74.0371 is
  // 90039.18, so the start is 90039 * 50 = 4501950. The wait above is cut only after the
  // multiplication by 50.
  EXPECT_EQ(video.start, uint32_t(std::trunc((10412 + 4) * 640 / 74.0371)) * 50);
  Timing1600 trigger = base;
  trigger.trigger = true;
  EXPECT_EQ(ExposureOf1600(10000, trigger).start, 0u);
}

TEST(Sensor1600Arithmetic, GainCodes) {
  struct Case {
    uint32_t gain;
    uint16_t code;
  };
  // Codes are tenths of a decibel, rounded down: 200 percent is 6.02 dB, code 60, and 5000 percent
  // is 33.98 dB, code 339. Gains under 100 percent, 0 included, give code 0.
  for (const Case& c : {Case{100, 0}, Case{200, 60}, Case{5000, 339}, Case{50, 0}, Case{0, 0}, Case{10000, 400}}) {
    EXPECT_EQ(GainCodeOf(kTenthDbGain, c.gain), c.code) << c.gain;
  }
  EXPECT_EQ(RowsOf(GainList1600(5000)), (Rows{S(0x0234, 1), S(0x0714, 0x53), S(0x0715, 0x01), S(0x0234, 0)}));
}

TEST(Sensor1600Arithmetic, RegionAndWindow) {
  struct Case {
    RoiRect in, out;
  };
  // Left and top move down and right and bottom move up, to multiples of 16 columns and 4 rows: 17
  // to 16, 530 to 544, 401 to 404. An empty rectangle means the full window. Near the right and
  // bottom edges the 256 x 32 minimum is met by moving left and top: 1600 - 256 = 1344, 1100 - 32
  // = 1068.
  const Case cases[] = {
      {{10, 3, 100, 20}, {0, 0, 256, 32}},
      {{0, 0, 0, 0}, {0, 0, 1600, 1100}},
      {{1500, 1080, 1600, 1100}, {1344, 1068, 1600, 1100}},  // grown towards the room
      {{17, 5, 530, 401}, {16, 4, 544, 404}},
  };
  for (const Case& c : cases) {
    const RoiRect r = AlignRoi1600(c.in);
    EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
  }
  // 800 x 600 counted from the right edge: x offset 800.
  EXPECT_EQ(RowsOf(WindowList1600(800, 600, 800, 0, false)),
            (Rows{S(0x0304, 0x03), S(0x0320, 0x20), S(0x0321, 0x03), S(0x0322, 0x00), S(0x0323, 0x00),
                  S(0x0324, 0x28), S(0x0325, 0x03), S(0x0326, 0x60), S(0x0327, 0x02), {0x0800, 200}, {0x0900, 600},
                  {0x0A00, 1}, {0x0B00, 0x22}}));
  EXPECT_EQ(RowsOf(SensorTriggerList1600(1)), (Rows{S(0x0200, 1), S(0x020C, 1), S(0x0234, 1), S(0x0600, 1),
                                                    S(0x0430, 0x33), S(0x0234, 0), S(0x0200, 0), {0xEC00, 1}}));
  // Row 4 is the 0x0430 write, where the trigger argument turns 0x31 into 0x33.
  EXPECT_EQ(RowsOf(SensorTriggerList1600(0))[4], S(0x0430, 0x31));
}

}  // namespace
}  // namespace ostrel::models::cooled_b
