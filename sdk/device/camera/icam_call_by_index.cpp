// Calls slots of a camera handle by their index, as the viewer does: this file knows
// no ICam type, only that the handle starts with a table of function pointers.
#include <cstdint>

namespace by_index {

template <typename Result, typename... Args>
Result Call(void* handle, int slot, Args... args) {
  using Slot = Result (*)(void*, Args...);
  Slot* table = *static_cast<Slot**>(handle);
  return table[slot](handle, args...);
}

uint32_t ResolutionNumber(void* handle) { return Call<uint32_t>(handle, 59); }
int32_t Resolution(void* handle, uint32_t index, int32_t* width, int32_t* height) {
  return Call<int32_t>(handle, 60, index, width, height);
}
const void* QueryModel(void* handle) { return Call<const void*>(handle, 171); }
uint32_t AddRef(void* handle) { return Call<uint32_t>(handle, 1); }
int32_t RoiMode(void* handle) { return Call<int32_t>(handle, 163, int32_t(0), int32_t(0), int32_t(0)); }

}  // namespace by_index
