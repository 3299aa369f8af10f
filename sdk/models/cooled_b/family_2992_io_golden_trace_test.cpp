// Golden traces of the 2992 x 3000 later-board (I/O block) class, per row and record
// (USB 3 and USB 2): open; start at every readout in 8 bits and deep; conversion gains;
// exposures up to one longer than the frame; gains; speeds; a region and the full frame;
// depth; low noise; black level; realtime; the still switch; software trigger mode with
// its dummy frame, a count of 3, the long-exposure state entered and left, the long
// single frame, the re-arm and the continuous run; the cooler, heater and temperature;
// stop; close. Compared with the reviewed copies under golden/ (golden_trace.h says how
// to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_2992_io.h"
#include "models/common/sensor_2992_golden.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor2992IoRow* row;
};

const Record kRecords[] = {
    {"tb14_m141e", 654, "SIM-M141E", &kTB14},
    {"tb14_m141e_usb2", 655, "SIM-M141E-USB2", &kTB14},
    {"tb15_m141c", 656, "SIM-M141C", &kTB15},
    {"tb15_m141c_usb2", 657, "SIM-M141C-USB2", &kTB15},
};

class Family2992IoGoldenTraceTest : public ostrel::testing::DriverSimTest<CTb2992Io, Sensor2992IoRow>,
                                    public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb2992Io& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_c::testing::RunSensor2992Scenarios(d, g);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family2992IoGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family2992IoGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
