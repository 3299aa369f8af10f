#include "frame_convert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "testing/frame_fixtures.h"

namespace vgrab {
namespace {

using testing::Bgr;

// Pixel (x, y) counted from the top of a converted (bottom-up) frame.
const uint8_t* PixelAt(const Frame& f, int32_t x, int32_t y) {
  return f.rows.data() + f.stride * size_t(f.height - 1 - y) + size_t(x) * size_t(f.bits / 8);
}

// Every padding byte of a converted frame is zero, so grabs write a deterministic file.
void ExpectZeroPadding(const Frame& f) {
  const size_t row = size_t(f.width) * size_t(f.bits / 8);
  for (int32_t y = 0; y < f.height; ++y)
    for (size_t i = row; i < f.stride; ++i) ASSERT_EQ(f.rows[f.stride * size_t(y) + i], 0) << "row " << y;
}

// Data of exactly the claimed size, so ASan sees a read one byte past it.
SourceFrame Exact(SourceFrame f) {
  f.data.shrink_to_fit();
  return f;
}

struct YuvCase {
  const char* name;
  SourceFrame (*make)(int32_t, int32_t, size_t);
  size_t stride;
};

class YuvConversion : public ::testing::TestWithParam<YuvCase> {};

TEST_P(YuvConversion, KnownColoursComeOutAsBt601LimitedRangeBgr) {
  const YuvCase& c = GetParam();
  FrameConverter converter;
  Frame out;
  ASSERT_TRUE(converter.Convert(Exact(c.make(64, 48, c.stride)), out));
  ASSERT_EQ(out.width, 64);
  ASSERT_EQ(out.height, 48);
  ASSERT_EQ(out.bits, 24);
  ASSERT_EQ(out.stride, 192u);
  ASSERT_EQ(out.rows.size(), 192u * 48);
  const auto colours = testing::KnownColours();
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const testing::ColourCase& want = colours[testing::ColourIndexAt(x, y)];
      const uint8_t* p = PixelAt(out, x, y);
      ASSERT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{want.bgr.b, want.bgr.g, want.bgr.r}))
          << want.name << " at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, YuvConversion,
                         ::testing::Values(YuvCase{"YuyvPacked", testing::YuyvFrame, 0},
                                           YuvCase{"YuyvPadded", testing::YuyvFrame, 136},
                                           YuvCase{"Nv12Packed", testing::Nv12Frame, 0},
                                           YuvCase{"Nv12Padded", testing::Nv12Frame, 72}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameConverter, GreyBecomesEqualBlueGreenRed) {
  for (size_t stride : {size_t(0), size_t(70)}) {
    FrameConverter converter;
    Frame out;
    out.rows.assign(64 * 3 * 48, 0xEE);  // storage reused from an earlier frame
    ASSERT_TRUE(converter.Convert(Exact(testing::GreyFrame(63, 48, stride)), out));
    ASSERT_EQ(out.stride, 192u);  // 63 * 3 padded to 4
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 63; ++x) {
        const uint8_t* p = PixelAt(out, x, y);
        const uint8_t g = testing::GreyAt(x, y);
        ASSERT_TRUE(p[0] == g && p[1] == g && p[2] == g) << x << "," << y << " stride " << stride;
      }
    ExpectZeroPadding(out);
  }
}

// BGR pixels of a distinct value each: (x, y, channel) -> sample.
uint16_t BgrSample(int32_t x, int32_t y, int ch, int bits) {
  const uint32_t v = uint32_t(x * 7 + y * 131 + ch * 53);
  return bits == 24 ? uint16_t(v & 0xFF) : uint16_t((v * 257) & 0xFFFF);
}

SourceFrame BgrFrame(int bits, int32_t w, int32_t h, size_t stride, bool bottom_up) {
  const size_t bpp = size_t(bits / 8);
  SourceFrame f = testing::Shaped(bits == 24 ? PixelForm::kBgr24 : PixelForm::kBgr48, w, h, stride, bottom_up);
  const size_t step = stride == 0 ? size_t(w) * bpp : stride;
  f.data.assign(step * size_t(h), 0xEE);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = f.data.data() + step * size_t(bottom_up ? h - 1 - y : y);
    for (int32_t x = 0; x < w; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        const uint16_t s = BgrSample(x, y, ch, bits);
        uint8_t* p = row + size_t(x) * bpp + size_t(ch) * bpp / 3;
        p[0] = uint8_t(s);
        if (bits == 48) p[1] = uint8_t(s >> 8);
      }
  }
  return f;
}

TEST(FrameConverter, BgrRowsBecomeBottomUpPaddedRowsWithTheSamePixels) {
  struct Case {
    int bits;
    int32_t width;
    size_t stride;
    bool bottom_up;
  };
  const Case cases[] = {
      {24, 63, 0, false},   {24, 63, 0, true},   {24, 63, 200, false}, {24, 64, 0, false},
      {48, 63, 0, false},   {48, 63, 0, true},   {48, 63, 400, true},  {48, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, width " << c.width << ", stride " << c.stride
                                      << (c.bottom_up ? ", bottom-up" : ", top-down"));
    FrameConverter converter;
    Frame out;
    out.rows.assign(64 * 6 * 48, 0xEE);  // storage reused from an earlier frame
    ASSERT_TRUE(converter.Convert(Exact(BgrFrame(c.bits, c.width, 48, c.stride, c.bottom_up)), out));
    ASSERT_EQ(out.bits, c.bits);
    ASSERT_EQ(out.stride, BitmapStride(c.width, c.bits));
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < c.width; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          const uint8_t* p = PixelAt(out, x, y) + ch * c.bits / 24;
          const uint16_t got = c.bits == 24 ? p[0] : uint16_t(p[0] | p[1] << 8);
          ASSERT_EQ(got, BgrSample(x, y, ch, c.bits)) << x << "," << y << " channel " << ch;
        }
    ExpectZeroPadding(out);
  }
}

// Widths that are not whole blocks of swscale's vector converters (104, 118, 230)
// must come out to their last column.
TEST(FrameConverter, MjpegDecodesNearTheEncodedPictureFrameAfterFrame) {
  for (const int32_t width : {64, 104, 118, 230}) {
    SCOPED_TRACE("width " + std::to_string(width));
    std::string error;
    const SourceFrame jpeg = testing::MjpegFrame(width, 48, &error);
    ASSERT_FALSE(jpeg.data.empty()) << error;
    FrameConverter converter;
    // The second frame goes through the kept decoder.
    for (int round = 0; round < 2; ++round) {
      Frame out;
      ASSERT_TRUE(converter.Convert(jpeg, out)) << "round " << round;
      ASSERT_EQ(out.width, width);
      ASSERT_EQ(out.height, 48);
      ASSERT_EQ(out.bits, 24);
      int worst = 0;
      for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < width; ++x) {
          const Bgr want = testing::TileAt(x, y);
          const uint8_t* p = PixelAt(out, x, y);
          worst = std::max({worst, std::abs(p[0] - want.b), std::abs(p[1] - want.g), std::abs(p[2] - want.r)});
        }
      EXPECT_LE(worst, 12) << "round " << round;
      ExpectZeroPadding(out);
    }
  }
}

TEST(FrameConverter, MalformedFramesAreRefusedWithoutReadingPastTheirBytes) {
  std::string error;
  const SourceFrame jpeg = testing::MjpegFrame(64, 48, &error);
  ASSERT_FALSE(jpeg.data.empty()) << error;
  auto shortened = [](SourceFrame f, size_t by) {
    f.data.resize(f.data.size() - by);
    return f;
  };
  auto with = [](SourceFrame f, auto change) {
    change(f);
    return f;
  };
  struct Case {
    const char* name;
    SourceFrame frame;
  };
  const Case cases[] = {
      {"YUYV one byte short", shortened(testing::YuyvFrame(64, 48), 1)},
      {"padded YUYV short of its last row", shortened(testing::YuyvFrame(64, 48, 136), 9)},
      {"YUYV of odd width", testing::YuyvFrame(63, 48)},
      {"NV12 one byte short", shortened(testing::Nv12Frame(64, 48), 1)},
      {"NV12 of odd height", with(testing::Nv12Frame(64, 48), [](SourceFrame& f) { f.height = 47; })},
      {"NV12 without its chroma plane", shortened(testing::Nv12Frame(64, 48), 64 * 24)},
      {"GREY one byte short", shortened(testing::GreyFrame(64, 48), 1)},
      {"BGR24 one byte short", shortened(BgrFrame(24, 63, 48, 0, false), 1)},
      {"BGR48 one byte short", shortened(BgrFrame(48, 63, 48, 0, true), 1)},
      {"stride shorter than a row", with(BgrFrame(24, 64, 48, 0, false), [](SourceFrame& f) { f.stride = 191; })},
      {"stride that overflows", with(testing::GreyFrame(64, 48), [](SourceFrame& f) { f.stride = SIZE_MAX / 2; })},
      {"wider than 16384", with(testing::GreyFrame(1, 1), [](SourceFrame& f) {
         f.width = 16385;
         f.data.assign(16385, 1);
       })},
      {"taller than 16384", with(testing::GreyFrame(1, 1), [](SourceFrame& f) {
         f.height = 16385;
         f.data.assign(16385, 1);
       })},
      {"zero width", with(testing::GreyFrame(1, 1), [](SourceFrame& f) { f.width = 0; })},
      {"negative height", with(testing::GreyFrame(1, 1), [](SourceFrame& f) { f.height = -1; })},
      {"no bytes", with(testing::GreyFrame(4, 4), [](SourceFrame& f) { f.data.clear(); })},
      {"MJPEG cut short", shortened(jpeg, jpeg.data.size() / 2)},
      {"MJPEG of no bytes", with(jpeg, [](SourceFrame& f) { f.data.clear(); })},
      {"MJPEG that is not a JPEG", with(jpeg, [](SourceFrame& f) { f.data.assign(500, 0x5A); })},
      {"MJPEG larger than announced", with(jpeg, [](SourceFrame& f) { f.width = 32, f.height = 24; })},
  };
  FrameConverter converter;
  for (const Case& c : cases) {
    Frame out;
    EXPECT_FALSE(converter.Convert(Exact(c.frame), out)) << c.name;
  }
  // A refused frame leaves the converter usable.
  Frame out;
  EXPECT_TRUE(converter.Convert(jpeg, out));
}

TEST(YuyvKernel, VectorFormEqualsPlainFormAtEveryWidthAndAlignment) {
  if (!YuyvVectorAvailable()) GTEST_SKIP() << "no vector form on this processor";
  std::mt19937 rng(48);
  for (int32_t width = 2; width <= 100; width += 2)
    for (size_t misalign : {size_t(0), size_t(1), size_t(3)}) {
      const int32_t height = 3;
      const size_t src_stride = size_t(width) * 2 + 6;
      std::vector<uint8_t> src(misalign + src_stride * height);
      for (uint8_t& b : src) b = uint8_t(rng());
      const size_t dst_stride = size_t(width) * 3 + 5;
      // Guard bytes around each output show a write outside a row.
      std::vector<uint8_t> plain(dst_stride * height + 2 * misalign + 16, 0x77), vector = plain;
      YuyvToBgr24(src.data() + misalign, src_stride, width, height, plain.data() + misalign, ptrdiff_t(dst_stride),
                  YuyvForm::kPlain);
      YuyvToBgr24(src.data() + misalign, src_stride, width, height, vector.data() + misalign, ptrdiff_t(dst_stride),
                  YuyvForm::kVector);
      ASSERT_EQ(plain, vector) << "width " << width << ", misaligned by " << misalign;
    }
}

TEST(YuyvKernel, EveryYuvTripleMatchesTheFixedPointEquations) {
  // All 2^24 triples would be slow under sanitizers; a lattice covering both ends of
  // each range and the clip points is enough to hold both forms to the equations.
  std::vector<uint8_t> src;
  std::vector<std::array<int, 3>> triples;
  for (int y = 0; y < 256; y += 3)
    for (int u = 0; u < 256; u += 15)
      for (int v = 0; v < 256; v += 15) {
        triples.push_back({y, u, v});
        src.insert(src.end(), {uint8_t(y), uint8_t(u), uint8_t(y), uint8_t(v)});
      }
  const int32_t width = int32_t(triples.size() * 2);
  for (YuyvForm form : {YuyvForm::kPlain, YuyvForm::kVector}) {
    std::vector<uint8_t> dst(size_t(width) * 3);
    YuyvToBgr24(src.data(), src.size(), width, 1, dst.data(), ptrdiff_t(dst.size()), form);
    for (size_t i = 0; i < triples.size(); ++i) {
      const auto [y, u, v] = triples[i];
      // Limited-range BT.601 in floating point; the fixed-point form is within 1.
      const double c = 1.164383 * (y - 16), d = u - 128, e = v - 128;
      const double want[3] = {c + 2.017232 * d, c - 0.391762 * d - 0.812968 * e, c + 1.596027 * e};
      for (int ch = 0; ch < 3; ++ch) {
        const double w = std::clamp(want[ch], 0.0, 255.0);
        ASSERT_NEAR(dst[i * 6 + size_t(ch)], w, 1.0) << "Y " << y << " U " << u << " V " << v << " channel " << ch;
        ASSERT_EQ(dst[i * 6 + size_t(ch)], dst[i * 6 + 3 + size_t(ch)]);
      }
    }
  }
}

}  // namespace
}  // namespace vgrab
