#include "models/frame/raw_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/plbase/pixel_formats.h"
#include "base/usb/usb_frame_read.h"
#include "base/usb/usb_test_support.h"
#include "camsim/frame_stream.h"
#include "camsim/group1_profiles.h"

namespace ostrel {
namespace {

TEST(RawFrameBytes, FormatsRegionsAndTrailers) {
  struct Case {
    const char* what;
    uint8_t format;
    bool region;
    RoiRect rect;
    uint32_t width, height, trailer;
    std::optional<uint64_t> bytes;
  };
  const RoiRect none{};
  const Case cases[] = {
      {"8-bit, 68-byte trailer", RAW8, false, none, 1920, 1080, 68, 2073668},
      {"12-bit", RAW12, false, none, 1920, 1080, 68, 4147268},
      {"packed 12-bit", RAW12PACK, false, none, 1920, 1080, 68, 3110468},
      {"RGB888", RGB888, false, none, 100, 10, 0, 3000},
      {"8-bit, 60-byte trailer", RAW8, false, none, 1920, 1080, 60, 2073660},
      {"A4 with its position receiver", RAW8, false, none, 3840, 2160, 132, 8294532},
      {"A4 without", RAW8, false, none, 3840, 2160, 68, 8294468},
      {"region", RAW16, true, {100, 10, 300, 110}, 1920, 1080, 68, 200 * 100 * 2 + 68},
      {"empty region", RAW8, true, {100, 10, 100, 110}, 1920, 1080, 68, std::nullopt},
      {"inverted region", RAW8, true, {300, 10, 100, 110}, 1920, 1080, 68, std::nullopt},
      {"region past the right edge", RAW8, true, {0, 0, 1928, 1080}, 1920, 1080, 68, std::nullopt},
      {"region above the top", RAW8, true, {0, -4, 1920, 1080}, 1920, 1080, 68, std::nullopt},
      // 64-bit count: no wrap for huge frames.
      {"huge frame", RAW16, false, none, 70000, 70000, 0, uint64_t(70000) * 70000 * 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RawFrameBytes(c.format, c.region ? &c.rect : nullptr, c.width, c.height, c.trailer), c.bytes)
        << c.what;
  }
}

TEST(RawFrameRead, WaitLimits) {
  EXPECT_EQ(FrameWaitLimitMs(true, 100000), kWaitForever);
  EXPECT_EQ(FrameWaitLimitMs(false, 100000), 3100u);
  EXPECT_EQ(FrameWaitLimitMs(false, 1000000000), 1003000u);   // A1
  EXPECT_EQ(FrameWaitLimitMs(false, 3600000000u), 3603000u);  // A4
}

TEST(RawFrameRead, TrailerClocks) {
  std::vector<uint8_t> trailer(68, 0);
  const uint64_t ticks = 180000000;
  for (int i = 0; i < 8; ++i) trailer[56 + i] = uint8_t(ticks >> (8 * i));
  trailer[48] = 0x2A;
  trailer[49] = 0x01;
  PlbFrameInfo info;
  DecodeTrailer(kTrailer180, trailer, info);
  EXPECT_EQ(info.seq, 0x12Au);
  EXPECT_EQ(info.timestamp, 1000000u);
  EXPECT_EQ(info.flag, 0x3u);
  // A5 and A6: the fields trade places, 102.86 ticks per microsecond.
  std::vector<uint8_t> a5(60, 0);
  for (int i = 0; i < 8; ++i) a5[48 + i] = uint8_t(ticks >> (8 * i));
  a5[56] = 7;
  PlbFrameInfo info5;
  DecodeTrailer(kTrailer10286, a5, info5);
  EXPECT_EQ(info5.timestamp, 1749951u);
  EXPECT_EQ(info5.seq, 7u);
}

TEST(RawFrameRead, RefusesWithoutReading) {
  int reads = 0;
  const RawRead read = [&](uint8_t*, uint32_t, uint32_t) { return ++reads, 1; };
  std::vector<uint8_t> buffer(64);
  PlbFrame frame;
  frame.data = buffer.data();
  frame.region_active = 1;
  frame.use_effective = 1;
  frame.effective = {0, 0, 0, 0};
  EXPECT_EQ(ReadRawFrameWith(read, frame, 8, 4, {&kTrailer180}), -1);
  // A6's mis-aligned right edge: 5448 wide in a 5440 frame.
  frame.effective = {8, 0, 5448, 3648};
  EXPECT_EQ(ReadRawFrameWith(read, frame, 5440, 3648, {&kTrailer10286}), -1);
  // More bytes than the buffer holds: 8 x 4 12-bit samples and a 60-byte trailer.
  std::vector<uint8_t> small(8 * 4 * 2 + 60);
  frame.data = small.data();
  frame.region_active = 0;
  frame.use_effective = 0;
  frame.pixel_format = RAW12;
  FrameReadPlan plan{&kTrailer10286};
  plan.capacity = small.size();
  EXPECT_EQ(ReadRawFrameWith(read, frame, 8, 4, plan), 1);
  plan.capacity -= 1;
  EXPECT_EQ(ReadRawFrameWith(read, frame, 8, 4, plan), -1);
  EXPECT_EQ(reads, 1);
}

// A region below the sensor's smallest window is delivered at the aligned size: the
// read asks for the aligned window's bytes, not the region asked for.
TEST(RawFrameRead, ReadsTheAlignedWindow) {
  uint32_t asked = 0;
  const RawRead read = [&](uint8_t*, uint32_t bytes, uint32_t) { return asked = bytes, 1; };
  std::vector<uint8_t> buffer(720 * 544);
  PlbFrame frame;
  frame.data = buffer.data();
  frame.pixel_format = RAW8;
  frame.region_active = 1;
  frame.region = {0, 0, 336, 272};
  frame.use_effective = 1;
  frame.effective = {0, 0, 360, 272};
  ASSERT_EQ(ReadRawFrameWith(read, frame, 720, 544, {}), 1);
  EXPECT_EQ(asked, 360u * 272u);
  // A region whose aligned window covers the whole frame reads the whole frame.
  frame.use_effective = 0;
  ASSERT_EQ(ReadRawFrameWith(read, frame, 720, 544, {}), 1);
  EXPECT_EQ(asked, 720u * 544u);
}

struct RawFrameSimTest : CUsbSimTest {};

TEST_F(RawFrameSimTest, FramesCarryConsecutiveCountersAndTimeStamps) {
  struct Case {
    const char* model;
    const TrailerSpec& trailer;
  };
  const Case cases[] = {{"SIM-M15D3", kTrailer180}, {"SIM-M15CE", kTrailer10041}, {"SIM-M15BA", kTrailer10286}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile(c.model));
    camsim::FrameStream::Settings settings;
    settings.frame = *cam.profile().frame;
    settings.frame.geometry = {64, 48, camsim::PixelEncoding::kRaw8, 8};  // small frames, the model's trailer
    camsim::FrameStream stream(cam, settings);
    HRESULT hr = S_OK;
    auto usb = Open(cam, hr);
    ASSERT_EQ(hr, S_OK);
    stream.Start();
    std::vector<uint8_t> buffer(64 * 48 + c.trailer.length);
    const RawRead read = [&](uint8_t* data, uint32_t bytes, uint32_t wait) {
      return UsbGrabFrame(*usb, FrameReadSettings{}, data, nullptr, bytes, wait, 0, nullptr);
    };
    std::vector<PlbFrameInfo> infos;
    for (int i = 0; i < 3; ++i) {
      PlbFrame frame;
      frame.data = buffer.data();
      ASSERT_EQ(ReadRawFrameWith(read, frame, 64, 48, {&c.trailer, FrameWaitLimitMs(false, 100000)}), 1);
      EXPECT_EQ(frame.trailer_length, c.trailer.length);
      infos.push_back(frame.info);
    }
    stream.Stop();
    usb.reset();
    for (size_t i = 1; i < infos.size(); ++i) {
      EXPECT_EQ(infos[i].seq, infos[i - 1].seq + 1);
      // 33 ms apart on the camera's clock.
      EXPECT_NEAR(double(infos[i].timestamp - infos[i - 1].timestamp), 33000.0, 50.0);
    }
  }
}

TEST_F(RawFrameSimTest, PositionBlockOfTheReceiverModel) {
  camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile("SIM-M157C-GPS"));
  camsim::FrameStream::Settings settings;
  settings.frame = *cam.profile().frame;
  settings.frame.geometry = {64, 48, camsim::PixelEncoding::kRaw8, 8};
  camsim::FrameStream stream(cam, settings);
  HRESULT hr = S_OK;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  stream.Start();
  std::vector<uint8_t> buffer(64 * 48 + 132);
  PlbFrame frame;
  frame.data = buffer.data();
  FrameReadPlan plan{&kTrailer100Gps, 5000};
  plan.gps_at = 64;
  const RawRead read = [&](uint8_t* data, uint32_t bytes, uint32_t wait) {
    return UsbGrabFrame(*usb, FrameReadSettings{}, data, nullptr, bytes, wait, 0, nullptr);
  };
  ASSERT_EQ(ReadRawFrameWith(read, frame, 64, 48, plan), 1);
  ASSERT_EQ(ReadRawFrameWith(read, frame, 64, 48, plan), 1);
  stream.Stop();
  usb.reset();
  // The longer trailer is read whole: its counter and clock are in place, and an
  // empty position block (no fix) sets no position flag.
  EXPECT_EQ(frame.trailer_length, 132u);
  EXPECT_EQ(frame.info.seq, 1u);
  EXPECT_NEAR(double(frame.info.timestamp), 66000.0, 1000.0);  // the second frame, due at 66 ms
  EXPECT_EQ(frame.info.flag & kFrameInfoGps, 0u);
}

}  // namespace
}  // namespace ostrel
