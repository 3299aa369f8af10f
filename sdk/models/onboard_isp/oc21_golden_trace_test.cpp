// Golden traces of the 0x226A camera per record (USB 3 and USB 2) and on firmware below
// the range, below the later boards' steps and past the range: the scenarios of
// pair_sensor_golden_test.h (its conversion gain and temperature sections show the base
// answers: this camera has neither, and its region sections write nothing), then the
// camera's own: gains at 400 % and below 100 %, the last speed of the table, and the
// black level at both depths.
#include "base/plbase/pixel_formats.h"
#include "models/onboard_isp/oc21.h"
#include "models/onboard_isp/pair_sensor_golden_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using Record = testing::PairGoldenRecord<RowOc21>;

const Record kRecords[] = {{"oc21_m1134", 372, "SIM-M1134", &kOc21},
                           {"oc21_m1134_usb2", 373, "SIM-M1134-USB2", &kOc21},
                           {"oc21_m1134_v01ff", 372, "SIM-M1134-V01FF", &kOc21},
                           {"oc21_m1134_v0400", 372, "SIM-M1134-V0400", &kOc21},
                           {"oc21_m1134_v1000", 372, "SIM-M1134-V1000", &kOc21}};

using Oc21GoldenTraceTest = testing::PairSensorGoldenTest<COc21, RowOc21>;

TEST_P(Oc21GoldenTraceTest, MatchesItsReviewedTrace) {
  const auto own = [](COc21& d, group2::GoldenSections& g) {
    for (const uint16_t gain : {uint16_t(400), uint16_t(50)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    (void)d.SetSpeed(3, true);
    g.Section("speed 3");
    (void)d.SetBlackLevel(40);
    g.Section("black level 40 at 8 bits");
    d.m_pixel_format = RAW12;
    (void)d.SetBlackLevel(400);
    g.Section("black level 400 deep");
    d.m_pixel_format = RAW8;
  };
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(own));
}

INSTANTIATE_TEST_SUITE_P(Records, Oc21GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
