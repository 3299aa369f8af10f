// Binding a camera library as the program binds it: dlopen by file name, and the
// exported names composed as "%s_%s" from the library's DllPrefix. A library once
// opened stays loaded for the process: the program binds the same file itself, and
// a camera library's threads may outlive our use of it.
#pragma once

#include <cstdint>
#include <string>

namespace vgrab {

// The library's handle (dlopen, RTLD_NOW | RTLD_LOCAL), or null for an empty name or
// a file that does not load.
void* OpenCameraLibrary(const std::string& file);

// The export "<DllPrefix>_<name>" of `library`; null when the library, its DllPrefix
// or the name is missing (or the composed name does not fit).
void* PrefixedExport(void* library, const char* name);

// An export under its own name (the library's few unprefixed ones).
void* PlainExport(void* library, const char* name);

template <class F>
F BindPlain(void* library, const char* name) {
  return reinterpret_cast<F>(PlainExport(library, name));
}

template <class F>
F BindPrefixed(void* library, const char* name) {
  return reinterpret_cast<F>(PrefixedExport(library, name));
}

// The flip word of a camera (bit 0 horizontal, bit 1 vertical) from the library's
// two flip getters; a getter that is missing or fails counts as not flipped.
template <class Handle, class Getter>
int32_t FlipBits(Handle camera, Getter horizontal, Getter vertical) {
  const auto read = [camera](Getter get) {
    int32_t on = 0;
    return camera != nullptr && get != nullptr && get(camera, &on) >= 0 && on != 0;
  };
  return (read(horizontal) ? 1 : 0) | (read(vertical) ? 2 : 0);
}

}  // namespace vgrab
