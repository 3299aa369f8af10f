/*
 * Builds the list of adapters that cameras are searched on. SystemAdapters collects raw records
 * from getifaddrs and ioctls, SelectAdapters filters them without asking the system anything, and
 * enum_adapter joins the two, or takes its records from a test provider when one is set.
 * ListAdapters adds the broadcast destination and clears the socket state, which leaves each entry
 * ready for open().
 */
#include "network/adapter.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>  // before the kernel headers, which then leave its names alone
#include <linux/ethtool.h>
#include <linux/if_arp.h>
#include <linux/sockios.h>
#include <linux/wireless.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "network/gige_protocol.h"
#include "network/gige_socket.h"
#include "network/simulated_network.h"

namespace ostrel {

// Call on a closed entry only: an open handle would be overwritten, not closed.
bool AdapterEntry::open() {
  send_socket = socknew(address, true);
  receive_socket = send_socket;
  return send_socket >= 0;
}

void AdapterEntry::close() {
  // Both handles are one descriptor, so it is closed once; a second close could hit a file that
  // has since been given the same number.
  sockclose(send_socket);
  receive_socket = -1;
}

bool AdapterEntry::InSubnet(in_addr sender) const {
  return ((sender.s_addr ^ address.sin_addr.s_addr) & netmask.s_addr) == 0;
}

std::vector<AdapterEntry> SelectAdapters(const std::vector<SystemAdapter>& system,
                                         bool support_wifi) {
  std::vector<AdapterEntry> list;
  for (const SystemAdapter& a : system) {
    const bool type_ok = a.type == SystemAdapter::Type::kEthernet ||
                         (support_wifi && a.type == SystemAdapter::Type::kWireless);
    // An adapter with IPv6 alone passes here and is dropped by the next test.
    if ((a.ipv4.empty() && !a.ipv6) || a.mtu < 1460 || a.mac.size() != 6 || !type_ok || !a.up) {
      continue;
    }
    if (a.ipv4.empty()) continue;  // IPv6 only: no address for the protocol
    AdapterEntry e;
    e.address.sin_family = AF_INET;
    e.address.sin_addr = a.ipv4.front().address;
    e.netmask = a.ipv4.front().netmask;
    // The size test above guarantees the six bytes.
    std::copy_n(a.mac.begin(), 6, e.mac.begin());
    e.index = a.index;
    e.mtu = a.mtu;
    // The sum over two million is the mean rate in Mbit/s, rounded down: 100,000,000 + 10,000,000
    // gives 55.
    e.speed = uint32_t((a.transmit_bps + a.receive_bps) / 2000000u);
    if (std::all_of(a.description.begin(), a.description.end(),
                    [](char c) { return (uint8_t(c) & 0x80) == 0; })) {
      e.description = a.description;
    }
    e.name = a.name;
    e.address_text = DottedText(e.address.sin_addr);
    list.push_back(std::move(e));
  }
  return list;
}

namespace {

// Fills the ioctl-reported facts of `a` through the control socket `s`.
void ReadInterface(int s, SystemAdapter& a) {
  // A call that fails leaves its field at the default; type kOther or MTU 0 then makes
  // SelectAdapters reject the adapter.
  ifreq req{};
  std::strncpy(req.ifr_name, a.name.c_str(), IFNAMSIZ - 1);
  if (::ioctl(s, SIOCGIFHWADDR, &req) == 0) {
    if (req.ifr_hwaddr.sa_family == ARPHRD_ETHER) {
      a.type = SystemAdapter::Type::kEthernet;
      a.mac.assign(req.ifr_hwaddr.sa_data, req.ifr_hwaddr.sa_data + 6);
    }
  }
  iwreq wireless{};
  std::strncpy(wireless.ifr_name, a.name.c_str(), IFNAMSIZ - 1);
  // Must follow the hardware address query: wireless interfaces report ARPHRD_ETHER too and would
  // otherwise stay kEthernet.
  if (::ioctl(s, SIOCGIWNAME, &wireless) == 0) a.type = SystemAdapter::Type::kWireless;
  // The name in `req` survives each call while the result overwrites the last one, so the MAC had
  // to be copied out first.
  if (::ioctl(s, SIOCGIFMTU, &req) == 0) a.mtu = uint32_t(req.ifr_mtu);

  ethtool_cmd link{};
  link.cmd = ETHTOOL_GSET;
  req.ifr_data = reinterpret_cast<char*>(&link);
  if (::ioctl(s, SIOCETHTOOL, &req) == 0) {
    const uint32_t mbits = ethtool_cmd_speed(&link);
    // Without this test an unknown speed would count as 4,294,967,295 Mbit/s.
    if (mbits != uint32_t(SPEED_UNKNOWN)) {
      // Full duplex: the same rate each way.
      a.transmit_bps = a.receive_bps = uint64_t(mbits) * 1000000u;
    }
  }
  ethtool_drvinfo driver{};
  driver.cmd = ETHTOOL_GDRVINFO;
  req.ifr_data = reinterpret_cast<char*>(&driver);
  if (::ioctl(s, SIOCETHTOOL, &req) == 0) {
    a.description.assign(driver.driver, strnlen(driver.driver, sizeof driver.driver));
  }
}

std::vector<SystemAdapter> SystemAdaptersImpl() {
  std::vector<SystemAdapter> list;
  ifaddrs* head = nullptr;
  if (::getifaddrs(&head) != 0) return list;
  // getifaddrs gives a node per address, so nodes of one name are merged here. The reference holds
  // only until the next emplace_back.
  auto find = [&list](const char* name) -> SystemAdapter& {
    for (SystemAdapter& a : list) {
      if (a.name == name) return a;
    }
    SystemAdapter& a = list.emplace_back();
    a.name = name;
    a.index = if_nametoindex(name);
    return a;
  };
  for (ifaddrs* i = head; i != nullptr; i = i->ifa_next) {
    if (i->ifa_name == nullptr) continue;
    SystemAdapter& a = find(i->ifa_name);
    a.up = (i->ifa_flags & (IFF_UP | IFF_RUNNING)) == (IFF_UP | IFF_RUNNING);
    // An interface without an address is still listed, with its flags.
    if (i->ifa_addr == nullptr) continue;
    if (i->ifa_addr->sa_family == AF_INET) {
      SystemAdapter::Ipv4 v4;
      v4.address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
      if (i->ifa_netmask != nullptr) {
        v4.netmask = reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr;
      }
      a.ipv4.push_back(v4);
    } else if (i->ifa_addr->sa_family == AF_INET6) {
      a.ipv6 = true;
    }
  }
  ::freeifaddrs(head);
  // The socket only carries the ioctls. If it cannot be made, types and MTUs stay at their
  // defaults and no adapter is usable.
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s >= 0) {
    for (SystemAdapter& a : list) ReadInterface(s, a);
    ::close(s);
  }
  return list;
}

std::atomic<AdapterProvider> g_provider{nullptr};

}  // namespace

std::vector<SystemAdapter> SystemAdapters() { return SystemAdaptersImpl(); }

AdapterProvider SetAdapterProviderForTesting(AdapterProvider provider) {
  return g_provider.exchange(provider);
}

namespace {

// A session of simulated cameras (OSTREL_SIMULATE set) never looks for cameras on the
// machine's networks: only the adapters OSTREL_SIMULATE_ADAPTERS names (a simulated
// network camera's link, comma-separated) are used, none without it, and the loopback
// link of the simulated network cameras it names.
std::vector<SystemAdapter> AdaptersToUse() {
  std::vector<SystemAdapter> all = SystemAdapters();
  const char* simulate = std::getenv("OSTREL_SIMULATE");
  if (simulate == nullptr || simulate[0] == '\0') return all;
  const char* named = std::getenv("OSTREL_SIMULATE_ADAPTERS");
  // Commas on both sides make whole names match: ",eth10," does not contain ",eth1,". With the
  // variable unset the text is empty and all adapters are erased.
  const std::string names = named != nullptr ? "," + std::string(named) + "," : std::string();
  std::erase_if(all, [&names](const SystemAdapter& a) { return names.find("," + a.name + ",") == std::string::npos; });
  // Added after the erase, so these need not be named in the variable.
  for (SystemAdapter& a : SimulatedNetworkAdapters()) all.push_back(std::move(a));
  return all;
}

}  // namespace

std::vector<AdapterEntry> enum_adapter() {
  // Loaded once, so the test and the call see the same pointer.
  const AdapterProvider provider = g_provider.load();
  auto list = SelectAdapters(provider ? provider() : AdaptersToUse(), g_options.support_wifi);
  OSTREL_TRACE("%s: %u", "enum_adapter", unsigned(list.size()));
  return list;
}

std::vector<AdapterEntry> ListAdapters() {
  auto list = enum_adapter();
  for (AdapterEntry& e : list) {
    e.broadcast = MakeAddress(INADDR_BROADCAST, gige::kDiscoveryPort);
    e.send_socket = e.receive_socket = -1;
    e.sent = e.received = 0;
  }
  return list;
}

}  // namespace ostrel
