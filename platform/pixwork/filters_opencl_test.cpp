/*
 * Runs three filters on equal pictures with OpenCL switched off and then on, and compares the
 * stored rows. The switch keeps its state between calls, so the loop sets it before every run, for
 * a colour and a grey picture in turn.
 */
#include "pixwork/pixwork.h"
#include "pixwork/pixwork_test_pictures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <string>

namespace {

using pixwork_test::Dib;
using pixwork_test::DibOf;
using pixwork_test::MaxDifference;
using pixwork_test::RowsOf;
using pixwork_test::TestPicture;

// With an OpenCL device (pocl on the test machines) the transparent-API filters stay
// within a level of the CPU path.
TEST(PixworkFilterOpenCl, OpenClResultsFollowTheCpuPath) {
  if (!pxop_has_opencl()) GTEST_SKIP() << "no OpenCL device";
  const cv::Mat picture = TestPicture(97, 61, 4);
  cv::Mat grey;
  cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
  const std::pair<const char*, std::function<int32_t(BITMAPINFOHEADER*)>> filters[] = {
      {"bilateral", [](BITMAPINFOHEADER* d) { return pxop_bilateral(d, 5, 20); }},
      {"clahe", [](BITMAPINFOHEADER* d) { return pxop_clahe(d, 20); }},
      {"nlm", [](BITMAPINFOHEADER* d) { return pxop_nlm(d, 7.f, 7.f, 5, 11); }},
  };
  for (const auto& [name, run] : filters) {
    for (const bool colour : {true, false}) {
      SCOPED_TRACE(std::string(name) + (colour ? " colour" : " grey"));
      Dib cpu = colour ? DibOf(picture, 24) : DibOf(grey, 8);
      // Copied before either run, because the filters write into the picture and both paths must
      // start from the same bytes.
      Dib gpu = cpu;
      pxop_set_opencl(false);
      ASSERT_EQ(run(cpu.header()), pixwork::kDone);
      pxop_set_opencl(true);
      ASSERT_EQ(run(gpu.header()), pixwork::kDone);
      // A round ends with the switch off, so the next one does not inherit the OpenCL setting.
      pxop_set_opencl(false);
      EXPECT_LE(MaxDifference(RowsOf(gpu), RowsOf(cpu)), 1.0);
    }
  }
}

}  // namespace
