#include "win/system_info.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds /proc/cpuinfo text: one block per logical processor.
std::string CpuInfoBlock(int processor, int physical_id, int core_id, const char* model) {
  return "processor\t: " + std::to_string(processor) +
         "\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\nmodel name\t: " + model +
         "\nstepping\t: 4\nphysical id\t: " + std::to_string(physical_id) +
         "\nsiblings\t: 4\ncore id\t\t: " + std::to_string(core_id) +
         "\ncpu cores\t: 2\nflags\t\t: fpu vme sse ssse3 sse4_1 avx2\n\n";
}

TEST(ParseCpuInfo, CountsCoresAcrossTwoSockets) {
  // Two sockets of two cores with two threads each; core ids repeat per socket.
  const char* model = "Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz";
  std::string text;
  int processor = 0;
  for (int thread = 0; thread < 2; ++thread) {
    for (int socket = 0; socket < 2; ++socket) {
      for (int core = 0; core < 2; ++core) text += CpuInfoBlock(processor++, socket, core, model);
    }
  }
  const win::CpuInfoSummary s = win::ParseCpuInfo(text);
  EXPECT_EQ(s.processor_name, model);
  EXPECT_EQ(s.logical_processors, 8u);
  EXPECT_EQ(s.cores, 4u);
}

TEST(ParseCpuInfo, HandlesMissingTopologyAndOddLayout) {
  // A virtual machine without physical/core ids: cores unknown (0).
  const char* vm = "processor\t: 0\nmodel name\t:  QEMU Virtual CPU version 2.5+  \n\n"
                   "processor\t: 1\nmodel name\t: QEMU Virtual CPU version 2.5+\n";
  const win::CpuInfoSummary s = win::ParseCpuInfo(vm);
  EXPECT_EQ(s.processor_name, "QEMU Virtual CPU version 2.5+");
  EXPECT_EQ(s.logical_processors, 2u);
  EXPECT_EQ(s.cores, 0u);

  // Core id before physical id, no blank lines between blocks.
  const char* packed = "processor : 0\ncore id : 3\nphysical id : 1\n"
                       "processor : 1\ncore id : 3\nphysical id : 0\n"
                       "processor : 2\ncore id : 3\nphysical id : 1";
  EXPECT_EQ(win::ParseCpuInfo(packed).cores, 2u);
  EXPECT_EQ(win::ParseCpuInfo(packed).logical_processors, 3u);

  const win::CpuInfoSummary empty = win::ParseCpuInfo("");
  EXPECT_EQ(empty.processor_name, "");
  EXPECT_EQ(empty.cores, 0u);
  EXPECT_EQ(empty.logical_processors, 0u);
}

TEST(ParseMemTotal, ReadsKilobytes) {
  const char* meminfo =
      "MemTotal:       16309100 kB\nMemFree:         1234567 kB\nMemAvailable:   9876543 kB\n";
  EXPECT_EQ(win::ParseMemTotalKb(meminfo), 16309100u);
  EXPECT_EQ(win::ParseMemTotalKb("MemFree: 1 kB\nMemTotal: 1073741824 kB"), 1073741824u);
  EXPECT_EQ(win::ParseMemTotalKb("MemFree: 1 kB\n"), 0u);
  EXPECT_EQ(win::ParseMemTotalKb("MemTotal: lots kB\n"), 0u);
  EXPECT_EQ(win::ParseMemTotalKb(""), 0u);
}

TEST(ParseKernelRelease, TakesTheLeadingNumbers) {
  struct Case {
    const char* release;
    uint32_t major, minor, patch;
  };
  const Case cases[] = {
      {"6.1.0-18-amd64", 6, 1, 0},
      {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
      {"4.19.0+", 4, 19, 0},
      {"6.8", 6, 8, 0},
      {"6", 6, 0, 0},
      {"6.", 6, 0, 0},
      {"6.x.3", 6, 0, 0},
      {"99999999999.1.2", 0, 0, 0},  // too large: stop
      {"", 0, 0, 0},
      {"-1.2.3", 0, 0, 0},
      {"v6.1.0", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const win::KernelRelease r = win::ParseKernelRelease(c.release);
    EXPECT_EQ(r.major, c.major) << c.release;
    EXPECT_EQ(r.minor, c.minor) << c.release;
    EXPECT_EQ(r.patch, c.patch) << c.release;
  }
}

TEST(SystemInfoFromTexts, CombinesTheSources) {
  win::SystemTexts t;
  t.cpuinfo = CpuInfoBlock(0, 0, 0, "AMD Ryzen 7 5800X 8-Core Processor") +
              CpuInfoBlock(1, 0, 1, "AMD Ryzen 7 5800X 8-Core Processor");
  t.meminfo = "MemTotal:       32768000 kB\n";
  t.release = "6.1.0-18-amd64";
  t.product_name = "Workstation 5\n";
  t.manufacturer = "Halvane Computers\n";
  t.family = "";
  t.online_processors = 16;
  const win::SystemInfo info = win::SystemInfoFromTexts(t);
  EXPECT_EQ(info.processor_name, "AMD Ryzen 7 5800X 8-Core Processor");
  EXPECT_EQ(info.cores, 2u);
  EXPECT_EQ(info.logical_processors, 16u);  // sysconf wins over the cpuinfo count
  EXPECT_EQ(info.memory_kb, 32768000u);
  EXPECT_EQ(info.os_major, 6u);
  EXPECT_EQ(info.os_minor, 1u);
  EXPECT_EQ(info.os_build, 0u);
  EXPECT_EQ(info.product_name, "Workstation 5");
  EXPECT_EQ(info.manufacturer, "Halvane Computers");
  EXPECT_EQ(info.family, "");
}

TEST(SystemInfoFromTexts, FallsBackWhenSourcesAreMissing) {
  win::SystemTexts t;
  t.topology_cores = 6;
  const win::SystemInfo info = win::SystemInfoFromTexts(t);
  EXPECT_EQ(info.cores, 6u);
  EXPECT_EQ(info.logical_processors, 1u);  // never 0
  EXPECT_EQ(info.memory_kb, 0u);
  EXPECT_EQ(info.processor_name, "");
}

TEST(QuerySystemInfo, DescribesThisMachine) {
  const win::SystemInfo info = win::QuerySystemInfo();
  EXPECT_GE(info.logical_processors, 1u);
  EXPECT_GT(info.memory_kb, 0u);
  EXPECT_GE(info.os_major, 3u);
  EXPECT_LE(info.cores, info.logical_processors);
}

TEST(CpuFeatures, DecodesTheDocumentedBits) {
  constexpr uint32_t kSsse3 = 1u << 9, kSse41 = 1u << 19, kOsxsave = 1u << 27;
  constexpr uint32_t kAvx2 = 1u << 5;
  const win::CpuFeatures all = win::CpuFeaturesFromCpuid(7, kSsse3 | kSse41 | kOsxsave, kAvx2, 6);
  EXPECT_TRUE(all.ssse3);
  EXPECT_TRUE(all.sse41);
  EXPECT_TRUE(all.avx2);

  const win::CpuFeatures only_ssse3 = win::CpuFeaturesFromCpuid(7, kSsse3, 0, 0);
  EXPECT_TRUE(only_ssse3.ssse3);
  EXPECT_FALSE(only_ssse3.sse41);
  EXPECT_FALSE(only_ssse3.avx2);

  // Leaf 7 beyond the highest leaf: its bits are not trusted.
  EXPECT_FALSE(win::CpuFeaturesFromCpuid(6, kOsxsave, kAvx2, 6).avx2);
  // The OS does not save the YMM state.
  EXPECT_FALSE(win::CpuFeaturesFromCpuid(7, kOsxsave, kAvx2, 2).avx2);
  EXPECT_FALSE(win::CpuFeaturesFromCpuid(7, 0, kAvx2, 6).avx2);
  // No leaf 1 at all.
  EXPECT_FALSE(win::CpuFeaturesFromCpuid(0, kSsse3, kAvx2, 6).ssse3);
}

TEST(CpuFeatures, ThisMachineIsConsistent) {
  const win::CpuFeatures f = win::QueryCpuFeatures();
#if defined(__x86_64__)
  // Every x86-64 CPU that has AVX2 has SSE4.1 and SSSE3.
  if (f.avx2) {
    EXPECT_TRUE(f.sse41 && f.ssse3);
  }
  if (f.sse41) {
    EXPECT_TRUE(f.ssse3);
  }
#else
  EXPECT_FALSE(f.ssse3 || f.sse41 || f.avx2);
#endif
}

}  // namespace
