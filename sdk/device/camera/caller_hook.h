// A caller's callback with its context: set on the caller's thread, called on the
// camera's worker threads. The pair is read whole under a small lock that is never
// held while the callback runs, so a call never pairs a new function with an old
// context.
#pragma once

#include <mutex>
#include <utility>

namespace ostrel {

template <typename Fn>
class CallerHook {
 public:
  void Set(Fn fn, void* ctx) {
    std::lock_guard<std::mutex> lock(mutex_);
    fn_ = fn;
    ctx_ = ctx;
  }
  std::pair<Fn, void*> Get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {fn_, ctx_};
  }

 private:
  mutable std::mutex mutex_;
  Fn fn_ = nullptr;
  void* ctx_ = nullptr;
};

}  // namespace ostrel
