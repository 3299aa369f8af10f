// EEPROM reads and writes against the command channel on the virtual clock: the
// blocks sent, the cut at the EEPROM's end and the refusals before anything is sent.
#include "network/gige_storage.h"

#include <gtest/gtest.h>

#include "network/testing/channel_harness.h"

namespace ostrel {
namespace {

using testing::Answer;
using testing::Bytes;
using testing::Caller;
using testing::Sent;
using testing::Word;

// The camera's EEPROM: byte i holds i & 0xFF; a read answers in the 1288-byte form
// with its count first.
class Eeprom : public testing::ChannelHarness {
 protected:
  Eeprom() {
    cam_->SetSession(3);
    responder_ = [](const Sent& s) -> std::optional<Bytes> {
      if (s.kind() != 'P' && s.kind() != 'G') return std::nullopt;
      if (s.para() == gige::kParaHeartbeat) return std::nullopt;
      if (s.kind() == 'P') return Answer('R', s.seq(), s.para(), Word(0));
      Bytes body(1288, 0);
      const uint32_t n = s.val0();
      for (int i = 0; i < 4; ++i) body[size_t(i)] = uint8_t(n >> (8 * i));
      for (uint32_t i = 0; i < n && 8 + i < body.size(); ++i) body[8 + i] = uint8_t(s.val1() + i);
      return Answer('R', s.seq(), s.para(), body);
    };
  }
  ~Eeprom() override { cam_->SetSession(0); }
  int32_t Run(std::function<int32_t()> call) {
    Caller caller(std::move(call));
    RunUntil(caller);
    return caller.Join();
  }
  std::vector<std::pair<uint32_t, uint32_t>> Blocks(uint8_t kind) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const Sent& s : AllSent(kind)) {
      if (s.para() == kParaEepromRead || s.para() == kParaEepromWrite) out.push_back({s.val0(), s.val1()});
    }
    return out;
  }
};

TEST_F(Eeprom, ReadsGoInBlocksAndStopAtTheEnd) {
  std::vector<uint8_t> buffer(2500, 0);
  EXPECT_EQ(Run([&] { return ReadEEPROM(cam_, 1024, 1000, buffer.data(), 100); }), 24);
  EXPECT_EQ(buffer[0], uint8_t(1000));
  EXPECT_EQ(Run([&] { return ReadEEPROM(cam_, 4096, 0, buffer.data(), 2500); }), 2500);
  EXPECT_EQ(Blocks('G'), (std::vector<std::pair<uint32_t, uint32_t>>{{24, 1000}, {1024, 0}, {1024, 1024}, {452, 2048}}));
  for (size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], uint8_t(i)) << i;
}

TEST_F(Eeprom, RefusalsComeBeforeAnyCommand) {
  uint8_t b[16] = {};
  EXPECT_EQ(ReadEEPROM(cam_, 1024, 1024, b, 16), int32_t(0x80070057u));
  EXPECT_EQ(ReadEEPROM(cam_, 0, 0, b, 16), int32_t(0x80004001u));
  EXPECT_EQ(ReadEEPROM(cam_, 1024, 0, nullptr, 16), int32_t(0x80070057u));
  EXPECT_EQ(ReadEEPROM(nullptr, 1024, 0, b, 16), int32_t(0x8000FFFFu));
  EXPECT_EQ(WriteEEPROM(cam_, 1024, 1000, b, 100), int32_t(0x80070057u));
  EXPECT_EQ(WriteEEPROM(cam_, 1024, 0, b, 2048), int32_t(0x80070057u));
  EXPECT_EQ(WriteEEPROM(cam_, 0, 0, b, 1), int32_t(0x80004001u));
  EXPECT_EQ(ReadEEPROM(cam_, 1024, 0, b, 0), 0) << "length 0: nothing to read";
  EXPECT_EQ(WriteEEPROM(cam_, 1024, 0, nullptr, 0), 0);
  EXPECT_TRUE(Blocks('G').empty());
  EXPECT_TRUE(Blocks('P').empty());
}

TEST_F(Eeprom, WritesSendEachBlockWithItsAddress) {
  std::vector<uint8_t> data(1500, 0x5A);
  EXPECT_EQ(Run([&] { return WriteEEPROM(cam_, 4096, 100, data.data(), 1500); }), 1500);
  EXPECT_EQ(Blocks('P'), (std::vector<std::pair<uint32_t, uint32_t>>{{1024, 100}, {476, 1124}}));
  const std::vector<Sent> puts = AllSent('P');
  for (const Sent& s : puts) {
    if (s.para() != kParaEepromWrite) continue;
    // The block follows its words in the long form.
    ASSERT_GE(s.bytes.size(), 20u + s.val0());
    for (uint32_t i = 0; i < s.val0(); ++i) ASSERT_EQ(s.bytes[20 + i], 0x5A) << i;
  }
}

}  // namespace
}  // namespace ostrel
