#include "imaging/fits_inflate.h"

#include "win/clock.h"
#include "win/event.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace kestrix {
namespace {

constexpr int kDefaultCpuSeconds = 60;
// A helper blocked on something other than the CPU (a stopped process, a full pipe)
// spends no CPU time: the wall-clock limit ends it too.
constexpr int kDefaultWallSeconds = 120;
// The helper's own descriptors (see fits_inflate_main.cpp); the parent's copies are
// moved above them first so that neither is overwritten by the other's dup2.
constexpr int kSourceFd = 3, kTargetFd = 4, kFirstFreeFd = 5;

// Set at start-up (or by tests), read by whichever thread opens a file.
struct Settings {
  std::string path;  // empty: looked up beside the program
  int cpuSeconds = kDefaultCpuSeconds;
  int wallSeconds = kDefaultWallSeconds;
  FitsHelperWaiter waiter;
};
std::mutex settingsMutex;
Settings settings;

Settings CurrentSettings() {
  std::lock_guard lock(settingsMutex);
  return settings;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// A close-on-exec copy of `fd` numbered above the helper's descriptors.
int HighCopy(int fd) { return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeFd); }

std::string HelperPath(const Settings& current) {
  if (!current.path.empty()) return current.path;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : FindFitsInflater(self.parent_path());
}

// Waits for the helper to end, for at most `seconds` on the program's clock, through
// `waiter` when there is one, and kills it when it is still running then or the user
// gave up. True when it exited with status 0.
bool HelperExitedCleanly(pid_t pid, int seconds, const FitsHelperWaiter& waiter) {
  // The watcher only observes the end (WNOWAIT): the process is reaped below, after any
  // kill, so its id cannot have gone to another process when the kill is sent.
  win::Event ended(win::Event::ResetMode::kManual);
  std::thread watcher([pid, &ended] {
    siginfo_t info{};
    while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    ended.Set();
  });
  bool kill = false;
  if (waiter) {
    win::Clock& clock = win::CurrentClock();
    const uint64_t deadline = win::DeadlineAfterMs(clock, uint32_t(seconds) * 1000u);
    const FitsHelperPoll poll = [&](uint32_t ms) {
      const uint64_t now = clock.SteadyNs();
      const uint64_t left = now >= deadline ? 0 : (deadline - now) / 1000000u;
      return ended.Wait(uint32_t(std::min<uint64_t>(ms, left))) == WAIT_OBJECT_0 || clock.SteadyNs() >= deadline;
    };
    const bool waited_out = waiter(poll);
    kill = !waited_out || ended.Wait(0) != WAIT_OBJECT_0;
  } else {
    kill = ended.Wait(uint32_t(seconds) * 1000u) != WAIT_OBJECT_0;
  }
  if (kill) ::kill(pid, SIGKILL);
  watcher.join();
  int status = 0;
  pid_t waited = 0;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // Exit 0 is the helper's word that the whole file was written; a signal (a crash, the
  // CPU limit or the wall-clock limit) or any other status refuses the file.
  return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string FindFitsInflater(const std::filesystem::path& programDir) {
  for (const std::filesystem::path& candidate :
       {programDir / "kestrix-fits-inflate", programDir / KX_FITS_INFLATER_FROM_BINDIR}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate.lexically_normal();
    }
  }
  return {};
}

void SetFitsInflaterPath(std::string path) {
  std::lock_guard lock(settingsMutex);
  settings.path = std::move(path);
}

void SetFitsInflaterCpuSeconds(int seconds) {
  std::lock_guard lock(settingsMutex);
  settings.cpuSeconds = seconds > 0 ? seconds : kDefaultCpuSeconds;
}

void SetFitsHelperWaiter(FitsHelperWaiter waiter) {
  std::lock_guard lock(settingsMutex);
  settings.waiter = std::move(waiter);
}

void SetFitsInflaterWallSeconds(int seconds) {
  std::lock_guard lock(settingsMutex);
  settings.wallSeconds = seconds > 0 ? seconds : kDefaultWallSeconds;
}

int InflateCompressedFits(int fd, uint64_t budget) {
  const Settings current = CurrentSettings();
  const std::string helper = HelperPath(current);
  if (helper.empty()) return -1;
  const Fd source(HighCopy(fd));
  const Fd created(::memfd_create("kestrix-fits", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  Fd target(HighCopy(created.get()));
  if (source.get() < 0 || target.get() < 0) return -1;

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  // Nothing of the program's reaches the helper but the two files; its messages (a
  // sanitizer's report on a hostile file, say) go nowhere.
  bool ok = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, source.get(), kSourceFd) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, target.get(), kTargetFd) == 0 &&
            posix_spawn_file_actions_addclosefrom_np(&actions, kFirstFreeFd) == 0;
  std::string budgetText = std::to_string(budget), cpuText = std::to_string(current.cpuSeconds);
  std::string program = helper;
  char* argv[] = {program.data(), budgetText.data(), cpuText.data(), nullptr};
  // None of the program's environment (loader and library settings, the user's
  // variables) reaches the helper.
  char path[] = "PATH=/usr/bin:/bin";
  char locale[] = "LC_ALL=C";
  char* environment[] = {path, locale, nullptr};
  pid_t pid = -1;
  ok = ok && posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environment) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!ok) return -1;
  if (!HelperExitedCleanly(pid, current.wallSeconds, current.waiter)) return -1;
  // Sealed before anything reads it: nothing the helper left behind (a process it
  // started, a mapping) can change the file under the reader.
  constexpr int kSeals = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;
  if (::fcntl(target.get(), F_ADD_SEALS, kSeals) != 0) return -1;
  return target.release();
}

}  // namespace kestrix
