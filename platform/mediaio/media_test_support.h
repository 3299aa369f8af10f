// Small helpers of the reader's tests: error statistics and a log of what a reader
// opened or was refused.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mediaio/media_reader.h"

namespace mediaio {

struct ErrorStats {
  double mean = 0;
  int max = 0;
};

// Differences are taken byte by byte: {10, 20} against {10, 26} gives mean 3 and max 6.
inline ErrorStats CompareBytes(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  ErrorStats e;
  // A size mismatch or empty input answers huge errors, so it fails a caller's upper bounds
  // instead of passing as a perfect match.
  if (got.size() != want.size() || got.empty()) return {1e9, 1 << 30};
  double sum = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    const int d = std::abs(int(got[i]) - int(want[i]));
    sum += d;
    e.max = std::max(e.max, d);
  }
  e.mean = sum / double(got.size());
  return e;
}

struct OpenLog {
  struct Entry {
    std::string url;
    bool allowed;
  };
  std::vector<Entry> entries;

  MediaOptions Options(int64_t max_pixels = int64_t(kMaxFrameSide) * kMaxFrameSide) {
    MediaOptions o;
    o.max_pixels = max_pixels;
    // The callback keeps a pointer to this log, so the log must stay in place and outlive any
    // reader holding these options.
    o.on_open = [this](const std::string& url, bool allowed) { entries.push_back({url, allowed}); };
    return o;
  }
  std::string Text() const {
    std::string s;
    for (const Entry& e : entries) s += (e.allowed ? "opened " : "refused ") + e.url + "\n";
    return s;
  }
};

}  // namespace mediaio
