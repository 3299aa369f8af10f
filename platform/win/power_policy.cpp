/*
 * Reads system-wide processor times from /proc/stat and holds the pointer to an installable
 * power-scheme implementation. QuerySystemTimes fetches the text and the tick rate, and
 * ParseProcStatTimes does the summing and scaling without any I/O, so it can be run on plain
 * strings. The power-scheme pointer takes no part in that path.
 */
#include "win/power_policy.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string>

namespace win {
namespace {

// The release store pairs with the acquire load, so a thread that sees the pointer also sees what
// was written to the object before it was installed.
std::atomic<PowerSchemeApi*> g_test_api{nullptr};

// ticks * 10^7 / hz without overflowing 64 bits for long uptimes.
uint64_t TicksTo100ns(uint64_t ticks, uint64_t hz) {
  // Whole seconds and the remainder are scaled apart. With hz 100, 12345 ticks give 123 * 10^7 +
  // 45 * 10^7 / 100 = 1234500000. A zero hz must be refused beforehand.
  return ticks / hz * 10000000u + ticks % hz * 10000000u / hz;
}

}  // namespace

PowerSchemeApi* SystemPowerSchemeApi() { return g_test_api.load(std::memory_order_acquire); }

void SetPowerSchemeApiForTesting(PowerSchemeApi* api) {
  g_test_api.store(api, std::memory_order_release);
}

std::optional<SystemTimes> ParseProcStatTimes(std::string_view text, uint64_t hz) {
  if (hz == 0) return std::nullopt;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // The aggregate line is "cpu" followed by blanks; "cpu0".. are per processor.
    if (!line.starts_with("cpu ") && !line.starts_with("cpu\t")) continue;
    line.remove_prefix(3);
    // user nice system idle iowait irq softirq steal guest guest_nice
    uint64_t f[8] = {};
    int n = 0;
    while (n < 8) {
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
      if (line.empty()) break;
      const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), f[n]);
      if (ec != std::errc() || ptr == line.data()) break;
      line.remove_prefix(size_t(ptr - line.data()));
      ++n;
    }
    // Fields after the fourth may be absent and then count as zero.
    if (n < 4) return std::nullopt;
    const uint64_t user = f[0] + f[1];
    const uint64_t idle = f[3] + f[4];
    const uint64_t system = f[2] + f[5] + f[6] + f[7];
    // Idle time is part of kernel, so busy time is kernel + user - idle.
    return SystemTimes{TicksTo100ns(system + idle, hz), TicksTo100ns(user, hz),
                       TicksTo100ns(idle, hz)};
  }
  return std::nullopt;
}

bool QuerySystemTimes(uint64_t* kernel, uint64_t* user, uint64_t* idle) {
  // Only the first line is needed; 4 KiB holds it on any machine.
  char buf[4096];
  const int fd = open("/proc/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n;
  do {
    n = read(fd, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  // Closing before the result is checked keeps the later returns from leaking the descriptor.
  close(fd);
  if (n <= 0) return false;
  const long hz = sysconf(_SC_CLK_TCK);
  const std::optional<SystemTimes> t =
      ParseProcStatTimes(std::string_view(buf, size_t(n)), hz > 0 ? uint64_t(hz) : 100u);
  if (!t) return false;
  // Null outputs are skipped, and nothing is written on failure.
  if (kernel) *kernel = t->kernel;
  if (user) *user = t->user;
  if (idle) *idle = t->idle;
  return true;
}

}  // namespace win
