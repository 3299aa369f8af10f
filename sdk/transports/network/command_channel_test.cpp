// The command channel as a state machine: no sockets, the loop's three calls made by
// the test on the virtual clock, callers on participant threads.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "network/datagram.h"
#include "network/gcam.h"
#include "network/testing/channel_harness.h"
#include "win/clock.h"
#include "win/hresult.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {
using namespace ostrel::testing;

// Adds no members of its own: cam_, responder_, sent_ and the clock helpers used below come from
// ChannelHarness.
class CommandChannel : public ChannelHarness {};

TEST_F(CommandChannel, TheFirstCommandHasSeqOneAndHeartbeatsGoOnlyWithASession) {
  responder_ = AnswerAll;
  Caller first([&] { return cam_->put(0x100, 5); });
  RunUntil(first);
  EXPECT_EQ(first.Join(), 0);
  auto puts = AllSent('P');
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].seq(), 1u);
  EXPECT_EQ(puts[0].bytes.size(), 28u);
  EXPECT_EQ(puts[0].val0(), 5u);

  RunFor(1200);  // no session: no heartbeat
  EXPECT_EQ(AllSent('P').size(), 1u);
  cam_->SetSession(7);
  // 1600 ms covers three intervals of just over 500 ms, enough for the three beats demanded below
  // even if the first one waits a full interval.
  RunFor(1600);
  // Only unicast heartbeats are kept, so a copy on another channel could not upset the gap check
  // below.
  std::vector<Sent> beats;
  for (const Sent& s : AllSent('P'))
    if (s.para() == gige::kParaHeartbeat && s.channel == GChannel::kUnicast) beats.push_back(s);
  ASSERT_GE(beats.size(), 3u);
  for (size_t i = 0; i < beats.size(); ++i) {
    EXPECT_EQ(beats[i].bytes.size(), 12u);
    // Byte 2 carries the session number set above. A heartbeat takes no number from the command
    // sequence, so its seq is 0.
    EXPECT_EQ(beats[i].bytes[2], 7);
    EXPECT_EQ(beats[i].seq(), 0u);
    if (i > 0) {
      EXPECT_GT(beats[i].tick - beats[i - 1].tick, 500u);
    }
  }
}

TEST_F(CommandChannel, OnlyTheNewestUnwaitedValueOfACoalescedSettingIsSent) {
  // Each case queues value 1 and then value 2 for para 9 while another command holds the channel.
  // The later value replaces the earlier one only if nobody waits for the earlier; whether the
  // later one is waited for makes no difference.
  struct Case {
    const char* what;
    bool wait_first, wait_second;
    std::vector<uint32_t> sent_values;
  } cases[] = {
      {"neither waited", false, false, {2}},
      {"the earlier waited", true, false, {1, 2}},
      {"only the later waited", false, true, {2}},
  };
  for (const Case& c : cases) {
    auto holder = Cmd(0x100);  // keeps the channel busy until answered
    cam_->put(holder, false, 0);
    // Puts the holder on the wire, so the values queued below cannot leave before its answer
    // comes.
    cam_->next();
    std::vector<std::unique_ptr<Caller>> callers;
    for (const auto& step : {std::pair{1u, c.wait_first}, std::pair{2u, c.wait_second}}) {
      const uint32_t value = step.first;
      if (step.second) {
        callers.push_back(std::make_unique<Caller>([this, value] { return cam_->put(9, int32_t(value)); }));
        win::SleepMs(1);  // returns once the caller waits: its command is queued
      } else {
        cam_->put(Cmd(9, value), false, 0);
      }
    }
    NewSent();
    // Answering the holder frees the channel; the run below then drains the queue with every
    // command answered.
    cam_->onread(Answer('R', holder->seq, 0x100));
    responder_ = AnswerAll;
    RunFor(50);
    responder_ = nullptr;
    std::vector<uint32_t> values;
    for (const Sent& s : AllSent('P'))
      if (s.para() == 9) values.push_back(s.val0());
    EXPECT_EQ(values, c.sent_values) << c.what;
    for (auto& caller : callers) EXPECT_EQ(caller->Join(), 0) << c.what;
    // Each case needs an empty record, or AllSent would also return the puts of the case before.
    // sent_ and seen_ are reset together under the lock.
    std::lock_guard lock(mutex_);
    sent_.clear();
    seen_ = 0;
  }
}

TEST_F(CommandChannel, AnswersAreMatchedBySeqAndCutToTheLimit) {
  // 'r' of 20 bytes: the camera's result and 4 bytes of data.
  responder_ = [](const Sent& s) -> std::optional<Bytes> {
    // The first word is the result that put returns: 0x80070057 is E_INVALIDARG.
    Bytes data = Word(0x80070057u);
    const Bytes tail = Word(0xCAFE);
    data.insert(data.end(), tail.begin(), tail.end());
    return Answer('r', s.seq(), s.para(), data);
  };
  auto cmd = Cmd(0x101);
  Caller refused([&] { return cam_->put(cmd, true, 0); });
  RunUntil(refused);
  EXPECT_EQ(refused.Join(), E_INVALIDARG);
  // The command's payload is replaced by the answer's data, with the result word taken off the
  // front.
  EXPECT_EQ(cmd->payload, Word(0xCAFE));

  // 'R' with 100 bytes to gets of limit 4 and 0; and first an answer of another seq
  // and a short 'R', which change nothing but the last receive.
  for (const uint16_t limit : {uint16_t(4), uint16_t(0)}) {
    // The first send is answered with seq + 1, which must leave the command open; only a repeated
    // send gets the matching answer. Bytes of 1 in the result would mean that the stray answer had
    // been taken.
    bool stray = true;
    responder_ = [&stray](const Sent& s) -> std::optional<Bytes> {
      if (stray) {
        stray = false;
        return Answer('R', s.seq() + 1, s.para(), Bytes(100, 1));
      }
      return Answer('R', s.seq(), s.para(), Bytes(100, 0x42));
    };
    // Starts longer than both limits, so old contents left behind would show: get must shrink it
    // to 4 bytes or to none, and limit 0 is still a success.
    std::vector<uint8_t> answer = {9, 9, 9, 9, 9, 9, 9, 9};
    Caller getter([&] { return cam_->get(0x102, {}, answer, limit, 0); });
    RunUntil(getter);
    EXPECT_EQ(getter.Join(), 0);
    EXPECT_EQ(answer, limit == 4 ? Bytes(4, 0x42) : Bytes{}) << limit;
  }
  const uint32_t before = cam_->last_receive();
  // Moves the clock on, since otherwise the new receive time could equal the old one. The answer
  // with seq 999 belongs to no command, yet it counts as a sign of life.
  win::SleepMs(10);
  cam_->onread(Answer('R', 999, 0x102, Bytes(8, 0)));
  EXPECT_GT(cam_->last_receive(), before);
}

TEST_F(CommandChannel, NamedTextAnswersOfTheWrongSizeGiveNoBytes) {
  // Para 2 takes its text from a 1288-byte body: the length 3 at offset 8, then 'a', 'b', 'c' from
  // offset 9. Para 4 gives 1024 bytes of a 1028-byte body, and 0x4009 gives 1280 of 1288. One byte
  // too few, 1027 for para 4, gives nothing.
  struct Case {
    uint32_t para;
    Bytes data;
    Bytes want;
  } cases[] = {
      {2, Bytes(100, 3), {}},
      {2, [] { Bytes b(1288, 0); b[8] = 3; b[9] = 'a'; b[10] = 'b'; b[11] = 'c'; return b; }(), {'a', 'b', 'c'}},
      {4, Bytes(1027, 1), {}},
      {4, Bytes(1028, 1), Bytes(1024, 1)},
      {0x4009, Bytes(1288, 2), Bytes(1280, 2)},
  };
  for (const Case& c : cases) {
    responder_ = [&c](const Sent& s) -> std::optional<Bytes> { return Answer('R', s.seq(), s.para(), c.data); };
    std::vector<uint8_t> answer;
    // The limit of 2000 is above every body here, so an empty or shorter result comes from the
    // size rule and not from the cut. A wrong size is still a successful get.
    Caller getter([&] { return cam_->get(c.para, {}, answer, 2000, 0); });
    RunUntil(getter);
    EXPECT_EQ(getter.Join(), 0) << c.para;
    EXPECT_EQ(answer, c.want) << c.para;
  }
}

TEST_F(CommandChannel, EventsAreAcknowledgedAndDeliveredOncePerSession) {
  std::vector<uint32_t> delivered;
  cam_->SetEventCallback([&](uint32_t code, int32_t, const uint8_t*) { delivered.push_back(code); });
  // An event carries its code in the place where a command has its para, and the acknowledgement
  // returns both seq and code.
  auto event = [](uint32_t seq, uint32_t code) { return Answer('E', seq, code, {1, 2}); };
  auto acks = [this] { return AllSent('A').size(); };

  cam_->onread(event(1, 0x10));  // no session: acknowledged, counted, not delivered
  EXPECT_EQ(acks(), 1u);
  EXPECT_TRUE(delivered.empty());
  cam_->SetSession(3);
  cam_->onread(event(0, 0x11));  // seq 0 first: lag
  cam_->onread(event(1, 0x12));
  cam_->onread(event(1, 0x13));  // repeated
  cam_->onread(event(2, 0x14));
  EXPECT_EQ(acks(), 5u);
  // All five events were acknowledged, but 0x11 has seq 0 and 0x13 repeats seq 1, so neither is
  // delivered. The seq 1 that arrived before the session does not turn 0x12 into a repeat.
  EXPECT_EQ(delivered, (std::vector<uint32_t>{0x12, 0x14}));
  const Sent ack = AllSent('A').back();
  EXPECT_EQ(ack.bytes.size(), 12u);
  EXPECT_EQ(ack.seq(), 2u);
  EXPECT_EQ(ack.para(), 0x14u);

  // The camera restarts and a new session opens: its numbering from 1 counts again.
  cam_->SetSession(4);
  cam_->onread(event(1, 0x15));
  EXPECT_EQ(delivered.back(), 0x15u);
}

TEST_F(CommandChannel, NotificationsFillTheCacheOnlyWhenWhole) {
  int32_t value = 0;
  // A value that no notification has brought yet is an error, not a zero.
  EXPECT_EQ(GCamGetValue(cam_, 34, value), E_INVALIDARG);
  Bytes note = Answer('N', 1, 34, Word(0x1234));
  // The value follows the 12-byte header. At 27 bytes the note is one short, so it is neither
  // acknowledged nor cached; with one more zero byte the same note is both.
  note.resize(27, 0);
  cam_->onread(note);
  EXPECT_TRUE(AllSent('A').empty());
  EXPECT_EQ(GCamGetValue(cam_, 34, value), E_INVALIDARG);
  note.resize(28, 0);
  cam_->onread(note);
  EXPECT_EQ(AllSent('A').size(), 1u);
  EXPECT_EQ(GCamGetValue(cam_, 34, value), 0);
  EXPECT_EQ(value, 0x1234);
  EXPECT_EQ(GCamGetValue(nullptr, 34, value), E_UNEXPECTED);
  EXPECT_EQ(GCamGetValue(cam_, 0x20000009, value), E_INVALIDARG);
}

TEST_F(CommandChannel, ABlockAboveOneKilobyteGoesInWaitedPiecesAndAFailedPieceFailsTheWrite) {
  const Bytes block(2500, 0x77);
  for (const bool refuse_second : {false, true}) {
    responder_ = [refuse_second](const Sent& s) -> std::optional<Bytes> {
      if (s.kind() != 'P') return std::nullopt;
      if (refuse_second && s.val0() == 1) return Answer('r', s.seq(), s.para(), Word(0x80004005u));
      return Answer('R', s.seq(), s.para());
    };
    Caller writer([&] { return GCamPutData(cam_, 58, block.data(), block.size(), 0); });
    RunUntil(writer);
    EXPECT_EQ(writer.Join(), refuse_second ? E_FAIL : 0);
    std::vector<std::tuple<uint32_t, uint32_t, size_t>> pieces;
    // val0 is the index of the piece, val1 the number of pieces and byte 20 the low byte of the
    // piece's length. 2500 bytes split into 1024, 1024 and 452, so byte 20 reads 0, 0 and 196.
    for (const Sent& s : AllSent('P')) pieces.emplace_back(s.val0(), s.val1(), s.bytes[20]);
    // The list is the same in both rounds: a refused second piece does not keep the third from
    // going out, and the failure shows only in the result of the whole write.
    EXPECT_EQ(pieces, (std::vector<std::tuple<uint32_t, uint32_t, size_t>>{
                          {0, 3, 1024 & 0xFF}, {1, 3, 1024 & 0xFF}, {2, 3, 452 & 0xFF}}));
    // The datagram has a fixed size, so the last piece takes as much room as a full one.
    for (const Sent& s : AllSent('P')) EXPECT_EQ(s.bytes.size(), 1300u);
    std::lock_guard lock(mutex_);
    sent_.clear();
    seen_ = 0;
  }
}

TEST_F(CommandChannel, ALostPieceIsRepeatedByTheRetryRule) {
  bool lost = false;
  responder_ = [&lost](const Sent& s) -> std::optional<Bytes> {
    if (s.kind() != 'P') return std::nullopt;
    if (s.val0() == 1 && !lost) {
      lost = true;
      return std::nullopt;
    }
    return Answer('R', s.seq(), s.para());
  };
  // 2058 bytes make three pieces of 1024, 1024 and 10.
  const Bytes block(2048 + 10, 1);
  Caller writer([&] { return GCamPutData(cam_, 59, block.data(), block.size(), 0); });
  RunUntil(writer);
  EXPECT_EQ(writer.Join(), 0);
  std::vector<uint32_t> order;
  for (const Sent& s : AllSent('P')) order.push_back(s.val0());
  // Piece 1 goes out twice because its first send got no answer, and piece 2 does not start until
  // piece 1 is answered.
  EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 1, 2}));
}

TEST_F(CommandChannel, PayloadsBeyondTheRoomOfTheirFormAreRefused) {
  // The cases come in pairs: the largest payload a para can carry, then one byte more. The room
  // before the payload depends on the para: 1486 + 12 = 1498 for 0x300, 1024 + 16 = 1040 for 5,
  // 1024 + 20 = 1044 for 0x34005, and 1279 + 21 = 1300 for 58.
  struct Case {
    uint32_t para;
    size_t bytes;
    int32_t result;
    size_t datagram;
  } cases[] = {
      {58, 1279, 0, 1300}, {58, 1280, E_INVALIDARG, 0}, {0x4011, 1280, 0, 1300},
      {0x4011, 1281, E_INVALIDARG, 0}, {5, 1024, 0, 1040}, {5, 1025, E_INVALIDARG, 0},
      {0x34005, 1024, 0, 1044}, {0x34005, 1025, E_INVALIDARG, 0}, {0x300, 1486, 0, 1498},
      {0x300, 1487, E_INVALIDARG, 0},
  };
  responder_ = AnswerAll;
  for (const Case& c : cases) {
    auto cmd = Cmd(c.para);
    cmd->payload.assign(c.bytes, 0x11);
    Caller writer([&] { return cam_->put(cmd, true, 0); });
    RunUntil(writer);
    EXPECT_EQ(writer.Join(), c.result) << c.para << " " << c.bytes;
    const auto sent = AllSent('P');
    if (c.result == 0) {
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.front().bytes.size(), c.datagram) << c.para;
    }
    std::lock_guard lock(mutex_);
    sent_.clear();
    seen_ = 0;
  }
}

TEST_F(CommandChannel, ASilentCameraTimesOutAfterTheRetryLimit) {
  for (const bool slow : {false, true}) {
    g_private_flag = slow ? kFlagSlowDevice : 0;
    const uint32_t start = win::TickCount();
    Caller writer([&] { return cam_->put(0x103, 1); });
    RunUntil(writer);
    EXPECT_EQ(writer.Join(), kRpcTimeout);
    // The wait is the number of sends times the interval, plus 15 ms: 4 x 15 + 15 = 75, or 8 x 30
    // + 15 = 255 with the slow flag.
    EXPECT_GE(win::TickCount() - start, slow ? 255u : 75u);
    std::vector<uint32_t> ticks;
    for (const Sent& s : AllSent('P')) ticks.push_back(s.tick);
    ASSERT_EQ(ticks.size(), slow ? 8u : 4u);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], slow ? 30u : 15u);
    RunFor(100);
    EXPECT_EQ(AllSent('P').size(), slow ? 8u : 4u);  // given up: not repeated again
    std::lock_guard lock(mutex_);
    sent_.clear();
    seen_ = 0;
  }
}

TEST_F(CommandChannel, WakeUpsWithoutAnAnswerDoNotStretchTheWait) {
  auto cmd = Cmd(0x107);
  const uint32_t start = win::TickCount();
  std::atomic<uint32_t> ended{0};
  Caller writer([&] {
    const int32_t hr = cam_->put(cmd, true, 0);
    // Read on the caller's thread as soon as put returns; a reading after RunUntil could include
    // later clock steps.
    ended = win::TickCount();
    return hr;
  });
  RunFor(50);
  // The wake-ups come at 50, 60 and 70 ms, all before the deadline at 75. A wait that began anew
  // at the last of them would end at 145.
  for (int i = 0; i < 3; ++i) {
    cmd->result->done_changed.NotifyAll();  // spurious: nothing is done
    RunFor(10);
  }
  RunUntil(writer);
  EXPECT_EQ(writer.Join(), kRpcTimeout);
  EXPECT_EQ(ended - start, 75u);  // 4 x 15 ms + 15 ms from the put, however often it woke
}

TEST_F(CommandChannel, ACameraWithoutSessionLeavesAfterThreeSecondsOfSilence) {
  // The limit is exclusive: 3000 ms of silence are still allowed and 3001 are not.
  win::SleepMs(3000);
  EXPECT_FALSE(cam_->timeout());
  win::SleepMs(1);
  EXPECT_TRUE(cam_->timeout());
  // With a session the rule no longer applies, although nothing has been received in the meantime.
  cam_->SetSession(1);
  EXPECT_FALSE(cam_->timeout());
}

TEST_F(CommandChannel, LocalCommandsRunInOrderWithoutADatagram) {
  responder_ = nullptr;
  auto holder = Cmd(0x100);
  cam_->put(holder, false, 0);
  cam_->next();
  Caller waiting([&] { return cam_->put(0x104, 1); });
  // Lets the caller queue its command first, so that the two local commands stand behind 0x104.
  win::SleepMs(1);
  cam_->put(Cmd(kLocalLost, 5000), false, 0);
  cam_->put(Cmd(kLocalCancel), false, 0);
  cam_->onread(Answer('R', holder->seq, 0x100));  // the 0x104 put goes out, then the locals
  RunUntil(waiting);
  RunFor(5);
  for (const Sent& s : AllSent('P')) EXPECT_LT(s.para(), 0x20000000u);
  // A local command leaves its value where GCamGetValue finds it, just as a notification does.
  int32_t lost = 0;
  EXPECT_EQ(GCamGetValue(cam_, kLocalLost, lost), 0);
  EXPECT_EQ(lost, 5000);
  int dropped = 0;
  // A loss of 5000 drops about half of the calls. With independent draws the standard deviation is
  // 50, so the margin of 300 is six times that and chance will hardly break the test.
  for (int i = 0; i < 10000; ++i) dropped += cam_->SimulatedLoss();
  EXPECT_GT(dropped, 4700);
  EXPECT_LT(dropped, 5300);
  EXPECT_EQ(waiting.Join(), kRpcTimeout);  // nobody answered 0x104
}

TEST_F(CommandChannel, CancelCompletesEveryQueuedWaiterWithATimeout) {
  // The steps below line up 0x105, the cancel and 0x106 in this order. Answering the holder lets
  // 0x105 out, and answering 0x105 brings the cancel to its turn.
  auto holder = Cmd(0x100);
  cam_->put(holder, false, 0);
  cam_->next();
  Caller a([&] { return cam_->put(0x105, 1); });
  win::SleepMs(1);
  cam_->put(Cmd(kLocalCancel), false, 0);
  // The cancel runs when it reaches the slot; 0x105 is ahead of it and goes first.
  cam_->onread(Answer('R', holder->seq, 0x100));
  const Sent sent = NewSent().back();
  EXPECT_EQ(sent.para(), 0x105u);
  Caller b([&] { return cam_->put(0x106, 1); });
  win::SleepMs(1);
  cam_->onread(Answer('R', sent.seq(), 0x105));  // the cancel runs: 0x106 is still queued
  RunUntil(b, 50);
  // 0x105 was answered before the cancel ran and succeeds. The cancel also ends 0x106, which was
  // queued after it.
  EXPECT_EQ(a.Join(), 0);
  EXPECT_EQ(b.Join(), kRpcTimeout);
}

TEST_F(CommandChannel, TriggerCommandsRepeatForACameraThatDeduplicates) {
  const uint16_t saved = g_options.gvcp_resend_trigger;
  g_options.gvcp_resend_trigger = 3;
  cam_->put(Cmd(kParaTrigger, 1), false, 0);
  cam_->next();
  EXPECT_EQ(AllSent('P').size(), 1u);
  // The first trigger must be answered to free the channel for the second.
  cam_->onread(Answer('R', AllSent('P')[0].seq(), kParaTrigger));
  cam_->SetCmdseq(true);
  cam_->put(Cmd(kParaTrigger, 1), false, 0);
  cam_->next();
  const auto sent = AllSent('P');
  // One datagram from the first trigger and three from the second, as the option now applies. The
  // copies share one seq, by which a camera can tell them from new triggers.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1].seq(), sent[3].seq());
  g_options.gvcp_resend_trigger = saved;
}

TEST_F(CommandChannel, EveryDatagramIsCountedAsUsedDroppedOrForNobody) {
  cam_->SetSession(5);
  auto waiting = Cmd(0x120);
  cam_->put(waiting, false, 0);
  // A command has to be outstanding, so that an answer can match it or miss it.
  cam_->next();
  // Right in everything but its second byte, so only the magic can be the reason to drop it.
  Bytes bad_magic = Answer('R', waiting->seq, 0x120);
  bad_magic[1] = 'Y';
  Bytes short_note = Answer('N', 1, 34, Word(1));
  struct Case {
    const char* what;
    Bytes bytes;
    Fate want;
  };
  // The order matters. The malformed and stray answers must leave the command open, or the proper
  // answer after them would find nobody waiting; and the repeated event needs the first one before
  // it.
  const Case cases[] = {
      {"nothing", {}, Fate::kDiscarded},
      {"three bytes", {'X', 'W', 5}, Fate::kDiscarded},
      {"another magic", bad_magic, Fate::kDiscarded},
      {"an unknown kind", Answer('Z', 1, 2), Fate::kDiscarded},
      {"an event of 11 bytes", Bytes{'X', 'W', 5, 'E', 1, 0, 0, 0, 9, 0, 0}, Fate::kDiscarded},
      {"a notification under 28 bytes", short_note, Fate::kDiscarded},
      {"a result answer without its result", Answer('r', waiting->seq, 0x120), Fate::kDiscarded},
      {"an answer to another seq", Answer('R', waiting->seq + 7, 0x120), Fate::kIgnored},
      {"a close answer while nothing closes", Bytes{'X', 'W', 5, 'C'}, Fate::kIgnored},
      {"the answer", Answer('R', waiting->seq, 0x120), Fate::kReceived},
      {"an event", Answer('E', 1, 0x10), Fate::kReceived},
      {"the same event again", Answer('E', 1, 0x10), Fate::kIgnored},
  };
  DatagramCounts want;
  for (const Case& c : cases) {
    EXPECT_EQ(cam_->onread(c.bytes), c.want) << c.what;
    (c.want == Fate::kReceived ? want.received : c.want == Fate::kDiscarded ? want.discarded : want.ignored)++;
  }
  // The counters must agree with the fates returned one by one: 2 received, 7 discarded and 3
  // ignored.
  const DatagramCounts got = cam_->datagrams();
  EXPECT_EQ(got.received, want.received);
  EXPECT_EQ(got.discarded, want.discarded);
  EXPECT_EQ(got.ignored, want.ignored);
}

}  // namespace
}  // namespace ostrel
