// Test helper: turns the trace on at the error level and collects every line the
// library writes while it lives (no log file may be open).
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/log/trace_log.h"
#include "win/debug_output.h"

namespace ostrel {

class TraceCapture {
 public:
  TraceCapture() : saved_flag_(g_private_flag.load()) {
    g_private_flag = kFlagLevelError;
    win::SetDebugSinkForTesting([this](std::string_view text) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  ~TraceCapture() {
    win::SetDebugSinkForTesting({});
    g_private_flag = saved_flag_;
  }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // True when a line holds `text`.
  bool Contains(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& line : lines_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // The first line that holds `text` (empty when none does).
  std::string First(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& line : lines_)
      if (line.find(text) != std::string::npos) return line;
    return {};
  }
  // How many lines hold `text`.
  size_t Count(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const std::string& line : lines_) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  uint32_t saved_flag_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace ostrel
