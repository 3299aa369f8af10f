// The trigger watchdog's timeout: the camera's parameters or the defaults, and the
// formula over short and very long exposures.
#include "trigger_timeout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "camera_calls.h"

namespace kestrix::camera {
namespace {

// A camera that answers "triggertimeout" with its words, or refuses every name.
class NamedValueCamera : public CameraCalls {
 public:
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override {
    return E_NOTIMPL;
  }
  int32_t SetName(const char*, const void*, uint32_t) override { return E_NOTIMPL; }
  int32_t PutRealTime(int32_t) override { return E_NOTIMPL; }
  int32_t query_Name(const char* name, void* buffer, uint32_t length) override {
    asked = name;
    if (!answers || length < sizeof words) return E_NOTIMPL;
    std::memcpy(buffer, words, sizeof words);
    return S_OK;
  }
  bool answers = true;
  uint32_t words[3] = {150, 1000, 2500};
  std::string asked;
};

TEST(TriggerTimeout, TheCamerasParametersOrTheDefaults) {
  NamedValueCamera camera;
  EXPECT_EQ(ReadTriggerTimeoutParams(&camera), (TriggerTimeoutParams{150, 1000, 2500}));
  EXPECT_EQ(camera.asked, "triggertimeout");
  camera.answers = false;
  EXPECT_EQ(ReadTriggerTimeoutParams(&camera), (TriggerTimeoutParams{102, 4000, 8000}));
  EXPECT_EQ(ReadTriggerTimeoutParams(nullptr), (TriggerTimeoutParams{102, 4000, 8000}));
}

TEST(TriggerTimeout, TheLargerOfStretchedExposurePlusBaseAndExposurePlusMargin) {
  const TriggerTimeoutParams defaults;
  struct Case {
    uint32_t exposureUs;
    TriggerTimeoutParams params;
    uint64_t timeoutMs;
  } const cases[] = {
      {10'000'000, defaults, 18'000},
      {1000, defaults, 8001},
      {0, defaults, 8000},
      // 300 s: the product with the percentage needs more than 32 bits.
      {300'000'000, defaults, 310'000},
      {42'107'522, defaults, 50'107},
      {42'107'523, defaults, 50'107},
      {0xFFFFFFFFu, defaults, 4'384'866},
      // A large percentage makes the stretched exposure win.
      {100'000'000, {200, 4000, 8000}, 204'000},
      {0xFFFFFFFFu, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 184'471'735'618'491ull},
  };
  for (const Case& c : cases) EXPECT_EQ(TriggerTimeoutMs(c.exposureUs, c.params), c.timeoutMs) << c.exposureUs;
}

TEST(TriggerTimeout, ATriggerIsOverdueOnlyOnceMoreThanTheTimeoutHasPassed) {
  EXPECT_FALSE(TriggerOverdue(18'000, 0, 18'000));
  EXPECT_TRUE(TriggerOverdue(18'001, 0, 18'000));
  EXPECT_FALSE(TriggerOverdue(5, 10, 0)) << "a clock behind the trigger is not a timeout";
}

}  // namespace
}  // namespace kestrix::camera
