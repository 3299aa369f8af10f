#pragma once
// Hands the focus-stacking engine's callbacks, which run on its job thread, to the
// progress dialog's window. The dialog sets its post function when it is shown and
// clears it once the engine is idle; after ClearTarget returns no post runs or starts,
// so the engine can never reach a window that is gone. Qt-free, checked under
// ThreadSanitizer.
#include <cstdint>
#include <functional>
#include <mutex>

#include "edf_engine.h"
#include "imaging/dib.h"

namespace kestrix {

class EdfProgressRelay {
 public:
  using Post = std::function<void(uintptr_t first, int32_t code)>;

  void SetTarget(Post post);
  void ClearTarget();
  // Posts (first, code) to the target; false when there is none.
  bool Relay(uintptr_t first, int32_t code);

  // The buffer answered to a file job's request for the result (code 1000); the
  // finished job's `first` points into it. Taken by the user-interface thread after
  // the final message, freed with the relay otherwise.
  Dib TakeFileResult();

  // The engine's callback; `user` is the relay.
  static void* Callback(uintptr_t first, uint32_t width, uint32_t height, uint64_t user, int32_t code);

 private:
  std::mutex lock_;
  Post post_;
  Dib file_result_;
};

}  // namespace kestrix
