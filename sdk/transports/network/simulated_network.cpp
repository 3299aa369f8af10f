/*
 * Turns the names in an environment variable into running cameras on loopback and presents them to
 * the transport as one network adapter. Start fills g_cameras and sets g_host, the adapter query
 * builds its answer from g_host, and Stop empties both; g_mutex guards the two, so the query may
 * come from another thread.
 */
#include "network/simulated_network.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "base/log/trace_log.h"
#include "netcamsim/named_cameras.h"
#include "netcamsim/sim_camera.h"
#include "netcamsim/sim_stream.h"

namespace ostrel {
namespace {

// A /29 of 127.0.0.0/8 per process: .0 the subnet, .1 the host, .2 to .6 cameras.
constexpr uint32_t kSubnetMask = 0xFFFFFFF8u;
// Eight addresses less the subnet, the host and the broadcast address .7.
constexpr size_t kMaxCameras = 5;

uint32_t ProcessSubnet() {
  const uint32_t pid = uint32_t(::getpid()) & 0x1FFFFFu;  // 21 bits: 8 + 8 + 5
  return 0x7F000000u | pid << 3;
}

struct Plugged {
  std::unique_ptr<netcamsim::SimCamera> camera;
  std::unique_ptr<netcamsim::SimStream> stream;
};

std::mutex g_mutex;
std::vector<Plugged> g_cameras;  // under g_mutex
uint32_t g_host = 0;             // under g_mutex; 0 while none runs

}  // namespace

void StartSimulatedNetworkCameras() {
  const char* simulate = std::getenv("OSTREL_SIMULATE");
  if (simulate == nullptr) return;
  std::string text(simulate);
  for (char& c : text)
    if (c == ',' || c == ';') c = ' ';
  std::lock_guard lock(g_mutex);
  // A second start while cameras run changes nothing.
  if (!g_cameras.empty()) return;
  const uint32_t subnet = ProcessSubnet();
  std::istringstream names(text);
  std::string name;
  std::vector<std::string> seen;  // the names plugged so far
  while (names >> name && g_cameras.size() < kMaxCameras) {
    std::optional<netcamsim::NamedCamera> named = netcamsim::NamedCameraProfile(name);
    if (!named) continue;
    // The same name twice is two cameras: the second "-2", each its own serial
    // number and hardware address.
    const uint32_t ip = subnet + 2 + uint32_t(g_cameras.size());
    // The third camera of one name has before = 2: it gets "-3" and 2 in its hardware address. A
    // name counts here even if its camera then fails to start.
    const size_t before = size_t(std::count(seen.begin(), seen.end(), name));
    seen.push_back(name);
    if (before > 0) {
      const std::string n = std::to_string(before + 1);
      named->profile.sid.text += "-" + n;
      named->profile.sn.text += "-" + n;
      named->profile.mac[4] = uint8_t(before);
    }
    Plugged p;
    p.camera = std::make_unique<netcamsim::SimCamera>(ip, named->profile);
    p.stream = std::make_unique<netcamsim::SimStream>(ip, named->profile);
    // A camera that fails is not stored, so the next name takes over its address.
    if (p.camera->error() != 0 || p.stream->error() != 0) {
      OSTREL_TRACE_ERROR("%s: %s, errno = %d", "SimulatedNetworkCamera", name.c_str(),
                         p.camera->error() != 0 ? p.camera->error() : p.stream->error());
      continue;
    }
    p.camera->AcceptOnlyFrom(subnet + 1);
    p.stream->AcceptOnlyFrom(subnet + 1);
    p.stream->SetFramePeriod(named->frame_period_ms);
    OSTREL_TRACE("%s: %s, sid = %s", "SimulatedNetworkCamera", name.c_str(), named->profile.sid.text.c_str());
    g_cameras.push_back(std::move(p));
  }
  // Stays 0 when no camera started, which makes the adapter query return an empty list.
  g_host = g_cameras.empty() ? 0 : subnet + 1;
}

void StopSimulatedNetworkCameras() {
  // The cameras are moved out under the lock and destroyed after it is released, so ending them
  // does not hold up an adapter query.
  std::vector<Plugged> cameras;
  {
    std::lock_guard lock(g_mutex);
    cameras.swap(g_cameras);
    g_host = 0;
  }
  // Streams first: a stream's thread sends to the host, the camera's answers it.
  for (Plugged& p : cameras) p.stream.reset();
}

std::vector<SystemAdapter> SimulatedNetworkAdapters() {
  std::lock_guard lock(g_mutex);
  if (g_host == 0) return {};
  SystemAdapter a;
  a.name = "lo";
  a.description = "simulated network cameras";
  a.index = ::if_nametoindex("lo");
  a.mtu = 1500;
  a.type = SystemAdapter::Type::kEthernet;
  a.mac = {0x02, 0x4F, 0x53, 0x49, 0x4D, 0x01};
  a.up = true;
  a.transmit_bps = a.receive_bps = 1000000000;
  // g_host and the mask are kept in host byte order for the arithmetic, while in_addr wants
  // network order.
  a.ipv4 = {{.address = in_addr{htonl(g_host)}, .netmask = in_addr{htonl(kSubnetMask)}}};
  return {a};
}

}  // namespace ostrel
