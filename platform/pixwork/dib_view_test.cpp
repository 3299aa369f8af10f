// The one road every filter takes to the picture: work on a copy, written back only
// when the work succeeds, so a filter that fails or throws part-way leaves the picture
// as it was and answers the status its failure maps to.
#include "pixwork/dib_view.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "pixwork/pixwork_test_pictures.h"

namespace {

using pixwork_test::Dib;

Dib Ramp(uint16_t bitCount) {
  Dib d = pixwork_test::BlankDib(9, 7, bitCount);
  for (size_t i = d.pixelOffset(); i < d.bytes.size(); ++i) d.bytes[i] = uint8_t(i * 13);
  return d;
}

TEST(DibViewCopy, AWorkThatFailsOrThrowsPartWayLeavesThePictureAsItWas) {
  struct Case {
    const char* name;
    int32_t (*finish)();  // what the work does after spoiling its copy
    int32_t status;
  };
  const Case cases[] = {
      {"answers an error", [] { return pixwork::kInvalidArg; }, pixwork::kInvalidArg},
      {"runs out of memory", []() -> int32_t { throw std::bad_alloc(); }, pixwork::kOutOfMemory},
      {"OpenCV refuses",
       []() -> int32_t { throw cv::Exception(cv::Error::StsBadArg, "refused", "work", __FILE__, __LINE__); },
       pixwork::kInvalidArg},
      {"OpenCV runs out of memory",
       []() -> int32_t { throw cv::Exception(cv::Error::StsNoMem, "no memory", "work", __FILE__, __LINE__); },
       pixwork::kOutOfMemory},
      {"anything else", []() -> int32_t { throw std::runtime_error("late"); }, pixwork::kInvalidArg},
  };
  for (const uint16_t bits : {uint16_t(8), uint16_t(24), uint16_t(32), uint16_t(48)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(bits) + " bits, " + c.name);
      Dib d = Ramp(bits);
      const std::vector<uint8_t> before = d.bytes;
      pixwork::DibView view;
      ASSERT_EQ(pixwork::ViewOf(d.header(), pixwork::kFormAny, view), pixwork::kDone);
      const int32_t status = pixwork::OnSamples(view, [&](cv::Mat& samples, float) {
        samples.setTo(cv::Scalar::all(1));  // the whole copy spoiled first
        return c.finish();
      });
      EXPECT_EQ(status, c.status);
      EXPECT_EQ(d.bytes, before);
    }
  }
}

TEST(DibViewCopy, ASuccessfulWorkIsWrittenBackWithTheFourthByteKept) {
  Dib d = Ramp(32);
  const std::vector<uint8_t> before = d.bytes;
  pixwork::DibView view;
  ASSERT_EQ(pixwork::ViewOf(d.header(), pixwork::kFormAny, view), pixwork::kDone);
  ASSERT_EQ(pixwork::OnSamples(view, [](cv::Mat& samples, float) {
              samples.setTo(cv::Scalar::all(7));
              return pixwork::kDone;
            }),
            pixwork::kDone);
  for (size_t i = d.pixelOffset(); i < d.bytes.size(); ++i) {
    const bool fourth = (i - d.pixelOffset()) % 4 == 3;
    ASSERT_EQ(d.bytes[i], fourth ? before[i] : 7) << "byte " << i;
  }
}

}  // namespace
