// The updater's log: "(<line>): <message>\n" lines, where <line> is the source line
// of the logging statement. Written to the file only when the file already existed
// when the log was opened (creating it switches logging on); always to the debug
// output. Safe from any thread.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace kestrix::updater {

class UpdateLog {
 public:
  UpdateLog() = default;
  ~UpdateLog();
  UpdateLog(const UpdateLog&) = delete;
  UpdateLog& operator=(const UpdateLog&) = delete;

  // Opens `path` truncated when it exists; otherwise the log writes no file.
  void Open(const std::string& path);

  // Messages longer than 4095 bytes are cut. `line` defaults to the caller's line
  // (a builtin both compilers have; std::source_location is missing from clang 14).
  void Write(const std::string& message, int line = __builtin_LINE());

  // The lines written so far in this run (a handful per start).
  std::vector<std::string> Lines() const;

 private:
  mutable std::mutex mutex_;  // guards everything below
  FILE* file_ = nullptr;
  std::vector<std::string> lines_;
};

}  // namespace kestrix::updater
