// Ua12: its arithmetic against the camera's numbers (exposure in both readout modes
// with a zero exposure, a zero line length and past the frame; gain; line lengths),
// then the driver on both records' simulated cameras: an open that reads nothing of the
// sensor, starts at both indexes in 8 bits and deep after the two-register
// identification (a status other than 8 logged and taken), frames, exposure, gain and
// speed, stop, and a sensor that never identifies itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/ua12.h"
#include "models/common/ua12_sim_test.h"
#include "models/common/variant_sim_test_support.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {
namespace {

using testing::Pairs;
using testing::PairsOf;
using testing::Values;

TEST(Ua12Arithmetic, ExposureGainAndLineLengths) {
  const testing::Ua12ExposureCase cases[] = {
      {"10 ms at L 3360", 10000, 3360, 0, {162, 1920, 1758}},
      {"index 1: 30.5 and 1780", 10000, 3360, 1, {223, 1780, 1557}},
      {"the last count-back line", 117580, 3360, 0, {1909, 1920, 11}},
      {"the first long exposure", 117590, 3360, 0, {1910, 1920, 10}},
      {"frame length capped at 17 bits", 0xFFFFFFFFu, 3360, 0, {69745667, 0x1FFFF, 10}},
      {"exposure 0", 0, 3360, 0, {1, 1920, 1919}},
      {"line length 0", 10000, 0, 1, {1, 1780, 1779}},
  };
  testing::ExpectExposures(cases, 22.18);
  EXPECT_EQ(PairsOf(ExposureListUa12({162, 1920, 1758})),
            (Pairs{{0x3001, 1}, {0x3103, 0x7F}, {0x3104, 0x07}, {0x3105, 0}, {0x3018, 0x80}, {0x3019, 0x07},
                   {0x301A, 0}, {0x301E, 0xDE}, {0x301F, 0x06}, {0x3020, 0}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(GainListUa12(100)), (Pairs{{0x3001, 1}, {0x3014, 0}, {0x3015, 0}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(GainListUa12(1000)), (Pairs{{0x3001, 1}, {0x3014, 200}, {0x3015, 0}, {0x3001, 0}}));
  const testing::Ua12LineCase lines[] = {{0, true, false, 3360}, {1, true, true, 2240},  {2, true, true, 1120},
               {2, false, true, 8960}, {2, false, false, 4480}, {9, false, false, 5600}};
  testing::ExpectLineLengths(lines, {3360, 2240, 1120});
  EXPECT_EQ(PairsOf(LineListUa12(8960)), (Pairs{{0x3001, 1}, {0x301B, 0x00}, {0x301C, 0x23}, {0x3001, 0}}));
}

struct Record {
  const char* name;
  size_t record;
  const char* model;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"Ua12_M4008", 297, "SIM-M4008"}, {"Ua12_M4008_USB2", 298, "SIM-M4008-USB2"}};

class Ua12DriverTest : public testing::Ua12SimTest<CUa12>, public ::testing::WithParamInterface<Record> {};

// The first read of 0x3485 answers status 5: logged, its value taken.
TEST_P(Ua12DriverTest, StartsAtBothIndexesAndDepthsAfterTheIdentification) {
  ExpectStartsAtBothIndexesAndDepths(GetParam().record, GetParam().model, kUa12, "bReadSonyI2C: err, 0x01\n");
}

TEST_P(Ua12DriverTest, GainSpeedDepthAndVersion) {
  ExpectGainSpeedDepthAndVersion(GetParam().record, GetParam().model, kUa12);
}

TEST_P(Ua12DriverTest, ASensorThatNeverIdentifiesItselfFailsTheStart) {
  ExpectASensorThatNeverIdentifiesItselfFailsTheStart(GetParam().record, GetParam().model, kUa12);
}

// Ua12 leaves the region to the sensor base: an all-zero region stays all zero and an odd
// one is never widened to the whole frame (only a row whose camera sends whole frames is).
TEST_P(Ua12DriverTest, ARegionIsTheSensorBasesNotTheWholeFrame) {
  CUa12& d = Started(Open(GetParam().record, GetParam().model, kUa12), 0, 0);
  EXPECT_EQ(d.AlignRoi({}), RoiRect{});
  EXPECT_EQ(d.AlignRoi({101, 101, 301, 201}), RoiRect{});
}

INSTANTIATE_TEST_SUITE_P(Records, Ua12DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
