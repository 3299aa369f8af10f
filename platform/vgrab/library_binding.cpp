/*
 * Loads a camera library and looks up its functions by name, answering null at each step that
 * fails. PrefixedExport calls the library's own DllPrefix first, so it runs library code on every
 * lookup.
 */
#include "library_binding.h"

#include <dlfcn.h>

#include <cstdio>

namespace vgrab {

void* OpenCameraLibrary(const std::string& file) {
  if (file.empty()) return nullptr;
  return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* PrefixedExport(void* library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  using Prefix = const char* (*)();
  const auto prefix = reinterpret_cast<Prefix>(dlsym(library, "DllPrefix"));
  const char* text = prefix != nullptr ? prefix() : nullptr;
  if (text == nullptr) return nullptr;
  char composed[256];
  // snprintf returns the length it needed, so 256 or more means the name was cut.
  if (std::snprintf(composed, sizeof composed, "%s_%s", text, name) >= int(sizeof composed))
    return nullptr;
  return dlsym(library, composed);
}

void* PlainExport(void* library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return dlsym(library, name);
}

}  // namespace vgrab
