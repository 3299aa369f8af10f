// Golden traces: what each model's driver sends its camera in the everyday scenarios
// (open, start at every resolution, stop, exposure, gain, region, trigger), as the
// simulated camera records it, compared with the reviewed copies under golden/. A
// change of a shared body shows up as a diff of every trace it reaches
// (golden_trace.h: how the copies are written and updated).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "base/usb/usb_test_support.h"
#include "camsim/group1_profiles.h"
#include "catalogue/model_catalogue.h"
#include "models/group1/cmos_driver.h"
#include "models/group1/cooled_a2_driver.h"
#include "models/group1/cooled_a3_driver.h"
#include "models/group1/cooled_a4_driver.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group1/sony_cmos_driver.h"
#include "models/group1/still_a5_driver.h"
#include "models/group1/still_a6_driver.h"

namespace ostrel {
namespace {

class GoldenTraceTest : public CUsbSimTest {
 protected:
  // Scenarios looks its record up by index, so the models are registered before any test body
  // runs.
  void SetUp() override {
    EnsureModelsRegistered();
    dir_ = testing::ScratchDir("golden_traces");
  }

  // The scenarios on one driver; every section holds what its step sent.
  template <class Driver, class Row>
  std::string Scenarios(size_t record, const char* model, const Row& row, const RoiRect& region) {
    camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile(model));
    // Every model uses the same cam.ini path, so the file is removed first; otherwise settings
    // stored during one model's run could alter the next one's trace. Removing a file that does
    // not exist is no error.
    std::filesystem::remove(dir_ / "cam.ini");
    Implcfg config("TestCam", "ini=" + (dir_ / "cam.ini").string());
    const ModelRecord* rec = Models().at(record);
    std::ostringstream out;
    // The mark is taken before the driver is built, so anything its constructor sends counts
    // towards the open section.
    size_t mark = cam.trace().Mark();
    // Prints what was recorded since the mark, then moves the mark up, so an operation lands in
    // one section only.
    const auto section = [&](const std::string& name) {
      out << "# " << name << '\n' << testing::RenderGolden(cam.trace().Since(mark));
      mark = cam.trace().Mark();
    };
    // The driver stands here without the ImplUsb handle, so the test runs the open steps itself:
    // OpenUSB, the status, then PlbFirstOpen2.
    auto driver = std::make_unique<Driver>(row, rec, &config, sim.Path(cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK) << model;
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    section("open");
    for (uint8_t r = 0; r < rec->info.preview; ++r) {
      EXPECT_EQ(driver->StartCamera(r), S_OK) << model << " resolution " << int(r);
      section("start, resolution " + std::to_string(r));
      driver->StopCamera();
      section("stop");
    }
    // The loop left the camera stopped, so it is started again for the steps that follow. The mark
    // is then moved without a section, because the loop has already recorded a start at resolution
    // 0.
    EXPECT_EQ(driver->StartCamera(0), S_OK);
    mark = cam.trace().Mark();
    EXPECT_EQ(driver->SetExpoTimeInternal(10000), S_OK);
    section("exposure 10000 us");
    EXPECT_EQ(driver->SetExpoGainInternal(200), S_OK);
    section("gain 200 %");
    driver->WriteRoiRegisters(driver->AlignRoi(region));
    section("region");
    // The mode is stored first, then applied. The trigger's result is dropped on purpose: the
    // section records what was sent, whether or not the model accepts a count of 3.
    driver->m_trigger_mode.store(1);
    driver->SetTriggerMode(0);
    (void)driver->SoftwareTrigger(3);
    section("trigger mode, count 3");
    driver->StopCamera();
    section("stop");
    // The driver is destroyed by hand so that what its destructor sends reaches the close section,
    // while the camera is still plugged in and config, which it was given by pointer, still
    // exists.
    driver.reset();
    section("close");
    sim.Unplug(cam);
    return out.str();
  }

  std::filesystem::path dir_;
};

struct GoldenCase {
  const char* file;
  std::function<std::string()> run;
};

// One region serves every model; AlignRoi fits it to each before it is written.
constexpr RoiRect kRegion{200, 120, 520, 420};

TEST_F(GoldenTraceTest, EveryModelMatchesItsReviewedTrace) {
  // Index, profile name and row must belong to the same model. Where a model has two records the
  // first is used, hence the even indices up to 16; 20 and 21 are different models.
  const GoldenCase cases[] = {
      {"a1_m15d3", [this] { return Scenarios<SonyCmosDriver>(0, "SIM-M15D3", kRowA1, kRegion); }},
      {"a2_m12a9", [this] { return Scenarios<CooledA2Driver>(2, "SIM-M12A9", kRowA2, kRegion); }},
      {"a3_m15ce", [this] { return Scenarios<CooledA3Driver>(4, "SIM-M15CE", kRowA3, kRegion); }},
      {"a4_m157c", [this] { return Scenarios<CooledA4Driver>(6, "SIM-M157C", kRowA4, kRegion); }},
      {"a5_m15ba", [this] { return Scenarios<StillA5Driver>(8, "SIM-M15BA", kRowA5, kRegion); }},
      {"a6_m1556", [this] { return Scenarios<StillA6Driver>(10, "SIM-M1556", kRowA6, kRegion); }},
      {"a7_m15b2", [this] { return Scenarios<SonyCmosDriver>(12, "SIM-M15B2", kRowA7, kRegion); }},
      {"a8_m1558", [this] { return Scenarios<SonyCmosDriver>(14, "SIM-M1558", kRowA8, kRegion); }},
      {"a9_m157e", [this] { return Scenarios<SonyCmosDriver>(16, "SIM-M157E", kRowA9, kRegion); }},
      {"c1_m15d0", [this] { return Scenarios<CmosDriver>(20, "SIM-M15D0", kRowC1, kRegion); }},
      {"c2_m1541", [this] { return Scenarios<CmosDriver>(21, "SIM-M1541", kRowC2, kRegion); }},
  };
  // A scenario runs only when its turn comes, inside the trace that names it. The checks in
  // Scenarios are EXPECT ones, so after a failed check the remaining steps still run and the text
  // is still compared.
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.file);
    testing::ExpectGolden(OSTREL_GOLDEN_DIR, c.file, c.run());
  }
}

}  // namespace
}  // namespace ostrel
