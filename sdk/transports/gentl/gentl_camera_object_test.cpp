// GenTL cameras through the camera object, as a program calls the exports: the
// enumeration after the other transports, open, push-mode streaming with buffers
// handed back to the producer, a region written at the next start, stop, close and
// the unload step.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "catalogue/trace_capture.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/transport_roads.h"
#include "gentl/gentl_test_support.h"
#include "gentl/gentl_transport.h"
#include "gentl/tl_mngr.h"
#include "win/virtual_clock.h"

namespace ostrel::testing {
namespace {

struct PushedFrames {
  std::mutex mutex;
  size_t count = 0;
  win::Event enough{win::Event::ResetMode::kManual};
  size_t wanted = 6;
  static void Callback(const void* data, const FrameInfo* info, int, void* ctx) {
    auto* self = static_cast<PushedFrames*>(ctx);
    if (data == nullptr || info == nullptr) return;
    std::lock_guard<std::mutex> lock(self->mutex);
    if (++self->count >= self->wanted) self->enough.Set();
  }
};

class GentlCameraObjectTest : public CameraSimTest {
 protected:
  GentlCameraObjectTest() : path_(ProducerCopy("object.cti")), sim_(path_) {
    RegisterGentlTransport();
    sim_.AddInterface("cxp", "CXP");
  }
  ~GentlCameraObjectTest() override {
    ResetGentlForTesting();
    UnregisterTransport('^');
  }
  void Start() {
    const char* paths[] = {path_.c_str(), nullptr};
    ASSERT_EQ(DllInitTL(paths, nullptr, nullptr), 0);
    while (TLManager()->rounds() < 1) win::SleepMs(100);
  }
  std::vector<std::string> Since(size_t from, const std::string& prefix) const {
    std::vector<std::string> out;
    const std::string log = sim_.Log();
    size_t at = 0;
    for (size_t line = 0; at < log.size(); ++line) {
      const size_t end = log.find('\n', at);
      const std::string text = log.substr(at, end - at);
      if (line >= from && text.rfind(prefix, 0) == 0) out.push_back(text);
      at = end == std::string::npos ? log.size() : end + 1;
    }
    return out;
  }
  size_t LogLines() const {
    const std::string log = sim_.Log();
    return size_t(std::count(log.begin(), log.end(), '\n'));
  }

  std::string path_;
  gentlsim::Producer sim_;
};

TEST_F(GentlCameraObjectTest, ListedLastOpenedAndStreamed) {
  const std::string usb = PlugStreaming();
  sim_.AddDevice("cxp", "X1", CommandCamera("S1"));
  sim_.SetFrame("X1", std::vector<uint8_t>(64 * 48, 0x40), 20);
  EXPECT_EQ(Ostrel_Open("^0^X1"), nullptr) << "before the transport starts";
  Start();
  CameraDevice list[OSTREL_MAX_CAMERAS] = {};
  ASSERT_EQ(Ostrel_EnumV2(list), 2u);
  EXPECT_EQ(std::string(list[0].id), usb);
  EXPECT_EQ(std::string(list[1].id), "^0^X1");

  HOstrel h = Ostrel_Open(list[1].id);
  ASSERT_NE(h, nullptr);
  const size_t before = LogLines();
  PushedFrames frames;
  ASSERT_EQ(Ostrel_StartPushModeV4(h, &PushedFrames::Callback, &frames, nullptr, nullptr), S_OK);
  EXPECT_EQ(frames.enough.Wait(60000), WAIT_OBJECT_0);
  const size_t stop_from = LogLines();
  EXPECT_EQ(Ostrel_Stop(h), S_OK);

  // The producer filled frames 0, 1, 2, ... into the buffers the camera object handed back.
  const auto filled = Since(before, "frame counter=");
  ASSERT_GE(filled.size(), frames.wanted);
  for (size_t i = 0; i < filled.size(); ++i)
    EXPECT_EQ(filled[i].rfind("frame counter=" + std::to_string(i) + " ", 0), 0u) << filled[i];
  const auto announced = Since(before, "DSAnnounceBuffer");
  const auto queued = Since(before, "DSQueueBuffer");
  ASSERT_FALSE(announced.empty());
  EXPECT_GE(queued.size(), announced.size() + frames.wanted - 1)
      << "every buffer the camera object returned was queued again";
  std::set<std::string> handles;
  for (size_t i = 0; i < announced.size(); ++i) handles.insert(queued[i]);
  for (const std::string& q : queued) EXPECT_EQ(handles.count(q), 1u) << q << " is one of the announced handles";
  EXPECT_EQ(Since(stop_from, "DSStopAcquisition"), (std::vector<std::string>{"DSStopAcquisition flags=1"}));
  EXPECT_EQ(Since(stop_from, "GCUnregisterEvent").size(), 1u);
  EXPECT_EQ(Since(stop_from, "DSClose").size(), 1u);

  TLInterface& iface = *TLManager()->modules()[0]->interfaces[0];
  EXPECT_EQ(iface.semaphore.load(), 0) << "held while the camera is open";
  Ostrel_Close(h);
  EXPECT_EQ(iface.semaphore.load(), 1);
}

// The producer sends the same dark frame whatever the time: with a bright target auto
// exposure lengthens the time step by step and writes it to the camera, and each push
// is reported as an event and through the exposure callback. The frames come numbered
// and timed in the order they arrived.
TEST_F(GentlCameraObjectTest, AutoExposureLengthensTheTimeOfADarkCamera) {
  const pcisim::CameraDescription camera = CommandCamera("S1");
  const uint32_t exposure_at = pcisim::WriteDescription(camera).AddressOf("ExposureTime");
  sim_.AddDevice("cxp", "X1", camera);
  sim_.SetFrame("X1", std::vector<uint8_t>(64 * 48, 0x20), 20);
  Start();
  HOstrel h = Ostrel_Open("^0^X1");
  ASSERT_NE(h, nullptr);
  uint32_t lowest = 0, highest = 0, initial = 0;
  ASSERT_EQ(Ostrel_get_ExpTimeRange(h, &lowest, &highest, &initial), S_OK);
  const uint32_t start = std::clamp<uint32_t>(initial, lowest + 1, highest - 1);
  ASSERT_EQ(Ostrel_put_ExpoTime(h, start), S_OK);
  ASSERT_EQ(Ostrel_put_AutoExpoTarget(h, 220), S_OK);
  ASSERT_EQ(Ostrel_put_AutoExpoEnable(h, 1), S_OK);
  struct Seen {
    std::mutex mutex;
    int exposure_events = 0, exposure_calls = 0, frames = 0, stamped = 0;
    uint32_t last_seq = 0;
    bool in_order = true;
    win::Event enough{win::Event::ResetMode::kManual};
  } seen;
  ASSERT_EQ(Ostrel_put_ExpoCallback(
                h,
                [](void* ctx) {
                  auto* s = static_cast<Seen*>(ctx);
                  std::lock_guard<std::mutex> lock(s->mutex);
                  ++s->exposure_calls;
                },
                &seen),
            S_OK);
  const size_t before = LogLines();
  ASSERT_EQ(Ostrel_StartPushModeV4(
                h,
                [](const void* data, const FrameInfo* info, int, void* ctx) {
                  auto* s = static_cast<Seen*>(ctx);
                  if (data == nullptr || info == nullptr) return;
                  std::lock_guard<std::mutex> lock(s->mutex);
                  if ((info->flag & 3u) == 3u) {
                    if (s->stamped > 0 && info->seq <= s->last_seq) s->in_order = false;
                    s->last_seq = info->seq;
                    ++s->stamped;
                  }
                  if (++s->frames >= 20) s->enough.Set();
                },
                &seen,
                [](unsigned code, void* ctx) {
                  auto* s = static_cast<Seen*>(ctx);
                  std::lock_guard<std::mutex> lock(s->mutex);
                  if (code == OSTREL_EVENT_EXPOSURE) ++s->exposure_events;
                },
                &seen),
            S_OK);
  EXPECT_EQ(seen.enough.Wait(60000), WAIT_OBJECT_0);
  EXPECT_EQ(Ostrel_Stop(h), S_OK);
  uint32_t now = 0;
  ASSERT_EQ(Ostrel_get_ExpoTime(h, &now), S_OK);
  EXPECT_GT(now, start);
  char written[32];
  std::snprintf(written, sizeof written, "address=0x%x", exposure_at);
  bool reached = false;
  for (const std::string& line : Since(before, "GCWritePort device=X1"))
    reached = reached || line.find(written) != std::string::npos;
  EXPECT_TRUE(reached) << "the new time was written to the camera";
  // "stat" counts the frames the stream delivered, none refused, no failure.
  uint32_t stat[10] = {};
  ASSERT_EQ(DllReadPtr(h, "stat", sizeof stat, stat), S_OK);
  std::lock_guard<std::mutex> lock(seen.mutex);
  EXPECT_GE(stat[0], uint32_t(seen.frames));
  EXPECT_EQ(stat[1], 0u);
  EXPECT_EQ(stat[2], 0u);
  EXPECT_EQ(stat[3], 0u);
  EXPECT_GT(seen.exposure_calls, 0);
  EXPECT_EQ(seen.exposure_events, seen.exposure_calls);
  EXPECT_EQ(seen.stamped, seen.frames);
  EXPECT_TRUE(seen.in_order);
  Ostrel_Close(h);
}

TEST_F(GentlCameraObjectTest, ARegionSetWhileStoppedIsWrittenAtTheNextStart) {
  const pcisim::CameraDescription camera = CommandCamera("S1");
  const uint32_t width_at = pcisim::WriteDescription(camera).AddressOf("Width");
  sim_.AddDevice("cxp", "X1", camera);
  sim_.SetFrame("X1", std::vector<uint8_t>(64 * 48, 0x40), 20);
  Start();
  HOstrel h = Ostrel_Open("^0^X1");
  ASSERT_NE(h, nullptr);
  const size_t set_at = LogLines();
  EXPECT_EQ(Ostrel_put_Roi(h, 8, 4, 16, 8), S_OK);
  char width[64];
  std::snprintf(width, sizeof width, "GCWritePort device=X1 port=remote address=0x%x data=10000000", width_at);
  EXPECT_TRUE(Since(set_at, width).empty()) << "not written while stopped";
  PushedFrames frames;
  frames.wanted = 2;
  ASSERT_EQ(Ostrel_StartPushModeV4(h, &PushedFrames::Callback, &frames, nullptr, nullptr), S_OK);
  EXPECT_EQ(frames.enough.Wait(60000), WAIT_OBJECT_0);
  EXPECT_EQ(Ostrel_Stop(h), S_OK);
  EXPECT_EQ(Since(set_at, width).size(), 1u) << ::testing::PrintToString(Since(set_at, "GCWritePort"));
  Ostrel_Close(h);
}

TEST_F(GentlCameraObjectTest, CloseErasesAStaleEntry) {
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  sim_.AddDevice("cxp", "X1", CommandCamera("S1"));
  Start();
  HOstrel h = Ostrel_Open("^0^X1");
  ASSERT_NE(h, nullptr);
  std::shared_ptr<TLCam> cam = TLManager()->FindTLCam("^0^X1");
  ASSERT_NE(cam, nullptr);
  cam->seen_pass = 0;  // as if no pass had seen it since
  Ostrel_Close(h);
  EXPECT_TRUE(trace.Contains("release: erase, id = ^0^X1"));
  EXPECT_EQ(TLManager()->FindTLCam("^0^X1"), nullptr);
  EXPECT_EQ(TLManager()->modules()[0]->interfaces[0]->semaphore.load(), 1);
}

TEST_F(GentlCameraObjectTest, OpenRefusesWhatItCannotFind) {
  sim_.AddDevice("cxp", "X1", CommandCamera("S1"));
  Start();
  const std::string long_id = "^0^" + std::string(257, 'x');
  for (const std::string& id : {std::string("~0^X1"), std::string("^0^nope"), std::string("^1^X1"),
                                std::string("^12345678^X1"), std::string("^^X1"), long_id})
    EXPECT_EQ(new_tlcam(id, ""), nullptr) << id;
}

TEST_F(GentlCameraObjectTest, TheUnloadStepStopsTheManager) {
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  const uint32_t participants = win::VirtualClock::Installed()->Participants();
  sim_.AddDevice("cxp", "X1", CommandCamera("S1"));
  Start();
  EXPECT_EQ(win::VirtualClock::Installed()->Participants(), participants + 1) << "the manager thread";
  FinishTransports();
  EXPECT_TRUE(trace.Contains("tlcam_fini"));
  EXPECT_EQ(TLManager(), nullptr);
  EXPECT_EQ(win::VirtualClock::Installed()->Participants(), participants);
  EXPECT_EQ(sim_.Calls("GCCloseLib").size(), 1u);
  CameraDevice list[OSTREL_MAX_CAMERAS] = {};
  EXPECT_EQ(Ostrel_EnumV2(list), 0u);
}

}  // namespace
}  // namespace ostrel::testing
