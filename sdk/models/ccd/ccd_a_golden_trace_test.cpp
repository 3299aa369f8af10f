// Golden traces of the CcdA cameras, one per row on the first record of its family key
// (the dual rows once with the packed answer and once with the legacy one): the open;
// the start and stop at every resolution the record offers; exposures of 100 us, 10 ms,
// 200 ms and 70 s; gains of 100, 300 and 500 %; speed levels 1 and 0 (forced); a trigger
// of 2 frames; the still switch to the last resolution and back; stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "catalogue/family_drivers.h"
#include "models/ccd/ccd_a_driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::ccd {
namespace {

struct GoldenCcd {
  std::string key;
  std::string label;
  uint8_t answer;  // the camera's answer to the front-end form request
  std::string file;
};

std::vector<GoldenCcd> GoldenRows() {
  std::vector<GoldenCcd> out;
  for (const FamilyDriver& f : FamilyDrivers()) {
    if (f.subsystem != 43 || f.base != SensorBase::kCcd) continue;
    std::string label(f.label), key(f.key);
    std::string lower = label;
    for (char& c : lower) c = char(std::tolower(uint8_t(c)));
    out.push_back({key, label, 1, lower + "_" + key});
    if (ReadsAfeForm(*CcdARowByLabel(label))) out.push_back({key, label, 0, lower + "_" + key + "_legacy"});
  }
  return out;
}

class CcdAGoldenTest : public CcdADriverTest, public ::testing::WithParamInterface<GoldenCcd> {};

TEST_P(CcdAGoldenTest, Scenario) {
  const GoldenCcd& g = GetParam();
  CcdADriver& d = OpenCcd({g.key.c_str(), g.label.c_str()}, g.answer);
  group2::GoldenSections sections(*cam);
  const auto section = [&](const std::string& name) { sections.Section(name); };
  section("open");
  const uint32_t resolutions = std::max<uint32_t>(1, d.Cam::m_model->info.preview);
  for (uint8_t index = 0; index < resolutions; ++index) {
    (void)d.StartCamera(index);
    section("start at " + std::to_string(index));
    (void)d.StopCamera();
    section("stop");
  }
  (void)d.StartCamera(0);
  section("start at 0");
  for (const uint32_t t : {100u, 10000u, 200000u, 70000000u}) {
    (void)d.SetExpoTimeInternal(t);
    section("exposure " + std::to_string(t) + " us");
  }
  for (const uint16_t gain : {100, 300, 500}) {
    (void)d.SetExpoGainInternal(gain);
    section("gain " + std::to_string(gain));
  }
  for (const uint16_t level : {1, 0}) {
    (void)d.SetSpeed(level, true);
    section("speed " + std::to_string(level));
  }
  (void)d.SoftwareTrigger(2);
  section("trigger 2");
  (void)d.SwitchStill(uint8_t(resolutions - 1), 1, 0);
  section("still at " + std::to_string(resolutions - 1));
  (void)d.SwitchStill(0, 0, 0);
  section("back to 0");
  (void)d.StopCamera();
  section("stop");
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, g.file, sections.Text());
}

INSTANTIATE_TEST_SUITE_P(Rows, CcdAGoldenTest, ::testing::ValuesIn(GoldenRows()),
                         [](const ::testing::TestParamInfo<GoldenCcd>& info) {
                           std::string name = info.param.file;
                           for (char& c : name) {
                             if (!std::isalnum(uint8_t(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace ostrel::models::ccd
