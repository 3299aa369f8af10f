// The stream engine against the simulated camera's stream side on loopback inside
// the private namespace: the start packet as the camera reads it, whole frames in
// order, resends under seeded loss, reorder and duplicates, a datagram storm at the
// stream socket, interrupt and flush, the statistics and the stop packet.
#include "network/geng.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "catalogue/model_pixel_format.h"
#include "netcamsim/private_network.h"
#include "network/gcam.h"
#include "network/packet_driver.h"
#include "network/packet_driver_records.h"
#include "network/testing/fake_packet_driver.h"
#include "network/testing/packet_pool.h"
#include "netcamsim/sim_stream.h"
#include "network/datagram.h"
#include "network/gige_socket.h"
#include "win/event.h"
#include "win/hresult.h"
#include "win/scaled_clock.h"

namespace ostrel {
namespace {

using testing::PacketPool;

constexpr uint32_t kCamera = 0x7F000002;  // 127.0.0.2
constexpr uint16_t kStreamPort = 59021;

// Declared early because FrameCollector renders its expected frames from the same profile the
// camera uses.
netcamsim::DescriptionProfile Profile();

// Collects frames as the camera object would: payloads copied in packet order, then
// checked against what the camera rendered.
class FrameCollector : public StreamChannel {
 public:
  explicit FrameCollector(size_t frame_bytes) : frame_bytes_(frame_bytes) {}

  // Runs on the engine's receive thread. The frame is rebuilt and the expected one rendered before
  // the lock is taken, so a waiting test is blocked only for the bookkeeping.
  void OnFrame(GPkt* const* packets, uint32_t count) override {
    std::vector<uint8_t> frame;
    frame.reserve(frame_bytes_);
    for (uint32_t i = 0; i < count; ++i) frame.insert(frame.end(), packets[i]->payload, packets[i]->payload + packets[i]->length);
    // The frame number sits at byte 4 of each packet's header; the first packet is enough, because
    // the content is compared afterwards.
    const uint32_t number = LoadU32(packets[0]->header + 4);
    std::vector<uint8_t> expected;
    netcamsim::SimStream::RenderFrame(number, expected, frame_bytes_, Profile());
    std::lock_guard lock(mutex_);
    numbers.push_back(number);
    if (frame != expected) ++damaged;
    if (on_frame) on_frame();
    frame_.Set();
  }
  void OnFatal(uint32_t code) override {
    std::lock_guard lock(mutex_);
    fatal.push_back(code);
  }
  bool HasSession() override { return session.load(); }
  // Keeps only the pointer and the length; the level-2 test compares the bytes itself.
  void OnDriverFrame(FrontBuffer* buffer, uint32_t length) override {
    std::lock_guard lock(mutex_);
    driver_frames.push_back({buffer, length});
    frame_.Set();
  }
  std::vector<std::pair<FrontBuffer*, uint32_t>> driver_frames;
  // The engine's answer to HasSession: with false a fatal stop still ends the loop, but OnFatal is
  // not called.
  std::atomic<bool> session{true};

  // Waits (on the installed clock) until `n` frames arrived, at most `ms`.
  bool WaitFrames(size_t n, uint32_t ms = 20000) {
    const uint32_t start = win::TickCount();
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        // Counts frames of both kinds since the collector was made, not since the call. A test
        // that starts a second stream has to add the earlier count.
        if (numbers.size() + driver_frames.size() >= n) return true;
      }
      // Unsigned subtraction survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 it gives
      // 32.
      const uint32_t spent = win::TickCount() - start;
      if (spent >= ms) return false;
      (void)frame_.Wait(ms - spent);
    }
  }
  std::vector<uint32_t> Numbers() {
    std::lock_guard lock(mutex_);
    return numbers;
  }

  std::mutex mutex_;
  std::vector<uint32_t> numbers;
  std::vector<uint32_t> fatal;
  uint32_t damaged = 0;
  // Called on the receive thread with mutex_ held, so it must not call Numbers or WaitFrames,
  // which take the same mutex.
  std::function<void()> on_frame;

 private:
  size_t frame_bytes_;
  // A frame that arrives between the count check and the wait is not missed, because the event
  // stays set until a wait takes it.
  win::Event frame_{false, false};  // auto reset: set by every frame
};

// Size and extra bytes must match Request and kFrameBytes, or every frame would count as damaged.
netcamsim::DescriptionProfile Profile() {
  netcamsim::DescriptionProfile p;
  p.stream_port = kStreamPort;
  p.res = {{.width = 320, .height = 240}};
  p.extrabytes = 64;
  return p;
}

StreamEndpoint Endpoint(uint8_t session = 5) {
  StreamEndpoint e;
  e.sid = "cam1";
  e.camera_ip = "127.0.0.2";
  e.stream_port = kStreamPort;
  e.local = MakeAddress(INADDR_LOOPBACK, 0);
  e.session = session;
  e.header_bytes = 16;
  e.payload_bytes = 1408;
  // Header plus payload, 16 + 1408. A datagram longer than this is what the engine treats as
  // oversized.
  e.packet_bytes = 1424;
  return e;
}

StreamRequest Request(uint32_t wait_percent) {
  StreamRequest r;
  r.width = 320;
  r.height = 240;
  r.pixel_format = RAW8;
  r.extrabytes = 64;
  r.wait_percent = wait_percent;
  r.roi = {0, 0, 320, 240};
  return r;
}

// One byte per RAW8 pixel plus the 64 extra bytes gives 76,864. At 1408 bytes of payload that is
// 54 full packets and one of 832 bytes, 55 in all.
constexpr size_t kFrameBytes = 320 * 240 + 64;

class GEngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
    camera_ = std::make_unique<netcamsim::SimStream>(kCamera, Profile());
    ASSERT_EQ(camera_->error(), 0);
  }
  void TearDown() override {
    // The engine goes first: its thread is joined while the camera can still receive the stop
    // packet, and the collector gets no call after this.
    engine_.reset();
    camera_.reset();
  }
  void Stream(uint32_t frames, uint32_t wait_percent, const netcamsim::StreamFaults& faults = {}) {
    // Faults and limit are set before the engine exists, because its start packet sets the camera
    // sending at once.
    camera_->SetFaults(faults);
    camera_->SetFrameLimit(frames);
    engine_ = MakeGEng(Endpoint(), Request(wait_percent), collector_);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(engine_->start_result(), 0);
  }
  // Waits until every frame the camera sent was delivered or given up.
  void Settle(uint32_t frames) {
    for (int i = 0; i < 4000; ++i) {
      const auto t = camera_->Trace();
      // Needed where frames may be given up: waiting for a number of delivered frames might then
      // never succeed.
      if (t.frames_sent == frames && t.settled == frames) return;
      // With every frame already collected the wait returns at once, while the camera's
      // own count can still lag under load: sleep then, so the bound stays 20 s.
      if (collector_.WaitFrames(frames, 5)) win::SleepMs(5);
    }
    ADD_FAILURE() << "the stream did not settle";
  }

  // Declared first and so destroyed last: camera, collector and engine all run on this clock.
  win::ScaledClockScope clock_{1.0};
  std::unique_ptr<netcamsim::SimStream> camera_;
  // The engine keeps a reference to the collector, so it has to be declared before engine_ and
  // outlive it.
  FrameCollector collector_{kFrameBytes};
  std::shared_ptr<GEng> engine_;
};

TEST_F(GEngTest, TheStartPacketTellsTheCameraTheStream) {
  StreamRequest r = Request(0);
  r.resolution = 0;
  // The region is given by its edges but sent as origin and size: 328 - 8 = 320 goes out as 0x40
  // 1, and 244 - 4 = 240 as 240 0, both with the low byte first.
  r.roi = {8, 4, 328, 244};
  r.extra = {{1, 2, 3, 4}};
  camera_->SetFrameLimit(1);
  engine_ = MakeGEng(Endpoint(9), r, collector_);
  ASSERT_EQ(engine_->start_result(), 0);
  ASSERT_TRUE(collector_.WaitFrames(1));
  const std::vector<uint8_t> start = camera_->Trace().start;
  // The extra region 1, 2, 3, 4 appears as four 16-bit numbers, 1 0 2 0 3 0 4 0, after the main
  // region and two more bytes. That makes 26 bytes, and four zeros fill the packet to 30.
  const std::vector<uint8_t> expected = {'X', 'W', 9, 'S', 0, 0, 1, RAW8, 8, 0, 4, 0, 0x40, 1, 240, 0, 0, 1,
                                         1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 0, 0};  // padded to 30
  EXPECT_EQ(start, expected);
  EXPECT_GT(engine_->receive_buffer(), 0);
  engine_.reset();
  // The limit is one frame, so waiting for a second is just a pause of up to 5 ms. The stop packet
  // has been sent by now, but the camera may not have read it yet.
  for (int i = 0; i < 400 && camera_->Trace().stops == 0; ++i) collector_.WaitFrames(2, 5);
  EXPECT_EQ(camera_->Trace().stops, 1u) << "the engine's end sends 'T'";
}

TEST_F(GEngTest, WholeFramesArriveInOrder) {
  Stream(20, 1);
  ASSERT_TRUE(collector_.WaitFrames(20));
  std::vector<uint32_t> expected(20);
  // The camera numbers its frames from 1.
  for (uint32_t i = 0; i < 20; ++i) expected[i] = i + 1;
  EXPECT_EQ(collector_.Numbers(), expected);
  EXPECT_EQ(collector_.damaged, 0u);
  const StreamStatistics s = engine_->statdrv();
  EXPECT_EQ(s.totalframe, 20u);
  EXPECT_EQ(s.discard, 0u);
  // The division rounds up to 55 packets per frame, so 20 frames need at least 1100 datagrams.
  EXPECT_GE(s.recv, 20u * ((kFrameBytes + 1407) / 1408));
  EXPECT_GE(s.ack, 1u);
}

struct LossCase {
  const char* name;
  double first_loss;
  double resend_loss;
};

class GEngLossTest : public GEngTest, public ::testing::WithParamInterface<LossCase> {};

// With wait percent 100 nothing is given up while resends can still complete it:
// every packet the plan lost is asked for and every frame arrives whole.
TEST_P(GEngLossTest, LostPacketsAreAskedForAndServed) {
  const LossCase c = GetParam();
  constexpr uint32_t kFrames = 30;
  // The engine counts losses only once told to (the camera object does so after its
  // start-up): the camera holds its frames until then, or a loss in the first frames
  // under load goes uncounted.
  camera_->SetWindow(0);
  Stream(kFrames, 100, {.seed = 42, .first_loss = c.first_loss});
  engine_->SetCountLost(true);
  camera_->SetWindow(2);  // the camera's own
  ASSERT_TRUE(collector_.WaitFrames(kFrames));
  const netcamsim::StreamTrace t = camera_->Trace();
  EXPECT_EQ(collector_.damaged, 0u);
  EXPECT_EQ(collector_.Numbers().size(), kFrames);
  // Each pair names one lost packet; the test demands that the engine asked for every one of them,
  // not only that the totals fit.
  for (const auto& lost : t.lost) EXPECT_TRUE(t.requested.count(lost)) << lost.first << "/" << lost.second;
  EXPECT_GE(engine_->statdrv().lost, t.lost_by_plan);
  EXPECT_GE(t.resends_served, t.lost_by_plan);
  // 30 frames of 55 packets are 1650. At 0.001 fewer than two losses are expected and none is
  // possible, while at 0.01 about 16 are expected, so only the higher rates must show a loss.
  if (c.first_loss >= 0.01) {
    EXPECT_GT(t.lost_by_plan, 0u) << "the plan lost nothing: the case shows nothing";
  }
}

// The name becomes the end of the test's name, as in LostPacketsAreAskedForAndServed/five, and
// must be letters and digits that do not repeat.
INSTANTIATE_TEST_SUITE_P(Seeded, GEngLossTest,
                         ::testing::Values(LossCase{"tenth", 0.001, 0}, LossCase{"one", 0.01, 0},
                                           LossCase{"five", 0.05, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GEngTest, WithLossOnResendsFramesAreWholeOrDroppedAndTheCountsAddUp) {
  constexpr uint32_t kFrames = 40;
  Stream(kFrames, 1, {.seed = 7, .first_loss = 0.03, .resend_loss = 0.3});
  // With 30 percent of the resends lost too, some frames may never complete, so the test waits for
  // every frame to be delivered or given up.
  Settle(kFrames);
  const netcamsim::StreamTrace t = camera_->Trace();
  EXPECT_EQ(collector_.damaged, 0u) << "never an incomplete frame";
  const std::vector<uint32_t> numbers = collector_.Numbers();
  // Strictly rising numbers rule out both a frame delivered twice and one that overtakes another.
  for (size_t i = 1; i < numbers.size(); ++i) EXPECT_GT(numbers[i], numbers[i - 1]);
  EXPECT_EQ(t.frames_sent, kFrames);
  EXPECT_LE(numbers.size(), kFrames);
  // Only delivered frames count in totalframe; a dropped one must not appear there.
  EXPECT_EQ(engine_->statdrv().totalframe, numbers.size());
}

TEST_F(GEngTest, ReorderAndDuplicatesStillGiveWholeFramesInOrder) {
  constexpr uint32_t kFrames = 20;
  // 5 percent duplicates on about 1100 datagrams makes roughly 55, so the counter below cannot
  // plausibly stay at zero.
  Stream(kFrames, 100, {.seed = 3, .reorder = 8, .duplicate = 0.05});
  ASSERT_TRUE(collector_.WaitFrames(kFrames));
  EXPECT_EQ(collector_.damaged, 0u);
  const std::vector<uint32_t> numbers = collector_.Numbers();
  for (size_t i = 1; i < numbers.size(); ++i) EXPECT_GT(numbers[i], numbers[i - 1]);
  EXPECT_GT(engine_->statdrv().duplicated, 0u);
}

TEST_F(GEngTest, InterruptFromACallbackAnswersFalseAndResumeAlwaysTrue) {
  std::vector<bool> inside;
  // The receive thread is already running when MakeGEng returns, so the pointer reaches the
  // callback through an atomic instead of engine_.
  std::atomic<GEng*> engine{nullptr};
  collector_.on_frame = [&] { inside.push_back(engine.load()->interrupt_grab(true)); };
  camera_->SetWindow(0);  // holds the frames until the callback can reach the engine
  Stream(2, 0);
  engine = engine_.get();
  camera_->SetWindow(2);
  ASSERT_TRUE(collector_.WaitFrames(2));
  EXPECT_EQ(inside, (std::vector<bool>{false, false}));
  // Safe to clear here: WaitFrames saw the second frame under the mutex that is held while
  // on_frame runs, so that call is over, and the limit of two allows no further frame.
  collector_.on_frame = nullptr;
  EXPECT_TRUE(engine_->interrupt_grab(false)) << "not interrupted: still true";
  // A true answer means that the loop has already confirmed, so the state can be checked on the
  // next line without waiting.
  EXPECT_TRUE(engine_->interrupt_grab(true));
  EXPECT_EQ(engine_->eloop(), GEng::kInterrupted);
  // Entering works only from kRun, so a second interrupt is refused and leaves the first in place.
  EXPECT_FALSE(engine_->interrupt_grab(true)) << "already interrupted";
  EXPECT_TRUE(engine_->interrupt_grab(false));
  EXPECT_EQ(engine_->eloop(), GEng::kRun);
}

TEST_F(GEngTest, StatisticsBeforeAnyStreamAreZero) {
  // The start packets find no listener, so no datagram ever arrives to be counted while the loop
  // keeps trying.
  camera_.reset();  // nothing answers
  engine_ = MakeGEng(Endpoint(), Request(0), collector_);
  ASSERT_EQ(engine_->start_result(), 0);
  const StreamStatistics s = engine_->statdrv();
  const StreamStatistics zero{};
  EXPECT_EQ(std::memcmp(&s, &zero, sizeof s), 0);
}

TEST_F(GEngTest, AStormAtTheStreamSocketLeavesEveryFrameWholeAndIsCounted) {
  constexpr uint32_t kFrames = 200;
  // A closed window holds the frames back until the storm is queued, so both reach the engine
  // mixed.
  camera_->SetWindow(0);
  Stream(kFrames, 1);
  camera_->SetFrameLimit(kFrames);
  // Queued at once, sent in batches between the frames.
  camera_->Storm(10000, 0, 2024);
  camera_->SetWindow(2);
  Settle(kFrames);
  const netcamsim::StreamTrace t = camera_->Trace();
  EXPECT_EQ(t.raw_sent, 10000u);
  EXPECT_EQ(collector_.damaged, 0u);
  EXPECT_EQ(collector_.Numbers().size(), kFrames) << "the stream goes on";
  // Everything the camera sent was received and counted (loopback loses nothing).
  for (int i = 0; i < 400 && engine_->statdrv().recv < t.datagrams_out; ++i) collector_.WaitFrames(kFrames + 1, 5);
  const StreamStatistics s = engine_->statdrv();
  // Exact equality: a datagram that is discarded still has to be counted as received.
  EXPECT_EQ(s.recv, camera_->Trace().datagrams_out);
  EXPECT_GE(s.discard, 1000u) << "short and foreign ones";
}

TEST_F(GEngTest, TheStartPacketIsRepeatedUntilTheFirstDatagramOnly) {
  // The camera disregards the first three start packets, so the stream can begin with the fourth
  // at the earliest. The engine repeats the packet whenever a wait runs out with nothing received.
  camera_->SetIgnoreStarts(3);
  Stream(2, 0);
  ASSERT_TRUE(collector_.WaitFrames(2));
  const uint32_t starts = camera_->Trace().starts;
  // Not exactly four, since another start packet can leave before the first datagram comes in.
  EXPECT_GE(starts, 4u);
  collector_.WaitFrames(3, 50);  // nothing more comes; the loop waits in 5 ms rounds
  EXPECT_EQ(camera_->Trace().starts, starts);
}

TEST_F(GEngTest, AFlushWhileInterruptedIsStillServed) {
  Stream(3, 0);
  ASSERT_TRUE(collector_.WaitFrames(3));
  // All frames are settled first, so that a late acknowledgement of a real frame cannot follow the
  // one the flush sends.
  Settle(3);
  ASSERT_TRUE(engine_->interrupt_grab(true));
  engine_->put(kStreamFlush, 1);
  // The interrupted loop receives nothing but still serves the flush, and its acknowledgement
  // carries frame number 0.
  for (int i = 0; i < 400 && camera_->Trace().last_host_ack != 0; ++i) collector_.WaitFrames(4, 5);
  EXPECT_EQ(camera_->Trace().last_host_ack, 0u) << "the acknowledgement of frame 0";
  EXPECT_TRUE(engine_->interrupt_grab(false));
}

TEST_F(GEngTest, LossRateTenThousandThrowsAwayTheStream) {
  camera_->SetFrameLimit(3);
  StreamRequest r = Request(0);
  // The rate counts in ten-thousandths, so 10000 stands for every datagram.
  r.gvsplost = 10000;
  engine_ = MakeGEng(Endpoint(), r, collector_);
  ASSERT_EQ(engine_->start_result(), 0);
  for (int i = 0; i < 400 && engine_->statdrv().recv < 100; ++i) collector_.WaitFrames(1, 5);
  const StreamStatistics s = engine_->statdrv();
  EXPECT_GE(s.recv, 100u);
  EXPECT_GE(s.discard + 2, s.recv) << "all but the rare draw of 65535";
  // A frame takes 55 packets, so a single survivor cannot complete one.
  EXPECT_TRUE(collector_.Numbers().empty());
}

TEST_F(GEngTest, AnOversizedDatagramAtTheStandardPayloadIsFatal) {
  struct Case {
    bool session;
    size_t events;
  };
  for (const Case c : {Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.session);
    collector_.session = c.session;
    collector_.fatal.clear();
    // The old camera has to be gone before the new one is made, because both use the same address
    // and port.
    camera_.reset();
    camera_ = std::make_unique<netcamsim::SimStream>(kCamera, Profile());
    // Counted before the stream starts: its frame may arrive before the next line runs.
    const size_t before = collector_.Numbers().size();
    Stream(1, 0);
    ASSERT_TRUE(collector_.WaitFrames(before + 1));
    // 1500 bytes are more than the 1424 of one packet, so the engine sees it as oversized.
    camera_->SendRaw(std::vector<uint8_t>(1500, 0x11));
    // No collector ever holds SIZE_MAX frames, so this call is purely a wait of 5 ms on the
    // installed clock.
    for (int i = 0; i < 400 && engine_->eloop() != GEng::kStop; ++i) collector_.WaitFrames(SIZE_MAX, 5);
    EXPECT_EQ(engine_->eloop(), GEng::kStop);
    // The loop reports the fault after it marks the stop: its thread has ended only
    // once the engine is gone, and then every report it makes has been made.
    engine_.reset();
    std::lock_guard lock(collector_.mutex_);
    // The loop stops in both cases; only the report to the channel depends on the session.
    EXPECT_EQ(collector_.fatal.size(), c.events);
    if (c.events) {
      EXPECT_EQ(collector_.fatal[0], 0x80000001u);
    }
  }
}

TEST_F(GEngTest, TheLastReleaseInsideACallbackDoesNotJoinItself) {
  std::mutex m;
  std::shared_ptr<GEng> only;
  collector_.on_frame = [&] {
    // The callback may run before MakeGEng's result has been assigned. It blocks here until the
    // test has stored the engine, otherwise it would reset an empty pointer and the engine would
    // live on.
    std::lock_guard lock(m);
    only.reset();
  };
  camera_->SetWindow(0);
  camera_->SetFrameLimit(1);
  // Expires as soon as the last reference is dropped, which can be before the destructor has
  // finished on its other thread. That is why the stop packet is waited for separately.
  std::weak_ptr<GEng> weak;
  {
    std::lock_guard lock(m);
    only = MakeGEng(Endpoint(), Request(0), collector_);
    weak = only;
  }
  camera_->SetWindow(2);
  ASSERT_TRUE(collector_.WaitFrames(1));
  for (int i = 0; i < 400 && !weak.expired(); ++i) collector_.WaitFrames(2, 5);
  EXPECT_TRUE(weak.expired());
  // The engine is gone once its thread ended: its stop packet reached the camera.
  for (int i = 0; i < 400 && camera_->Trace().stops == 0; ++i) collector_.WaitFrames(2, 5);
  EXPECT_EQ(camera_->Trace().stops, 1u);
}

TEST(GEngStart, ImpossibleStartsFailWithoutAThread) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  FrameCollector collector(0);
  struct Case {
    const char* name;
    StreamEndpoint endpoint;
    StreamRequest request;
    int32_t result;
  };
  StreamRequest regions = Request(0);
  // 186 regions are more than one start packet can hold, so BuildStartPacket returns an empty one
  // and the start ends before any socket is opened.
  regions.extra.assign(186, {0, 0, 8, 8});
  StreamRequest huge = Request(0);
  // 65535 x 65535 pixels of 3 bytes are about 12.9 billion bytes for a single frame.
  huge.width = huge.height = 65535;
  huge.pixel_format = RGB888;
  StreamEndpoint bad_ip = Endpoint();
  bad_ip.camera_ip = "not an address";
  StreamEndpoint bad_bind = Endpoint();
  bad_bind.local = MakeAddress(0x0A000001, 0);  // no such address here
  const Case cases[] = {
      {"186 regions", Endpoint(), regions, kStreamInvalidArg},
      {"a frame beyond any pool", Endpoint(), huge, kStreamOutOfMemory},
      {"a camera address that is no address", bad_ip, Request(0), kStreamInvalidArg},
      {"a stream socket that cannot bind", bad_bind, Request(0), ::win::HresultFromErrno(EADDRNOTAVAIL)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed start still gives an engine object; the error is read from it, and its destructor
    // finds no thread to join.
    auto engine = MakeGEng(c.endpoint, c.request, collector);
    EXPECT_EQ(engine->start_result(), c.result);
    EXPECT_EQ(engine->eloop(), GEng::kStop);
  }
}

// The connection holds the engine: frames reach its packet callback, engine settings
// go through its put, stop saves the statistics, and the liveness check reports the
// camera lost once its acknowledgements stop.
TEST(GCamStream, TheEndpointComesFromTheDescriptionAndTheAdapter) {
  DiscoveryRecord record;
  record.sid = "cam9";
  record.ip = "127.0.0.2";
  record.stream_port = 59041;
  GCam cam(record, nullptr);
  cam.stream_header = 18;
  cam.stream_packet = 8018;
  cam.stream_payload = 8000;
  // The session number appears in the endpoint and from there in every start and stop packet.
  cam.SetSession(4);
  const StreamEndpoint e = cam.endpoint();
  EXPECT_EQ(e.sid, "cam9");
  EXPECT_EQ(e.camera_ip, "127.0.0.2");
  EXPECT_EQ(e.stream_port, 59041);
  EXPECT_EQ(e.session, 4);
  EXPECT_EQ(e.header_bytes, 18u);
  EXPECT_EQ(e.packet_bytes, 8018u);
  EXPECT_EQ(e.payload_bytes, 8000u);
  EXPECT_EQ(e.local.sin_addr.s_addr, 0u) << "no adapter: any address";
  cam.SetSession(0);
}

TEST(GCamStream, AStartKeepsItsEngineAndItsResultUntilAStop) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  win::ScaledClockScope clock(1.0);
  netcamsim::SimStream camera(kCamera, Profile());
  ASSERT_EQ(camera.error(), 0);
  camera.SetFrameLimit(2);
  DiscoveryRecord record;
  record.sid = "cam1";
  record.ip = "127.0.0.2";
  record.stream_port = kStreamPort;
  auto cam = std::make_shared<GCam>(record, nullptr);
  cam->stream_header = 16;
  cam->stream_packet = 1424;
  cam->stream_payload = 1408;
  cam->SetSession(5);
  std::atomic<uint32_t> frames{0};
  win::Event frame(false, false);
  cam->SetPacketCallback([&](GPkt* const*, uint32_t) {
    // Counted before the event is set, so a waiter that wakes up finds the new number.
    ++frames;
    frame.Set();
  });
  EXPECT_EQ(GCamStart(nullptr, Request(0), false), int32_t(0x8000FFFFu));

  EXPECT_EQ(GCamStart(cam, Request(0), false), 0) << "the socket road: buffers stay with the camera object";
  const GEng* first = cam->engine().get();
  EXPECT_EQ(GCamStart(cam, Request(0), false), 0);
  EXPECT_EQ(cam->engine().get(), first) << "one engine per stream";
  // Ends after two frames, or once 10 seconds pass without one, so a stalled stream fails at the
  // check below and does not hang.
  while (frames < 2 && frame.Wait(10000) == 0) {
  }
  EXPECT_EQ(frames.load(), 2u);
  EXPECT_EQ(GCamStart(cam, Request(0), true), 0) << "stop";
  EXPECT_EQ(GCamStart(cam, Request(0), true), 1) << "nothing to stop";

  StreamRequest regions = Request(0);
  regions.extra.assign(186, {0, 0, 8, 8});
  const uint32_t starts = camera.Trace().starts;
  EXPECT_EQ(GCamStart(cam, regions, false), int32_t(0x80070057u));
  // The request itself is valid now, but the failed engine is still held and its result is given
  // back until a stop removes it.
  EXPECT_EQ(GCamStart(cam, Request(0), false), int32_t(0x80070057u)) << "the stored result";
  // The region check fails before any thread exists, and the start packet is sent only from that
  // thread.
  EXPECT_EQ(camera.Trace().starts, starts) << "nothing was sent";
  EXPECT_EQ(GCamStart(cam, Request(0), true), 0);
  cam->SetSession(0);
}

TEST(GCamStream, TheConnectionCarriesTheEngine) {
  NETCAMSIM_REQUIRE_PRIVATE_NETWORK();
  win::ScaledClockScope clock(20.0);
  netcamsim::SimStream camera(kCamera, Profile());
  ASSERT_EQ(camera.error(), 0);
  camera.SetFrameLimit(3);
  DiscoveryRecord record;
  record.sid = "cam1";
  auto cam = std::make_shared<GCam>(record, nullptr);
  cam->SetSession(5);
  std::mutex m;
  std::vector<uint32_t> events;
  std::atomic<uint32_t> frames{0};
  win::Event frame(false, false);
  cam->SetEventCallback([&](uint32_t code, int32_t, const uint8_t*) {
    std::lock_guard lock(m);
    events.push_back(code);
  });
  cam->SetPacketCallback([&](GPkt* const*, uint32_t) {
    ++frames;
    frame.Set();
  });
  EXPECT_EQ(cam->stop(), 1) << "no engine yet";
  EXPECT_EQ(cam->put(kStreamGvspLost, 10000), 0) << "without an engine nothing is stored";
  // The connection itself is the engine's channel, so frames pass through it to the packet
  // callback set above.
  cam->SetEngine(MakeGEng(Endpoint(), Request(0), *cam));
  ASSERT_EQ(cam->engine()->start_result(), 0);
  while (frames < 3 && frame.Wait(10000) == 0) {
  }
  ASSERT_EQ(frames.load(), 3u);

  // The acknowledgements stop with the stream: the first sample sees them change,
  // the next one reports the camera lost, once.
  for (int i = 0; i < 8; ++i) {
    win::SleepMs(500);
    (void)cam->timeout();
  }
  {
    std::lock_guard lock(m);
    EXPECT_EQ(events, (std::vector<uint32_t>{kEventCameraLost}));
  }

  const StreamStatistics live = cam->engine()->statdrv();
  EXPECT_EQ(cam->stop(), 0);
  EXPECT_EQ(cam->engine(), nullptr);
  const StreamStatistics saved = cam->statistics();
  EXPECT_EQ(saved.totalframe, 3u);
  // Datagrams may still arrive between the two readings, so the saved count can be higher but
  // never lower.
  EXPECT_GE(saved.recv, live.recv);
  EXPECT_EQ(cam->stop(), 1);
  for (int i = 0; i < 400 && camera.Trace().stops == 0; ++i) (void)frame.Wait(5);
  EXPECT_EQ(camera.Trace().stops, 1u);
  cam->SetSession(0);
}

class GEngDriverTest : public GEngTest {
 protected:
  // Returns the engine without storing it, so a test that runs through several cases can drop each
  // one before the next.
  std::shared_ptr<GEng> Start(int32_t level, bool gigebusy = false, std::vector<FrontBuffer*> buffers = {}) {
    StreamRequest r = Request(0);
    r.driver_level = level;
    r.gigebusy = gigebusy;
    r.buffers = std::move(buffers);
    return MakeGEng(Endpoint(), r, collector_);
  }
  // Destroyed before the base class's members, engine_ among them; that works because TearDown has
  // already released the engine.
  testing::FakeDriver driver_{kFrameBytes, Profile()};
};

TEST_F(GEngDriverTest, TheLevelOptionAndTheDriversAnswersChooseTheRoad) {
  struct Case {
    const char* name;
    int32_t option;
    uint32_t offered;
    int32_t find;
    bool gigebusy;
    int32_t start;
    bool driver;
    // Stays 1 in every case that ends on sockets, because only an accepted driver changes it.
    uint32_t drvapi;
  };
  const Case cases[] = {
      {"level 0 with a driver of level 0: the packet form", 0, 0, 0, false, 0, true, 0},
      {"2 with a driver offering 1: too low, sockets", 2, 1, 0, false, 0, false, 1},
      {"1 with a driver offering 2", 1, 2, 0, false, 0, true, 1},
      {"disabled", -1, 2, 0, false, 0, false, 1},
      {"adapter not found: sockets", 0, 2, int32_t(0x80070490u), false, 0, false, 1},
      {"busy without gigebusy: sockets", 0, 2, int32_t(0x800700AAu), false, 0, false, 1},
      {"busy with gigebusy: the start fails", 0, 2, int32_t(0x800700AAu), true, int32_t(0x800700AAu), false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.version[0] = c.offered;
    driver_.find = c.find;
    // Leaves scope at the end of each round, so the driver is closed again before the fake's
    // answers change.
    auto engine = Start(c.option, c.gigebusy);
    EXPECT_EQ(engine->start_result(), c.start);
    EXPECT_EQ(engine->driver(), c.driver);
    EXPECT_EQ(engine->drvapi(), c.drvapi);
  }
  EXPECT_EQ(driver_.opened.front(), "\\\\.\\tamrivex");
}

TEST_F(GEngDriverTest, ARefusedBindFailsTheStart) {
  driver_.version[0] = 1;
  driver_.bind_answer = int32_t(0x80070005u);
  auto engine = Start(0);
  // The driver's own error comes back unchanged. A failed adapter lookup leads to sockets, but a
  // refused bind ends the start.
  EXPECT_EQ(engine->start_result(), int32_t(0x80070005u));
  EXPECT_FALSE(engine->driver());
}

TEST_F(GEngDriverTest, Level1FramesReachThePacketCallbackAndAreReleased) {
  driver_.version[0] = 1;
  camera_.reset();  // the driver brings the frames
  engine_ = Start(0);
  ASSERT_EQ(engine_->start_result(), 0);
  ASSERT_TRUE(engine_->driver());
  // The level-1 record has a fixed size of 120 bytes, with the pool's address at byte 32.
  ASSERT_EQ(driver_.bind.size(), 120u);
  EXPECT_NE(LoadU64(&driver_.bind[32]), 0u) << "the pool's address";
  driver_.Push({.frame = 1});
  driver_.Push({.frame = 2, .bad_address = 0x1000});  // outside the pool: dropped
  driver_.Push({.frame = 3});
  // Two and not three, because the report with the foreign address is dropped before it reaches
  // the channel.
  ASSERT_TRUE(collector_.WaitFrames(2));
  EXPECT_EQ(collector_.Numbers(), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(collector_.damaged, 0u);
  // The release follows the callback, so the third one may still be on its way when the second
  // frame has been collected.
  for (int i = 0; i < 400 && driver_.Count(kDriverRelease1) < 3; ++i) collector_.WaitFrames(3, 5);
  EXPECT_EQ(driver_.Count(kDriverRelease1), 3u) << "a dropped report is released too";
  FrontBuffer b;
  FrontBuffer* list[] = {&b};
  EXPECT_EQ(engine_->cycle(list, 1), int32_t(0x8000FFFFu)) << "no buffers to return at level 1";
}

TEST_F(GEngDriverTest, Level2FramesArriveInBoundBuffersAndGoBackWithTheirValue) {
  camera_.reset();
  std::vector<uint8_t> memory(2 * kFrameBytes);
  FrontBuffer a, b, stranger;
  a.data = memory.data();
  b.data = memory.data() + kFrameBytes;
  a.capacity = b.capacity = uint32_t(kFrameBytes);
  stranger.capacity = uint32_t(kFrameBytes);
  // Has the same memory and capacity as a, so the only reason to refuse it is that it is not in
  // the bound list.
  stranger.data = a.data;
  engine_ = Start(2, false, {&a, &b});
  ASSERT_EQ(engine_->start_result(), 0);
  ASSERT_EQ(engine_->drvapi(), 2u);
  // 200 bytes plus 64 for each buffer, 328 for the two bound here.
  ASSERT_EQ(driver_.bind.size(), 200u + 2 * 64);
  EXPECT_TRUE(driver_.SawSetting(kStreamGvspLost, 0));
  driver_.Push({.frame = 4, .buffer = &stranger, .value = 1});  // not bound: dropped
  driver_.Push({.frame = 5, .buffer = &b, .value = 0x1234});
  // One frame is enough: the stranger was pushed first, so if it were accepted it would be the one
  // found at index 0.
  ASSERT_TRUE(collector_.WaitFrames(1));
  {
    std::lock_guard lock(collector_.mutex_);
    ASSERT_EQ(collector_.driver_frames.size(), 1u);
    EXPECT_EQ(collector_.driver_frames[0].first, &b);
    EXPECT_EQ(collector_.driver_frames[0].second, kFrameBytes);
  }
  // The value travels with the buffer: the driver's event sets it, and cycle below must give the
  // same number back.
  EXPECT_EQ(b.transport_value, 0x1234u);
  std::vector<uint8_t> expected;
  netcamsim::SimStream::RenderFrame(5, expected, kFrameBytes, Profile());
  EXPECT_EQ(std::memcmp(b.data, expected.data(), kFrameBytes), 0);
  FrontBuffer* back[] = {&b};
  EXPECT_EQ(engine_->cycle(back, 1), 0);
  ASSERT_EQ(driver_.returned.size(), 1u);
  EXPECT_EQ(driver_.returned[0].buffer, reinterpret_cast<uintptr_t>(&b));
  EXPECT_EQ(driver_.returned[0].value, 0x1234u);
}

TEST_F(GEngDriverTest, ARemovedDeviceStatusStopsTheStream) {
  driver_.version[0] = 1;
  camera_.reset();
  engine_ = Start(0);
  ASSERT_TRUE(engine_->driver());
  // A status event carries its status in the frame field, and any status other than 0 is fatal to
  // the loop.
  driver_.Push({.type = kDriverEventStatus, .frame = kStatusDeviceRemoved});
  for (int i = 0; i < 400 && engine_->eloop() != GEng::kStop; ++i) collector_.WaitFrames(1, 5);
  EXPECT_EQ(engine_->eloop(), GEng::kStop);
  std::lock_guard lock(collector_.mutex_);
  EXPECT_EQ(collector_.fatal, (std::vector<uint32_t>{0x80000001u}));
}

TEST_F(GEngDriverTest, AFlushWhileInterruptedReachesTheDriver) {
  driver_.version[0] = 1;
  camera_.reset();
  engine_ = Start(0);
  ASSERT_TRUE(engine_->driver());
  ASSERT_TRUE(engine_->interrupt_grab(true));
  engine_->put(kStreamFlush, 1);
  // The flush is passed on by the loop and not by put, so it needs a moment to appear.
  for (int i = 0; i < 400 && !driver_.SawSetting(kStreamFlush, 0); ++i) collector_.WaitFrames(1, 5);
  EXPECT_TRUE(driver_.SawSetting(kStreamFlush, 0));
  engine_->put(kStreamWaitPercent, 50);
  // No waiting here: put tells the driver of this setting itself, on the calling thread, even
  // while the loop is interrupted.
  EXPECT_TRUE(driver_.SawSetting(kStreamWaitPercent, 50)) << "settings are told to the driver";
  EXPECT_TRUE(engine_->interrupt_grab(false));
}

TEST_F(GEngTest, WithoutADriverTheEngineStreamsOnSockets) {
  Stream(1, 0);
  // This fixture installs no fake driver. The failed open leaves driver_ at -1, and the same start
  // goes on over sockets.
  EXPECT_FALSE(engine_->driver()) << "the production back end finds no device";
  EXPECT_TRUE(collector_.WaitFrames(1));
}

}  // namespace
}  // namespace ostrel
