// A test's own binding of the libostrel.so instance the engine loads (dlopen of the same
// file gives the same instance), for tests that set a simulated camera up through the
// exported C API before or while the engine streams from it.
#pragma once

#include <dlfcn.h>

#include <string>
#include <vector>

#include "ostrel.h"

namespace vgrab::testing {

struct LoadedOstrel {
  void* lib = dlopen(OSTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  template <class F>
  F Find(const char* name) const {
    return lib != nullptr ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
  }
#define OSTREL_TEST_EXPORT(name) \
  decltype(&Ostrel_##name) name = Find<decltype(&Ostrel_##name)>("Ostrel_" #name)
  OSTREL_TEST_EXPORT(EnumV2);
  OSTREL_TEST_EXPORT(Open);
  OSTREL_TEST_EXPORT(Close);
  OSTREL_TEST_EXPORT(Stop);
  OSTREL_TEST_EXPORT(StartPullModeWithCallback);
  OSTREL_TEST_EXPORT(get_Size);
  OSTREL_TEST_EXPORT(put_Option);
  OSTREL_TEST_EXPORT(get_Option);
  OSTREL_TEST_EXPORT(get_RawFormat);
  OSTREL_TEST_EXPORT(put_Roi);
  OSTREL_TEST_EXPORT(put_HFlip);
  OSTREL_TEST_EXPORT(put_VFlip);
  OSTREL_TEST_EXPORT(get_MonoMode);
  OSTREL_TEST_EXPORT(get_TempTint);
  OSTREL_TEST_EXPORT(get_WhiteBalanceGain);
  OSTREL_TEST_EXPORT(put_WhiteBalanceGain);
  OSTREL_TEST_EXPORT(deBayerV2);
  OSTREL_TEST_EXPORT(Replug);
  OSTREL_TEST_EXPORT(get_StillResolutionNumber);
#undef OSTREL_TEST_EXPORT

  // The identifier of the listed camera whose name holds `model`; empty when none.
  std::string IdOf(const std::string& model) const {
    std::vector<CameraDevice> list(OSTREL_MAX_CAMERAS);
    const unsigned n = EnumV2 != nullptr ? EnumV2(list.data()) : 0;
    for (unsigned i = 0; i < n && i < list.size(); ++i)
      if (std::string(list[i].displayname).find(model) != std::string::npos) return list[i].id;
    return {};
  }
};

}  // namespace vgrab::testing
