// Golden traces of the cameras whose sensor is identified at start on its own I2C
// addresses (Ua17, Ua19, Ua34, Ua35, Ua12) or never (Ua37), per model and record (USB 3
// and USB 2): open; start at every resolution at 8 bits and deep (the reset and the
// identification reads included); exposures from 0 to past the frame; gains; the speed
// levels and one past them; the depth there and back; the still switch and back; the
// trigger members' mode switch and a software trigger of 3; the version word; stop.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_a/chip_3037.h"
#include "models/uncooled_a/ua12.h"
#include "models/uncooled_a/ua37.h"

namespace ostrel::models::uncooled_a {
namespace {

template <class Row>
struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row* row;
};

template <class Driver, class Row>
class SensorI2cGoldenTraceTest : public ostrel::testing::DriverSimTest<Driver, Row>,
                                 public ::testing::WithParamInterface<Record<Row>> {
 protected:
  using Base = ostrel::testing::DriverSimTest<Driver, Row>;
  std::string Scenarios(const Record<Row>& r, bool trigger) {
    Driver& d = Base::Open(r.record, r.model, *r.row);
    const uint8_t resolutions = uint8_t(Models().at(r.record)->info.preview);
    group2::GoldenSections g(*Base::cam);
    cooled_a::testing::OpenAndStartSections(d, g, resolutions);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 10000000}, {100, 200, 400, 1500},
                                                 {0, 1, 2, 5});
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    if (trigger) {
      d.m_trigger_mode.store(1);
      d.SetTriggerMode(0);
      g.Section("software trigger mode");
      (void)d.SoftwareTrigger(3);
      g.Section("software trigger 3");
      d.m_trigger_mode.store(0);
      d.SetTriggerMode(1);
      g.Section("video mode");
    }
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    g.Section("FPGA version");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

using Golden3037 = SensorI2cGoldenTraceTest<CUa3037, Row3037>;
using GoldenUa12 = SensorI2cGoldenTraceTest<CUa12, RowUa12>;
using GoldenUa37 = SensorI2cGoldenTraceTest<CUa37, RowUa37>;

TEST_P(Golden3037, MatchesItsReviewedTrace) {
  const auto& r = GetParam();
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, Scenarios(r, FpgaTiming3037(r.row->model)));
}
TEST_P(GoldenUa12, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam(), false));
}
TEST_P(GoldenUa37, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam(), false));
}

const Record<Row3037> k3037[] = {
    {"ua17_m10f8", 307, "SIM-M10F8", &kUa17},      {"ua17_m10f8_usb2", 308, "SIM-M10F8-USB2", &kUa17},
    {"ua19_m4000", 310, "SIM-M4000", &kUa19},      {"ua19_m4000_usb2", 311, "SIM-M4000-USB2", &kUa19},
    {"ua34_m1150", 428, "SIM-M1150", &kUa34},      {"ua34_m1150_usb2", 429, "SIM-M1150-USB2", &kUa34},
    {"ua35_m1100", 430, "SIM-M1100", &kUa35},      {"ua35_m1100_usb2", 431, "SIM-M1100-USB2", &kUa35}};
const Record<RowUa12> kUa12Records[] = {{"ua12_m4008", 297, "SIM-M4008", &kUa12},
                                        {"ua12_m4008_usb2", 298, "SIM-M4008-USB2", &kUa12}};
const Record<RowUa37> kUa37Records[] = {{"ua37_m3731", 1060, "SIM-M3731", &kUa37},
                                        {"ua37_m3731_usb2", 1061, "SIM-M3731-USB2", &kUa37}};

INSTANTIATE_TEST_SUITE_P(Records, Golden3037, ::testing::ValuesIn(k3037),
                         [](const auto& info) { return std::string(info.param.file); });
INSTANTIATE_TEST_SUITE_P(Records, GoldenUa12, ::testing::ValuesIn(kUa12Records),
                         [](const auto& info) { return std::string(info.param.file); });
INSTANTIATE_TEST_SUITE_P(Records, GoldenUa37, ::testing::ValuesIn(kUa37Records),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
