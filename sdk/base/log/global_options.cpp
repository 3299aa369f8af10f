/*
 * Defines the process-wide option and processor variables and the reset that restores the options.
 */
#include "base/log/global_options.h"

#include <memory>

namespace ostrel {

GlobalOptions g_options;
CpuFeatureFlags g_cpu_features;
uint32_t g_logical_processors = 1;

void ResetGlobalOptions() {
  // The atomic members make the struct non-assignable, so the object is destroyed and rebuilt in
  // place.
  std::destroy_at(&g_options);
  std::construct_at(&g_options);
}

}  // namespace ostrel
