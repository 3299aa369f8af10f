// The manager end to end on loopback inside the test's own network namespace:
// simulated cameras at 127.0.0.2 and up answer its discovery broadcasts.
#include "network/testing/loopback_adapter.h"
#include "network/gmngr.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <semaphore.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <net/if.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

#include "base/log/global_options.h"
#include "catalogue/trace_capture.h"
#include "netcamsim/private_network.h"
#include "netcamsim/sim_camera.h"
#include "win/clock.h"
#include "win/hresult.h"
#include "win/scaled_clock.h"
#include "network/datagram.h"

namespace ostrel {
namespace {


std::vector<SystemAdapter> Loopback() { return testing::LoopbackAdapter(); }

netcamsim::DescriptionProfile Profile(const std::string& sid) {
  netcamsim::DescriptionProfile p;
  p.sid.text = sid;
  p.sn.text = "SN-" + sid;
  return p;
}

class Manager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!netcamsim::InPrivateNetwork()) GTEST_SKIP() << netcamsim::PrivateNetworkProblem();
    const std::string guard = netcamsim::CheckPrivateNetwork();
    ASSERT_TRUE(guard.empty()) << guard;
    previous_ = SetAdapterProviderForTesting(Loopback);
    // The longest command time-out and retry limit the options allow: many cameras
    // answer in time on a loaded machine too.
    saved_timeout_ = g_options.gvcp_timeout;
    saved_retry_ = g_options.gvcp_retry;
    g_options.gvcp_timeout = 75;
    g_options.gvcp_retry = 8;
    session_name_ = "/ostrel-gmngr-test-" + std::to_string(::getpid());
  }
  void TearDown() override {
    manager_.reset();
    cameras_.clear();
    clock_.reset();
    SetAdapterProviderForTesting(previous_);
    g_options.gvcp_timeout = saved_timeout_;
    g_options.gvcp_retry = saved_retry_;
    ::shm_unlink(session_name_.c_str());
  }
  // Discovery and expiry run 20 times faster than real time; `factor` 1 keeps the
  // command time-outs at real length where many cameras answer at once.
  void Start(double factor = 20.0) {
    clock_ = std::make_unique<win::ScaledClockScope>(factor);
    manager_ = std::make_unique<GMngr>([this] { ++hotplugs_; }, *models_, session_name_);
  }
  netcamsim::SimCamera& AddCamera(const netcamsim::DescriptionProfile& p) {
    const uint32_t ip = 0x7F000002u + uint32_t(cameras_.size());
    cameras_.push_back(std::make_unique<netcamsim::SimCamera>(ip, p));
    EXPECT_EQ(cameras_.back()->error(), 0);
    return *cameras_.back();
  }
  // Waits (clock time) until `done` holds; false when `most_ms` ran out.
  bool WaitFor(const std::function<bool()>& done, uint32_t most_ms = 10000) {
    const uint32_t start = win::TickCount();
    while (!done()) {
      if (win::TickCount() - start > most_ms) return false;
      win::SleepMs(10);
    }
    return true;
  }
  std::vector<CameraDevice> List() {
    std::vector<CameraDevice> list;
    manager_->EnumGige(list);
    return list;
  }

  AdapterProvider previous_ = nullptr;
  uint16_t saved_timeout_ = 0;
  uint16_t saved_retry_ = 0;
  std::unique_ptr<win::ScaledClockScope> clock_;
  std::unique_ptr<ModelTable> models_ = std::make_unique<ModelTable>();
  std::string session_name_;
  std::vector<std::unique_ptr<netcamsim::SimCamera>> cameras_;
  std::unique_ptr<GMngr> manager_;
  std::atomic<int> hotplugs_{0};
};

TEST_F(Manager, CamerasAreListedInSidOrderAndFoundBySidOrSerial) {
  AddCamera(Profile("c3"));
  AddCamera(Profile("c1"));
  AddCamera(Profile("c2"));
  Start();
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 3; }));
  const auto list = List();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_STREQ(list[0].id, "~c1");
  EXPECT_STREQ(list[1].id, "~c2");
  EXPECT_STREQ(list[2].id, "~c3");
  EXPECT_STREQ(list[0].displayname, "bench camera");
  ASSERT_NE(list[0].model, nullptr);
  EXPECT_STREQ(list[0].model->name, "NC4K");
  // The callback follows each insertion, outside the list lock.
  EXPECT_TRUE(WaitFor([&] { return hotplugs_.load() == 3; })) << hotplugs_.load();

  char label[16] = {};
  EXPECT_EQ(manager_->GetGigeCamLabel("~c1", label, sizeof label), 0);
  EXPECT_STREQ(label, "127.0.0.3");
  EXPECT_EQ(manager_->GetGigeCamLabel("~nothere", label, sizeof label), E_INVALIDARG);
  const auto by_sn = manager_->LookupGCam("~SN-c2");
  ASSERT_TRUE(by_sn);
  EXPECT_EQ(by_sn->record().sid, "c2");
  EXPECT_EQ(by_sn->stream_payload, 1408);  // MTU 1500
  EXPECT_EQ(by_sn->stream_header, 16);
  EXPECT_FALSE(manager_->LookupGCam("~SN-c9"));
}

TEST_F(Manager, ACameraWithoutIdentityIsListedUnderItsMacAndAdapter) {
  netcamsim::DescriptionProfile p;
  p.sid = {"", 8, true};
  p.sn = {"", 8, true};
  AddCamera(p);
  Start();
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 1; }));
  const std::string sid = "024e43000123~" + std::to_string(if_nametoindex("lo"));
  EXPECT_EQ(std::string(List()[0].id), "~" + sid);
  EXPECT_TRUE(manager_->LookupGCam("~024e43000123"));  // by its serial, made from the MAC
}

TEST_F(Manager, ANewNameChangesTheDisplayNameAndCallsBackOnce) {
  auto& camera = AddCamera(Profile("c1"));
  Start();
  ASSERT_TRUE(WaitFor([&] { return hotplugs_.load() == 1; }));
  camera.SetName("north pier");
  ASSERT_TRUE(WaitFor([&] { return std::string(List()[0].displayname) == "north pier"; }));
  EXPECT_TRUE(WaitFor([&] { return hotplugs_.load() == 2; }));
  // The same name in the next replies changes nothing.
  const size_t requests = camera.DiscoveryRequests();
  ASSERT_TRUE(WaitFor([&] { return camera.DiscoveryRequests() >= requests + 2; }));
  EXPECT_EQ(hotplugs_.load(), 2);
  camera.SetName("");  // no name, no oem: the model
  ASSERT_TRUE(WaitFor([&] { return std::string(List()[0].displayname) == "NC4K"; }));
  EXPECT_TRUE(WaitFor([&] { return hotplugs_.load() == 3; }));
}

TEST_F(Manager, ASilentCameraWithoutSessionLeavesAfterThreeSeconds) {
  auto& quiet = AddCamera(Profile("c1"));
  AddCamera(Profile("c2"));
  Start();
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 2 && hotplugs_.load() == 2; }));
  const int before = hotplugs_.load();
  const auto leaving = manager_->LookupGCam("~c1");
  ASSERT_TRUE(leaving);
  quiet.SetSilent(true);
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 1; }));
  EXPECT_GT(win::TickCount() - leaving->last_receive(), 3000u);
  EXPECT_STREQ(List()[0].id, "~c2");
  EXPECT_TRUE(WaitFor([&] { return hotplugs_.load() == before + 1; }));
  quiet.SetSilent(false);
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 2; }));
}

TEST_F(Manager, SeventyCamerasAreAllListedAndAnswer) {
  for (int i = 0; i < 70; ++i) AddCamera(Profile("m" + std::to_string(100 + i)));
  Start(1.0);
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 70; }, 20000))
      << manager_->CameraCount();
  for (int i = 0; i < 70; ++i) {
    const auto cam = manager_->LookupGCam("~m" + std::to_string(100 + i));
    ASSERT_TRUE(cam);
    ASSERT_EQ(cam->put(kLocalTimeout, 75), 0);  // the longest time-out the option allows
    // Commands go by broadcast within a session: the session byte names the camera.
    ASSERT_EQ(cam->open(nullptr, {}), 0) << i;
    std::array<uint8_t, 16> value{};
    value[0] = uint8_t(i + 1);
    EXPECT_EQ(GCamPutValue(cam, 0x300, value), 0) << i;
    cam->close();  // its heartbeat would reach every camera
  }
  for (int i = 0; i < 70; ++i) {
    // Every camera hears every broadcast; each takes only its own session's value.
    EXPECT_EQ(cameras_[size_t(i)]->Parameter(0x300), i + 1) << i;
  }
}

TEST_F(Manager, ADatagramStormChangesNothingButTheCountersAndTheCameraStillAnswers) {
  auto& camera = AddCamera(Profile("c1"));
  Start(1.0);
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 1; }));
  const auto cam = manager_->LookupGCam("~c1");
  ASSERT_TRUE(cam);
  ASSERT_EQ(cam->put(kLocalTimeout, 75), 0);
  ASSERT_EQ(cam->open(nullptr, {}), 0);
  std::array<uint8_t, 16> value{};
  value[0] = 41;
  ASSERT_EQ(GCamPutValue(cam, 0x301, value), 0);
  // Silent meanwhile, the camera sends nothing but the storm: every datagram that
  // arrives is counted once, as used, dropped or for nobody. The camera knows the
  // adapter socket and the connection's socket: half the storm goes to each, in
  // bursts the sockets' buffers hold.
  camera.SetSilent(true);
  win::SleepMs(100);
  auto accounted = [&] { return manager_->datagrams().total() + cam->datagrams().total(); };
  const uint64_t before = accounted();
  const DatagramCounts adapter_before = manager_->datagrams();
  size_t sent = 0;
  for (uint32_t burst = 0; burst < 200; ++burst) {
    sent += camera.Storm(50, 20261219 + burst);
    ASSERT_TRUE(WaitFor([&] { return accounted() - before == sent; }, 5000)) << accounted() - before << " of " << sent;
  }
  EXPECT_EQ(sent, 10000u);
  const DatagramCounts adapter = manager_->datagrams();
  const DatagramCounts own = cam->datagrams();
  EXPECT_GT(adapter.discarded - adapter_before.discarded, 1000u);  // most random bytes are no datagram
  EXPECT_GT(own.discarded, 1000u);
  camera.SetSilent(false);
  value[0] = 42;
  EXPECT_EQ(GCamPutValue(cam, 0x301, value), 0);
  EXPECT_EQ(camera.Parameter(0x301), 42);
  EXPECT_EQ(manager_->CameraCount(), 1u);
  EXPECT_EQ(manager_->LookupGCam("~c1"), cam);
  EXPECT_STREQ(List()[0].displayname, "bench camera");
  cam->close();
}

// Another user truncates the machine-wide session counter while the process runs: the
// next open takes its session byte from a private counter instead of dying of SIGBUS.
TEST_F(Manager, AnOpenAfterTheSessionCounterWasTruncatedStillGetsASession) {
  AddCamera(Profile("c1"));
  Start(1.0);
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 1; }));
  const auto cam = manager_->LookupGCam("~c1");
  ASSERT_TRUE(cam);
  ASSERT_TRUE(manager_->sessions().shared());
  ASSERT_EQ(::truncate(("/dev/shm" + session_name_).c_str(), 0), 0);
  ASSERT_EQ(cam->open(nullptr, {}), 0);
  EXPECT_NE(cam->session(), 0);
  EXPECT_FALSE(manager_->sessions().shared());
  cam->close();
}

TEST_F(Manager, TheSendLineIsWrittenEveryTenthBroadcast) {
  TraceCapture trace;
  g_private_flag = kFlagLevelVerbose | kFlagLevelNormal;
  AddCamera(Profile("c1"));
  Start();
  ASSERT_TRUE(WaitFor([&] { return trace.Contains("send = 20,"); }, 30000));
  EXPECT_TRUE(trace.Contains("loop: 127.0.0.1, send = 0, recv = 0"));
  EXPECT_TRUE(trace.Contains("loop: 127.0.0.1, send = 10, recv = "));
  EXPECT_EQ(trace.Count("loop: 127.0.0.1, send = "), 3u);
  manager_.reset();
}

TEST_F(Manager, ASessionOpensDeliversEventsBeatsAndClosesAgainstTheCamera) {
  auto& camera = AddCamera(Profile("c1"));
  Start(1.0);
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 1; }));
  const auto cam = manager_->LookupGCam("~c1");
  ASSERT_TRUE(cam);
  // A camera that is only listed holds no socket; its first open makes them.
  EXPECT_EQ(cam->unicast(), -1);
  EXPECT_EQ(cam->broadcast(), -1);
  ASSERT_EQ(cam->put(kLocalTimeout, 75), 0);
  camera.SetBusy(true);
  EXPECT_EQ(cam->open(nullptr, {}), int32_t(0x800700AAu));
  EXPECT_GE(cam->unicast(), 0);
  EXPECT_GE(cam->broadcast(), 0);
  EXPECT_EQ(cam->session(), 0);
  camera.SetBusy(false);

  std::atomic<uint32_t> delivered{0};
  ASSERT_EQ(cam->open(nullptr, [&](uint32_t code, int32_t, const uint8_t*) { delivered = code; }), 0);
  const uint8_t session = cam->session();
  EXPECT_NE(session, 0);
  EXPECT_EQ(camera.session(), session);
  EXPECT_EQ(cam->open(nullptr, {}), int32_t(0x800700AAu));
  camera.SendEvent(0x21);
  EXPECT_TRUE(WaitFor([&] { return delivered.load() == 0x21; }));
  auto count = [&camera](uint8_t kind, uint32_t para) {
    size_t n = 0;
    for (const auto& d : camera.Received())
      n += d.bytes.size() >= 12 && d.bytes[3] == kind && LoadU32(&d.bytes[8]) == para;
    return n;
  };
  EXPECT_TRUE(WaitFor([&] { return count('A', 0x21) == 1; }));
  // The heartbeat goes to the camera's address and by broadcast.
  EXPECT_TRUE(WaitFor([&] { return count('P', gige::kParaHeartbeat) >= 4; }, 3000));
  cam->close();
  EXPECT_EQ(camera.session(), 0);
  size_t closes = 0;
  for (const auto& d : camera.Received()) closes += d.bytes.size() >= 4 && d.bytes[3] == 'C';
  EXPECT_EQ(closes, 1u);  // answered at once: never repeated
}

TEST_F(Manager, AnIdentityWriteForAnAdapterNoLongerListedSendsNothing) {
  auto& camera = AddCamera(Profile("c1"));
  Start(1.0);
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 1; }));
  const auto listed = manager_->LookupGCam("~c1");
  ASSERT_TRUE(listed);
  // The same camera as a connection on an adapter entry the manager does not hold
  // (what a rebuilt adapter list leaves behind).
  AdapterEntry gone = *listed->adapter();
  GCam stale(listed->record(), &gone);
  stale.SetManager(manager_.get());
  const size_t before = camera.Received().size();
  const uint8_t mac[6] = {2, 0, 0, 0, 0, 9};
  EXPECT_EQ(IdentityWrite(stale, gige::kParaMac, mac, 6, 40), E_INVALIDARG);
  uint8_t config[kIpRecordSize] = {};
  EXPECT_EQ(IdentityWrite(stale, gige::kParaIpConfig, config, sizeof config, 40), E_INVALIDARG);
  EXPECT_EQ(IdentityWrite(*listed, gige::kParaMac, mac, 5, 40), E_INVALIDARG);
  win::SleepMs(50);
  const auto received = camera.Received();
  for (size_t i = before; i < received.size(); ++i) {
    const auto& d = received[i];
    EXPECT_FALSE(d.bytes.size() >= 12 && d.bytes[3] == 'P' && LoadU32(&d.bytes[8]) <= 1);
  }
}

TEST_F(Manager, TheMachineWideStopMarksEveryCameraLostOnce) {
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal | kFlagLevelError;
  AddCamera(Profile("c1"));
  AddCamera(Profile("c2"));
  Start(1.0);
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 2; }));
  const auto c1 = manager_->LookupGCam("~c1");
  const auto c2 = manager_->LookupGCam("~c2");
  ASSERT_EQ(c1->put(kLocalTimeout, 75), 0);
  std::atomic<int> lost{0};
  ASSERT_EQ(c1->open(nullptr, [&](uint32_t code, int32_t length, const uint8_t* data) {
    if (code == kEventCameraLost && length == 0 && data == nullptr) ++lost;
  }), 0);
  sem_t* stop = ::sem_open(StopObjectName().c_str(), O_CREAT, 0666, 0);
  ASSERT_NE(stop, SEM_FAILED);
  ASSERT_EQ(::sem_post(stop), 0);
  ASSERT_TRUE(WaitFor([&] { return c1->lost_reported() && c2->lost_reported(); }));
  EXPECT_TRUE(WaitFor([&] { return lost.load() == 1; }));  // c2 has no session: no callback
  ASSERT_EQ(::sem_post(stop), 0);
  ASSERT_TRUE(WaitFor([&] { return trace.Count("notifystop: sid = c2") == 2; }));
  EXPECT_EQ(trace.Count("notifystop: sid = c1, model = NC4K, ifindex = "), 2u);
  EXPECT_EQ(lost.load(), 1);
  ::sem_close(stop);
  c1->close();
}

TEST_F(Manager, ACameraLeavingAnUnchangedAdapterCountsNoChange) {
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal | kFlagLevelError;
  auto& camera = AddCamera(Profile("c1"));
  Start();
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 1; }));
  camera.SetSilent(true);
  ASSERT_TRUE(WaitFor([&] { return manager_->CameraCount() == 0; }));
  EXPECT_TRUE(WaitFor([&] { return trace.Contains("cleanadapter: retry = 1"); }));
  EXPECT_FALSE(trace.Contains("cleanadapter: notify"));
  EXPECT_FALSE(trace.Contains("cleanadapter: 127.0.0.1"));
  EXPECT_EQ(manager_->changes(), 0u);
  EXPECT_FALSE(trace.Contains("notifyproc"));
  ASSERT_EQ(manager_->Adapters().size(), 1u);
  EXPECT_TRUE(manager_->Adapters()[0].open);
}

}  // namespace
}  // namespace ostrel
