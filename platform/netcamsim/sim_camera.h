// A simulated network camera, the camera's side of the protocol: it answers
// discovery broadcasts with its self-description, puts and gets from a parameter
// store, and records every datagram it receives. Each camera runs one thread that
// polls its two sockets: the discovery port (shared by every camera through
// SO_REUSEADDR, so each sees every broadcast) and its own address and control port,
// from which it answers.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netcamsim/camera_profile.h"
#include "netcamsim/datagram_tap.h"

namespace netcamsim {

class SimCamera {
 public:
  // The camera at `host_order_ip` (e.g. 127.0.0.2) with `profile`.
  SimCamera(uint32_t host_order_ip, DescriptionProfile profile);
  ~SimCamera();
  SimCamera(const SimCamera&) = delete;
  SimCamera& operator=(const SimCamera&) = delete;

  int error() const { return error_; }  // errno of a failed set-up
  uint32_t ip() const { return ip_; }  // host order
  // Stops answering anything (the camera falls silent); true again answers.
  void SetSilent(bool silent) { silent_ = silent; }
  // Changes the user name its next discovery replies carry.
  void SetName(const std::string& name);

  // Sends `count` datagrams of 0 to 1500 seeded random bytes (a third of them
  // beginning 'X', 'W' with a random kind, so they pass the header test) from its
  // control socket to every host socket it has heard from. Answers the number sent.
  size_t Storm(size_t count, uint32_t seed);

  // Every datagram received, in order.
  std::vector<ReceivedDatagram> Received();
  size_t DiscoveryRequests();
  // The store's value of a parameter (0 when never put).
  int32_t Parameter(uint32_t para);

 private:
  void Run();
  void Handle(const ReceivedDatagram& d);

  uint32_t ip_;
  DescriptionProfile profile_;  // under mutex_
  DatagramTap discovery_;
  DatagramTap control_;
  int error_ = 0;
  int stop_fd_ = -1;
  std::atomic<bool> silent_{false};
  std::mutex mutex_;
  std::vector<ReceivedDatagram> received_;
  std::map<uint32_t, int32_t> store_;
  std::vector<sockaddr_in> peers_;  // host sockets heard from, under mutex_
  std::thread thread_;
};

}  // namespace netcamsim
