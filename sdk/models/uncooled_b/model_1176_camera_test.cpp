// The sensor thermometer of cameras 1176 and 1178 through the exported C API: a reading
// the sensor gives comes out in tenths of a degree; a hostile raw reading, which the
// driver saturates to -32768 rather than wrapping it into a believable value (0xFFFF
// would wrap to -15.5 degrees), is refused by the camera object's range check and the
// caller's value stays as it was.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camsim/profile.h"
#include "catalogue/model_catalogue.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"

namespace ostrel {
namespace {

using Model1176CameraTest = DriverCameraFixture;

TEST_F(Model1176CameraTest, TheSensorThermometerReadsAndAHostileReadingIsRefused) {
  const struct {
    size_t record;
    const char* model;
  } cameras[] = {{758, "SIM-M1176"}, {761, "SIM-M1178-USB2"}};
  for (const auto& c : cameras) {
    SCOPED_TRACE(c.model);
    for (const bool hostile : {false, true}) {
      SCOPED_TRACE(hostile ? "raw 0xFFFF" : "25 degrees");
      camsim::Profile profile = *camsim::FindProfile(c.model);
      std::vector<camsim::Responder> responders;
      for (const camsim::Responder& r : profile.responders)
        if (!hostile || (r.address != 0x301E && r.address != 0x301F)) responders.push_back(r);
      if (hostile) {
        responders.push_back({camsim::Space::kSonyI2c, 0x301E, camsim::ResponderKind::kConstant, 0xFF});
        responders.push_back({camsim::Space::kSonyI2c, 0x301F, camsim::ResponderKind::kConstant, 0xFF});
      }
      profile.responders = responders;
      camsim::SimCamera& cam = sim.Plug(profile);
      cam.SetTemperatureEighths(200);  // 25.0 degrees: raw 728 on the sensor's scale
      const std::optional<std::string> id = EnumeratedId(*Models().at(c.record));
      ASSERT_TRUE(id.has_value());
      HOstrel h = Ostrel_Open(id->c_str());
      ASSERT_NE(h, nullptr);
      std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);
      int16_t tenths = 1234;
      const HRESULT hr = Ostrel_get_Temperature(h, &tenths);
      if (hostile) {
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(tenths, 1234);
      } else {
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(tenths, 250);
      }
      closer.reset();
      sim.Unplug(cam);
    }
  }
}

}  // namespace
}  // namespace ostrel
