#include "capture/still_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rastio/dib_layout.h"

namespace kestrix {
namespace {

// An engine holding a picture of the given size whose pixel at (x, y from the top)
// is (blue x, green y, red x + y), bottom-up as the engine writes it. It records the
// length and crop it was given.
struct FakeEngine {
  int32_t width = 0, height = 0;
  uint16_t rawBits = 12;
  uint64_t answer = 1;  // 0: the engine has no frame
  uint64_t length = 0;
  RECT crop{-1, -1, -1, -1};
  int calls = 0;

  EngineGrab Grab() {
    return [this](void* buffer, FrameInfo* info, uint64_t len, int32_t format, int32_t, const RECT& c) -> uint64_t {
      ++calls;
      length = len;
      crop = c;
      if (answer == 0) return 0;
      BITMAPINFOHEADER h{};
      h.biSize = 40;
      h.biWidth = width;
      h.biHeight = height;
      h.biPlanes = 1;
      auto* out = static_cast<uint8_t*>(buffer);
      uint64_t total = 40;
      if (format == kCaptureRaw) {
        h.biBitCount = rawBits;
        std::memcpy(&h.biCompression, "RGGB", 4);
        total += uint64_t(width) * uint64_t(height) * 2;
      } else {
        const int bits = format == kCaptureRgb48 ? 48 : 24;
        h.biBitCount = uint16_t(bits);
        const size_t stride = (size_t(bits) * size_t(width) + 31) / 32 * 4;
        const size_t each = size_t(bits / 24);
        if (40 + stride * size_t(height) > len) return 0;  // as the engine refuses a short buffer
        for (int32_t y = 0; y < height; ++y) {
          uint8_t* row = out + 40 + size_t(height - 1 - y) * stride;
          for (int32_t x = 0; x < width; ++x) {
            const uint8_t px[3] = {uint8_t(x), uint8_t(y), uint8_t(x + y)};
            for (int ch = 0; ch < 3; ++ch) {
              for (size_t b = 0; b < each; ++b) row[(size_t(x) * 3 + size_t(ch)) * each + b] = px[ch];
            }
          }
        }
        total += stride * size_t(height);
      }
      if (total > len) return 0;
      std::memcpy(out, &h, 40);
      info->flag = 0x3;
      info->seq = 5;
      return total;
    };
  }
};

GrabRequest Live(int32_t w, int32_t h) {
  GrabRequest r;
  r.liveWidth = w;
  r.liveHeight = h;
  r.memoryBudget = uint64_t(1) << 30;
  return r;
}

TEST(GrabRectangle, SelectionIsUsedOnlyInsideTheLivePicture) {
  struct Case {
    const char* name;
    PictureRectF selection;
    RECT want;
  };
  const Case cases[] = {
      {"inside", {10, 20, 30, 40}, {10, 20, 30, 40}},
      {"halves round up", {10.5, 20.49, 30.5, 39.5}, {11, 20, 31, 40}},
      {"reaches the right edge", {10, 20, 100, 40}, {0, 0, 100, 80}},
      {"reaches the bottom edge", {10, 20, 30, 80}, {0, 0, 100, 80}},
      {"starts left of the picture", {-1, 20, 30, 40}, {0, 0, 100, 80}},
      {"empty", {30, 20, 30, 40}, {0, 0, 100, 80}},
      {"inverted", {30, 40, 10, 20}, {0, 0, 100, 80}},
  };
  for (const Case& c : cases) {
    GrabRequest r = Live(100, 80);
    r.crop = true;
    r.selection = c.selection;
    const auto rect = GrabRectangle(r);
    ASSERT_TRUE(rect) << c.name;
    EXPECT_EQ(rect->left, c.want.left) << c.name;
    EXPECT_EQ(rect->top, c.want.top) << c.name;
    EXPECT_EQ(rect->right, c.want.right) << c.name;
    EXPECT_EQ(rect->bottom, c.want.bottom) << c.name;
  }
  // No crop asked, or a raw grab: the selection is ignored.
  GrabRequest r = Live(100, 80);
  r.selection = PictureRectF{10, 20, 30, 40};
  EXPECT_EQ(GrabRectangle(r)->right, 100);
  r.crop = true;
  r.format = kCaptureRaw;
  EXPECT_EQ(GrabRectangle(r)->right, 100);
  // A size that is not positive grabs nothing.
  EXPECT_FALSE(GrabRectangle(Live(0, 80)));
}

TEST(GrabRectangle, StillsScaleTheSelectionAndMeetTheStoredRegion) {
  GrabRequest r = Live(100, 80);
  r.still = true;
  r.stillWidth = 400;
  r.stillHeight = 320;
  r.crop = true;
  r.selection = PictureRectF{10, 20, 30, 40};
  auto rect = GrabRectangle(r);
  EXPECT_EQ(rect->left, 40);
  EXPECT_EQ(rect->top, 80);
  EXPECT_EQ(rect->right, 120);
  EXPECT_EQ(rect->bottom, 160);
  r.stillRegion = RECT{100, 100, 300, 300};  // overlaps: the intersection
  rect = GrabRectangle(r);
  EXPECT_EQ(rect->left, 100);
  EXPECT_EQ(rect->top, 100);
  EXPECT_EQ(rect->right, 120);
  EXPECT_EQ(rect->bottom, 160);
  r.stillRegion = RECT{200, 200, 500, 300};  // apart: the region, clamped to the still
  rect = GrabRectangle(r);
  EXPECT_EQ(rect->left, 200);
  EXPECT_EQ(rect->right, 400);
  EXPECT_EQ(rect->bottom, 300);
}

TEST(GrabImage, WholePictureWithDpiAndFrameInformation) {
  FakeEngine engine{.width = 5, .height = 3};
  GrabRequest r = Live(5, 3);
  r.captureDpi = 3780;
  const GrabResult g = GrabImage(r, engine.Grab());
  ASSERT_TRUE(g.picture);
  EXPECT_EQ(g.picture.width(), 5u);
  EXPECT_EQ(g.picture.header().biXPelsPerMeter, 3780);
  EXPECT_EQ(g.picture.header().biYPelsPerMeter, 3780);
  EXPECT_EQ(g.frameInfo.seq, 5u);
  EXPECT_EQ(engine.length, 40u + 3u * 16u) << "the exact length of the rows";
  EXPECT_EQ(engine.crop.right, 0) << "the whole picture is asked as all zero";
}

// The cropped copy against the engine's pattern, pixel by pixel, in both depths.
TEST(GrabImage, CropCopiesTheSelectedRows) {
  for (int format : {kCaptureRgb24, kCaptureRgb48}) {
    FakeEngine engine{.width = 13, .height = 9};
    GrabRequest r = Live(13, 9);
    r.format = format;
    r.crop = true;
    r.selection = PictureRectF{3, 2, 10, 7};
    const GrabResult g = GrabImage(r, engine.Grab());
    ASSERT_TRUE(g.picture) << format;
    EXPECT_EQ(engine.crop.left, 3);
    EXPECT_EQ(engine.crop.bottom, 7);
    ASSERT_EQ(g.picture.width(), 7u);
    ASSERT_EQ(g.picture.height(), 5u);
    const size_t each = format == kCaptureRgb48 ? 2 : 1;
    const uint8_t* bits = DibGetBits(g.picture);
    const size_t stride = DibStride(g.picture);
    for (size_t y = 0; y < 5; ++y) {
      for (size_t x = 0; x < 7; ++x) {
        const uint8_t* px = bits + (4 - y) * stride + x * 3 * each;
        const size_t sx = x + 3, sy = y + 2;
        EXPECT_EQ(px[0], uint8_t(sx)) << format << " " << x << "," << y;
        EXPECT_EQ(px[1 * each], uint8_t(sy));
        EXPECT_EQ(px[2 * each], uint8_t(sx + sy));
      }
    }
  }
}

TEST(GrabImage, StillAtNinetyDegreesIsSizedForTheTurnedPicture) {
  FakeEngine engine{.width = 60, .height = 100};  // the engine delivers it turned
  GrabRequest r = Live(10, 10);
  r.still = true;
  r.stillWidth = 100;
  r.stillHeight = 60;
  r.rotation = 90;
  EXPECT_EQ(GrabBufferBytes(r), 40u + 100u * 180u);
  const GrabResult g = GrabImage(r, engine.Grab());
  ASSERT_TRUE(g.picture);
  EXPECT_EQ(engine.length, 40u + 100u * 180u);
  EXPECT_EQ(g.picture.width(), 60u);
  r.rotation = 180;
  EXPECT_EQ(GrabBufferBytes(r), 40u + 60u * 300u);
}

// A huge deep still: the size is counted in 64 bits and refused above the budget
// before anything is allocated or asked of the engine.
TEST(GrabImage, HugeStillIsCountedIn64BitsAndRefusedAboveTheBudget) {
  FakeEngine engine{.width = 27200, .height = 20480};
  GrabRequest r = Live(100, 100);
  r.still = true;
  r.stillWidth = 27200;
  r.stillHeight = 20480;
  r.format = kCaptureRgb48;
  EXPECT_EQ(GrabBufferBytes(r), 40u + 20480ull * 163200ull);
  r.memoryBudget = uint64_t(1) << 30;
  EXPECT_FALSE(GrabImage(r, engine.Grab()));
  EXPECT_EQ(engine.calls, 0);
}

TEST(GrabImage, RawFramesKeepTheEngineHeaderAndIgnoreTheCrop) {
  FakeEngine engine{.width = 8, .height = 4};
  GrabRequest r = Live(8, 4);
  r.format = kCaptureRaw;
  r.crop = true;
  r.selection = PictureRectF{1, 1, 3, 3};
  const GrabResult g = GrabImage(r, engine.Grab());
  ASSERT_TRUE(g.raw);
  EXPECT_FALSE(g.picture);
  EXPECT_EQ(g.raw.header().biBitCount, 12);
  EXPECT_EQ(std::memcmp(&g.raw.header().biCompression, "RGGB", 4), 0);
  EXPECT_EQ(engine.crop.right, 0);
}

TEST(GrabImage, NothingFromTheEngineGivesNothing) {
  FakeEngine engine{.width = 8, .height = 4};
  engine.answer = 0;
  EXPECT_FALSE(GrabImage(Live(8, 4), engine.Grab()));
  // An engine picture larger than the buffer it was given is refused too.
  FakeEngine big{.width = 16, .height = 4};
  EXPECT_FALSE(GrabImage(Live(8, 4), big.Grab()));
}

TEST(CanCapture, FollowsTheSourceAndItsState) {
  struct Case {
    int kind;
    bool pending, timeLapse, batch, snap, recording, canGrab;
    bool want;
  };
  const Case cases[] = {
      {1, false, false, false, false, false, true, true},
      {1, false, false, false, false, false, false, false},
      {1, false, false, false, true, false, false, true},   // a still snap needs no grab
      {1, true, false, false, true, false, true, false},    // still pending
      {1, false, true, false, false, false, true, false},   // time-lapse
      {1, false, false, true, false, false, true, false},   // batch record
      {3, false, false, false, true, true, true, false},    // recording engine device needing a snap
      {3, false, false, false, false, true, true, true},    // recording without a snap
      {3, false, false, false, true, false, true, true},
      {3, false, false, false, true, false, false, false},  // a snap of kind 3 still needs the grab
      {2, false, false, false, true, true, true, true},
  };
  for (const Case& c : cases) {
    CaptureConditions cc{c.kind, c.pending, c.timeLapse, c.batch, c.snap, c.recording, [&] { return c.canGrab; }};
    EXPECT_EQ(CanCapture(cc), c.want) << c.kind << c.pending << c.timeLapse << c.batch << c.snap << c.recording
                                      << c.canGrab;
  }
}

}  // namespace
}  // namespace kestrix
