#pragma once
// The sums behind image stacking of a video file: the first frame is the reference,
// each later frame is aligned to it and, when that works, added per colour channel;
// the average is the sums divided by the frame count. Frames arrive on the player's
// thread (OnFrame); after each one a step is posted to the stacking dialog, whose
// user-interface thread then asks the player for the next frame, so at most one
// frame is in work. Qt-free, checked under ThreadSanitizer.
//
// Lock: mu_ guards every field; the post function runs under it, so once
// ClearTarget has returned no post runs or starts. The dialog stops the player
// before it reads the sums.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "imaging/dib.h"
#include "varnix.h"

namespace kestrix {

class VideoStackAccumulator {
 public:
  // The steps of message 1160 (its wparam).
  enum Step : int { kOpen = 0, kStartFailed = 1, kEnded = 2, kFrameDone = 3 };
  using Post = std::function<void(int step)>;
  // Aligns `frame` to `reference` in place (24-bit rows); negative when it cannot.
  using Matcher = int32_t (*)(uint8_t* frame, const uint8_t* reference, int width, int height);

  // `matcher` null: the processing library's pxop_matcher.
  explicit VideoStackAccumulator(Matcher matcher = nullptr);

  void SetTarget(Post post);
  void ClearTarget();

  // One delivery of the player: a frame, or null rows or header at the end.
  void Deliver(const void* rows, const VarnixBitmapHeader* header);
  // The player's frame callback; `ctx` is the accumulator.
  static void OnFrame(const void* rows, const VarnixBitmapHeader* header, void* ctx);

  int32_t FrameCount() const;
  // The average of the summed frames as a new packed 24-bit DIB: the first frame's
  // header with both pixels-per-metre fields 0; empty without a summed frame or
  // without memory.
  Dib BuildAverageImage() const;

 private:
  bool StartReference(const uint8_t* rows, const VarnixBitmapHeader& header);
  void Add(const uint8_t* rows);
  void PostLocked(int step);

  mutable std::mutex mu_;
  Post post_;
  Matcher matcher_;
  VarnixBitmapHeader header_{};  // the first frame's
  size_t stride_ = 0;
  size_t size_ = 0;  // stride x height
  std::vector<uint8_t> reference_;
  std::vector<uint8_t> work_;
  std::vector<int32_t> red_, green_, blue_;
  int32_t frames_ = 0;
  bool failed_ = false;  // the first frame could not be taken: nothing more is summed
};

}  // namespace kestrix
