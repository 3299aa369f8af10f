// Golden traces of cameras 1168 and 11C8 and of camera 113E, one per record (USB 3 and
// USB 2; 113E also on an FPGA of the older generation): golden_scenario_1168_113e.h's
// scenario, the still switch to index 3. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/golden_scenario_1168_113e.h"
#include "models/cmos_b/model_1168.h"
#include "models/cmos_b/model_113e.h"
#include "models/cmos_b/sensor_1168_test_support.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenSections;

// One golden run: `record` indexes Models(), `model` names the simulated camera's profile, and
// `file` names the reviewed trace to compare with.
struct Golden1168 {
  const char* file;
  size_t record;
  const char* model;
  // Kept as a pointer from static initialisation until the test body reads it, so the row it names
  // must live as long as the program.
  const Row1168* row;
};
// The USB 2 entries share their model's row and differ in record and profile, so a difference
// between two traces of one model comes from the link's side.
const Golden1168 kRecords1168[] = {
    {"cmodel1168_m1168", 1037, "SIM-M1168", &RowCModel1168()},
    {"cmodel1168_m1168_usb2", 1038, "SIM-M1168-USB2", &RowCModel1168()},
    {"cmodel11c8_m11c8", 1039, "SIM-M11C8", &RowCModel11C8()},
    {"cmodel11c8_m11c8_usb2", 1040, "SIM-M11C8-USB2", &RowCModel11C8()},
};

class Model1168GoldenTest : public ostrel::testing::DriverSimTest<CModel1168, Row1168>,
                            public ::testing::WithParamInterface<Golden1168> {};

// The sections are attached to the camera before OpenUSB, and the status is set to S_OK by hand
// before PlbFirstOpen2. The unknown-request check stands beside the golden comparison because a
// trace alone would not say that the simulator failed to recognise a request.
TEST_P(Model1168GoldenTest, Scenarios) {
  const Golden1168& r = GetParam();
  cam = &sim.Plug(*camsim::FindProfile(r.model));
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel1168>(*r.row, Models().at(r.record), config.get(), sim.Path(*cam));
  CModel1168& d = *driver;
  GoldenSections g(*cam);
  ASSERT_EQ(d.OpenUSB(nullptr), S_OK);
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  GoldenScenario1168(d, g, 5, 3);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1168GoldenTest, ::testing::ValuesIn(kRecords1168),
                         group2::GoldenFileName<Golden1168>);

}  // namespace
}  // namespace ostrel::models::cmos_b

namespace ostrel::models::cmos_b {
namespace {

struct Golden113E {
  const char* file;
  size_t record;
  const char* model;
  // Since 0 selects the unchanged profile, a version of 0 cannot itself be simulated through this
  // table.
  uint16_t version;  // 0: the profile's own
};
// Record 1043 appears twice, so the file name, not the record, tells the runs apart.
const Golden113E kRecords113E[] = {
    {"cmodel113e_m113e", 1043, "SIM-M113E", 0},
    {"cmodel113e_m113e_usb2", 1044, "SIM-M113E-USB2", 0},
    {"cmodel113e_m113e_fpga_1000", 1043, "SIM-M113E", 0x1000},
};

class Model113EGoldenTest : public ostrel::testing::DriverSimTest<CModel113E, Row113E>,
                            public ::testing::WithParamInterface<Golden113E> {};

TEST_P(Model113EGoldenTest, Scenarios) {
  const Golden113E& r = GetParam();
  // Declared outside the conditional below, so the responders handed to ProfileAnswering1168 last
  // as long as the profile that is plugged in.
  std::vector<camsim::Responder> answers;
  // With a version given, register 0xFEFF answers it, here 0x1000; otherwise the profile is a
  // plain copy of the named one.
  const camsim::Profile profile =
      r.version != 0 ? ProfileAnswering1168(r.model, 0xFEFF, r.version, answers) : *camsim::FindProfile(r.model);
  cam = &sim.Plug(profile);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel113E>(RowCModel113E(), Models().at(r.record), config.get(), sim.Path(*cam));
  CModel113E& d = *driver;
  GoldenSections g(*cam);
  ASSERT_EQ(d.OpenUSB(nullptr), S_OK);
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  GoldenScenario1168(d, g, 4, 3);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model113EGoldenTest, ::testing::ValuesIn(kRecords113E),
                         group2::GoldenFileName<Golden113E>);

}  // namespace
}  // namespace ostrel::models::cmos_b
