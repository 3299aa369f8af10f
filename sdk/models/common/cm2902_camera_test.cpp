// CM2902 through the exported C API: a single-trigger camera, so on a streaming camera
// in software-trigger mode a trigger count above 1 is refused (E_INVALIDARG) before it
// reaches the camera. (The trigger modes every record offers are checked catalogue-wide,
// by models_export_flow_test.)
#include <gtest/gtest.h>

#include <utility>

#include "models/frame/camera_fixture.h"
#include "ostrel.h"

namespace ostrel {
namespace {

constexpr uint32_t kTriggerOption = 11;

using Cm2902CameraTest = DriverCameraFixture;

void IgnoreEvent(unsigned, void*) {}

TEST_F(Cm2902CameraTest, ACountAboveOneIsRefusedOnAStreamingCamera) {
  for (const auto& [record, model] : {std::pair{size_t(102), "SIM-M15D1"}, {size_t(103), "SIM-M15D1-USB2"}}) {
    SCOPED_TRACE(model);
    camsim::SimCamera* cam = nullptr;
    CameraHandle handle(nullptr, &Ostrel_Close);
    OpenThroughApi(record, model, cam, handle);
    if (!handle) continue;
    HOstrel h = handle.get();
    ASSERT_EQ(Ostrel_put_Option(h, kTriggerOption, 1), S_OK);
    ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(Ostrel_Trigger(h, 3), E_INVALIDARG);
    EXPECT_EQ(cam->trace().CountSince(mark, camsim::OpKind::kRegisterWrite), 0u);
    EXPECT_EQ(Ostrel_Trigger(h, 1), S_OK);
    EXPECT_GT(cam->trace().CountSince(mark, camsim::OpKind::kRegisterWrite), 0u);
    EXPECT_EQ(Ostrel_Stop(h), S_OK);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    handle.reset();
    sim.Unplug(*cam);
  }
}

}  // namespace
}  // namespace ostrel
