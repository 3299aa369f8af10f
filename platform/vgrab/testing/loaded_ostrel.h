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
  OSTREL_TEST_EXPORT(put_AutoExpoEnable);
  OSTREL_TEST_EXPORT(get_ExpTimeRange);
  OSTREL_TEST_EXPORT(put_ExpoTime);
  OSTREL_TEST_EXPORT(get_ExpoAGainRange);
  OSTREL_TEST_EXPORT(put_ExpoAGain);
#undef OSTREL_TEST_EXPORT

  // Auto exposure off, the exposure time and gain at the camera's defaults: a simulated
  // camera then shows its chart at the light it is drawn with, as tests that compare
  // samples with the chart need (auto exposure, on by default for some cameras, would
  // move the light frame by frame). Frames exposed before the call keep their light.
  bool HoldDefaultLight(HOstrel camera) const {
    uint32_t min_time = 0, max_time = 0, time = 0;
    uint16_t min_gain = 0, max_gain = 0, gain = 0;
    return camera != nullptr && put_AutoExpoEnable != nullptr &&
           put_AutoExpoEnable(camera, 0) >= 0 && get_ExpTimeRange != nullptr &&
           get_ExpTimeRange(camera, &min_time, &max_time, &time) >= 0 && put_ExpoTime != nullptr &&
           put_ExpoTime(camera, time) >= 0 && get_ExpoAGainRange != nullptr &&
           get_ExpoAGainRange(camera, &min_gain, &max_gain, &gain) >= 0 &&
           put_ExpoAGain != nullptr && put_ExpoAGain(camera, gain) >= 0;
  }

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
