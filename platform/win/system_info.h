// What the load-time report and the thread policies need to know about the machine,
// read from /proc, /sys and uname.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win {

struct SystemInfo {
  std::string processor_name;   // "model name" of /proc/cpuinfo; empty when unknown
  uint32_t cores = 0;           // physical cores; 0 when unknown
  uint32_t logical_processors = 1;
  uint64_t memory_kb = 0;       // MemTotal of /proc/meminfo
  uint32_t os_major = 0, os_minor = 0, os_build = 0;  // kernel release numbers
  std::string product_name, manufacturer, family;     // /sys/class/dmi/id, when readable
};

SystemInfo QuerySystemInfo();

// CPUID feature bits used by the pixel routines: SSSE3 = leaf 1 ECX bit 9, SSE4.1 =
// leaf 1 ECX bit 19, AVX2 = leaf 7 (sub-leaf 0) EBX bit 5. All false off x86.
struct CpuFeatures {
  bool ssse3 = false;
  bool sse41 = false;
  bool avx2 = false;
};
CpuFeatures QueryCpuFeatures();

// --- Parsers of the texts QuerySystemInfo reads, so tests can feed fixtures. ---

struct CpuInfoSummary {
  std::string processor_name;       // first "model name", trimmed; empty when absent
  uint32_t cores = 0;               // distinct (physical id, core id) pairs; 0 without core ids
  uint32_t logical_processors = 0;  // "processor" entries
};
CpuInfoSummary ParseCpuInfo(std::string_view cpuinfo);

// MemTotal of /proc/meminfo text in kB; 0 when absent or unparsable.
uint64_t ParseMemTotalKb(std::string_view meminfo);

struct KernelRelease {
  uint32_t major = 0, minor = 0, patch = 0;
};
// The leading "major.minor.patch" numbers of a uname release ("6.1.0-18-amd64" ->
// 6, 1, 0; "5.15" -> 5, 15, 0); numbers that are missing, or too large for 32 bits,
// read as 0 and end the parse.
KernelRelease ParseKernelRelease(std::string_view release);

// The texts QuerySystemInfo combines; empty texts stand for unreadable files.
struct SystemTexts {
  std::string cpuinfo, meminfo, release;
  std::string product_name, manufacturer, family;  // DMI files, newline included
  uint32_t online_processors = 0;                  // sysconf; 0 when unknown
  uint32_t topology_cores = 0;                     // from /sys topology; 0 when unknown
};
SystemInfo SystemInfoFromTexts(const SystemTexts& texts);

// The feature decision from raw CPUID words: `max_leaf` is leaf 0's EAX; leaf 7 is
// ignored when it is beyond max_leaf. AVX2 also needs the OS to save the YMM state
// (leaf 1 ECX bit 27 OSXSAVE and XCR0 bits 1 and 2), as using it would fault
// otherwise.
CpuFeatures CpuFeaturesFromCpuid(uint32_t max_leaf, uint32_t leaf1_ecx, uint32_t leaf7_ebx,
                                 uint64_t xcr0);

}  // namespace win
