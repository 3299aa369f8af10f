// The transport's start, look-ups, identity read and end, in the order a process
// lives them (the manager starts once per process): one program of its own.
#include "network/testing/loopback_adapter.h"
#include "network/network_transport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <net/if.h>

#include <atomic>
#include <cstring>

#include "base/log/global_options.h"
#include "catalogue/trace_capture.h"
#include "device/transport_roads.h"
#include "netcamsim/private_network.h"
#include "netcamsim/sim_camera.h"
#include "network/adapter.h"
#include "network/gmngr.h"
#include "win/clock.h"
#include "win/hresult.h"
#include "win/scaled_clock.h"

namespace ostrel {
namespace {

std::vector<SystemAdapter> Loopback() { return testing::LoopbackAdapter(); }

std::atomic<int> g_calls_a{0};
std::atomic<int> g_calls_b{0};
void CountA(void*) { ++g_calls_a; }
void CountB(void*) { ++g_calls_b; }

bool WaitFor(const std::function<bool()>& done) {
  const uint32_t start = win::TickCount();
  while (!done()) {
    if (win::TickCount() - start > 10000) return false;
    win::SleepMs(10);
  }
  return true;
}

TEST(NetworkTransport, StartsOnceListsNamesReadsIdentitiesAndEnds) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  char label[16] = {};
  char name[64] = {};
  // Before the start.
  EXPECT_EQ(GetGigeCamLabel("~c1", label, sizeof label), E_UNEXPECTED);
  EXPECT_EQ(GigeCameraName("~c1", name), E_UNEXPECTED);
  EXPECT_FALSE(FindGCam("~c1"));

  const AdapterProvider previous = SetAdapterProviderForTesting(Loopback);
  win::ScaledClockScope clock(5.0);
  // The longest command time-out the option allows: the camera answers in time on a
  // loaded machine too.
  const uint16_t saved_timeout = g_options.gvcp_timeout;
  g_options.gvcp_timeout = 75;
  ::setenv("OSTREL_GIGE_SESSION_NAME", ("/ostrel-transport-test-" + std::to_string(::getpid())).c_str(), 1);
  netcamsim::DescriptionProfile p;
  p.sid.text = "c1";
  // 62 ASCII bytes, then a 3-byte character across the 63-byte cut.
  p.name = {std::string(62, 'n') + "\xE2\x82\xAC" + std::string(135, 'z'), 200};
  p.further1 = {10, 1, 2, 3};
  p.ip_config = 5;
  netcamsim::SimCamera camera(0x7F000002u, p);
  ASSERT_EQ(camera.error(), 0);
  RegisterGigeTransport();

  EXPECT_EQ(DllGigeEnable(nullptr, nullptr), 0);
  EXPECT_EQ(DllGigeEnable(&CountA, nullptr), 0);
  EXPECT_EQ(Ostrel_GigeEnable(&CountB, nullptr), 1);
  ASSERT_TRUE(WaitFor([] { return GigeManager()->CameraCount() == 1; }));
  EXPECT_TRUE(WaitFor([] { return g_calls_a.load() == 1; }));
  EXPECT_EQ(g_calls_b.load(), 0);

  std::vector<CameraDevice> list;
  AppendTransportCameras(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0].id, "~c1");
  EXPECT_EQ(std::strlen(list[0].displayname), 62u);  // cut before the character

  EXPECT_EQ(GetGigeCamLabel("~c1", label, sizeof label), 0);
  EXPECT_STREQ(label, "127.0.0.2");
  EXPECT_EQ(GetGigeCamLabel("~c9", label, sizeof label), E_INVALIDARG);
  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(GigeCameraName("~c1", name), 0);
  EXPECT_EQ(std::string(name), std::string(62, 'n'));
  EXPECT_EQ(GigeCameraName("~c9", name), E_INVALIDARG);
  EXPECT_FALSE(FindGCam("c1"));  // no '~'
  EXPECT_TRUE(FindGCam(("~SN000123")));

  uint8_t mac[6] = {};
  EXPECT_EQ(DllGigeReadId("~c1", "mac", 6, mac), 6);
  EXPECT_EQ(0, std::memcmp(mac, p.mac.data(), 6));
  uint8_t ip[49];
  std::memset(ip, 0xEE, sizeof ip);
  EXPECT_EQ(DllGigeReadId("~c1", "ip", 49, ip), 49);
  uint8_t want[49] = {};
  want[0] = 5;
  const uint8_t own[4] = {2, 0, 0, 127}, further[4] = {3, 2, 1, 10};
  std::memcpy(want + 1, own, 4);
  std::memcpy(want + 17, further, 4);
  EXPECT_EQ(0, std::memcmp(ip, want, sizeof want));
  struct Refused {
    const char* id;
    const char* key;
    uint32_t length;
    void* out;
    HRESULT result;
  } refused[] = {
      {nullptr, "mac", 6, mac, E_INVALIDARG}, {"", "mac", 6, mac, E_INVALIDARG},
      {"~c9", "mac", 6, mac, E_INVALIDARG},   {"~c1", "name", 6, mac, E_INVALIDARG},
      {"~c1", "mac", 5, mac, E_INVALIDARG},   {"~c1", "ip", 48, ip, E_INVALIDARG},
      {"~c1", "mac", 6, nullptr, E_POINTER},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(DllGigeReadId(r.id, r.key, r.length, r.out), r.result) << (r.id ? r.id : "null") << " " << r.key;
  }

  for (const Refused& r : refused) {
    EXPECT_EQ(DllGigeWriteId(r.id, r.key, r.length, r.out), r.result) << (r.id ? r.id : "null") << " " << r.key;
  }
  EXPECT_EQ(DllGigeWriteId("~c1", "mac", 7, mac), E_INVALIDARG);
  EXPECT_EQ(DllGigeWriteId("~c1", "ip", 50, ip), E_INVALIDARG);
  // Nothing of those reached the camera.
  auto identity_writes = [&camera] {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& d : camera.Received())
      if (d.bytes.size() >= 12 && d.bytes[3] == 'P' && d.bytes[2] == 0 && d.bytes[8] <= 1 &&
          d.bytes[9] == 0 && d.bytes[10] == 0 && d.bytes[11] == 0) {
        EXPECT_EQ(d.to.s_addr, htonl(INADDR_BROADCAST));
        // A repeat by the retry rule carries the same seq: one write.
        if (out.empty() || out.back() != d.bytes) out.push_back(d.bytes);
      }
    return out;
  };
  EXPECT_TRUE(identity_writes().empty());

  // A new MAC, by broadcast to the discovery port, naming the camera by its MAC.
  const uint8_t new_mac[6] = {0x02, 0x4E, 0x43, 0x77, 0x66, 0x55};
  EXPECT_EQ(DllGigeWriteId("~c1", "mac", 6, new_mac), 0);
  auto writes = identity_writes();
  ASSERT_EQ(writes.size(), 1u);
  std::vector<uint8_t> want_mac = {'X', 'W', 0, 'P'};
  want_mac.insert(want_mac.end(), {writes[0][4], writes[0][5], writes[0][6], writes[0][7], 0, 0, 0, 0});
  want_mac.insert(want_mac.end(), new_mac, new_mac + 6);
  want_mac.insert(want_mac.end(), p.mac.begin(), p.mac.end());
  want_mac.resize(30, 0);
  EXPECT_EQ(writes[0], want_mac);
  // The camera restarts under it; its old entry expires and it is found again.
  auto listed_mac = [](const uint8_t* want) {
    const auto cam = FindGCam("~c1");
    return cam && std::memcmp(cam->record().mac.data(), want, 6) == 0;
  };
  ASSERT_TRUE(WaitFor([&] { return listed_mac(new_mac); }));

  // A new address with the second further address and the configuration byte (the
  // first further address is not sent), addressed by the new MAC.
  uint8_t config[49] = {};
  config[0] = 2;
  const uint8_t address[4] = {9, 0, 0, 127}, first[4] = {1, 2, 0, 192}, second[4] = {7, 2, 0, 192};
  std::memcpy(config + 1, address, 4);
  std::memcpy(config + 17, first, 4);
  std::memcpy(config + 33, second, 4);
  EXPECT_EQ(DllGigeWriteId("~c1", "ip", 49, config), 0);
  writes = identity_writes();
  ASSERT_EQ(writes.size(), 2u);
  std::vector<uint8_t> want_ip = {'X', 'W', 0, 'P', writes[1][4], writes[1][5], writes[1][6], writes[1][7], 1, 0, 0, 0,
                                  127, 0, 0, 9};
  want_ip.insert(want_ip.end(), new_mac, new_mac + 6);
  want_ip.insert(want_ip.end(), {192, 0, 2, 7, 2});
  want_ip.resize(30, 0);
  EXPECT_EQ(writes[1], want_ip);
  EXPECT_NE(writes[1][4] | writes[1][5] << 8, writes[0][4] | writes[0][5] << 8);  // the manager's next seq
  ASSERT_TRUE(WaitFor([&] { return GetGigeCamLabel("~c1", label, sizeof label) == 0 && std::string(label) == "127.0.0.9"; }));
  EXPECT_EQ(camera.ip(), 0x7F000009u);
  const auto moved = FindGCam("~c1");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->open(nullptr, {}), 0);
  EXPECT_EQ(camera.session(), moved->session());
  moved->close();
  EXPECT_EQ(camera.session(), 0);

  {
    TraceCapture trace;
    g_private_flag = kFlagLevelNormal;  // a debug line
    FinishTransports();
    EXPECT_TRUE(trace.Contains("gige_fini"));
  }
  EXPECT_EQ(GigeManager(), nullptr);
  EXPECT_EQ(GetGigeCamLabel("~c1", label, sizeof label), E_UNEXPECTED);
  EXPECT_EQ(DllGigeEnable(&CountA, nullptr), 1);  // never started again
  UnregisterTransport('~');
  g_options.gvcp_timeout = saved_timeout;
  SetAdapterProviderForTesting(previous);
  ::shm_unlink(std::getenv("OSTREL_GIGE_SESSION_NAME"));
}

}  // namespace
}  // namespace ostrel
