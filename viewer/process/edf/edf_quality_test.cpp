// Quality against a known answer: a synthetic ten-frame focus series is stacked by the
// engine, with the real processing calls, and the result must come closer to the sharp
// picture than any single frame. 320 x 240 keeps the sanitizer run to seconds.
#include "edf_engine.h"
#include "edf_focus_series.h"
#include "edf_test_support.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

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

// The series cut from a larger one at known shifts (the last frame unshifted, since
// the alignment brings every frame to the last): aligned by shift and scale, it fuses
// within 1 dB of the unshifted series.
TEST(EdfQuality, AShiftedSeriesAlignedByShiftAndScaleFusesAsTheUnshiftedOne) {
  win::VirtualClockScope clock;
  edf_engine_start();
  constexpr int32_t kWidth = 320, kHeight = 240, kPad = 8;
  const edf_test::FocusSeries big = edf_test::MakeFocusSeries(kWidth + 2 * kPad, kHeight + 2 * kPad, 10);
  auto cut = [&](const Rows& rows, int32_t dx, int32_t dy) {
    return edf_test::MakeRows(kWidth, kHeight, [&](int x, int y) {
      const uint8_t* p = rows.data() + size_t(y + kPad + dy) * EdfStride(big.width) + 3 * size_t(x + kPad + dx);
      return std::array<int, 3>{p[0], p[1], p[2]};
    });
  };
  const int32_t shifts[10][2] = {{3, -2}, {-4, 1}, {2, 4}, {-1, -3}, {5, 0}, {0, 5}, {-3, -4}, {4, 2}, {-2, 3}, {0, 0}};
  edf_test::FocusSeries unshifted{kWidth, kHeight, cut(big.sharp, 0, 0), {}};
  std::vector<Rows> shifted;
  for (size_t k = 0; k < big.frames.size(); ++k) {
    unshifted.frames.push_back(cut(big.frames[k], 0, 0));
    shifted.push_back(cut(big.frames[k], shifts[k][0], shifts[k][1]));
  }
  auto fuse = [&](const std::vector<Rows>& frames, int32_t mode) {
    const auto p = edf_test::Pointers(frames);
    const EdfOptions options{{100, 100, 100, 0, 0, 10}};
    Rows result(EdfStride(kWidth) * size_t(kHeight), 0);
    CallbackLog log;
    edf_submit_images(p.data(), p.size(), kWidth, kHeight, mode, &options, result.data(), CallbackLog::Callback,
                      log.User());
    EXPECT_TRUE(log.WaitFinal());
    EXPECT_EQ(log.Last().code, kEdfDone);
    return edf_test::Psnr(unshifted, result);
  };
  for (int32_t method : {0, 1}) {
    SCOPED_TRACE("method " + std::to_string(method));
    const double plain = fuse(unshifted.frames, method);
    EXPECT_GE(fuse(shifted, method | 1 << 8), plain - 1.0) << "unshifted " << plain << " dB";
  }
  edf_engine_stop();
}

}  // namespace
