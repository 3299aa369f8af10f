// The colour 0x294A cameras with the FPGA's readout modes through the exported C API:
// none has an external trigger input, so that mode is refused (0x80004001) and the
// camera stays in video mode; the software mode is taken, by the camera on 13C1 and by
// the camera object's emulation on 1330 and 11E4, whose records carry no trigger flag.
// The cameras of the I/O-line controller's older map (1205, 1203) have no trigger input
// either and are held to the same.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "catalogue/model_catalogue.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"

namespace ostrel {
namespace {


using Model1330CameraTest = DriverCameraFixture;

TEST_F(Model1330CameraTest, TheExternalTriggerIsRefusedAndTheSoftwareModeTaken) {
  const struct {
    size_t record;
    const char* model;
    bool hardware;
  } cases[] = {{219, "SIM-M1330", false}, {220, "SIM-M1330-USB2", false},
               {221, "SIM-M13C1", true},  {222, "SIM-M13C1-USB2", true},
               {368, "SIM-M11E4", false}, {369, "SIM-M11E4-USB2", false},
               {225, "SIM-M1205", false}, {226, "SIM-M1205-USB2", false},
               {229, "SIM-M1203", false}, {230, "SIM-M1203-USB2", false}};
  for (const auto& c : cases) {
    EXPECT_EQ((Models().at(c.record)->info.flag & 0x80000) != 0, c.hardware) << c.model;
    ExpectOnlyTheSoftwareTriggerMode(c.record, c.model);
  }
}

}  // namespace
}  // namespace ostrel
