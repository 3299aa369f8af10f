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

}  // namespace ostrel
