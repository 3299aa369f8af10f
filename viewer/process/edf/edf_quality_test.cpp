// Quality against a known answer: a synthetic ten-frame focus series is stacked by the
// engine, with the real processing calls, and the result must come closer to the sharp
// picture than any single frame. 320 x 240 keeps the sanitizer run to seconds.
#include "edf_engine.h"
#include "edf_focus_series.h"
#include "edf_test_support.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>

namespace {

using edf_test::CallbackLog;
using edf_test::Rows;

TEST(EdfQuality, EachMethodFusesAFocusSeriesAtLeast3dBAboveItsBestFrame) {
  win::VirtualClockScope clock;
  edf_engine_start();
  const edf_test::FocusSeries series = edf_test::MakeFocusSeries(320, 240, 10);
  double best_frame = 0;
  for (const Rows& f : series.frames) best_frame = std::max(best_frame, edf_test::Psnr(series, f));
  const struct {
    const char* name;
    int32_t mode;
    EdfOptions options;
  } methods[] = {
      {"simple method, automatic reference", 2, {{1, 0, 0, 0, 0, 0}}},
      {"pyramid of selected coefficients", 0, {{100, 100, 100, 0, 0, 10}}},
      {"pyramid of activity-weighted means", 1, {{100, 100, 100, 0, 0, 10}}},
      {"depth map", 3, {{3, 5, 250, 750, 5, 10}}},
  };
  for (const auto& m : methods) {
    SCOPED_TRACE(m.name);
    const auto frames = edf_test::Pointers(series.frames);
    Rows result(EdfStride(series.width) * size_t(series.height), 0);
    CallbackLog log;
    edf_submit_images(frames.data(), frames.size(), series.width, series.height, m.mode, &m.options, result.data(),
                      CallbackLog::Callback, log.User());
    ASSERT_TRUE(log.WaitFinal());
    ASSERT_EQ(log.Last().code, kEdfDone);
    EXPECT_GE(edf_test::Psnr(series, result), best_frame + 3.0) << "best frame " << best_frame << " dB";
  }
  edf_engine_stop();
}

}  // namespace
