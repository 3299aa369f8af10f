// The diagnostic trace: one process-wide flag word and one line writer.
//
// Callers test the level before formatting anything, so a disabled line costs one
// relaxed load:
//     if (ostrel::LogNormal()) ostrel::TraceLog("%s: errno = %u", "OpenUSB", err);
// or the equivalent macros OSTREL_TRACE / OSTREL_TRACE_ERROR / OSTREL_TRACE_VERBOSE.
#pragma once

#include <atomic>
#include <cstdint>

namespace ostrel {

// Bits of the private flag word.
inline constexpr uint32_t kFlagLevelError = 0x100;
inline constexpr uint32_t kFlagLevelNormal = 0x200;
inline constexpr uint32_t kFlagLogDefect = 0x400;
inline constexpr uint32_t kFlagGigeDebug = 0x800;
inline constexpr uint32_t kFlagLogLut = 0x1000;
inline constexpr uint32_t kFlagUseIpp = 0x2000;
inline constexpr uint32_t kFlagUseSimd = 0x4000;
inline constexpr uint32_t kFlagLevelVerbose = 0x8000;
inline constexpr uint32_t kFlagRegisterTrace = 0x10000;
inline constexpr uint32_t kFlagLocalTime = 0x20000;
inline constexpr uint32_t kFlagDumpGenTL = 0x40000;
inline constexpr uint32_t kFlagSlowDevice = 0x80000;

inline constexpr uint32_t kLevelMaskNormal = 0x8200;  // ordinary lines
inline constexpr uint32_t kLevelMaskError = 0x8300;   // error lines

// The private flag word: zero at load. Read without ordering by every trace site;
// changed by the load step and the flag exports.
extern std::atomic<uint32_t> g_private_flag;

inline uint32_t PrivateFlag() { return g_private_flag.load(std::memory_order_relaxed); }
inline bool LogNormal() { return (PrivateFlag() & kLevelMaskNormal) != 0; }
inline bool LogError() { return (PrivateFlag() & kLevelMaskError) != 0; }
inline bool LogVerbose() { return (PrivateFlag() & kFlagLevelVerbose) != 0; }
inline bool LogRegister() {
  const uint32_t w = PrivateFlag();
  return (w & kFlagRegisterTrace) != 0 && (w & kLevelMaskNormal) != 0;
}

// Formats one line (cut at 2047 characters) and writes it to the log file, or to the
// debugger output when no log file is open. Tests no level itself; never fails.
void TraceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ostrel

#define OSTREL_TRACE(...) \
  do { if (::ostrel::LogNormal()) ::ostrel::TraceLog(__VA_ARGS__); } while (0)
#define OSTREL_TRACE_ERROR(...) \
  do { if (::ostrel::LogError()) ::ostrel::TraceLog(__VA_ARGS__); } while (0)
#define OSTREL_TRACE_VERBOSE(...) \
  do { if (::ostrel::LogVerbose()) ::ostrel::TraceLog(__VA_ARGS__); } while (0)
#define OSTREL_TRACE_REGISTER(...) \
  do { if (::ostrel::LogRegister()) ::ostrel::TraceLog(__VA_ARGS__); } while (0)
