// Pieces of the trace log that the load step and the tests reach: the line formats,
// the automatic log file and the load-time system report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "win/clock.h"
#include "win/system_info.h"

namespace ostrel {

// Both the text and the debugger line are formatted into buffers of this size.
inline constexpr size_t kTraceBufferSize = 2048;

// "[MMDD hh:mm:ss.mmm][tid]text\n": a log-file line with local-time stamps.
std::string FormatLocalTimeLine(const win::LocalTime& time, uint32_t thread_id,
                                std::string_view text);
// "[hh:mm:ss.mmm][tid]text\n": a log-file line stamped with the time since the file
// was opened (hours two digits at least).
std::string FormatElapsedLine(uint64_t elapsed_ms, uint32_t thread_id, std::string_view text);
// "#:[h:mm:ss.mmm][tid]text\n" for the debugger output, cut to 2047 characters.
std::string FormatDebuggerLine(uint64_t steady_ms, uint32_t thread_id, std::string_view text);

// The letters that may stand between the library's base name and "log", in the order
// the names are tried: every ordered choice of 1, 2, 3 and 4 distinct letters of
// "aglx", each next letter taken from the remaining ones in the order a, g, l, x.
inline constexpr size_t kAutoLogNameCount = 64;
using AutoLogLetters = std::array<char, 5>;  // NUL-terminated
constexpr std::array<AutoLogLetters, kAutoLogNameCount> MakeAutoLogLetters() {
  constexpr char kSet[4] = {'a', 'g', 'l', 'x'};
  std::array<AutoLogLetters, kAutoLogNameCount> out{};
  size_t n = 0;
  for (int length = 1; length <= 4; ++length) {
    // Odometer over indices in lexicographic order, skipping repeated letters.
    int idx[4] = {0, 0, 0, 0};
    for (;;) {
      bool distinct = true;
      for (int i = 0; i < length; ++i)
        for (int j = i + 1; j < length; ++j)
          if (idx[i] == idx[j]) distinct = false;
      if (distinct) {
        AutoLogLetters letters{};
        for (int i = 0; i < length; ++i) letters[size_t(i)] = kSet[idx[i]];
        out[n++] = letters;
      }
      int pos = length - 1;
      while (pos >= 0 && ++idx[pos] == 4) idx[pos--] = 0;
      if (pos < 0) break;
    }
  }
  return out;
}
inline constexpr std::array<AutoLogLetters, kAutoLogNameCount> kAutoLogLetters =
    MakeAutoLogLetters();

// The library path with everything after the last '.' of its file name replaced by
// `extension`; empty when the file name has no '.'.
std::string ReplaceExtension(std::string_view path, std::string_view extension);

// Looks for an existing log file beside the library and opens it (see the letters
// above). Returns true when one was opened.
bool OpenAutoLog(const std::string& library_path);

// "mem: %lluG" when the kilobytes are a whole, non-zero number of GiB, else "mem: %lluM".
std::string MemoryLine(uint64_t memory_kb);

// Writes the load-time system report through the line writer, without level test.
void DumpSystemInfo(const std::string& library_path, const win::SystemInfo& info);

// Forgets the log file (closing it) and the log start time. Tests only: the library
// itself never closes its log file.
void ResetLogForTesting();

}  // namespace ostrel
