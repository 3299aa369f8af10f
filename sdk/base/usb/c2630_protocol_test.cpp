#include "base/usb/c2630_protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/usb/usb_test_support.h"
#include "camsim/frame_stream.h"

namespace ostrel {
namespace {

struct PlanCase {
  uint32_t frame_size;
  uint32_t block_count;
  uint32_t kind;
};

TEST(Calc2630, PlansByTheRemainder) {
  const PlanCase cases[] = {
      {3 * 32768 + 100, 5, 4},    // remainder off the 16384 granule: one more, empty, block
      {3 * 32768 + 16384, 4, 2},  // on the granule
      {3 * 32768, 4, 1},          // whole blocks: the empty transfer ends the frame
      {100, 2, 4},
  };
  for (const PlanCase& c : cases) {
    GrabPlan plan;
    plan.block_size = 32768;
    plan.frame_size = c.frame_size;
    plan.bytes_copied = 77;
    Calc2630(plan);
    EXPECT_EQ(plan.block_count, c.block_count) << c.frame_size;
    EXPECT_EQ(plan.kind, c.kind) << c.frame_size;
    EXPECT_EQ(plan.last_bytes, c.frame_size % 32768);
    EXPECT_EQ(plan.bytes_copied, 0u);
  }
}

// The packet check on a plan of kind 1 (3 blocks of 64 bytes + the empty transfer).
class Packet2630Test : public ::testing::Test {
 protected:
  void SetUp() override {
    plan.destination = frame.data();
    plan.block_size = 64;
    plan.frame_size = 192;
    plan.bytes_read = bytes_read;
    plan.buffers = buffers;
    Calc2630(plan);
    for (uint32_t i = 0; i < 3; ++i) {
      block[i].resize(64);
      for (uint32_t j = 0; j < 64; ++j) block[i][j] = uint8_t(64 * i + j);
      buffers[i] = block[i].data();
    }
  }
  // Completes buffer `index` with `bytes` bytes starting at frame offset `from`.
  bool Complete(uint32_t index, uint32_t bytes, uint32_t from) {
    for (uint32_t j = 0; j < bytes; ++j) block[index][j] = uint8_t(from + j);
    bytes_read[index] = bytes;
    return OnGrabPacket2630(plan, index);
  }

  std::vector<uint8_t> frame = std::vector<uint8_t>(192, 0xEE);
  std::vector<uint8_t> block[3];
  const uint8_t* buffers[3] = {};
  uint32_t bytes_read[3] = {};
  GrabPlan plan;
};

TEST_F(Packet2630Test, AThirdBlockThirtyTwoBytesShortExtendsThePlan) {
  ASSERT_EQ(plan.block_count, 4u);
  ASSERT_EQ(plan.kind, 1u);
  EXPECT_TRUE(Complete(0, 64, 0));
  EXPECT_TRUE(Complete(1, 64, 64));
  EXPECT_TRUE(Complete(2, 32, 128));
  EXPECT_EQ(plan.block_count, 5u);
  EXPECT_EQ(plan.kind, 9u);
  EXPECT_EQ(plan.last_bytes, 32u);
  EXPECT_TRUE(Complete(0, 32, 160));  // the missing bytes
  EXPECT_TRUE(Complete(1, 0, 0));     // and the empty transfer
  EXPECT_EQ(plan.blocks_done.load(), 5u);
  for (uint32_t i = 0; i < 192; ++i) ASSERT_EQ(frame[i], uint8_t(i)) << i;
}

TEST_F(Packet2630Test, ShortBlocksAreRefusedOutsideTheirPlaceOrBeyondThirtyTwoBytes) {
  EXPECT_TRUE(Complete(0, 64, 0));
  EXPECT_TRUE(Complete(1, 64, 64));
  EXPECT_FALSE(Complete(2, 31, 128));  // 33 short
  EXPECT_EQ(plan.block_count, 4u);
  EXPECT_EQ(plan.blocks_done.load(), 2u);
  SetUp();
  plan.blocks_done = 0;
  EXPECT_FALSE(Complete(0, 60, 0));  // the first block is not the frame's end
  // A device sending more than the frame never writes past it.
  SetUp();
  plan.blocks_done = 0;
  plan.bytes_copied = 180;
  EXPECT_FALSE(Complete(0, 64, 0));
  EXPECT_EQ(frame[191], 0xEE);
}

// A C2630 camera end to end: its own open-time check and challenge, the legacy
// steps, and frames read with the C2630 plan and packet check.

class C2630Test : public CUsbSimTest {
 protected:
  void Open(uint32_t height) {
    cam = sim.Plug("SIM2630");
    camsim::FrameStream::Settings s;
    s.frame = *cam->profile().frame;
    s.frame.geometry = {1024, height, camsim::PixelEncoding::kRaw8, 8};
    stream = std::make_unique<camsim::FrameStream>(*cam, s);
    record.blocksize = 32768;
    usb = std::make_unique<C2630Usb>(&resolution, uint8_t(1), &record, nullptr, sim.Path(*cam), 10u, uint8_t(1));
    ASSERT_EQ(usb->bOpenUSB(true, false), S_OK);
    settings.frame_retries = 1;
    frame.assign(stream->FrameBytes(), 0);
  }
  int32_t Grab() {
    return UsbGrabFrame(*usb, settings, frame.data(), nullptr, uint32_t(frame.size()), 2000, 0, nullptr);
  }

  camsim::SimCamera* cam = nullptr;
  std::unique_ptr<camsim::FrameStream> stream;
  std::unique_ptr<CUsb> usb;
  FrameReadSettings settings;
  std::vector<uint8_t> frame;
};

TEST_F(C2630Test, FramesWithAndWithoutAnEarlyEndAreReadWhole) {
  for (uint32_t height : {96u, 112u, 97u}) {  // remainders 0, 16384 and 1024
    Open(height);
    camsim::StreamFaults f;
    f.early_end = 24;
    stream->SetFaults(f);
    stream->Start();  // legacy firmware: the camera object sends step 3 to start
    for (uint64_t k = 0; k < 2; ++k) {
      ASSERT_EQ(Grab(), 1) << height << ", " << k;
      EXPECT_EQ(frame, stream->ExpectedFrame(k, k, 0)) << height << ", " << k;
    }
    EXPECT_EQ(GetFrameReadCounters(*usb).bad_blocks, 0u);
    usb.reset();
    stream.reset();
  }
}

TEST_F(C2630Test, OpenChecksAndLegacyStepsSpeakTheC2630Forms) {
  Open(96);
  EXPECT_EQ(usb->revision(), 1u);
  EXPECT_EQ(sim.UnknownRequests(), 0u);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(bLegacyInit2630(*usb, 1), S_FALSE);
  EXPECT_EQ(bLegacyInit2630(*usb, 0), S_FALSE);
  EXPECT_TRUE(cam->trace().Since(mark).empty());
  // Step 3 starts the stream; revision 1 waits fixed times instead of polling.
  uint64_t t0 = win::SteadyMs();
  EXPECT_EQ(bLegacyInit2630(*usb, 3), S_OK);
  EXPECT_EQ(win::SteadyMs() - t0, 10u);
  EXPECT_TRUE(stream->Running());
  ASSERT_EQ(Grab(), 1);
  mark = cam->trace().Mark();
  t0 = win::SteadyMs();
  EXPECT_EQ(bLegacyFini2630(*usb), S_OK);
  EXPECT_EQ(win::SteadyMs() - t0, 150u);
  EXPECT_FALSE(stream->Running());
  auto ops = cam->trace().Since(mark, camsim::OpKind::kVendorRequest);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].request, 0x17);
  mark = cam->trace().Mark();
  t0 = win::SteadyMs();
  EXPECT_EQ(Set2630Format(*usb, 0x0102, 0x0304), S_OK);
  EXPECT_EQ(win::SteadyMs() - t0, 20u);
  ops = cam->trace().Since(mark, camsim::OpKind::kVendorRequest);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].request, 0x11);
  EXPECT_EQ(ops[0].wire_value, 0x0102);
  EXPECT_EQ(ops[0].wire_index, 0x0304);
  // A wrong answer to the challenge is refused.
  camsim::Faults faults;
  faults.wrong_challenge = true;
  cam->SetFaults(faults);
  EXPECT_EQ(bCheckCRC2630(*usb), int32_t(0x80070017u));
}

TEST_F(C2630Test, NewerFirmwarePollsTheBulkStopInsteadOfWaiting) {
  Open(96);
  usb->revision();
  // bIsBulkStop: the simulated camera reports its stream stopped at once.
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(bIsBulkStop(*usb), 1u);
  const auto ops = cam->trace().Since(mark, camsim::OpKind::kVendorRequest);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].request, 0x37);
  EXPECT_TRUE(ops[0].in);
}

}  // namespace
}  // namespace ostrel
