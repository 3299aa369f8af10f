#include "win/system_info.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <set>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace win {
namespace {

std::string_view Trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Calls f(key, value) for each "key : value" line, trimmed; f("", "") for a blank line.
template <typename F>
void ForEachField(std::string_view text, F&& f) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (Trim(line).empty()) f(std::string_view(), std::string_view());
      continue;
    }
    f(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
}

template <typename T>
bool ParseNumber(std::string_view s, T& out) {
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr != s.data();
}

std::string ReadSmallFile(const std::string& path) {
  std::string out;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[8192];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, size_t(n));
    if (out.size() > (16u << 20)) break;  // /proc/cpuinfo of a very large machine
  }
  close(fd);
  return out;
}

// Distinct (package, core) pairs from /sys/devices/system/cpu/cpuN/topology.
uint32_t TopologyCores() {
  std::set<std::pair<long, long>> cores;
  DIR* dir = opendir("/sys/devices/system/cpu");
  if (!dir) return 0;
  while (const dirent* e = readdir(dir)) {
    const std::string_view name = e->d_name;
    if (!name.starts_with("cpu") || name.size() == 3) continue;
    if (name.find_first_not_of("0123456789", 3) != std::string_view::npos) continue;
    const std::string base = "/sys/devices/system/cpu/" + std::string(name) + "/topology/";
    long package = 0, core = 0;
    if (!ParseNumber(Trim(ReadSmallFile(base + "physical_package_id")), package) ||
        !ParseNumber(Trim(ReadSmallFile(base + "core_id")), core)) {
      continue;
    }
    cores.emplace(package, core);
  }
  closedir(dir);
  return uint32_t(cores.size());
}

}  // namespace

CpuInfoSummary ParseCpuInfo(std::string_view cpuinfo) {
  CpuInfoSummary out;
  std::set<std::pair<uint64_t, uint64_t>> cores;
  // One block per logical processor; "physical id" and "core id" may come in any
  // order inside it, so the pair is taken at the block's end.
  bool in_block = false, have_core = false;
  uint64_t physical = 0, core = 0;
  auto end_block = [&] {
    if (in_block && have_core) cores.emplace(physical, core);
    in_block = have_core = false;
    physical = core = 0;
  };
  ForEachField(cpuinfo, [&](std::string_view key, std::string_view value) {
    if (key.empty()) {
      end_block();
    } else if (key == "processor") {
      end_block();  // tolerate a missing blank line between blocks
      in_block = true;
      ++out.logical_processors;
    } else if (key == "model name") {
      if (out.processor_name.empty()) out.processor_name = std::string(value);
    } else if (key == "physical id") {
      ParseNumber(value, physical);
    } else if (key == "core id") {
      have_core = ParseNumber(value, core);
    }
  });
  end_block();
  out.cores = uint32_t(cores.size());
  return out;
}

uint64_t ParseMemTotalKb(std::string_view meminfo) {
  uint64_t kb = 0;
  bool found = false;
  ForEachField(meminfo, [&](std::string_view key, std::string_view value) {
    if (found || key != "MemTotal") return;
    found = true;
    // "16309100 kB"; the unit is always kB in /proc/meminfo.
    if (!ParseNumber(value, kb)) kb = 0;
  });
  return kb;
}

KernelRelease ParseKernelRelease(std::string_view release) {
  KernelRelease r;
  uint32_t* fields[3] = {&r.major, &r.minor, &r.patch};
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= release.size() || release[pos] != '.') break;
      ++pos;
    }
    const char* first = release.data() + pos;
    const char* last = release.data() + release.size();
    uint32_t value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr == first) break;
    *fields[i] = value;
    pos += size_t(ptr - first);
  }
  return r;
}

SystemInfo SystemInfoFromTexts(const SystemTexts& t) {
  SystemInfo info;
  const CpuInfoSummary cpu = ParseCpuInfo(t.cpuinfo);
  info.processor_name = cpu.processor_name;
  info.cores = cpu.cores != 0 ? cpu.cores : t.topology_cores;
  info.logical_processors = t.online_processors != 0 ? t.online_processors : cpu.logical_processors;
  if (info.logical_processors == 0) info.logical_processors = 1;
  info.memory_kb = ParseMemTotalKb(t.meminfo);
  const KernelRelease k = ParseKernelRelease(t.release);
  info.os_major = k.major;
  info.os_minor = k.minor;
  info.os_build = k.patch;
  info.product_name = std::string(Trim(t.product_name));
  info.manufacturer = std::string(Trim(t.manufacturer));
  info.family = std::string(Trim(t.family));
  return info;
}

SystemInfo QuerySystemInfo() {
  SystemTexts t;
  t.cpuinfo = ReadSmallFile("/proc/cpuinfo");
  t.meminfo = ReadSmallFile("/proc/meminfo");
  utsname u;
  if (uname(&u) == 0) t.release = u.release;
  t.product_name = ReadSmallFile("/sys/class/dmi/id/product_name");
  t.manufacturer = ReadSmallFile("/sys/class/dmi/id/sys_vendor");
  t.family = ReadSmallFile("/sys/class/dmi/id/product_family");
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  t.online_processors = online > 0 ? uint32_t(online) : 0;
  if (ParseCpuInfo(t.cpuinfo).cores == 0) t.topology_cores = TopologyCores();
  return SystemInfoFromTexts(t);
}

CpuFeatures CpuFeaturesFromCpuid(uint32_t max_leaf, uint32_t leaf1_ecx, uint32_t leaf7_ebx,
                                 uint64_t xcr0) {
  CpuFeatures f;
  if (max_leaf < 1) return f;
  f.ssse3 = (leaf1_ecx >> 9) & 1;
  f.sse41 = (leaf1_ecx >> 19) & 1;
  const bool os_saves_ymm = ((leaf1_ecx >> 27) & 1) && (xcr0 & 6) == 6;
  f.avx2 = max_leaf >= 7 && ((leaf7_ebx >> 5) & 1) && os_saves_ymm;
  return f;
}

CpuFeatures QueryCpuFeatures() {
#if defined(__x86_64__) || defined(__i386__)
  const uint32_t max_leaf = __get_cpuid_max(0, nullptr);
  unsigned a = 0, b = 0, c = 0, d = 0;
  uint32_t leaf1_ecx = 0, leaf7_ebx = 0;
  uint64_t xcr0 = 0;
  if (max_leaf >= 1 && __get_cpuid(1, &a, &b, &c, &d)) leaf1_ecx = c;
  if (max_leaf >= 7 && __get_cpuid_count(7, 0, &a, &b, &c, &d)) leaf7_ebx = b;
  if ((leaf1_ecx >> 27) & 1) {  // OSXSAVE: XGETBV is available
    uint32_t lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    xcr0 = uint64_t(hi) << 32 | lo;
  }
  return CpuFeaturesFromCpuid(max_leaf, leaf1_ecx, leaf7_ebx, xcr0);
#else
  return CpuFeatures{};
#endif
}

}  // namespace win
