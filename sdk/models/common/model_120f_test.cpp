// Camera 120F: its exposure, gain, clock, window and region arithmetic as tables of
// cases and its tables; then on its simulated camera the open that only opens the
// device, the sensor start at each resolution (format request, legacy step, the
// chip's older programme, the identity byte read at once, reset and clock table,
// window, masked timing, clock and exposure), the identity that never comes, the
// start that answers its first failure, speed, gain, bin/skip, the region restart, the
// still form and the frames; then through the exported C API.
#include "models/common/model_120f.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/usb/usb_frame_read.h"
#include "camsim/frame_stream.h"
#include "catalogue/model_pixel_format.h"
#include "catalogue/trace_capture.h"
#include "models/common/older_bridge_test_support.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::Pairs;
using testing::WrittenRows;

// ---- Arithmetic ----------------------------------------------------------------------

TEST(Exposure120F, LinesByTimeLineLengthAndSpeed) {
  // Time times factor is divided by the line length and rounded to nearest. At USB 3 level 0,
  // 10000 x 78 = 780000 over 3492 is 223.4, so 223 lines; at USB 2 level 0, 10000 x 30 over 3508
  // is 85.5, so 86. The factor is checked apart from the lines, which keeps a wrong table entry
  // from hiding behind the rounding.
  struct Case {
    const char* what;
    uint32_t line;
    uint16_t level;
    bool usb3;
    uint8_t index;
    uint32_t time_us;
    uint32_t factor, lines;
  } cases[] = {
      {"USB 3 level 0, 10 ms", 3492, 0, true, 0, 10000, 78, 223},
      {"USB 3 level 6, 1 s", 3492, 6, true, 0, 1000000, 96, 27491},
      {"USB 3 takes the same factor at every index", 3492, 6, true, 2, 1000000, 96, 27491},
      {"USB 2 level 0 at the full frame", 3508, 0, false, 0, 10000, 30, 86},
      {"USB 2 doubled outside index 0", 3508, 0, false, 1, 10000, 60, 171},
      {"a level past 6 takes the last", 3492, 9, true, 0, 10000, 96, 275},
      {"no time, no line", 3492, 3, true, 0, 0, 87, 0},
      {"line length 0: no line, nothing divided by it", 0, 0, true, 0, 10000, 78, 0},
      // Past 20 bits the pair would wrap to a short exposure: it holds the longest.
      {"the longest the register pair holds", 1, 6, true, 0, 2000000, 96, 0xFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exposure120F e = Exposure120FOf(c.line, c.level, c.usb3, c.index, c.time_us);
    EXPECT_EQ(e.factor, c.factor);
    EXPECT_EQ(e.lines, c.lines);
    // The high pair 0x08 goes out before 0x09. The capped case splits 0xFFFFF into 0x0F and
    // 0xFFFF, while 27491 fits in 16 bits and leaves 0 in 0x08.
    EXPECT_EQ(WrittenRows(e.rows), (Pairs{{0x08, (c.lines >> 16) & 0x0F}, {0x09, c.lines & 0xFFFF}}));
  }
}

// Registers 0x2B and 0x2E share one code, while 0x2C and 0x2D have their own, so the three
// expected codes cover four writes. At 1100 % all of them fall back to 0x10C, which is the unity
// code of 0x2B and not the 0x110 and 0x111 that 0x2C and 0x2D hold at 100 %.
TEST(Gain120F, ColourGainCodes) {
  struct Case {
    uint16_t percent;
    uint16_t r, g1, g2;  // 0x2B (and 0x2E), 0x2C, 0x2D
  } cases[] = {{100, 0x10C, 0x110, 0x111}, {300, 0x124, 0x132, 0x133}, {600, 0x164, 0x172, 0x173},
               // Below 100 % the gain is unity's.
               {50, 0x10C, 0x110, 0x111}, {0, 0x10C, 0x110, 0x111},
               // A code past 126 has no step: unity's code.
               {1100, 0x10C, 0x10C, 0x10C}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    // The second argument stays at its default, so these codes hold for a halved range that ends
    // at 126.
    EXPECT_EQ(WrittenRows(Gain120FOf(c.percent)), (Pairs{{0x2B, c.r}, {0x2C, c.g1}, {0x2D, c.g2}, {0x2E, c.r}}));
  }
}

// On USB 3 the multiplier depends on the level alone. On USB 2 it doubles outside index 0 (20
// becomes 40), in step with the exposure factor, which goes from 30 to 60 there. A level past 6
// takes the last entry: 9 gives 64, as 6 does.
TEST(Clock120F, MultiplierBySpeedRecordAndIndex) {
  struct Case {
    uint16_t level;
    bool usb3;
    uint8_t index;
    uint16_t multiplier;
  } cases[] = {{0, true, 0, 54}, {2, true, 1, 56}, {6, true, 2, 64}, {9, true, 0, 64},
               {0, false, 0, 20}, {0, false, 1, 40}, {6, false, 2, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.usb3 ? " USB 3 " : " USB 2 ") << int(c.index));
    // The raw list is compared, not its WrittenRows, because that leaves out the 0xFFFF pairs and
    // the 30 ms pause between 0x12 and the closing 0x10 has to be seen. Multiplier 54 becomes 54
    // << 8 | 1 = 0x3601.
    EXPECT_EQ(Clock120FOf(c.level, c.usb3, c.index),
              (std::array<uint16_t, 10>{0x10, 0x51, 0x11, uint16_t(c.multiplier << 8 | 1), 0x12, 7, 0xFFFF, 30, 0x10,
                                        0x53}));
  }
}

// Offsets and sizes are scaled to sensor pixels by the index. At index 1 an offset of (8, 4)
// doubles, so 0x02 = 16 + 16 = 32 and 0x01 = 54 + 8 = 62, and 0x04 = 1280 x 2 + 31 = 2591. At
// index 2 the factor is 4, and 640 x 4 + 31 gives the same 2591.
TEST(Window120F, SensorRowsLineLengthAndTimingByIndexAndMode) {
  struct Case {
    const char* what;
    uint8_t index;
    bool skip;
    uint16_t w, h, x, y;
    uint16_t r01, r02, r03, r04, r05, r22;
    uint16_t line, h_crop, v_crop, h_blank, frame;
    uint16_t t2, t3;
  } cases[] = {
      {"full frame", 0, false, 2592, 1944, 0, 0, 50, 10, 1951, 2607, 450, 0, 3508, 6, 4, 900, 1968, 320, 336},
      {"full frame, a region", 0, false, 104, 100, 2392, 100, 150, 2402, 107, 119, 450, 0, 1020, 6, 4, 900, 124, 320,
       336},
      {"index 1 binned", 1, false, 1280, 960, 8, 4, 62, 32, 1943, 2591, 1000, 17, 3296, 8, 6, 2000, 988, 768, 784},
      {"index 1 skipped", 1, true, 1280, 960, 0, 0, 54, 16, 1943, 2591, 1000, 1, 3296, 8, 6, 2000, 988, 768, 784},
      {"index 2 binned", 2, false, 640, 480, 0, 0, 54, 16, 1943, 2591, 1600, 51, 3848, 4, 2, 3200, 502, 320, 336},
      {"index 2 skipped", 2, true, 640, 480, 0, 0, 54, 16, 1943, 2591, 600, 3, 1848, 4, 2, 1200, 502, 320, 336},
  };
  // The line length is the output width plus a blank set by index and mode: 2592 + 916 = 3508 for
  // the full frame and 104 + 916 = 1020 for the narrow region, which therefore runs shorter lines.
  // At index 1 both modes add 2016; at index 2 binning adds 3208 and skipping 1208.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Window120F win = Window120FOf(c.index, c.skip, c.w, c.h, c.x, c.y);
    EXPECT_EQ(WrittenRows(win.rows), (Pairs{{0x01, c.r01}, {0x02, c.r02}, {0x03, c.r03}, {0x04, c.r04}, {0x05, c.r05},
                                     {0x06, 16}, {0x22, c.r22}, {0x23, c.r22}}));
    // The same length is handed out twice, here as the divisor of the exposure and below in the
    // chip's timing. The two must agree, or the chip would be set for other lines than those the
    // exposure counts.
    EXPECT_EQ(win.line_length, c.line);
    const BridgeTiming& t = win.timing;
    EXPECT_EQ(t.width, c.w);
    EXPECT_EQ(t.height, c.h);
    EXPECT_EQ(t.h_crop, c.h_crop);
    EXPECT_EQ(t.v_crop, c.v_crop);
    EXPECT_EQ(t.line_length, c.line);
    // The horizontal blank is twice the value of register 0x05 in these cases: 450 gives 900, and
    // 1600 gives 3200.
    EXPECT_EQ(t.h_blank, c.h_blank);
    EXPECT_EQ(t.frame_length, c.frame);
    EXPECT_EQ(t.v_blank, 16);
    EXPECT_EQ(t.t[0], 3);
    EXPECT_EQ(t.t[1], c.t2);
    // The third timing value is the second plus 16 (320 and 336, 768 and 784), and the fifth is
    // the fourth plus 16.
    EXPECT_EQ(t.t[2], c.t3);
    EXPECT_EQ(t.t[3], 16384);
    EXPECT_EQ(t.t[4], 16400);
  }
}

// Rectangles are left, top, right, bottom. Left and top round down and right and bottom round up,
// so the aligned region still covers the asked one: 3 to 101 becomes 0 to 104. The minimum comes
// after that: 2580 to 2590 snaps to 2576 to 2592, just 16 wide, and with no room on the right the
// left edge moves to 2592 - 80 = 2512.
TEST(Region120F, AlignedOnEightColumnsAndTwoRowsAtLeast80By32) {
  const SensorOutput full{2592, 1944}, smallest{640, 480};
  struct Case {
    const char* what;
    SensorOutput out;
    RoiRect in, aligned;
  } cases[] = {
      {"an 8 x 8 region grows", full, {0, 0, 8, 8}, {0, 0, 80, 32}},
      {"all zero: the whole output", full, {0, 0, 0, 0}, {0, 0, 2592, 1944}},
      {"edges snap outward", full, {3, 5, 101, 99}, {0, 4, 104, 100}},
      {"at the right edge it grows leftward", full, {2580, 0, 2590, 10}, {2512, 0, 2592, 32}},
      {"at the smallest output", smallest, {0, 0, 8, 8}, {0, 0, 80, 32}},
      {"negative edges count as 0", full, {-16, -3, 200, 100}, {0, 0, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AlignRoi120F(c.in, c.out), c.aligned);
  }
}

// Of the 13 pairs 9 are register writes and 4 are pauses, which WrittenRows leaves out. The
// multiplier set here, 0x4001 or 64, is provisional: the clock written after the window replaces
// it with that of the current speed.
TEST(Tables120F, ResetTableAndRawTable) {
  EXPECT_EQ(ResetTable120F().size(), 2 * kResetPairs120F);
  EXPECT_EQ(WrittenRows(ResetTable120F()), (Pairs{{0x0D, 1}, {0x0D, 0}, {0x0A, 0x8000}, {0x10, 0x51}, {0x11, 0x4001},
                                           {0x12, 7}, {0x10, 0x53}, {0x49, 0}, {0x20, 0x4040}}));
  // The pauses are added up separately, since the comparison of writes above would not notice a
  // lost one.
  uint32_t sleeps = 0;
  for (size_t i = 0; i < ResetTable120F().size(); i += 2) {
    if (ResetTable120F()[i] == 0xFFFF) sleeps += ResetTable120F()[i + 1];
  }
  EXPECT_EQ(sleeps, 100u);
  const std::span<const uint8_t, 256> raw = RawTable120F();
  // The map must never fall, or a brighter sample would come out darker than a dimmer one.
  EXPECT_TRUE(std::is_sorted(raw.begin(), raw.end()));
  EXPECT_EQ(raw[0], 0);
  EXPECT_EQ(raw[6], 4);
  EXPECT_EQ(raw[100], 102);
  EXPECT_EQ(raw[215], 214);
  // From 216 up the table is the identity, so full scale stays 255.
  for (size_t i = 216; i < 256; ++i) EXPECT_EQ(raw[i], i);
}

// ---- On the simulated camera ---------------------------------------------------------

constexpr const char* kProfile120F = "SIM-M120F";

// Opens the driver on a simulated camera and builds the write lists the tests expect. Those lists
// come from the free functions whose numbers the arithmetic tests pin down, so the tests below
// check which values reach the sensor and in what order.
class Camera120FTest : public testing::OlderBridgeSimTest<CModel120F> {
 protected:
  // The record is looked up by the profile's product id, so one fixture serves the USB 3 camera
  // and its USB 2 twin.
  CModel120F& OpenOn(const camsim::Profile& profile) {
    return OlderBridgeSimTest::OpenOn(profile, testing::RecordOf(profile.product_id), Row120F());
  }
  // The name must be a profile that FindProfile knows, since its answer is dereferenced at once.
  CModel120F& Standard(const char* name = kProfile120F) { return OpenOn(*camsim::FindProfile(name)); }
  // The window, clock and exposure writes of a window of `w` x `h` at (`x`, `y`).
  static Pairs WindowWrites(CModel120F& d, uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
    // Index, mode, speed and exposure time are read from the driver at the moment of the call, so
    // call this after the action under test. The result is 14 writes: 8 for the window, 4 for the
    // clock, whose pause is left out, and 2 for the exposure.
    const Window120F win = Window120FOf(d.index(), d.m_skip != 0, w, h, x, y);
    Pairs p = WrittenRows(win.rows);
    testing::Append(p, WrittenRows(Clock120FOf(d.m_speed, d.Usb3(), d.index())));
    // The divisor is the line length of this very window. An exposure worked out with the previous
    // window's length would give other lines and fail the comparison.
    testing::Append(p, WrittenRows(Exposure120FOf(win.line_length, d.m_speed, d.Usb3(), d.index(), d.PlbGetExpoTime()).rows));
    return p;
  }
};

TEST_F(Camera120FTest, TheOpenOnlyOpensTheDevice) {
  Standard();
  ExpectTheOpenOnlyOpened();
}

// The parameter is the resolution index.
class Start120FTest : public Camera120FTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(Start120FTest, FormatLegacyStepProgrammeIdentityResetWindowTimingClockExposure) {
  const uint8_t index = GetParam();
  CModel120F& d = Standard();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(index), S_OK);
  const SensorOutput o = d.OutputOf(index);
  testing::ExpectStartPrologue(*cam, mark, o, 0x0000);

  // The whole sequence is compared for equality, so an extra, missing or reordered sensor write
  // fails too: 9 writes of the reset table, then the 14 of the window, clock and exposure.
  Pairs sensor = WrittenRows(ResetTable120F());
  testing::Append(sensor, WindowWrites(d, o.width, o.height, 0, 0));
  EXPECT_EQ(testing::SensorWrites(*cam, mark), sensor);
  const Window120F win = Window120FOf(index, d.m_skip != 0, o.width, o.height, 0, 0);
  EXPECT_EQ(d.line_length(), win.line_length);
  Pairs bridge = testing::OlderProgrammeWrites();
  // The timing rows follow the chip's programme in the expected list and are sent masked, unlike
  // those of CModel123B, which sends them unmasked.
  testing::Append(bridge, WrittenRows(BridgeTimingRowsOf(win.timing, /*masked=*/true)));
  EXPECT_EQ(testing::BridgeWrites(*cam, mark), bridge);
  // Counting from 0 takes in the open as well as the start.
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Start120FTest, ::testing::Values(uint8_t(0), uint8_t(1), uint8_t(2)));

TEST_F(Camera120FTest, TheIdentityIsReadAtOnceAfterTheProgramme) {
  CModel120F& d = Standard();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const std::vector<camsim::Op> ops = cam->trace().Since(mark);
  // The time of the last chip write is frozen once a sensor read has been seen, so the chip's
  // timing rows, which go out after the identity, do not move it.
  uint64_t last_bridge = 0, read = 0;
  for (const camsim::Op& op : ops) {
    if (op.kind == OpKind::kRegisterWrite && op.space == Space::kFpga && read == 0) last_bridge = op.time_ns;
    if (op.kind == OpKind::kRegisterRead && op.space == Space::kSensor) read = op.time_ns;
  }
  ASSERT_NE(read, 0u);
  // The division drops the fraction of a millisecond, so a gap from 10 ms to just under 11 ms
  // passes.
  EXPECT_EQ((read - last_bridge) / 1000000, 10u) << "the programme's own pause only";
}

TEST_F(Camera120FTest, AnIdentityThatNeverComesFailsTheStartBeforeAnySensorWrite) {
  // The high byte is 0x19 where the driver wants 0x18, so the sensor answers reads but is never
  // accepted.
  CModel120F& d = OpenOn(WithIdentity(kProfile120F, 0x1900));
  TraceCapture trace;
  const size_t mark = cam->trace().Mark();
  const uint64_t start = win::TickCount64();
  EXPECT_EQ(d.StartCamera(0), kSensorIdTimeout);
  EXPECT_GT(win::TickCount64() - start, 2000u);
  EXPECT_EQ(trace.Count("InitSensor: chipid timeout, chipid = 0x1900"), 1u);
  EXPECT_TRUE(testing::SensorWrites(*cam, mark).empty());
  // The programme goes out before the wait, so it appears in full, while the chip's timing, which
  // belongs to the window, does not.
  EXPECT_EQ(testing::BridgeWrites(*cam, mark), testing::OlderProgrammeWrites());
  // A read at once, then one every 50 ms until more than 2000 ms have passed.
  EXPECT_EQ(testing::IdReads(*cam, mark, 0x0000), 42u);
}

// The start answers its first failure; the window still goes out after a failed reset
// and clock table, and the clock and exposure after a failed window.
TEST_F(Camera120FTest, TheStartAnswersItsFirstFailureAndWritesTheRest) {
  // The format request, the legacy step, 42 chip registers and the identity read pass.
  constexpr uint32_t kBeforeTheSensor = 45;
  // The stall position counts the requests that still pass, so 45 refuses the first reset write
  // and 45 + 9 = 54 refuses the first window row. A change in the number of requests before the
  // sensor's first write moves both cases.
  struct Case {
    const char* what;
    uint32_t stall_after;
    size_t reset_writes;  // of the table's 9
    bool window_whole;
  } cases[] = {
      {"the reset table's first write", kBeforeTheSensor, 0, true},
      {"the window's first row", kBeforeTheSensor + 9, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CModel120F& d = Standard();
    const size_t mark = cam->trace().Mark();
    cam->SetFaults({.stall_next = 1, .stall_after = c.stall_after});
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    const Pairs w = testing::SensorWrites(*cam, mark);
    const Pairs reset = WrittenRows(ResetTable120F());
    // With 0 reset writes this compares an empty range and proves nothing by itself. The
    // comparison further down, which then starts at the first write, shows that the table stopped
    // at its refused row.
    EXPECT_TRUE(std::equal(reset.begin(), reset.begin() + ptrdiff_t(c.reset_writes), w.begin()));
    Pairs after = c.window_whole ? WindowWrites(d, 2592, 1944, 0, 0) : Pairs{};
    if (!c.window_whole) {
      // The window's rows stop at the refused one; the clock and the exposure follow.
      after = WrittenRows(Clock120FOf(d.m_speed, d.Usb3(), 0));
      // 3508 is the full frame's line length, 2592 + 916. The exposure is still divided by it
      // although the window's rows did not reach the sensor.
      testing::Append(after, WrittenRows(Exposure120FOf(3508, d.m_speed, d.Usb3(), 0, d.PlbGetExpoTime()).rows));
    }
    EXPECT_EQ((Pairs{w.begin() + ptrdiff_t(c.reset_writes), w.end()}), after);
    EXPECT_EQ(d.line_length(), 3508) << "the window's line length is kept";
    // The fault is cleared before the replug, so the next pass opens its camera without it.
    cam->SetFaults({});
    Replug();
  }
}

TEST_F(Camera120FTest, SpeedWritesTheClockAndAnswersItsFailure) {
  // The USB 2 twin is used because only there does the multiplier depend on the index: level 3
  // gives 26, doubled to 52 at index 1.
  CModel120F& d = Standard("SIM-M120F-USB2");
  ASSERT_EQ(d.StartCamera(1), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(3, true), S_OK);
  EXPECT_EQ(testing::SensorWrites(*cam, mark), WrittenRows(Clock120FOf(3, false, 1)));
  EXPECT_EQ(Reg(0x11), uint32_t(52 << 8 | 1)) << "26, doubled outside index 0";
  EXPECT_EQ(d.line_length(), 1280 + 2016) << "the speed leaves the line length";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // The expected factor comes from m_speed and not from the level 3 passed above, since the
  // exposure goes by the driver's stored speed.
  EXPECT_EQ(testing::SensorWrites(*cam, mark), WrittenRows(Exposure120FOf(3296, d.m_speed, false, 1, 10000).rows));
  // 0x0B here is a USB request code, not the sensor's restart register of the same number.
  // Refusing it makes the register writes of all three setters fail, and each has to answer that
  // failure.
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_TRUE(FAILED(d.SetSpeedInternal(2, true)));
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(10000)));
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(100)));
}

TEST_F(Camera120FTest, TheGainGoesToTheFourColourRegisters) {
  CModel120F& d = Standard();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The mark is set after the start, so the start's own writes are not counted.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(300), S_OK);
  EXPECT_EQ(testing::SensorWrites(*cam, mark), (Pairs{{0x2B, 0x124}, {0x2C, 0x132}, {0x2D, 0x133}, {0x2E, 0x124}}));
}

TEST_F(Camera120FTest, ABinSkipChangeMarksTheRegionForRewritingAndWritesNothing) {
  CModel120F& d = Standard();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  // Cleared first, so that the 1 found below can come only from the mode change.
  d.m_roi_changed = 0;
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBinSkipMode(1), S_OK);
  EXPECT_EQ(d.m_roi_changed.load(), 1);
  EXPECT_EQ(cam->trace().Since(mark).size(), 0u);
}

// The region restarts the sensor for its window between legacy steps 4 and 3, the
// window's horizontal offset counted from the right edge.
TEST_F(Camera120FTest, TheRegionRestartsTheSensorForItsWindow) {
  // The region 100 to 200 aligns to columns 96 to 200, which is 104 wide. Its offset from the
  // right edge is 2592 - 200 = 2392, while the rows count from the top and stay at 100.
  struct Case {
    const char* what;
    RoiRect asked;
    uint16_t w, h, x, y;
  } cases[] = {
      {"a region", {100, 100, 200, 200}, 104, 100, 2392, 100},
      {"all zero: the whole output", {0, 0, 0, 0}, 2592, 1944, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CModel120F& d = Standard();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters(d.AlignRoi(c.asked));
    // WriteRoiRegisters returns nothing, so its outcome is read from the stored result.
    EXPECT_EQ(d.roi_result(), S_OK);
    EXPECT_EQ(testing::LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
    testing::ExpectOneFormat(*cam, mark, {c.w, c.h});
    EXPECT_EQ(testing::IdReads(*cam, mark, 0x0000), 1u);
    const Pairs w = testing::SensorWrites(*cam, mark);
    Pairs head = WrittenRows(ResetTable120F());
    testing::Append(head, WindowWrites(d, c.w, c.h, c.x, c.y));
    // Behind the programmed window come at least four gain writes and the restart. The check also
    // guards the index into the list below.
    ASSERT_GE(w.size(), head.size() + 5);
    EXPECT_EQ((Pairs{w.begin(), w.begin() + ptrdiff_t(head.size())}), head);
    // The gain again, then the sensor's restart.
    EXPECT_EQ(w[head.size()].first, 0x2Bu);
    EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x0B, 1}));
    Replug();
  }
}

TEST_F(Camera120FTest, ARegionWhoseIdentityNeverComesProgramsNothingAndLetsTheStreamGo) {
  CModel120F& d = OpenOn(WithIdentity(kProfile120F, 0x4321));
  TraceCapture trace;
  const size_t mark = cam->trace().Mark();
  // The region is written without a start, which would itself fail on this identity.
  d.WriteRoiRegisters(d.AlignRoi({100, 100, 200, 200}));
  EXPECT_EQ(d.roi_result(), kSensorIdTimeout);
  EXPECT_TRUE(testing::SensorWrites(*cam, mark).empty());
  // This camera's row keeps the region's timeout out of the log, while the start does log its own.
  // The failure shows in roi_result alone.
  EXPECT_EQ(trace.Count("chipid timeout"), 0u);
  // Step 3 still follows the failure. Without it the stream that step 4 held would stay stopped.
  EXPECT_EQ(testing::LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
}

TEST_F(Camera120FTest, ARegionOffTheOutputWritesTheWholeOutput) {
  CModel120F& d = Standard();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  const size_t mark = cam->trace().Mark();
  // The rectangle does not fit the 640 x 480 output, so the whole output is requested instead.
  d.WriteRoiRegisters({0, 0, 2592, 1944});  // the full frame's region at index 2
  testing::ExpectOneFormat(*cam, mark, {640, 480});
}

TEST_F(Camera120FTest, TheStillStartsTheSensorAgainAndRestartsItsFrame) {
  CModel120F& d = Standard();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  // The switch to index 1 goes through the same steps as a region: hold, programme for the new
  // size, restart, release. The line length has to follow, 1280 + 2016 = 3296, or later exposures
  // would use the divisor of the full frame.
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 1);
  EXPECT_EQ(testing::LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
  testing::ExpectOneFormat(*cam, mark, {1280, 960});
  const Pairs w = testing::SensorWrites(*cam, mark);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x0B, 1}));
  EXPECT_EQ(d.line_length(), 1280 + 2016);
}

TEST_F(Camera120FTest, AFrameIsReadWholeWithAShortLastPacket) {
  CModel120F& d = Standard();
  ASSERT_EQ(d.StartCamera(2), S_OK);
  ExpectAFrameWithAShortLastPacketReadWhole(d, d.OutputOf(2));
}

TEST_F(Camera120FTest, TheEightBitPipelineMapsRawSamplesThroughTheSensorsTable) {
  CModel120F& d = Standard();
  // Addresses are compared, not contents: the driver points at the table itself, so the table has
  // to outlive the camera and its pipeline. The pointer is already set before the start.
  EXPECT_EQ(d.m_linear8, RawTable120F().data());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const PipelineRef p = d.pipeline8();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->SensorLut.load(), RawTable120F().data());
}

TEST_F(Camera120FTest, TheGuidePortTakesAPulse) {
  auto& d = Standard();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ExpectTheGuidePulse(d);
}

// ---- Through the exported C API ------------------------------------------------------

class Api120FTest : public DriverCameraFixture {
 protected:
  // Room for a full frame at four bytes a pixel, more than the 320 x 240 frames pulled below need.
  std::vector<uint8_t> image_ = std::vector<uint8_t>(size_t(2592) * 1944 * 4);
};

// Frames are pulled with Ostrel_WaitImageV4, so the events carry nothing the test needs.
void IgnoreEvent120F(unsigned, void*) {}

TEST_F(Api120FTest, OpensStreamsTakesARegionExposureAndGainAndStops) {
  camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile(kProfile120F));
  const ModelRecord& record = *Models().at(testing::RecordOf(0x120F));
  const std::optional<std::string> id = EnumeratedId(record);
  ASSERT_TRUE(id.has_value());
  HOstrel h = Ostrel_Open(id->c_str());
  ASSERT_NE(h, nullptr);
  // Closes the handle when an ASSERT leaves the test early.
  std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);
  // 0x80004001 is E_NOTIMPL.
  EXPECT_EQ(Ostrel_put_Option(h, 11, 2), HRESULT(0x80004001)) << "no trigger input";
  ASSERT_EQ(Ostrel_put_Roi(h, 400, 300, 320, 240), S_OK);
  uint32_t x = 0, y = 0, w = 0, hh = 0;
  // The region is read back because the driver may align it, and the simulated stream has to send
  // frames of the size the driver really uses.
  ASSERT_EQ(Ostrel_get_Roi(h, &x, &y, &w, &hh), S_OK);
  camsim::FrameStream::Settings settings;
  settings.frame = *cam.profile().frame;
  settings.frame.geometry.width = w;
  settings.frame.geometry.height = hh;
  camsim::FrameStream stream(cam, settings);
  ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent120F, nullptr), S_OK);
  FrameInfo info{};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image_.data(), 0, 8, 0, &info), S_OK) << i;
    EXPECT_EQ(info.width, 320u);
    EXPECT_EQ(info.height, 240u);
  }
  // The sensor's window is the region's, counted from the right edge.
  EXPECT_EQ(cam.Register(Space::kRegister, 0x04), w + 15);
  // For the region asked, 400 + 320 = 720 is the right edge, so the register holds 2592 - 720 + 10
  // = 1882.
  EXPECT_EQ(cam.Register(Space::kRegister, 0x02), 2592 - (x + w) + 10);
  (void)Ostrel_put_AutoExpoEnable(h, 0);
  // Marked after automatic exposure is switched off, so that the writes counted from here come
  // from the calls below.
  size_t mark = cam.trace().Mark();
  ASSERT_EQ(Ostrel_put_ExpoTime(h, 10000), S_OK);
  EXPECT_EQ(testing::SensorWrites(cam, mark).back().first, 0x09u);
  mark = cam.trace().Mark();
  ASSERT_EQ(Ostrel_put_ExpoAGain(h, 300), S_OK);
  EXPECT_EQ(testing::SensorWrites(cam, mark), (Pairs{{0x2B, 0x124}, {0x2C, 0x132}, {0x2D, 0x133}, {0x2E, 0x124}}));
  ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image_.data(), 0, 8, 0, &info), S_OK);
  EXPECT_EQ(Ostrel_Stop(h), S_OK);
  // The handle is closed before the last check, so the close's own requests are counted too, and
  // before the camera is unplugged.
  closer.reset();
  EXPECT_EQ(cam.trace().CountSince(0, OpKind::kUnknown), 0u);
  sim.Unplug(cam);
}

}  // namespace
}  // namespace ostrel::models::cmos_a
