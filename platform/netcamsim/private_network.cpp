/*
 * Moves the process into a network namespace of its own and later checks that a caller is still in
 * one. EnterPrivateNetwork records the starting namespace, unshares, brings loopback up and keeps
 * the outcome in one shared state. CheckPrivateNetwork compares the calling thread's namespace
 * with that record and lists interfaces that are neither loopback nor registered. An empty string
 * means no complaint.
 */
#include "netcamsim/private_network.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>

namespace netcamsim {
namespace {

// `problem` starts out filled, so a check made before EnterPrivateNetwork already has its answer.
// The mutex guards `links` alone; the other fields are set by EnterPrivateNetwork, which has to
// run before other threads start.
struct State {
  bool tried = false;
  bool entered = false;
  std::string problem = "network tests need a private network namespace: EnterPrivateNetwork was not called";
  ino_t start_namespace = 0;
  std::mutex links_mutex;
  std::set<std::string> links;
};

State& state() {
  static State s;
  return s;
}

// Two handles with the same inode number refer to the same namespace; 0 means the path could not
// be read.
ino_t NamespaceOf(const char* path) {
  struct stat st{};
  return ::stat(path, &st) == 0 ? st.st_ino : 0;
}

bool WriteFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The text goes out in a single write because the kernel accepts an id map only once.
  const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  ::close(fd);
  return ok;
}

// As an unprivileged user: a user namespace with the caller's ids mapped onto
// themselves, which gives the capabilities a network namespace needs.
int UnshareAsUser() {
  // The ids are read before unshare: in the new user namespace they are unmapped and would read as
  // the overflow id.
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return errno;
  // The kernel lets an unprivileged process write gid_map only after setgroups has been denied.
  WriteFile("/proc/self/setgroups", "deny");
  // The parts are the id inside, the id outside and the count: user 1000 gives "1000 1000 1".
  const std::string uid_map = std::to_string(uid) + " " + std::to_string(uid) + " 1";
  const std::string gid_map = std::to_string(gid) + " " + std::to_string(gid) + " 1";
  if (!WriteFile("/proc/self/uid_map", uid_map) || !WriteFile("/proc/self/gid_map", gid_map)) {
    return errno ? errno : EPERM;
  }
  return 0;
}

int BringLoopbackUp() {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return errno;
  ifreq req{};
  std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
  int error = 0;
  if (::ioctl(s, SIOCGIFFLAGS, &req) != 0) {
    error = errno;
  } else {
    // A new namespace starts with loopback down. The flags were read first so that IFF_UP is added
    // to those already set.
    req.ifr_flags = short(req.ifr_flags | IFF_UP);
    if (::ioctl(s, SIOCSIFFLAGS, &req) != 0) error = errno;
  }
  ::close(s);
  return error;
}

}  // namespace

int ProcessThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  }
  return -1;
}

bool EnterPrivateNetwork() {
  State& s = state();
  // Only the first call tries; later ones return its outcome, so a failure is final for the
  // process.
  if (s.tried) return s.entered;
  s.tried = true;
  s.start_namespace = NamespaceOf("/proc/self/ns/net");
  int error = 0;
  if (::geteuid() == 0) {
    if (::unshare(CLONE_NEWNET) != 0) error = errno;
  } else {
    error = UnshareAsUser();
  }
  if (error == 0) error = BringLoopbackUp();
  if (error != 0) {
    s.problem = std::string("network tests need a private network namespace: run as root or "
                            "allow unprivileged user namespaces (unshare: ") +
                std::strerror(error) + ")";
    return false;
  }
  s.entered = true;
  s.problem.clear();
  return true;
}

bool InPrivateNetwork() { return state().entered; }

const std::string& PrivateNetworkProblem() { return state().problem; }

void AddHarnessLink(const std::string& name) {
  std::lock_guard lock(state().links_mutex);
  state().links.insert(name);
}

void RemoveHarnessLink(const std::string& name) {
  std::lock_guard lock(state().links_mutex);
  state().links.erase(name);
}

std::string CheckPrivateNetwork() {
  State& s = state();
  if (!s.entered) return s.problem;
  // Uses thread-self because namespaces belong to threads, and /proc/self would show the main
  // thread's.
  const ino_t now = NamespaceOf("/proc/thread-self/ns/net");
  if (now == 0 || now == s.start_namespace) {
    return "the calling thread runs in the network namespace the process started in";
  }
  ifaddrs* head = nullptr;
  if (::getifaddrs(&head) != 0) return std::string("getifaddrs: ") + std::strerror(errno);
  std::string foreign;
  {
    std::lock_guard lock(s.links_mutex);
    for (ifaddrs* i = head; i != nullptr; i = i->ifa_next) {
      const std::string name = i->ifa_name ? i->ifa_name : "";
      if (name != "lo" && s.links.count(name) == 0 && foreign.find(" " + name) == std::string::npos) {
        foreign += " " + name;
      }
    }
  }
  ::freeifaddrs(head);
  return foreign.empty() ? std::string() : "interfaces not made by the harness are listed:" + foreign;
}

}  // namespace netcamsim
