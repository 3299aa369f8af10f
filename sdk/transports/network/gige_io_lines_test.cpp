// The I/O interface against the command channel on the virtual clock: which para,
// which words, what is cached, and the UART's pieces and copies.
#include "network/gige_io_lines.h"

#include <gtest/gtest.h>

#include "network/testing/channel_harness.h"

namespace ostrel {
namespace {

using testing::Answer;
using testing::Bytes;
using testing::Caller;
using testing::Sent;
using testing::Word;

// Plays the camera for IoControl and the UART calls: the responder answers what they send, and the
// tests then inspect the recorded commands.
class IoLines : public testing::ChannelHarness {
 protected:
  IoLines() {
    cam_->SetSession(3);
    // Answers repeat the command's seq and para so that they match the waiting command. Heartbeats
    // get no answer from here.
    responder_ = [this](const Sent& s) -> std::optional<Bytes> {
      if (s.kind() != 'P' && s.kind() != 'G') return std::nullopt;
      if (s.para() == gige::kParaHeartbeat) return std::nullopt;
      // `read_answer_` is read when the get arrives, so a test can change it between calls.
      return Answer('R', s.seq(), s.para(), s.kind() == 'G' ? read_answer_ : Word(0));
    };
    // Listing para 8300 is what makes the UART calls accept this record.
    uart_.para = {{kParaUartEnable, 0, 1, 0}};
  }
  ~IoLines() override { cam_->SetSession(0); }
  // A call that sends something blocks until its answer comes, so it runs in a Caller while
  // RunUntil drives the harness. Calls refused before sending need no such help, and the tests
  // make them directly.
  int32_t Run(std::function<int32_t()> call) {
    Caller caller(std::move(call));
    RunUntil(caller);
    return caller.Join();
  }
  // Puts come first and gets after them, whatever order they were sent in. The list covers the
  // whole test so far, not just the last call.
  std::vector<Sent> Commands() {
    std::vector<Sent> out;
    for (const Sent& s : AllSent('P')) if (s.para() != gige::kParaHeartbeat) out.push_back(s);
    for (const Sent& s : AllSent('G')) out.push_back(s);
    return out;
  }

  std::atomic<uint8_t> trigger_source_{255};
  Bytes read_answer_ = Word(41);
  DiscoveryRecord uart_;
};

TEST_F(IoLines, WritesSendTheLineAndValueOrTheValueAlone) {
  // Code 14 belongs to a per-line feature, code 10 to a camera-wide one. 0x103 does not fit a
  // byte, which separates the cached 3 from the full value on the wire.
  EXPECT_EQ(Run([&] { return IoControl(cam_, 2, 14, 0x103, nullptr, trigger_source_); }), 0);
  EXPECT_EQ(trigger_source_.load(), 3);
  EXPECT_EQ(Run([&] { return IoControl(cam_, 2, 10, 7, nullptr, trigger_source_); }), 0);  // camera-wide
  const std::vector<Sent> c = Commands();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].para(), 8286u);
  EXPECT_EQ(c[0].val0(), 2u);
  EXPECT_EQ(c[0].val1(), 0x103u);
  EXPECT_EQ(c[1].para(), 8284u);
  EXPECT_EQ(c[1].val0(), 7u) << "the line is not sent";
}

TEST_F(IoLines, ReadsAskWithTheLineUnlessCameraWide) {
  int32_t out = 0;
  EXPECT_EQ(Run([&] { return IoControl(cam_, 3, 9, 0, &out, trigger_source_); }), 0);
  EXPECT_EQ(out, 41);
  EXPECT_EQ(Run([&] { return IoControl(cam_, 3, 11, 0, &out, trigger_source_); }), 0);
  const std::vector<Sent> c = Commands();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].para(), 8284u);
  EXPECT_EQ(c[0].val0(), 0u);
  EXPECT_EQ(c[1].para(), 8285u);
  EXPECT_EQ(c[1].val0(), 3u);
}

TEST_F(IoLines, CodesOutsideTheTableSendNothing) {
  // 0 is the table's mark for a missing direction. 2, 60, 68, 70 and 72 would write read-only
  // features, 23 and 57 would read write-only ones, and 1000 and -1 lie outside the numbering.
  for (int32_t code : {0, 2, 23, 57, 60, 68, 70, 72, 1000, -1}) {
    EXPECT_EQ(IoControl(cam_, 0, code, 0, nullptr, trigger_source_), int32_t(0x80070057u)) << code;
  }
  EXPECT_TRUE(Commands().empty());
  // The code is valid here, so the call gets past the lookup and fails on the empty connection
  // with E_UNEXPECTED.
  EXPECT_EQ(IoControl(nullptr, 0, 14, 5, nullptr, trigger_source_), int32_t(0x8000FFFFu));
  EXPECT_EQ(trigger_source_.load(), 5) << "the cache is written whatever follows";
}

TEST_F(IoLines, TheTriggerSourceKeepsItsLowByte) {
  EXPECT_EQ(Run([&] { return SetTriggerSourceStored(cam_, 0x1FF, trigger_source_); }), 0);
  EXPECT_EQ(trigger_source_.load(), 0xFF);
  const std::vector<Sent> c = Commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].para(), 8286u);
  EXPECT_EQ(c[0].val0(), 0u);
  // Unlike a direct IoControl call, this entry masks before sending, so the wire carries 0xFF and
  // not 0x1FF.
  EXPECT_EQ(c[0].val1(), 0xFFu);
}

TEST_F(IoLines, UartWritesGoInPiecesAndReadsCopyWhatFits) {
  // 2500 bytes split as 1024 + 1024 + 452.
  const std::vector<uint8_t> data(2500, 0x42);
  EXPECT_EQ(WriteUart(cam_, DiscoveryRecord{}, data.data(), 10), int32_t(0x80004001u)) << "no UART listed";
  EXPECT_EQ(Run([&] { return WriteUart(cam_, uart_, data.data(), 2500); }), 0);
  std::vector<Sent> c = Commands();
  ASSERT_EQ(c.size(), 3u);
  const size_t sizes[] = {1024, 1024, 452};
  for (uint32_t i = 0; i < 3; ++i) {
    // A piece carries its index and the count as bytes before its payload.
    EXPECT_EQ(c[i].para(), 8303u);
    EXPECT_EQ(c[i].bytes[12], i);
    EXPECT_EQ(c[i].bytes[13], 3);
    EXPECT_EQ(c[i].bytes.size() - 14, sizes[i]);
  }
  EXPECT_EQ(Run([&] { return WriteUart(cam_, uart_, data.data(), 65536); }), 0);
  c = Commands();
  // The three earlier pieces are still in the list, so the new put is entry 3.
  ASSERT_EQ(c.size(), 4u) << "65536 is taken as 0: one put without payload";
  EXPECT_EQ(c[3].para(), 8303u);
  EXPECT_EQ(c[3].bytes.size(), 28u) << "the bare command";
  uint8_t small[10] = {};
  // 65536 wraps to a count of 0, which a read refuses before sending anything.
  EXPECT_EQ(ReadUart(cam_, uart_, small, 65536), int32_t(0x80070057u));
  EXPECT_EQ(ReadUart(cam_, uart_, nullptr, 10), int32_t(0x80070057u));
  read_answer_ = Bytes(40, 0x61);
  // The result is the camera's count of 40, although ten bytes were copied.
  EXPECT_EQ(Run([&] { return ReadUart(cam_, uart_, small, 10); }), 40);
  for (uint8_t b : small) EXPECT_EQ(b, 0x61);
  // An empty answer (found by fuzzing: a copy from no data) reads nothing.
  read_answer_ = {};
  EXPECT_EQ(Run([&] { return ReadUart(cam_, uart_, small, 10); }), 0);
  // The buffer keeps the bytes of the previous read.
  EXPECT_EQ(small[0], 0x61);
}

}  // namespace
}  // namespace ostrel
