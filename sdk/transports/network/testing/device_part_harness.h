// The network camera's device part on the command channel's test bench: a part over
// a connection without sockets, with a description tests adjust before it is built,
// its commands answered as the camera answers them.
#pragma once

#include <memory>
#include <vector>

#include "base/config/implcfg.h"
#include "network/gimpl.h"
#include "network/model_from_description.h"
#include "network/testing/channel_harness.h"

namespace ostrel::testing {

inline DiscoveryRecord Description() {
  DiscoveryRecord r;
  r.sid = "cam1";
  r.sn = "SN42";
  r.model = "NC-T";
  r.flag = 1ULL << 45;
  r.extrabytes = 16;
  r.tsclock = 10.0;
  r.res = {{.width = 64, .height = 16, .timing_values = {}, .bytes = {}},
           {.width = 32, .height = 8, .timing_values = {}, .bytes = {}}};
  r.frameinfo = {{0, 4}, {1, 16}};
  r.wbgain = {300, 256, 400};
  return r;
}

// The part with its start and stop reachable, as ImplG reaches them.
class Part final : public GImpl {
 public:
  using GImpl::GImpl;
  using GImpl::SensorStart;
  using GImpl::SensorStop;
};

class DevicePart : public ChannelHarness {
 protected:
  explicit DevicePart(DiscoveryRecord description = Description()) { Build(std::move(description)); }
  ~DevicePart() override {
    part_.reset();
    cam_->SetSession(0);
  }
  // A new connection and part over `description`; `model_flags` replace the model
  // record's flag word when given.
  void Build(DiscoveryRecord description, std::optional<uint64_t> model_flags = std::nullopt) {
    part_.reset();
    description_ = std::move(description);
    cam_ = std::make_shared<GCam>(description_, nullptr);
    cam_->SetSink([this](GChannel c, std::span<const uint8_t> d) {
      std::lock_guard lock(mutex_);
      sent_.push_back({c, Bytes(d.begin(), d.end()), win::TickCount()});
      return long(d.size());
    });
    cam_->SetSession(3);
    responder_ = [this](const Sent& s) -> std::optional<Bytes> {
      if (s.kind() != 'P' && s.kind() != 'G') return std::nullopt;
      if (s.para() == gige::kParaHeartbeat) return std::nullopt;
      if (s.kind() == 'G') return Answer('R', s.seq(), s.para(), get_answer_);
      // 'r' carries the camera's result.
      return Answer('r', s.seq(), s.para(), Word(uint32_t(put_answer_)));
    };
    model_ = DescribedModelRecord(cam_->record(), restab_);
    if (model_flags) model_.info.flag = *model_flags;
    config_ = std::make_unique<Implcfg>("NC-T", "");
    part_ = std::make_unique<Part>(cam_, &cam_->record(), &model_, config_.get());
  }
  int32_t Run(std::function<int32_t()> call) {
    Caller caller(std::move(call));
    RunUntil(caller);
    return caller.Join();
  }
  // The commands of `kind` sent (heartbeats aside), in order, from the `from`th on.
  std::vector<Sent> Commands(uint8_t kind, size_t from = 0) {
    std::vector<Sent> out;
    for (const Sent& s : AllSent(kind))
      if (s.para() != gige::kParaHeartbeat) out.push_back(s);
    out.erase(out.begin(), out.begin() + long(std::min(from, out.size())));
    return out;
  }
  std::vector<Sent> PutsSent(size_t from = 0) { return Commands('P', from); }
  std::vector<uint32_t> Puts(size_t from = 0) {
    std::vector<uint32_t> out;
    for (const Sent& s : PutsSent(from)) out.push_back(s.para());
    return out;
  }

  DiscoveryRecord description_;
  ResolutionEntry restab_[kMaxResolutions] = {};
  ModelRecord model_;
  std::unique_ptr<Implcfg> config_;
  std::unique_ptr<Part> part_;
  Bytes get_answer_ = Word(0);
  int32_t put_answer_ = 0;
};

}  // namespace ostrel::testing
