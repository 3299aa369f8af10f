/*
 * Checks the filter and the entry fields on invented records, then the real enumeration on a veth
 * link. The AdapterList fixture installs a provider that answers g_fake, so its tests fill g_fake
 * and read the outcome through ListAdapters. The SystemAdapterList tests install no provider and
 * need a private network, where the interfaces are known. Provider, g_fake and the wireless option
 * are global, so the fixture's destructor resets them for the next test.
 */
#include "network/adapter.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>

#include <algorithm>

#include "base/log/global_options.h"
#include "netcamsim/links.h"
#include "netcamsim/private_network.h"
#include "network/datagram.h"
#include "network/gige_socket.h"

namespace ostrel {
namespace {

// The result is in network order, as in the system's records.
in_addr Ip(const char* dotted) {
  in_addr a{};
  inet_pton(AF_INET, dotted, &a);
  return a;
}

// A usable Ethernet adapter; each case changes one thing.
SystemAdapter Usable(const char* name, const char* ip) {
  SystemAdapter a;
  a.name = name;
  a.description = "e1000e";
  a.index = 4;
  a.mtu = 1500;
  a.type = SystemAdapter::Type::kEthernet;
  a.mac = {0x02, 0, 0, 0, 0, 0x10};
  a.up = true;
  a.transmit_bps = a.receive_bps = 1000000000u;
  a.ipv4 = {{Ip(ip), Ip("255.255.255.0")}};
  return a;
}

// At namespace scope because a provider is a plain function pointer and cannot carry captured
// state.
std::vector<SystemAdapter> g_fake;
std::vector<SystemAdapter> FakeAdapters() { return g_fake; }

class AdapterList : public ::testing::Test {
 protected:
  // The exchange installs the fake and answers the provider to put back, in one step.
  AdapterList() : previous_(SetAdapterProviderForTesting(FakeAdapters)), wifi_(g_options.support_wifi) {}
  ~AdapterList() override {
    SetAdapterProviderForTesting(previous_);
    g_options.support_wifi = wifi_;
    g_fake.clear();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // Going through ListAdapters applies the provider and the wireless option as they stand at the
    // call, so a test can change either between two calls.
    for (const AdapterEntry& e : ListAdapters()) names.push_back(e.name);
    return names;
  }

 private:
  AdapterProvider previous_;
  bool wifi_;
};

TEST_F(AdapterList, KeepsOnlyUsableAdaptersInTheSystemsOrder) {
  // Starts from a new usable record each time, so no change leaks into the next case. All share
  // one address, which the filter does not mind.
  auto with = [](const char* name, auto change) {
    SystemAdapter a = Usable(name, "10.0.0.2");
    change(a);
    return a;
  };
  // Each record is named after what is changed in it, so an unexpected name in the result points
  // at the rule that let it through. 1400 and 1460 lie on either side of the MTU limit, which is
  // itself allowed.
  g_fake = {
      with("mtu1400", [](SystemAdapter& a) { a.mtu = 1400; }),
      with("mtu1460", [](SystemAdapter& a) { a.mtu = 1460; }),
      with("loopback", [](SystemAdapter& a) { a.type = SystemAdapter::Type::kOther; a.mac.clear(); }),
      with("tunnel", [](SystemAdapter& a) { a.type = SystemAdapter::Type::kOther; }),
      with("down", [](SystemAdapter& a) { a.up = false; }),
      with("wireless", [](SystemAdapter& a) { a.type = SystemAdapter::Type::kWireless; }),
      with("ipv6only", [](SystemAdapter& a) { a.ipv4.clear(); a.ipv6 = true; }),
      with("noaddress", [](SystemAdapter& a) { a.ipv4.clear(); }),
      with("shortmac", [](SystemAdapter& a) { a.mac.resize(4); }),
      with("eth0", [](SystemAdapter&) {}),
  };
  g_options.support_wifi = false;
  EXPECT_EQ(Names(), (std::vector<std::string>{"mtu1460", "eth0"}));
  // The same records again: the wireless one now appears between the other two, where the system
  // listed it, not at the end.
  g_options.support_wifi = true;
  EXPECT_EQ(Names(), (std::vector<std::string>{"mtu1460", "wireless", "eth0"}));
}

TEST_F(AdapterList, AnEntryCarriesTheFirstIpv4AddressAndItsBroadcastDestination) {
  SystemAdapter a = Usable("eth1", "192.168.5.7");
  // A second address in another subnet: were it picked, the text, netmask and subnet checks below
  // would fail.
  a.ipv4.push_back({Ip("10.1.1.1"), Ip("255.0.0.0")});
  a.description = "caf\xC3\xA9 driver";
  g_fake = {a};
  const auto list = ListAdapters();
  ASSERT_EQ(list.size(), 1u);
  const AdapterEntry& e = list[0];
  EXPECT_EQ(e.address_text, "192.168.5.7");
  EXPECT_EQ(e.address.sin_family, AF_INET);
  EXPECT_EQ(e.address.sin_port, 0);
  EXPECT_EQ(e.netmask.s_addr, Ip("255.255.255.0").s_addr);
  EXPECT_EQ(e.mac, (std::array<uint8_t, 6>{0x02, 0, 0, 0, 0, 0x10}));
  EXPECT_EQ(e.index, 4u);
  EXPECT_EQ(e.description, "");  // held a byte outside 7-bit ASCII
  EXPECT_EQ(e.broadcast.sin_addr.s_addr, INADDR_BROADCAST);
  EXPECT_EQ(ntohs(e.broadcast.sin_port), 59018);
  EXPECT_EQ(e.send_socket, -1);
  EXPECT_EQ(e.receive_socket, -1);
  EXPECT_EQ(e.sent, 0);
  EXPECT_EQ(e.received, 0);
  // Under the 24-bit mask only the last byte may differ from 192.168.5.7.
  EXPECT_TRUE(e.InSubnet(Ip("192.168.5.200")));
  EXPECT_FALSE(e.InSubnet(Ip("192.168.6.7")));
  EXPECT_FALSE(e.InSubnet(Ip("192.0.2.5")));
}

TEST_F(AdapterList, SpeedIsTheMeanOfBothDirectionsInMegabits) {
  // The unequal pair shows that both directions count: 110,000,000 / 2,000,000 is 55. The last two
  // rows straddle the first whole megabit: 1,999,999 rounds down to 0, which has an empty text,
  // and 2,000,000 gives 1. The 10 Gbit/s rates do not fit in 32 bits.
  struct Case {
    uint64_t tx, rx;
    uint32_t speed;
    const char* text;
  } cases[] = {
      {1000000000u, 1000000000u, 1000, "1.0G"},
      {100000000u, 10000000u, 55, "55M"},
      {10000000000u, 10000000000u, 10000, "10.0G"},
      {1999999u, 0, 0, ""},
      {2000000u, 0, 1, "1M"},
  };
  for (const Case& c : cases) {
    SystemAdapter a = Usable("eth0", "10.0.0.2");
    a.transmit_bps = c.tx;
    a.receive_bps = c.rx;
    g_fake = {a};
    const auto list = ListAdapters();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].speed, c.speed) << c.tx << " / " << c.rx;
    EXPECT_EQ(SpeedText(list[0].speed), c.text) << c.speed;
  }
}

TEST(SystemAdapterList, TheHostEndOfAVethIsListedWithItsFacts) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  netcamsim::CameraNamespace cameras;
  if (cameras.error() != 0) GTEST_SKIP() << "no second namespace: " << cameras.error();
  // Each pass makes its own pair, so both MTUs are read from a new link.
  for (const uint32_t mtu : {1500u, 9000u}) {
    netcamsim::VethPair::Ends ends;
    ends.mtu = mtu;
    netcamsim::VethPair pair(cameras, ends);
    if (pair.error() == EOPNOTSUPP) GTEST_SKIP() << "the kernel offers no veth links";
    ASSERT_EQ(pair.error(), 0);
    const auto list = ListAdapters();  // lo is loopback: not listed
    // A single entry also proves that the link's camera end, in the other namespace, is not seen.
    ASSERT_EQ(list.size(), 1u);
    const AdapterEntry& e = list[0];
    EXPECT_EQ(e.name, "nc0");
    EXPECT_EQ(e.mac, ends.host_mac);
    EXPECT_EQ(e.index, if_nametoindex("nc0"));
    EXPECT_EQ(e.mtu, mtu);
    EXPECT_EQ(e.address_text, "169.254.77.1");
    EXPECT_EQ(e.netmask.s_addr, Ip("255.255.255.0").s_addr);
    EXPECT_EQ(e.description, "veth");
    EXPECT_TRUE(e.InSubnet(Ip("169.254.77.2")));

    // The entry's broadcast socket binds to its address.
    AdapterEntry open = e;
    // Opened on a copy, so `e` keeps its closed handles.
    EXPECT_TRUE(open.open());
    EXPECT_GE(open.send_socket, 0);
    EXPECT_EQ(open.receive_socket, open.send_socket);
    open.close();
    EXPECT_EQ(open.send_socket, -1);
    EXPECT_EQ(open.receive_socket, -1);
  }
  // A link taken down leaves the list.
  netcamsim::VethPair pair(cameras, {});
  ASSERT_EQ(pair.error(), 0);
  // Clears IFF_UP; the address may remain, but the filter wants the adapter up.
  ASSERT_EQ(netcamsim::SetLinkUp("nc0", false), 0);
  EXPECT_TRUE(ListAdapters().empty());
}

TEST(SystemAdapterList, AnEntryWhoseAddressIsGoneDoesNotOpen) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  AdapterEntry e;
  // MakeAddress takes host order: C0 00 02 05 reads 192.0.2.5. Binding to an address the machine
  // does not hold fails, and open() must then leave no handle behind.
  e.address = MakeAddress(0xC0000205u, 0);  // 192.0.2.5: on no link here
  EXPECT_FALSE(e.open());
  EXPECT_EQ(e.send_socket, -1);
  EXPECT_EQ(e.receive_socket, -1);
}

}  // namespace
}  // namespace ostrel
