/*
 * Runs one thread that turns rtnetlink notices and a named semaphore into callbacks until an
 * eventfd tells it to end. The constructor opens the eventfd and the netlink socket before
 * starting the thread; the destructor signals, joins, and only then closes them. A callback must
 * not destroy the watcher, as the thread would be joining itself.
 */
#include "network/adapter_watch.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <semaphore.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/log/trace_log.h"
#include "network/gige_socket.h"
#include "win/clock.h"

namespace ostrel {
namespace {

// The stop object is taken at least this often (clock milliseconds).
constexpr uint32_t kStopPollMs = 100;

int OpenNetlink() {
  const int s = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (s < 0) return -1;
  sockaddr_nl a{};
  a.nl_family = AF_NETLINK;
  // IPv6 address changes are left out; adapter entries use IPv4 only.
  a.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_LINK;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

// Every user of the library on the machine shares it: 0666 whatever the umask.
sem_t* OpenStopObject() {
  const std::string name = StopObjectName();
  const mode_t mask = ::umask(0);
  // The count of 0 applies only when the object is created here; an existing one keeps its count.
  sem_t* s = ::sem_open(name.c_str(), O_CREAT, 0666, 0);
  ::umask(mask);
  if (s == SEM_FAILED) {
    OSTREL_TRACE_ERROR("%s: %s, errno = %u", "notifyloop", name.c_str(), unsigned(errno));
    return nullptr;
  }
  return s;
}

}  // namespace

size_t CountNetlinkNotices(const uint8_t* data, size_t length) {
  size_t count = 0;
  size_t at = 0;
  // `at` never passes `length`, so the unsigned difference cannot wrap.
  while (length - at >= sizeof(nlmsghdr)) {
    nlmsghdr h;
    std::memcpy(&h, data + at, sizeof h);
    // A length of 0 would otherwise keep the walk on the same message for ever.
    if (h.nlmsg_len < sizeof(nlmsghdr) || h.nlmsg_len > length - at) break;
    switch (h.nlmsg_type) {
      case RTM_NEWADDR:
      case RTM_DELADDR:
      case RTM_NEWLINK:
      case RTM_DELLINK:
        ++count;
        break;
      default:
        break;
    }
    const size_t step = NLMSG_ALIGN(h.nlmsg_len);
    // The last message may lack its padding: with 18 bytes left, a message of 18 is counted, but
    // its step of 20 ends the walk.
    if (step > length - at) break;
    at += step;
  }
  return count;
}

std::string StopObjectName() {
  // An empty variable counts as unset.
  const char* name = std::getenv("OSTREL_GIGE_STOP_NAME");
  return name != nullptr && name[0] != '\0' ? name : "/{8232453D-D49D-4B87-92E3-68FF4A8487E9}";
}

AdapterWatcher::AdapterWatcher(std::function<void()> on_change, std::function<void()> on_stop)
    : on_change_(std::move(on_change)), on_stop_(std::move(on_stop)) {
  stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  netlink_ = OpenNetlink();
  thread_ = std::thread([this] { notifyloop(); });
}

AdapterWatcher::~AdapterWatcher() {
  const uint64_t one = 1;
  if (stop_ >= 0) (void)::write(stop_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  if (stop_ >= 0) ::close(stop_);
  sockclose(netlink_);
}

void AdapterWatcher::notifyloop() {
  OSTREL_TRACE("%s: <--", "notifyloop");
  const int netlink = netlink_;
  if (netlink < 0 || stop_ < 0) {
    OSTREL_TRACE_ERROR("%s: no change notices", "notifyloop");
    OSTREL_TRACE("%s: -->", "notifyloop");
    return;
  }
  sem_t* machine_stop = OpenStopObject();
  // Large enough for a burst of notices; what does not fit is read next round.
  alignas(nlmsghdr) uint8_t buffer[16384];
  for (;;) {
    pollfd p[2] = {{stop_, POLLIN, 0}, {netlink, POLLIN, 0}};
    const int ready = ::poll(p, 2, PollWaitMs(kStopPollMs));
    // The pause keeps a lasting poll error from spinning the loop.
    if (ready < 0 && errno != EINTR) win::SleepMs(15);
    // Tested before the notices, so none are handled once the stop is seen.
    if (p[0].revents & POLLIN) break;
    if (p[1].revents & POLLIN) {
      for (;;) {
        const ssize_t n = ::recv(netlink, buffer, sizeof buffer, MSG_DONTWAIT);
        // Notices were lost: one change makes the manager compare afresh.
        if (n < 0 && errno == ENOBUFS) on_change_();
        // Nothing left to read, or an error: back to poll.
        if (n <= 0) break;
        for (size_t i = CountNetlinkNotices(buffer, size_t(n)); i > 0; --i) on_change_();
      }
    }
    // A semaphore cannot be polled, so the time-out above brings the loop here. One count is taken
    // per round; three signals need three rounds.
    if (machine_stop != nullptr && ::sem_trywait(machine_stop) == 0) on_stop_();
  }
  // Drops this handle only; the name stays for other processes.
  if (machine_stop != nullptr) ::sem_close(machine_stop);
  OSTREL_TRACE("%s: -->", "notifyloop");
}

}  // namespace ostrel
