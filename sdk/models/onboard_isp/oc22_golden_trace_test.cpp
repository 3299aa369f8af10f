// Golden traces of Oc22 per record, the scenarios of pair_sensor_golden_test.h with the
// third readout: starts at index 2 at 8 bits and deep, the still switch to it, a region
// there and back; an exposure whose frame length of 70000 lines is halved once; gain
// 400 %.
#include "models/onboard_isp/oc22.h"

#include <cstdint>
#include <string>

#include "models/onboard_isp/pair_sensor_golden_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using Record = testing::PairGoldenRecord<RowOc22>;

const Record kRecords[] = {{"oc22_m132b", 374, "SIM-M132B", &kOc22},
                           {"oc22_m132b_usb2", 375, "SIM-M132B-USB2", &kOc22}};

using Oc22GoldenTraceTest = testing::PairSensorGoldenTest<COc22, RowOc22>;

void ReducedReadoutSections(COc22& d, group2::GoldenSections& g) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    d.m_pixel_format = format;
    (void)d.StartCamera(2);
    g.Section(std::string("start at index 2") + (format == 0 ? ", 8 bits" : ", deep"));
  }
  d.m_pixel_format = 0;
  (void)d.StartCamera(0);
  g.Section("start at index 0, 8 bits");
  (void)d.SwitchStill(2, 1, 0);
  g.Section("still switch to resolution 2");
  d.WriteRoiRegisters(d.AlignRoi({4, 4, 100, 100}));
  g.Section("region at index 2, x 4");
  (void)d.SwitchStill(0, 0, 0);
  g.Section("back to resolution 0");
  // 69978 lines: F = 70000.
  (void)d.SetExpoTimeInternal(uint32_t((69978 * uint64_t(d.line_length()) + 1936 + 479) / 480));
  g.Section("exposure of 69978 lines");
  (void)d.SetExpoGainInternal(400);
  g.Section("gain 400 %");
}

TEST_P(Oc22GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(ReducedReadoutSections));
}

INSTANTIATE_TEST_SUITE_P(Records, Oc22GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
