// What every camera export does besides calling its slot: the trace line, the
// handle-to-object step and the guard that keeps exceptions inside the library.
#pragma once

#include <cstdint>
#include <type_traits>

#include "device/camera/icam.h"
#include "ostrel.h"
#include "win/hresult.h"

namespace ostrel {

// The handle is the object's ICam base (the object derives from ICam first).
inline ICam* CameraOf(HOstrel h) { return reinterpret_cast<ICam*>(h); }

// Writes "<prefix><name from its first '_'>: arg = (<arguments>)" (or "<name>: arg =
// (...)" for a name without '_') when the normal or verbose level is on. The
// arguments are formatted into a 2048-byte buffer first; longer texts are cut.
void TraceExport(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Runs `call` and answers its result; an exception answers E_FAIL (null for pointer results).
template <typename F>
auto Guarded(F&& call) noexcept -> decltype(call()) {
  try {
    return call();
  } catch (...) {
    using R = decltype(call());
    if constexpr (std::is_pointer_v<R>) return nullptr;
    else return static_cast<R>(E_FAIL);
  }
}

// Calls from the program's threads into one camera take their turn: one at a time, and
// never beside its start, stop or restarts (the camera's control gate), so a setter
// cannot meet a pipeline or a region being rebuilt under it. The camera's own worker
// threads (callbacks calling back in) pass without a turn: a stop joins them. Pulls and
// waits for frames stay outside, so a waiting pull never holds a setter up.
class CallerTurn {
 public:
  explicit CallerTurn(HOstrel h);
  ~CallerTurn();
  CallerTurn(const CallerTurn&) = delete;
  CallerTurn& operator=(const CallerTurn&) = delete;

 private:
  void* camera_ = nullptr;  // the object whose gate is held; null: none
};

template <typename F>
auto Serialised(HOstrel h, F&& call) noexcept -> decltype(call()) {
  return Guarded([&] {
    CallerTurn turn(h);
    return call();
  });
}

}  // namespace ostrel
