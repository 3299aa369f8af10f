// Calls camera slots by index, as the viewer does: this file knows no ICam type, only
// that a handle starts with a pointer to a table of functions taking the handle first.
#include <cstdint>

namespace viewer_slots {

template <typename Result, typename... Args>
Result Call(void* handle, int slot, Args... args) {
  using Slot = Result (*)(void*, Args...);
  Slot* table = *static_cast<Slot**>(handle);
  return table[slot](handle, args...);
}

int32_t PutHue(void* handle, int32_t hue) { return Call<int32_t>(handle, 27, hue); }
int32_t PutExpoTime(void* handle, uint32_t us) { return Call<int32_t>(handle, 34, us); }
int32_t PutOption(void* handle, uint32_t option, int32_t value) { return Call<int32_t>(handle, 93, option, value); }
int32_t GetOption(void* handle, uint32_t option, int32_t* value) {
  return Call<int32_t>(handle, 94, option, value);
}
int32_t QueryName(void* handle, const char* name, void* out, uint32_t size) {
  return Call<int32_t>(handle, 190, name, out, size);
}
int32_t PutProcess(void* handle) { return Call<int32_t>(handle, 192, static_cast<void*>(nullptr), static_cast<void*>(nullptr)); }

}  // namespace viewer_slots
