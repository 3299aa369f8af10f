// The CmosQ rows whose region write carries the line length (CmosQ11, CmosQ17): the grab
// thread's region writes run beside another thread's exposure and speed changes, many
// rounds. Every exposure the sensor got was counted at the line length last programmed
// before it, and the driver ends holding the line the sensor holds.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <thread>
#include <vector>

#include "models/cmos_b/cmosq_driver.h"
#include "models/cmos_b/cmosq_driver_test_support.h"
#include "models/cmos_b/cmosq_exposure.h"
#include "models/frame/driver_test_support.h"
#include "pipeline/auto_exposure.h"
#include "pipeline/pipeline.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cmos_b {
namespace {

constexpr int kRoundsQThreads = 60;
constexpr uint16_t kLineRegQ = 0x300C;
constexpr std::array<uint32_t, 3> kExposuresQThreads = {1500, 23000, 410000};
constexpr std::array<uint16_t, 3> kSpeedsQThreads = {0, 2, 4};

struct LineRowCase {
  const char* key;
  const char* label;
  const char* profile;
};

// The rows a sensor gets for `time` at line length `line` (the one last programmed).
uint16_t RowsAtLineQ(const CmosQState& base, uint16_t speed, uint32_t line, uint32_t time) {
  CmosQState s = base;
  s.speed = speed;
  s.line = line;
  s.line_written = line;
  if (s.row == 17) return uint16_t(CmosQ17ExposureOf(s, time).rows);
  const CmosWrites writes = CmosQExposureWrites(s, time);
  return writes.empty() ? 0 : writes.back().value;
}

// The register the row's exposure rows go to.
uint16_t RowsRegisterQ(const CmosQState& base) {
  if (base.row == 17) return 0x3012;
  CmosQState s = base;
  s.line = 1000;
  return CmosQExposureWrites(s, 1000).back().reg;
}

class CmosQThreadsTest : public ostrel::testing::DriverSimTest<CmosQDriver, CmosQRow>,
                         public ::testing::WithParamInterface<LineRowCase> {};

TEST_P(CmosQThreadsTest, ExposuresCountAtTheLineTheRegionWriteProgrammed) {
  const LineRowCase& c = GetParam();
  CmosQDriver& d = Open(CmosQRecordOf(c.key), c.profile, *CmosQRowByLabel(c.label));
  ASSERT_EQ(d.StartCamera(0), S_OK);
  (void)d.StartSensor();
  const RoiRect narrow = d.AlignRoi({0, 0, 640, 480});
  const RoiRect wide = d.AlignRoi({0, 0, 1280, 720});
  const size_t mark = cam->trace().Mark();

  std::thread grab = ostrel::testing::ClockThread([&] {
    for (int i = 0; i < kRoundsQThreads; ++i) d.WriteRoiRegisters(i % 2 == 0 ? narrow : wide);
  });
  // The region write of CmosQ17 sleeps holding the driver's lock: a participant waiting
  // for that lock would hold the virtual clock still, so the settings thread (whose calls
  // never sleep) stays outside the clock.
  std::thread settings([&] {
    for (int i = 0; i < kRoundsQThreads; ++i) {
      EXPECT_EQ(d.SetExpoTimeInternal(kExposuresQThreads[size_t(i) % kExposuresQThreads.size()]),
                S_OK);
      (void)d.SetSpeed(kSpeedsQThreads[size_t(i) % kSpeedsQThreads.size()], true);
    }
  });
  {
    win::ForeignWaitScope foreign;  // joins the clock cannot see
    settings.join();
    grab.join();
  }

  // The times an exposure may have been counted for: the thread's, and the pipeline's
  // that a region write pushes.
  std::set<uint32_t> times(kExposuresQThreads.begin(), kExposuresQThreads.end());
  const PipelineRef p = d.pipeline8() ? d.pipeline8() : d.pipeline16();
  ASSERT_TRUE(p);
  times.insert(CalcRealExpoTime(
      *p, PL_ReadSettings(*p, [](const PlSettings& s) { return s.ExposureTime; })));
  const CmosQState end = d.state();
  const uint16_t rows_reg = RowsRegisterQ(end);

  uint32_t line = 0;
  size_t exposures = 0, lines = 0;
  std::set<uint32_t> line_values;
  for (const auto& [space, address, value] :
       cam->trace().WritesSince(mark, camsim::Space::kRegister)) {
    if (address == kLineRegQ) {
      line = value;
      ++lines;
      line_values.insert(value);
      continue;
    }
    if (address != rows_reg || line == 0) continue;
    ++exposures;
    bool counted_at_line = false;
    for (const uint32_t t : times) {
      for (const uint16_t speed : {uint16_t(0), uint16_t(2), uint16_t(4)}) {
        counted_at_line = counted_at_line || RowsAtLineQ(end, speed, line, t) == value;
      }
    }
    EXPECT_TRUE(counted_at_line) << "rows " << value << " at line " << line;
  }
  EXPECT_GT(lines, size_t(kRoundsQThreads / 2));
  EXPECT_GE(line_values.size(), 2u);  // the two widths program two line lengths
  EXPECT_GT(exposures, size_t(kRoundsQThreads / 2));
  const uint32_t held = cam->Register(camsim::Space::kRegister, kLineRegQ);
  EXPECT_EQ(held, line);
  EXPECT_EQ(c.label == std::string_view("CmosQ17") ? end.line_written : end.line, held);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

INSTANTIATE_TEST_SUITE_P(RegionRows, CmosQThreadsTest,
                         ::testing::Values(LineRowCase{"M6801", "CmosQ11", "SIM-M6801"},
                                           LineRowCase{"M0A12", "CmosQ17", "SIM-M0A12"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace ostrel::models::cmos_b
