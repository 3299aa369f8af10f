// Golden traces of the cameras on the 0x12xx sensors per record (USB 3 and USB 2): the
// scenarios of pair_sensor_golden_test.h (the 0x1252 cameras show the base answers for
// conversion gain, black level, temperature and region), then the cameras' own: the start at index 2, a region of the square sensor,
// the high conversion gain, gains below 100 % and past the table, the last speed row
// and the version query.
#include "base/plbase/pixel_formats.h"
#include "models/onboard_isp/chip_1252_isp.h"
#include "models/onboard_isp/pair_sensor_golden_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using Record = testing::PairGoldenRecord<Row12xx>;

const Record kRecords[] = {{"oc26_m128d", 382, "SIM-M128D", &kOc26},
                           {"oc26_m128d_usb2", 383, "SIM-M128D-USB2", &kOc26},
                           {"oc27_m1252", 384, "SIM-M1252", &kOc27},
                           {"oc27_m1252_usb2", 385, "SIM-M1252-USB2", &kOc27},
                           {"oc29_m1254", 388, "SIM-M1254", &kOc29},
                           {"oc29_m1254_usb2", 389, "SIM-M1254-USB2", &kOc29}};

using Chip1252IspGoldenTraceTest = testing::PairSensorGoldenTest<COc12xx, Row12xx>;

TEST_P(Chip1252IspGoldenTraceTest, MatchesItsReviewedTrace) {
  const auto own = [](COc12xx& d, group2::GoldenSections& g) {
    d.StopCamera();
    g.Section("stop");
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      d.m_pixel_format = format;
      (void)d.StartCamera(2);
      g.Section(std::string("start at index 2, ") + (format == RAW8 ? "8 bits" : "deep"));
      d.StopCamera();
      g.Section("stop");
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
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    g.Section("version query");
  };
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(own));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip1252IspGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
