// CM2902 through the exported C API: a single-trigger camera without an external input,
// so a trigger count above 1 is refused (E_INVALIDARG) before it reaches the camera,
// the external trigger mode is refused (0x80004001) and the software mode is taken.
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

using Cm2902CameraTest = DriverCameraFixture;

void IgnoreEvent(unsigned, void*) {}

TEST_F(Cm2902CameraTest, SingleSoftwareTriggerOnly) {
  for (const auto& [record, model] : {std::pair{size_t(102), "SIM-M15D1"}, {size_t(103), "SIM-M15D1-USB2"}}) {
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
    ASSERT_EQ(Ostrel_put_Option(h, kTriggerOption, 1), S_OK);
    ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
    const size_t mark = cam.trace().Mark();
    EXPECT_EQ(Ostrel_Trigger(h, 3), E_INVALIDARG);
    EXPECT_EQ(cam.trace().CountSince(mark, camsim::OpKind::kRegisterWrite), 0u);
    EXPECT_EQ(Ostrel_Trigger(h, 1), S_OK);
    EXPECT_GT(cam.trace().CountSince(mark, camsim::OpKind::kRegisterWrite), 0u);
    EXPECT_EQ(Ostrel_Stop(h), S_OK);
    EXPECT_EQ(cam.trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    closer.reset();
    sim.Unplug(cam);
  }
}

}  // namespace
}  // namespace ostrel
