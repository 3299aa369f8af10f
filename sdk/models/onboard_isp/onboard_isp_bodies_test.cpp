// The on-camera-processing bodies other groups' classes call: the 720 x 540 camera's
// capability word over model flags and feature levels (and the cooled board row that
// answers it), and the 3840 x 2160 camera's conversion-gain write on a simulated camera.
#include "models/common/onboard_isp_bodies.h"

#include <gtest/gtest.h>

#include <string>

#include "models/common/group_b_board_controls.h"
#include "models/frame/step_list_test_support.h"

namespace ostrel::models::onboard_isp {
namespace {

TEST(OnboardIspBodies, Tb48CapabilitiesOverFlagsAndFeatureLevel) {
  struct Case {
    uint64_t flags;
    uint8_t level;
    uint32_t caps;
  };
  const Case cases[] = {
      {0, 0, 0x28},
      {1ULL << 56, 0, 0x10028},
      {0, 55, 0x28},
      {0, 56, 0x20028},
      {(1ULL << 56) | 0xFF, 0xFF, 0x30028},
      {~(1ULL << 56), 56, 0x20028},  // no other flag bit reaches the word
  };
  const cooled_b::BoardControlRow* row = cooled_b::BoardControlRowOf("TB48");
  ASSERT_NE(row, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.flags << " " << int(c.level));
    EXPECT_EQ(GetCapsTb48(c.flags, c.level), c.caps);
    // The cooled camera's board row answers the same word at any version.
    EXPECT_EQ(cooled_b::GetCaps(*row, c.flags, c.level, 0), c.caps);
    EXPECT_EQ(cooled_b::GetCaps(*row, c.flags, c.level, 0xFFFF), c.caps);
  }
}

class ConversionGainTb20 : public ostrel::testing::StepListSimTest {
 protected:
  std::string Set(uint8_t value, HRESULT& hr) {
    log.Start();
    hr = SetConversionGainTb20(*device, value);
    return log.Render();
  }
};

TEST_F(ConversionGainTb20, AnyNonZeroValueIsHighGain) {
  struct Case {
    uint8_t value;
    const char* ran;
  };
  for (const Case& c : {Case{0, "W i2c 0x3034 0x0000\n"}, Case{1, "W i2c 0x3034 0x0001\n"},
                        Case{2, "W i2c 0x3034 0x0001\n"}, Case{0xFF, "W i2c 0x3034 0x0001\n"}}) {
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Set(c.value, hr), c.ran) << int(c.value);
    EXPECT_EQ(hr, S_OK);
  }
}

TEST_F(ConversionGainTb20, ARefusedWriteIsAnswered) {
  cam->SetFaults({.stall_next = 1});
  HRESULT hr = S_OK;
  (void)Set(1, hr);
  EXPECT_TRUE(FAILED(hr));
}

}  // namespace
}  // namespace ostrel::models::onboard_isp
