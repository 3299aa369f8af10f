// The private network namespace every network test program and benchmark runs in.
//
// The program's main calls EnterPrivateNetwork before anything else, while the
// process has one thread: as root it unshares the network namespace, otherwise a user
// namespace with it (one-line uid/gid maps); then it brings `lo` up. It never falls
// back to the host's namespace: where neither is permitted every network test skips
// with PrivateNetworkProblem(). CheckPrivateNetwork is the guard a test runs before
// the transport starts.
#pragma once

#include <string>

namespace netcamsim {

// Enters the namespace (once); false with the reason kept when it is not permitted.
bool EnterPrivateNetwork();
// True once the process runs in a namespace of its own.
bool InPrivateNetwork();
// The skip text when it does not (empty when it does).
const std::string& PrivateNetworkProblem();

// The guard: empty when the calling thread's namespace differs from the one the
// process started in and getifaddrs lists only `lo` and the harness's own links;
// else what is wrong.
std::string CheckPrivateNetwork();

// Links the harness made (veth ends), which the guard accepts.
void AddHarnessLink(const std::string& name);
void RemoveHarnessLink(const std::string& name);

// The number of threads /proc/self/status shows.
int ProcessThreadCount();

}  // namespace netcamsim

// Skips the test outside a private namespace, and fails it when the guard finds the
// host's network.
#define NETCAMSIM_REQUIRE_PRIVATE_NETWORK()                                   \
  do {                                                                        \
    if (!::netcamsim::InPrivateNetwork())                                     \
      GTEST_SKIP() << ::netcamsim::PrivateNetworkProblem();                   \
    const std::string netcamsim_guard_ = ::netcamsim::CheckPrivateNetwork();  \
    ASSERT_TRUE(netcamsim_guard_.empty()) << netcamsim_guard_;                \
  } while (0)
