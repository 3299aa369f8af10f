// The camera object streaming a simulated camera through the real pipeline base and
// image pipeline: a test-only model on CCmos and PlBase, served by PlBasePipeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/log/global_options.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/test_plbase_camera.h"
#include "pipeline/pipeline.h"
#include "win/scaled_clock.h"

namespace ostrel::testing {
namespace {

using camsim::PixelEncoding;

void IgnoreEvent(unsigned, void*) {}

class PlBaseStreamTest : public CameraSimTest {
 protected:
  void SetUp() override {
    saved_processors_ = g_logical_processors;
    PlbSettings() = TestPlbSettings{};
  }
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    camera_ = nullptr;
    g_logical_processors = saved_processors_;
    CameraSimTest::TearDown();
  }
  TestPlbCamera* OpenPlb(const ModelRecord& record, PixelEncoding encoding, uint8_t bits) {
    UseRecords({record});
    camera_ = static_cast<TestPlbCamera*>(
        reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming(encoding, bits, 40).c_str())));
    return camera_;
  }
  HRESULT StartPull() {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                          nullptr, 0);
  }
  void Close() {
    Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    camera_ = nullptr;
  }

  camsim::FrameStream& stream() { return *streams_.back(); }
  TestPlbCamera* camera_ = nullptr;
  uint32_t saved_processors_ = 1;
};

// Each row: a model, its stream and output, and the machine's processor count.
struct StreamCase {
  const char* name;
  bool deep;    // RAW12 on a 12-bit model
  bool colour;  // else monochrome
  uint8_t output_format;
  uint32_t processors;
  PixelEncoding encoding;
  uint8_t bits;
  uint32_t pull_bits;
  uint32_t helpers;  // pipeline helper threads while streaming
};

TEST_F(PlBaseStreamTest, StreamsConsecutiveFramesThroughThePipelineBase) {
  const StreamCase cases[] = {
      {"mono RAW8 to grey 8", false, false, 3, 2, PixelEncoding::kRaw8, 8, 8, 0},
      {"mono RAW12 to grey 16", true, false, 4, 2, PixelEncoding::kRaw16, 12, 16, 0},
      {"colour RAW8 to RGB24 on 8 processors", false, true, 0, 8, PixelEncoding::kRaw8, 8, 24, 3},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The pipeline's helpers are plain threads the virtual clock cannot count: while
    // they work it would see every participant waiting and let the pulls time out.
    // Those rows run on real time.
    std::optional<win::ScaledClockScope> real_time;
    if (c.helpers != 0) real_time.emplace(1.0);
    g_logical_processors = c.processors;
    PlbSettings().output_format = c.output_format;
    ModelRecord record = MakeTestPlbRecord(c.deep);
    if (c.colour) {
      record.info.flag &= ~kFlagMono;
      record.bayer = 1;
      record.wbgain = {256, 256, 256};
      record.colormatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    }
    ASSERT_NE(OpenPlb(record, c.encoding, c.bits), nullptr);
    PlBase& base = *camera_;
    EXPECT_EQ(base.m_cpu_count, c.processors);
    ASSERT_NE(base.pipeline(), nullptr);
    ASSERT_EQ(StartPull(), S_OK);
    EXPECT_EQ(base.m_helpers_started, c.helpers);

    const uint32_t row = (64 * c.pull_bits + 31) / 32 * 4;
    std::vector<uint8_t> image(row * 48);
    FrameInfo info{};
    uint32_t first_seq = 0;
    for (uint32_t i = 0; i < 5; ++i) {
      ASSERT_EQ(camera_->PullImageWait(3000, image.data(), int32_t(c.pull_bits), 0, &info), S_OK) << i;
      if (i == 0) first_seq = info.seq;
      EXPECT_EQ(info.seq, first_seq + i);
      EXPECT_EQ(info.width, 64u);
      EXPECT_EQ(info.height, 48u);
      EXPECT_EQ(info.flag & 3u, 3u);
      if (!c.colour) {
        // A monochrome pipeline at its defaults passes the samples through unchanged.
        const std::vector<uint8_t> raw = stream().ExpectedFrame(info.seq, info.seq, 0);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), raw.begin())) << i;
      }
    }
    EXPECT_GE(camera_->frames_read(), 5u);
    EXPECT_EQ(camera_->Stop(), S_OK);
    // The helpers are gone once the pipeline thread stopped.
    EXPECT_EQ(base.m_helpers_started, 0u);
    EXPECT_EQ(base.pipeline()->Running.load(), 0);
    Close();
  }
}

}  // namespace
}  // namespace ostrel::testing
