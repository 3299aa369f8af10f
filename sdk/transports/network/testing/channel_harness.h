// The command channel's test bench: a connection without sockets whose datagrams go
// to a list the test reads, the manager loop's three calls made by the test on the
// virtual clock, callers on participant threads, and answers built as the camera
// builds them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "base/log/trace_log.h"
#include "network/datagram.h"
#include "network/gcam.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

namespace ostrel::testing {

using Bytes = std::vector<uint8_t>;

struct Sent {
  GChannel channel;
  Bytes bytes;
  uint32_t tick;
  uint8_t kind() const { return bytes[3]; }
  uint32_t seq() const { return LoadU32(&bytes[4]); }
  uint32_t para() const { return LoadU32(&bytes[8]); }
  uint32_t val0() const { return LoadU32(&bytes[12]); }
  uint32_t val1() const { return LoadU32(&bytes[16]); }
};

inline Bytes Answer(uint8_t kind, uint32_t seq, uint32_t para, const Bytes& data = {}, uint8_t session = 0) {
  Bytes d = {'X', 'W', session, kind};
  for (uint32_t v : {seq, para}) {
    for (int i = 0; i < 4; ++i) d.push_back(uint8_t(v >> (8 * i)));
  }
  d.insert(d.end(), data.begin(), data.end());
  return d;
}

inline Bytes Word(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// A caller on its own participant thread.
class Caller {
 public:
  explicit Caller(std::function<int32_t()> call) {
    auto place = win::ClockParticipant::Reserve();
    thread_ = std::thread([this, call = std::move(call), place = std::move(place)]() mutable {
      place.Bind();
      result_ = call();
      done_ = true;
    });
  }
  ~Caller() { Join(); }
  int32_t Join() {
    if (thread_.joinable()) {
      win::ForeignWaitScope foreign;
      thread_.join();
    }
    return result_;
  }
  bool done() const { return done_; }

 private:
  std::thread thread_;
  std::atomic<int32_t> result_{0};
  std::atomic<bool> done_{false};
};

class ChannelHarness : public ::testing::Test {
 protected:
  ChannelHarness() {
    saved_flag_ = g_private_flag.load();
    DiscoveryRecord r;
    r.sid = "cam1";
    cam_ = std::make_shared<GCam>(r, nullptr);
    cam_->SetSink([this](GChannel c, std::span<const uint8_t> d) {
      std::lock_guard lock(mutex_);
      sent_.push_back({c, Bytes(d.begin(), d.end()), win::TickCount()});
      return long(d.size());
    });
  }
  ~ChannelHarness() override { g_private_flag = saved_flag_; }

  // One pass of the manager's loop for this camera, then 1 ms of clock time; each new
  // datagram goes to the responder, whose answer (if any) is read back.
  void Pass() {
    cam_->next();
    for (const Sent& s : NewSent()) {
      if (responder_) {
        if (auto answer = responder_(s)) cam_->onread(*answer);
      }
    }
    cam_->timeout();
    win::SleepMs(1);
  }
  void RunFor(uint32_t ms) {
    const uint32_t end = win::TickCount() + ms;
    while (int32_t(win::TickCount() - end) < 0) Pass();
  }
  void RunUntil(const Caller& caller, uint32_t most_ms = 5000) {
    const uint32_t end = win::TickCount() + most_ms;
    while (!caller.done() && int32_t(win::TickCount() - end) < 0) Pass();
  }
  std::vector<Sent> NewSent() {
    std::lock_guard lock(mutex_);
    std::vector<Sent> fresh(sent_.begin() + long(seen_), sent_.end());
    seen_ = sent_.size();
    return fresh;
  }
  std::vector<Sent> AllSent(uint8_t kind) {
    std::lock_guard lock(mutex_);
    std::vector<Sent> out;
    for (const Sent& s : sent_)
      if (s.kind() == kind) out.push_back(s);
    return out;
  }
  std::shared_ptr<GCmd> Cmd(uint32_t para, uint32_t val0 = 0) {
    auto c = std::make_shared<GCmd>();
    c->para = para;
    c->SetValues(val0, 0);
    return c;
  }
  // Answers every command 'R' with its seq and `data`.
  static std::optional<Bytes> AnswerAll(const Sent& s) {
    if (s.kind() != 'P' && s.kind() != 'G') return std::nullopt;
    if (s.para() == gige::kParaHeartbeat) return std::nullopt;
    return Answer('R', s.seq(), s.para(), Word(0));
  }

  win::VirtualClockScope clock_;
  std::shared_ptr<GCam> cam_;
  std::function<std::optional<Bytes>(const Sent&)> responder_;
  std::mutex mutex_;
  std::vector<Sent> sent_;
  size_t seen_ = 0;
  uint32_t saved_flag_ = 0;
};

}  // namespace ostrel::testing
