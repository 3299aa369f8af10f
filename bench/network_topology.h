// Where a network benchmark's simulated camera sits: on loopback (127.0.0.2) or across
// a veth pair of the given MTU in a camera namespace of its own (169.254.77.2), the
// host end at 127.0.0.1 or 169.254.77.1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "netcamsim/links.h"

namespace netbench {

class Topology {
 public:
  explicit Topology(bool veth, uint32_t mtu = 1500) : veth_(veth) {
    if (!veth_) return;
    cameras_ = std::make_unique<netcamsim::CameraNamespace>();
    if (cameras_->error() != 0) {
      problem_ = "no second namespace";
      return;
    }
    netcamsim::VethPair::Ends ends;
    ends.mtu = mtu;
    pair_ = std::make_unique<netcamsim::VethPair>(*cameras_, ends);
    if (pair_->error() != 0) problem_ = "no veth pair";
  }
  ~Topology() {
    pair_.reset();
    cameras_.reset();
  }
  Topology(const Topology&) = delete;
  Topology& operator=(const Topology&) = delete;

  bool veth() const { return veth_; }
  const char* problem() const { return problem_; }
  uint32_t host() const { return veth_ ? 0xA9FE4D01u : 0x7F000001u; }
  uint32_t camera() const { return veth_ ? 0xA9FE4D02u : 0x7F000002u; }
  // Runs `fn` where the camera lives (threads it starts stay there).
  void AtCamera(const std::function<void()>& fn) const {
    if (veth_) {
      cameras_->Run(fn);
    } else {
      fn();
    }
  }

 private:
  bool veth_;
  const char* problem_ = nullptr;
  std::unique_ptr<netcamsim::CameraNamespace> cameras_;
  std::unique_ptr<netcamsim::VethPair> pair_;
};

}  // namespace netbench
