// Camera 1251: the arithmetic as tables of cases (line length, exposure, the interface
// chip's timing record), the tables, then the camera on its simulated camera: open (the
// interface chip, the sensor's id), start, plain frames, exposure, gain, speed, the still
// (nothing), stop; and a sensor that never shows its id.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "camsim/frame_pattern.h"
#include "models/cmos_a/model_1251.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using Pairs1251 = std::vector<std::pair<uint32_t, uint32_t>>;

// 0xFFFF checks that the fall-back to 10560 has no upper end: a level the driver doesn't know gets
// the slowest line instead of indexing out of a table.
TEST(LineLength1251Test, SlowestAtLevelZeroAndAboveTwo) {
  const std::pair<uint16_t, uint16_t> cases[] = {{0, 10560}, {1, 7500}, {2, 5280}, {3, 10560}, {0xFFFF, 10560}};
  for (const auto& [level, line] : cases) EXPECT_EQ(LineLength1251(level), line) << level;
}

// One row of the exposure table: the two inputs, then the line count, frame length and shutter
// they must give. The text in `what` also becomes the test's name, so it must stay unique once its
// spaces are replaced.
struct Exposure1251Case {
  const char* what;
  uint32_t time_us, line_length;
  uint32_t lines, frame, shutter;
};

class Exposure1251Test : public ::testing::TestWithParam<Exposure1251Case> {};

// Checks the numbers first and the register pairs after them, so a failure shows whether the
// arithmetic or the split into bytes went wrong.
TEST_P(Exposure1251Test, LinesFrameAndShutterBetweenHoldAndRelease) {
  const Exposure1251Case& c = GetParam();
  const Exposure1251 e = Exposure1251Of(c.time_us, c.line_length);
  EXPECT_EQ(e.lines, c.lines);
  EXPECT_EQ(e.frame, c.frame);
  EXPECT_EQ(e.shutter, c.shutter);
  // Recovers the line count from the other two results. In the frame, 1125 - 1079 - 1 = 45 lines;
  // past it the shutter stays at 7, so 1126 - 7 - 1 = 1118, which is the frame less 8.
  EXPECT_EQ(e.frame - e.shutter - 1, std::max(e.lines, 1u) <= 1117 ? e.lines : e.frame - 8);
  const std::array<uint16_t, 16> rows = {0x3001, 1,
                                         0x3018, uint16_t(c.frame & 0xFF),
                                         0x3019, uint16_t((c.frame >> 8) & 0xFF),
                                         0x301A, uint16_t((c.frame >> 16) & 3),
                                         0x3020, uint16_t(c.shutter & 0xFF),
                                         0x3021, uint16_t((c.shutter >> 8) & 0xFF),
                                         0x3022, uint16_t((c.shutter >> 16) & 3),
                                         0x3001, 0};
  // The whole array is compared, so the hold must stay first and the release last, with the three
  // bytes of each value between them.
  EXPECT_EQ(e.rows, rows);
}

// The line count is rounded to the nearest: 480000 clocks / 10560 = 45.45 gives 45, and 480000 /
// 5280 = 90.9 gives 91. A line length of 48 makes a line last one microsecond, so the time equals
// the line count and the edge at 1117 can be hit exactly. In the last case the frame 3000008 is
// 0x2DC6C8, and its top byte 0x2D is masked to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Exposure1251Test,
    ::testing::Values(Exposure1251Case{"10 ms at level 0", 10000, 10560, 45, 1125, 1079},
                      Exposure1251Case{"10 ms at level 2", 10000, 5280, 91, 1125, 1033},
                      Exposure1251Case{"0 us is one line", 0, 5280, 1, 1125, 1123},
                      Exposure1251Case{"line length 0 is one line", 10000, 0, 1, 1125, 1123},
                      Exposure1251Case{"1117 lines stay in the frame", 1117, 48, 1117, 1125, 7},
                      Exposure1251Case{"1118 lines lengthen it", 1118, 48, 1118, 1126, 7},
                      Exposure1251Case{"frame bits 16 and 17", 3000000, 48, 3000000, 3000008, 7}),
    [](const auto& info) {
      // GoogleTest accepts letters, digits and underscores in a parameter name, so "10 ms at level
      // 0" becomes "10_ms_at_level_0". The cast keeps a negative char out of isalnum, where it
      // would be undefined.
      std::string name;
      for (const char* p = info.param.what; *p != 0; ++p) name += std::isalnum(uint8_t(*p)) ? *p : '_';
      return name;
    });

TEST(Timing1251Test, TheRecordAndItsMaskedHighBytes) {
  const BridgeTimingRows rows = BridgeTimingRowsOf(Timing1251(10560), true);
  // L = 10560 keeps 12 bits (0x2742 = 0x09); p5 = 8612 keeps bits 8-9 in 0x2744.
  const uint16_t head[] = {0x2741, 0x40, 0x2742, 0x09, 0x2743, 0xA4, 0x2744, 0x01, 0x2745, 0x65, 0x2746, 0x04,
                           0x2747, 15,   0x2748, 0,    0x2749, 3,    0x274A, 0,    0x2710, 0x73, 0x2711, 220,
                           0x2712, 0,    0x2713, 236,  0x2714, 0,    0x2715, 0xB8, 0x2716, 0x0B, 0x2717, 0xC8,
                           0x2718, 0x0B, 0x2720, 12,   0x2721, 0,    0x2722, 21,   0x2723, 0,    0x2724, 0x80,
                           0x2725, 0x07, 0x2726, 0x38, 0x2727, 0x04};
  // The form of std::equal with both ends also compares the lengths, so a 28th register pair would
  // fail here as well as a wrong value.
  EXPECT_TRUE(std::equal(std::begin(head), std::end(head), rows.begin(), rows.end()));
  // The record itself keeps the full blanking, 3332 here; the masking to ten bits happens when the
  // rows are built.
  EXPECT_EQ(Timing1251(5280).h_blank, 5280 - 1948);
}

TEST(Tables1251Test, CountsTheGivenRowsAndThePulses) {
  const std::span<const uint16_t> t = InterfaceTable1251();
  ASSERT_EQ(t.size(), 2u * 42);
  const uint16_t head[] = {0x2705, 0x00, 0x2706, 0x03, 0x2705, 0x00, 0x2780, 0x00, 0x2781, 0x30, 0x2782, 0x04};
  EXPECT_TRUE(std::equal(std::begin(head), std::end(head), t.begin()));
  const uint16_t tail[] = {0x276C, 0x01, 0x276C, 0x00, 0x376C, 0x01, 0x376C, 0x00};
  EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), t.end() - 8));
  size_t pulses_276c = 0, pulses_2660 = 0;
  // Steps pair by pair and looks one pair ahead, hence the bound of i + 3. A pulse is a 1 followed
  // at once by a 0 on the same register; of two pulses in a row, the 0 and 1 between them don't
  // count as a third.
  for (size_t i = 0; i + 3 < t.size(); i += 2) {
    const bool pulse = t[i + 2] == t[i] && t[i + 1] == 1 && t[i + 3] == 0;
    if (pulse && t[i] == 0x276C) ++pulses_276c;
    if (pulse && t[i] == 0x2660) ++pulses_2660;
  }
  EXPECT_EQ(pulses_276c, 3u);
  EXPECT_EQ(pulses_2660, 1u);
  // 0xFFFF in the register place marks a wait in sensor lists such as table J. The interface table
  // must hold plain writes alone, as the open test expects one traced write for each of its 42
  // pairs.
  for (size_t i = 0; i < t.size(); i += 2) EXPECT_NE(t[i], 0xFFFF) << "no waits";
  ASSERT_EQ(TableI1251().size(), 2u * 10);
  EXPECT_EQ(TableI1251()[18], 0x304A);
  EXPECT_EQ(TableI1251()[19], 0xC2);
  EXPECT_EQ(std::vector<uint16_t>(TableJ1251().begin(), TableJ1251().end()),
            (std::vector<uint16_t>{0x3000, 0, 0xFFFF, 25, 0x3002, 0, 0xFFFF, 10}));
}

// ---- On the simulated camera ---------------------------------------------------------------

class Model1251SimTest : public ostrel::testing::DriverSimTest<CModel1251, Row1251> {
 protected:
  CModel1251& OpenIt() { return Open(855, "SIM-M1251", RowCModel1251()); }
  // The register writes since `mark` in one address space, in the order sent: kRegister for the
  // sensor, kFpga for the interface chip. The order between the two spaces is lost, so a test
  // can't check with it that a sensor write came before a chip write.
  Pairs1251 Writes(size_t mark, Space space) const {
    Pairs1251 out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == space) out.emplace_back(op.address, op.value);
    }
    return out;
  }
  // The vendor requests since `mark` with the given request code, kept whole so that a test can
  // look at their wire value and index.
  std::vector<camsim::Op> Requests(size_t mark, uint8_t request) const {
    std::vector<camsim::Op> out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      if (op.request == request) out.push_back(op);
    }
    return out;
  }
};

TEST_F(Model1251SimTest, OpenStartsTheInterfaceChipAndWaitsForTheSensor) {
  CModel1251& d = OpenIt();
  // Mark 0 takes in the trace from its beginning, so these checks cover the entire open and would
  // catch a second legacy step.
  const std::vector<camsim::Op> legacy = Requests(0, 0x01);
  ASSERT_EQ(legacy.size(), 1u);
  EXPECT_EQ(legacy[0].wire_value, 2);
  const Pairs1251 chip = Writes(0, Space::kFpga);
  ASSERT_EQ(chip.size(), 42u);
  EXPECT_EQ(chip.front(), (std::pair<uint32_t, uint32_t>{0x2705, 0}));
  EXPECT_EQ(chip.back(), (std::pair<uint32_t, uint32_t>{0x376C, 0}));
  const std::vector<camsim::Op> reads = Requests(0, 0x0A);
  // The simulated sensor shows its id at the first poll, so a single read ends the wait.
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].wire_index, 0x301E);
  // The open sets no speed level, so the line length is still the member's initial value.
  EXPECT_EQ(d.line_length(), kStartLineLength1251);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

TEST_F(Model1251SimTest, StartProgramsSensorAndInterfaceChipAndStreamsPlainFrames) {
  CModel1251& d = OpenIt();
  camsim::FrameStream stream(*cam, SmallFrames({1920, 1080, camsim::PixelEncoding::kRaw8, 8}));
  // Taken after the open, so that the 42 interface table writes don't mix with those of the start.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const Pairs1251 sensor = Writes(mark, Space::kRegister);
  ASSERT_GT(sensor.size(), 60u);
  // The reset must come before the first row of table A, or it would undo what the tables have
  // set.
  EXPECT_EQ(sensor.front(), (std::pair<uint32_t, uint32_t>{0x3003, 1}));
  EXPECT_EQ(sensor[1], (std::pair<uint32_t, uint32_t>{0x305C, 0x18}));
  // Table J last: operate, then 0x3002.
  EXPECT_EQ(sensor[sensor.size() - 2], (std::pair<uint32_t, uint32_t>{0x3000, 0}));
  // Table J has a wait after each of its two writes. Waits leave no register write in the trace,
  // so the two writes stand side by side at the end.
  EXPECT_EQ(sensor.back(), (std::pair<uint32_t, uint32_t>{0x3002, 0}));
  // Read from the driver rather than fixed, so the test holds for whichever speed level the camera
  // starts with.
  const uint16_t line = LineLength1251(d.m_speed);
  EXPECT_EQ(d.line_length(), line);
  EXPECT_EQ(cam->Register(Space::kRegister, 0x301C), line & 0xFFu);
  EXPECT_EQ(cam->Register(Space::kRegister, 0x301D), uint32_t(line >> 8));
  // The interface chip's timing at that line length, then the packet format.
  Pairs1251 timing;
  const BridgeTimingRows rows = BridgeTimingRowsOf(Timing1251(line), true);
  for (size_t i = 0; i < rows.size(); i += 2) timing.emplace_back(rows[i], rows[i + 1]);
  // Comparing the full list also proves that the start sends the interface chip no other register.
  EXPECT_EQ(Writes(mark, Space::kFpga), timing);
  const std::vector<camsim::Op> format = Requests(mark, 0x11);
  ASSERT_EQ(format.size(), 1u);
  EXPECT_EQ(format[0].wire_value, 1920);
  EXPECT_EQ(format[0].wire_index, 1080);

  // Frames: width x height bytes, nothing more.
  std::vector<uint8_t> buffer(size_t(1920) * 1080);
  std::vector<int32_t> results;
  {
    win::ForeignWaitScope foreign;
    std::thread reader = ostrel::testing::ClockThread([&] {
      for (int i = 0; i < 2; ++i) {
        PlbFrame f;
        f.data = buffer.data();
        results.push_back(d.ReadFrame(f, 1920, 1080, nullptr));
      }
    });
    reader.join();
  }
  EXPECT_EQ(results, (std::vector<int32_t>{1, 1}));
  // Both reads fill the same buffer, so what is left is the second frame, pattern 1 when counting
  // from 0.
  EXPECT_EQ(buffer, camsim::EncodePattern({1920, 1080, camsim::PixelEncoding::kRaw8, 8}, 1));
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

TEST_F(Model1251SimTest, ExposureGainSpeedStillAndStop) {
  CModel1251& d = OpenIt();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The speed goes first because the exposure is worked out from the stored line length.
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(d.line_length(), 10560u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // 10 ms at 10560: 45 lines, frame 1125, shutter 1079.
  EXPECT_EQ(Writes(mark, Space::kRegister), (Pairs1251{{0x3001, 1}, {0x3018, 0x65}, {0x3019, 4}, {0x301A, 0},
                                                       {0x3020, 1079 & 0xFF}, {0x3021, 1079 >> 8}, {0x3022, 0},
                                                       {0x3001, 0}}));
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  // 5280 is 0x14A0, so the low byte is 0xA0.
  EXPECT_EQ(cam->Register(Space::kRegister, 0x301C), 5280u & 0xFF);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // The same 10 ms is now 91 lines of 5280 clocks, and 1125 - 91 - 1 = 1033.
  EXPECT_EQ(cam->Register(Space::kRegister, 0x3020), 1033u & 0xFF);
  // The code counts steps of 0.3 dB: 200 percent is 6.02 dB, 20 steps, and 5000 percent is 33.98
  // dB, 113 steps. A gain under 100 percent ends at code 0 instead of going negative.
  for (const auto& [gain, code] : {std::pair<uint16_t, uint32_t>{100, 0}, {200, 20}, {5000, 113}, {10, 0}}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
    EXPECT_EQ(Writes(mark, Space::kRegister), (Pairs1251{{0x3014, code}})) << gain;
  }
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  // An unmoved mark means that the still switch sent nothing at all. The same mark then serves the
  // stop, whose one sensor write is the reset.
  EXPECT_EQ(cam->trace().Mark(), mark);
  (void)d.StopCamera();
  EXPECT_EQ(Writes(mark, Space::kRegister), (Pairs1251{{0x3003, 1}}));
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// A failed row of a hold-framed list is answered, and the hold is still released: the
// sensor would otherwise take no later timing write.
TEST_F(Model1251SimTest, AFailedTimingRowStillReleasesTheHold) {
  CModel1251& d = OpenIt();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Both users of the hold are tried: the exposure's eight pairs first, then the speed's four.
  for (const bool exposure : {true, false}) {
    const size_t mark = cam->trace().Mark();
    camsim::Faults faults;
    faults.stall_after = 2;  // the hold and one more row go through
    // Just one transfer fails. The release that follows can then reach the camera, which is what
    // the test looks for.
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(exposure ? d.SetExpoTimeInternal(20000) : d.SetSpeed(1, true))) << exposure;
    const Pairs1251 writes = Writes(mark, Space::kRegister);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), (std::pair<uint32_t, uint32_t>{0x3001, 1}));
    EXPECT_EQ(writes.back(), (std::pair<uint32_t, uint32_t>{0x3001, 0})) << exposure;
  }
}

// Another sensor: the open ends after about 2 s of 50 ms reads with the time-out, and
// writes no sensor register.
TEST_F(Model1251SimTest, AnotherSensorIdFailsTheOpen) {
  camsim::Profile profile = *camsim::FindProfile("SIM-M1251");
  std::vector<camsim::Responder> answers(profile.responders.begin(), profile.responders.end());
  // Makes sure that the first responder is the id register before its value is changed; otherwise
  // the test could alter another answer and prove nothing.
  ASSERT_EQ(answers[0].address, 0x301Eu);
  answers[0].value = 0xB201;
  profile.responders = answers;
  // Plugged and built by hand because Open takes a profile by name, while this one is a changed
  // copy whose open has to fail.
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel1251>(RowCModel1251(), Models().at(855), config.get(), sim.Path(*cam));
  const uint64_t start = win::TickCount64();
  // The HRESULT form of Win32 error 31, ERROR_GEN_FAILURE.
  EXPECT_EQ(driver->OpenUSB(nullptr), HRESULT(0x8007001F));
  EXPECT_GT(win::TickCount64() - start, 2000u);
  // Reads 50 ms apart over 2000 ms make about 40; the bound of 39 leaves room for one fewer at the
  // edges.
  EXPECT_GE(Requests(0, 0x0A).size(), 39u);
  EXPECT_EQ(Writes(0, Space::kRegister).size(), 0u);
}

}  // namespace
}  // namespace ostrel::models::cmos_a
