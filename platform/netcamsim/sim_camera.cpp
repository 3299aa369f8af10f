#include "netcamsim/sim_camera.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <cstring>

#include "network/gige_protocol.h"

namespace netcamsim {
namespace {

namespace gige = ostrel::gige;

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t(b[at + i]) << (8 * i);
  return v;
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

SimCamera::SimCamera(uint32_t host_order_ip, DescriptionProfile profile)
    : ip_(host_order_ip),
      profile_(std::move(profile)),
      discovery_(INADDR_ANY, gige::kDiscoveryPort),
      control_(host_order_ip, profile_.control_port) {
  error_ = discovery_.error() ? discovery_.error() : control_.error();
  stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (error_ == 0 && stop_fd_ >= 0) thread_ = std::thread([this] { Run(); });
}

SimCamera::~SimCamera() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    (void)::write(stop_fd_, &one, sizeof one);
    thread_.join();
  }
  if (stop_fd_ >= 0) ::close(stop_fd_);
}

void SimCamera::SetName(const std::string& name) {
  std::lock_guard lock(mutex_);
  profile_.name.text = name;
}

std::vector<ReceivedDatagram> SimCamera::Received() {
  std::lock_guard lock(mutex_);
  return received_;
}

size_t SimCamera::DiscoveryRequests() {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& d : received_) n += d.bytes.size() >= 4 && d.bytes[3] == gige::kDiscovery;
  return n;
}

int32_t SimCamera::Parameter(uint32_t para) {
  std::lock_guard lock(mutex_);
  const auto it = store_.find(para);
  return it == store_.end() ? 0 : it->second;
}

void SimCamera::Run() {
  for (;;) {
    pollfd p[3] = {{stop_fd_, POLLIN, 0}, {discovery_.fd(), POLLIN, 0}, {control_.fd(), POLLIN, 0}};
    if (::poll(p, 3, -1) < 0 && errno != EINTR) return;
    if (p[0].revents) return;
    for (DatagramTap* tap : {&discovery_, &control_}) {
      while (auto d = tap->Receive(0)) Handle(*d);
    }
  }
}

size_t SimCamera::Storm(size_t count, uint32_t seed) {
  std::vector<sockaddr_in> peers;
  {
    std::lock_guard lock(mutex_);
    peers = peers_;
  }
  std::mt19937 random(seed);
  static constexpr uint8_t kKinds[] = {'B', 'R', 'r', 'E', 'N', 'O', 'C', 'A', 'Z'};
  size_t sent = 0;
  std::vector<uint8_t> d;
  for (size_t i = 0; i < count && !peers.empty(); ++i) {
    d.resize(random() % (gige::kMaxDatagram + 1));
    for (uint8_t& b : d) b = uint8_t(random());
    if (i % 3 == 0 && d.size() >= 4) {
      d[0] = gige::kMagic0;
      d[1] = gige::kMagic1;
      d[3] = kKinds[random() % std::size(kKinds)];
    }
    const sockaddr_in& to = peers[i % peers.size()];
    if (::sendto(control_.fd(), d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0) ++sent;
  }
  return sent;
}

void SimCamera::Handle(const ReceivedDatagram& d) {
  std::vector<uint8_t> answer;
  {
    std::lock_guard lock(mutex_);
    received_.push_back(d);
    const bool known = std::any_of(peers_.begin(), peers_.end(), [&d](const sockaddr_in& p) {
      return p.sin_addr.s_addr == d.from.sin_addr.s_addr && p.sin_port == d.from.sin_port;
    });
    if (!known) peers_.push_back(d.from);
    const auto& b = d.bytes;
    if (silent_ || b.size() < 4 || b[0] != gige::kMagic0 || b[1] != gige::kMagic1) return;
    switch (b[3]) {
      case gige::kDiscovery:
        answer = DiscoveryReply(profile_);
        break;
      case gige::kPut:
      case gige::kGet: {
        if (b.size() < 12) return;
        const uint32_t seq = Get32(b, 4);
        const uint32_t para = Get32(b, 8);
        if (para == gige::kParaHeartbeat) return;  // not answered
        answer = {gige::kMagic0, gige::kMagic1, b[2], gige::kAnswer};
        Put32(answer, seq);
        Put32(answer, para);
        if (b[3] == gige::kPut) {
          if (b.size() >= 16) store_[para] = int32_t(Get32(b, 12));
          Put32(answer, 0);
        } else {
          Put32(answer, uint32_t(store_[para]));
        }
        break;
      }
      default:
        return;
    }
  }
  ::sendto(control_.fd(), answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&d.from),
           sizeof d.from);
}

}  // namespace netcamsim
