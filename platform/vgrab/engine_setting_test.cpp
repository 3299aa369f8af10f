// What the camera setting dialogs ask of an engine device besides its family
// properties: flips changed bit by bit, and the FourCC of the live format.
#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include "testing/engine_test_env.h"

namespace vgrab::testing {
namespace {

class EngineSetting : public EngineTest {
 protected:
  HVgrab Open(const char* id, uint32_t subkind) { return OpenDevice(id, subkind); }
};

struct FlipCase {
  int32_t before, value, mask, after;
};

TEST_F(EngineSetting, AFlipChangesOnlyTheMaskedBits) {
  const FlipCase cases[] = {
      {0, 1, 1, 1},  // horizontal on
      {0, 2, 2, 2},  // vertical on
      {3, 0, 1, 2},  // horizontal off, vertical kept
      {3, 0, 2, 1},  // vertical off, horizontal kept
      {1, 2, 1, 0},  // a value bit outside the mask is ignored
      {2, 3, 3, 3},
      {3, 0, 3, 0},
      {1, 3, 0, 1},  // an empty mask changes nothing
  };
  HVgrab h = Open("simulated:uvc:64x48", 0);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  for (const FlipCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.before << " " << c.value << "/" << c.mask);
    ASSERT_GE(vgrab_put_flip(h, c.before, 3), 0);
    ASSERT_EQ(vgrab_get_flip(h), c.before);
    EXPECT_GE(vgrab_put_flip(h, c.value, c.mask), 0);
    EXPECT_EQ(vgrab_get_flip(h), c.after);
  }
  // A mask with bits beyond the two flips is refused and changes nothing.
  EXPECT_LT(vgrab_put_flip(h, 0, 4 | 1), 0);
  EXPECT_EQ(vgrab_get_flip(h), 1);
  EXPECT_LT(vgrab_put_flip(nullptr, 1, 1), 0);
}

TEST_F(EngineSetting, TheFourccIsTheLiveFormatsAndFollowsACodecChange) {
  HVgrab h = Open("simulated:uvc:64x48", 0);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  VgrabCapability* list = nullptr;
  int32_t count = 0;
  ASSERT_GE(vgrab_get_capability(h, &list, &count), 0);
  ASSERT_GT(count, 0);
  vgrab_free_capability(list);
  EXPECT_EQ(vgrab_get_fourcc(h), uint32_t(V4L2_PIX_FMT_YUYV));
  ASSERT_EQ(vgrab_put_codec(h, V4L2_PIX_FMT_MJPEG), 0);
  EXPECT_EQ(vgrab_get_fourcc(h), uint32_t(V4L2_PIX_FMT_MJPEG));
  EXPECT_EQ(vgrab_get_fourcc(nullptr), 0u);
}

TEST_F(EngineSetting, GreyPicturesFollowTheChromeSwitch) {
  HVgrab h = Open("simulated:uvc:64x48", 0);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  const auto newest = [&](uint64_t after) {
    PublishedPtr p;
    EXPECT_TRUE(WaitUntil([&] {
      p = h->Newest();
      return p != nullptr && p->frame->number > after;
    }));
    return p != nullptr ? p->frame : nullptr;
  };
  // Whether every pixel of the frame has three equal samples.
  const auto grey = [](const Frame& f) {
    for (int32_t y = 0; y < f.height; ++y) {
      const uint8_t* row = f.rows.data() + size_t(y) * f.stride;
      for (int32_t x = 0; x < f.width; ++x)
        if (row[3 * x] != row[3 * x + 1] || row[3 * x + 1] != row[3 * x + 2]) return false;
    }
    return true;
  };
  FramePtr colour = newest(0);
  ASSERT_NE(colour, nullptr);
  EXPECT_FALSE(grey(*colour)) << "the simulated camera's pattern is coloured";
  EXPECT_EQ(vgrab_get_chrome(h), 0);

  ASSERT_EQ(vgrab_put_chrome(h, 1), 0);
  EXPECT_NE(vgrab_get_chrome(h), 0);
  // Frames converted before the switch may still be queued: the next ones are grey.
  FramePtr f = newest(colour->number + 4);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(grey(*f));

  ASSERT_EQ(vgrab_put_chrome(h, 0), 0);
  EXPECT_EQ(vgrab_get_chrome(h), 0);
  f = newest(f->number + 4);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(grey(*f));
  EXPECT_LT(vgrab_put_chrome(nullptr, 1), 0);
  EXPECT_EQ(vgrab_get_chrome(nullptr), 0);
}

}  // namespace
}  // namespace vgrab::testing
