/*
 * Exercises pxop_decolor through its public call: a Picture goes in, and a newly allocated grey
 * block comes back, owned by Block and unpacked by GreyOf, which also checks its header and
 * palette. Expected values come from OpenCV's decolorization where that keeps contrast and from
 * the luminance formula where it does not. The allocation hooks set through pxop_init outlive a
 * call, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#include <random>

#include "pixwork/picture_test_support.h"
#include "pixwork/pixwork.h"

namespace {

using pixwork_test::Picture;

// Spelled out here instead of using the library's constants, so the tests fail if the values that
// callers receive change. Both are negative as int32_t, while success is 0.
constexpr int32_t kInvalidArg = int32_t(0x80070057u);
constexpr int32_t kOutOfMemory = int32_t(0x8007000Eu);

// std::free matches CountingAllocate, which takes its blocks from malloc; a hook with another
// source would need another deleter.
struct FreeBlock {
  void operator()(BITMAPINFOHEADER* p) const { std::free(p); }
};
using Block = std::unique_ptr<BITMAPINFOHEADER, FreeBlock>;

// Reads a 24-bit picture top-down as OpenCV sees it.
cv::Mat ToMat(Picture& p) {
  cv::Mat m(p.height(), p.width(), CV_8UC3);
  for (int y = 0; y < p.height(); ++y) std::memcpy(m.ptr(y), p.row(y), size_t(p.width()) * 3);
  return m;
}

// The reverse of ToMat. Nothing checks the shapes: m must have three 8-bit channels and at least
// the width and height of p, or the copy reads past its rows.
void FromMat(const cv::Mat& m, Picture& p) {
  for (int y = 0; y < p.height(); ++y) std::memcpy(p.row(y), m.ptr(y), size_t(p.width()) * 3);
}

// The grey result top-down, after checking its form.
cv::Mat GreyOf(BITMAPINFOHEADER* block, const Picture& source) {
  // The block must not be null, which callers assert first. The checks here are EXPECT because
  // gtest's fatal assertions need a function returning void.
  const BITMAPINFOHEADER& h = *block;
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biWidth, source.width());
  EXPECT_EQ(std::abs(h.biHeight), source.height());
  EXPECT_EQ(h.biXPelsPerMeter, source.h().biXPelsPerMeter);
  EXPECT_EQ(h.biYPelsPerMeter, source.h().biYPelsPerMeter);
  const auto* palette =
      reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(block) + h.biSize);
  for (int i = 0; i < 256; ++i) {
    EXPECT_TRUE(palette[i].rgbBlue == i && palette[i].rgbGreen == i && palette[i].rgbRed == i) << i;
  }
  // An empty picture of the same size and row direction takes over the whole block, header and
  // palette included. Its row() then finds the top row first whether the block is stored top-down
  // or bottom-up.
  Picture view(h.biWidth, std::abs(h.biHeight), 8, h.biHeight < 0);
  std::memcpy(view.bytes.data(), block, view.bytes.size());
  cv::Mat m(view.height(), view.width(), CV_8UC1);
  for (int y = 0; y < view.height(); ++y) std::memcpy(m.ptr(y), view.row(y), size_t(view.width()));
  return m;
}

int g_blocks = 0;
void* CountingAllocate(size_t bytes) {
  ++g_blocks;
  return std::malloc(bytes);
}
// Makes the allocation of the result fail, which pxop_decolor must report as kOutOfMemory.
void* NoMemory(size_t) {
  return nullptr;
}

class PixworkDecolor : public ::testing::Test {
 protected:
  // Runs even when an ASSERT leaves a test early. Without it, the NoMemory hook set by the first
  // test would stay in force and later tests would get null instead of a picture.
  void TearDown() override { pxop_init(nullptr, nullptr, 0); }
};

TEST_F(PixworkDecolor, TexturedPicturesGetOpenCvsGreyInANewBlock) {
  for (bool topDown : {false, true}) {
    Picture p(96, 64, 24, topDown);
    cv::Mat colour(64, 96, CV_8UC3);
    cv::RNG(5).fill(colour, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(colour, colour, cv::Size(3, 3), 0);
    FromMat(colour, p);
    cv::Mat want;
    cv::Mat boost;
    cv::decolor(colour, want, boost);

    g_blocks = 0;
    pxop_init(CountingAllocate, nullptr, 0);
    // Starts at a value other than success, so the 0 expected below must have been written by the
    // call.
    int32_t code = 1;
    Block grey(pxop_decolor(p.header(), &code));
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(code, 0);
    // The hook serves just the returned block; working matrices must not pass through it.
    EXPECT_EQ(g_blocks, 1);
    const cv::Mat got = GreyOf(grey.get(), p);
    EXPECT_EQ(cv::norm(got, want, cv::NORM_INF), 0.0) << (topDown ? "top-down" : "bottom-up");

    pxop_init(NoMemory, nullptr, 0);
    code = 0;
    EXPECT_EQ(pxop_decolor(p.header(), &code), nullptr);
    EXPECT_EQ(code, kOutOfMemory);
  }
}

// Red and green of equal luminance: a plain grey conversion loses the pattern.
TEST_F(PixworkDecolor, IsoluminantColoursStayApart) {
  Picture p(128, 128, 24);
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> noise(-10, 10);
  // The noise of up to 10 levels keeps samples between 70 and 190, so no channel is clipped and
  // the mean of each colour holds.
  p.forEach([&](int x, int y, int c) {
    const bool red = ((x / 16) + (y / 16)) % 2 == 0;
    const int redBgr[3] = {80, 80, 180}, greenBgr[3] = {80, 131, 80};  // Y 109.9 both
    p.set(x, y, c, unsigned((red ? redBgr : greenBgr)[c] + noise(rng)));
  });
  const cv::Mat colour = ToMat(p);
  cv::Mat mask(colour.size(), CV_8UC1);
  // Must follow the same 16-pixel checker as the picture: 255 marks the red squares, and ~mask
  // selects the green ones.
  for (int y = 0; y < mask.rows; ++y)
    for (int x = 0; x < mask.cols; ++x)
      mask.at<uint8_t>(y, x) = ((x / 16) + (y / 16)) % 2 == 0 ? 255 : 0;
  cv::Mat plain;
  cv::cvtColor(colour, plain, cv::COLOR_BGR2GRAY);
  // Proves the premise first: in a plain conversion the two colours lie within 3 levels of each
  // other.
  ASSERT_LE(std::abs(cv::mean(plain, mask)[0] - cv::mean(plain, ~mask)[0]), 3.0);

  int32_t code = 1;
  Block grey(pxop_decolor(p.header(), &code));
  ASSERT_NE(grey, nullptr);
  const cv::Mat got = GreyOf(grey.get(), p);
  // The absolute difference is taken because either colour may come out as the lighter one.
  EXPECT_GE(std::abs(cv::mean(got, mask)[0] - cv::mean(got, ~mask)[0]), 20.0);
}

// Smooth pictures without texture, which OpenCV's decolorization turns black.
TEST_F(PixworkDecolor, SmoothPicturesGetTheirLuminance) {
  // The colour functions answer in B, G, R order. The pictures are 256 pixels wide and high, so a
  // coordinate can serve directly as a level.
  struct Case {
    const char* what;
    cv::Vec3i (*colour)(int x, int y);
  };
  const Case cases[] = {
      {"grey ramp", [](int x, int) { return cv::Vec3i(x, x, x); }},
      {"colour gradient", [](int x, int y) { return cv::Vec3i(x, y, 255 - x / 2); }},
      {"flat bands",
       [](int, int y) {
         // The luminances are about 58, 134 and 88, so the three bands stay distinct in the
         // expected grey.
         return y < 85    ? cv::Vec3i(200, 40, 40)
                : y < 170 ? cv::Vec3i(40, 200, 40)
                          : cv::Vec3i(40, 40, 200);
       }},
  };
  for (const Case& k : cases) {
    Picture p(256, 256, 24);
    p.forEach([&](int x, int y, int c) { p.set(x, y, c, unsigned(k.colour(x, y)[c])); });
    int32_t code = 1;
    Block grey(pxop_decolor(p.header(), &code));
    ASSERT_NE(grey, nullptr) << k.what;
    const cv::Mat got = GreyOf(grey.get(), p);
    int worst = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const cv::Vec3i bgr = k.colour(x, y);
        const int want = int(std::lround(0.299 * bgr[2] + 0.587 * bgr[1] + 0.114 * bgr[0]));
        worst = std::max(worst, std::abs(int(got.at<uint8_t>(y, x)) - want));
      }
    // One level of slack covers sums near a half, where floating point and the library's integer
    // formula may round differently.
    EXPECT_LE(worst, 1) << k.what;
  }
}

TEST_F(PixworkDecolor, OtherFormsAnswerNull) {
  for (uint16_t form : {uint16_t(8), uint16_t(32), uint16_t(48)}) {
    Picture p(8, 8, form);
    int32_t code = 0;
    EXPECT_EQ(pxop_decolor(p.header(), &code), nullptr) << form;
    EXPECT_EQ(code, kInvalidArg) << form;
  }
  Picture p(8, 8, 24);
  // With nowhere to put a code, the call can answer only with null.
  EXPECT_EQ(pxop_decolor(p.header(), nullptr), nullptr);
  int32_t code = 0;
  EXPECT_EQ(pxop_decolor(nullptr, &code), nullptr);
  EXPECT_EQ(code, kInvalidArg);
}

}  // namespace
