// Present only in libostrel.so: the load and unload steps run from here.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "device/library_load.h"

namespace {

// The real path of this library (symlinks resolved), so that the log and options
// files are looked for beside the file itself.
std::string OwnPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnPath), &info) == 0 || info.dli_fname == nullptr) return {};
  char* real = realpath(info.dli_fname, nullptr);
  if (real == nullptr) return info.dli_fname;
  std::string path(real);
  std::free(real);
  return path;
}

__attribute__((constructor)) void OstrelLoad() {
  try {
    ostrel::InitDll(OwnPath());
  } catch (...) {
  }
}

__attribute__((destructor)) void OstrelUnload() {
  try {
    ostrel::FiniDll();
  } catch (...) {
  }
}

}  // namespace
