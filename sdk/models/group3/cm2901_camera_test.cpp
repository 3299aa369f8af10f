// CM2901 through the exported C API: a software trigger only, so the external trigger
// mode is refused (0x80004001) and the camera stays in video mode, while the software
// mode is taken.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"

namespace ostrel {
namespace {

constexpr uint32_t kTriggerOption = 11;

using Cm2901CameraTest = DriverCameraFixture;

TEST_F(Cm2901CameraTest, OnlyTheSoftwareTriggerIsOffered) {
  for (const auto& [record, model] :
       {std::pair{size_t(100), "SIM-M15B8"}, {size_t(101), "SIM-M15B8-USB2"}}) {
    SCOPED_TRACE(model);
    camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile(model));
    const std::optional<std::string> id = EnumeratedId(*Models().at(record));
    ASSERT_TRUE(id.has_value());
    HOstrel h = Ostrel_Open(id->c_str());
    ASSERT_NE(h, nullptr);
    std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);
    int32_t mode = -1;
    EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, 2), HRESULT(0x80004001));
    ASSERT_EQ(Ostrel_get_Option(h, kTriggerOption, &mode), S_OK);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, 1), S_OK);
    ASSERT_EQ(Ostrel_get_Option(h, kTriggerOption, &mode), S_OK);
    EXPECT_EQ(mode, 1);
    closer.reset();
    sim.Unplug(cam);
  }
}

}  // namespace
}  // namespace ostrel
