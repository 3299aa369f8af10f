// The network camera part's flash and defect list against the command channel on the
// virtual clock: the flash actions by zone with their checks, the defect list read
// from flash or EEPROM in blocks and served from the connection once stored.
#include <gtest/gtest.h>

#include "catalogue/trace_capture.h"
#include "network/gige_storage.h"
#include "network/impl_g.h"
#include "network/testing/device_part_harness.h"

namespace ostrel {
namespace {

// The device part's bench: the part, its connection and the camera's answers.
using namespace testing;  // NOLINT

// The first argument is taken by value, so the bytes are appended to a copy and the caller's own
// buffer stays as it was.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A camera whose gets of flash zone 1 (and of the EEPROM) answer from an image.
class Storage : public DevicePart {
 protected:
  // Zones are numbered from 1, so the three sizes make zone 2 the 0x20000 one. The image is as
  // long as zone 1, which is one erase block.
  Storage() {
    DiscoveryRecord d = Description();
    d.flash = {0x10000, 0x10000, 0x20000};
    d.erase_block = 65536;
    d.eepromsize = 4096;
    Build(d);
    image_.assign(0x10000, 0);
    // The pattern repeats every 256 bytes, so image_[0] and image_[1024] are both 1. Which block
    // was read therefore shows in the address sent, not in the bytes.
    for (size_t i = 0; i < image_.size(); ++i) image_[i] = uint8_t(i * 7 + 1);
    Serve();
  }
  void Serve() {
    // The lambda reads image_ and get_answer_ when a command arrives, so a test may change either
    // one after Serve(). Heartbeats are passed over, or they would be answered with get_answer_
    // like an ordinary get.
    responder_ = [this](const Sent& s) -> std::optional<Bytes> {
      if (s.kind() != 'P' && s.kind() != 'G') return std::nullopt;
      if (s.para() == gige::kParaHeartbeat) return std::nullopt;
      // The answer forms of the block reads: a zone's block after 8 bytes, a special
      // zone's after 4, an EEPROM block's count and bytes in a 1288-byte answer.
      if (s.kind() == 'G' && (s.para() == 0x14004 || s.para() == 4)) {
        // The start is held back so that 1024 bytes can be copied even for an address near the
        // end, while the answer still echoes the address asked for. The image must hold at least
        // 1024 bytes, or the subtraction wraps.
        const size_t at = std::min<size_t>(s.val0(), image_.size() - 1024);
        Bytes data = s.para() == 4 ? Word(s.val0()) : Concat(Word(s.val0()), Word(0));
        data.insert(data.end(), image_.begin() + long(at), image_.begin() + long(at) + 1024);
        return Answer('R', s.seq(), s.para(), data);
      }
      // The EEPROM read carries its length in val0 and its address in val1, whereas the flash
      // block reads carry the address in val0. The count is cut to what is left: 1024 bytes asked
      // at 4000 of a 4096-byte image give 96. The rest of the answer is zero filler, so only the
      // count word tells how much is data.
      if (s.kind() == 'G' && s.para() == kParaEepromRead) {
        const size_t at = std::min<size_t>(s.val1(), image_.size());
        const size_t n = std::min<size_t>({s.val0(), 1024, image_.size() - at});
        Bytes data = Concat(Word(uint32_t(n)), Word(0));
        data.insert(data.end(), image_.begin() + long(at), image_.begin() + long(at + n));
        data.resize(1288, 0);
        return Answer('R', s.seq(), s.para(), data);
      }
      // Gets that are not block reads, the busy poll among them, take whatever word the test put
      // in get_answer_. Puts are acknowledged with a zero word.
      if (s.kind() == 'G') return Answer('R', s.seq(), s.para(), get_answer_);
      return Answer('r', s.seq(), s.para(), Word(0));
    };
  }
  // The list begins with its own length, and that length counts the word itself: 3000 means 4
  // bytes of length and 2996 after it.
  void StoreLength(uint32_t length) { StoreU32(image_.data(), length); }
  std::vector<Sent> Gets(size_t from = 0) { return Commands('G', from); }
  // Puts and gets in the order sent.
  std::vector<Sent> Sends() {
    // sent_ is shared with the harness, so it is read under the lock and handed back as a copy.
    // Heartbeats are left out because one sent in the middle of a case would upset the counts.
    std::lock_guard lock(mutex_);
    std::vector<Sent> out;
    for (const Sent& s : sent_)
      if ((s.kind() == 'P' || s.kind() == 'G') && s.para() != gige::kParaHeartbeat) out.push_back(s);
    return out;
  }

  Bytes image_;
};

// The top byte of an action is the zone and the low byte the operation. An ordinary zone's command
// is the zone shifted left by 16, plus 0x4000, plus the operation: zone 2 with operation 6 gives
// 0x24006. Zones 3 and 0xFF are special: they send the bare operation and are not held to whole
// blocks, so an erase at 5 of length 7 goes through.
TEST_F(Storage, FlashActionsByZone) {
  struct Case {
    const char* name;
    uint32_t action, address, length;
    int32_t result;
    uint32_t para;  // 0: nothing sent
  } cases[] = {
      {"size of zone 2", 0x02000000, 0, 0, 0x20000, 0},
      {"size of an unlisted zone", 0x05000000, 0, 0, E_INVALIDARG, 0},
      {"erase block", 0x01000001, 0, 0, 65536, 0},
      {"transfer block", 0x01000002, 0, 0, 1024, 0},
      {"busy wait", 0x01000054, 0, 0, 3000, 0},
      {"unknown action", 0x01000007, 0, 0, E_INVALIDARG, 0},
      {"read of zone 1", 0x01000004, 1024, 1024, 1024, 0x14004},
      {"read of half a block", 0x01000004, 1024, 512, E_INVALIDARG, 0},
      {"read past the zone", 0x01000004, 0x10000, 1024, E_INVALIDARG, 0},
      {"read of an unlisted zone", 0x07000004, 0, 1024, E_INVALIDARG, 0},
      {"special read of half a block", 0xFF000004, 0, 512, 1024, 4},
      {"misaligned erase", 0x02000006, 1024, 65536, E_INVALIDARG, 0},
      {"erase of zone 2", 0x02000006, 65536, 65536, 0, 0x24006},
      {"special erase", 0x03000006, 5, 7, 0, 6},
      {"write of zone 1", 0x01000005, 2048, 1024, 0, 0x14005},
      {"special write", 0xFF000005, 0, 100, 0, 5},
  };
  uint8_t buffer[1024];
  for (const Case& c : cases) {
    const size_t before = Sends().size();
    // The filler makes a copy that runs too far visible: image_[512] is 1, so a byte 512 still at
    // 0xEE was not written. It is renewed for each case because earlier reads leave data behind.
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    EXPECT_EQ(Run([&] { return part_->RwcFlash(c.action, c.address, c.length, buffer); }), c.result) << c.name;
    const std::vector<Sent> sent = Sends();
    // Refusals and the size queries must be settled from the description alone, so a command sent
    // here is a failure even when the result is right.
    if (c.para == 0) {
      EXPECT_EQ(sent.size(), before) << c.name << ": nothing sent";
      continue;
    }
    // This has to stop the test, since with nothing sent sent.back() would be an earlier case's
    // command.
    ASSERT_EQ(sent.size(), before + 1) << c.name;
    const Sent& last = sent.back();
    EXPECT_EQ(last.para(), c.para) << c.name;
    if (c.para == 0x14004) {
      EXPECT_EQ(last.val0(), 1024u) << c.name;
    }
    if (c.para == 6) {
      EXPECT_EQ(LoadU32(&last.bytes[20]), 1u) << "zone 3: val2 1";
    }
    if (c.para == 0x24006) {
      EXPECT_EQ(last.val0(), 65536u);
      EXPECT_EQ(last.val1(), 65536u);
    }
    // The special read returns the full block's 1024 although 512 bytes were asked for, so the
    // result is not the number of bytes copied.
    if (c.para == 4) {
      EXPECT_EQ(buffer[511], image_[511]) << "the asked bytes copied";
      EXPECT_EQ(buffer[512], 0xEE) << "no more than asked";
    }
  }
}

// Operation 3 asks for the busy state with a get of operation 7, and a non-zero word means busy.
// An ordinary zone is still checked against the list although the command does not carry it, which
// is why zone 9 is refused.
TEST_F(Storage, ABusyFlashAnswersPending) {
  get_answer_ = Word(1);
  EXPECT_EQ(Run([&] { return part_->RwcFlash(0x01000003, 0, 0, nullptr); }), E_PENDING);
  EXPECT_EQ(Gets().back().para(), 0x4007u) << "the zone is not sent";
  get_answer_ = Word(0);
  EXPECT_EQ(Run([&] { return part_->RwcFlash(0xFF000003, 0, 0, nullptr); }), 0);
  EXPECT_EQ(Gets().back().para(), 7u);
  EXPECT_EQ(part_->RwcFlash(0x09000003, 0, 0, nullptr), E_INVALIDARG) << "no such zone";
}

TEST_F(Storage, TheDefectListIsReadFromFlashInBlocksAndStoredWithTheConnection) {
  StoreLength(3000);
  std::vector<uint8_t> list;
  EXPECT_EQ(Run([&] { return int32_t(part_->ReadDefectList(list)); }), 3000);
  ASSERT_EQ(list.size(), 3000u);
  EXPECT_EQ(LoadU32(list.data()), 3000u) << "the length word first";
  EXPECT_EQ(list[2999], image_[2999]);
  // The first block brings the length word along with data, so no separate read is made for it:
  // 3000 bytes take 1024, 1024 and 952 from three gets.
  std::vector<uint32_t> addresses;
  for (const Sent& s : Gets()) addresses.push_back(s.val0());
  EXPECT_EQ(addresses, (std::vector<uint32_t>{0, 1024, 2048}));

  // Stored by the pipeline base, the list is served without a command.
  const std::vector<uint8_t> stored(500, 0x5A);
  part_->OnRawDefect(stored.data(), uint32_t(stored.size()));
  const size_t asked = Gets().size();
  EXPECT_EQ(part_->ReadDefectList(list), 500u);
  EXPECT_EQ(list, stored);
  EXPECT_EQ(Gets().size(), asked);
  // Emptied, the camera is read again.
  part_->OnRawDefect(nullptr, 0);
  EXPECT_EQ(Run([&] { return int32_t(part_->ReadDefectList(list)); }), 3000);
  EXPECT_GT(Gets().size(), asked);
  // The raw transfers are the EEPROM's: not with the list in flash.
  uint8_t raw[16];
  // These methods return an unsigned count, so an error code comes back as a large number and must
  // be cast to be compared.
  EXPECT_EQ(part_->ReadDefect(16, raw), uint32_t(E_NOTIMPL));
  EXPECT_EQ(part_->WriteDefect(16, raw), uint32_t(E_NOTIMPL));
}

// The length comes from the camera and decides how much is read, so it is checked before a second
// block is asked for. Zero and values above 0x100000 count as no list and give 0, not an error
// code.
TEST_F(Storage, ALengthWordOutsideItsRangeIsNoList) {
  for (uint32_t length : {0u, 0x100001u, 0xFFFFFFFFu}) {
    TraceCapture trace;
    g_private_flag = kFlagLevelNormal;
    StoreLength(length);
    std::vector<uint8_t> list(3, 1);
    EXPECT_EQ(Run([&] { return int32_t(part_->ReadDefectList(list)); }), 0) << length;
    EXPECT_TRUE(trace.Contains("ReadDefect: bad, want = " + std::to_string(length))) << length;
    EXPECT_EQ(Gets().back().val0(), 0u) << "only the first block was read";
  }
}

TEST_F(Storage, WithoutFlashTheDefectListLivesInTheEeprom) {
  // The fixture's constructor has already built a part with flash, so this one is built anew from
  // a description where only the EEPROM size is set.
  DiscoveryRecord d = Description();
  d.eepromsize = 4096;
  Build(d);
  Serve();
  image_.assign(4096, 0);
  for (size_t i = 0; i < image_.size(); ++i) image_[i] = uint8_t(i * 3);
  StoreLength(2500);
  std::vector<uint8_t> list;
  EXPECT_EQ(Run([&] { return int32_t(part_->ReadDefectList(list)); }), 2500);
  ASSERT_EQ(list.size(), 2500u);
  EXPECT_EQ(list[2499], image_[2499]);
  StoreLength(5000);  // more than the EEPROM holds
  EXPECT_EQ(Run([&] { return int32_t(part_->ReadDefectList(list)); }), 0);
  uint8_t raw[8] = {};
  // The raw read does not look at the length word, so it still works with the 5000 that made the
  // list read fail.
  EXPECT_EQ(Run([&] { return int32_t(part_->ReadDefect(8, raw)); }), 8) << "the raw read at address 0";
  EXPECT_EQ(raw[5], image_[5]);
  // With neither store present the answer is E_NOTIMPL, distinct from the 0 given for a store
  // without a valid list.
  d.eepromsize = 0;
  Build(d);
  EXPECT_EQ(part_->ReadDefectList(list), uint32_t(E_NOTIMPL));
}

// Ten bytes are too few for any of the block answers, the shortest of which is 4 bytes and a
// 1024-byte block. Each reader must check the answer's size before copying and report 0 bytes.
TEST_F(Storage, AnAnswerOfAnotherFormIsAShortReadNotACrash) {
  responder_ = [](const Sent& s) -> std::optional<Bytes> {
    if (s.kind() != 'G') return std::nullopt;
    return Answer('R', s.seq(), s.para(), Bytes(10, 0x42));
  };
  uint8_t buffer[1024];
  std::fill(std::begin(buffer), std::end(buffer), 0xEE);
  EXPECT_EQ(Run([&] { return int32_t(part_->ReadEEPROM(0, buffer, 100)); }), 0);
  EXPECT_EQ(Run([&] { return part_->RwcFlash(0x01000004, 0, 1024, buffer); }), 0);
  EXPECT_EQ(Run([&] { return part_->RwcFlash(0xFF000004, 0, 1024, buffer); }), 0);
  EXPECT_EQ(buffer[0], 0xEE) << "nothing copied";
  std::vector<uint8_t> list;
  EXPECT_EQ(Run([&] { return int32_t(part_->ReadDefectList(list)); }), 0);
}

// The camera object's update interface over the part's flash commands.
class Update : public Storage {
 protected:
  Update() {
    // The camera object owns its configuration; the harness's session makes its first
    // open answer busy at once, so nothing is exchanged while it is built.
    camera_ = new ImplG(cam_, &cam_->record(), &model_, new Implcfg("NC-T", ""));
  }
  // This body runs before the base fixtures are torn down, so the camera object goes while the
  // harness it was built on still exists.
  ~Update() override { camera_->DeleteObject(1); }
  // The busy polls answer `busy_polls` times not idle (E_PENDING), then idle.
  void BusyFor(int busy_polls) {
    // A negative count keeps the flash busy for good. The responder in place is copied into the
    // new one, which passes on everything but busy polls. polls_ is not reset, so it adds up over
    // several calls.
    busy_left_ = busy_polls;
    auto flash = responder_;
    responder_ = [this, flash](const Sent& s) -> std::optional<Bytes> {
      if (s.kind() == 'G' && (s.para() == 7 || s.para() == 0x4007)) {
        ++polls_;
        const bool busy = busy_left_ < 0 || busy_left_-- > 0;
        return Answer('R', s.seq(), s.para(), Word(busy ? 1 : 0));
      }
      return flash(s);
    };
  }
  ImplG* camera_ = nullptr;
  int busy_left_ = 0;
  int polls_ = 0;
};

// Erase takes an area and a block number. Block 1 of area 2 becomes address 65536 with length
// 65536, while area 1 holds a single block, so its block 2 is refused. Area 255 goes out as one
// command and ignores the block.
TEST_F(Update, AnAreaIsErasedWholeOrByBlockThenPolledUntilIdle) {
  BusyFor(3);
  const uint32_t start = win::TickCount();
  EXPECT_EQ(Run([&] { return camera_->Erase(255, 7); }), 0);
  EXPECT_EQ(polls_, 4) << "three busy answers, then idle";
  EXPECT_GE(win::TickCount() - start, 300u) << "100 ms between polls";
  std::vector<Sent> puts = PutsSent();
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].para(), 6u) << "the whole area, whatever the block";
  EXPECT_EQ(LoadU32(&puts[0].bytes[20]), 0u) << "val2 0 for area 255";

  BusyFor(0);
  EXPECT_EQ(Run([&] { return camera_->Erase(2, 1); }), 0);
  puts = PutsSent(1);
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].para(), 0x24006u);
  EXPECT_EQ(puts[0].val0(), 65536u) << "block 1 of the erase block size";
  EXPECT_EQ(puts[0].val1(), 65536u);
  EXPECT_EQ(Gets().back().para(), 0x4007u);
  // A block past the area is refused before anything is sent or polled.
  const int polls = polls_;
  EXPECT_EQ(Run([&] { return camera_->Erase(1, 2); }), E_INVALIDARG);
  EXPECT_EQ(PutsSent(2).size(), 0u);
  EXPECT_EQ(polls_, polls);
}

TEST_F(Update, AFlashThatStaysBusyEndsTheWaitAfterTheEraseTimeOut) {
  BusyFor(-1);
  const uint32_t start = win::TickCount();
  // The erase command itself is acknowledged, so this code reports the wait that ran out. The
  // bounds below allow the wait to overrun its limit by less than a second.
  EXPECT_EQ(Run([&] { return camera_->Erase(3, 0); }), int32_t(0x8001011Fu));
  const uint32_t spent = win::TickCount() - start;
  EXPECT_GE(spent, kFlashBusyWaitMs);
  EXPECT_LT(spent, kFlashBusyWaitMs + 1000);
  EXPECT_EQ(LoadU32(&PutsSent()[0].bytes[20]), 1u) << "val2 1 for area 3";
}

// The page calls take the length before the position. A read returns the byte count, a write
// returns 0.
TEST_F(Update, PagesGoThroughTheFlashCommandsAndTheUsbOnlyCallsAreRefused) {
  std::vector<uint8_t> page(1024, 0x3C);
  EXPECT_EQ(Run([&] { return camera_->WriteFlashPage(255, page.data(), 1024, 2048); }), 0);
  EXPECT_EQ(PutsSent().back().para(), 5u);
  EXPECT_EQ(PutsSent().back().val0(), 2048u) << "positions in bytes";
  EXPECT_EQ(Run([&] { return camera_->ReadFlashPage(1, page.data(), 1024, 1024); }), 1024);
  EXPECT_EQ(Gets().back().para(), 0x14004u);
  EXPECT_EQ(page[0], image_[1024]);
  BusyFor(1);
  // FlashBusy hands the pending state straight back, whereas Erase keeps polling until the flash
  // is idle.
  EXPECT_EQ(Run([&] { return camera_->FlashBusy(255); }), E_PENDING);
  EXPECT_EQ(camera_->SelectFlash(1), E_NOTIMPL);
  EXPECT_EQ(camera_->Reboot(), E_NOTIMPL);
  EXPECT_EQ(camera_->bFWWrite(4, page.data()), E_NOTIMPL);
  EXPECT_EQ(camera_->bFWRead(4, page.data()), E_NOTIMPL);
}

}  // namespace
}  // namespace ostrel
