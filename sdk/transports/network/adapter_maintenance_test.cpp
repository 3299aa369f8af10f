// The adapter list following the system's changes on a veth link: address changes,
// link state and MTU, with and without a camera on the adapter; and the walk over
// the kernel's change notices.
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <functional>
#include <memory>

#include "base/log/global_options.h"
#include "catalogue/model_table.h"
#include "catalogue/trace_capture.h"
#include "netcamsim/links.h"
#include "netcamsim/private_network.h"
#include "netcamsim/sim_camera.h"
#include "network/adapter_watch.h"
#include "network/gmngr.h"
#include "win/clock.h"
#include "win/scaled_clock.h"

namespace ostrel {
namespace {

std::vector<uint8_t> Notices(std::initializer_list<std::pair<uint16_t, uint32_t>> messages) {
  std::vector<uint8_t> out;
  for (const auto& [type, length] : messages) {
    nlmsghdr h{};
    h.nlmsg_type = type;
    h.nlmsg_len = length;
    const size_t at = out.size();
    out.resize(at + NLMSG_ALIGN(std::max<uint32_t>(length, sizeof h)), 0);
    std::memcpy(out.data() + at, &h, sizeof h);
  }
  return out;
}

TEST(NetlinkNotices, AddressAndLinkNoticesCountAndTheWalkStopsAtABadLength) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t want;
  };
  const Case cases[] = {
      {"address and link notices", Notices({{RTM_NEWADDR, 40}, {RTM_DELADDR, 40}, {RTM_NEWLINK, 60}, {RTM_DELLINK, 17}}), 4},
      {"other kinds are not changes", Notices({{RTM_NEWROUTE, 40}, {NLMSG_DONE, 20}, {RTM_NEWADDR, 40}}), 1},
      {"a length below the header ends the walk", Notices({{RTM_NEWADDR, 40}, {RTM_NEWADDR, 8}, {RTM_NEWADDR, 40}}), 1},
      {"a length past the buffer ends the walk",
       [] {
         auto b = Notices({{RTM_NEWLINK, 40}, {RTM_NEWLINK, 400}});
         b.resize(100);
         return b;
       }(),
       1},
      {"a piece of a header", std::vector<uint8_t>(10, 0xFF), 0},
      {"nothing", {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CountNetlinkNotices(c.bytes.data(), c.bytes.size()), c.want) << c.what;
  // The last message's padding may be missing from the buffer.
  auto cut = Notices({{RTM_NEWADDR, 40}, {RTM_DELADDR, 18}});
  cut.resize(cut.size() - 2);
  EXPECT_EQ(CountNetlinkNotices(cut.data(), cut.size()), 2u);
}

class Maintenance : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!netcamsim::InPrivateNetwork()) GTEST_SKIP() << netcamsim::PrivateNetworkProblem();
    const std::string guard = netcamsim::CheckPrivateNetwork();
    ASSERT_TRUE(guard.empty()) << guard;
    namespace_ = std::make_unique<netcamsim::CameraNamespace>();
    if (namespace_->error() != 0) GTEST_SKIP() << "no second namespace: " << namespace_->error();
    pair_ = std::make_unique<netcamsim::VethPair>(*namespace_, netcamsim::VethPair::Ends{});
    if (pair_->error() == EOPNOTSUPP) GTEST_SKIP() << "the kernel offers no veth links";
    ASSERT_EQ(pair_->error(), 0);
    session_name_ = "/ostrel-maintenance-test-" + std::to_string(::getpid());
    clock_ = std::make_unique<win::ScaledClockScope>(5.0);
    // The longest command time-out the option allows: answers come in time on a
    // loaded machine too.
    saved_timeout_ = g_options.gvcp_timeout;
    g_options.gvcp_timeout = 75;
    trace_ = std::make_unique<TraceCapture>();
    g_private_flag = kFlagLevelNormal | kFlagLevelError;
  }
  void TearDown() override {
    manager_.reset();
    camera_.reset();
    trace_.reset();
    clock_.reset();
    pair_.reset();
    namespace_.reset();
    ::shm_unlink(session_name_.c_str());
    g_options.gvcp_timeout = saved_timeout_;
  }
  void Start() { manager_ = std::make_unique<GMngr>(nullptr, models_, session_name_); }
  bool WaitFor(const std::function<bool()>& done, uint32_t most_ms = 20000) {
    const uint32_t start = win::TickCount();
    while (!done()) {
      if (win::TickCount() - start > most_ms) return false;
      win::SleepMs(10);
    }
    return true;
  }
  // The open entries' address texts and MTUs, in order.
  std::vector<std::pair<std::string, uint32_t>> Open() {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (const auto& e : manager_->Adapters())
      if (e.open) out.emplace_back(e.address_text, e.mtu);
    return out;
  }
  using Entries = std::vector<std::pair<std::string, uint32_t>>;

  uint16_t saved_timeout_ = 0;
  ModelTable models_;
  std::string session_name_;
  std::unique_ptr<netcamsim::CameraNamespace> namespace_;
  std::unique_ptr<netcamsim::VethPair> pair_;
  std::unique_ptr<win::ScaledClockScope> clock_;
  std::unique_ptr<TraceCapture> trace_;
  std::unique_ptr<netcamsim::SimCamera> camera_;
  std::unique_ptr<GMngr> manager_;
};

TEST_F(Maintenance, AnAddressChangeOrALinkDownReplacesAnEntryWithoutCameras) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return Open() == Entries{{"169.254.77.1", 1500}}; }));
  const std::string index = std::to_string(if_nametoindex("nc0"));
  // Another subnet: deleting a primary address takes its subnet's secondaries along.
  ASSERT_EQ(netcamsim::AddAddress("nc0", "169.254.78.5", 24), 0);
  ASSERT_EQ(netcamsim::DeleteAddress("nc0", "169.254.77.1", 24), 0);
  const bool ok = WaitFor([&] { return Open() == Entries{{"169.254.78.5", 1500}}; });
  std::string seen;  // what the system and the manager hold, when it went wrong
  for (const auto& e : ListAdapters()) seen += " system " + e.name + " " + e.address_text + ";";
  for (const auto& e : manager_->Adapters()) seen += " held " + e.address_text + (e.open ? " open;" : " closed;");
  ASSERT_TRUE(ok) << seen << " notices " << trace_->Count("notifyloop: notify");
  EXPECT_TRUE(trace_->Contains("notifyloop: notify = "));
  EXPECT_TRUE(trace_->Contains("notifyproc: del, 169.254.77.1, mtu = 1500, ifindex = " + index));
  EXPECT_TRUE(trace_->Contains("cleanadapter: 169.254.77.1, mtu = 1500, ifindex = " + index));
  EXPECT_TRUE(trace_->Contains("notifyproc: 169.254.78.5, mtu = 1500, speed = "));
  EXPECT_EQ(manager_->Adapters().size(), 1u);  // the closed entry went in the same call

  ASSERT_EQ(netcamsim::SetLinkUp("nc0", false), 0);
  ASSERT_TRUE(WaitFor([&] { return manager_->Adapters().empty(); }));
  EXPECT_TRUE(trace_->Contains("notifyproc: del, 169.254.78.5, mtu = 1500"));
  ASSERT_EQ(netcamsim::SetLinkUp("nc0", true), 0);
  ASSERT_EQ(netcamsim::WaitLinkRunning("nc0"), 0);
  EXPECT_TRUE(WaitFor([&] { return Open() == Entries{{"169.254.78.5", 1500}}; }));
}

TEST_F(Maintenance, AnMtuChangeReopensTheAdapterOnlyOnceItsCamerasExpired) {
  netcamsim::DescriptionProfile profile;
  profile.sid.text = "v1";
  namespace_->Run([&] { camera_ = std::make_unique<netcamsim::SimCamera>(0xA9FE4D02u, profile); });
  ASSERT_EQ(camera_->error(), 0);
  Start();
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 1; }));
  const auto first = manager_->LookupGCam("~v1");
  EXPECT_EQ(first->stream_payload, 1408);
  // A session keeps the camera listed whatever it hears.
  ASSERT_EQ(first->open(nullptr, {}), 0);
  ASSERT_EQ(netcamsim::SetLinkMtu("nc0", 9000), 0);
  ASSERT_TRUE(WaitFor([&] { return trace_->Contains("notifyproc: del, 169.254.77.1, mtu = 1500"); }));
  // The camera holds the closed entry, which keeps the fresh one of the same adapter out.
  win::SleepMs(1500);
  const auto held = manager_->Adapters();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_FALSE(held[0].open);
  EXPECT_EQ(held[0].mtu, 1500u);
  EXPECT_EQ(manager_->CameraCount(), 1u);
  first->close();
  // Without discovery the camera falls silent for the manager and expires; then the
  // entry goes, a change is counted and the fresh entry opens.
  ASSERT_TRUE(WaitFor([&] { return Open() == Entries{{"169.254.77.1", 9000}}; }));
  EXPECT_TRUE(trace_->Contains("cleanadapter: notify = "));
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 1; }));
  const auto cam = manager_->LookupGCam("~v1");
  ASSERT_TRUE(cam);
  EXPECT_EQ(cam->adapter()->mtu, 9000u);
  EXPECT_EQ(cam->stream_payload, 8000);  // header 16, bit 45 set
}

}  // namespace
}  // namespace ostrel
