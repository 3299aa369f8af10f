// Cameras C850 and 3850: exposure, line-length, gain and window arithmetic as tables; on
// their simulated cameras the start (reset, start-up table, window, line length, stream,
// the forced speed's clock and exposure), frames with the further rows of USB 2 and the
// byte of newer firmware, stills read twice, bin/skip, the still switch at the level-0
// clock and back, stop; a failed write ends the start, and the gain hold is released.
#include "models/cmos_b/model_c850.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/raw_frame.h"

namespace ostrel::models::cmos_b {
namespace {

using WritesC850 = std::vector<std::pair<uint32_t, uint32_t>>;

// The record and the profile name have to change together: OpenC850 pairs 1106 with the USB 3
// profile and 1107 with its USB 2 twin, then checks the link the driver reports.
constexpr size_t kRecordC850 = 1106, kRecordD850 = 1107, kRecord3850 = 1163;

// ExposureC850 multiplies the microseconds by the level's factor (50 at level 0, 60 at 1, 80 at
// 3), takes off 1010 and divides by the line length. A count past 16 bits is halved while the line
// length doubles, which keeps the exposure time: 2 s at level 3 is (160,000,000 - 1010) / 2040 =
// 78,430 lines, written as 39,215 lines of length 4080.
TEST(ArithmeticC850, ExposureLinesHalvingsAndTheLineLengthZeroRow) {
  struct Case {
    uint32_t time;
    uint16_t level;
    uint32_t line;
    // Lines, the line length to write, and the number of halvings that led to them.
    LinesC850 want;
  } cases[] = {
      {2000000, 3, 3470, {46109, 3470, 0}},       // index 0, USB 3: fits 16 bits
      {2000000, 3, 2040, {39215, 4080, 1}},       // index 1 skipping: 78,430 halved once
      {2000000, 0, 2040, {49019, 2040, 0}},       // (100,000,000 - 1010) / 2040
      {10000, 1, 7800, {(600000 - 1010) / 7800, 7800, 0}},
      {100, 0, 3470, {(5000 - 1010) / 3470, 3470, 0}},  // the least exposure: 1 line
      {2000000, 7, 2040, {39215, 4080, 1}},       // above level 3: level 3's factor
      {10000, 0, 0, {0, 0, 0}},                   // no line length: no lines
      {10, 0, 3470, {0, 3470, 0}},                // under the sensor's offset: 0, no wrap
      {0, 3, 3470, {0, 3470, 0}},
      {0xFFFFFFFFu, 3, 1, {0, 1, 0}},             // past 32 bits: 0 lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.time << " us at level " << c.level << " over " << c.line);
    EXPECT_EQ(ExposureC850(c.time, c.level, c.line), c.want);
  }
  // 262,144 lines take three halvings, because after two there are still 65,536, one more than 16
  // bits hold; the line length grows from 100 to 800 with them.
  EXPECT_EQ(FitLinesC850(0x40000, 100), (LinesC850{0x8000, 800, 3}));
}

// In these cases the skip flag changes the result only at index 1 on USB 3, where skipping allows
// 2040 instead of 3400. USB 2 has longer lines of its own, and an index past 1 falls back to the
// values of index 0.
TEST(ArithmeticC850, LineLengthByIndexModeAndLink) {
  struct Case {
    uint8_t index;
    bool skip, usb3;
    uint32_t line;
  } cases[] = {{0, false, true, 3470}, {0, true, true, 3470},  {0, false, false, 7800},
               {1, true, true, 2040},  {1, false, true, 3400}, {1, true, false, 4000},
               {1, false, false, 4000}, {2, false, true, 3470}, {2, true, false, 7800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << " skip " << c.skip << " usb3 " << c.usb3);
    EXPECT_EQ(LineLengthC850(c.index, c.skip, c.usb3), c.line);
  }
}

// G, B (x 1.15), R (x 1.58), G by the coarse/fine code; below 100 % counts as 100 %.
TEST(ArithmeticC850, GainCodesPerChannelWithTheFloor) {
  // A channel's value is the percentage x 1.05 x its factor, cut to a whole number. Small values
  // are added to 0x1000 as they are, larger ones halved over 0x1080 and the largest quartered over
  // 0x1180: 120 becomes 0x1078, 241 becomes 0x1080 + 120 = 0x10F8, and 362 becomes 0x1180 + 90 =
  // 0x11DA.
  struct Case {
    uint16_t percent;
    std::array<uint16_t, 4> codes;
  } cases[] = {
      {100, {0x1069, 0x1078, 0x10D2, 0x1069}},  // 105; 120; 165 -> 0x1080 + 82
      {300, {0x11CE, 0x11DA, 0x11FC, 0x11CE}},  // 315; 362; 497 (stage 0x1180 + v / 4)
      {200, {0x10E9, 0x10F8, 0x11D2, 0x10E9}},  // 210 -> 0x1080 + 105; 241; 331 -> 0x1180 + 82
      {50, {0x1069, 0x1078, 0x10D2, 0x1069}},   // the floor
      {0, {0x1069, 0x1078, 0x10D2, 0x1069}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(GainCodesC850(c.percent), c.codes);
  }
}

// The first four numbers are the first and last column and the first and last row, both ends
// included: 3399 - 72 + 1 = 3328 and 2555 - 8 + 1 = 2548. The output size, the mode word for
// 0x3040 and the value for 0x300A follow. USB 2 puts out two rows more at index 0 and four at
// index 1, and the frame reads have to count the same surplus. At index 1, binning differs from
// skipping only in bit 0x0400 of the mode word.
TEST(ArithmeticC850, WindowByIndexModeAndLink) {
  struct Case {
    uint8_t index;
    bool skip, usb3;
    WindowC850 want;
  } cases[] = {
      {0, false, true, {72, 3399, 8, 2555, 3328, 2548, 0x0241, 2800}},
      {1, true, true, {72, 3397, 8, 2549, 1664, 1272, 0x02C3, 1500}},
      {1, false, true, {72, 3397, 8, 2549, 1664, 1272, 0x06C3, 1500}},
      {0, true, false, {72, 3399, 8, 2557, 3328, 2550, 0x0241, 2800}},
      {1, true, false, {72, 3397, 8, 2557, 1664, 1276, 0x02C3, 1500}},
      {1, false, false, {72, 3397, 8, 2557, 1664, 1276, 0x06C3, 1500}},
      {2, false, true, {0, 799, 0, 599, 800, 600, 0x0241, 760}},  // not offered: from the origin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << " skip " << c.skip << " usb3 " << c.usb3);
    EXPECT_EQ(WindowOfC850(c.index, c.skip, c.usb3, 800, 600), c.want);
  }
  const auto pairs = WindowPairsC850(WindowOfC850(0, false, true, 3328, 2548));
  EXPECT_EQ(pairs.size(), 26u) << "13 pairs";
  EXPECT_EQ((std::array<uint16_t, 4>{pairs[0], pairs[1], pairs[24], pairs[25]}),
            (std::array<uint16_t, 4>{0x0104, 0x0100, 0x0104, 0}))
      << "held from the first pair to the last";
}

// The start table is a flat list of register and value in turn, so pair n begins at element 2 x (n
// - 1): pair 9 is at 16 and 17, and the last of the 25 pairs at 48 and 49.
TEST(ArithmeticC850, StartTableAndLinearTable) {
  const auto t = StartTableC850();
  ASSERT_EQ(t.size(), 50u);
  EXPECT_EQ((std::array<uint16_t, 4>{t[0], t[1], t[16], t[17]}), (std::array<uint16_t, 4>{0x0100, 0, 0x0104, 0}))
      << "the clock set-up ends with the release at pair 9";
  EXPECT_EQ((std::array<uint16_t, 2>{t[48], t[49]}), (std::array<uint16_t, 2>{0x301E, 0x00A8}));
  const auto lin = LinearTableC850();
  // The table must not step down, or a brighter input would come out darker than its neighbour;
  // equal neighbours are allowed.
  EXPECT_TRUE(std::is_sorted(lin.begin(), lin.end()));
  EXPECT_EQ(lin[7], 2);
  EXPECT_EQ(lin[106], 104);
  EXPECT_EQ(lin[255], 255);
}

class ModelC850SimTest : public ostrel::testing::DriverSimTest<CModelC850, RowC850> {
 protected:
  // Returns just the register writes recorded after the mark, in order, so a test can compare one
  // step exactly without the writes of the open or of earlier steps.
  WritesC850 WritesSince(size_t mark) {
    WritesC850 out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      out.emplace_back(op.address, op.value);
    }
    return out;
  }
  // The part has to appear as one unbroken run: a single foreign write in between makes this
  // false, so it checks order and adjacency, not mere presence.
  static bool Contains(const WritesC850& all, const WritesC850& part) {
    return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
  }
  CModelC850& OpenC850(bool usb3 = true) {
    CModelC850& d = usb3 ? Open(kRecordC850, "SIM-MC850", RowCModelC850())
                         : Open(kRecordD850, "SIM-MC850-USB2", RowCModelC850());
    EXPECT_EQ(d.usb3(), usb3);
    return d;
  }
  // The sensor's clock changes only between stream off and stream on, so these three writes belong
  // together.
  static WritesC850 ClockWrites(uint16_t clock) { return {{0x0100, 0}, {0x0306, clock}, {0x0100, 0x0100}}; }
};

// The expected list is built from the same table functions that the arithmetic tests pin, so this
// test is about the order of the steps. It is compared as a prefix, because the writes that follow
// the clock belong to the exposure, of which only the register of the last one is checked. The
// clock of 64 is that of level 3.
TEST_F(ModelC850SimTest, StartWritesResetTableWindowLineLengthStreamThenClockAndExposure) {
  CModelC850& d = OpenC850();
  // The pointers are compared, not the contents: the driver has to use the shared table itself.
  EXPECT_EQ(d.m_linear8, LinearTableC850().data());
  d.m_speed = 3;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const WritesC850 w = WritesSince(mark);
  WritesC850 want = {{0x0103, 0x0100}};
  const auto t = StartTableC850();
  for (size_t i = 0; i < t.size(); i += 2) want.emplace_back(t[i], t[i + 1]);
  const auto win = WindowPairsC850(WindowOfC850(0, false, true, 3328, 2548));
  for (size_t i = 0; i < win.size(); i += 2) want.emplace_back(win[i], win[i + 1]);
  want.emplace_back(0x300C, 3470);
  want.emplace_back(0x301A, 0x50DC);
  const WritesC850 clock = ClockWrites(64);
  want.insert(want.end(), clock.begin(), clock.end());
  ASSERT_GE(w.size(), want.size());
  EXPECT_EQ(WritesC850(w.begin(), w.begin() + long(want.size())), want);
  EXPECT_EQ(w.back().first, 0x3012u) << "the forced speed ends with the exposure";
  EXPECT_EQ(d.line_length(), 3470u);
  EXPECT_TRUE(d.trailing_byte()) << "firmware 0x0100 is past revision 3";
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// Two line lengths are in play: line_length() is the base that the exposure is computed from,
// written_line_length() what the sensor was last given. Computing from the doubled value instead
// would let it grow from one exposure to the next.
TEST_F(ModelC850SimTest, ExposureAcrossTheLineLengthDoublingAndBack) {
  CModelC850& d = OpenC850();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  d.m_skip = 1;
  ASSERT_EQ(d.SetBinSkipMode(1), S_OK);
  // Setting the field writes nothing to the sensor; the next exposure takes its factor of 80 from
  // it.
  d.m_speed = 3;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(WritesSince(mark), (WritesC850{{0x300C, 4080}, {0x3012, 39215}}));
  EXPECT_EQ(d.written_line_length(), 4080u);
  EXPECT_EQ(d.line_length(), 2040u) << "the base line length stays";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(WritesSince(mark), (WritesC850{{0x3012, 39215}})) << "the doubled line is written once";
  // 10 ms is (800,000 - 1010) / 2040 = 391 lines and needs no halving, so the base line length has
  // to be written back first; 391 lines of 4080 would expose twice as long.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(WritesSince(mark), (WritesC850{{0x300C, 2040}, {0x3012, (800000 - 1010) / 2040}}));
}

TEST_F(ModelC850SimTest, GainSpeedAndBinSkip) {
  CModelC850& d = OpenC850();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(WritesSince(mark), (WritesC850{{0x0104, 0x0100}, {0x3056, 0x1069}, {0x3058, 0x1078},
                                           {0x305A, 0x10D2}, {0x305C, 0x1069}, {0x0104, 0}}));
  // The clocks move in step with the exposure factors: 40, 48 and 64 are to 50, 60 and 80 as 4 is
  // to 5. Changing one table without the other would make exposures too long or too short.
  for (const auto& [level, clock] : {std::pair<uint16_t, uint16_t>{0, 40}, {1, 48}, {2, 56}, {3, 64}}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeedInternal(level, false), S_OK);
    EXPECT_EQ(WritesSince(mark), ClockWrites(clock)) << level;
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(4, false), S_OK);
  EXPECT_EQ(WritesSince(mark), (WritesC850{{0x0100, 0}, {0x0100, 0x0100}})) << "no clock above level 3";
  // The hold and its release each show up twice because the window list brings its own pair inside
  // the one around the whole change. The line length goes out after the window, and the stream
  // comes back on last, before the exposure.
  for (const auto& [skip, line, mode] :
       {std::tuple<uint32_t, uint32_t, uint32_t>{0, 3400, 0x06C3}, {1, 2040, 0x02C3}}) {
    d.m_skip = skip;
    mark = cam->trace().Mark();
    (void)d.SetBinSkipMode(int32_t(skip));
    const WritesC850 w = WritesSince(mark);
    EXPECT_TRUE(Contains(w, {{0x0100, 0}, {0x0104, 0x0100}, {0x0104, 0x0100}})) << "stream off, held";
    EXPECT_TRUE(Contains(w, {{0x3040, mode}, {0x300A, 1500}, {0x3170, 0x0071}, {0x0104, 0}, {0x300C, line},
                             {0x0104, 0}, {0x0100, 0x0100}}))
        << skip;
    EXPECT_EQ(w.back().first, 0x3012u) << "the exposure follows the line length";
    EXPECT_EQ(d.line_length(), line);
  }
}

// The still runs at level 0 without m_speed being changed, which is why the way back finds level 2
// (clock 56) again with nothing set in between.
TEST_F(ModelC850SimTest, StillSwitchRunsTheLevelZeroClockAndTheWayBackTheLevel) {
  CModelC850& d = OpenC850();
  d.m_speed = 2;
  ASSERT_EQ(d.StartCamera(1), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  WritesC850 w = WritesSince(mark);
  WritesC850 head = {{0x300C, 3470}};
  const WritesC850 clock0 = ClockWrites(40);
  head.insert(head.end(), clock0.begin(), clock0.end());
  ASSERT_GE(w.size(), head.size());
  EXPECT_EQ(WritesC850(w.begin(), w.begin() + long(head.size())), head);
  EXPECT_TRUE(Contains(w, {{0x034E, 2548}, {0x3040, 0x0241}, {0x300A, 2800}}));
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x301A, 0x10DE}));
  // Only the presence of an exposure write is checked here, not its value.
  const auto lines = std::find_if(w.begin(), w.end(), [](const auto& p) { return p.first == 0x3012; });
  ASSERT_NE(lines, w.end()) << "the exposure recomputed at level 0";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  w = WritesSince(mark);
  EXPECT_TRUE(Contains(w, ClockWrites(56))) << "level 2 again";
  EXPECT_TRUE(Contains(w, {{0x034E, 1272}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(WritesSince(mark), (WritesC850{{0x0103, 0x0100}}));
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// Frames of w x h (+ 1 from revision 3); USB 2 reads two rows more, four at 1664 wide;
// a still reads twice.
TEST_F(ModelC850SimTest, FramesByLinkAndIndexWithTheTrailingByte) {
  // The byte counts include the surplus rows: on USB 2, 3328 x (2548 + 2) = 8,486,400 and 1664 x
  // (1272 + 4) = 2,123,264, each with one trailing byte.
  struct Case {
    bool usb3;
    uint8_t index;
    uint32_t width, height;
    uint64_t bytes;
  } cases[] = {
      {true, 0, 3328, 2548, uint64_t(3328) * 2548 + 1},
      {true, 1, 1664, 1272, uint64_t(1664) * 1272 + 1},
      {false, 0, 3328, 2548, 8486400 + 1},
      {false, 1, 1664, 1272, 2123264 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "USB 3 " << c.usb3 << ", index " << int(c.index));
    CModelC850& d = OpenC850(c.usb3);
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    PlbFrame probe;
    const auto size = RawFrameBytes(probe, c.width, c.height, d.FrameRead());
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->bytes, c.bytes);
    ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
    // Gets the surplus rows back from the byte count, less the trailing byte, so that the
    // simulated stream sends as much as the driver reads: 2,123,264 / 1664 - 1272 = 4.
    const uint32_t rows = uint32_t((c.bytes - 1) / c.width - c.height);
    camsim::FrameStream::Settings settings = SmallFrames({c.width, c.height, camsim::PixelEncoding::kRaw8, 8});
    settings.frame.rows_after = rows;
    {
      // The stream works on the plugged camera, so its scope ends before the driver is dropped and
      // the camera unplugged for the next case.
      camsim::FrameStream stream(*cam, settings);
      stream.Start();
      std::vector<uint8_t> buffer(size_t(c.bytes) + 16, 0);
      PlbFrame f;
      f.data = buffer.data();
      ASSERT_EQ(d.ReadFrame(f, c.width, c.height, nullptr), 1);
      const size_t mark = cam->trace().Mark();
      PlbFrame still;
      still.data = buffer.data();
      still.still = 1;
      ASSERT_EQ(d.ReadFrame(still, c.width, c.height, nullptr), 1);
      EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kFrame), 2u);
      stream.Stop();
    }
    (void)d.StopCamera();
    EXPECT_EQ(cam->UnknownRequests(), 0u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

// A camera that answers no register writes fails the start there: the start-up table's
// failure is answered and nothing is written after it.
TEST_F(ModelC850SimTest, AFailedStartTableRowEndsTheStart) {
  CModelC850& d = Open(kRecord3850, "SIM-M3850", RowCModel3850());
  cam->SetFaults({.stall_next = 1, .stall_after = 5});
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  const WritesC850 w = WritesSince(mark);
  // 0x301A is the write that turns the stream on after the window and the line length, so its
  // absence shows that the start did not go on past the failure.
  EXPECT_TRUE(std::none_of(w.begin(), w.end(), [](const auto& p) { return p.first == 0x301A || p.first == 0x0344; }));
}

// A failed gain write leaves the rest of the list but still releases the hold.
TEST_F(ModelC850SimTest, AFailedGainWriteStillReleasesTheHold) {
  CModelC850& d = OpenC850();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The fault is set only after the start has succeeded, so that it hits the gain list and not the
  // start's own writes.
  cam->SetFaults({.stall_next = 1, .stall_after = 1});
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(200)));
  const WritesC850 w = WritesSince(mark);
  ASSERT_FALSE(w.empty());
  // With the hold left on, the sensor would keep back later settings as well, so the release has
  // to be the last write on the failure path too. The missing 0x305A, third of the four codes,
  // shows that the list was cut short.
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x0104, 0}));
  EXPECT_TRUE(std::none_of(w.begin(), w.end(), [](const auto& p) { return p.first == 0x305A; }));
}

}  // namespace
}  // namespace ostrel::models::cmos_b
