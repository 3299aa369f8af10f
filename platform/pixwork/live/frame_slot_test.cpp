// The frame inputs the live engines share: copies, the drop-oldest rule, refused
// formats, and a consumer released by Close.
#include "pixwork/live/frame_slot.h"
#include "win/thread.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <vector>

namespace {

using pixwork::live::FrameCopy;
using pixwork::live::FrameFormat;
using pixwork::live::FrameInput;
using pixwork::live::FrameTag;
using pixwork::live::HookFrameFormat;

// A row holds 5 x 3 = 15 sample bytes, so the stride of 16 leaves one padding byte and the whole
// frame takes 48 bytes.
constexpr FrameFormat kSmall{.width = 5, .height = 3, .stride = 16, .bits = 8};

// Fills the padding bytes too, counting up from `first` and wrapping after 255, so frames with
// different `first` values differ in every byte.
std::vector<uint8_t> Rows(const FrameFormat& f, uint8_t first) {
  std::vector<uint8_t> rows(f.Bytes());
  std::iota(rows.begin(), rows.end(), first);
  return rows;
}

TEST(FrameSlot, HookFramesHaveTheBitmapStride) {
  EXPECT_EQ(HookFrameFormat(5, 3, 8).stride, 16);    // 15 bytes padded to 16
  EXPECT_EQ(HookFrameFormat(5, 3, 12).stride, 32);   // 30 bytes padded to 32
  // 4 pixels of 6 bytes make 24, already a multiple of 4, so nothing is padded.
  EXPECT_EQ(HookFrameFormat(4, 3, 16).stride, 24);
  EXPECT_TRUE(HookFrameFormat(65535, 1, 16).Valid());
  const pixwork_frame record{.rows = nullptr, .width = 5, .height = 3, .stride = 16, .bits = 8, .channels = 3};
  EXPECT_EQ(pixwork::live::RecordFormat(&record), kSmall);
  // Only the channel count differs from the accepted record, so the refusal can come from nothing
  // else.
  pixwork_frame grey = record;
  grey.channels = 1;
  EXPECT_FALSE(pixwork::live::RecordFormat(&grey).Valid());
  EXPECT_FALSE(pixwork::live::RecordFormat(nullptr).Valid());
}

TEST(FrameSlot, ABoundedInputKeepsTheNewestFramesInOrderWithTheirTags) {
  win::VirtualClockScope clock;
  FrameInput input(4);
  input.Open();
  // Only the addresses of these records are used, as tags to compare; their contents stay unset
  // and must not be read.
  pixwork_frame records[6];
  for (int i = 0; i < 6; ++i) {
    std::vector<uint8_t> rows = Rows(kSmall, uint8_t(10 * i));
    ASSERT_TRUE(input.Put(kSmall, rows.data(), FrameTag{.frame = &records[i], .timestamp = 100 + i, .value = -i}));
    rows.assign(rows.size(), 0);  // the input holds its own copy
  }
  // Six frames into four places push out frames 0 and 1, which is why the loop below starts at 2.
  EXPECT_EQ(input.Dropped(), 2u);
  FrameCopy frame;
  for (int i = 2; i < 6; ++i) {
    ASSERT_TRUE(input.Take(frame));
    EXPECT_EQ(frame.format, kSmall);
    EXPECT_EQ(frame.rows, Rows(kSmall, uint8_t(10 * i)));
    EXPECT_EQ(frame.tag.frame, &records[i]);
    EXPECT_EQ(frame.tag.timestamp, 100 + i);
    EXPECT_EQ(frame.tag.value, -i);
    const pixwork_frame r = frame.Record();
    EXPECT_EQ(r.rows, frame.rows.data());
    EXPECT_EQ(r.stride, 16);
    EXPECT_EQ(r.channels, 3);
  }
}

TEST(FrameSlot, AOneSlotInputKeepsOnlyTheNewestFrame) {
  win::VirtualClockScope clock;
  FrameInput input(1);
  input.Open();
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> rows = Rows(kSmall, uint8_t(i));
    ASSERT_TRUE(input.Put(kSmall, rows.data()));
  }
  FrameCopy frame;
  ASSERT_TRUE(input.Take(frame));
  EXPECT_EQ(frame.rows, Rows(kSmall, 2));
  EXPECT_EQ(input.Dropped(), 2u);
}

TEST(FrameSlot, RefusesFramesOutsideARunAndInvalidFormats) {
  win::VirtualClockScope clock;
  FrameInput input(2);
  // 8 x 4 at 16 bits gives 4 rows of 48 bytes, 192 in all, more than the 48 that kSmall reads.
  const std::vector<uint8_t> rows = Rows(HookFrameFormat(8, 4, 16), 0);
  EXPECT_FALSE(input.Put(kSmall, rows.data())) << "before Open";
  input.Open();
  // Among these, stride 14 is one byte short of a 15-byte row, and 9 bits needs two bytes a
  // sample, so a row of 30 bytes no longer fits in 16.
  const FrameFormat refused[] = {
      {.width = 0, .height = 3, .stride = 16, .bits = 8},     {.width = 5, .height = 0, .stride = 16, .bits = 8},
      {.width = 65536, .height = 1, .stride = 0, .bits = 8},  {.width = 5, .height = 3, .stride = 14, .bits = 8},
      {.width = 5, .height = 3, .stride = 16, .bits = 7},     {.width = 5, .height = 3, .stride = 16, .bits = 17},
      {.width = 5, .height = 3, .stride = 16, .bits = 9},     {.width = 5, .height = 3, .stride = -16, .bits = 8},
  };
  for (const FrameFormat& f : refused) {
    EXPECT_FALSE(input.Put(f, rows.data())) << f.width << " x " << f.height << " stride " << f.stride << " bits "
                                            << f.bits;
  }
  EXPECT_FALSE(input.Put(kSmall, nullptr));
  EXPECT_TRUE(input.Put(kSmall, rows.data()));
  input.Close();
  EXPECT_FALSE(input.Put(kSmall, rows.data())) << "after Close";
  FrameCopy frame;
  EXPECT_FALSE(input.Take(frame)) << "Close drops what was queued";
}

TEST(FrameSlot, CloseReleasesAWaitingConsumerAndHoldKeepsItWaiting) {
  win::VirtualClockScope clock;
  FrameInput input(1);
  input.Open();
  // Held before the consumer starts; otherwise it could take the frame before the count is
  // checked.
  input.Hold(true);
  std::atomic<int> taken{0};
  std::atomic<bool> ended{false};
  win::Thread consumer;
  consumer.Start([&] {
    FrameCopy frame;
    while (input.Take(frame)) taken.fetch_add(1);
    ended.store(true);
  });
  const std::vector<uint8_t> rows = Rows(kSmall, 0);
  ASSERT_TRUE(input.Put(kSmall, rows.data()));
  // Gives the consumer time to reach Take; without the wait the count could be 0 merely because
  // the thread had not run yet.
  win::SleepMs(100);
  EXPECT_EQ(taken.load(), 0) << "held";
  input.Hold(false);
  while (taken.load() == 0) win::SleepMs(1);
  // Closed only once the frame is counted, because Close drops queued frames and the count could
  // otherwise stay 0. The consumer's next Take then answers false, whether it was already waiting
  // or not, and its loop ends.
  input.Close();
  EXPECT_EQ(consumer.Join(10000), WAIT_OBJECT_0);
  EXPECT_TRUE(ended.load());
  EXPECT_EQ(taken.load(), 1);
}

}  // namespace
