/*
 * Tests the network harness against the real kernel: the process has left the starting namespace,
 * the guard reports unregistered links, and a veth pair comes and goes with its object. Where the
 * kernel or its permissions refuse a second namespace or veth links, the tests that need them skip
 * instead of failing.
 */
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>

#include <string>

#include "netcamsim/links.h"
#include "netcamsim/private_network.h"

namespace netcamsim {
namespace {

ino_t InodeOf(const char* path) {
  struct stat st{};
  return ::stat(path, &st) == 0 ? st.st_ino : 0;
}

// Gives 0 for an interface that is not listed, the same as for one with no flags set.
unsigned FlagsOf(const char* name) {
  unsigned flags = 0;
  ifaddrs* head = nullptr;
  if (::getifaddrs(&head) != 0) return 0;
  for (ifaddrs* i = head; i != nullptr; i = i->ifa_next) {
    if (std::string(i->ifa_name) == name) flags = i->ifa_flags;
  }
  ::freeifaddrs(head);
  return flags;
}

TEST(PrivateNetwork, RunsInItsOwnNamespaceWithLoopbackUpAndNothingForeign) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  // PID 1 keeps the machine's namespace (or the container's): never ours.
  const ino_t outside = InodeOf("/proc/1/ns/net");
  // Another user's process may be unreadable, which gives inode 0; the comparison is then left
  // out.
  if (outside != 0) {
    EXPECT_NE(InodeOf("/proc/self/ns/net"), outside);
  }
  EXPECT_NE(FlagsOf("lo") & IFF_UP, 0u);
  EXPECT_EQ(CheckPrivateNetwork(), "");
}

TEST(PrivateNetwork, TheGuardNamesALinkTheHarnessDidNotRegister) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  CameraNamespace cameras;
  if (cameras.error() != 0) GTEST_SKIP() << "no second namespace: " << cameras.error();
  const int made = CreateVethPair("stray0", "stray0c", cameras.fd());
  if (made != 0) GTEST_SKIP() << "the kernel offers no veth links (errno " << made << ")";
  // The link is checked before it is registered, so this shows that the guard reports it and the
  // next check that registration is what silences it.
  EXPECT_NE(CheckPrivateNetwork().find("stray0"), std::string::npos);
  AddHarnessLink("stray0");
  EXPECT_EQ(CheckPrivateNetwork(), "");
  RemoveHarnessLink("stray0");
  EXPECT_EQ(DeleteLink("stray0"), 0);
  EXPECT_EQ(CheckPrivateNetwork(), "");
}

TEST(PrivateNetwork, AVethPairStandsWithItsAddressesAndGoesAtTheEnd) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  CameraNamespace cameras;
  if (cameras.error() != 0) GTEST_SKIP() << "no second namespace: " << cameras.error();
  {
    VethPair pair(cameras, {});
    if (pair.error() == EOPNOTSUPP) GTEST_SKIP() << "the kernel offers no veth links";
    ASSERT_EQ(pair.error(), 0);
    EXPECT_NE(if_nametoindex("nc0"), 0u);
    EXPECT_EQ(FlagsOf("nc0") & (IFF_UP | IFF_RUNNING), unsigned(IFF_UP | IFF_RUNNING));
    EXPECT_EQ(CheckPrivateNetwork(), "");
    // The camera end lives only in the camera namespace.
    unsigned inner = 0;
    EXPECT_EQ(cameras.Run([&] { inner = if_nametoindex("nc0c"); }), 0);
    EXPECT_NE(inner, 0u);
    EXPECT_EQ(if_nametoindex("nc0c"), 0u);
  }
  // The inner scope has ended, so the destructor has already deleted the link.
  EXPECT_EQ(if_nametoindex("nc0"), 0u);
}

}  // namespace
}  // namespace netcamsim
