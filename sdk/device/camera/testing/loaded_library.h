// A fresh instance of the built libostrel.so, loaded as a program loads it: with
// OSTREL_SIMULATE naming the simulated cameras (the library reads the list when it
// first looks for devices, so it stays set until the instance is unloaded), exports
// found by name. Header-only: the programs that use it link nothing of the library.
#pragma once

#include <dlfcn.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

namespace ostrel::testing {

class LoadedLibrary {
 public:
  // `file` is the library's path (the tests' OSTREL_LIBRARY_FILE).
  LoadedLibrary(const char* file, const std::string& models) {
    setenv("OSTREL_SIMULATE", models.c_str(), 1);
    handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) ADD_FAILURE() << dlerror();
  }
  ~LoadedLibrary() { Unload(); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  void Unload() {
    if (handle_ != nullptr) EXPECT_EQ(dlclose(handle_), 0);
    handle_ = nullptr;
    unsetenv("OSTREL_SIMULATE");
  }
  // The export `name` as a `F`; a missing one fails the test and answers null.
  template <typename F>
  F Find(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    auto f = reinterpret_cast<F>(dlsym(handle_, name));
    if (f == nullptr) ADD_FAILURE() << "no export " << name;
    return f;
  }

 private:
  void* handle_ = nullptr;
};

}  // namespace ostrel::testing
