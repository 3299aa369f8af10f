// A network camera through the camera object, as a program calls the exports: the
// manager lists the simulated camera, '~' and its sid open it (a session at the
// camera), push mode streams its frames with the per-frame values of their trailers
// under seeded loss, the stop writes the stream's statistics, and the close ends the
// session so that the camera opens again. One program of its own: the manager
// starts once per process.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "catalogue/trace_capture.h"
#include "device/transport_roads.h"
#include "netcamsim/private_network.h"
#include "netcamsim/sim_camera.h"
#include "netcamsim/sim_stream.h"
#include "network/gmngr.h"
#include "network/network_transport.h"
#include "network/testing/camera_object_rig.h"
#include "network/testing/fake_packet_driver.h"
#include "network/testing/loopback_adapter.h"
#include "ostrel.h"
#include "win/clock.h"
#include "win/event.h"
#include "win/hresult.h"
#include "win/scaled_clock.h"

namespace ostrel {
namespace {

using testing::WaitFor;

// The frame headers that reach the program's push callback.
struct Frames {
  std::mutex mutex;
  std::vector<FrameInfo> infos;
  win::Event arrived{win::Event::ResetMode::kAuto};
  static void Callback(const void* data, const FrameInfo* info, int snap, void* ctx) {
    auto* self = static_cast<Frames*>(ctx);
    if (data == nullptr || info == nullptr || snap != 0) return;
    {
      std::lock_guard lock(self->mutex);
      self->infos.push_back(*info);
    }
    self->arrived.Set();
  }
  bool Wait(size_t n) {
    const uint32_t start = win::TickCount();
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (infos.size() >= n) return true;
      }
      if (win::TickCount() - start > 20000) return false;
      (void)arrived.Wait(100);
    }
  }
  std::vector<FrameInfo> Taken() {
    std::lock_guard lock(mutex);
    return infos;
  }
};

// Puts of `para` the camera received, in order.
std::vector<int32_t> PutsOf(netcamsim::SimCamera& camera, uint32_t para) {
  std::vector<int32_t> out;
  std::vector<uint32_t> seen;
  for (const auto& d : camera.Received()) {
    const auto& b = d.bytes;
    if (b.size() < 16 || b[3] != 'P') continue;
    const uint32_t got = uint32_t(b[8]) | uint32_t(b[9]) << 8 | uint32_t(b[10]) << 16 | uint32_t(b[11]) << 24;
    const uint32_t seq = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    if (got != para) continue;
    // A repeat by the retry rule carries the same seq: one put.
    if (std::find(seen.begin(), seen.end(), seq) != seen.end()) continue;
    seen.push_back(seq);
    out.push_back(int32_t(uint32_t(b[12]) | uint32_t(b[13]) << 8 | uint32_t(b[14]) << 16 | uint32_t(b[15]) << 24));
  }
  return out;
}

class GigeCameraObject : public testing::CameraObjectRig {
 protected:
  netcamsim::DescriptionProfile Profile() const override {
    netcamsim::DescriptionProfile p;
    p.sid.text = "c1";
    p.res = {{.width = 320, .height = 240}};
    p.extrabytes = 64;
    p.tsclock = 1000.0;
    return p;
  }
};

TEST_F(GigeCameraObject, OpensStreamsWithTheTrailersValuesStopsAndClosesThroughTheExports) {
  EXPECT_EQ(Ostrel_Open("~c1"), nullptr) << "no manager yet";
  ASSERT_EQ(DllGigeEnable(nullptr, nullptr), 0);
  ASSERT_TRUE(WaitFor([] { return GigeManager()->CameraCount() == 1; }));
  EXPECT_EQ(Ostrel_Open("~c9"), nullptr) << "no such camera";

  HOstrel h = Ostrel_Open("~c1");
  ASSERT_NE(h, nullptr);
  EXPECT_NE(camera_->session(), 0) << "the open holds a session";
  EXPECT_EQ(PutsOf(*camera_, 60), (std::vector<int32_t>{0})) << "the heartbeat time-out, no debugger";
  EXPECT_EQ(Ostrel_put_Option(h, 90, 2), 0);
  EXPECT_EQ(PutsOf(*camera_, 60), (std::vector<int32_t>{0, 1})) << "mode 2 always stretches it";

  // The numbered network options reach the device part; out of range sends nothing.
  const size_t received = camera_->Received().size();
  struct Refused {
    uint32_t option;
    int32_t value;
  } refused[] = {{0x71, 2}, {0x71, 76}, {0x72, 1}, {0x72, 9}, {0x73, 101}, {0x73, -1}, {0x1007, 10001}, {0x1008, -1}};
  for (const Refused& r : refused) {
    EXPECT_EQ(Ostrel_put_Option(h, r.option, r.value), E_INVALIDARG) << std::hex << r.option << " " << r.value;
  }
  EXPECT_EQ(camera_->Received().size(), received);
  int32_t value = -1;
  EXPECT_EQ(Ostrel_put_Option(h, 0x71, 40), 0);
  EXPECT_EQ(Ostrel_get_Option(h, 0x71, &value), 0);
  EXPECT_EQ(value, 75) << "the library option, not the connection's time-out";
  EXPECT_EQ(Ostrel_put_Option(h, 0x71, 75), 0);
  EXPECT_EQ(Ostrel_put_Option(h, 0x1008, 0), 0);
  EXPECT_EQ(Ostrel_get_Option(h, 0x1008, &value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Ostrel_put_Option(h, 0x73, 100), 0);
  EXPECT_EQ(Ostrel_get_Option(h, 0x73, &value), E_INVALIDARG) << "the wait percent is not readable";
  EXPECT_EQ(Ostrel_put_Option(h, 0x1007, 0), 0);
  EXPECT_EQ(Ostrel_get_Option(h, 0x1007, &value), int32_t(0x8000FFFFu)) << "no stream yet";
  char text[64] = {};
  EXPECT_EQ(DllReadPtr(h, "productiondate", sizeof text, text), 0);
  EXPECT_STREQ(text, "20240115");
  EXPECT_EQ(DllReadPtr(h, "fpgaversion", sizeof text, text), 0);
  EXPECT_STREQ(text, "7");
  EXPECT_EQ(Ostrel_query_Name(h, text), 0);
  EXPECT_STREQ(text, "bench camera");

  // Loss on first sends only: with the whole wait every frame is completed by resends.
  g_options.gvsp_wait_percent = 100;
  stream_->SetFaults({.seed = 7, .first_loss = 0.01});
  // A frame rate the camera object's pipeline keeps up with under the sanitizers.
  stream_->SetFramePeriod(250);
  Frames frames;
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  ASSERT_EQ(Ostrel_StartPushModeV4(h, &Frames::Callback, &frames, nullptr, nullptr), 0);
  EXPECT_TRUE(trace.Contains("startStep: cycl = false")) << "on sockets the buffers stay with the camera object";
  ASSERT_TRUE(frames.Wait(12));
  EXPECT_EQ(PutsOf(*camera_, 8232), (std::vector<int32_t>{0})) << "the trigger mode at the start";
  EXPECT_EQ(PutsOf(*camera_, 8309), (std::vector<int32_t>{0}));
  EXPECT_EQ(PutsOf(*camera_, 8), (std::vector<int32_t>{0})) << "the pause ends";
  // The running stream takes the value as given, even past 100.
  EXPECT_EQ(Ostrel_put_Option(h, 0x73, 50), 0);
  EXPECT_TRUE(trace.Contains("put: wait percent = 50")) << "the running stream takes it";
  // By name the value is the size word, unchecked by the camera object.
  const uint32_t unused = 0;
  EXPECT_EQ(DllWritePtr(h, "gvspwaitpercent", 150, &unused), 0);
  EXPECT_TRUE(trace.Contains("put: wait percent = 150"));
  EXPECT_EQ(Ostrel_get_Option(h, 0x1007, &value), 0) << "with a stream, its loss setting";
  EXPECT_EQ(value, 0);
  ASSERT_EQ(Ostrel_Stop(h), 0);
  EXPECT_TRUE(WaitFor([&] { return stream_->Trace().stops == 1; }));

  EXPECT_FALSE(trace.Contains("fix_extrabytes")) << trace.First("fix_extrabytes");
  EXPECT_FALSE(trace.Contains("full front buffer")) << "the camera object kept up with the camera";
  const std::vector<FrameInfo> infos = frames.Taken();
  ASSERT_GE(infos.size(), 12u);
  for (size_t i = 0; i < infos.size(); ++i) {
    const FrameInfo& f = infos[i];
    EXPECT_EQ(f.flag & 0x7u, 0x7u) << i;
    EXPECT_EQ(f.seq, infos[0].seq + i) << "consecutive frames";
    EXPECT_EQ(f.timestamp, uint64_t(f.seq) * netcamsim::SimStream::kFrameMs) << "ticks over tsclock";
    EXPECT_EQ(f.valueB, netcamsim::SimStream::kExposureUs) << "the exposure of the trailer";
    EXPECT_EQ(f.width, 320u);
    EXPECT_EQ(f.height, 240u);
  }
  const netcamsim::StreamTrace sent = stream_->Trace();
  EXPECT_GT(sent.lost_by_plan, 0u) << "the seed lost packets";
  EXPECT_GE(sent.resends_served, sent.lost_by_plan);
  const std::string stat_line = "stopStep: eth recv = ";
  ASSERT_TRUE(trace.Contains(stat_line));
  const std::string log = trace.First(stat_line);
  const size_t at = log.find(stat_line);
  unsigned long long recv = 0, lost = 0;
  unsigned total = 0, discard = 0, ack = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at + stat_line.size(), "%llu, lost = %llu, total = %u, discard = %u, ack = %u",
                        &recv, &lost, &total, &discard, &ack),
            5);
  EXPECT_GE(recv, uint64_t(infos.size()) * (sent.packets_sent / std::max<uint32_t>(sent.frames_sent, 1)))
      << "the datagrams of every frame delivered";
  EXPECT_GE(total, infos.size());
  EXPECT_GT(ack, 0u);

  // The statistics the stop saved, through the camera object.
  uint8_t stat[40] = {};
  EXPECT_EQ(DllReadPtr(h, "stat", sizeof stat, stat), 0);
  uint64_t saved_recv = 0;
  uint32_t saved_total = 0;
  std::memcpy(&saved_recv, stat, 8);
  std::memcpy(&saved_total, stat + 16, 4);
  EXPECT_EQ(saved_recv, recv);
  EXPECT_EQ(saved_total, total);

  // The next start replaces an override outside 0 to 100 by the library option.
  {
    TraceCapture restart;
    g_private_flag = kFlagLevelNormal;
    Frames more;
    ASSERT_EQ(Ostrel_StartPushModeV4(h, &Frames::Callback, &more, nullptr, nullptr), 0);
    EXPECT_TRUE(restart.Contains("wait percent = 100")) << restart.First("GEng");
    EXPECT_FALSE(restart.Contains("wait percent = 150"));
    EXPECT_TRUE(more.Wait(2));
    ASSERT_EQ(Ostrel_Stop(h), 0);
  }

  Ostrel_Close(h);
  EXPECT_EQ(camera_->session(), 0) << "the close ends the session";
  HOstrel again = Ostrel_Open("~c1");
  ASSERT_NE(again, nullptr) << "a closed camera opens again";
  EXPECT_NE(camera_->session(), 0);
  Ostrel_Close(again);
  EXPECT_EQ(camera_->session(), 0);

  // Auto exposure runs on the network camera's frames: the camera always sends the same
  // picture, so with a target far above it the time grows and each new time is sent.
  HOstrel a = Ostrel_Open("~c1");
  ASSERT_NE(a, nullptr);
  uint32_t lowest = 0, highest = 0, initial = 0;
  ASSERT_EQ(Ostrel_get_ExpTimeRange(a, &lowest, &highest, &initial), 0);
  const uint32_t start = std::clamp<uint32_t>(initial, lowest + 1, highest / 2);
  ASSERT_EQ(Ostrel_put_ExpoTime(a, start), 0);
  ASSERT_EQ(Ostrel_put_AutoExpoTarget(a, 220), 0);
  ASSERT_EQ(Ostrel_put_AutoExpoEnable(a, 1), 0);
  stream_->SetFaults({});
  stream_->SetFramePeriod(100);
  Frames exposed;
  ASSERT_EQ(Ostrel_StartPushModeV4(a, &Frames::Callback, &exposed, nullptr, nullptr), 0);
  uint32_t now = start;
  EXPECT_TRUE(WaitFor([&] {
    (void)Ostrel_get_ExpoTime(a, &now);
    return now > start;
  })) << "the time stays at " << now << " after " << exposed.Taken().size() << " frames";
  EXPECT_EQ(Ostrel_Stop(a), 0);
  const std::vector<int32_t> times_sent = PutsOf(*camera_, 11);
  EXPECT_TRUE(std::any_of(times_sent.begin(), times_sent.end(), [start](int32_t t) { return t > int32_t(start); }))
      << "the longer time reached the camera";
  Ostrel_Close(a);

  // With a packet driver at level 2 frames arrive in the camera object's own buffers,
  // and each buffer it hands back reaches the driver once, with its driver value.
  testing::FakeDriver driver(320 * 240 + 64, Profile());
  const int32_t saved_level = g_options.gige_pdrv;
  g_options.gige_pdrv = 2;
  HOstrel d = Ostrel_Open("~c1");
  ASSERT_NE(d, nullptr);
  Frames driven;
  TraceCapture trace2;
  g_private_flag = kFlagLevelNormal;
  ASSERT_EQ(Ostrel_StartPushModeV4(d, &Frames::Callback, &driven, nullptr, nullptr), 0);
  EXPECT_TRUE(trace2.Contains("startStep: cycl = true"));
  const std::vector<FrontBuffer*> bound = driver.Bound();
  ASSERT_GE(bound.size(), 2u);
  constexpr uint32_t kDriven = 4;
  auto returned = [&driver] {
    std::lock_guard lock(driver.mutex_);
    return driver.returned;
  };
  for (uint32_t i = 0; i < kDriven; ++i) {
    FrontBuffer* b = bound[i % bound.size()];
    // The next report names a buffer once the camera object has it back.
    if (i >= bound.size()) {
      ASSERT_TRUE(WaitFor([&] { return returned().size() > i - bound.size(); }));
    }
    driver.Push({.frame = i + 1, .buffer = b, .value = 100 + i});
  }
  ASSERT_TRUE(driven.Wait(kDriven));
  ASSERT_TRUE(WaitFor([&] { return returned().size() >= kDriven; }));
  const std::vector<DriverReturnRecord> back = returned();
  EXPECT_EQ(back.size(), kDriven) << "each buffer once";
  for (uint32_t i = 0; i < kDriven && i < back.size(); ++i) {
    EXPECT_EQ(back[i].buffer, reinterpret_cast<uintptr_t>(bound[i % bound.size()])) << i;
    EXPECT_EQ(back[i].value, 100u + i) << "the driver's value comes back with its buffer";
  }
  const std::vector<FrameInfo> infos2 = driven.Taken();
  for (uint32_t i = 0; i < infos2.size(); ++i) EXPECT_EQ(infos2[i].seq, i + 1) << "the trailer of the driver's frame";
  EXPECT_EQ(Ostrel_Stop(d), 0);
  Ostrel_Close(d);
  g_options.gige_pdrv = saved_level;
}

}  // namespace
}  // namespace ostrel
