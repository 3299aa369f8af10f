/*
 * Checks the register-file protocol in two layers. The packet tests compare the builders with
 * bytes written out by hand, so an error shared by host and simulated card cannot hide. The
 * PciBase tests then talk to a simulated card, switch on faults in its replies or send it damaged
 * packets, and read return values, lengths and the card's trace. Time is virtual, which lets the
 * wait limits be checked closely.
 */
#include <gtest/gtest.h>

#include "catalogue/trace_capture.h"
#include "pcie/pci_base.h"
#include "pcie/pci_packets.h"
#include "pcie/sim_backend.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

using Bytes = std::vector<uint8_t>;

// In the read request the header words 4001 + 0800 + 000C + 0001 add up to 480E, whose complement
// is B7F1. Adding 01D0 and 0008 gives 49E6 and the packet checksum B619.
TEST(PciPackets, HandWrittenVectors) {
  EXPECT_EQ(BuildReadRequest(1, 0x1D0, 8),
            (Bytes{0x01, 0x00, 0xb7, 0xf1, 0xb6, 0x19, 0x00, 0x00, 0x40, 0x01, 0x08, 0x00, 0x00, 0x0c,
                   0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xd0, 0x00, 0x00, 0x00, 0x08}));
  // Three bytes exercise the odd case: the checksum counts a padding zero, but the packet ends at
  // CC.
  const Bytes data{0xAA, 0xBB, 0xCC};
  EXPECT_EQ(BuildWriteRequest(2, 0x10, data),
            (Bytes{0x01, 0x00, 0xb7, 0xef, 0x41, 0x23, 0x00, 0x00, 0x40, 0x01, 0x08, 0x02, 0x00, 0x0b,
                   0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0xaa, 0xbb, 0xcc}));
  // The two commands differ in byte 11 only.
  for (const uint8_t code : {uint8_t(14), uint8_t(12)}) {
    Bytes expected(28, 0);
    expected[0] = expected[1] = 0x05;
    expected[9] = 0x01;
    expected[10] = 0xA0;
    expected[11] = code;
    expected[13] = 0x0C;
    EXPECT_EQ(BuildStreamCommand(code), expected) << int(code);
  }
}

TEST(PciPackets, IdFromPath) {
  struct Case {
    const char* path;
    const char* id;
  };
  // A '#' inside the instance part stays; only the one directly before the interface class is
  // removed with it.
  const Case cases[] = {
      {"\\\\?\\pci#ven_10EE&dev_7024&subsys_000710EE&rev_00#4&2ab1c3d&0&0008#"
       "{a8af2540-e35c-458a-b92c-7236b55ec8d9}",
       "10EE&7024&000710EE&00#4&2ab1c3d&0&0008"},
      {"\\\\?\\pci#ven_#{a8af2540-e35c-458a-b92c-7236b55ec8d9}", ""},
      {"plain", "plain"},
      {"dev_dev_rev_x", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(IdFromPath(c.path), c.id) << c.path;
}

// A card on the simulated back end with its register file opened.
class PciBaseTest : public ::testing::Test {
 protected:
  PciBaseTest() : card_(std::make_shared<pcisim::SimCard>(pcisim::CardProfile{})) {
    backend_.AddCard(card_);
    const auto files = backend_.ListInterfaces().at(0);
    const auto opened = backend_.Open(files.register_path);
    base_ = std::make_unique<PciBase>(IdFromPath(files.interface_path), files.interface_path, opened.handle,
                                      backend_);
  }

  win::VirtualClockScope clock_;
  pcie::SimBackend backend_;
  std::shared_ptr<pcisim::SimCard> card_;
  // Declared after the back end, so the base closes its file while the back end still exists.
  std::unique_ptr<PciBase> base_;
};

TEST_F(PciBaseTest, ReadsRegistersAndPostsWrites) {
  uint8_t manifest[8] = {};
  size_t length = 8;
  // The result counts the whole reply, 28 bytes of header and 8 of data, while `length` goes in as
  // the room and comes back as the data delivered.
  EXPECT_EQ(base_->waitres(0x1D0, manifest, length), 36);
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(manifest[5], 0x70) << "manifest at 0x00700000, big-endian";
  // Register data is least significant byte first here, unlike the big-endian packet fields. The
  // write returns its request id, which is 2 because the read before it used 1.
  const uint8_t value[4] = {32, 0, 0, 0};
  EXPECT_EQ(base_->writemem(card_->description().AddressOf("Width"), value), 2) << "request id 2";
  EXPECT_EQ(card_->Feature("Width"), 32u);
  EXPECT_EQ(base_->sendcmd(14), 28);
  EXPECT_TRUE(card_->streaming());
  // The card traces each packet it refuses, so this shows that it accepted all three kinds.
  for (const std::string& line : card_->Trace()) EXPECT_EQ(line.find("bad packet"), std::string::npos) << line;
}

TEST_F(PciBaseTest, RepliesOfAnotherRequestAreIgnoredUntilTheLimit) {
  TraceCapture trace;
  card_->faults().stale_id = true;
  uint8_t out[8] = {1, 2, 3};
  size_t length = 8;
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(base_->waitres(0x1D0, out, length), E_WAIT_TIMEOUT);
  EXPECT_GE(win::SteadyMs() - start, 50u);
  // The upper bound shows that ignored replies do not restart the 50 ms limit.
  EXPECT_LT(win::SteadyMs() - start, 60u);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(out[0], 1) << "nothing delivered";
  EXPECT_TRUE(trace.Contains("waitres: timeout"));

  card_->faults().stale_id = false;
  card_->faults().silent = true;
  length = 8;
  EXPECT_EQ(base_->waitres(0x1D0, out, length), E_WAIT_TIMEOUT);
}

TEST_F(PciBaseTest, AReplyOfOnlyItsHeaderDeliversNothing) {
  card_->faults().short_reply = true;
  uint8_t out[8] = {9};
  size_t length = 8;
  // The 28 header bytes still count as success, so a caller has to look at `length` to see that no
  // data came.
  EXPECT_EQ(base_->waitres(0x1D0, out, length), 28);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(out[0], 9);
}

TEST_F(PciBaseTest, TheCardRejectsPacketsWithBadChecksums) {
  Bytes request = BuildReadRequest(7, 0x1D0, 8);
  // Byte 5 is the low half of the packet checksum, so only the checksum is wrong. The write still
  // reports its 28 bytes, because the refusal shows up in the card's trace alone.
  request[5] ^= 1;
  const size_t before = card_->TraceSize();
  EXPECT_EQ(base_->writefile(request.data(), request.size(), 0), 28);
  EXPECT_EQ(card_->TraceSince(before), (std::vector<std::string>{"bad packet: read checksum"}));
  // A length field off by one, with checksums that match it.
  Bytes write = BuildWriteRequest(3, 0x10, Bytes{1, 2, 3});
  // Byte 13 is the low half of the data length, 11 for three bytes. It lies within both sums, so
  // they are worked out again to get the packet past the checksum test and on to the length test.
  write[13] = 12;
  const uint16_t header = AddWords(0, std::span<const uint8_t>(write).subspan(8, 8));
  const uint16_t packet = AddWords(header, std::span<const uint8_t>(write).subspan(16));
  write[2] = uint8_t(~header >> 8);
  write[3] = uint8_t(~header);
  write[4] = uint8_t(~packet >> 8);
  write[5] = uint8_t(~packet);
  EXPECT_EQ(base_->writefile(write.data(), write.size(), 0x10000), 27);
  EXPECT_EQ(card_->TraceSince(before).back(), "bad packet: write header");
}

TEST_F(PciBaseTest, AcquisitionCount) {
  EXPECT_TRUE(base_->TryAcquire());
  EXPECT_FALSE(base_->TryAcquire());
  const uint64_t start = win::SteadyMs();
  // The argument is a point in time, not a duration; with the count still taken the call waits
  // until then and fails.
  EXPECT_FALSE(base_->Acquire(start + 3000));
  EXPECT_GE(win::SteadyMs(), start + 3000);
  base_->Release();
  EXPECT_TRUE(base_->Acquire(win::SteadyMs() + 3000));
}

}  // namespace
}  // namespace ostrel
