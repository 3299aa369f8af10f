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
#include "win/clock.h"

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
      broadcast_(INADDR_ANY, profile_.control_port),
      control_(std::make_unique<DatagramTap>(host_order_ip, profile_.control_port)),
      storage_(profile_) {
  for (const DatagramTap* tap : {&discovery_, &broadcast_, control_.get()}) {
    if (error_ == 0) error_ = tap->error();
  }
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

std::array<uint8_t, 6> SimCamera::mac() {
  std::lock_guard lock(mutex_);
  return profile_.mac;
}

void SimCamera::Send(const std::vector<uint8_t>& datagram, const sockaddr_in& to) {
  ::sendto(control_->fd(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
           sizeof to);
}

void SimCamera::SendEvent(uint32_t code, const std::vector<uint8_t>& data) {
  std::lock_guard lock(mutex_);
  std::vector<uint8_t> d = {gige::kMagic0, gige::kMagic1, session_.load(), gige::kEvent};
  Put32(d, ++event_seq_);
  Put32(d, code);
  d.insert(d.end(), data.begin(), data.end());
  for (const sockaddr_in& to : peers_) Send(d, to);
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

void SimCamera::SetStorageFaults(const StorageFaults& faults) {
  std::lock_guard lock(mutex_);
  storage_.SetFaults(faults);
}

StorageTrace SimCamera::StorageSeen() {
  std::lock_guard lock(mutex_);
  return storage_.trace();
}

std::vector<uint8_t> SimCamera::FlashZone(uint32_t zone) {
  std::lock_guard lock(mutex_);
  return storage_.Zone(zone);
}

std::vector<uint8_t> SimCamera::FirmwareImage() {
  std::lock_guard lock(mutex_);
  return storage_.Image();
}

std::vector<uint8_t> SimCamera::Eeprom() {
  std::lock_guard lock(mutex_);
  return storage_.Eeprom();
}

void SimCamera::Run() {
  for (;;) {
    pollfd p[4] = {{stop_fd_, POLLIN, 0},
                   {discovery_.fd(), POLLIN, 0},
                   {broadcast_.fd(), POLLIN, 0},
                   {control_->fd(), POLLIN, 0}};
    // The camera thread itself replaces its control socket: the set is built anew each round.
    if (::poll(p, 4, -1) < 0 && errno != EINTR) return;
    if (p[0].revents) return;
    while (auto d = discovery_.Receive(0)) Handle(*d, true);
    while (auto d = broadcast_.Receive(0)) Handle(*d, true);
    while (auto d = control_->Receive(0)) Handle(*d, false);
  }
}

size_t SimCamera::Storm(size_t count, uint32_t seed) {
  std::vector<sockaddr_in> peers;
  int fd = -1;
  {
    std::lock_guard lock(mutex_);
    peers = peers_;
    fd = control_->fd();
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
    if (::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0) ++sent;
  }
  return sent;
}

bool SimCamera::Identity(const std::vector<uint8_t>& b, std::vector<uint8_t>& answer) {
  const uint32_t para = Get32(b, 8);
  const size_t mac_at = para == gige::kParaMac ? 18 : 16;
  if (b.size() < mac_at + 6 || !std::equal(profile_.mac.begin(), profile_.mac.end(), b.begin() + long(mac_at))) {
    return false;
  }
  answer = {gige::kMagic0, gige::kMagic1, 0, gige::kAnswer};
  Put32(answer, Get32(b, 4));
  Put32(answer, para);
  if (para == gige::kParaMac) {
    std::copy_n(b.begin() + 12, 6, profile_.mac.begin());
  } else {
    if (b.size() < 27) return false;
    ip_ = uint32_t(b[12]) << 24 | uint32_t(b[13]) << 16 | uint32_t(b[14]) << 8 | b[15];
    std::copy_n(b.begin() + 22, 4, profile_.further2.begin());
    profile_.ip_config = b[26];
  }
  return true;
}

void SimCamera::Handle(const ReceivedDatagram& d, bool broadcast) {
  const uint32_t only = only_from_.load();
  if (only != 0 && d.from.sin_addr.s_addr != htonl(only)) return;
  std::vector<uint8_t> answer;
  sockaddr_in to = d.from;
  bool rebind = false;
  {
    std::lock_guard lock(mutex_);
    received_.push_back(d);
    const bool known = std::any_of(peers_.begin(), peers_.end(), [&d](const sockaddr_in& p) {
      return p.sin_addr.s_addr == d.from.sin_addr.s_addr && p.sin_port == d.from.sin_port;
    });
    // A session's broadcasts come from the host's broadcast socket, which takes no
    // datagram back: not a peer.
    const bool from_broadcast_socket = broadcast && d.bytes.size() >= 3 && d.bytes[2] != 0;
    if (!known && !from_broadcast_socket) peers_.push_back(d.from);
    const auto& b = d.bytes;
    if (quiet_ && int32_t(silent_until_ - win::TickCount()) > 0) return;
    quiet_ = false;
    if (silent_) return;
    if (b.size() < 4 || b[0] != gige::kMagic0 || b[1] != gige::kMagic1) return;
    const uint8_t session = b[2];
    const bool own_session = session != 0 && session == session_;
    if (own_session) owner_heard_ = win::TickCount();
    // By broadcast: discovery, the identity commands (session 0, addressed by MAC) and
    // this camera's own session.
    if (broadcast && b[3] != gige::kDiscovery && !(b[3] == gige::kPut && session == 0) && !own_session) return;
    if (own_session && broadcast) to = owner_;
    switch (b[3]) {
      case gige::kDiscovery:
        answer = DiscoveryReply(profile_);
        break;
      case gige::kOpen:
        answer = {gige::kMagic0, gige::kMagic1, session, gige::kOpen, 0};
        if (busy_ || (session_ != 0 && session_ != session &&
                      win::TickCount() - owner_heard_ <= kSessionExpiryMs)) {
          answer[4] = 'B';
        } else {
          session_ = session;
          owner_ = d.from;
          owner_heard_ = win::TickCount();
          event_seq_ = 0;
        }
        break;
      case gige::kClose:
        if (!own_session) return;
        answer = {gige::kMagic0, gige::kMagic1, session, gige::kClose, 0};
        to = owner_;
        session_ = 0;
        break;
      case gige::kPut:
      case gige::kGet: {
        if (b.size() < 12) return;
        const uint32_t seq = Get32(b, 4);
        const uint32_t para = Get32(b, 8);
        if (para == gige::kParaHeartbeat) return;  // not answered
        if (b[3] == gige::kPut && session == 0 && (para == gige::kParaMac || para == gige::kParaIpConfig)) {
          // The identity commands come by broadcast to the discovery port.
          if (!broadcast || !Identity(b, answer)) return;
          rebind = true;
          break;
        }
        // A broadcast command without session names no camera.
        if (broadcast && !own_session) return;
        if (storage_.Handle(b, answer)) {
          // A camera lost mid-command answers nothing from then on.
          if (storage_.TakeLost()) silent_ = true;
          if (answer.empty()) return;
          break;
        }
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
  Send(answer, to);
  if (rebind) {
    // The camera restarts under its new identity: silent a while, then at its
    // (possibly new) address.
    auto tap = std::make_unique<DatagramTap>(ip_.load(), profile_.control_port);
    std::lock_guard lock(mutex_);
    if (tap->error() == 0) control_ = std::move(tap);
    session_ = 0;
    silent_until_ = win::TickCount() + restart_ms_;
    quiet_ = true;
  }
}

}  // namespace netcamsim
