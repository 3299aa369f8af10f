#include "win/debug_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "win/no_destructor.h"

namespace win {
namespace {

// The sink is called outside the mutex (a sink may write trace text itself), so a
// replaced sink can still be running on another thread: the replacement waits for
// those calls to end, after which the sink's captures may go.
struct SinkSlot {
  explicit SinkSlot(DebugSink f) : fn(std::move(f)) {}
  const DebugSink fn;
  int in_flight = 0;  // guarded by SinkState::mutex
};

struct SinkState {
  std::mutex mutex;
  std::condition_variable idle;       // a slot's in_flight reached 0
  std::shared_ptr<SinkSlot> sink;     // guarded by mutex
};

// Never destroyed: other statics' destructors may still write debug text.
SinkState& Sink() {
  static NoDestructor<SinkState> state;
  return *state;
}

std::string ReadSmallFile(const char* path) {
  std::string out;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, size_t(n));
    if (out.size() > (1u << 20)) break;
  }
  close(fd);
  return out;
}

bool EnvironmentAsks() {
  const char* v = std::getenv("OSTREL_DEBUG_OUTPUT");
  return v && std::string_view(v) == "1";
}

}  // namespace

uint32_t TracerPidFromStatus(std::string_view status_text) {
  constexpr std::string_view kKey = "TracerPid:";
  size_t pos = 0;
  while (pos < status_text.size()) {
    size_t end = status_text.find('\n', pos);
    if (end == std::string_view::npos) end = status_text.size();
    std::string_view line = status_text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    uint32_t pid = 0;
    const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), pid);
    return ec == std::errc() && ptr != line.data() ? pid : 0;
  }
  return 0;
}

bool IsDebuggerPresent() {
  // Read each time: a debugger may attach or detach while the process runs.
  return TracerPidFromStatus(ReadSmallFile("/proc/self/status")) != 0;
}

void OutputDebugText(std::string_view text) {
  SinkState& s = Sink();
  std::shared_ptr<SinkSlot> sink;
  {
    std::lock_guard lock(s.mutex);
    sink = s.sink;
    if (sink) ++sink->in_flight;
  }
  if (sink) {
    try {
      sink->fn(text);
    } catch (...) {
      // Trace writing never reports errors.
    }
    std::lock_guard lock(s.mutex);
    if (--sink->in_flight == 0) s.idle.notify_all();
    return;
  }
  if (!EnvironmentAsks() && !IsDebuggerPresent()) return;
  while (!text.empty()) {
    const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a failed write is ignored
    text.remove_prefix(size_t(n));
  }
}

void SetDebugSinkForTesting(DebugSink sink) {
  std::shared_ptr<SinkSlot> next;
  if (sink) next = std::make_shared<SinkSlot>(std::move(sink));
  SinkState& s = Sink();
  std::unique_lock lock(s.mutex);
  std::shared_ptr<SinkSlot> previous = std::exchange(s.sink, std::move(next));
  s.idle.wait(lock, [&] { return !previous || previous->in_flight == 0; });
}

}  // namespace win
