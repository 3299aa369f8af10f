// The monochrome 9568 x 6380 camera's chamber sensor and uptime counter through the
// exported options, as a program reads them: option 76 answers humidity << 16 |
// temperature in tenths, option 121 the seconds of the counter, offered from FPGA version
// 0x0106 on; the colour camera has neither.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"

namespace ostrel {
namespace {

constexpr uint32_t kChamberOption = 76;
constexpr uint32_t kUptimeOption = 121;
constexpr HRESULT kNotImplemented = HRESULT(0x80004001);

class Large9568OptionsTest : public DriverCameraFixture {
 protected:
  using Handle = std::unique_ptr<OstrelCamera, void (*)(HOstrel)>;
  // The camera of `model` with its version word read as `version`.
  Handle OpenOn(const char* model, size_t record, uint16_t version) {
    profile_ = *camsim::FindProfile(model);
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& r : answers_) {
      if (r.address == 0xFEFF) r.value = version;
    }
    profile_.responders = answers_;
    cam_ = &sim.Plug(profile_);
    const std::optional<std::string> id = EnumeratedId(*Models().at(record));
    EXPECT_TRUE(id.has_value()) << model;
    return Handle(id.has_value() ? Ostrel_Open(id->c_str()) : nullptr, &Ostrel_Close);
  }
  void Unplug(Handle& h) {
    h.reset();
    sim.Unplug(*cam_);
  }

  camsim::SimCamera* cam_ = nullptr;

 private:
  camsim::Profile profile_{};
  std::vector<camsim::Responder> answers_;
};

TEST_F(Large9568OptionsTest, TheMonochromeCameraAnswersItsChamberAndUptime) {
  for (const auto& [model, record] : {std::pair<const char*, size_t>{"SIM-M12EA", 835}, {"SIM-M12EA-USB2", 836}}) {
    SCOPED_TRACE(model);
    Handle h = OpenOn(model, record, 0x0106);
    ASSERT_NE(h, nullptr);
    int32_t value = 0;
    ASSERT_EQ(Ostrel_get_Option(h.get(), kChamberOption, &value), S_OK);
    EXPECT_EQ(value, 0x01F4FF9C);  // -10.0 degC at 50.0 %
    ASSERT_EQ(Ostrel_get_Option(h.get(), kUptimeOption, &value), S_OK);
    EXPECT_EQ(value, 200000);
    Unplug(h);
  }
}

TEST_F(Large9568OptionsTest, UptimeIsOfferedFromFpga0106AndTheColourCameraHasNeither) {
  Handle h = OpenOn("SIM-M12EA", 835, 0x0105);
  ASSERT_NE(h, nullptr);
  int32_t value = 123;
  EXPECT_NE(Ostrel_get_Option(h.get(), kUptimeOption, &value), S_OK);
  EXPECT_EQ(value, 123);
  EXPECT_EQ(Ostrel_get_Option(h.get(), kChamberOption, &value), S_OK);
  Unplug(h);
  h = OpenOn("SIM-M12E8", 833, 0x0201);
  ASSERT_NE(h, nullptr);
  value = 123;
  EXPECT_EQ(Ostrel_get_Option(h.get(), kChamberOption, &value), kNotImplemented);
  EXPECT_NE(Ostrel_get_Option(h.get(), kUptimeOption, &value), S_OK);
  EXPECT_EQ(value, 123);
  Unplug(h);
}

}  // namespace
}  // namespace ostrel
