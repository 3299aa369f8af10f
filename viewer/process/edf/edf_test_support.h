// Input builders and the callback recorder of the focus-stacking tests (test code only).
#pragma once

#include "edf_engine.h"
#include "win/clock.h"
#include "win/event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace edf_test {

using Rows = std::vector<uint8_t>;

// 24-bit rows (B, G, R, bitmap stride) of width x height, every pixel from `pixel`.
template <class Pixel>
Rows MakeRows(int32_t width, int32_t height, Pixel pixel) {
  Rows rows(EdfStride(width) * size_t(height), 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = rows.data() + size_t(y) * EdfStride(width) + 3 * size_t(x);
      const auto [b, g, r] = pixel(x, y);
      p[0] = uint8_t(b);
      p[1] = uint8_t(g);
      p[2] = uint8_t(r);
    }
  }
  return rows;
}

inline Rows Flat(int32_t width, int32_t height, int b, int g, int r) {
  return MakeRows(width, height, [&](int, int) { return std::array<int, 3>{b, g, r}; });
}

// A fixed-seed texture: smooth noise at two scales, different per channel.
inline Rows Texture(int32_t width, int32_t height, uint32_t seed = 1) {
  auto noise = [seed](int x, int y, int c, int cell) {
    uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x / cell) * 0x85EBCA77u ^ uint32_t(y / cell) * 0xC2B2AE3Du ^
                 uint32_t(c) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return int(h & 0xFF);
  };
  return MakeRows(width, height, [&](int x, int y) {
    std::array<int, 3> v{};
    for (int c = 0; c < 3; ++c) v[size_t(c)] = (noise(x, y, c, 8) * 3 + noise(x, y, c, 2)) / 4;
    return v;
  });
}

// The rows blurred by a box of radius `radius` (clamped at the borders): a frame out
// of focus.
inline Rows Blurred(const Rows& rows, int32_t width, int32_t height, int radius) {
  const size_t stride = EdfStride(width);
  return MakeRows(width, height, [&](int x, int y) {
    std::array<int, 3> sum{};
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        const int sx = std::clamp(x + dx, 0, width - 1);
        const int sy = std::clamp(y + dy, 0, height - 1);
        for (int c = 0; c < 3; ++c) sum[size_t(c)] += rows[size_t(sy) * stride + 3 * size_t(sx) + size_t(c)];
        ++n;
      }
    }
    for (int& s : sum) s /= n;
    return sum;
  });
}

inline std::vector<const uint8_t*> Pointers(const std::vector<Rows>& frames) {
  std::vector<const uint8_t*> p;
  for (const Rows& f : frames) p.push_back(f.data());
  return p;
}

struct Call {
  uintptr_t first;
  uint32_t width;
  uint32_t height;
  int32_t code;
};

inline bool IsFinal(const Call& c) { return c.code < 0 || (c.code == kEdfDone && c.first != 0); }

// Records every callback of a job (on the job thread) and wakes a waiting test at the
// final one. Code 1000 answers a buffer of the size asked for, unless refused.
class CallbackLog {
 public:
  static void* Callback(uintptr_t first, uint32_t width, uint32_t height, uint64_t user, int32_t code) {
    auto* log = reinterpret_cast<CallbackLog*>(user);
    const Call call{first, width, height, code};
    void* answer = nullptr;
    {
      std::lock_guard<std::mutex> hold(log->mutex_);
      log->calls_.push_back(call);
      if (code == kEdfAskResult && !log->refuse_result) {
        log->result.assign(40 + EdfStride(width) * height, 0xEE);
        answer = log->result.data();
      }
    }
    if (log->on_call) log->on_call(call);
    if (IsFinal(call)) log->final_.Set();
    return answer;
  }
  uint64_t User() { return reinterpret_cast<uint64_t>(this); }

  // Waits (on the installed clock) for the final callback. Without a time limit: a
  // long job may outlast any virtual limit, since the clock moves on once no thread has
  // waited for a while; a lost job is left to the test's time-out.
  bool WaitFinal() { return final_.Wait(INFINITE) == WAIT_OBJECT_0; }

  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
  }
  std::vector<int32_t> Codes() const {
    std::vector<int32_t> codes;
    for (const Call& c : Calls()) codes.push_back(c.code);
    return codes;
  }
  int Finals() const {
    const auto calls = Calls();
    return int(std::count_if(calls.begin(), calls.end(), IsFinal));
  }
  Call Last() const {
    const auto calls = Calls();
    return calls.empty() ? Call{0, 0, 0, 12345} : calls.back();
  }

  bool refuse_result = false;
  Rows result;                              // the buffer code 1000 answered
  std::function<void(const Call&)> on_call; // runs on the job thread, after recording

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  win::Event final_{win::Event::ResetMode::kManual, false};
};

// A matcher that accepts every frame as it is, and one that refuses every frame.
inline int32_t AcceptAsItIs(uint8_t*, const uint8_t*, int, int) { return 0; }
inline int32_t RefuseEvery(uint8_t*, const uint8_t*, int, int) { return -1; }

}  // namespace edf_test
