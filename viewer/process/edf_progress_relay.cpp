/*
 * Routes callbacks from the engine's thread either to a replaceable post function or, for the
 * result request, to a buffer the relay keeps; lock_ guards both.
 */
#include "edf_progress_relay.h"

#include <utility>

namespace kestrix {

void EdfProgressRelay::SetTarget(Post post) {
  std::lock_guard<std::mutex> hold(lock_);
  post_ = std::move(post);
}

void EdfProgressRelay::ClearTarget() {
  // Declared outside the locked block, so the old function and whatever it captured are destroyed
  // after lock_ is released.
  Post gone;
  {
    std::lock_guard<std::mutex> hold(lock_);
    gone = std::move(post_);
    post_ = nullptr;
  }
}

bool EdfProgressRelay::Relay(uintptr_t first, int32_t code) {
  // The post runs under the lock, so ClearTarget waits for a post in progress.
  std::lock_guard<std::mutex> hold(lock_);
  if (!post_) return false;
  // The post must not call back into this relay, because lock_ is not recursive.
  post_(first, code);
  return true;
}

Dib EdfProgressRelay::TakeFileResult() {
  std::lock_guard<std::mutex> hold(lock_);
  return std::move(file_result_);
}

void* EdfProgressRelay::Callback(uintptr_t first, uint32_t width, uint32_t height, uint64_t user, int32_t code) {
  auto* relay = reinterpret_cast<EdfProgressRelay*>(user);
  if (code == kEdfAskResult) {
    Dib buffer = Dib::allocate(40 + size_t(height) * EdfStride(width));
    // Read before the move empties buffer.
    void* rows = buffer.data();
    std::lock_guard<std::mutex> hold(relay->lock_);
    relay->file_result_ = std::move(buffer);
    return rows;
  }
  relay->Relay(first, code);
  return nullptr;
}

}  // namespace kestrix
