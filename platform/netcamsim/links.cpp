/*
 * Builds rtnetlink messages by hand, sends each on a socket of its own and turns the kernel's
 * answer into 0 or an errno. Names are looked up in the namespace of the calling thread, so work
 * on the camera side goes through CameraNamespace::Run, which moves the thread there and back.
 * VethPair joins these parts: it creates both ends, sets up the host end, then the camera end, and
 * waits for the carrier. Its destructor deletes the pair.
 */
#include "netcamsim/links.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/veth.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "netcamsim/private_network.h"

namespace netcamsim {
namespace {

// One rtnetlink request under construction: header, family body, attributes.
class Request {
 public:
  // The header's space is reserved first and its length is left to Send, since attributes are
  // still to come. NLM_F_ACK makes the kernel answer a success too, which gives Send a message to
  // read.
  Request(uint16_t type, uint16_t flags, const void* body, size_t body_size) {
    Append(nullptr, NLMSG_HDRLEN);
    Append(body, body_size);
    auto* h = header();
    h->nlmsg_type = type;
    h->nlmsg_flags = uint16_t(NLM_F_REQUEST | NLM_F_ACK | flags);
    h->nlmsg_seq = 1;
  }
  // rta_len holds the size without padding, while Append pads to a multiple of 4: a 6-byte
  // hardware address has length 10 and takes 12 bytes.
  void Attribute(uint16_t type, const void* data, size_t size) {
    rtattr a{};
    a.rta_type = type;
    a.rta_len = uint16_t(RTA_LENGTH(size));
    Append(&a, sizeof a);
    Append(data, size);
  }
  void Text(uint16_t type, const std::string& text) { Attribute(type, text.c_str(), text.size() + 1); }
  // Opens a nested attribute; Close ends it.
  size_t Open(uint16_t type) {
    // An index stays valid when later appends move the buffer; a pointer to the attribute would
    // not.
    const size_t at = bytes_.size();
    Attribute(type, nullptr, 0);
    return at;
  }
  void Close(size_t at) {
    // Counts from the attribute's own header to the present end, so everything appended since Open
    // lies inside it.
    reinterpret_cast<rtattr*>(bytes_.data() + at)->rta_len = uint16_t(bytes_.size() - at);
  }
  void Raw(const void* data, size_t size) { Append(data, size); }
  int Send() {
    header()->nlmsg_len = uint32_t(bytes_.size());
    const int s = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (s < 0) return errno;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    int error = 0;
    if (::sendto(s, bytes_.data(), bytes_.size(), 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) < 0) {
      error = errno;
    } else {
      alignas(nlmsghdr) char answer[4096];
      const ssize_t n = ::recv(s, answer, sizeof answer, 0);
      const auto* h = reinterpret_cast<const nlmsghdr*>(answer);
      if (n < 0) {
        error = errno;
      } else if (n >= ssize_t(NLMSG_HDRLEN + sizeof(nlmsgerr)) && h->nlmsg_type == NLMSG_ERROR) {
        // The kernel sends a negative errno, or 0 as the acknowledgement, so the negated value is
        // this method's result in both cases.
        error = -static_cast<const nlmsgerr*>(NLMSG_DATA(h))->error;
      }
    }
    ::close(s);
    return error;
  }

 private:
  nlmsghdr* header() { return reinterpret_cast<nlmsghdr*>(bytes_.data()); }
  void Append(const void* data, size_t size) {
    const size_t at = bytes_.size();
    bytes_.resize(at + NLMSG_ALIGN(size), 0);
    if (data != nullptr) std::memcpy(bytes_.data() + at, data, size);
  }
  std::vector<uint8_t> bytes_;
};

int IndexOf(const std::string& name, int& index) {
  index = int(if_nametoindex(name.c_str()));
  return index > 0 ? 0 : ENODEV;
}

int LinkRequest(const std::string& name, uint16_t type, uint16_t flags,
                const std::function<void(Request&, ifinfomsg&)>& fill) {
  ifinfomsg info{};
  info.ifi_family = AF_UNSPEC;
  if (const int e = IndexOf(name, info.ifi_index); e != 0) return e;
  Request r(type, flags, &info, sizeof info);
  fill(r, info);
  return r.Send();
}

// An unknown interface gives ENODEV and a malformed address EINVAL, both before anything is sent.
int AddressRequest(uint16_t type, uint16_t flags, const std::string& name,
                   const std::string& dotted, int prefix) {
  ifaddrmsg msg{};
  msg.ifa_family = AF_INET;
  msg.ifa_prefixlen = uint8_t(prefix);
  int index = 0;
  if (const int e = IndexOf(name, index); e != 0) return e;
  msg.ifa_index = uint32_t(index);
  in_addr address{};
  if (::inet_pton(AF_INET, dotted.c_str(), &address) != 1) return EINVAL;
  Request r(type, flags, &msg, sizeof msg);
  r.Attribute(IFA_LOCAL, &address, sizeof address);
  r.Attribute(IFA_ADDRESS, &address, sizeof address);
  return r.Send();
}

// Also false when the link does not exist or no socket can be made, so to WaitLinkRunning a
// missing link looks like one that is not up yet.
bool Running(const std::string& name) {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  ifreq req{};
  std::strncpy(req.ifr_name, name.c_str(), IFNAMSIZ - 1);
  const bool running = ::ioctl(s, SIOCGIFFLAGS, &req) == 0 &&
                       (req.ifr_flags & (IFF_UP | IFF_RUNNING)) == (IFF_UP | IFF_RUNNING);
  ::close(s);
  return running;
}

}  // namespace

int WaitLinkRunning(const std::string& name) {
  // The kernel reports the carrier of a new link a little later (its link watch):
  // wait for the link notices rather than for time.
  const int s = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (s < 0) return errno;
  sockaddr_nl groups{};
  groups.nl_family = AF_NETLINK;
  groups.nl_groups = RTMGRP_LINK;
  // Subscribing comes before the first look at the flags: a change between that look and the poll
  // then leaves a notice queued instead of being missed.
  int error = ::bind(s, reinterpret_cast<sockaddr*>(&groups), sizeof groups) == 0 ? 0 : errno;
  for (int notices = 0; error == 0 && !Running(name); ++notices) {
    pollfd p{s, POLLIN, 0};
    // A notice comes within the link watch's second; give up after a few silent ones.
    if (notices > 50 || ::poll(&p, 1, 2000) <= 0) {
      error = ETIMEDOUT;
      break;
    }
    // Empties the queue until the non-blocking recv fails, so a burst of notices costs one new
    // look at the flags. Notices about other links wake the loop as well, which is why their
    // number is capped.
    char drain[8192];
    while (::recv(s, drain, sizeof drain, 0) > 0) {
    }
  }
  ::close(s);
  return error;
}

// The handle to the home namespace is opened before unshare, as the thread needs it to get back.
// `fd_` then keeps the new namespace alive though no thread stays in it. The first errno is the
// one kept.
CameraNamespace::CameraNamespace() {
  const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (home < 0) {
    error_ = errno;
    return;
  }
  if (::unshare(CLONE_NEWNET) != 0) {
    error_ = errno;
  } else {
    fd_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) error_ = errno;
    if (::setns(home, CLONE_NEWNET) != 0 && error_ == 0) error_ = errno;
  }
  ::close(home);
  if (error_ == 0) error_ = Run([] { SetLinkUp("lo", true); });
}

CameraNamespace::~CameraNamespace() {
  if (fd_ >= 0) ::close(fd_);
}

// The result tells only of the moves between namespaces; what `fn` finds out must leave through
// its captures, as `inner` does in VethPair. `fn` does not run if the namespace cannot be entered.
int CameraNamespace::Run(const std::function<void()>& fn) const {
  if (fd_ < 0) return error_ ? error_ : EBADF;
  const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (home < 0) return errno;
  int error = 0;
  if (::setns(fd_, CLONE_NEWNET) != 0) {
    error = errno;
  } else {
    fn();
    if (::setns(home, CLONE_NEWNET) != 0) error = errno;
  }
  ::close(home);
  return error;
}

// The peer is described inside the veth data by a bare ifinfomsg and its own attributes. The
// namespace handle stands among those, so only the peer is placed in the other namespace. With
// NLM_F_EXCL a name already in use is an error.
int CreateVethPair(const std::string& name, const std::string& peer, int peer_namespace_fd,
                   const uint8_t* mac) {
  ifinfomsg info{};
  info.ifi_family = AF_UNSPEC;
  Request r(RTM_NEWLINK, NLM_F_CREATE | NLM_F_EXCL, &info, sizeof info);
  r.Text(IFLA_IFNAME, name);
  if (mac != nullptr) r.Attribute(IFLA_ADDRESS, mac, 6);
  const size_t link_info = r.Open(IFLA_LINKINFO);
  r.Text(IFLA_INFO_KIND, "veth");
  const size_t data = r.Open(IFLA_INFO_DATA);
  const size_t peer_info = r.Open(VETH_INFO_PEER);
  ifinfomsg peer_msg{};
  peer_msg.ifi_family = AF_UNSPEC;
  r.Raw(&peer_msg, sizeof peer_msg);
  r.Text(IFLA_IFNAME, peer);
  const uint32_t ns_fd = uint32_t(peer_namespace_fd);
  r.Attribute(IFLA_NET_NS_FD, &ns_fd, sizeof ns_fd);
  r.Close(peer_info);
  r.Close(data);
  r.Close(link_info);
  return r.Send();
}

int DeleteLink(const std::string& name) {
  return LinkRequest(name, RTM_DELLINK, 0, [](Request&, ifinfomsg&) {});
}

int SetLinkUp(const std::string& name, bool up) {
  ifinfomsg info{};
  info.ifi_family = AF_UNSPEC;
  if (const int e = IndexOf(name, info.ifi_index); e != 0) return e;
  // ifi_change is the mask of flags to change, so the link's other flags stay as they are. Both
  // fields must be set before Request copies the body.
  info.ifi_change = IFF_UP;
  info.ifi_flags = up ? IFF_UP : 0;
  Request r(RTM_NEWLINK, 0, &info, sizeof info);
  return r.Send();
}

int SetLinkMtu(const std::string& name, uint32_t mtu) {
  return LinkRequest(name, RTM_NEWLINK, 0,
                     [mtu](Request& r, ifinfomsg&) { r.Attribute(IFLA_MTU, &mtu, sizeof mtu); });
}

// With NLM_F_REPLACE, adding an address the link already has succeeds instead of giving EEXIST.
int AddAddress(const std::string& name, const std::string& dotted, int prefix) {
  return AddressRequest(RTM_NEWADDR, NLM_F_CREATE | NLM_F_REPLACE, name, dotted, prefix);
}

int DeleteAddress(const std::string& name, const std::string& dotted, int prefix) {
  return AddressRequest(RTM_DELADDR, 0, name, dotted, prefix);
}

// Keeps a reference to `cameras`, which must outlive the pair.
VethPair::VethPair(const CameraNamespace& cameras, Ends ends)
    : cameras_(cameras), ends_(std::move(ends)) {
  if ((error_ = cameras_.error()) != 0) return;
  if ((error_ = CreateVethPair(ends_.host, ends_.camera, cameras_.fd(), ends_.host_mac.data())) != 0) return;
  // Set as soon as the links exist, so the destructor removes them even if a later step fails.
  made_ = true;
  AddHarnessLink(ends_.host);
  // Keeps the first error only. The argument is evaluated before the call, so later steps still
  // run after a failure.
  auto step = [this](int e) {
    if (error_ == 0) error_ = e;
  };
  step(SetLinkMtu(ends_.host, ends_.mtu));
  step(AddAddress(ends_.host, ends_.host_address, ends_.prefix));
  step(SetLinkUp(ends_.host, true));
  int inner = 0;
  step(cameras_.Run([&] {
    auto inner_step = [&inner](int e) {
      if (inner == 0) inner = e;
    };
    inner_step(SetLinkMtu(ends_.camera, ends_.mtu));
    inner_step(AddAddress(ends_.camera, ends_.camera_address, ends_.prefix));
    inner_step(SetLinkUp(ends_.camera, true));
  }));
  step(inner);
  // Comes last because a veth end has no carrier until its peer is up as well.
  step(WaitLinkRunning(ends_.host));
}

VethPair::~VethPair() {
  if (!made_) return;
  DeleteLink(ends_.host);  // takes the peer with it
  RemoveHarnessLink(ends_.host);
}

}  // namespace netcamsim
