/*
 * Holds the float domain transform to OpenCV's photo module: one picture goes through both with
 * the same sigmas, and the float result, brought back to 8 bits, may be one level off at most. A
 * second test runs the single-channel form on random samples and checks that they change yet stay
 * within 0 to 1.
 */
#include "pixwork/domain_transform.h"
#include "pixwork/pixwork_test_pictures.h"

#include <gtest/gtest.h>
#include <opencv2/photo.hpp>

namespace {

using pixwork_test::MaxDifference;
using pixwork_test::TestPicture;

cv::Mat ToUnit(const cv::Mat& picture) {
  cv::Mat f;
  picture.convertTo(f, CV_32FC3, 1.0 / 255.0);
  return f;
}

cv::Mat ToBytes(const cv::Mat& unit) {
  cv::Mat out;
  unit.convertTo(out, CV_8UC3, 255.0);
  return out;
}

// The float form run on an 8-bit picture lands within a level of OpenCV's 8-bit form.
TEST(PixworkDomainTransform, FloatFormFollowsOpenCvOnEightBitPictures) {
  const cv::Mat picture = TestPicture(97, 61, 3);
  struct Case {
    const char* name;
    float sigmaS;
    float sigmaR;
    int flags;  // 0: detail enhancement
  };
  for (const Case c : {Case{"recursive", 40.f, 0.4f, pixwork::kDomainRecursive},
                       Case{"recursive, narrow range", 10.f, 0.1f, pixwork::kDomainRecursive},
                       Case{"normalised", 12.f, 0.3f, pixwork::kDomainNormalised},
                       Case{"normalised, narrow range", 6.f, 0.05f, pixwork::kDomainNormalised},
                       Case{"detail", 30.f, 0.15f, 0}, Case{"detail, wide", 60.f, 0.4f, 0}}) {
    SCOPED_TRACE(c.name);
    cv::Mat ours = ToUnit(picture);
    cv::Mat theirs;
    if (c.flags == 0) {
      ours = pixwork::DomainDetailEnhance(ours, c.sigmaS, c.sigmaR);
      cv::detailEnhance(picture, theirs, c.sigmaS, c.sigmaR);
    } else {
      pixwork::DomainTransformFilter(ours, c.sigmaS, c.sigmaR, c.flags);
      cv::edgePreservingFilter(picture, theirs, c.flags, c.sigmaS, c.sigmaR);
    }
    // Without a visible change by OpenCV, a float form that did nothing would pass the next check.
    EXPECT_GT(MaxDifference(theirs, picture), 0.0);
    EXPECT_LE(MaxDifference(ToBytes(ours), theirs), 1.0);
  }
}

TEST(PixworkDomainTransform, GreyPicturesWork) {
  cv::Mat grey(20, 30, CV_32FC1);
  cv::randu(grey, 0.f, 1.f);
  // The filter works in place and a plain cv::Mat copy shares its samples, hence the clone.
  const cv::Mat before = grey.clone();
  pixwork::DomainTransformFilter(grey, 10.f, 0.5f, pixwork::kDomainNormalised);
  EXPECT_GT(MaxDifference(grey, before), 0.0);
  double lo = 0;
  double hi = 0;
  cv::minMaxIdx(grey, &lo, &hi);
  EXPECT_GE(lo, 0.0);
  EXPECT_LE(hi, 1.0);
}

}  // namespace
