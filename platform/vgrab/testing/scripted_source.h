// A Source for engine tests: delivers BGR24 or BGR48 frames of a known pattern from
// its own thread, paced on the platform clock, and ends or loses its device when the
// test says. Frames are delivered one at a time, so a source blocked inside Deliver
// (the engine controlling the frame rate) holds back the next one.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "source.h"
#include "win/clock.h"
#include "win/condition_variable.h"
#include "win/thread.h"

namespace vgrab::testing {

struct Script {
  int32_t width = 8;
  int32_t height = 6;
  PixelForm form = PixelForm::kBgr24;  // kBgr24 or kBgr48
  int32_t raw_bits = 0;                // > 0: frames carry raw samples of this depth
  uint32_t interval_ms = 0;            // clock time before each frame
  int32_t start_result = 0;            // Start's answer
  int32_t still_width = 0;             // 0: the video size
  int32_t still_height = 0;
  bool snaps = false;  // stills are snapped by the source (StillTaken), not taken from the stream
  // Replaces the pattern's 8-bit value (blue 0, green 1, red 2) when set.
  uint8_t (*sample)(int32_t x, int32_t y, int c, uint32_t seq) = nullptr;
};

class ScriptedSource final : public Source {
 public:
  explicit ScriptedSource(const Script& script) : script_(script) {}
  ~ScriptedSource() override { Stop(); }

  // The pattern, top-down: an 8-bit value per pixel and channel (0 blue, 1 green,
  // 2 red) that changes with the frame's sequence number; 16-bit frames carry it
  // times 257, so their high byte is the same value.
  static uint8_t Sample8(int32_t x, int32_t y, int c, uint32_t seq) {
    return uint8_t(x * 7 + y * 13 + c * 50 + int32_t(seq) * 3);
  }
  static uint16_t RawSample(int32_t x, int32_t y, uint32_t seq, int32_t bits) {
    return uint16_t((uint32_t(x * 31 + y * 17) + seq) & ((1u << bits) - 1));
  }
  static SourceFrame Pattern(const Script& s, int32_t width, int32_t height, uint32_t seq) {
    SourceFrame f;
    f.form = s.form;
    f.width = width;
    f.height = height;
    const size_t bytes = s.form == PixelForm::kBgr48 ? 2 : 1;
    f.stride = size_t(width) * 3 * bytes;
    f.data.resize(f.stride * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) {
          const uint8_t v = s.sample != nullptr ? s.sample(x, y, c, seq) : Sample8(x, y, c, seq);
          uint8_t* p = f.data.data() + size_t(y) * f.stride + (size_t(x) * 3 + size_t(c)) * bytes;
          p[0] = v;
          if (bytes == 2) p[1] = v;  // v * 257
        }
      }
    }
    if (s.raw_bits > 0) {
      f.raw.fourcc = FourCc('G', 'B', 'R', 'G');
      f.raw.bits = s.raw_bits;
      const size_t rb = s.raw_bits > 8 ? 2 : 1;
      f.raw.data.resize(size_t(width) * size_t(height) * rb);
      for (int32_t i = 0; i < width * height; ++i) {
        const uint16_t v = RawSample(i % width, i / width, seq, s.raw_bits);
        f.raw.data[size_t(i) * rb] = uint8_t(v);
        if (rb == 2) f.raw.data[size_t(i) * rb + 1] = uint8_t(v >> 8);
      }
    }
    f.info.width = uint32_t(width);
    f.info.height = uint32_t(height);
    f.info.seq = seq;
    f.info.timestamp = uint64_t(seq) * 1000 + 7;
    f.info.flag = 0x3;
    return f;
  }

  // Test thread: queue `n` more frames; the source's thread delivers them.
  void Emit(int n) { Command(Kind::kFrames, n); }
  // Test thread: the source stops by itself (lost: the device went away).
  void End(bool lost) { Command(lost ? Kind::kLost : Kind::kEnd, 0); }
  // Test thread: the next frames come at this size (a format switch).
  void Resize(int32_t width, int32_t height) {
    std::lock_guard lock(mu_);
    width_ = width;
    height_ = height;
  }
  // Frames the engine accepted.
  int delivered() const { return delivered_.load(); }
  int stops() const { return stops_.load(); }

  int32_t Start(SourceSink& sink, const StartOptions& options) override {
    (void)options;
    if (script_.start_result < 0) return script_.start_result;
    {
      std::lock_guard lock(mu_);
      sink_ = &sink;
      stopping_ = false;
      if (width_ == 0) width_ = script_.width, height_ = script_.height;
    }
    thread_ = std::make_unique<win::Thread>();
    thread_->Start([this] { Run(); }, win::ThreadOptions().WithName("scripted"));
    return 0;
  }
  void Stop() override {
    {
      std::lock_guard lock(mu_);
      if (thread_ == nullptr) return;
      stopping_ = true;
      changed_.NotifyAll();
    }
    thread_->Join();
    thread_.reset();
    stops_.fetch_add(1);
  }
  VideoSize Video() const override { return {script_.width, script_.height}; }
  VideoSize Still() const override {
    if (script_.still_width > 0) return {script_.still_width, script_.still_height};
    return Video();
  }
  bool CanSnapStill() const override { return script_.snaps; }
  int32_t SnapStill(int32_t raw, int32_t type) override {
    (void)raw;
    if (!script_.snaps) return kENotImpl;
    Command(Kind::kStill, type);
    return 0;
  }

 private:
  enum class Kind { kFrames, kStill, kEnd, kLost };
  struct Order {
    Kind kind;
    int value;
  };

  void Command(Kind kind, int value) {
    std::lock_guard lock(mu_);
    orders_.push_back({kind, value});
    changed_.NotifyAll();
  }

  void Run() {
    uint32_t seq = 0;
    for (;;) {
      Order order{};
      int32_t width = 0, height = 0;
      SourceSink* sink = nullptr;
      {
        std::unique_lock lock(mu_);
        changed_.Wait(lock, [this] { return stopping_ || !orders_.empty(); });
        if (stopping_) return;
        order = orders_.front();
        if (order.kind == Kind::kFrames && order.value > 1) {
          --orders_.front().value;
        } else {
          orders_.pop_front();
        }
        width = width_;
        height = height_;
        sink = sink_;
      }
      switch (order.kind) {
        case Kind::kFrames:
          if (order.value <= 0) break;
          if (script_.interval_ms > 0) win::SleepMs(script_.interval_ms);
          if (sink->Deliver(Pattern(script_, width, height, ++seq))) delivered_.fetch_add(1);
          break;
        case Kind::kStill: {
          const VideoSize still = Still();
          sink->StillTaken(Pattern(script_, still.width, still.height, ++seq), order.value);
          break;
        }
        case Kind::kEnd:
        case Kind::kLost:
          sink->Ended(order.kind == Kind::kLost);
          return;
      }
    }
  }

  const Script script_;
  std::mutex mu_;
  win::ConditionVariable changed_;
  std::deque<Order> orders_;
  SourceSink* sink_ = nullptr;
  bool stopping_ = false;
  int32_t width_ = 0, height_ = 0;
  std::unique_ptr<win::Thread> thread_;
  std::atomic<int> delivered_{0};
  std::atomic<int> stops_{0};
};

}  // namespace vgrab::testing
