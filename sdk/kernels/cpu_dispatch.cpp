#include "kernels/cpu_dispatch.h"

#include <atomic>

#include "base/log/global_options.h"
#include "win/system_info.h"

namespace ostrel {
namespace {

SimdLevel LevelOf(bool ssse3, bool avx2) {
  if (avx2) return SimdLevel::k256;
  if (ssse3) return SimdLevel::k128;
  return SimdLevel::kPlain;
}

SimdLevel ReadDetectedLevel() {
  const CpuFeatureFlags& f = g_cpu_features;
  if (f.ssse3 || f.sse41 || f.avx2) return LevelOf(f.ssse3, f.avx2);
  // The load step has not filled the flags (static libraries linked into a tool or a
  // test): ask the processor ourselves.
  const win::CpuFeatures q = win::QueryCpuFeatures();
  return LevelOf(q.ssse3, q.avx2);
}

// 0xFF: no override.
constexpr uint8_t kNoOverride = 0xFF;
std::atomic<uint8_t> g_override{kNoOverride};

}  // namespace

const char* SimdLevelName(SimdLevel level) {
  switch (level) {
    case SimdLevel::kPlain: return "plain";
    case SimdLevel::k128: return "128-bit";
    case SimdLevel::k256: return "256-bit";
  }
  return "?";
}

SimdLevel DetectedSimdLevel() {
  // Read once; the flags do not change after load.
  static const SimdLevel level = ReadDetectedLevel();
  return level;
}

bool CpuSupportsSimdLevel(SimdLevel level) {
  return static_cast<uint8_t>(level) <= static_cast<uint8_t>(DetectedSimdLevel());
}

SimdLevel ActiveSimdLevel() {
  const uint8_t o = g_override.load(std::memory_order_relaxed);
  return o == kNoOverride ? DetectedSimdLevel() : static_cast<SimdLevel>(o);
}

bool SetSimdLevelOverride(std::optional<SimdLevel> level) {
  if (!level) {
    g_override.store(kNoOverride, std::memory_order_relaxed);
    return true;
  }
  if (!CpuSupportsSimdLevel(*level)) return false;
  g_override.store(static_cast<uint8_t>(*level), std::memory_order_relaxed);
  return true;
}

}  // namespace ostrel
