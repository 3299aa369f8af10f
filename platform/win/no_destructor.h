// An object that is built on first use and never destroyed, for state that threads or
// other statics' destructors may still use while the process exits. It lives in the
// module's own storage, not on the heap: a library unloaded with dlclose takes it along
// and leaves nothing behind for a leak check.
//
//   State& GlobalState() {
//     static win::NoDestructor<State> state;
//     return *state;
//   }
#pragma once

#include <new>
#include <utility>

namespace win {

template <typename T>
class NoDestructor {
 public:
  template <typename... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;

  T& operator*() { return *get(); }
  T* operator->() { return get(); }
  T* get() { return std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace win
