// How option operations reach the image pipeline's settings: written as the pipeline's
// own setters write them (the build lock, then the settings lock) so a frame takes the
// old or the new value whole, and read under the settings lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "pipeline/pipeline.h"

namespace ostrel::option_ops {

template <typename Edit>
void EditSettings(Pipeline& p, Edit edit) {
  PlBuild build(p);
  std::lock_guard<std::mutex> lock(p.SettingsMutex);
  edit(p.Settings);
}

template <typename Read>
int32_t ReadSetting(Pipeline& p, Read read) {
  std::lock_guard<std::mutex> lock(p.SettingsMutex);
  return int32_t(read(p.Settings));
}

}  // namespace ostrel::option_ops
