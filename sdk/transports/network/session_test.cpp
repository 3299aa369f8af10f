// Camera sessions on a connection without sockets: the session byte from the shared
// counter, the busy answers, the question whether the camera drops repeats itself,
// and close, with the loop's calls made by the test on the virtual clock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <set>

#include "base/config/implcfg.h"
#include "base/log/global_options.h"
#include "catalogue/trace_capture.h"
#include "network/packet_driver.h"
#include "network/session_counter.h"
#include "network/testing/channel_harness.h"
#include "win/hresult.h"

namespace ostrel {
namespace {
using namespace ostrel::testing;

// Stands in for the packet driver: Open always succeeds with handle 7, Control returns the
// scripted answer and keeps what it was asked, and Close is counted so that a test can see the
// handle given back.
class FakeDriver final : public PacketDriverBackend {
 public:
  explicit FakeDriver(int32_t answer) : answer_(answer) {}
  int32_t Open(const std::string& device, int& handle) override {
    device_ = device;
    handle = 7;
    return 0;
  }
  int32_t Control(int handle, uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) override {
    EXPECT_EQ(handle, 7);
    EXPECT_TRUE(out.empty());
    code_ = code;
    mac_.assign(in.begin(), in.end());
    return answer_;
  }
  void Close(int) override { ++closed_; }

  int32_t answer_;
  std::string device_;
  uint32_t code_ = 0;
  Bytes mac_;
  int closed_ = 0;
};

// Fixture whose camera is scripted through open_status_ and cmdseq_. The responder reads both at
// each datagram, so a test can change the camera's behaviour between two calls. Global options and
// the driver hook outlive a test, hence the clean-up in the destructor.
class Session : public ChannelHarness {
 protected:
  // The process id in the name keeps test programs that run at the same time from moving each
  // other's counter.
  Session() : counter_("/ostrel-session-test-" + std::to_string(::getpid())) {
    cam_->SetSessionCounter(&counter_);
    saved_busy_ = g_options.gige_busy;
    responder_ = [this](const Sent& s) { return Camera(s); };
  }
  ~Session() override {
    g_options.gige_busy = saved_busy_;
    SetPacketDriverForTesting(nullptr);
    ::shm_unlink(("/ostrel-session-test-" + std::to_string(::getpid())).c_str());
  }

  // The camera: grants opens with `open_status_`, answers para 82 with `cmdseq_`
  // (none: never), answers every other command 'R'.
  std::optional<Bytes> Camera(const Sent& s) {
    // Replies to 'O' and 'C' repeat the session byte of the command, bytes[2]; the fifth byte is
    // the status, where 0 grants and 'B' means busy.
    if (s.kind() == 'O') return Bytes{'X', 'W', s.bytes[2], 'O', open_status_};
    if (s.kind() == 'C') return Bytes{'X', 'W', s.bytes[2], 'C', 0};
    if (s.kind() == 'G' && s.para() == gige::kParaCmdSeq) {
      if (!cmdseq_) return std::nullopt;
      return Answer('R', s.seq(), s.para(), Word(*cmdseq_));
    }
    return AnswerAll(s);
  }
  int32_t Open(Implcfg* owner = nullptr, GCam::EventCallback event = {}) {
    // open() waits for the camera's answers, which arrive only while the loop runs, so it gets a
    // thread of its own and the test drives the loop.
    Caller opener([&] { return cam_->open(owner, event); });
    RunUntil(opener);
    return opener.Join();
  }
  // Close on a caller's thread while the loop runs (its goodbye is waited for).
  void Close() {
    Caller closer([&] {
      cam_->close();
      return 0;
    });
    RunUntil(closer);
    closer.Join();
  }
  // Counts datagrams, so a command that is sent again counts again; Asks() counts commands
  // instead.
  size_t Sends(uint8_t kind, uint32_t para) {
    size_t n = 0;
    for (const Sent& s : AllSent(kind)) n += s.para() == para;
    return n;
  }

  // Questions asked (repeats of one command counted once).
  size_t Asks() {
    // A repeat keeps its sequence number, so the size of the set is the number of different
    // questions.
    std::set<uint32_t> seqs;
    for (const Sent& s : AllSent('G'))
      if (s.para() == gige::kParaCmdSeq) seqs.insert(s.seq());
    return seqs.size();
  }

  SessionCounter counter_;

 public:
  // Public because the busy test's lambdas reach open_status_ through a Session&, which C++ does
  // not let a derived test class do with a protected member.
  uint8_t open_status_ = 0;
  std::optional<uint32_t> cmdseq_ = 0;
  bool saved_busy_ = false;
};

TEST_F(Session, ASessionByteComesFromTheSharedCounterAndStartsTheHeartbeat) {
  counter_.SetForTesting(0x1FF);
  // Without a session no 'P' command may go out, however long the loop runs.
  RunFor(600);
  EXPECT_TRUE(AllSent('P').empty());
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(cam_->session(), 1);  // 0x200 has a low byte of 0: skipped
  EXPECT_EQ(counter_.value(), 0x201u);
  const auto opens = AllSent('O');
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].channel, GChannel::kUnicast);
  EXPECT_EQ(opens[0].bytes, (Bytes{'X', 'W', 1, 'O'}));
  // The question comes right after the grant, within the session.
  const auto gets = AllSent('G');
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].para(), uint32_t(gige::kParaCmdSeq));
  EXPECT_EQ(gets[0].bytes[2], 1);
  EXPECT_EQ(gets[0].channel, GChannel::kBroadcast);
  RunFor(1100);
  EXPECT_GE(Sends('P', gige::kParaHeartbeat), 2u);
  for (const Sent& s : AllSent('P')) EXPECT_EQ(s.bytes[2], 1);
}

// Two sources of a busy answer give the same result to the caller; they differ in whether an 'O'
// datagram leaves first. The camera has to be asked over the network, while the driver's answer
// stops the open before that.
TEST_F(Session, BusyOpensAreRefusedAndLeaveNoSession) {
  struct Case {
    const char* what;
    std::function<void(Session&)> arrange;
    bool any_datagram;
  };
  const Case cases[] = {
      {"the camera answers busy", [](Session& t) { t.open_status_ = 'B'; }, true},
      {"the packet driver reports the adapter busy with GigeBusy",
       [](Session&) {
         // Static because only a pointer is handed over and the open runs after this lambda has
         // returned.
         static FakeDriver busy(kBusyResult);
         SetPacketDriverForTesting(&busy);
         g_options.gige_busy = true;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange(*this);
    const size_t before = AllSent('O').size();
    EXPECT_EQ(Open(), kBusyResult);
    EXPECT_EQ(cam_->session(), 0);
    EXPECT_EQ(AllSent('O').size() > before, c.any_datagram);
    // Each case must see its own busy reason alone, so all three are put back before the next one.
    open_status_ = 0;
    g_options.gige_busy = false;
    SetPacketDriverForTesting(nullptr);
  }
}

TEST_F(Session, ASecondOpenOfAnOpenConnectionIsBusyWithoutADatagram) {
  TraceCapture trace;
  g_private_flag = kFlagLevelVerbose | kFlagLevelNormal;
  ASSERT_EQ(Open(), 0);
  const uint8_t session = cam_->session();
  // Drops what the first open sent, so the check below sees only datagrams of the second.
  NewSent();
  // Called on the test's own thread with no loop running: this works only because the refusal
  // waits for no answer.
  EXPECT_EQ(cam_->open(nullptr, {}), kBusyResult);
  EXPECT_TRUE(NewSent().empty());
  EXPECT_EQ(cam_->session(), session);
  EXPECT_TRUE(trace.Contains("open: busy, sid = " + std::to_string(session) + ", cam1"));
}

// The first case installs a driver that would answer busy, so a successful open shows it had no
// say. The next two show that a failing driver check does not stop an open; the last shows that
// the owner's parameter is enough with the library option off.
TEST_F(Session, TheDriverIsAskedOnlyWithGigeBusyAndOnlyItsBusyAnswerRefuses) {
  struct Case {
    const char* what;
    bool library_busy;
    const char* params;  // the owner's open parameters; null: no owner
    std::optional<int32_t> driver;  // none: the production back end
    int32_t want;
  };
  const Case cases[] = {
      {"GigeBusy off: not asked", false, nullptr, kBusyResult, 0},
      {"no driver installed (device missing)", true, nullptr, std::nullopt, 0},
      {"a driver error other than busy", true, nullptr, int32_t(0x80070005u), 0},
      {"the owner's gigebusy turns the check on", false, "gigebusy=true", kBusyResult, kBusyResult},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_options.gige_busy = c.library_busy;
    FakeDriver driver(c.driver.value_or(0));
    if (c.driver) SetPacketDriverForTesting(&driver);
    std::optional<Implcfg> owner;
    if (c.params) owner.emplace("NC4K", c.params);
    EXPECT_EQ(Open(owner ? &*owner : nullptr), c.want);
    // The driver was consulted only if the option or the owner's parameter turned the check on;
    // otherwise its records are still empty.
    if (c.driver && (c.library_busy || c.params)) {
      EXPECT_EQ(driver.device_, "\\\\.\\tamrivex");
      EXPECT_EQ(driver.code_, kDriverAdapterBusy);
      EXPECT_EQ(driver.mac_.size(), 6u);
      EXPECT_EQ(driver.closed_, 1);
    }
    // An open connection would refuse the next case's open as busy, whatever the driver says.
    if (c.want == 0) Close();
    SetPacketDriverForTesting(nullptr);
  }
  // With the test driver removed, the production back end reports its own error, the one the
  // second case's open passed over.
  EXPECT_EQ(DriverBusy({}), int32_t(0x80070002u));
}

TEST_F(Session, ACameraSilentAtOpenTimesOutAndTheSessionByteIsReturned) {
  TraceCapture trace;
  responder_ = nullptr;
  EXPECT_EQ(Open(), kRpcTimeout);
  EXPECT_EQ(cam_->session(), 0);
  // The first send and three repeats.
  EXPECT_EQ(AllSent('O').size(), 4u);  // sent again by the retry rule
  EXPECT_TRUE(trace.Contains("open: err, hr = 0x8001011f, sid = cam1"));
  // Long enough for heartbeats to show: an open session sends at least two within 1100 ms.
  RunFor(1200);
  EXPECT_EQ(Sends('P', gige::kParaHeartbeat), 0u);
}

// Each case opens, closes and opens again on one GCam, then sends a trigger. Silence and an answer
// of 0 both settle the question as no; an error leaves it unknown, so the second open asks again.
TEST_F(Session, TheCameraIsAskedOnceWhetherItDropsRepeatedCommands) {
  const uint16_t saved = g_options.gvcp_resend_trigger;
  g_options.gvcp_resend_trigger = 3;
  struct Case {
    const char* what;
    std::optional<uint32_t> answer;  // none: never answered
    bool negative;                   // an 'r' with an error instead
    bool cmdseq;
    bool asked_again;
  };
  const Case cases[] = {
      {"never answers: not asked again", std::nullopt, false, false, false},
      {"answers 1", 1u, false, true, false},
      {"answers 0", 0u, false, false, false},
      {"answers an error: asked again", 0u, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiscoveryRecord r;
    r.sid = "cam1";
    // What a camera answered is kept in its GCam across sessions, so each case needs a new one,
    // with the counter and the sink set again.
    cam_ = std::make_shared<GCam>(r, nullptr);
    cam_->SetSessionCounter(&counter_);
    {
      // The sink and the responder share the log with other threads, so it is cleared under the
      // same mutex the sink takes.
      std::lock_guard lock(mutex_);
      sent_.clear();
      seen_ = 0;
    }
    cam_->SetSink([this](GChannel ch, std::span<const uint8_t> d) {
      std::lock_guard lock(mutex_);
      sent_.push_back({ch, Bytes(d.begin(), d.end()), win::TickCount()});
      return long(d.size());
    });
    // The case is captured by copy because responder_ stays set after the array has gone out of
    // scope.
    responder_ = [this, c](const Sent& s) -> std::optional<Bytes> {
      if (s.kind() == 'G' && s.para() == gige::kParaCmdSeq && c.negative)
        return Answer('r', s.seq(), s.para(), Word(uint32_t(E_NOTIMPL)));
      cmdseq_ = c.answer;
      return Camera(s);
    };
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(cam_->cmdseq(), c.cmdseq);
    EXPECT_EQ(cam_->cmdseq_unknown(), c.negative);
    Close();
    ASSERT_EQ(Open(), 0);
    // The log covers both opens: 2 means the second asked too. The silent camera still counts 1,
    // as the repeats of its question share a sequence number.
    EXPECT_EQ(Asks(), c.asked_again ? 2u : 1u);
    const size_t triggers = Sends('P', kParaTrigger);
    auto trigger = std::make_shared<GCmd>();
    trigger->para = kParaTrigger;
    cam_->put(trigger, false, 0);
    Pass();
    // With the option at 3, only the camera that answered 1 gets the trigger three times; for the
    // others a repeat might count as a new trigger.
    EXPECT_EQ(Sends('P', kParaTrigger) - triggers, c.cmdseq ? 3u : 1u);
    Close();
  }
  g_options.gvcp_resend_trigger = saved;
}

// The order of steps builds the queue: slow holds the slot, close queues its cancel behind it, and
// late lands behind the cancel. Answering slow then lets the cancel run, so slow succeeds, late is
// dropped unsent, and the goodbye goes out last.
TEST_F(Session, CloseCancelsTheQueueSaysGoodbyeAndStopsCallbacks) {
  TraceCapture trace;
  g_private_flag = kFlagLevelVerbose | kFlagLevelNormal;
  cam_->close();  // no session: a line, nothing else
  EXPECT_TRUE(trace.Contains("close: sid = 0, cam1"));
  EXPECT_TRUE(NewSent().empty());

  std::vector<uint32_t> events;
  ASSERT_EQ(Open(nullptr, [&](uint32_t code, int32_t, const uint8_t*) { events.push_back(code); }), 0);
  const uint8_t session = cam_->session();
  cam_->onread(Answer('E', 1, 0x10, {}, session));
  EXPECT_EQ(events, std::vector<uint32_t>{0x10});
  // A command the camera has not answered yet holds the slot while close runs.
  responder_ = nullptr;
  auto slow = std::make_shared<GCmd>();
  slow->para = 0x300;
  Caller first([&] { return cam_->put(slow, true, 0); });
  win::SleepMs(1);
  cam_->next();
  Caller closer([&] {
    cam_->close();
    return 0;
  });
  win::SleepMs(1);  // close waits for its cancel, queued behind the slot
  auto late = std::make_shared<GCmd>();
  late->para = 0x301;
  Caller second([&] { return cam_->put(late, true, 0); });
  win::SleepMs(1);  // queued behind the cancel: dropped by it
  // The test never sets seq, so the answer takes it from the command after next() has sent it.
  cam_->onread(Answer('R', slow->seq, 0x300));
  // The camera must answer again before the loop runs, since close waits for the reply to its 'C'.
  responder_ = [this](const Sent& s) { return Camera(s); };
  RunUntil(closer);
  closer.Join();
  EXPECT_EQ(first.Join(), 0);
  EXPECT_EQ(second.Join(), kRpcTimeout);
  const auto closes = AllSent('C');
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].channel, GChannel::kBroadcast);
  EXPECT_EQ(closes[0].bytes, (Bytes{'X', 'W', session, 'C'}));
  EXPECT_EQ(Sends('P', 0x301), 0u);
  EXPECT_EQ(cam_->session(), 0);
  EXPECT_TRUE(trace.Contains("stop: sfalse"));
  // Stopping a second time does nothing and says so with 1 rather than an error.
  EXPECT_EQ(cam_->stop(), 1);

  // A late event with the old session byte must not reach the callback: the list still holds 0x10
  // alone.
  cam_->onread(Answer('E', 2, 0x11, {}, session));
  EXPECT_EQ(events, std::vector<uint32_t>{0x10});
  NewSent();
  RunFor(1200);  // no heartbeat after the session
  for (const Sent& s : NewSent()) EXPECT_NE(s.para(), uint32_t(gige::kParaHeartbeat));
}

TEST(ForeignCamera, AConnectionOutsideItsAdaptersSubnetHasNoSocketAndRefusesToOpen) {
  TraceCapture trace;
  AdapterEntry adapter;
  adapter.address.sin_family = AF_INET;
  ::inet_pton(AF_INET, "169.254.77.1", &adapter.address.sin_addr);
  ::inet_pton(AF_INET, "255.255.255.0", &adapter.netmask);
  DiscoveryRecord r;
  r.sid = "far";
  r.ip = "192.0.2.5";
  r.control_port = 59020;
  GCam cam(r, &adapter);
  EXPECT_TRUE(cam.foreign());
  EXPECT_EQ(cam.unicast(), -1);
  EXPECT_EQ(cam.broadcast(), -1);
  EXPECT_EQ(cam.open(nullptr, {}), kNetworkUnreachable);
  EXPECT_TRUE(trace.Contains("open: foreign subnet, sid = far, ip = 192.0.2.5"));
  EXPECT_EQ(cam.session(), 0);

  // Text that does not parse belongs to no subnet: the camera is not called foreign, yet it gets
  // no sockets either.
  r.ip = "not an address";
  GCam unusable(r, &adapter);
  EXPECT_FALSE(unusable.foreign());
  EXPECT_EQ(unusable.unicast(), -1);
  EXPECT_EQ(unusable.broadcast(), -1);
}

}  // namespace
}  // namespace ostrel
