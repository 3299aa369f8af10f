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

using Cm2901CameraTest = DriverCameraFixture;

TEST_F(Cm2901CameraTest, OnlyTheSoftwareTriggerIsOffered) {
  ExpectOnlyTheSoftwareTriggerMode(100, "SIM-M15B8");
  ExpectOnlyTheSoftwareTriggerMode(101, "SIM-M15B8-USB2");
}

}  // namespace
}  // namespace ostrel
