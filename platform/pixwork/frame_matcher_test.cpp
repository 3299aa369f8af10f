/*
 * Warps a synthetic picture by a known affine, passes it with the unmoved picture to pxop_matcher
 * as packed BGR bytes, and measures how close the frame comes back. The call works in place: after
 * 0 the frame buffer holds the aligned picture, after -1 it must still hold its old bytes. Noise
 * comes from fixed seeds, so repeated runs see the same pixels.
 */
#include "pixwork/pixwork.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <random>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A textured reference: blurred noise at two scales plus a few shapes.
cv::Mat Reference() {
  // One coarse cell covers 16 x 16 pixels (a 40 x 30 grid), so this layer keeps its contrast when
  // the picture is halved, while the fine layer gives detail for subpixel accuracy.
  cv::Mat coarse(kHeight / 16, kWidth / 16, CV_8UC3);
  cv::Mat fine(kHeight, kWidth, CV_8UC3);
  cv::RNG rng(42);
  rng.fill(coarse, cv::RNG::UNIFORM, 0, 256);
  rng.fill(fine, cv::RNG::UNIFORM, 0, 256);
  cv::resize(coarse, coarse, fine.size(), 0, 0, cv::INTER_CUBIC);
  cv::GaussianBlur(fine, fine, cv::Size(0, 0), 2.0);
  cv::Mat picture;
  cv::addWeighted(coarse, 0.6, fine, 0.4, 0, picture);
  cv::circle(picture, cv::Point(200, 150), 60, cv::Scalar(250, 240, 230), cv::FILLED, cv::LINE_AA);
  cv::rectangle(picture, cv::Rect(400, 280, 120, 90), cv::Scalar(20, 30, 40), cv::FILLED);
  return picture;
}

// The rows of a picture as pxop_matcher takes them (stride = width x 3 for 640).
std::vector<uint8_t> RowsOf(const cv::Mat& m) {
  // Right for a continuous matrix that owns its buffer; for a region of a larger one these
  // pointers span the parent's pixels.
  return std::vector<uint8_t>(m.datastart, m.dataend);
}

// Wraps the bytes without copying, so `rows` must outlive the picture and keep its size.
cv::Mat PictureOf(std::vector<uint8_t>& rows) { return cv::Mat(kHeight, kWidth, CV_8UC3, rows.data()); }

// The reference seen through a camera that moved: frame(x) = reference(A^-1 x).
cv::Mat Moved(const cv::Mat& reference, const cv::Mat& affine) {
  cv::Mat out;
  cv::warpAffine(reference, out, affine, reference.size(), cv::INTER_CUBIC, cv::BORDER_REFLECT_101);
  return out;
}

// Leaves out a tenth on each side (the rectangle is 512 x 384 at 64, 48), where a moved frame
// holds reflected pixels that no alignment can turn back into the reference.
double InnerPsnr(const cv::Mat& a, const cv::Mat& b) {
  const cv::Rect inner(kWidth / 10, kHeight / 10, kWidth * 8 / 10, kHeight * 8 / 10);
  return cv::PSNR(a(inner), b(inner));
}

TEST(PixworkMatcher, RecoversSmallCameraMotions) {
  const cv::Mat reference = Reference();
  const cv::Point2f centre(kWidth / 2.f, kHeight / 2.f);
  struct Case {
    const char* name;
    cv::Mat affine;
  };
  const Case cases[] = {
      {"shift 7, -3", (cv::Mat_<double>(2, 3) << 1, 0, 7, 0, 1, -3)},
      {"shift 2.5, 1.25", (cv::Mat_<double>(2, 3) << 1, 0, 2.5, 0, 1, 1.25)},
      {"rotation 1 degree", cv::getRotationMatrix2D(centre, 1.0, 1.0)},
      {"scale 1.02", cv::getRotationMatrix2D(centre, 0.0, 1.02)},
  };
  const auto referenceRows = RowsOf(reference);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cv::Mat moved = Moved(reference, c.affine);
    auto frame = RowsOf(moved);
    // The motion must do visible damage first, or the 35 dB below would be met by a call that
    // changes nothing.
    ASSERT_LT(InnerPsnr(moved, reference), 30.0);
    ASSERT_EQ(pxop_matcher(frame.data(), referenceRows.data(), kWidth, kHeight), 0);
    EXPECT_GE(InnerPsnr(PictureOf(frame), reference), 35.0);
  }
}

TEST(PixworkMatcher, FramesThatCannotBeAlignedAreLeftAlone) {
  const cv::Mat reference = Reference();
  const auto referenceRows = RowsOf(reference);
  cv::Mat noise(kHeight, kWidth, CV_8UC3);
  cv::RNG(7).fill(noise, cv::RNG::UNIFORM, 0, 256);
  // A shift of 200 leaves 440 of 640 columns in common.
  const cv::Mat farShift = Moved(reference, (cv::Mat_<double>(2, 3) << 1, 0, 200, 0, 1, 0));
  for (const auto& [name, picture] : {std::pair{"unrelated noise", noise}, std::pair{"shift of 200", farShift}}) {
    SCOPED_TRACE(name);
    auto frame = RowsOf(picture);
    const auto before = frame;
    EXPECT_EQ(pxop_matcher(frame.data(), referenceRows.data(), kWidth, kHeight), -1);
    EXPECT_EQ(frame, before);
  }
}

TEST(PixworkMatcher, BadArgumentsAreRefused) {
  std::vector<uint8_t> a(64 * 3 * 8);
  std::vector<uint8_t> b(64 * 3 * 8);
  EXPECT_EQ(pxop_matcher(nullptr, b.data(), 64, 8), int32_t(0x80070057u));
  EXPECT_EQ(pxop_matcher(a.data(), nullptr, 64, 8), int32_t(0x80070057u));
  EXPECT_EQ(pxop_matcher(a.data(), b.data(), 0, 8), int32_t(0x80070057u));
  // The buffers hold 8 rows, so a height of 70000 has to be refused before any pixel is read.
  EXPECT_EQ(pxop_matcher(a.data(), b.data(), 64, 70000), int32_t(0x80070057u));
}

TEST(PixworkMatcher, AlignmentDoesNotDependOnTheThreadCount) {
  const cv::Mat reference = Reference();
  const auto referenceRows = RowsOf(reference);
  const cv::Mat moved = Moved(reference, cv::getRotationMatrix2D(cv::Point2f(300, 200), 0.7, 1.01));
  std::vector<uint8_t> results[2];
  for (int i = 0; i < 2; ++i) {
    pxop_init(nullptr, nullptr, i == 0 ? 1 : 4);
    // Each run starts from a fresh copy because the call overwrites its frame.
    results[i] = RowsOf(moved);
    ASSERT_EQ(pxop_matcher(results[i].data(), referenceRows.data(), kWidth, kHeight), 0);
  }
  pxop_init(nullptr, nullptr, 0);
  EXPECT_EQ(results[0], results[1]);
}

}  // namespace
