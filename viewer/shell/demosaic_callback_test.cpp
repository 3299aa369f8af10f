/*
 * Checks how the demosaic mode follows from option 18 and the bit depth, how the callback hands
 * its arguments to the bound route, and when the engine record carries the callback. A recorder
 * takes the place of the library's demosaic: it stores each call and answers 77, so a test sees
 * both what was passed and that the result comes back unchanged. The route is shared by the whole
 * program, so the tests that set it hold a guard that clears it on leaving.
 */
#include "demosaic_callback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "branding.h"
#include "capture_engine_start.h"
#include "profile_store.h"
#include "startup_values.h"

namespace kestrix {
namespace {

// What the (fake) processing library's demosaic was given.
struct Call {
  const void* src;
  void* dst;
  int32_t width, height;
  uint8_t bits;
  uint32_t code;
  int32_t zero, mode;
  bool operator==(const Call&) const = default;
};

// The route's demosaic keeps a pointer to this recorder, so nothing may call through the route
// once the recorder is gone.
struct Recorder {
  std::vector<Call> calls;
  DemosaicRoute Route(std::optional<int32_t> option18, bool live = true) {
    DemosaicRoute route;
    route.demosaic = [this](const void* src, void* dst, int32_t w, int32_t h, uint8_t bits, uint32_t code,
                            int32_t zero, int32_t mode) {
      calls.push_back({src, dst, w, h, bits, code, zero, mode});
      return 77;
    };
    // With `live` false the function itself stays empty, which is a different case from a bound
    // function that answers nothing.
    if (live) route.live_option18 = [option18] { return option18; };
    return route;
  }
};

struct RouteReset {
  ~RouteReset() { SetDemosaicRoute({}); }
};

TEST(DemosaicCallback, ModeFollowsTheLiveCamerasOption18) {
  // The bit depth matters for option 1: 8 bits give mode 1, while 12 bits fall to mode 0. Option 4
  // gives mode 2 at 8 and at 16 bits alike.
  const struct {
    std::optional<int32_t> option18;
    uint8_t bits;
    int32_t mode;
  } cases[] = {
      {4, 8, 2}, {4, 16, 2}, {1, 8, 1}, {1, 12, 0}, {0, 8, 0}, {2, 8, 0}, {-1, 8, 0}, {std::nullopt, 8, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DemosaicMode(c.option18, c.bits), c.mode);
}

TEST(DemosaicCallback, PassesTheEnginesArgumentsOnInOrder) {
  RouteReset reset;
  Recorder recorder;
  uint8_t src[4] = {}, dst[12] = {};
  SetDemosaicRoute(recorder.Route(4));
  EXPECT_EQ(DemosaicCallback(0x31, 640, 480, src, dst, 8), 77);
  // A live camera without option 18 (or no live frame): mode 0.
  SetDemosaicRoute(recorder.Route(std::nullopt));
  // Width and height are turned round from the first call and the depth differs, so swapped sizes
  // or a fixed depth would show in the recorded calls.
  EXPECT_EQ(DemosaicCallback(0x32, 480, 640, src, dst, 16), 77);
  // The 4 is not reachable here because no option reader is bound, so the third call is recorded
  // with mode 0.
  SetDemosaicRoute(recorder.Route(4, false));
  EXPECT_EQ(DemosaicCallback(0x33, 1, 2, src, dst, 8), 77);
  // The code moves from first place in the callback to sixth here, followed by the constant 0 and
  // the mode.
  EXPECT_EQ(recorder.calls, (std::vector<Call>{{src, dst, 640, 480, 8, 0x31, 0, 2},
                                               {src, dst, 480, 640, 16, 0x32, 0, 0},
                                               {src, dst, 1, 2, 8, 0x33, 0, 0}}));
  // Without the processing library's demosaic the engine is told it failed.
  SetDemosaicRoute({});
  EXPECT_EQ(DemosaicCallback(0x31, 640, 480, src, dst, 8), -1);
}

TEST(DemosaicCallback, EngineRecordCarriesItOnlyWhenTheMachineValueMatches) {
  RouteReset reset;
  // A configured HiddenModeCode takes the default's place: once 1234 is set, 1234 matches and the
  // default no longer does.
  const struct {
    const char* name;
    std::optional<int> code_setting;  // "HiddenModeCode"
    std::optional<int> value;         // "OpencvDemosaic" as a number
    bool as_text;                     // the access code stored as a text
    bool given;
  } cases[] = {
      {"the access code", std::nullopt, kDefaultHiddenModeCode, false, true},
      {"another number", std::nullopt, kDefaultHiddenModeCode + 1, false, false},
      {"the code as a text", std::nullopt, std::nullopt, true, false},
      {"no value", std::nullopt, std::nullopt, false, false},
      {"a configured code", 1234, 1234, false, true},
      {"the old code after another is configured", 1234, kDefaultHiddenModeCode, false, false},
  };
  Branding b;
  ApplyBrandingDefaults(&b);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryProfileStore system;
    if (c.code_setting) system.WriteProfileInt("SYSTEM", "HiddenModeCode", *c.code_setting);
    if (c.value) system.WriteProfileInt("SYSTEM", "OpencvDemosaic", *c.value);
    // The digits are the right ones, so this row shows that a value stored as text does not count.
    if (c.as_text) system.WriteProfileString("SYSTEM", "OpencvDemosaic", std::to_string(kDefaultHiddenModeCode));
    CaptureEngineRecord r;
    FillCaptureEngineRecord({&b, false, "libostrel.so", "libvarnix.so", nullptr,
                             MatchesHiddenModeCode(system, "OpencvDemosaic")},
                            &r);
    EXPECT_EQ(r.record.demosaic_callback != nullptr, c.given);
  }
  // Through the record the engine reaches the demosaic.
  CaptureEngineRecord r;
  FillCaptureEngineRecord({&b, false, "libostrel.so", "libvarnix.so", nullptr, true}, &r);
  Recorder recorder;
  SetDemosaicRoute(recorder.Route(4));
  uint8_t src[4] = {}, dst[12] = {};
  // Here 5 is the code and 2 by 2 the size; option 4 makes the recorded mode 2.
  EXPECT_EQ(r.record.demosaic_callback(5, 2, 2, src, dst, 8), 77);
  EXPECT_EQ(recorder.calls, (std::vector<Call>{{src, dst, 2, 2, 8, 5, 0, 2}}));
}

}  // namespace
}  // namespace kestrix
