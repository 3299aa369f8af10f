// Camera 132A: the arithmetic against the camera's numbers (exposure lines, frame length and
// shutter around the 1250-line frame, line length 0, the saturated frame; the gain word with
// the floor; the line lengths out of numeric order), then the driver on its simulated
// camera: open on its FPGA identity with the version word kept (a wrong identity, or one with
// a bad status byte, refused after 30 tries), the start's tables in order, frames of the
// fixed window, exposure, gain, speed, the base's region (no window change), no still step,
// stop; a failed exposure row still releasing the sensor's group hold; a failed start row
// ending the start.
#include "models/cmos_a/model_132a.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/cmos_a/bridge_sensor_test_support.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_a {
namespace {

using testing::Concat;
using testing::FpgaWrites;
using testing::Pairs;
using testing::PairsOf;

constexpr HRESULT kChipIdTimeout = HRESULT(0x8007001F);
constexpr size_t kRecord132A = 408;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model132AArithmetic, ExposureLinesFrameAndShutter) {
  const struct {
    const char* name;
    uint32_t line, time;
    uint32_t lines, frame, shutter;
  } cases[] = {
      {"0 us: one line", 432, 0, 1, 1250, 1248},
      {"line length 0: one line", 0, 10000, 1, 1250, 1248},
      {"10 ms at 432: 625 lines", 432, 10000, 625, 1250, 624},
      {"rounded to the nearest line", 432, 10008, 626, 1250, 623},
      {"1248 lines: the frame stays at 1250", 432, 19968, 1248, 1250, 1},
      {"above 1248 lines: the frame is lines + 1", 432, 19984, 1249, 1250, 1},
      {"1 s at 432", 432, 1000000, 62500, 62501, 1},
      {"1 s at the longest line", 1080, 1000000, 25000, 25001, 1},
      {"lines at 0xFFFFFFFE: the frame saturates", 27, 0xFFFFFFFEu, 0xFFFFFFFEu, 0xFFFFFFFFu, 1},
      {"a count past 32 bits gives 0 lines, then 1", 1, 0xFFFFFFFFu, 1, 1250, 1248},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Exposure132A e = ExposureOf132A(k.line, k.time);
    EXPECT_EQ(e.lines, k.lines);
    EXPECT_EQ(e.frame, k.frame);
    EXPECT_EQ(e.shutter, k.shutter);
    EXPECT_EQ(PairsOf(e.list), (Pairs{{0x1002, 0x0101},
                                      {0x1002, 0x2000 | (k.shutter & 0xFF)},
                                      {0x1002, 0x2100 | ((k.shutter >> 8) & 0xFF)},
                                      {0x1002, 0x2200 | ((k.shutter >> 16) & 3)},
                                      {0x4000, k.frame >> 16},
                                      {0x5000, k.frame & 0xFFFF},
                                      {0x1002, 0x0100}}));
  }
}

TEST(Model132AArithmetic, GainWordOfSensorRegister14WithTheFloor) {
  const struct {
    uint16_t percent, word;
  } cases[] = {{100, 0x1400}, {0, 0x1400}, {99, 0x1400}, {200, 0x1414}, {1000, 0x1442}, {10000, 0x1485}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.percent);
    EXPECT_EQ(GainWord132A(k.percent), k.word);
  }
}

TEST(Model132AArithmetic, LineLengthsBySpeedLevelOutOfNumericOrder) {
  const struct {
    uint16_t level, line;
  } cases[] = {{0, 360}, {1, 1080}, {2, 720}, {3, 540}, {4, 432}, {9, 432}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.level);
    EXPECT_EQ(LineLength132A(k.level), k.line);
  }
}

// ---- On the simulated camera -----------------------------------------------------------------

class Model132ASimTest : public ostrel::testing::DriverSimTest<CModel132A, Row132A> {
 protected:
  CModel132A& OpenCamera() { return Open(kRecord132A, "SIM-M132A", RowCModel132A()); }
  HRESULT OpenChanged(void (*change)(camsim::Profile&, std::vector<camsim::Responder>&)) {
    profile_ = *camsim::FindProfile("SIM-M132A");
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    change(profile_, answers_);
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel132A>(RowCModel132A(), Models().at(kRecord132A), config.get(), sim.Path(*cam));
    return driver->OpenUSB(nullptr);
  }
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_F(Model132ASimTest, AWrongIdentityOrABadStatusByteFailsTheOpenAfter30Tries) {
  const auto flipped = [](camsim::Profile&, std::vector<camsim::Responder>& a) { a[0].value = ~a[0].value & 0xFFFF; };
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(OpenChanged(flipped), kChipIdTimeout);
  EXPECT_GE(win::SteadyMs() - start, 1500u) << "30 rounds of 50 ms";
  size_t reads = 0;
  for (const camsim::Op& op : cam->trace().Since(0, camsim::OpKind::kRegisterRead)) {
    if (op.space == camsim::Space::kFpga && op.address == 0xFF00) ++reads;
  }
  EXPECT_EQ(reads, 30u);
  EXPECT_EQ(FpgaWrites(*cam, 0), Pairs{});
  uint16_t version = 0xABCD;
  EXPECT_EQ(driver->ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0) << "no version word read";
  driver.reset();
  sim.Unplug(*cam);
  const auto bad_status = [](camsim::Profile& p, std::vector<camsim::Responder>&) { p.fpga_status = 0x18; };
  EXPECT_EQ(OpenChanged(bad_status), kChipIdTimeout);
}

TEST_F(Model132ASimTest, Scenario) {
  CModel132A& d = OpenCamera();
  uint16_t version = 0;
  EXPECT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0102) << "the version word read at open";
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const Pairs tables = Concat({PairsOf(StartTable132A(0)), PairsOf(StartTable132A(1)), PairsOf(StartTable132A(2)),
                               PairsOf(StartTable132A(3)), PairsOf(StartTable132A(4))});
  const Pairs started = FpgaWrites(*cam, mark);
  ASSERT_GE(started.size(), tables.size() + 4);
  EXPECT_EQ(Pairs(started.begin(), started.begin() + long(tables.size())), tables);
  EXPECT_EQ(started[tables.size()], (std::pair<uint32_t, uint32_t>{0x8000, LineLength132A(d.m_speed)}));
  EXPECT_EQ(Pairs(started.end() - 3, started.end()), (Pairs{{0x1002, 0}, {0x0A00, 0}, {0x0A00, 0xFFFF}}));
  EXPECT_EQ(d.line_length(), LineLength132A(d.m_speed));
  // Frames of the fixed window.
  EXPECT_EQ(Fpga(0xA200) * 4, 720u);
  EXPECT_EQ(Fpga(0xA400), 540u);
  {
    camsim::FrameStream stream(*cam);
    stream.Start();
    std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
    EXPECT_EQ(buffer.size(), size_t(720) * 540);
    for (int i = 0; i < 2; ++i) {
      PlbFrame f;
      f.data = buffer.data();
      ASSERT_EQ(d.ReadFrame(f, 720, 540, nullptr), 1);
    }
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark), PairsOf(ExposureOf132A(d.line_length(), 10000).list));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark), (Pairs{{0x1002, 0x1414}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(1, true), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark), (Pairs{{0x8000, 1080}}));
  EXPECT_EQ(d.line_length(), 1080u);
  // The base's region: the window stays.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({100, 100, 300, 300}));
  EXPECT_EQ(FpgaWrites(*cam, mark), Pairs{});
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark), Pairs{}) << "no still step";
  mark = cam->trace().Mark();
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, mark), (Pairs{{0x0A00, 0}, {0x0A00, 0}, {0x1002, 0x0301}}));
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// A refused row inside the exposure list: the rest of the list is not sent, but the hold
// (sensor register 0x01) is released, and the failure is answered.
TEST_F(Model132ASimTest, AFailedExposureRowStillReleasesTheGroupHold) {
  CModel132A& d = OpenCamera();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1, .stall_after = 2});
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(10000)));
  const Pairs written = FpgaWrites(*cam, mark);
  ASSERT_GE(written.size(), 3u);
  EXPECT_EQ(written.front(), (std::pair<uint32_t, uint32_t>{0x1002, 0x0101}));
  EXPECT_EQ(written.back(), (std::pair<uint32_t, uint32_t>{0x1002, 0x0100}));
  for (const auto& w : written) EXPECT_NE(w.first, 0x5000u) << "the frame length is not sent after the failure";
  const size_t next = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(FpgaWrites(*cam, next).size(), 7u);
}

// A refused row of the second table ends the start with its failure: no later table, no
// frame output.
TEST_F(Model132ASimTest, AFailedStartRowEndsTheStart) {
  CModel132A& d = OpenCamera();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  uint32_t before = 0;
  for (const camsim::Op& op : cam->trace().Since(mark)) {
    if (op.kind == camsim::OpKind::kRegisterWrite && op.space == camsim::Space::kFpga && op.value == 0x5C18) break;
    if (op.kind == camsim::OpKind::kVendorRequest) ++before;
  }
  mark = cam->trace().Mark();
  cam->SetFaults({.stall_next = 1, .stall_after = before + 1});
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  for (const auto& w : FpgaWrites(*cam, mark)) {
    EXPECT_NE(w.first, 0x0A00u) << "the frame output stays off";
    EXPECT_NE(w.first, 0xA200u) << "no window";
    EXPECT_NE(w.second, 0x110Au) << "no third table";
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_a
