// Golden traces of the 1920 x 1200 class, per row and record (USB 3 and USB 2): open;
// start in both readout modes in 8 bits and deep; conversion gains; exposures up to one
// that stretches the line; gains across the analogue sets; bandwidths by speed level; a
// region and the full frame; depth; the still switch; sequencer entries; the trigger
// engine with counts, an external source, the stop and re-arm, continuous frames and
// video mode; cooler, heater and temperature; stop; close. Compared with the reviewed
// copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/cooled_b/family_1920.h"
#include "models/common/sensor_1920_golden.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Sensor1920Row* row;
};

const Record kRecords[] = {
    {"tb11_m1505", 648, "SIM-M1505", &kTB11},
    {"tb11_m1505_usb2", 649, "SIM-M1505-USB2", &kTB11},
    {"tb12_m1503", 650, "SIM-M1503", &kTB12},
    {"tb12_m1503_usb2", 651, "SIM-M1503-USB2", &kTB12},
};

class Family1920GoldenTraceTest : public ostrel::testing::DriverSimTest<CTb1920, Sensor1920Row>,
                                  public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CTb1920& d = Open(r.record, r.model, *r.row);
    cooled_a::testing::GoldenSections g(*cam);
    cooled_c::testing::RunSensor1920Scenarios(d, g);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Family1920GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Family1920GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cooled_b
