// The trace line writer, the log file and the log exports.
//
// The log file is process-wide: once opened it stays open until the process ends
// (the library never closes it, so a line written during unload still lands). The
// pointer is atomic because any thread may trace while an export opens the file;
// opening is serialised by g_open_mutex so that only one file is ever opened. Lines
// need no lock of their own: each is one fprintf followed by a flush, and the stream's
// lock keeps concurrent lines whole.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "base/log/library_info.h"
#include "base/log/trace_log.h"
#include "base/log/trace_log_internal.h"
#include "ostrel.h"
#include "win/debug_output.h"
#include "win/hresult.h"
#include "win/thread_id.h"

namespace ostrel {
namespace {

std::atomic<FILE*> g_log_file{nullptr};
std::atomic<uint64_t> g_log_start_ms{0};
std::mutex g_open_mutex;

// Keeps `file` as the log file; the caller holds g_open_mutex.
void AdoptLogFile(FILE* file) {
  // The start time is stored before the release store of the pointer, so a writer that sees the
  // file also sees its start time.
  g_log_start_ms.store(win::SteadyMs(), std::memory_order_relaxed);
  g_log_file.store(file, std::memory_order_release);
}

void WriteLine(std::string_view text) {
  const uint32_t thread_id = win::CurrentThreadId();
  // Pairs with the release store in AdoptLogFile.
  if (FILE* file = g_log_file.load(std::memory_order_acquire)) {
    std::string line;
    // The flag is read again for each line, so changing it switches the stamp form in the middle
    // of a file.
    if (PrivateFlag() & kFlagLocalTime) {
      line = FormatLocalTimeLine(win::ToLocalTime(win::SystemTicks()), thread_id, text);
    } else {
      const uint64_t now = win::SteadyMs();
      const uint64_t start = g_log_start_ms.load(std::memory_order_relaxed);
      // A start later than now counts as 0 instead of wrapping to a huge unsigned difference.
      line = FormatElapsedLine(now >= start ? now - start : 0, thread_id, text);
    }
    // Failed writes are ignored: tracing never reports errors.
    (void)std::fwrite(line.data(), 1, line.size(), file);
    (void)std::fflush(file);
    return;
  }
  win::OutputDebugText(FormatDebuggerLine(win::SteadyMs(), thread_id, text));
}

std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

bool IsAscii(std::string_view text) {
  // The bytes are taken as unsigned because a signed char of 0x80 or above would be negative and
  // pass the test.
  for (unsigned char c : text)
    if (c >= 128) return false;
  return true;
}

}  // namespace

std::string FormatLocalTimeLine(const win::LocalTime& time, uint32_t thread_id,
                                std::string_view text) {
  // Holds the stamp alone. The text is appended to the string afterwards, so its length is not
  // limited here.
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%02d%02d %02d:%02d:%02d.%03d][%u]", time.month,
                time.day, time.hour, time.minute, time.second, time.millisecond, thread_id);
  std::string line(stamp);
  line.append(text).push_back('\n');
  return line;
}

std::string FormatElapsedLine(uint64_t elapsed_ms, uint32_t thread_id, std::string_view text) {
  char stamp[64];
  // For 224049006 ms this is 224049 s: 224049 / 3600 = 62 hours, 3734 % 60 = 14 minutes, 224049 %
  // 60 = 9 seconds and 6 ms left, giving 62:14:09.006. Hours are not wrapped into days.
  const uint64_t seconds = elapsed_ms / 1000;
  std::snprintf(stamp, sizeof stamp, "[%02llu:%02u:%02u.%03u][%u]",
                static_cast<unsigned long long>(seconds / 3600), unsigned(seconds / 60 % 60),
                unsigned(seconds % 60), unsigned(elapsed_ms % 1000), thread_id);
  std::string line(stamp);
  line.append(text).push_back('\n');
  return line;
}

std::string FormatDebuggerLine(uint64_t steady_ms, uint32_t thread_id, std::string_view text) {
  // Stamp, text and newline share this one buffer, so a text that does not fit loses its tail and
  // the final newline. The precision in the format lets the text come without a terminating NUL.
  char line[kTraceBufferSize];
  const uint64_t seconds = steady_ms / 1000;
  std::snprintf(line, sizeof line, "#:[%llu:%02u:%02u.%03u][%u]%.*s\n",
                static_cast<unsigned long long>(seconds / 3600), unsigned(seconds / 60 % 60),
                unsigned(seconds % 60), unsigned(steady_ms % 1000), thread_id,
                int(text.size()), text.data());
  return line;
}

void TraceLog(const char* format, ...) {
  char text[kTraceBufferSize];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // A negative result is a formatting error and drops the line. A result of the buffer size or
  // more means the text was cut, and the cut text is still written.
  if (written < 0) return;
  WriteLine(text);
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
  // Only a '.' of the file name counts, never one of a folder name.
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // In "/a/b.c/lib" the last '.' is at 4 and the last '/' at 6, so the dot belongs to a folder and
  // the result is empty.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return {};
  std::string out(path.substr(0, dot + 1));
  out.append(extension);
  return out;
}

bool OpenAutoLog(const std::string& library_path) {
  const std::string plain = ReplaceExtension(library_path, "log");
  if (plain.empty()) return false;
  // Takes off the three characters of "log", so "/x/lib.log" leaves "/x/lib." and the letters can
  // go in between.
  const std::string stem = plain.substr(0, plain.size() - 3);  // up to and with the '.'

  std::lock_guard lock(g_open_mutex);
  // An open file is kept and the answer is false. The mutex already orders this load against other
  // openers, so relaxed is enough.
  if (g_log_file.load(std::memory_order_relaxed) != nullptr) return false;

  auto try_open = [&](const std::string& name, std::string_view letters) {
    std::error_code ec;
    // Tested first because fopen with "a" or "w" would create a missing file, and the automatic
    // log must start just when the user has put a file there. The error_code form keeps a failed
    // lookup from throwing.
    if (!std::filesystem::exists(name, ec)) return false;
    const bool append = letters.find('a') != std::string_view::npos;
    // Without the letter 'a' the existing content is discarded.
    FILE* file = std::fopen(name.c_str(), append ? "a" : "w");
    if (file == nullptr) return false;  // exists but cannot be opened: go on
    // An automatic log is verbose whatever its letters are.
    uint32_t set = kFlagLevelVerbose;
    if (letters.find('g') != std::string_view::npos) set |= kFlagRegisterTrace;
    if (letters.find('l') != std::string_view::npos) set |= kFlagLocalTime;
    if (letters.find('x') != std::string_view::npos) set |= kFlagDumpGenTL;
    // The old level and the letter bits are cleared so that the file name alone decides them;
    // other bits stay. With the letters "lg" a word of 0x4300 becomes 0x3C000 less the cleared
    // 0x300, that is 0x4000 | 0x38000. This comes before the file is adopted, so the first line in
    // it already has the right stamp form.
    DllputPrivateFlag(set, kFlagLevelError | kFlagLevelNormal | kFlagRegisterTrace | kFlagLocalTime |
                        kFlagDumpGenTL);
    AdoptLogFile(file);
    return true;
  };

  // The plain name wins over the lettered ones, which follow in table order, so "glog" is found
  // before "xlog".
  if (try_open(plain, {})) return true;
  for (const AutoLogLetters& letters : kAutoLogLetters) {
    const std::string_view view(letters.data());
    if (try_open(stem + std::string(view) + "log", view)) return true;
  }
  return false;
}

std::string MemoryLine(uint64_t memory_kb) {
  char line[64];
  // 0x100000 KB is one GiB. 16777216 KB gives 16G, while 1572864 KB is one and a half GiB and
  // gives 1536M. The division by 1024 rounds down, so 1048575 KB gives 1023M, and zero falls to
  // the M form as 0M.
  if (memory_kb >= 0x100000 && memory_kb % 0x100000 == 0)
    std::snprintf(line, sizeof line, "mem: %lluG",
                  static_cast<unsigned long long>(memory_kb / 0x100000));
  else
    std::snprintf(line, sizeof line, "mem: %lluM", static_cast<unsigned long long>(memory_kb / 1024));
  return line;
}

void DumpSystemInfo(const std::string& library_path, const win::SystemInfo& info) {
  TraceLog("sdk: %s, %s", FileNameOf(library_path).c_str(), kVersionText);

  std::error_code ec;
  // If the link cannot be read, ec is set and the exe line is left out; nothing is thrown.
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
  if (!ec && !exe.empty() && IsAscii(exe)) TraceLog("exe: %s", exe.c_str());

  if (!info.product_name.empty()) {
    std::string computer;
    if (!info.manufacturer.empty()) computer = info.manufacturer + " ";
    computer += info.product_name;
    // The family is skipped when the maker or product text already contains it, so it is not
    // printed twice.
    if (!info.family.empty() && computer.find(info.family) == std::string::npos)
      computer += ", " + info.family;
    TraceLog("computer: %s", computer.c_str());
  }
  if (!info.processor_name.empty()) TraceLog("cpu: %s", info.processor_name.c_str());
  TraceLog("cpu: cores = %u, threads = %u", info.cores, info.logical_processors);
  TraceLog("%s", MemoryLine(info.memory_kb).c_str());
  TraceLog("os: linux, %u.%u.%u", info.os_major, info.os_minor, info.os_build);
  TraceLog("arch: x64");
}

void ResetLogForTesting() {
  std::lock_guard lock(g_open_mutex);
  // The pointer is taken out before the file is closed, but a writer that loaded it earlier would
  // still use it, so no other thread may be tracing here.
  if (FILE* file = g_log_file.exchange(nullptr)) std::fclose(file);
  g_log_start_ms.store(0, std::memory_order_relaxed);
}

}  // namespace ostrel

// Makes one level bit the sole one of the three, or clears them all for level 0. S_FALSE means the
// word was already in the wanted state, and an unknown level changes nothing.
extern "C" OSTREL_API HRESULT Ostrel_log_Level(uint32_t level) {
  using namespace ostrel;
  uint32_t bit = 0;
  switch (level) {
    case 0: {
      uint32_t word = g_private_flag.load(std::memory_order_relaxed);
      // A failed exchange reloads the word, so the test runs again on the current value and bits
      // changed meanwhile by other threads are kept.
      do {
        if ((word & kLevelMaskError) == 0) return S_FALSE;
      } while (!g_private_flag.compare_exchange_weak(word, word & ~kLevelMaskError,
                                                     std::memory_order_relaxed));
      return S_OK;
    }
    case 1: bit = kFlagLevelError; break;
    case 2: bit = kFlagLevelNormal; break;
    case 3:
    case 4: bit = kFlagLevelVerbose; break;
    default: return E_INVALIDARG;
  }
  uint32_t word = g_private_flag.load(std::memory_order_relaxed);
  do {
    // The whole level field is compared, not just the wanted bit: 0x8100 with level 1 is not equal
    // to 0x100, so the verbose bit is dropped and the answer is S_OK.
    if ((word & kLevelMaskError) == bit) return S_FALSE;
  } while (!g_private_flag.compare_exchange_weak(word, (word & ~kLevelMaskError) | bit,
                                                 std::memory_order_relaxed));
  return S_OK;
}

extern "C" OSTREL_API HRESULT Ostrel_log_File(const char* path) {
  using namespace ostrel;
  std::lock_guard lock(g_open_mutex);
  // Tested before the path, so even a null path gives E_UNEXPECTED while a log file is open. Being
  // ahead of fopen, it also keeps a refused call from creating or emptying the named file.
  if (g_log_file.load(std::memory_order_relaxed) != nullptr) return E_UNEXPECTED;
  if (path == nullptr) return E_INVALIDARG;
  FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    // A missing folder gives ENOENT and counts as a bad argument. Opening a folder itself gives
    // EISDIR, which falls to E_FAIL.
    switch (errno) {
      case ENOENT:
      case EEXIST:
      case EINVAL: return E_INVALIDARG;
      case EACCES: return E_ACCESSDENIED;
      default: return E_FAIL;
    }
  }
  // Set before the file is adopted, so its first line has a local-time stamp. The level bits are
  // left alone, so opening a file does not by itself enable the level-tested lines.
  DllputPrivateFlag(kFlagLocalTime, 0);
  AdoptLogFile(file);
  return S_OK;
}
