// A flood of discovery replies inventing cameras, on loopback inside the test's own
// network namespace: a sender at 127.0.0.50 answers every discovery broadcast with
// 1500 made-up ids and model names, twice a broadcast. The manager's list, the model
// table and the process's descriptors stay bounded, the refusals are traced once, and
// a real camera that starts answering during the flood is listed.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/log/global_options.h"
#include "catalogue/model_table.h"
#include "catalogue/trace_capture.h"
#include "netcamsim/camera_profile.h"
#include "netcamsim/datagram_tap.h"
#include "netcamsim/private_network.h"
#include "netcamsim/sim_camera.h"
#include "network/datagram.h"
#include "network/gmngr.h"
#include "network/testing/loopback_adapter.h"
#include "win/clock.h"
#include "win/scaled_clock.h"

namespace ostrel {
namespace {

size_t Descriptors() {
  size_t n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

std::vector<SystemAdapter> Loopback() { return testing::LoopbackAdapter(); }

constexpr ResolutionEntry kRealRes[] = {{4096, 2160, 30, 1, 1}};

TEST(DiscoveryFlood, InventedCamerasStayBoundedAndARealCameraIsStillListed) {
  if (!netcamsim::InPrivateNetwork()) GTEST_SKIP() << netcamsim::PrivateNetworkProblem();
  const std::string guard = netcamsim::CheckPrivateNetwork();
  ASSERT_TRUE(guard.empty()) << guard;
  const AdapterProvider previous = SetAdapterProviderForTesting(Loopback);
  TraceCapture trace;
  const std::string session_name = "/ostrel-flood-test-" + std::to_string(::getpid());

  // The real camera's model is one the catalogue holds.
  auto models = std::make_unique<ModelTable>();
  RecordSeed seed;
  seed.name = detail::MakeName("NC 4K", {});
  seed.cls = detail::MakeName("NC4K", {});
  seed.key = "NC";
  seed.restab = kRealRes;
  seed.preview = 1;
  seed.values.flag = kFlagCmos | kFlagRaw8 | (1ULL << 45);
  seed.values.variant = 1;
  ASSERT_TRUE(models->Register(seed));
  const size_t catalogue = models->size();

  netcamsim::DatagramTap listener(INADDR_ANY, gige::kDiscoveryPort);
  netcamsim::DatagramTap flooder(0x7F000032u, 0);
  ASSERT_EQ(listener.error(), 0);
  ASSERT_EQ(flooder.error(), 0);
  constexpr int kInvented = 1500;
  std::vector<std::vector<uint8_t>> replies;
  for (int i = 0; i < kInvented; ++i) {
    netcamsim::DescriptionProfile p;
    p.sid.text = "flood" + std::to_string(i);
    p.sn.text = "FL" + std::to_string(i);
    p.model.text = "FLOOD" + std::to_string(i);
    replies.push_back(netcamsim::DiscoveryReply(p));
  }

  const size_t descriptors_before = Descriptors();
  {
    win::ScaledClockScope clock(5.0);
    auto manager = std::make_unique<GMngr>(nullptr, *models, session_name);
    std::unique_ptr<netcamsim::SimCamera> real;
    size_t most_listed = 0, most_descriptors = 0;
    bool real_listed = false;
    const uint32_t start = win::TickCount();
    for (int broadcasts = 0; broadcasts < 12; ++broadcasts) {
      std::optional<netcamsim::ReceivedDatagram> asked;
      while (!(asked = listener.Receive(3000)) || asked->bytes.size() < 4 || asked->bytes[3] != gige::kDiscovery) {
        ASSERT_LT(win::TickCount() - start, 60000u) << "no discovery broadcast";
      }
      for (int round = 0; round < 2; ++round) {
        for (const auto& r : replies) {
          (void)::sendto(flooder.fd(), r.data(), r.size(), 0, reinterpret_cast<const sockaddr*>(&asked->from),
                         sizeof asked->from);
        }
      }
      if (broadcasts == 4) {
        netcamsim::DescriptionProfile p;
        p.sid.text = "real";
        real = std::make_unique<netcamsim::SimCamera>(0x7F000002u, p);
        ASSERT_EQ(real->error(), 0);
      }
      most_listed = std::max(most_listed, manager->CameraCount());
      most_descriptors = std::max(most_descriptors, Descriptors());
      real_listed = real_listed || manager->LookupGCam("~real") != nullptr;
    }
    EXPECT_TRUE(real_listed) << "the real camera was not listed during the flood";
    EXPECT_LE(most_listed, kCamerasPerAdapter + kCatalogueReserve);
    EXPECT_LE(models->size(), catalogue + kRuntimeModelLimit);
    // The manager's own sockets, the simulators' and a few for the loop: no socket per
    // invented camera.
    EXPECT_LT(most_descriptors, descriptors_before + 64);
    EXPECT_LE(trace.Count("cameras listed, refused sid"), 1u);
    EXPECT_EQ(trace.Count("new cameras a second, refused sid"), 1u);
    EXPECT_LE(trace.Count("run-time models, refused"), 1u);
    manager.reset();
    real.reset();
  }
  SetAdapterProviderForTesting(previous);
  ::shm_unlink(session_name.c_str());
}

}  // namespace
}  // namespace ostrel
