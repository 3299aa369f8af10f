// What the load-time report and the thread policies need to know about the machine,
// read from /proc, /sys and uname.
#pragma once

#include <cstdint>
#include <string>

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

// CPUID feature bits used by the pixel routines.
struct CpuFeatures {
  bool ssse3 = false;
  bool sse41 = false;
  bool avx2 = false;
};
CpuFeatures QueryCpuFeatures();

}  // namespace win
