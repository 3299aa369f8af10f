// Golden traces of camera 3018, one per record (USB 3 and its USB 2 twin) on the new
// FPGA: the open's FPGA version; start and stop at the three resolutions (the sensor's
// chip id and mode bit, the FPGA's mode, clock and start-up tables, FPGA crop and sensor
// window with the forced speed, the stream table); at index 0 exposures of 0 us, 10 ms,
// 2 s and 4 s (the line length doubled where the lines pass 16 bits), 10 ms again; gains
// of 50, 100, 300 and 500 %; speed levels 0 to 4; a region (none of its own) and the whole
// frame; the temperature; skip and bin at index 1; the still switch to index 0 and back;
// stop. Compared with the reviewed copies under golden/ (golden_trace.h says how to
// update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_b/model_3018.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/golden_scenarios.h"

namespace ostrel::models::cmos_b {
namespace {

using group2::GoldenSections;

const group2::GoldenRecord kRecords3018[] = {
    {"cmodel3018_m3018", 1175, "SIM-M3018"},
    {"cmodel3018_m3018_usb2", 1176, "SIM-M3018-USB2"},
};

class Model3018GoldenTest : public ostrel::testing::DriverSimTest<CModel3018, Row3018>,
                            public ::testing::WithParamInterface<group2::GoldenRecord> {};

TEST_P(Model3018GoldenTest, Scenarios) {
  const group2::GoldenRecord& r = GetParam();
  cam = &sim.Plug(*camsim::FindProfile(r.model));
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel3018>(RowCModel3018(), Models().at(r.record), config.get(), sim.Path(*cam));
  CModel3018& d = *driver;
  GoldenSections g(*cam);
  ASSERT_EQ(d.OpenUSB(nullptr), S_OK);
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  g.Section("open");
  d.m_speed = 0;
  group2::StartStopEachResolution(d, g, 3);
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g.Skip();
  for (const uint32_t time : {0u, 10000u, 2000000u, 4000000u, 10000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(300), uint16_t(500)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (uint16_t level = 0; level <= 4; ++level) {
    d.m_speed = level;
    (void)d.SetSpeed(level, true);
    g.Section("speed " + std::to_string(level) + " with its exposure");
  }
  d.m_speed = 1;
  d.WriteRoiRegisters(d.AlignRoi({10, 11, 100, 200}));
  g.Section("region {10, 11, 100, 200} (none of its own)");
  d.WriteRoiRegisters({0, 0, 0, 0});
  g.Section("whole frame");
  int16_t temperature = 0;
  EXPECT_EQ(d.GetTemperature(&temperature), S_OK);
  g.Section("temperature");
  EXPECT_EQ(d.StartCamera(1), S_OK);
  g.Skip();
  for (const int32_t skip : {1, 0}) {
    d.m_skip = uint32_t(skip);
    (void)d.SetBinSkipMode(skip);
    g.Section(skip != 0 ? "skip at index 1" : "bin at index 1");
  }
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  g.Section("still switch to index 0");
  EXPECT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  g.Section("back to index 1");
  (void)d.StopCamera();
  g.Section("stop");
  EXPECT_EQ(cam->UnknownRequests(), 0u);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model3018GoldenTest, ::testing::ValuesIn(kRecords3018),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::cmos_b
