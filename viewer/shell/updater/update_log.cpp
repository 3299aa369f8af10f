/*
 * Sends each line to the debug output, to the file if one is open, and to a list in memory, all
 * under one lock so that the three keep the same order.
 */
#include "update_log.h"

#include "win/debug_output.h"

namespace kestrix::updater {

UpdateLog::~UpdateLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void UpdateLog::Open(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  // "wb" would create a missing file, so existence is tested by reading first.
  if (FILE* probe = std::fopen(path.c_str(), "rb")) {
    std::fclose(probe);
    file_ = std::fopen(path.c_str(), "wb");
  }
}

void UpdateLog::Write(const std::string& message, int line_number) {
  const std::string line = "(" + std::to_string(line_number) + "): " + message.substr(0, 4095) + "\n";
  std::lock_guard lock(mutex_);
  win::OutputDebugText(line);
  if (file_ != nullptr) {
    std::fputs(line.c_str(), file_);
    // Flushed per line so that a crash loses none.
    std::fflush(file_);
  }
  lines_.push_back(line);
}

std::vector<std::string> UpdateLog::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

}  // namespace kestrix::updater
