// Camera 10C7, a row of CUa12: its arithmetic against the camera's numbers (exposure in
// both readout modes: the count-back boundary, the 17-bit frame cap, exposure 0 and line
// length 0; gain codes with the floor; line lengths by speed, bus and depth), then the
// driver on both records' simulated cameras: an open that reads nothing of the sensor,
// starts at both indexes in 8 bits and deep after the two-register identification with
// each index's readout pairs, frames, exposure, gain, speed and depth, stop, a sensor that
// never identifies itself, a refused sensor write, the region answered as the whole
// frame, and the trigger option refused through the C API.
#include "models/uncooled_c/model_10c7.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/ua12_sim_test.h"
#include "models/common/variant_sim_test_support.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::Space;
using uncooled_a::ShutterTiming;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;

TEST(Model10C7Arithmetic, ExposureAndLineLengths) {
  const uncooled_a::testing::Ua12ExposureCase cases[] = {
      // 27 x 2.46 x t / L + 0.5.
      {"10 ms at L 4200", 10000, 4200, 0, {158, 1920, 1762}},
      {"index 1: 30.5 and 1780", 10000, 4200, 1, {179, 1780, 1601}},
      {"1909 lines: the last count-back line", 120731, 4200, 0, {1909, 1920, 11}},
      {"1910 lines: frame 1920, shutter 10", 120794, 4200, 0, {1910, 1920, 10}},
      {"index 1 at 1770 lines", 99081, 4200, 1, {1770, 1780, 10}},
      {"0x1FFF5 lines: frame 0x1FFFF", 8287476, 4200, 0, {0x1FFF5, 0x1FFFF, 10}},
      {"past 0x1FFF5 lines: frame held at 0x1FFFF", 8289000, 4200, 0, {131085, 0x1FFFF, 10}},
      {"past 32 bits: 0 lines, then 1", 0xFFFFFFFFu, 1, 0, {1, 1920, 1919}},
      {"exposure 0", 0, 4200, 0, {1, 1920, 1919}},
      {"line length 0", 10000, 0, 1, {1, 1780, 1779}},
  };
  uncooled_a::testing::ExpectExposures(cases, kFullFrameFactor10C7);
  EXPECT_EQ(Exposure10C7(120794, 4200, 0), (ShutterTiming{1910, 1920, 10}));
  // The capped frame: V - 1 = 0x1FFFE at 0x3103-0x3105.
  const Pairs capped = {{0x3001, 1},    {0x3103, 0xFE}, {0x3104, 0xFF}, {0x3105, 1},
                        {0x3018, 0xFF}, {0x3019, 0xFF}, {0x301A, 1},    {0x301E, 10},
                        {0x301F, 0},    {0x3020, 0},    {0x3001, 0}};
  EXPECT_EQ(PairsOf(uncooled_a::ExposureListUa12({0x1FFF5, 0x1FFFF, 10})), capped);
  // Gain in tenths of a decibel; below unity the floor (100 %), never a negative code.
  const struct {
    uint32_t gain;
    uint32_t code;
  } gains[] = {{100, 0}, {1000, 200}, {50, 0}, {0, 0}, {25600, 481}};
  for (const auto& g : gains) {
    const Pairs want = {{0x3001, 1}, {0x3014, g.code & 0xFF}, {0x3015, g.code >> 8}, {0x3001, 0}};
    EXPECT_EQ(PairsOf(uncooled_a::GainListUa12(g.gain)), want) << g.gain << " %";
  }
  const uncooled_a::testing::Ua12LineCase lines[] = {
      {0, true, false, 4200},  {1, true, true, 2800},   {2, true, true, 1400},
      {2, false, true, 11200}, {2, false, false, 5600}, {3, true, false, 1400},
      {0, false, false, 16800}};
  uncooled_a::testing::ExpectLineLengths(lines, kLineBases10C7);
  EXPECT_EQ(LineLength10C7(2, false, true), 11200u);
}

struct Record10C7 {
  const char* name;
  size_t record;
  const char* model;
};
void PrintTo(const Record10C7& r, std::ostream* out) {
  *out << r.name;
}

const Record10C7 kRecords10C7[] = {{"M10C7", 874, "SIM-M10C7"}, {"M10C7_USB2", 875, "SIM-M10C7-USB2"}};

class Model10C7DriverTest : public uncooled_a::testing::Ua12SimTest<uncooled_a::CUa12>,
                            public ::testing::WithParamInterface<Record10C7> {
 protected:
  uncooled_a::CUa12& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel10C7); }
};

// The index's readout pairs (0x3061 = 0xB1 in the full frame, 0xA1 in the crop) and
// 0x300A = 0x10 before the speed.
TEST_P(Model10C7DriverTest, StartsAtBothIndexesAndDepthsAfterTheIdentification) {
  EXPECT_EQ(I2cAt(kCModel10C7.list_a[0], 0x3061), 0xB1u);
  EXPECT_EQ(I2cAt(kCModel10C7.list_a[1], 0x3061), 0xA1u);
  EXPECT_EQ(I2cAt(kCModel10C7.list_c, 0x300A), 0x10u);
  ExpectStartsAtBothIndexesAndDepths(GetParam().record, GetParam().model, kCModel10C7, nullptr);
}

// Speed 2 on USB 2: 5600, in high depth 11200.
TEST_P(Model10C7DriverTest, GainSpeedDepthAndVersion) {
  ExpectGainSpeedDepthAndVersion(GetParam().record, GetParam().model, kCModel10C7);
}

TEST_P(Model10C7DriverTest, ASensorThatNeverIdentifiesItselfFailsTheStart) {
  ExpectASensorThatNeverIdentifiesItselfFailsTheStart(GetParam().record, GetParam().model,
                                                      kCModel10C7);
}

// The camera sends whole frames whatever region is set: a region is the whole frame of
// the resolution, which the pipeline cuts, at both indexes.
TEST_P(Model10C7DriverTest, ARegionIsTheWholeFrameOfTheResolution) {
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    uncooled_a::CUa12& d = Started(OpenRecord(), resolution, 0);
    const int32_t w = resolution == 0 ? 2048 : 1920, h = resolution == 0 ? 1536 : 1080;
    EXPECT_EQ(d.AlignRoi({100, 100, 300, 200}), (RoiRect{0, 0, w, h}));
    EXPECT_EQ(d.AlignRoi({}), (RoiRect{0, 0, w, h}));
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters({100, 100, 300, 200});
    EXPECT_TRUE(cam->trace().Since(mark).empty());  // no window register on this camera
    SendFrames(uint32_t(w), uint32_t(h), false);
    EXPECT_EQ(ReadFrames(d, 1, uint32_t(w), uint32_t(h), 1, buffer_, 4).size(), 1u);
    Unplug();
  }
}

// A failing sensor write ends the start with its result: nothing of the later lists is
// written.
TEST_P(Model10C7DriverTest, ARefusedSensorWriteEndsTheStart) {
  uncooled_a::CUa12& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_request = 0x26;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(I2cValues(mark, 0x3044).empty());
  EXPECT_TRUE(I2cValues(mark, 0x3012).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model10C7DriverTest, ::testing::ValuesIn(kRecords10C7),
                         [](const ::testing::TestParamInfo<Record10C7>& info) {
                           return std::string(info.param.name);
                         });

// ---- Through the exported C API -----------------------------------------------------------

// No trigger input and no trigger flag: the software mode is the camera object's
// emulation, and the external mode is refused (the trigger modes of every record are
// checked through the exported API by models_export_flow_test).
TEST(Model10C7Records, CarryNoTriggerFlag) {
  for (const Record10C7& r : kRecords10C7) EXPECT_EQ(Models().at(r.record)->info.flag & 0x180000, 0u) << r.model;
}

}  // namespace
}  // namespace ostrel::models::uncooled_c
