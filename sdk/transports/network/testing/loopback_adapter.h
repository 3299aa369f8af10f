#pragma once
// `lo` presented as a usable Ethernet adapter, for tests and benchmarks that run the
// manager on loopback inside their own network namespace.

#include <arpa/inet.h>
#include <net/if.h>

#include <vector>

#include "network/adapter.h"

namespace ostrel::testing {

inline std::vector<SystemAdapter> LoopbackAdapter() {
  SystemAdapter a;
  a.name = "lo";
  a.index = if_nametoindex("lo");
  a.mtu = 1500;
  a.type = SystemAdapter::Type::kEthernet;
  a.mac = {0x02, 0x4E, 0x43, 0x4C, 0x4F, 0x01};
  a.up = true;
  in_addr ip{}, mask{};
  inet_pton(AF_INET, "127.0.0.1", &ip);
  inet_pton(AF_INET, "255.0.0.0", &mask);
  a.ipv4 = {{ip, mask}};
  return {a};
}

}  // namespace ostrel::testing
