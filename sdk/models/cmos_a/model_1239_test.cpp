// Camera 1239: its exposure, gain, line-length and window arithmetic as tables of
// cases; then on its simulated camera the open that only opens the device, the sensor
// start at both resolutions (format request, legacy step, the chip's older programme,
// the identity byte, set-up table, binning, speed and exposure, window, masked timing,
// streaming), the identity that never comes, the hold released after a failed
// exposure write, speed, the still switch both ways, the region it does not have and
// the frames; then through the exported C API.
#include "models/cmos_a/model_1239.h"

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
#include "win/clock.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::Pairs;
using testing::WrittenRows;

// ---- Arithmetic ----------------------------------------------------------------------

struct ExposureCase {
  // Label shown by SCOPED_TRACE when the case fails.
  const char* what;
  // The line length the speed has stored. It is the starting point of the calculation and is
  // passed in unchanged, even where the case expects a longer line to be sent.
  uint16_t stored_line;
  uint32_t time_us;
  // What goes to 0x320C and 0x320D for this exposure. It differs from stored_line where the value
  // would pass 4095.
  uint16_t line_sent;
  // Exposure in lines, from 1 to 4095. The cases fit time_us * 240 / line_sent rounded down: 10000
  // * 240 / 2500 = 960, and 10000 * 240 / 8840 = 271.
  uint32_t value;
  // Frame length sent with the value. It stays at 1600 for short exposures; the two longer ones
  // fit value / 2 + 6, so 3840 lines give 1926 and 4095 give 2053.
  uint16_t frame;
};

// For 100 ms, 2500 gives 9600 lines and 5000 gives 4800, both past 4095, so the line reaches 10000
// and the value 2400. The frame length is judged on that final value, which is why the longer
// exposure is back at 1600 while 40 ms needs 1926.
TEST(Exposure1239, LinesLineLengthAndFrameByTime) {
  const ExposureCase cases[] = {
      {"10 ms at 2500", 2500, 10000, 2500, 960, 1600},
      {"40 ms: past 3194 the frame grows", 2500, 40000, 2500, 3840, 1926},
      {"100 ms: the line doubled twice for the write", 2500, 100000, 10000, 2400, 1600},
      {"0 us: at least one line", 2500, 0, 2500, 1, 1600},
      {"1 us rounds to no line: one", 2500, 1, 2500, 1, 1600},
      {"line length 0: one line, nothing divided by it", 0, 10000, 0, 1, 1600},
      // The doubling in 16 bits would reach 0 and expose one line: it stops at the last
      // line length with the longest value.
      {"1.36 s: the longest value, not one line", 2500, 1360000, 32768, 4095, 2053},
      {"USB 2 full frame at speed 2", 8840, 10000, 8840, 271, 1600},
  };
  for (const ExposureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Exposure1239 e = Exposure1239Of(c.stored_line, c.time_us);
    EXPECT_EQ(e.line_length, c.line_sent);
    EXPECT_EQ(e.value, c.value);
    EXPECT_EQ(e.frame_length, c.frame);
    // The order matters as much as the bytes: the hold comes first and the release last, so the
    // sensor takes line, value and frame together. The 12-bit value is split unevenly, its upper
    // eight bits in 0x3E01 and its lower four in the top half of 0x3E02: 271 = 0x10F is sent as
    // 0x10 and 0xF0.
    const Pairs expected = {{0x3812, 0x00},
                            {0x320C, c.line_sent >> 8},
                            {0x320D, c.line_sent & 0xFF},
                            {0x3E01, (c.value >> 4) & 0xFF},
                            {0x3E02, (c.value & 0x0F) << 4},
                            {0x320E, c.frame >> 8},
                            {0x320F, c.frame & 0xFF},
                            {0x3812, 0x30}};
    EXPECT_EQ(WrittenRows(e.rows), expected);
  }
  // The documented bytes of the first case.
  EXPECT_EQ(WrittenRows(Exposure1239Of(2500, 10000).rows),
            (Pairs{{0x3812, 0}, {0x320C, 0x09}, {0x320D, 0xC4}, {0x3E01, 0x3C}, {0x3E02, 0x00}, {0x320E, 0x06},
                   {0x320F, 0x40}, {0x3812, 0x30}}));
}

// Each coarse code covers one doubling (0x03 from 100 %, 0x07 from 200 %, 0x0F from 400 %, 0x1F
// from 800 %), and fine counts sixteenths within it, from 0x10 to 0x1F. So 150 % is 1.5 * 16 =
// 0x18, and 1500 % is 1500 / 800 * 16 = 0x1E. 1600 % would need a fine step of 32, so it and
// anything above stay at 0x1F.
TEST(Gain1239, CoarseAndFineCodes) {
  struct Case {
    uint16_t percent;
    uint8_t coarse, fine;
  } cases[] = {{100, 0x03, 0x10}, {150, 0x03, 0x18}, {199, 0x03, 0x1F}, {200, 0x07, 0x10}, {400, 0x0F, 0x10},
               {800, 0x1F, 0x10}, {1500, 0x1F, 0x1E}, {1600, 0x1F, 0x1F}, {5000, 0x1F, 0x1F},
               // Below 100 % the sensor takes unity gain, never a negative fine step.
               {99, 0x03, 0x10}, {0, 0x03, 0x10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    const Gain1239 g = Gain1239Of(c.percent);
    EXPECT_EQ(g.coarse, c.coarse);
    EXPECT_EQ(g.fine, c.fine);
  }
}

// Levels above 2 count as level 2, as level 7 shows. The factor for the USB 2 full frame applies
// after the level is chosen: 2600 * 3.4 = 8840 and 7500 * 3.4 = 25500, which still fits in 16
// bits.
TEST(LineLength1239, BySpeedRecordAndIndex) {
  struct Case {
    uint16_t level;
    bool usb3;
    uint8_t index;
    uint16_t line;
  } cases[] = {{0, true, 0, 7500}, {1, true, 1, 3750},  {2, true, 0, 2500},  {2, true, 1, 2500},
               {7, true, 0, 2500}, {2, false, 1, 2600}, {2, false, 0, 8840}, {0, false, 0, 25500},
               {1, false, 1, 3750}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.usb3 ? " USB 3 " : " USB 2 ") << int(c.index));
    EXPECT_EQ(LineLength1239(c.level, c.usb3, c.index), c.line);
  }
}

// The sensor puts out a margin around the picture which the interface chip crops. At index 0 it is
// 8 columns and 4 rows: 0x0908 = 2312 and 0x0604 = 1540. At index 1 it is 4 and 4: 0x0484 = 1156
// and 0x0304 = 772.
TEST(Window1239, OutputRowsAndTimingByIndex) {
  struct Case {
    uint8_t index;
    uint16_t w, h;
    Pairs rows;
    uint16_t h_crop, h_blank, v_blank;
    uint16_t t[5];
  } cases[] = {
      {0, 2304, 1536, {{0x3812, 0}, {0x3208, 0x09}, {0x3209, 0x08}, {0x320A, 0x06}, {0x320B, 0x04}, {0x3812, 0x30}},
       4, 2500 - 2312, 1600 - 1540, {3, 50, 60, 10000, 10020}},
      {1, 1152, 768, {{0x3812, 0}, {0x3208, 0x04}, {0x3209, 0x84}, {0x320A, 0x03}, {0x320B, 0x04}, {0x3812, 0x30}},
       2, 2500 - 1156, 1600 - 772, {3, 20, 30, 5000, 5020}},
  };
  // The crop is half the margin on each axis, so v_crop is 2 at both indexes. The blanks are what
  // remains of the line and the frame after the output including its margin: 2500 - 2312 = 188 and
  // 1600 - 1540 = 60 at the full frame.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.index));
    const Window1239 win = Window1239Of(c.index, c.w, c.h, 2500, 1600);
    EXPECT_EQ(WrittenRows(win.rows), c.rows);
    EXPECT_EQ(win.timing.width, c.w);
    EXPECT_EQ(win.timing.height, c.h);
    EXPECT_EQ(win.timing.h_crop, c.h_crop);
    EXPECT_EQ(win.timing.v_crop, 2);
    EXPECT_EQ(win.timing.line_length, 2500);
    EXPECT_EQ(win.timing.h_blank, c.h_blank);
    EXPECT_EQ(win.timing.frame_length, 1600);
    EXPECT_EQ(win.timing.v_blank, c.v_blank);
    EXPECT_TRUE(std::equal(c.t, c.t + 5, win.timing.t));
  }
}

TEST(Tables1239, SetUpAndBinningTablesHoldTheirGivenRows) {
  const std::span<const uint16_t> setup = SetupTable1239();
  // The span is flat, register then value, so its size is twice the number of pairs.
  ASSERT_EQ(setup.size(), 2 * kSetupPairs1239);
  const Pairs head = {{0x0103, 0x01}, {0xFFFF, 30}, {0x0100, 0x00}, {0x3018, 0x1F}, {0x3019, 0xFF}, {0x301C, 0xB4}};
  const Pairs tail = {{0x5788, 0x02}, {0x5789, 0x20}, {0x578A, 0x30}};
  Pairs all;
  // The pairs are collected as they stand in the table, which keeps the 0xFFFF sleep entry visible
  // to the comparison with head.
  for (size_t i = 0; i < setup.size(); i += 2) all.emplace_back(setup[i], setup[i + 1]);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), all.begin()));
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), all.end() - 3));
  // The set-up leaves the gain at 0x03 and 0x10, the codes Gain1239Of gives for 100 %, so the
  // sensor starts at unity until a gain is written.
  const Pairs held = {{0x3E06, 0x00}, {0x3E08, 0x03}, {0x3E09, 0x10}};
  EXPECT_NE(std::search(all.begin(), all.end(), held.begin(), held.end()), all.end());
  // The placeholder rows touch no register the driver writes or reads.
  for (const auto& [reg, value] : all) {
    // Keeping 0x3220 and 0x5000 out of the set-up table also means that, of the two tables, just
    // the binning one writes them.
    for (const uint32_t own : {0x3812u, 0x320Cu, 0x320Eu, 0x3E01u, 0x3208u, 0x3221u, 0x3622u, 0x3220u, 0x5000u})
      EXPECT_NE(reg, own) << std::hex << reg;
  }
  EXPECT_EQ(WrittenRows(BinningTable1239()),
            (Pairs{{0x3220, 0x14}, {0x3215, 0x31}, {0x3213, 0x04}, {0x3239, 0x03}, {0x5000, 0x46}, {0x5901, 0x04},
                   {0x5900, 0xF2}, {0x3211, 0x04}, {0x303F, 0x82}}));
}

// ---- On the simulated camera ---------------------------------------------------------

constexpr const char* kProfile1239 = "SIM-M1239";

// Opens camera 1239 on a simulated device and predicts its sensor writes from the same tables and
// free functions that the arithmetic tests above pin to literal numbers.
class Camera1239Test : public testing::OlderBridgeSimTest<CModel1239> {
 protected:
  // The record is looked up by the profile's product id, so the USB 3 and USB 2 profiles each get
  // their own while sharing Row1239().
  CModel1239& OpenOn(const camsim::Profile& profile) {
    return OlderBridgeSimTest::OpenOn(profile, testing::RecordOf(profile.product_id), Row1239());
  }
  CModel1239& Standard(const char* name = kProfile1239) { return OpenOn(*camsim::FindProfile(name)); }
  // The sensor writes a start at `index` makes, from the tables and the arithmetic.
  static Pairs StartWrites(CModel1239& d, uint8_t index) {
    // Call this after the start: the line length and exposure time are read from the camera, and
    // the start's speed step is what sets the line length.
    Pairs w = WrittenRows(SetupTable1239());
    if (index == 1) testing::Append(w, WrittenRows(BinningTable1239()));
    const Exposure1239 e = Exposure1239Of(d.line_length(), d.PlbGetExpoTime());
    testing::Append(w, WrittenRows(e.rows));
    const SensorOutput o = d.OutputOf(index);
    // The window takes the frame length that the exposure produced, not the fixed 1600, because
    // the vertical blank is derived from it. This is why the exposure has to come before the
    // window.
    testing::Append(w, WrittenRows(Window1239Of(index, o.width, o.height, d.line_length(), e.frame_length).rows));
    testing::Append(w, Pairs{{0x3221, 6}, {0x0100, 1}});
    return w;
  }
};

TEST_F(Camera1239Test, TheOpenOnlyOpensTheDevice) {
  Standard();
  ExpectTheOpenOnlyOpened();
}

class Start1239Test : public Camera1239Test, public ::testing::WithParamInterface<uint8_t> {};

// Runs once for each resolution. The sensor and the chip are compared separately as full lists, so
// an extra, missing or reordered write on either side fails the test.
TEST_P(Start1239Test, FormatLegacyStepProgrammeIdentityTablesWindowTimingStreaming) {
  const uint8_t index = GetParam();
  CModel1239& d = Standard();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(index), S_OK);
  const SensorOutput o = d.OutputOf(index);
  testing::ExpectStartPrologue(*cam, mark, o, 0x3622);

  // The identity is read after the programme and before any sensor write.
  const std::vector<camsim::Op> ops = cam->trace().Since(mark);
  const auto read = std::find_if(ops.begin(), ops.end(), [](const camsim::Op& op) {
    return op.kind == OpKind::kRegisterRead && op.space == Space::kSensor;
  });
  const auto first_sensor_write = std::find_if(ops.begin(), ops.end(), [](const camsim::Op& op) {
    return op.kind == OpKind::kRegisterWrite && op.space == Space::kRegister;
  });
  // A missing read leaves its iterator at the end, so this comparison fails then too. A missing
  // write would pass here but is caught by the list comparison that follows.
  EXPECT_LT(read - ops.begin(), first_sensor_write - ops.begin());

  EXPECT_EQ(testing::SensorWrites(*cam, mark), StartWrites(d, index));
  // The chip: its older programme, then the masked timing of the window.
  const Exposure1239 e = Exposure1239Of(d.line_length(), d.PlbGetExpoTime());
  Pairs bridge = testing::OlderProgrammeWrites();
  testing::Append(bridge, WrittenRows(BridgeTimingRowsOf(Window1239Of(index, o.width, o.height, d.line_length(), e.frame_length).timing,
                                    /*masked=*/true)));
  EXPECT_EQ(testing::BridgeWrites(*cam, mark), bridge);
  // Counted from 0 rather than from the mark, so requests made during the open are covered as
  // well.
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Start1239Test, ::testing::Values(uint8_t(0), uint8_t(1)));

TEST_F(Camera1239Test, TheChipTakesFourBitsOfTheLineLengthsHighByte) {
  // USB 2 at the full frame at speed 0: 25500 = 0x639C, of whose high byte the older
  // chip takes 0x3.
  CModel1239& d = Standard("SIM-M1239-USB2");
  // Set before the start, so that the start's own speed step derives the line length from level 0.
  d.m_speed = 0;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.line_length(), 25500);
  EXPECT_EQ(Fpga(0x2741), 0x9Cu);
  EXPECT_EQ(Fpga(0x2742), 0x03u);
}

// The identity sits in the high byte of the 16-bit answer: 0xE300 carries another byte there, and
// 0x00E2 has the right byte in the wrong half. Both must run into the timeout, and the log line
// must show the full answer.
TEST_F(Camera1239Test, AnIdentityByteThatNeverComesFailsTheStartBeforeAnySensorWrite) {
  struct Case {
    const char* what;
    uint16_t answer;
    const char* line;
  } cases[] = {
      {"another sensor", 0xE300, "InitSensor: chipid timeout, chipid = 0xe300"},
      {"the byte in the low half", 0x00E2, "InitSensor: chipid timeout, chipid = 0x00e2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CModel1239& d = OpenOn(WithIdentity(kProfile1239, c.answer));
    TraceCapture trace;
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::TickCount64();
    EXPECT_EQ(d.StartCamera(0), kSensorIdTimeout);
    EXPECT_GT(win::TickCount64() - start, 2000u);
    EXPECT_EQ(trace.Count(c.line), 1u);
    EXPECT_TRUE(testing::SensorWrites(*cam, mark).empty());
    // Equality also shows that no window timing follows the programme when the identity fails.
    EXPECT_EQ(testing::BridgeWrites(*cam, mark), testing::OlderProgrammeWrites()) << "the chip's programme came first";
    // 50 ms before each read, giving up once more than 2000 ms have passed.
    EXPECT_EQ(testing::IdReads(*cam, mark, 0x3622), 41u);
    Replug();
  }
}

// The low byte is set to 0xFF to show that it plays no part in the match.
TEST_F(Camera1239Test, OnlyTheFirstByteIdentifiesTheSensor) {
  CModel1239& d = OpenOn(WithIdentity(kProfile1239, 0xE2FF));
  EXPECT_EQ(d.StartCamera(0), S_OK);
}

// A refused read counts as an answer of 0x0000 and the wait goes on, so the caller gets the
// identity timeout and not the error of the read.
TEST_F(Camera1239Test, AFailedIdentityReadIsNoMatch) {
  CModel1239& d = Standard();
  TraceCapture trace;
  cam->SetFaults({.stall_request = 0x0A});
  EXPECT_EQ(d.StartCamera(0), kSensorIdTimeout);
  EXPECT_EQ(trace.Count("InitSensor: chipid timeout, chipid = 0x0000"), 1u);
}

// A failed request of the start ends it there: nothing after it goes out and the
// sensor never streams.
TEST_F(Camera1239Test, AFailedRequestEndsTheStartThere) {
  // The two counts locate where the start stopped: bridge_writes is how many chip registers had
  // been written, and id_reads whether the identity had been reached. In the last case the 42
  // writes are the chip's programme alone, since the window timing comes after the set-up table.
  struct Case {
    const char* what;
    camsim::Faults faults;
    size_t bridge_writes;
    size_t id_reads;
  } cases[] = {
      {"format request", {.stall_request = 0x11}, 0, 0},
      {"legacy step", {.stall_request = 0x01}, 0, 0},
      // The format request and legacy step pass, and four of the chip's registers.
      {"fifth chip register", {.stall_next = 1, .stall_after = 6}, 4, 0},
      {"set-up table", {.stall_request = 0x0B}, 42, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CModel1239& d = Standard();
    const size_t mark = cam->trace().Mark();
    cam->SetFaults(c.faults);
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    EXPECT_EQ(testing::BridgeWrites(*cam, mark).size(), c.bridge_writes);
    EXPECT_EQ(testing::IdReads(*cam, mark, 0x3622), c.id_reads);
    const Pairs sensor = testing::SensorWrites(*cam, mark);
    // The pair is matched with its value because the set-up table itself writes 0x0100 = 0; just
    // the value 1 turns streaming on.
    EXPECT_EQ(std::count(sensor.begin(), sensor.end(), std::pair<uint32_t, uint32_t>{0x0100, 1}), 0);
    cam->SetFaults({});
    Replug();
  }
}

// A start that stops early leaves registers half written, but an exposure must not: without the
// final 0x3812 = 0x30 the sensor would stay on hold. The release therefore goes out after the
// failure, and the failure is still what the caller gets.
TEST_F(Camera1239Test, AFailedExposureWriteStillReleasesTheHoldAndIsAnswered) {
  CModel1239& d = Standard();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  // The hold and the line length go out; the exposure's first byte is refused.
  cam->SetFaults({.stall_next = 1, .stall_after = 3});
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(10000)));
  // Three requests pass, the fourth (0x3E01) is refused, and the remaining exposure and frame rows
  // are skipped. The fault covers a single request, so the release gets through.
  EXPECT_EQ(testing::SensorWrites(*cam, mark), (Pairs{{0x3812, 0x00}, {0x320C, 0x09}, {0x320D, 0xC4}, {0x3812, 0x30}}));
  EXPECT_EQ(Reg(0x3812), 0x30u) << "the sensor takes its timing again";
}

// The longer line belongs to one write. If 10000 were stored, the 40 ms exposure that follows
// would give 960 lines and a frame of 1600 instead of 3840 lines and 1926.
TEST_F(Camera1239Test, TheExposureSendsADoubledLineAndKeepsTheStoredOne) {
  CModel1239& d = Standard();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  EXPECT_EQ(testing::SensorWrites(*cam, mark), WrittenRows(Exposure1239Of(2500, 100000).rows));
  EXPECT_EQ(Reg(0x320C) << 8 | Reg(0x320D), 10000u);
  EXPECT_EQ(d.line_length(), 2500);
  EXPECT_EQ(d.frame_length(), 1600);
  ASSERT_EQ(d.SetExpoTimeInternal(40000), S_OK);
  EXPECT_EQ(d.frame_length(), 1926) << "the frame follows the last exposure";
}

// SetSpeedInternal alone leaves the sensor on its old line length. SetSpeed calls for the exposure
// afterwards, and that write is what brings the new length to 0x320C and 0x320D.
TEST_F(Camera1239Test, SpeedStoresTheLineLengthAndTheExposureCarriesIt) {
  CModel1239& d = Standard("SIM-M1239-USB2");
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(2, true), S_OK);
  EXPECT_EQ(d.line_length(), 8840);
  EXPECT_EQ(cam->trace().Since(mark).size(), 0u) << "nothing written";
  // Through the pipeline base the exposure follows; its failure is the speed's answer.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  EXPECT_EQ(Reg(0x320C) << 8 | Reg(0x320D), 12750u) << "3750, 3.4 times as long on USB 2 at the full frame";
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_TRUE(FAILED(d.SetSpeed(2, true)));
}

TEST_F(Camera1239Test, TheGainGoesToTheCoarseAndFineRegisters) {
  CModel1239& d = Standard();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1600), S_OK);
  // The gain is two plain writes, coarse then fine, without the 0x3812 hold that surrounds
  // exposure and window.
  EXPECT_EQ(testing::SensorWrites(*cam, mark), (Pairs{{0x3E08, 0x1F}, {0x3E09, 0x1F}}));
}

TEST_F(Camera1239Test, ThereIsNoRegion) {
  CModel1239& d = Standard();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // An empty rectangle, one that lies inside the frame and one that reaches far outside it get the
  // same empty answer.
  for (const RoiRect& r : {RoiRect{0, 0, 0, 0}, RoiRect{100, 100, 400, 300}, RoiRect{-5, 3, 9000, 9000}}) {
    EXPECT_EQ(d.AlignRoi(r), RoiRect{});
  }
  const size_t mark = cam->trace().Mark();
  // Called with a rectangle that did not pass through AlignRoi, to show that the write itself does
  // nothing and does not depend on an empty region.
  d.WriteRoiRegisters({100, 100, 400, 300});
  EXPECT_EQ(cam->trace().Since(mark).size(), 0u);
}

// The still: the sensor started again at the still index between legacy steps 4 and 3,
// exposed for half the time binned and twice it at the full frame; leaving the still
// writes the pipeline's own exposure again.
TEST_F(Camera1239Test, TheStillSwitchRestartsTheSensorWithItsOwnExposure) {
  struct Case {
    const char* what;
    // Resolution index before the switch, index after it, and whether the still is being entered
    // (1) or left (0). The last two cases make the same move from 1 to 0 and differ in `on` alone,
    // which decides between twice the time and the pipeline's own.
    uint8_t from, to, on;
    uint32_t numerator, denominator;  // of the pipeline's time
  } cases[] = {
      {"into the binned still", 0, 1, 1, 1, 2},
      {"into the full still", 1, 0, 1, 2, 1},
      {"out of the still", 1, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CModel1239& d = Standard();
    ASSERT_EQ(d.StartCamera(c.from), S_OK);
    // Read before the switch, as the pipeline's time is the base for the still's. With t = 10000
    // the binned still would be exposed for 5000 us and the full one for 20000 us.
    const uint32_t t = d.PlbGetExpoTime();
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SwitchStill(c.to, c.on, 0), S_OK);
    EXPECT_EQ(d.index(), c.to);
    // Step 2 belongs to the restart of the sensor and falls between the switch's own steps 4 and
    // 3.
    EXPECT_EQ(testing::LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
    testing::ExpectOneFormat(*cam, mark, d.OutputOf(c.to));
    EXPECT_EQ(testing::IdReads(*cam, mark, 0x3622), 1u);
    const Pairs w = testing::SensorWrites(*cam, mark);
    const Pairs expo = WrittenRows(Exposure1239Of(d.line_length(), t * c.numerator / c.denominator).rows);
    // The eight rows are searched for as one unbroken run, from hold to release, wherever they
    // fall in the restart.
    EXPECT_NE(std::search(w.begin(), w.end(), expo.begin(), expo.end()), w.end());
    const Pairs setup = WrittenRows(SetupTable1239());
    EXPECT_TRUE(std::equal(setup.begin(), setup.end(), w.begin()));
    // Streaming on, then the gain again.
    ASSERT_GE(w.size(), 4u);
    // The last four writes are the two that start streaming and the two of the gain. The gain has
    // to be repeated because the set-up table has put it back to unity.
    EXPECT_EQ((Pairs{w.end() - 4, w.end() - 2}), (Pairs{{0x3221, 6}, {0x0100, 1}}));
    EXPECT_EQ(w[w.size() - 2].first, 0x3E08u);
    EXPECT_EQ(w.back().first, 0x3E09u);
    const Pairs binning = WrittenRows(BinningTable1239());
    // The binning rows must appear when the target is index 1 and be absent when it is index 0.
    EXPECT_EQ(std::search(w.begin(), w.end(), binning.begin(), binning.end()) != w.end(), c.to == 1);
    Replug();
  }
}

// Unlike a failed StartCamera, this logs no timeout line. Step 3 is sent although the restart
// failed, so a caller that gets the timeout still finds the switch sequence completed.
TEST_F(Camera1239Test, AStillWhoseIdentityNeverComesProgramsNothingAndLetsTheStreamGo) {
  CModel1239& d = OpenOn(WithIdentity(kProfile1239, 0x1234));
  TraceCapture trace;
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), kSensorIdTimeout);
  EXPECT_TRUE(testing::SensorWrites(*cam, mark).empty());
  EXPECT_EQ(trace.Count("chipid timeout"), 0u) << "the still's wait gives up quietly";
  EXPECT_EQ(testing::LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
}

TEST_F(Camera1239Test, FramesAreWidthByHeightBytesAndALastPacketMayComeShort) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    CModel1239& d = Standard();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    ExpectAFrameWithAShortLastPacketReadWhole(d, d.OutputOf(index));
    Replug();
  }
}

TEST_F(Camera1239Test, TheGuidePortTakesAPulse) {
  auto& d = Standard();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ExpectTheGuidePulse(d);
}

// ---- Through the exported C API ------------------------------------------------------

class Api1239Test : public DriverCameraFixture {
 protected:
  // Room for four bytes per pixel of the full frame: 2304 * 1536 * 4 = 14155776 bytes.
  std::vector<uint8_t> image_ = std::vector<uint8_t>(size_t(2304) * 1536 * 4);
};

// The start call is given a callback, but the test takes its frames by waiting for them, so events
// are dropped.
void IgnoreEvent1239(unsigned, void*) {}

TEST_F(Api1239Test, OpensStreamsTakesExposureAndGainAndStops) {
  for (const char* name : {"SIM-M1239", "SIM-M1239-USB2"}) {
    SCOPED_TRACE(name);
    camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile(name));
    camsim::FrameStream stream(cam);
    const ModelRecord& record = *Models().at(testing::RecordOf(cam.profile().product_id));
    const std::optional<std::string> id = EnumeratedId(record);
    ASSERT_TRUE(id.has_value());
    HOstrel h = Ostrel_Open(id->c_str());
    ASSERT_NE(h, nullptr);
    // Declared after the camera and the stream, so if an assertion leaves the loop early the
    // handle is closed before the stream object is destroyed.
    std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);
    // No trigger input.
    EXPECT_EQ(Ostrel_put_Option(h, 11, 2), HRESULT(0x80004001));
    ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent1239, nullptr), S_OK);
    FrameInfo info{};
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image_.data(), 0, 8, 0, &info), S_OK) << i;
      EXPECT_EQ(info.width, 2304u);
      EXPECT_EQ(info.height, 1536u);
    }
    (void)Ostrel_put_AutoExpoEnable(h, 0);
    // Marked after automatic exposure is switched off, so the writes that follow come from the
    // calls under test.
    size_t mark = cam.trace().Mark();
    ASSERT_EQ(Ostrel_put_ExpoTime(h, 100000), S_OK);
    // 100 ms doubles the line twice and needs 2400 lines, which fit the normal frame, so the frame
    // length stays at 1600.
    EXPECT_EQ(cam.Register(Space::kRegister, 0x320E) << 8 | cam.Register(Space::kRegister, 0x320F), 1600u);
    EXPECT_EQ(testing::SensorWrites(cam, mark).back(), (std::pair<uint32_t, uint32_t>{0x3812, 0x30}));
    mark = cam.trace().Mark();
    ASSERT_EQ(Ostrel_put_ExpoAGain(h, 400), S_OK);
    // 400 % is the bottom of the third coarse range, hence 0x0F with the lowest fine step 0x10.
    EXPECT_EQ(testing::SensorWrites(cam, mark), (Pairs{{0x3E08, 0x0F}, {0x3E09, 0x10}}));
    ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image_.data(), 0, 8, 0, &info), S_OK);
    EXPECT_EQ(Ostrel_Stop(h), S_OK);
    // Closed here and not at the end of the scope, so that the trace check below includes the
    // close and the handle is gone before the camera is unplugged.
    closer.reset();
    EXPECT_EQ(cam.trace().CountSince(0, OpKind::kUnknown), 0u);
    sim.Unplug(cam);
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_a
