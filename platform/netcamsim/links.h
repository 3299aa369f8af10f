// The harness's links inside the private namespace, made over rtnetlink (no outside
// tool): a second namespace for the camera side, veth pairs between the two, their
// addresses, MTU and link state. Every call answers 0 or an errno value.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace netcamsim {

// A network namespace of its own for simulated cameras, made without a thread: the
// caller's thread unshares, keeps the new namespace's handle and goes back.
class CameraNamespace {
 public:
  CameraNamespace();
  ~CameraNamespace();
  CameraNamespace(const CameraNamespace&) = delete;
  CameraNamespace& operator=(const CameraNamespace&) = delete;

  // 0 when the namespace exists, else the errno that refused it.
  int error() const { return error_; }
  int fd() const { return fd_; }
  // Runs `fn` on the calling thread inside the namespace (sockets made there keep it).
  int Run(const std::function<void()>& fn) const;

 private:
  int fd_ = -1;
  int error_ = 0;
};

// Link operations in the calling thread's namespace.
// `mac` (6 bytes, may be null) is the host end's hardware address.
int CreateVethPair(const std::string& name, const std::string& peer, int peer_namespace_fd,
                   const uint8_t* mac = nullptr);
int DeleteLink(const std::string& name);
int SetLinkUp(const std::string& name, bool up);
int SetLinkMtu(const std::string& name, uint32_t mtu);
int AddAddress(const std::string& name, const std::string& dotted, int prefix);
int DeleteAddress(const std::string& name, const std::string& dotted, int prefix);
// Returns once `name` is up and running (the kernel sets the carrier of a new link a
// moment later); ETIMEDOUT when no link notice comes for two seconds.
int WaitLinkRunning(const std::string& name);

// One veth pair: `host` end in the caller's namespace, `camera` end in `cameras`,
// each with its address and up, MTU as asked. Removed at destruction.
class VethPair {
 public:
  struct Ends {
    std::string host = "nc0";
    std::string camera = "nc0c";
    std::string host_address = "169.254.77.1";
    std::string camera_address = "169.254.77.2";
    int prefix = 24;
    uint32_t mtu = 1500;
    std::array<uint8_t, 6> host_mac = {0x02, 0x4E, 0x43, 0x00, 0x00, 0x01};
  };
  VethPair(const CameraNamespace& cameras, Ends ends);
  ~VethPair();
  VethPair(const VethPair&) = delete;
  VethPair& operator=(const VethPair&) = delete;

  // 0 when the pair stands, else the errno of the step that failed.
  int error() const { return error_; }
  const Ends& ends() const { return ends_; }

 private:
  const CameraNamespace& cameras_;
  Ends ends_;
  int error_ = 0;
  bool made_ = false;
};

}  // namespace netcamsim
