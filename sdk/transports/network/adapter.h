// The usable network adapters: what the system reports of each interface, the rule
// that picks the adapters cameras are searched on, and the entry the manager keeps
// its broadcast socket on.
#pragma once

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

// One interface as the system reports it (the provider's record; the filter below
// decides). Addresses are in network order.
struct SystemAdapter {
  enum class Type { kEthernet, kWireless, kOther };
  struct Ipv4 {
    in_addr address{};
    in_addr netmask{};
  };
  std::string name;
  std::string description;  // the driver's name; may hold any bytes
  uint32_t index = 0;
  uint32_t mtu = 0;
  Type type = Type::kOther;
  std::vector<uint8_t> mac;  // the hardware address, as long as the system says
  bool up = false;           // IFF_UP and IFF_RUNNING
  uint64_t transmit_bps = 0;
  uint64_t receive_bps = 0;
  std::vector<Ipv4> ipv4;  // in the system's order
  bool ipv6 = false;       // holds an IPv6 unicast address
};

// One usable adapter (the manager owns the list).
struct AdapterEntry {
  sockaddr_in address{};  // first IPv4 unicast address, port 0; sockets bind here
  std::array<uint8_t, 6> mac{};
  uint32_t index = 0;
  uint32_t mtu = 0;
  uint32_t speed = 0;  // Mbit/s: (transmit + receive bits per second) / 2,000,000
  std::string description;  // empty when it held a byte outside 7-bit ASCII
  std::string name;
  std::string address_text;
  in_addr netmask{};  // of the address above: the subnet cameras must answer from
  sockaddr_in broadcast{};  // 255.255.255.255, the discovery port
  int send_socket = -1;
  int receive_socket = -1;  // while open, the same handle as send_socket
  int32_t sent = 0;
  int32_t received = 0;

  // A broadcast socket bound to the address, both handles set; false when it cannot
  // be made or bound (both handles -1).
  bool open();
  // Closes the socket (both handles -1).
  void close();
  // True when `sender` (network order) lies in this adapter's IPv4 subnet.
  bool InSubnet(in_addr sender) const;
};

// The enumeration rule over what the system reports, in its order: an adapter with a
// unicast address, MTU of 1460 or more, a 6-byte MAC, Ethernet (or wireless with
// `support_wifi`), up, and an IPv4 unicast address, gives an entry (fields through
// the netmask).
std::vector<AdapterEntry> SelectAdapters(const std::vector<SystemAdapter>& system,
                                         bool support_wifi);

// The interfaces of the calling thread's network namespace (getifaddrs and ioctls;
// sysfs is not read: it shows the namespace it was mounted in).
std::vector<SystemAdapter> SystemAdapters();

// Tests put a provider of their own in place of SystemAdapters (null restores it);
// answers the previous one.
using AdapterProvider = std::vector<SystemAdapter> (*)();
AdapterProvider SetAdapterProviderForTesting(AdapterProvider provider);

// SelectAdapters over the provider with the SupportWifi option, with the "%s: %u"
// line (tag "enum_adapter").
std::vector<AdapterEntry> enum_adapter();
// enum_adapter's entries with their broadcast destination, no sockets and zero counts.
std::vector<AdapterEntry> ListAdapters();

}  // namespace ostrel
