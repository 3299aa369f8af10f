// The updater's log: "(<line>): <message>\n" lines, where <line> is the source line
// of the logging statement. Written to the file only when the file already existed
// when the log was opened (creating it switches logging on); always to the debug
// output. Safe from any thread.
#pragma once

#include <cstdio>
#include <mutex>
#include <source_location>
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

  // Messages longer than 4095 bytes are cut.
  void Write(const std::string& message,
             std::source_location where = std::source_location::current());

  // The lines written so far in this run (a handful per start).
  std::vector<std::string> Lines() const;

 private:
  mutable std::mutex mutex_;  // guards everything below
  FILE* file_ = nullptr;
  std::vector<std::string> lines_;
};

}  // namespace kestrix::updater
