#include "models/ccd/ccd_a_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "catalogue/model_catalogue.h"
#include "device/camera/base_impl.h"
#include "models/ccd/frame_rows.h"
#include "models/ccd/ccd_a_driver_test_support.h"
#include "win/event.h"

namespace ostrel::models::ccd {
namespace {

using camsim::OpKind;
using camsim::Space;

// Every row names its family label, has its frame row and its number as its index.
TEST(CcdARows, EveryRowHasItsFrameRowAndNumber) {
  ASSERT_EQ(CcdARows().size(), 42u);
  for (size_t i = 0; i < CcdARows().size(); ++i) {
    const CcdARow& r = CcdARows()[i];
    EXPECT_EQ(r.number, i + 1);
    EXPECT_EQ(r.label, "CcdA" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1));
    const auto frames = FrameRows();
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [&](const FrameRow& f) { return f.label == r.label; }))
        << r.label;
  }
  EXPECT_EQ(CcdARowByLabel("CcdA43"), nullptr);
}

// The default linear tables: black up to the row's darkest inputs, then rising to 255;
// CcdA25 starts with its own thirteen values; the other rows install none.
TEST(CcdARows, DefaultLinearTablesHaveTheirShape) {
  struct Case {
    const char* label;
    size_t zeros;  // 0: no table
  } cases[] = {{"CcdA10", 12}, {"CcdA18", 12}, {"CcdA19", 12}, {"CcdA22", 12}, {"CcdA23", 12}, {"CcdA29", 12},
               {"CcdA30", 12}, {"CcdA31", 12}, {"CcdA32", 8},  {"CcdA33", 8},  {"CcdA34", 13}, {"CcdA35", 13},
               {"CcdA36", 13}, {"CcdA37", 13}, {"CcdA38", 11}, {"CcdA39", 11}, {"CcdA01", 0},  {"CcdA24", 0},
               {"CcdA40", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto t = CcdARowByLabel(c.label)->linear;
    if (c.zeros == 0) {
      EXPECT_TRUE(t.empty());
      continue;
    }
    ASSERT_EQ(t.size(), 256u);
    EXPECT_EQ(t[c.zeros - 1], 0);
    EXPECT_GT(t[c.zeros], 0);
    EXPECT_EQ(t[255], 255);
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
  }
  const auto a25 = CcdARowByLabel("CcdA25")->linear;
  ASSERT_EQ(a25.size(), 256u);
  EXPECT_TRUE(std::equal(a25.begin(), a25.begin() + 13, std::begin({0, 0, 1, 1, 1, 1, 2, 2, 2, 4, 5, 6, 7})));
  EXPECT_TRUE(std::is_sorted(a25.begin(), a25.end()));
  EXPECT_EQ(a25[255], 255);
}

// The dual rows take the packed form when the camera answers 1 to request 0x10, the
// legacy form otherwise; CcdA16 opens without asking; the packed rows are packed from
// construction, CcdA01 writes packed by itself with its flag clear.
TEST_F(CcdADriverTest, TheOpenChoosesTheFrontEndForm) {
  struct Case {
    Key key;
    uint8_t answer;
    uint8_t packed;
    bool asks;
  } cases[] = {
      {{"M9143", "CcdA21"}, 1, 1, true}, {{"M9143", "CcdA21"}, 2, 0, true}, {{"M9143", "CcdA21"}, 0, 0, true},
      {{"M8142", "CcdA16"}, 1, 0, false}, {{"M8149", "CcdA28"}, 0, 1, false}, {{"M8306", "CcdA01"}, 1, 0, false},
      {{"M8031", "CcdA11"}, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key.label) + " answering " + std::to_string(c.answer));
    CcdADriver& d = OpenCcd(c.key, c.answer);
    EXPECT_EQ(d.m_packed_afe, c.packed);
    EXPECT_EQ(!Requests(0, 0x10).empty(), c.asks);
    driver.reset();
    sim.Unplug(*cam);
  }
}

// CcdA18 takes Bayer order 1 from a packed answer and 0 otherwise, CcdA32 the reverse;
// CcdA34 keeps the byte for its exposure.
TEST_F(CcdADriverTest, TheOpenSetsTheBayerOrderAndKeepsTheFormByte) {
  struct Case {
    Key key;
    uint8_t answer;
    uint8_t bayer;
  } cases[] = {{{"M8141", "CcdA18"}, 1, 1}, {{"M8141", "CcdA18"}, 0, 0}, {{"M8200", "CcdA32"}, 1, 0},
               {{"M8200", "CcdA32"}, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key.label) + " answering " + std::to_string(c.answer));
    CcdADriver& d = OpenCcd(c.key, c.answer);
    EXPECT_EQ(d.m_bayer, c.bayer);
    driver.reset();
    sim.Unplug(*cam);
  }
  CcdADriver& d = OpenCcd({"M8311", "CcdA34"}, 1);
  EXPECT_EQ(d.afe_form(), 1);
  EXPECT_EQ(d.m_packed_afe, 1);
}

// An FPGA-form start: register 8 = 0, the packed table, the twelve timing entries, then
// 50 ms and legacy step 3; a failure inside the table ends the start before the step.
TEST_F(CcdADriverTest, AnFpgaFormStartEndsWithTheLegacyStep) {
  CcdADriver& d = OpenCcd({"M8149", "CcdA28"});
  d.m_speed = 1;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const auto fpga = WritesOf(mark, Space::kFpga);
  ASSERT_EQ(fpga.size(), 12u);  // register 8, then the table's eleven writes and its pause
  EXPECT_EQ(fpga.front(), std::make_pair(8u, 0u));
  EXPECT_EQ(fpga[1], std::make_pair(0u, 1054u));
  EXPECT_EQ(fpga.back(), std::make_pair(8u, 1u));  // T1054's run value
  const auto afe = WritesOf(mark, Space::kAfe);
  EXPECT_NE(std::find(afe.begin(), afe.end(), std::make_pair(0x30u, 0u)), afe.end()) << "speed 1: 0x30 = 0";
  EXPECT_NE(std::find(afe.begin(), afe.end(), std::make_pair(0x37u, 42u)), afe.end()) << "speed 1: 0x37 = 42";
  const auto legacy = Requests(mark, 0x01);
  ASSERT_FALSE(legacy.empty());
  EXPECT_EQ(legacy.back().wire_value, 3);
  EXPECT_EQ(legacy.back().wire_index, 15);
  ASSERT_EQ(d.StopCamera(), S_OK);

  mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 2, .stall_after = 5});  // a table write, sent twice
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  EXPECT_TRUE(Requests(mark, 0x01).empty()) << "no legacy step after a failed start";
}

// CcdA02 releases frames after its program in video mode only; its stop holds them and
// puts the front end to sleep packed.
TEST_F(CcdADriverTest, TheTriggerCamerasReleaseFramesInVideoModeOnly) {
  for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(mode));
    CcdADriver& d = OpenCcd({"M8307", "CcdA02"});
    d.m_trigger_mode = mode;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const auto fpga = WritesOf(mark, Space::kFpga);
    const bool released = std::find(fpga.begin(), fpga.end(), std::make_pair(10u, 0xFFFFu)) != fpga.end();
    EXPECT_EQ(released, mode == 0);
    const size_t stop = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(WritesOf(stop, Space::kFpga), (std::vector<std::pair<uint32_t, uint32_t>>{{10, 0}, {10, 0}}));
    EXPECT_EQ(WritesOf(stop, Space::kAfe), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 3}}));
    driver.reset();
    sim.Unplug(*cam);
  }
}

// The four-speed cameras start through their timing load at the stored speed: register
// 8 = 0 first and the run value last, the exposure at the new line length, frames
// released; a depth change at speed 3 moves CcdA03's line to 1445 clocks.
TEST_F(CcdADriverTest, TheFourSpeedCamerasStartByTheirTimingLoad) {
  CcdADriver& d = OpenCcd({"M8309", "CcdA03"});
  d.m_speed = 3;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const auto fpga = WritesOf(mark, Space::kFpga);
  ASSERT_FALSE(fpga.empty());
  EXPECT_EQ(fpga.front(), std::make_pair(10u, 0u)) << "frames held first";
  EXPECT_NE(std::find(fpga.begin(), fpga.end(), std::make_pair(8u, 1u)), fpga.end());
  EXPECT_EQ(fpga.back(), std::make_pair(10u, 0xFFFFu)) << "released last in video mode";
  EXPECT_EQ(d.timing().lineLength, 845u);
  EXPECT_EQ(d.SetSpeed(3, false), S_OK) << "CcdA03 reloads even at the same speed";
}

// CcdA10: the same speed unforced answers 1 and writes nothing; its trigger register is 13.
TEST_F(CcdADriverTest, CcdA10KeepsAnUnchangedSpeedAndTriggersOnRegister13) {
  CcdADriver& d = OpenCcd({"M814D", "CcdA10"});
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSpeed(d.m_speed, false), 1);
  EXPECT_TRUE(cam->trace().WritesSince(mark).empty());
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(WritesOf(mark, Space::kFpga), (std::vector<std::pair<uint32_t, uint32_t>>{{13, 0}, {13, 2}}));
}

// A camera without the trigger input keeps the base's answer and writes nothing.
TEST_F(CcdADriverTest, ACameraWithoutTriggerRefusesATrigger) {
  CcdADriver& d = OpenCcd({"M8306", "CcdA01"});
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(1), E_NOTIMPL);
  EXPECT_TRUE(cam->trace().WritesSince(mark).empty());
}

// The stop writes AFE register 0 = 3 in the form the row writes: packed for the packed
// rows (CcdA01 too, whose flag is clear), by the flag for the others.
TEST_F(CcdADriverTest, TheStopPutsTheFrontEndToSleepInTheRowsForm) {
  struct Case {
    Key key;
    uint8_t answer;
    uint32_t data_stage;  // 5: the packed form, 0: the legacy one
  } cases[] = {{{"M8306", "CcdA01"}, 0, 5}, {{"M8031", "CcdA11"}, 0, 0}, {{"M9143", "CcdA21"}, 1, 5},
               {{"M9143", "CcdA21"}, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.label);
    CcdADriver& d = OpenCcd(c.key, c.answer);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    const auto afe = Requests(mark, 0x08);
    ASSERT_EQ(afe.size(), 1u);
    EXPECT_EQ(afe[0].length, c.data_stage);
    EXPECT_EQ(WritesOf(mark, Space::kAfe), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 3}}));
    driver.reset();
    sim.Unplug(*cam);
  }
}

// The two-resolution cameras' switch to index 0 writes the exposure and gain at the
// program's markers (packed: 0x63 = n + 0x1000, then 0x64 = s x 4096, 5 = gain), and
// ends with 50 ms and legacy step 3; index 1 loads its program and the setters follow.
TEST_F(CcdADriverTest, TheTwoResolutionStillCarriesExposureAndGainInTheProgram) {
  CcdADriver& d = OpenCcd({"M8520", "CcdA41"}, 1);
  d.m_speed = 0;
  ASSERT_EQ(d.StartCamera(1), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  const auto afe = WritesOf(mark, Space::kAfe);
  const auto frames = std::find_if(afe.begin(), afe.end(), [](const auto& w) { return w.first == 0x63; });
  ASSERT_NE(frames, afe.end());
  EXPECT_GE(frames->second, 0x1000u);
  ASSERT_NE(frames + 1, afe.end());
  EXPECT_EQ((frames + 1)->first, 0x64u);
  EXPECT_EQ(Requests(mark, 0x01).size(), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  EXPECT_FALSE(WritesOf(mark, Space::kAfe).empty());
  EXPECT_EQ(Requests(mark, 0x01).size(), 1u);
}

// CcdA40's still grab waits 250 ms at the fast level; a stop during the wait answers
// status 0 without reading.
TEST_F(CcdADriverTest, TheGainFoldingStillWaitsAndAStopEndsTheWait) {
  CcdADriver& d = OpenCcd({"M8527", "CcdA40"});
  d.m_speed = 1;
  win::Event stop(true, true);
  StillGrabResult result;
  StillGrabArgs args;
  args.stop = &stop;
  const size_t mark = cam->trace().Mark();
  d.GrabFrame(&result, args);
  EXPECT_EQ(result.result, 0);
  EXPECT_EQ(result.pixel_format, 19);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kVendorRequest), 0u);
}

// The 816-wide index reads 2625 lines to keep 680. A buffer that holds only the kept
// rows (a front buffer of that index) gets lines 271, 274, ... of the read and nothing
// past its end; one short of the rows is refused without a read.
TEST_F(CcdADriverTest, TheNarrowModeFitsABufferOfItsKeptRows) {
  constexpr uint32_t kWidth = 816, kLines = 2625, kRows = 680;
  // A camera of the record's own, whose frames leave by the driver's endpoint.
  CcdADriver& d = OpenOn(*camsim::FindProfile("SIM-M8520"), {"M8520", "CcdA41"});
  camsim::FrameStream::Settings settings;
  settings.frame = *cam->profile().frame;
  settings.frame.geometry = {.width = kWidth, .height = kLines, .encoding = camsim::PixelEncoding::kRaw8, .bits = 8};
  camsim::FrameStream stream(*cam, settings);
  ASSERT_EQ(d.StartCamera(1), S_OK);
  stream.Start();
  ASSERT_GE(stream.FrameBytes(), size_t(kWidth) * kLines);

  std::vector<uint8_t> short_buffer(size_t(kWidth) * kRows - 1, 0x5A);
  PlbFrame refused;
  refused.pixel_format = d.m_pixel_format;
  refused.data = short_buffer.data();
  refused.capacity = short_buffer.size();
  EXPECT_EQ(d.ReadFrame(refused, kWidth, kRows, nullptr), -1);
  EXPECT_EQ(stream.FramesSent(), 0u);
  EXPECT_EQ(short_buffer, std::vector<uint8_t>(short_buffer.size(), 0x5A));

  // Exactly the kept rows: the sanitizer sees any write past them.
  std::vector<uint8_t> buffer(size_t(kWidth) * kRows, 0);
  PlbFrame f;
  f.pixel_format = d.m_pixel_format;
  f.data = buffer.data();
  f.capacity = buffer.size();
  ASSERT_EQ(d.ReadFrame(f, kWidth, kRows, nullptr), 1);
  const std::vector<uint8_t> sent = stream.ExpectedFrame(0, 0, 0);
  const auto line = [&](uint32_t n) {
    return std::vector<uint8_t>(sent.begin() + long(n) * kWidth, sent.begin() + long(n + 1) * kWidth);
  };
  ASSERT_NE(line(271), line(272)) << "the pattern must tell the lines apart";
  ASSERT_NE(line(0), line(271));
  for (uint32_t i = 0; i < kRows; ++i) {
    ASSERT_TRUE(std::equal(buffer.begin() + long(i) * kWidth, buffer.begin() + long(i + 1) * kWidth,
                           sent.begin() + long(271 + 3 * i) * kWidth))
        << "row " << i;
  }
  stream.Stop();
}

}  // namespace
}  // namespace ostrel::models::ccd
