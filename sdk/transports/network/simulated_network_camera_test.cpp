// The simulated network cameras as a program reaches them: the built libostrel.so is
// loaded with OSTREL_SIMULATE naming SIMGIGE-... cameras, which the library plugs in
// on loopback when the program turns the network transport on; only exported
// functions are called. The library runs on its steady clock: waits are real, their
// limits generous bounds, never speed checks.
#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "device/camera/testing/loaded_library.h"
#include "netcamsim/named_cameras.h"
#include "netcamsim/private_network.h"
#include "netcamsim/sim_camera.h"
#include "ostrel.h"
#include "win/hresult.h"

namespace {

class Library {
 public:
  explicit Library(const std::string& models) : library_(OSTREL_LIBRARY_FILE, models) {
    EnumV2 = library_.Find<decltype(&Ostrel_EnumV2)>("Ostrel_EnumV2");
    Open = library_.Find<decltype(&Ostrel_Open)>("Ostrel_Open");
    Close = library_.Find<decltype(&Ostrel_Close)>("Ostrel_Close");
    Stop = library_.Find<decltype(&Ostrel_Stop)>("Ostrel_Stop");
    StartPull = library_.Find<decltype(&Ostrel_StartPullModeWithCallback)>("Ostrel_StartPullModeWithCallback");
    WaitImage = library_.Find<decltype(&Ostrel_WaitImageV4)>("Ostrel_WaitImageV4");
    GigeEnable = library_.Find<decltype(&DllGigeEnable)>("DllGigeEnable");
  }
  bool loaded() const { return library_.loaded(); }
  std::vector<std::string> NetworkIds() const {
    std::vector<CameraDevice> list(OSTREL_MAX_CAMERAS);
    list.resize(EnumV2(list.data()));
    std::vector<std::string> ids;
    for (const CameraDevice& d : list)
      if (d.id[0] == '~') ids.emplace_back(d.id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // The network cameras listed once `count` are, or after the limit.
  std::vector<std::string> WaitForNetworkCameras(size_t count, std::chrono::seconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::vector<std::string> ids = NetworkIds();
    while (ids.size() < count && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ids = NetworkIds();
    }
    return ids;
  }

  decltype(&Ostrel_EnumV2) EnumV2 = nullptr;
  decltype(&Ostrel_Open) Open = nullptr;
  decltype(&Ostrel_Close) Close = nullptr;
  decltype(&Ostrel_Stop) Stop = nullptr;
  decltype(&Ostrel_StartPullModeWithCallback) StartPull = nullptr;
  decltype(&Ostrel_WaitImageV4) WaitImage = nullptr;
  decltype(&DllGigeEnable) GigeEnable = nullptr;

 private:
  ostrel::testing::LoadedLibrary library_;
};

void IgnoreEvent(unsigned, void*) {}

// Which network cameras a program is offered for each OSTREL_SIMULATE list; a name
// twice is two cameras. Another program's simulated camera on the same loopback (here
// one that hears only a host at another address, as that program's would) is never
// listed.
TEST(SimulatedNetworkCamera, AProgramIsOfferedTheNetworkCamerasItsListNames) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  netcamsim::DescriptionProfile other = netcamsim::NamedCameraProfile("SIMGIGE-COLOR")->profile;
  other.sid.text = "OTHER-PROGRAM";
  netcamsim::SimCamera foreign(0x7F0000F2u, other);  // 127.0.0.242
  ASSERT_EQ(foreign.error(), 0);
  foreign.AcceptOnlyFrom(0x7F0000F1u);
  struct Case {
    const char* models;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"SIM-M15B2,SIMGIGE-MONO", {"~SIMGIGE-M1"}},
      {"SIMGIGE-COLOR;SIMGIGE-MONO", {"~SIMGIGE-C1", "~SIMGIGE-M1"}},
      {"SIMGIGE-MONO,SIMGIGE-MONO", {"~SIMGIGE-M1", "~SIMGIGE-M1-2"}},
  };
  for (const Case& c : cases) {
    // No SCOPED_TRACE: its thread-local record would outlive the unloaded library's
    // leak check settings (use_tls=0).
    Library lib(c.models);
    ASSERT_TRUE(lib.loaded()) << c.models;
    EXPECT_TRUE(lib.NetworkIds().empty()) << c.models << ": listed before the program turns the transport on";
    ASSERT_EQ(lib.GigeEnable(nullptr, nullptr), 0) << c.models;
    EXPECT_EQ(lib.WaitForNetworkCameras(c.ids.size(), std::chrono::seconds(30)), c.ids) << c.models;
  }
  // Without a network name the transport runs and finds nothing (the foreign camera
  // answers no one here).
  Library lib("SIM-M15B2");
  ASSERT_EQ(lib.GigeEnable(nullptr, nullptr), 0);
  EXPECT_EQ(lib.WaitForNetworkCameras(1, std::chrono::seconds(2)), std::vector<std::string>{});
}

// The monochrome camera opens and streams its 1280 x 960 frames, each numbered and
// timed, with the bytes the camera sent (its pattern: byte i is i * 7 + i / 256).
TEST(SimulatedNetworkCamera, TheNamedCameraOpensAndStreamsItsPicture) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  Library lib("SIMGIGE-MONO");
  ASSERT_TRUE(lib.loaded());
  ASSERT_EQ(lib.GigeEnable(nullptr, nullptr), 0);
  ASSERT_EQ(lib.WaitForNetworkCameras(1, std::chrono::seconds(30)).size(), 1u);
  HOstrel h = lib.Open("~SIMGIGE-M1");
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(lib.StartPull(h, &IgnoreEvent, nullptr), S_OK);
  constexpr uint32_t kWidth = 1280, kHeight = 960;
  std::vector<uint8_t> image(kWidth * kHeight);
  uint32_t last_seq = 0;
  for (int i = 0; i < 4; ++i) {
    FrameInfo info{};
    ASSERT_EQ(lib.WaitImage(h, 10000, image.data(), 0, 8, 0, &info), S_OK) << "frame " << i;
    EXPECT_EQ(info.width, kWidth);
    EXPECT_EQ(info.height, kHeight);
    constexpr uint32_t kBoth = OSTREL_FRAMEINFO_FLAG_SEQ | OSTREL_FRAMEINFO_FLAG_TIMESTAMP;
    EXPECT_EQ(info.flag & kBoth, kBoth);
    if (i > 0) EXPECT_GT(info.seq, last_seq);
    last_seq = info.seq;
  }
  // Away from the frame number in the first bytes; the image may be handed out
  // bottom-up, so a pixel is looked for in either row order.
  for (const size_t i : {size_t(5000), size_t(kWidth) * 480 + 77, size_t(kWidth) * kHeight / 2 + 1001}) {
    const uint8_t sent = uint8_t(i * 7 + (i >> 8));
    const size_t x = i % kWidth, y = i / kWidth;
    const uint8_t top_down = image[i], bottom_up = image[(kHeight - 1 - y) * kWidth + x];
    EXPECT_TRUE(top_down == sent || bottom_up == sent) << i << ": " << int(top_down) << " / " << int(bottom_up);
  }
  EXPECT_EQ(lib.Stop(h), S_OK);
  lib.Close(h);
}

}  // namespace
