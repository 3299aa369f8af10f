/*
 * Turns a stream of 24-bit frames into one averaged picture. Deliver takes a frame under the lock:
 * StartReference sizes the buffers from the first one, and a later one is copied to work_, run
 * through the matcher and summed by Add. BuildAverageImage divides the sums by frames_ and can be
 * called between deliveries, as it takes the same lock and leaves the sums as they are.
 */
#include "video_stack_accumulator.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "pixwork/pixwork.h"
#include "rastio/dib_layout.h"

namespace kestrix {

// BuildAverageImage copies header_ byte for byte over a BITMAPINFOHEADER, so the two sizes must
// agree.
static_assert(sizeof(VarnixBitmapHeader) == sizeof(BITMAPINFOHEADER));

VideoStackAccumulator::VideoStackAccumulator(Matcher matcher) : matcher_(matcher ? matcher : &pxop_matcher) {}

void VideoStackAccumulator::SetTarget(Post post) {
  std::lock_guard lock(mu_);
  post_ = std::move(post);
}

void VideoStackAccumulator::ClearTarget() {
  std::lock_guard lock(mu_);
  post_ = nullptr;
}

// The caller holds mu_, which is not recursive: a post function that calls back into this object
// on the same thread would deadlock.
void VideoStackAccumulator::PostLocked(int step) {
  if (post_) post_(step);
}

void VideoStackAccumulator::OnFrame(const void* rows, const VarnixBitmapHeader* header, void* ctx) {
  static_cast<VideoStackAccumulator*>(ctx)->Deliver(rows, header);
}

void VideoStackAccumulator::Deliver(const void* rows, const VarnixBitmapHeader* header) {
  std::lock_guard lock(mu_);
  // Tested before failed_, so the end is still posted after a failed start, while further frames
  // are dropped without a post.
  if (rows == nullptr || header == nullptr) {
    PostLocked(kEnded);
    return;
  }
  if (failed_) return;
  const auto* pixels = static_cast<const uint8_t*>(rows);
  if (reference_.empty()) {
    if (!StartReference(pixels, *header)) {
      failed_ = true;
      PostLocked(kStartFailed);
      return;
    }
  } else if (header->biWidth == header_.biWidth && header->biHeight == header_.biHeight &&
             header->biBitCount == header_.biBitCount && header->biCompression == header_.biCompression) {
    // A frame of another size or form (a stream change in the file) would not fit
    // the buffers made for the first one: it is left out like an unmatched frame.
    std::memcpy(work_.data(), pixels, size_);
    // The matcher writes into its frame, hence the copy in work_. A refused frame adds nothing but
    // still posts kFrameDone below.
    if (matcher_(work_.data(), reference_.data(), header_.biWidth, header_.biHeight) >= 0) Add(work_.data());
  }
  PostLocked(kFrameDone);
}

bool VideoStackAccumulator::StartReference(const uint8_t* rows, const VarnixBitmapHeader& header) {
  // The sums read three bytes a pixel: only uncompressed 24-bit rows can be the reference.
  if (header.biWidth <= 0 || header.biHeight <= 0 || header.biBitCount != 24 || header.biCompression != 0)
    return false;
  const size_t stride = size_t(dib_layout::Stride(header.biWidth, 24));
  const size_t pixels = size_t(header.biWidth) * size_t(header.biHeight);
  try {
    reference_.assign(rows, rows + stride * size_t(header.biHeight));
    work_.resize(reference_.size());
    red_.assign(pixels, 0);
    green_.assign(pixels, 0);
    blue_.assign(pixels, 0);
  } catch (const std::bad_alloc&) {
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    for (auto* v : {&reference_, &work_}) std::vector<uint8_t>().swap(*v);
    for (auto* v : {&red_, &green_, &blue_}) std::vector<int32_t>().swap(*v);
    return false;
  }
  // Add reads header_ and stride_, so they are set before it runs.
  header_ = header;
  stride_ = stride;
  size_ = reference_.size();
  Add(reference_.data());
  return true;
}

void VideoStackAccumulator::Add(const uint8_t* rows) {
  const size_t width = size_t(header_.biWidth);
  for (size_t y = 0; y < size_t(header_.biHeight); ++y) {
    // Rows are stepped by stride_ to skip padding: width 5 uses 15 of 16 bytes. The sums have no
    // padding.
    const uint8_t* p = rows + y * stride_;
    const size_t row = y * width;
    for (size_t x = 0; x < width; ++x, p += 3) {
      blue_[row + x] += p[0];
      green_[row + x] += p[1];
      red_[row + x] += p[2];
    }
  }
  ++frames_;
}

int32_t VideoStackAccumulator::FrameCount() const {
  std::lock_guard lock(mu_);
  return frames_;
}

Dib VideoStackAccumulator::BuildAverageImage() const {
  std::lock_guard lock(mu_);
  if (frames_ < 1) return {};
  Dib dib = Dib::allocate(sizeof(BITMAPINFOHEADER) + size_);
  if (!dib) return {};
  // The loops write only width x 3 bytes a row, so this is what zeroes the padding.
  std::memset(dib.data(), 0, dib.size());
  std::memcpy(dib.data(), &header_, sizeof header_);
  dib.header().biSize = sizeof(BITMAPINFOHEADER);  // the rows follow at once
  dib.header().biXPelsPerMeter = 0;
  dib.header().biYPelsPerMeter = 0;
  const size_t width = size_t(header_.biWidth);
  // Integer division rounds down: 10 + 13 + 14 over 3 frames gives 12.
  const auto average = [this](int32_t sum) { return uint8_t(std::min(sum / frames_, 255)); };
  uint8_t* out = dib.data() + sizeof(BITMAPINFOHEADER);
  for (size_t y = 0; y < size_t(header_.biHeight); ++y) {
    uint8_t* p = out + y * stride_;
    const size_t row = y * width;
    for (size_t x = 0; x < width; ++x, p += 3) {
      p[0] = average(blue_[row + x]);
      p[1] = average(green_[row + x]);
      p[2] = average(red_[row + x]);
    }
  }
  return dib;
}

}  // namespace kestrix
