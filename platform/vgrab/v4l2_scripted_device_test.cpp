#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <climits>
#include <string>
#include <vector>

#include "testing/v4l2_scripted_io.h"

namespace vgrab::testing {
namespace {

TEST(ScriptedDevice, HostileAnswersEndTheStreamWithoutReadingPastAMapping) {
  size_t clean = 0;
  for (const NamedScript& seed : DeviceScriptSeeds()) {
    SCOPED_TRACE(seed.name);
    const size_t frames = RunDeviceScript(seed.bytes);
    if (seed.name == "clean") clean = frames;
    if (seed.name == "dequeue_out_of_range") {
      EXPECT_LT(frames, clean) << "the frame with the bad index is dropped";
    }
  }
  EXPECT_GT(clean, 0u) << "a script that answers as the device would streams frames";
}

// Control descriptions of a lying device: names without their terminating zero, a
// menu of two billion entries whose names are unterminated too, ids that do not rise.
TEST(ScriptedDevice, HostileControlDescriptionsGiveABoundedList) {
  auto probe = std::make_shared<ScriptedV4l2Io>(std::vector<uint8_t>(400, kScriptPass));
  ASSERT_NE(MakeDeviceSourceOn(probe, ScriptedV4l2Io::kPath, 0)->Controls(), nullptr);
  const size_t open_answers = probe->Consumed();
  std::vector<uint8_t> script(open_answers, kScriptPass);
  const auto mutated_control = [&](uint32_t id, uint32_t type, int32_t maximum) {
    script.push_back(kScriptMutate);
    for (const uint32_t v : {0u, uint32_t(maximum), 0u, type, id, 1u})
      for (int i = 0; i < 4; ++i) script.push_back(uint8_t(v >> (8 * i)));
  };
  mutated_control(V4L2_CID_EXPOSURE_AUTO, V4L2_CTRL_TYPE_MENU, INT32_MAX);
  for (int entry = 0; entry < 4; ++entry) {  // the fake names four entries: each unterminated
    script.push_back(kScriptMutate);
    for (int i = 0; i < 4; ++i) script.push_back(i == 0 ? 1 : 0);
  }
  script.insert(script.end(), 256 - 4, kScriptPass);  // the other indices up to the bound: EINVAL
  mutated_control(V4L2_CID_GAIN, V4L2_CTRL_TYPE_INTEGER, 255);  // back to a lower id: the end
  script.insert(script.end(), 20, kScriptPass);
  auto io = std::make_shared<ScriptedV4l2Io>(script);
  auto source = MakeDeviceSourceOn(io, ScriptedV4l2Io::kPath, 0);
  const std::vector<ControlInfo> list = source->Controls()->List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, uint32_t(V4L2_CID_EXPOSURE_AUTO));
  EXPECT_EQ(list[0].name, std::string(32, 'N'));
  ASSERT_EQ(list[0].menu.size(), 4u);
  EXPECT_EQ(list[0].menu[0].second, std::string(32, 'M'));
  EXPECT_TRUE(RunControlScript(script));
}

TEST(ScriptedDevice, AFormatTooLargeForItsBuffersIsRefused) {
  // How many answers opening the device takes (the open is the same every time).
  auto probe = std::make_shared<ScriptedV4l2Io>(std::vector<uint8_t>(400, kScriptPass));
  ASSERT_FALSE(MakeDeviceSourceOn(probe, ScriptedV4l2Io::kPath, 0)->Capabilities(false).empty());
  const size_t open_answers = probe->Consumed();

  // Then S_FMT settles on 4096 x 4096 YUYV while the buffers hold a 32 x 24 frame.
  std::vector<uint8_t> script(open_answers, kScriptPass);
  script.push_back(kScriptMutate);
  for (const uint32_t v : {4096u, 4096u, 8192u, 4096u * 8192u, uint32_t(V4L2_PIX_FMT_YUYV)})
    for (int i = 0; i < 4; ++i) script.push_back(uint8_t(v >> (8 * i)));
  script.insert(script.end(), 40, kScriptPass);
  auto io = std::make_shared<ScriptedV4l2Io>(script);
  auto source = MakeDeviceSourceOn(io, ScriptedV4l2Io::kPath, 0);
  RecordingSink sink;
  EXPECT_EQ(source->Start(sink, {}), kDataError);
  EXPECT_EQ(io->fake().MappedCount(), 0);
  EXPECT_EQ(io->fake().OpenCount(), 0);
}

}  // namespace
}  // namespace vgrab::testing
