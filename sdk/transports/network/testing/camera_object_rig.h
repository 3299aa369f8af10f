#pragma once
// Test side: a simulated network camera (its control and stream sides at 127.0.0.2)
// on the loopback adapter with the '~' transport registered, for tests of the camera
// object through the exports. The clock is scaled: the camera's and the manager's
// socket threads cannot join the virtual clock. Each program starts the manager once
// (DllGigeEnable in its test); the rig ends it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "base/log/global_options.h"
#include "device/transport_roads.h"
#include "netcamsim/private_network.h"
#include "netcamsim/sim_camera.h"
#include "netcamsim/sim_stream.h"
#include "network/network_transport.h"
#include "network/testing/loopback_adapter.h"
#include "win/clock.h"
#include "win/scaled_clock.h"

namespace ostrel::testing {

inline constexpr uint32_t kRigCamera = 0x7F000002;  // 127.0.0.2

// Polls `done` every 10 clock milliseconds for at most `ms`.
inline bool WaitFor(const std::function<bool()>& done, uint32_t ms = 10000) {
  const uint32_t start = win::TickCount();
  while (!done()) {
    if (win::TickCount() - start > ms) return false;
    win::SleepMs(10);
  }
  return true;
}

class CameraObjectRig : public ::testing::Test {
 protected:
  virtual netcamsim::DescriptionProfile Profile() const = 0;

  void SetUp() override {
    NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
    previous_ = SetAdapterProviderForTesting([] { return LoopbackAdapter(); });
    // The longest command time-out the option allows: the camera answers in time on
    // a loaded machine too.
    saved_timeout_ = g_options.gvcp_timeout;
    saved_wait_ = g_options.gvsp_wait_percent;
    g_options.gvcp_timeout = 75;
    ::setenv("OSTREL_GIGE_SESSION_NAME", ("/ostrel-camera-rig-" + std::to_string(::getpid())).c_str(), 1);
    camera_ = std::make_unique<netcamsim::SimCamera>(kRigCamera, Profile());
    stream_ = std::make_unique<netcamsim::SimStream>(kRigCamera, Profile());
    ASSERT_EQ(camera_->error(), 0);
    ASSERT_EQ(stream_->error(), 0);
    RegisterGigeTransport();
  }
  void TearDown() override {
    if (camera_ == nullptr) return;
    FinishTransports();
    UnregisterTransport('~');
    stream_.reset();
    camera_.reset();
    g_options.gvcp_timeout = saved_timeout_;
    g_options.gvsp_wait_percent = saved_wait_;
    SetAdapterProviderForTesting(previous_);
  }

  win::ScaledClockScope clock_{5.0};
  AdapterProvider previous_;
  uint16_t saved_timeout_ = 0;
  uint16_t saved_wait_ = 0;
  std::unique_ptr<netcamsim::SimCamera> camera_;
  std::unique_ptr<netcamsim::SimStream> stream_;
};

}  // namespace ostrel::testing
