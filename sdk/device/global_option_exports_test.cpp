#include <string>

#include <gtest/gtest.h>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "device/camera/testing/recording_camera.h"
#include "ostrel.h"
#include "win/debug_output.h"
#include "win/hresult.h"

namespace {

class GlobalOptionExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ostrel::ResetGlobalOptions();
    saved_flag_ = ostrel::PrivateFlag();
    ostrel::g_private_flag = ostrel::kFlagLevelNormal;
    win::SetDebugSinkForTesting([this](std::string_view text) { trace_ += text; });
  }
  void TearDown() override {
    win::SetDebugSinkForTesting({});
    ostrel::ResetGlobalOptions();
    ostrel::g_private_flag = saved_flag_;
  }
  std::string trace_;
  uint32_t saved_flag_ = 0;
};

TEST_F(GlobalOptionExportsTest, NullHandleSetsAndReadsTheLossLimits) {
  struct Case {
    uint32_t option;
    int32_t value;
    HRESULT result;
  };
  const Case cases[] = {
      {0x1007, 10000, S_OK}, {0x1008, 0, S_OK},           {0x1008, 10001, E_INVALIDARG},
      {0x1007, -1, E_INVALIDARG}, {0x1234, 5, E_INVALIDARG}, {0x1008, 321, S_OK},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ostrel_put_Option(nullptr, c.option, c.value), c.result) << c.option << " " << c.value;

  int32_t value = -1;
  EXPECT_EQ(Ostrel_get_Option(nullptr, 0x1007, &value), S_OK);
  EXPECT_EQ(value, 10000);
  EXPECT_EQ(Ostrel_get_Option(nullptr, 0x1008, &value), S_OK);
  EXPECT_EQ(value, 321);
  EXPECT_EQ(ostrel::g_options.gvcp_lost.load(), 321);
  EXPECT_EQ(Ostrel_get_Option(nullptr, 0x1007, nullptr), E_POINTER);
  EXPECT_EQ(Ostrel_get_Option(nullptr, 0x1234, &value), E_INVALIDARG);
  EXPECT_EQ(Ostrel_get_Option(nullptr, 0x1234, nullptr), E_INVALIDARG);

  EXPECT_NE(trace_.find("]Ostrel_put_Option: arg = ((nil), 0x1008, 10001)\n"), std::string::npos) << trace_;
  EXPECT_NE(trace_.find("]GlobalOpton: GvspLost = 10000\n"), std::string::npos) << trace_;
  EXPECT_NE(trace_.find("]GlobalOpton: GvcpLost = 321\n"), std::string::npos) << trace_;
}

TEST_F(GlobalOptionExportsTest, CameraFormReachesTheCamerasOptions) {
  ostrel::testing::RecordingCamera camera;
  int32_t value = 0;
  EXPECT_EQ(Ostrel_put_Option(camera.handle(), 0x1007, 5), 0x100 + 93);
  EXPECT_EQ(camera.args, "0x1007,5");
  EXPECT_EQ(Ostrel_get_Option(camera.handle(), 0x1007, &value), 0x100 + 94);
  EXPECT_EQ(camera.calls.back(), 94);
  EXPECT_EQ(ostrel::g_options.gvsp_lost.load(), 0) << "the global option is untouched";
}

}  // namespace
