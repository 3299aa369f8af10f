// The raw-frame hook of IInternal (put_FrameHook) on a streaming simulated camera: it
// is called on the pipeline thread with each raw frame as received, once or on every
// frame as its mode asks, and can be removed or replaced while frames run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cstdint>
#include <mutex>
#include <vector>

#include "device/camera/testing/setting_slots_fixture.h"
#include "device/camera/testing/test_plbase_camera.h"

namespace ostrel::testing {
namespace {

using Image = std::vector<uint8_t>;

constexpr uint32_t kWidth = 64, kHeight = 48;

// What one hook saw: the frames (copied while the call lasts) and their information.
struct FrameLog {
  std::mutex mutex;
  std::vector<Image> frames;
  std::vector<FrameInfo> infos;
  static void Record(const void* data, const FrameInfo* info, void* ctx) {
    auto* self = static_cast<FrameLog*>(ctx);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->frames.emplace_back(bytes, bytes + size_t(info->width) * info->height);
    self->infos.push_back(*info);
  }
  size_t calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return frames.size();
  }
};

class FrameHookTest : public SettingSlotsTest {
 protected:
  void Open() { OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8); }
  // Pulled images are announced through the event callback.
  static void IgnoreEvent(unsigned, void*) {}
  void Start() {
    ASSERT_EQ(camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                             nullptr, 0),
              S_OK);
  }
  // One grey image of the stream.
  Image Pull() {
    Image image(kWidth * kHeight * 4);
    FrameInfo got{};
    EXPECT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &got), S_OK);
    image.resize(size_t(got.width) * got.height);
    return image;
  }
  IInternal* Internal() {
    void* out = nullptr;
    EXPECT_EQ(camera_->QueryInterface(kIID_IInternal, &out), S_OK);
    return static_cast<IInternal*>(out);
  }
};

Image Inverted(const Image& in) {
  Image out(in);
  for (uint8_t& v : out) v = uint8_t(255 - v);
  return out;
}

TEST_F(FrameHookTest, NeedsAStartedCameraWithAPipelineBase) {
  Open();
  FrameLog log;
  EXPECT_EQ(Internal()->put_FrameHook(&FrameLog::Record, &log, 3), E_UNEXPECTED);
  Start();
  for (int i = 0; i < 3; ++i) Pull();
  EXPECT_EQ(log.calls(), 0u) << "a refused hook is not kept";
  ASSERT_EQ(camera_->Stop(), S_OK);
}

// An inverting linear table changes every delivered sample; the hook sees the frames
// before it, so each delivered image is the inverse of a frame the hook saw.
TEST_F(FrameHookTest, EveryFrameModeSeesEachRawFrameBeforeProcessing) {
  Open();
  std::array<uint8_t, 256> invert{};
  for (int i = 0; i < 256; ++i) invert[size_t(i)] = uint8_t(255 - i);
  ASSERT_EQ(camera_->put_Linear(invert.data(), nullptr), S_OK);
  Start();
  FrameLog log;
  ASSERT_EQ(Internal()->put_FrameHook(&FrameLog::Record, &log, 3), S_OK);
  std::vector<Image> delivered;
  for (int i = 0; i < 8; ++i) delivered.push_back(Pull());
  ASSERT_EQ(camera_->Stop(), S_OK);
  std::lock_guard<std::mutex> lock(log.mutex);
  ASSERT_GE(log.frames.size(), 7u) << "one call per frame (the first may have been in flight)";
  for (size_t i = 0; i < log.infos.size(); ++i) {
    EXPECT_EQ(log.infos[i].width, kWidth) << i;
    EXPECT_EQ(log.infos[i].height, kHeight) << i;
    EXPECT_EQ(log.infos[i].flag & OSTREL_FRAMEINFO_FLAG_STILL, 0u) << i;
  }
  size_t matched = 0;
  for (const Image& image : delivered)
    if (std::find(log.frames.begin(), log.frames.end(), Inverted(image)) != log.frames.end()) ++matched;
  EXPECT_GE(matched, 7u);
  // The simulated frames are not all one grey level, so a wrong frame cannot match.
  EXPECT_NE(std::adjacent_find(log.frames[0].begin(), log.frames[0].end(), std::not_equal_to<>()),
            log.frames[0].end());
}

struct ModeCase {
  int32_t mode;
  bool every_frame;  // else exactly one call
};

TEST_F(FrameHookTest, ModeAsksForOneFrameOrEveryFrame) {
  const ModeCase cases[] = {{1, false}, {2, true}, {3, true}, {0x100, true}};
  Open();
  Start();
  for (const ModeCase& c : cases) {
    FrameLog log;
    ASSERT_EQ(Internal()->put_FrameHook(&FrameLog::Record, &log, c.mode), S_OK);
    for (int i = 0; i < 6; ++i) Pull();
    const size_t calls = log.calls();
    ASSERT_EQ(Internal()->put_FrameHook(nullptr, nullptr, 0), S_OK);
    Pull();  // a frame in flight may still reach the hook
    if (c.every_frame) {
      EXPECT_GE(calls, 5u) << "mode " << c.mode;
    } else {
      EXPECT_EQ(calls, 1u) << "mode " << c.mode;
      EXPECT_EQ(log.calls(), 1u) << "mode " << c.mode;
    }
  }
  ASSERT_EQ(camera_->Stop(), S_OK);
}

TEST_F(FrameHookTest, ModeZeroKeepsTheHookWithoutCallingIt) {
  Open();
  Start();
  FrameLog log;
  ASSERT_EQ(Internal()->put_FrameHook(&FrameLog::Record, &log, 0), S_OK);
  for (int i = 0; i < 5; ++i) Pull();
  EXPECT_EQ(log.calls(), 0u);
  ASSERT_EQ(camera_->Stop(), S_OK);
}

TEST_F(FrameHookTest, RemovedOrReplacedHookIsNoLongerCalled) {
  Open();
  Start();
  FrameLog first, second;
  ASSERT_EQ(Internal()->put_FrameHook(&FrameLog::Record, &first, 3), S_OK);
  for (int i = 0; i < 3; ++i) Pull();
  ASSERT_EQ(Internal()->put_FrameHook(&FrameLog::Record, &second, 3), S_OK);
  Pull();  // a frame in flight may still reach the first hook
  const size_t first_calls = first.calls();
  for (int i = 0; i < 4; ++i) Pull();
  EXPECT_EQ(first.calls(), first_calls);
  EXPECT_GE(second.calls(), 3u);
  ASSERT_EQ(Internal()->put_FrameHook(nullptr, nullptr, 3), S_OK);
  Pull();
  const size_t second_calls = second.calls();
  for (int i = 0; i < 4; ++i) Pull();
  EXPECT_EQ(second.calls(), second_calls);
  ASSERT_EQ(camera_->Stop(), S_OK);
}

// Frames run while the caller keeps changing the hook: each call pairs the function
// with its own context, and nothing is called after removal (ThreadSanitizer checks
// the hand-over).
TEST_F(FrameHookTest, HookChangedWhileFramesRun) {
  Open();
  Start();
  FrameLog logs[2];
  for (int round = 0; round < 40; ++round) {
    ASSERT_EQ(Internal()->put_FrameHook(&FrameLog::Record, &logs[round % 2], 3), S_OK);
    if (round % 10 == 0) Pull();
  }
  ASSERT_EQ(Internal()->put_FrameHook(nullptr, nullptr, 0), S_OK);
  Pull();
  const size_t total = logs[0].calls() + logs[1].calls();
  for (int i = 0; i < 3; ++i) Pull();
  EXPECT_EQ(logs[0].calls() + logs[1].calls(), total);
  EXPECT_GE(total, 1u);
  ASSERT_EQ(camera_->Stop(), S_OK);
}

TEST_F(FrameHookTest, CameraWithoutPipelineBase) {
  UseRecords({MakeTestRecord()});
  camera_ = reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming().c_str()));
  ASSERT_NE(camera_, nullptr);
  FrameLog log;
  EXPECT_EQ(Internal()->put_FrameHook(&FrameLog::Record, &log, 3), E_UNEXPECTED) << "not started";
  ASSERT_EQ(camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           0),
            S_OK);
  EXPECT_EQ(Internal()->put_FrameHook(&FrameLog::Record, &log, 3), E_NOTIMPL) << "no pipeline to hook into";
  ASSERT_EQ(camera_->Stop(), S_OK);
}

}  // namespace
}  // namespace ostrel::testing
