// A camera that answers discovery from outside the subnet of the adapter it is
// reached on, over a veth pair into a camera namespace: it is listed (so its identity
// can be repaired by broadcast) but nothing is ever sent to the address it claims.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "base/log/global_options.h"
#include "catalogue/model_table.h"
#include "catalogue/trace_capture.h"
#include "netcamsim/links.h"
#include "netcamsim/private_network.h"
#include "netcamsim/sim_camera.h"
#include "network/adapter.h"
#include "network/gmngr.h"
#include "win/clock.h"
#include "win/scaled_clock.h"

namespace ostrel {
namespace {

bool WaitFor(const std::function<bool()>& done, uint32_t most_ms = 20000) {
  const uint32_t start = win::TickCount();
  while (!done()) {
    if (win::TickCount() - start > most_ms) return false;
    win::SleepMs(10);
  }
  return true;
}

TEST(ForeignSubnet, ACameraOutsideTheAdaptersSubnetIsListedNeverAddressedAndRepairedByBroadcast) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  netcamsim::CameraNamespace cameras;
  if (cameras.error() != 0) GTEST_SKIP() << "no second namespace: " << cameras.error();
  netcamsim::VethPair pair(cameras, {});
  if (pair.error() == EOPNOTSUPP) GTEST_SKIP() << "the kernel offers no veth links";
  ASSERT_EQ(pair.error(), 0);
  // The camera claims 192.0.2.5 (a documentation address that exists only inside the
  // camera namespace); its repaired address is inside the link's subnet.
  int added = -1;
  cameras.Run([&] {
    added = netcamsim::AddAddress("nc0c", "192.0.2.5", 32);
    if (added == 0) added = netcamsim::AddAddress("nc0c", "169.254.77.9", 24);
  });
  ASSERT_EQ(added, 0);

  win::ScaledClockScope clock(5.0);
  // The longest command time-out the option allows: answers come in time on a
  // loaded machine too.
  const uint16_t saved_timeout = g_options.gvcp_timeout;
  g_options.gvcp_timeout = 75;
  TraceCapture trace;
  const std::string session_name = "/ostrel-foreign-test-" + std::to_string(::getpid());
  netcamsim::DescriptionProfile profile;
  profile.sid.text = "far";
  std::unique_ptr<netcamsim::SimCamera> camera;
  cameras.Run([&] { camera = std::make_unique<netcamsim::SimCamera>(0xC0000205u, profile); });
  ASSERT_EQ(camera->error(), 0);
  auto models = std::make_unique<ModelTable>();
  auto manager = std::make_unique<GMngr>(nullptr, *models, session_name);

  ASSERT_TRUE(WaitFor([&] { return manager->CameraCount() == 1; }));
  const auto cam = manager->LookupGCam("~far");
  ASSERT_TRUE(cam);
  char label[16] = {};
  EXPECT_EQ(manager->GetGigeCamLabel("~far", label, sizeof label), 0);
  EXPECT_STREQ(label, "192.0.2.5");
  EXPECT_TRUE(cam->foreign());
  EXPECT_EQ(cam->unicast(), -1);
  EXPECT_EQ(cam->broadcast(), -1);

  EXPECT_EQ(cam->open(nullptr, {}), kNetworkUnreachable);
  EXPECT_TRUE(trace.Contains("open: foreign subnet, sid = far, ip = 192.0.2.5"));
  camera->SendEvent(0x22);  // nothing acknowledges it
  win::SleepMs(1200);       // more than two heartbeat periods
  for (const auto& d : camera->Received()) {
    EXPECT_NE(d.to.s_addr, htonl(0xC0000205u)) << "kind " << (d.bytes.size() > 3 ? char(d.bytes[3]) : '?');
  }
  for (const auto& d : camera->Received()) EXPECT_FALSE(d.bytes.size() >= 4 && d.bytes[3] == 'A');

  // The repair: a new address by broadcast, the camera named by its MAC.
  uint8_t config[kIpRecordSize] = {};
  config[0] = 1;
  const uint32_t repaired = 0xA9FE4D09u;  // 169.254.77.9
  for (int i = 0; i < 4; ++i) config[1 + i] = uint8_t(repaired >> (8 * i));
  ASSERT_EQ(IdentityWrite(*cam, 1, config, sizeof config, 40), 0);
  EXPECT_EQ(camera->ip(), repaired);
  // It restarts, stays silent past the expiry and comes back inside the subnet.
  ASSERT_TRUE(WaitFor([&] {
    return manager->GetGigeCamLabel("~far", label, sizeof label) == 0 && std::string(label) == "169.254.77.9";
  }));
  const auto back = manager->LookupGCam("~far");
  ASSERT_TRUE(back);
  EXPECT_NE(back, cam);
  EXPECT_FALSE(back->foreign());
  EXPECT_EQ(back->open(nullptr, {}), 0);
  EXPECT_EQ(camera->session(), back->session());
  back->close();

  manager.reset();
  camera.reset();
  ::shm_unlink(session_name.c_str());
  g_options.gvcp_timeout = saved_timeout;
}

TEST(TwoAdapters, ACameraHeardThroughTwoAdaptersIsListedOnceWithConflictLines) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  netcamsim::CameraNamespace cameras;
  if (cameras.error() != 0) GTEST_SKIP() << "no second namespace: " << cameras.error();
  netcamsim::VethPair first(cameras, {});
  if (first.error() == EOPNOTSUPP) GTEST_SKIP() << "the kernel offers no veth links";
  ASSERT_EQ(first.error(), 0);
  netcamsim::VethPair::Ends ends;
  ends.host = "nc1";
  ends.camera = "nc1c";
  ends.host_address = "169.254.78.1";
  ends.camera_address = "169.254.78.2";
  ends.host_mac = {0x02, 0x4E, 0x43, 0x00, 0x00, 0x02};
  netcamsim::VethPair second(cameras, ends);
  ASSERT_EQ(second.error(), 0);

  win::ScaledClockScope clock(5.0);
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal | kFlagLevelError;
  const std::string session_name = "/ostrel-two-adapters-test-" + std::to_string(::getpid());
  netcamsim::DescriptionProfile profile;
  profile.sid.text = "both";
  std::unique_ptr<netcamsim::SimCamera> camera;
  cameras.Run([&] { camera = std::make_unique<netcamsim::SimCamera>(0xA9FE4D02u, profile); });
  ASSERT_EQ(camera->error(), 0);
  auto models = std::make_unique<ModelTable>();
  auto manager = std::make_unique<GMngr>(nullptr, *models, session_name);
  ASSERT_TRUE(WaitFor([&] { return manager->Adapters().size() == 2; }));
  // Both adapters' broadcasts reach the camera, and it answers each.
  ASSERT_TRUE(WaitFor([&] { return trace.Count("discovery: conflict, sid = both") >= 2; }));
  EXPECT_EQ(manager->CameraCount(), 1u);
  EXPECT_EQ(trace.Count("discovery: ok, sid = both"), 1u);
  std::vector<CameraDevice> list;
  manager->EnumGige(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0].id, "~both");
  manager.reset();
  camera.reset();
  ::shm_unlink(session_name.c_str());
}

}  // namespace
}  // namespace ostrel
