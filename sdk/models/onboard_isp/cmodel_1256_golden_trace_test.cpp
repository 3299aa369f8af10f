// Golden traces of CModel1256 per record (USB 3 and USB 2): the scenarios of
// pair_sensor_golden_test.h (conversion gain, black level and temperature show the
// camera's and the bases' answers), then its own: the starts at the 2 x 2, 3 x 3 and 9 x 9
// readouts at 8 bits and deep, a region, the high conversion gain at the full readout and
// at 3 x 3, gains below 100 % and at 200 %, the last speed row and the still switch to
// the 9 x 9 readout.
#include "base/plbase/pixel_formats.h"
#include "models/onboard_isp/cmodel_1256.h"
#include "models/onboard_isp/pair_sensor_golden_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using Record = testing::PairGoldenRecord<Row1256>;

const Record kRecords[] = {{"cmodel1256_m1256", 394, "SIM-M1256", &kCModel1256},
                           {"cmodel1256_m1256_usb2", 395, "SIM-M1256-USB2", &kCModel1256}};

using CModel1256GoldenTraceTest = testing::PairSensorGoldenTest<CModel1256, Row1256>;

TEST_P(CModel1256GoldenTraceTest, MatchesItsReviewedTrace) {
  const auto own = [](CModel1256& d, group2::GoldenSections& g) {
    d.StopCamera();
    g.Section("stop");
    for (const uint8_t index : {uint8_t(2), uint8_t(3), uint8_t(4)}) {
      for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
        d.m_pixel_format = format;
        (void)d.StartCamera(index);
        g.Section("start at index " + std::to_string(index) + (format == RAW8 ? ", 8 bits" : ", deep"));
        d.StopCamera();
        g.Section("stop");
      }
    }
    d.m_pixel_format = RAW8;
    (void)d.StartCamera(0);
    g.Section("start at index 0");
    d.WriteRoiRegisters(d.AlignRoi({100, 201, 1100, 1199}));
    g.Section("region {100, 200, 1100, 1200}");
    (void)d.SetConversionGain(1);
    g.Section("high conversion gain");
    for (const uint16_t gain : {uint16_t(200), uint16_t(50)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    (void)d.SetSpeed(3, true);
    g.Section("speed 3");
    (void)d.SwitchStill(4, 1, 0);
    g.Section("still switch to resolution 4");
    (void)d.SwitchStill(3, 0, 0);
    g.Section("back to resolution 3");
    (void)d.SetConversionGain(1);
    g.Section("high conversion gain at resolution 3");
  };
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(own));
}

INSTANTIATE_TEST_SUITE_P(Records, CModel1256GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
