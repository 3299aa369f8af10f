// Golden traces of cameras 3312 (both records) and B310: open; start and stop at each
// resolution; exposures of 0 us, 10 ms, 2 s and 10 s (the line length stretched) and
// 10 ms again (written back); gains of 50, 100, 289 and 867 %; speed levels 0 to 3;
// 3312's still switch at the slowest clock and its end, B310's black level; stop.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/model_b310.h"
#include "models/cmos_b/model_c310.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenRecord;
using group2::GoldenSections;

// Start and stop at both resolutions, then exposure, gain and speed at index 0.
template <class Driver>
void RunSettings3312B310(Driver& d, GoldenSections& g) {
  group2::StartStopEachResolution(d, g, 2);
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g.Skip();
  for (const uint32_t time : {0u, 10000u, 2000000u, 10000000u, 10000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(289), uint16_t(867)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (uint16_t level = 0; level < 4; ++level) {
    EXPECT_EQ(d.SetSpeedInternal(level, true), S_OK);
    g.Section("speed " + std::to_string(level));
  }
}

template <class Driver, class Row>
class Golden3312B310Test : public ostrel::testing::DriverSimTest<Driver, Row>,
                           public ::testing::WithParamInterface<GoldenRecord> {
 protected:
  // Opens the record's driver with the trace sectioned from the first request on.
  Driver& OpenTraced(const Row& row, std::unique_ptr<GoldenSections>& g) {
    const GoldenRecord& r = this->GetParam();
    this->cam = &this->sim.Plug(*camsim::FindProfile(r.model));
    this->config = std::make_unique<Implcfg>("TestCam", "ini=" + (this->dir / "cam.ini").string());
    this->driver = std::make_unique<Driver>(row, Models().at(r.record), this->config.get(), this->sim.Path(*this->cam));
    g = std::make_unique<GoldenSections>(*this->cam);
    EXPECT_EQ(this->driver->OpenUSB(nullptr), S_OK);
    this->driver->m_status = S_OK;
    this->driver->PlbFirstOpen2();
    g->Section("open");
    return *this->driver;
  }
  void Finish(GoldenSections& g) {
    EXPECT_EQ(this->cam->UnknownRequests(), 0u);
    ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, this->GetParam().file, g.Text());
  }
};

using Golden3312Test = Golden3312B310Test<CModelC310, RowC310>;
using GoldenB310Test = Golden3312B310Test<CModelB310, RowB310>;

TEST_P(Golden3312Test, Scenarios) {
  std::unique_ptr<GoldenSections> g;
  CModelC310& d = OpenTraced(RowCModel3312(), g);
  RunSettings3312B310(d, *g);
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  g->Section("still switch to index 1");
  EXPECT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  g->Section("back to index 0");
  (void)d.StopCamera();
  g->Section("stop");
  Finish(*g);
}

TEST_P(GoldenB310Test, Scenarios) {
  std::unique_ptr<GoldenSections> g;
  CModelB310& d = OpenTraced(RowCModelB310(), g);
  RunSettings3312B310(d, *g);
  for (const int32_t level : {0, 5, 255}) {
    EXPECT_EQ(d.SetBlackLevel(level), S_OK);
    g->Section("black level " + std::to_string(level));
  }
  (void)d.StopCamera();
  g->Section("stop");
  Finish(*g);
}

const GoldenRecord kRecords3312[] = {
    {"cmodel3312_m3312", 1153, "SIM-M3312"},
    {"cmodel3312_m3312_usb2", 1154, "SIM-M3312-USB2"},
};
const GoldenRecord kRecordsB310[] = {{"cmodelb310_mb310", 1088, "SIM-MB310"}};

INSTANTIATE_TEST_SUITE_P(Records, Golden3312Test, ::testing::ValuesIn(kRecords3312),
                         group2::GoldenFileName<GoldenRecord>);
INSTANTIATE_TEST_SUITE_P(Records, GoldenB310Test, ::testing::ValuesIn(kRecordsB310),
                         group2::GoldenFileName<GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::cmos_b
