// Frames and callback records for the tests of the live engines.
#pragma once

#include "pixwork/live/frame_slot.h"
#include "pixwork/live/live_edf.h"
#include "win/event.h"

#include <opencv2/core.hpp>

#include <cstring>
#include <mutex>
#include <vector>

namespace pixwork_live_test {

// A frame as the capture engine's hook hands it: bottom-up rows with the bitmap stride.
struct HookFrame {
  pixwork::live::FrameFormat format;
  std::vector<uint8_t> rows;
  void* data() { return rows.data(); }
};

// `picture` top-down (CV_8UC3, or CV_16UC3 with `bits` significant).
inline HookFrame HookFrameOf(const cv::Mat& picture, int32_t bits) {
  HookFrame f;
  f.format = pixwork::live::HookFrameFormat(picture.cols, picture.rows, bits);
  f.rows.assign(f.format.Bytes(), 0xCD);  // padding the engine must not rely on
  for (int y = 0; y < picture.rows; ++y) {
    std::memcpy(&f.rows[size_t(f.format.stride) * size_t(picture.rows - 1 - y)], picture.ptr(y), f.format.RowBytes());
  }
  return f;
}

// What an engine's callbacks reported, and an event set at each of them.
struct Reports {
  std::mutex mutex;
  std::vector<int32_t> fusedCounts;
  std::vector<int32_t> errors;
  int32_t width = 0;
  int32_t height = 0;
  win::Event called{win::Event::ResetMode::kAuto};

  static void OnResult(void* self, int32_t width, int32_t height, int32_t fused) {
    auto* r = static_cast<Reports*>(self);
    {
      std::lock_guard lock(r->mutex);
      r->fusedCounts.push_back(fused);
      r->width = width;
      r->height = height;
    }
    r->called.Set();
  }
  static void OnError(void* self, int32_t code) {
    auto* r = static_cast<Reports*>(self);
    {
      std::lock_guard lock(r->mutex);
      r->errors.push_back(code);
    }
    r->called.Set();
  }
  std::vector<int32_t> Counts() {
    std::lock_guard lock(mutex);
    return fusedCounts;
  }
  std::vector<int32_t> Errors() {
    std::lock_guard lock(mutex);
    return errors;
  }
};

// Pushes a frame and waits for the engine's answer; a frame the engine skips gives no
// callback, and the wait ends when the virtual clock's time runs out (the engine
// then waits for its next frame).
inline bool PushAndWait(void* engine, HookFrame& frame, Reports& reports) {
  EdfPushFrame(engine, frame.data(), frame.format.width, frame.format.height, frame.format.bits, 0);
  return reports.called.Wait(10000) == WAIT_OBJECT_0;
}

// The engine's result as top-down pixels (CV_8UC3 or CV_8UC4).
inline cv::Mat ResultOf(void* engine, int width, int height, int pixelBytes) {
  const int stride = (width * pixelBytes * 8 + 31) / 32 * 4;
  std::vector<uint8_t> rows(size_t(stride) * size_t(height), 0);
  if (pixwork_edf_readdata(engine, rows.data(), stride) != 0) return {};
  cv::Mat out(height, width, pixelBytes == 4 ? CV_8UC4 : CV_8UC3);
  for (int y = 0; y < height; ++y) {
    std::memcpy(out.ptr(y), &rows[size_t(stride) * size_t(height - 1 - y)], size_t(width) * size_t(pixelBytes));
  }
  return out;
}

}  // namespace pixwork_live_test
