// A simulated network camera, the camera's side of the protocol: it answers
// discovery broadcasts with its self-description, puts and gets from a parameter
// store, grants and ends one session at a time, takes identity writes addressed to
// its MAC, and records every datagram it receives. Each camera runs one thread that
// polls three sockets: the discovery port and the control port on any address
// (shared by every camera through SO_REUSEADDR, so each sees every broadcast), and
// its own address and control port, from which it answers.
//
// Its flash, EEPROM, firmware image and FPGA reload are SimStorage's. A session whose
// opener has sent nothing for kSessionExpiryMs (its heartbeats stopped: the host went
// away without closing) gives way to the next open.
//
// Commands that come by broadcast name their camera by the session byte alone: a
// camera takes those of its own session and answers them to the address that opened
// it; commands to its own address it answers to their sender.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netcamsim/camera_profile.h"
#include "netcamsim/datagram_tap.h"
#include "netcamsim/sim_storage.h"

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
  // Hears only datagrams from `host_order_ip` (0: from anyone): a camera a program
  // simulates on loopback shares the discovery and control ports with every other
  // program's, and must not answer their hosts.
  void AcceptOnlyFrom(uint32_t host_order_ip) { only_from_ = host_order_ip; }
  // Answers every open 'B' (busy).
  void SetBusy(bool busy) { busy_ = busy; }
  // Clock milliseconds of silence after an identity write (the camera restarts
  // under its new identity).
  void SetRestartMs(uint32_t ms) { restart_ms_ = ms; }
  // The current session byte (0: none).
  uint8_t session() const { return session_; }
  // Sends event `code` with the next event seq to every host socket it has heard
  // from: 'E', session, seq, code, then `data`.
  void SendEvent(uint32_t code, const std::vector<uint8_t>& data = {});
  std::array<uint8_t, 6> mac();

  // Sends `count` datagrams of 0 to 1500 seeded random bytes (a third of them
  // beginning 'X', 'W' with a random kind, so they pass the header test) from its
  // control socket to every host socket it has heard from. Answers the number sent.
  size_t Storm(size_t count, uint32_t seed);

  // Every datagram received, in order.
  std::vector<ReceivedDatagram> Received();
  size_t DiscoveryRequests();
  // The store's value of a parameter (0 when never put).
  int32_t Parameter(uint32_t para);

  static constexpr uint32_t kSessionExpiryMs = 6000;
  void SetStorageFaults(const StorageFaults& faults);
  StorageTrace StorageSeen();
  // A flash zone's bytes (255 or 3: the plain flash), the "enum" image, the EEPROM.
  std::vector<uint8_t> FlashZone(uint32_t zone);
  std::vector<uint8_t> FirmwareImage();
  std::vector<uint8_t> Eeprom();

 private:
  void Run();
  void Handle(const ReceivedDatagram& d, bool broadcast);
  // An identity write addressed to this camera: applied (new MAC or address) and
  // answered; false when it names another camera. Caller holds mutex_.
  bool Identity(const std::vector<uint8_t>& b, std::vector<uint8_t>& answer);
  void Send(const std::vector<uint8_t>& datagram, const sockaddr_in& to);

  std::atomic<uint32_t> ip_;
  DescriptionProfile profile_;  // under mutex_
  DatagramTap discovery_;
  DatagramTap broadcast_;                  // the control port on any address
  std::unique_ptr<DatagramTap> control_;   // its own address; the camera thread replaces it
  int error_ = 0;
  int stop_fd_ = -1;
  std::atomic<bool> silent_{false};
  std::atomic<bool> busy_{false};
  std::atomic<uint32_t> only_from_{0};
  std::atomic<uint32_t> restart_ms_{3500};
  uint32_t silent_until_ = 0;  // under mutex_: the tick an identity restart ends
  bool quiet_ = false;         // under mutex_: restarting
  std::atomic<uint8_t> session_{0};
  sockaddr_in owner_{};  // under mutex_: the session's opener
  uint32_t owner_heard_ = 0;  // under mutex_: the tick of the session's last datagram
  uint32_t event_seq_ = 0;  // under mutex_

  std::mutex mutex_;
  std::vector<ReceivedDatagram> received_;
  std::map<uint32_t, int32_t> store_;
  SimStorage storage_;  // under mutex_
  std::vector<sockaddr_in> peers_;  // host sockets heard from, under mutex_
  std::thread thread_;
};

}  // namespace netcamsim
