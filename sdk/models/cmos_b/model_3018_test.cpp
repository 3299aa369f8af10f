// Camera 3018: exposure factor, line length by level, index, link, FPGA generation and
// R, read modes and windows of both generations as tables; on its simulated camera the
// open's FPGA version (new and older), the start (chip id, clock table, start-up table,
// FPGA crop or sensor window, stream), exposure across the line-length doubling, gain,
// bin/skip, temperature, frames with 52 or 4 bytes after them, stills read twice, the
// still switch, stop. Faults: a chip id that never comes ends the start with 0x8007001F
// and its line, nothing written to the sensor; a failed 0x3064 read clears R.
#include "models/cmos_b/model_3018.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/cmos_b/model_1142.h"
#include "models/cmos_b/model_c850.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/raw_frame.h"
#include "models/common/variant_sim_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using Writes3018 = std::vector<std::pair<uint32_t, uint32_t>>;

// Positions in Models() of the USB 3 record and its USB 2 twin. OpenWith compares against the
// first one to pick the simulated camera, so a record other than 1175 gets the USB 2 profile.
constexpr size_t kRecord3018 = 1175, kRecord4018 = 1176;

TEST(Arithmetic3018, ExposureFactorByRLinkAndGeneration) {
  EXPECT_DOUBLE_EQ(ExposureFactor3018(true, true, true), 267);
  EXPECT_DOUBLE_EQ(ExposureFactor3018(false, false, true), 534);
  EXPECT_DOUBLE_EQ(ExposureFactor3018(true, true, false), 210);
  EXPECT_DOUBLE_EQ(ExposureFactor3018(false, true, false), 420);
  // On USB 2 the older FPGA keeps 210 with R clear, just as its line length stays undoubled there.
  // Factor and line length double together, so the time of one line is the same either way: 534 /
  // 60000 equals 267 / 30000.
  EXPECT_DOUBLE_EQ(ExposureFactor3018(false, false, false), 210);
  // 2 s at k 534 over 9000: 118,667 lines halved once, 0x300C = 18000.
  EXPECT_EQ(FitLinesC850(Lines1142(2000000, 534, 9000), 9000), (LinesC850{59333, 18000, 1}));
}

TEST(Arithmetic3018, LineLengthByLevelIndexLinkGenerationAndR) {
  // The last two cases pin the fallback: level 4 and index 3 are both expected to give 9000, the
  // value the driver's line-length fields start with.
  struct Case {
    uint16_t level;
    uint8_t index;
    bool usb3, fresh, r;
    uint32_t line;
  } cases[] = {
      {0, 0, false, true, true, 30000},   // 76,800 capped
      {0, 0, false, true, false, 60000},  // then doubled
      {0, 0, true, true, true, 24000},    {3, 2, true, true, false, 16000},
      {0, 0, false, false, true, 57600},  // older FPGA: 18000 x 3.2, no cap
      {0, 0, false, false, false, 57600},  // older FPGA on USB 2: not doubled
      {1, 1, true, false, false, 16000},   // older FPGA on USB 3: doubled
      {2, 2, false, false, true, 7840},    // 5600 x 1.4
      {4, 0, true, true, true, 9000},      {0, 3, true, false, true, 9000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " index " << int(c.index) << " usb3 " << c.usb3
                                      << " new " << c.fresh << " R " << c.r);
    EXPECT_EQ(LineLength3018(c.level, c.index, c.usb3, c.fresh, c.r), c.line);
  }
}

TEST(Arithmetic3018, ReadModesAndWindowsOfBothGenerations) {
  // In these values binning differs from skipping by 0x0800, and the new FPGA from the older one
  // by 0x4000 at indexes 1 and 2.
  EXPECT_EQ(ReadMode3018(1, true, true), 0x60C3);
  EXPECT_EQ(ReadMode3018(2, false, true), 0x69C7);
  EXPECT_EQ(ReadMode3018(0, false, false), 0x0041);
  EXPECT_EQ(ReadMode3018(1, false, false), 0x28C3);
  EXPECT_EQ(ReadMode3018(2, true, false), 0x21C7);
  // The ends cover a picture 4 columns and 8 rows larger than asked, scaled by the step s of 1, 2
  // or 4 and less 2s - 1. At index 1: (2456 + 4) x 2 - 3 = 4917 and (1842 + 8) x 2 - 3 = 3697.
  EXPECT_EQ(NewWindowEnd3018(0, 4912, 3684), (WindowEnd3018{4915, 3691}));
  EXPECT_EQ(NewWindowEnd3018(1, 2456, 1842), (WindowEnd3018{4917, 3697}));
  EXPECT_EQ(NewWindowEnd3018(2, 1228, 922), (WindowEnd3018{4921, 3713}));
  // The older list adds 4 columns but 2 rows to the output size (2460 x 1844), and its frame
  // length is the height plus 500: 1842 + 500 = 2342.
  const auto p = OlderWindowPairs3018(1, 2456, 1842, 0x20C3);
  EXPECT_EQ(p, (std::array<uint16_t, 24>{0x0104, 0x0100, 0x0344, 8, 0x0348, 2 * 2456 + 5 + 4, 0x0346, 8, 0x034A,
                                         2 * 1842 + 5 + 2, 0x0400, 0, 0x0404, 0x0010, 0x034C, 2460, 0x034E, 1844,
                                         0x3040, 0x20C3, 0x0340, 2342, 0x0104, 0}));
}

class Model3018SimTest : public ostrel::testing::DriverSimTest<CModel3018, Row3018> {
 protected:
  // Keeps the order in which the camera received the writes and drops those of other address
  // spaces; FPGA writes have to be asked for with kFpga.
  Writes3018 WritesSince(size_t mark, camsim::Space space = camsim::Space::kRegister) {
    Writes3018 out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      if (op.space == space) out.emplace_back(op.address, op.value);
    }
    return out;
  }
  // Looks for `part` as one unbroken run, so a stray write between two expected ones fails the
  // check as surely as a wrong order does.
  static bool Contains(const Writes3018& all, const Writes3018& part) {
    return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
  }
  // The simulated camera with one answer changed, opened on `record`.
  CModel3018& OpenWith(size_t record, camsim::Space space, uint32_t address, uint32_t value) {
    profile_ = *camsim::FindProfile(record == kRecord3018 ? "SIM-M3018" : "SIM-M3018-USB2");
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    // Both space and address must match. An address without a responder in the profile changes
    // nothing and reports nothing, so the test then runs on the stock answers.
    for (camsim::Responder& r : answers_) {
      if (r.space == space && r.address == address) r.value = value;
    }
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel3018>(RowCModel3018(), Models().at(record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Model3018SimTest, NewFpgaStartCropsInTheFpgaAndFollowsTheWindowHeight) {
  CModel3018& d = Open(kRecord3018, "SIM-M3018", RowCModel3018());
  ASSERT_TRUE(d.new_fpga());
  uint16_t v = 0;
  EXPECT_EQ(d.ReadFpgaVersion(&v), S_OK);
  EXPECT_EQ(v, 0x0600);
  // Set directly, before the start, so that the start computes its line length for level 0.
  d.m_speed = 0;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  // The FPGA takes the width in units of four pixels, 2456 / 4 = 614, and the height in rows.
  EXPECT_TRUE(Contains(WritesSince(mark, camsim::Space::kFpga),
                       {{0x4000, 1}, {0x2000, 1}, {0xA200, 614}, {0xA400, 1842}, {0xA600, 1}, {0xA800, 2}}));
  const Writes3018 w = WritesSince(mark);
  EXPECT_TRUE(Contains(w, {{0x0100, 0}, {0x0104, 0x0100}, {0x0304, 6}, {0x0306, 100}, {0x0302, 1}, {0x0300, 6},
                           {0x030A, 1}, {0x0308, 12}, {0x0104, 0}, {0x0104, 0}}));
  // The new window goes out between a hold (0x0104 = 0x0100) and its release, with 2460 x 1850 as
  // the output size: the 4 and 8 extra that NewWindowEnd3018 also allows for.
  EXPECT_TRUE(Contains(w, {{0x0104, 0x0100}, {0x0344, 0}, {0x0348, 4917}, {0x0346, 0}, {0x034A, 3697},
                           {0x034C, 2460}, {0x034E, 1850}, {0x0104, 0}}));
  EXPECT_TRUE(Contains(w, {{0x301A, 0x0010}, {0x301E, 0}, {0x301A, 0x001E}}));
  EXPECT_EQ(d.line_length(), 14500u);
  size_t at = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // The frame length comes first and is the window height plus 100: 1842 + 100 = 1942.
  EXPECT_EQ(WritesSince(at), (Writes3018{{0x0340, 1942}, {0x3012, 18}}));  // 1000 x 267 / 14500 + 0.5
  at = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(WritesSince(at), (Writes3018{{0x0104, 0x0100}, {0x305E, 0x1609}, {0x0104, 0}})) << "index 1 halves";
  // Clearing the skip flag first makes the expected mode the binned one of index 1, 0x68C3 instead
  // of 0x60C3.
  d.m_skip = 0;
  at = cam->trace().Mark();
  ASSERT_EQ(d.SetBinSkipMode(0), S_OK);
  EXPECT_TRUE(Contains(WritesSince(at), {{0x3040, 0x68C3}}));
  int16_t t = 0;
  ASSERT_EQ(d.GetTemperature(&t), S_OK);
  EXPECT_EQ(t, 1468);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// An older FPGA: the sensor's own window and frame length, no FPGA crop, 4 bytes after
// the frames, no version reported; both sides of the new range's ends.
TEST_F(Model3018SimTest, OlderFpgaProgramsTheSensorWindow) {
  // One below 0x0501 and one above 0x0FFF. A numerically higher version such as 0x1000 still
  // counts as the older generation.
  for (const uint16_t version : {uint16_t(0x0500), uint16_t(0x1000)}) {
    SCOPED_TRACE(version);
    CModel3018& d = OpenWith(kRecord3018, camsim::Space::kFpga, 0xFEFF, version);
    ASSERT_FALSE(d.new_fpga());
    uint16_t v = 0;
    // E_NOTIMPL: the call fails although the driver did read a version at open and chose its
    // generation by it.
    EXPECT_EQ(d.ReadFpgaVersion(&v), HRESULT(0x80004001));
    PlbFrame probe;
    EXPECT_EQ(RawFrameBytes(probe, 4912, 3684, d.FrameRead())->bytes, uint64_t(4912) * 3684 + 4);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    // Here the first value is two less than the width in units of four: 4912 / 4 - 2 = 1226.
    EXPECT_TRUE(Contains(WritesSince(mark, camsim::Space::kFpga), {{0x0000, 1226}, {0x0001, 3684}}));
    const Writes3018 w = WritesSince(mark);
    EXPECT_TRUE(Contains(w, {{0x0304, 8}, {0x0306, 70}, {0x0302, 1}, {0x030A, 1}, {0x0300, 4}, {0x0308, 12}}));
    // The end of the older window list, with the frame length 3684 + 500 = 4184.
    EXPECT_TRUE(Contains(w, {{0x3040, 0x0041}, {0x0340, 4184}, {0x0104, 0}}));
    // 3784 would be 3684 + 100, the new generation's rule for the frame length.
    EXPECT_TRUE(std::none_of(w.begin(), w.end(), [](const auto& p) { return p.first == 0x0340 && p.second == 3784; }))
        << "the frame length does not follow the exposure";
    // The driver goes before the camera it is connected to, and both go before OpenWith replaces
    // the profile.
    driver.reset();
    sim.Unplug(*cam);
  }
  CModel3018& d = OpenWith(kRecord3018, camsim::Space::kFpga, 0xFEFF, 0x0501);
  EXPECT_TRUE(d.new_fpga());
  PlbFrame probe;
  EXPECT_EQ(RawFrameBytes(probe, 4912, 3684, d.FrameRead())->bytes, uint64_t(4912) * 3684 + 52);
}

TEST_F(Model3018SimTest, Usb2LevelZeroIsCappedAndAClearModeBitDoublesIt) {
  // A 0x3064 that reads 0 clears R at the start. The line length is capped at 30000 first and
  // doubled afterwards, which is why 60000 exceeds the cap.
  CModel3018& d = OpenWith(kRecord4018, camsim::Space::kSensor, 0x3064, 0);
  d.m_speed = 0;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_FALSE(d.mode_bit());
  EXPECT_EQ(d.line_length(), 60000u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  // Looks at the last write because the frame length may precede the exposure lines.
  EXPECT_EQ(WritesSince(mark).back(), (std::pair<uint32_t, uint32_t>{0x3012, 17800}));  // 2e6 x 534 / 60000
}

TEST_F(Model3018SimTest, FramesStillsStillSwitchAndStop) {
  CModel3018& d = Open(kRecord3018, "SIM-M3018", RowCModel3018());
  d.m_speed = 2;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(SUCCEEDED(d.StartSensor()));
  {
    camsim::FrameStream stream(*cam, SmallFrames({4912, 3684, camsim::PixelEncoding::kRaw8, 8}));
    stream.Start();
    // The 64 spare bytes leave room for the 52 that follow the picture on the new FPGA.
    std::vector<uint8_t> buffer(size_t(4912) * 3684 + 64, 0);
    PlbFrame still;
    still.data = buffer.data();
    still.still = 1;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.ReadFrame(still, 4912, 3684, nullptr), 1);
    // One ReadFrame call for a still takes two frames off the stream.
    EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kFrame), 2u);
    stream.Stop();
  }
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  Writes3018 w = WritesSince(mark);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x0103, 0x0100}));
  EXPECT_EQ(d.line_length(), 14500u) << "level 0 for the still";
  mark = cam->trace().Mark();
  // The level set before the start has to survive the still, since the switch back computes the
  // line length from it again.
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(d.line_length(), 17000u) << "level 2 again";
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(WritesSince(mark), (Writes3018{{0x0100, 0}}));
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

TEST_F(Model3018SimTest, ASensorThatNeverAnswersFailsTheStartShowingTheFailedRead) {
  // The camera would answer the right chip id, 0x0050, so the failure comes from the stalled
  // request alone. The log then shows 0xffff, as no read delivered a value.
  CModel3018& d = OpenWith(kRecord3018, camsim::Space::kSensor, 0x0000, 0x0050);
  // Has to exist before the start, or the line logged during it would be missed.
  const ostrel::testing::CollectedTrace lines;
  cam->SetFaults({.stall_request = 0x0A});
  EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
  cam->SetFaults({});
  EXPECT_EQ(lines.Count("InitSensor: chipid timeout, chipid = 0xffff"), 1u);
}

TEST_F(Model3018SimTest, AWrongSensorChipIdFailsTheStart) {
  // Differs from 0x0050 in the high byte alone, so a comparison of the low byte would let it pass.
  // Reads succeed here, and the log shows the value that was read.
  CModel3018& d = OpenWith(kRecord3018, camsim::Space::kSensor, 0x0000, 0x0150);
  const ostrel::testing::CollectedTrace lines;
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
  EXPECT_EQ(lines.Count("InitSensor: chipid timeout, chipid = 0x0150"), 1u);
  // Only the pipeline's own set-up (0xF800, 0xFC00) comes before the poll.
  for (const auto& [reg, value] : WritesSince(mark)) EXPECT_GE(reg, 0xF800u) << std::hex << reg << " = " << value;
  // The FPGA stays untouched too: the chip id is checked before the clock table, the crop and the
  // stream.
  EXPECT_TRUE(WritesSince(mark, camsim::Space::kFpga).empty());
}

}  // namespace
}  // namespace ostrel::models::cmos_b
