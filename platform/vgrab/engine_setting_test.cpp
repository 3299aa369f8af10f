// What the camera setting dialogs ask of an engine device besides its family
// properties: flips changed bit by bit, and the FourCC of the live format.
#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include "testing/engine_test_env.h"

namespace vgrab::testing {
namespace {

class EngineSetting : public EngineTest {
 protected:
  HVgrab Open(const char* id, uint32_t subkind) {
    const CaptureSource record{id, "Device name", 3, subkind, nullptr};
    handle.reset(vgrab_device(kFrameWindow, kView, 0, &record));
    return handle.get();
  }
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

}  // namespace
}  // namespace vgrab::testing
