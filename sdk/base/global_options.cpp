/*
 * Defines the process-wide options, processor features and processor count with their defaults.
 */
#include "base/global_options.h"

namespace ostrel {

GlobalOptions g_options;
CpuFeatureFlags g_cpu_features;
uint32_t g_logical_processors = 1;

}  // namespace ostrel
