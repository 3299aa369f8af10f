#include "base/usb/usb_frame_read.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/usb/usb_test_support.h"
#include "camsim/frame_stream.h"
#include "win/thread.h"

namespace ostrel {
namespace {

using camsim::FrameStream;
using camsim::PixelEncoding;
using camsim::StreamFaults;

// A CMOS camera streaming RAW8 frames of 64 x 32 (+ trailer) 40 ms apart, read in
// blocks of 512 bytes with `blocks` reads in flight.
class UsbFrameReadTest : public CUsbSimTest {
 protected:
  void SetUpCamera(uint32_t trailer = 0, uint32_t blocks = 4, uint32_t block_size = 512,
                   uint32_t height = 32, bool kernel_road = false) {
    cam = sim.Plug("SIMCMOS");
    FrameStream::Settings s;
    s.frame.geometry = {64, height, PixelEncoding::kRaw8, 8};
    s.frame.period_ms = 40;
    s.frame.trailer.length = trailer;
    s.frame.trailer.sequence = {.offset = 0, .from_end = false, .bytes = 4};
    stream = std::make_unique<FrameStream>(*cam, s, [this] { sim.Unplug(*cam); });
    record.blocksize = block_size;
    std::string path = sim.Path(*cam);
    if (kernel_road) path = sim.backend().Enumerate(cam->profile().vendor_id).back().kernel_name;
    usb = std::make_unique<CUsb>(&resolution, uint8_t(1), &record, nullptr, path, blocks, uint8_t(0));
    ASSERT_EQ(usb->bOpenUSB(true, false), S_OK);
    frame.assign(stream->FrameBytes(), 0xCD);
  }
  int32_t Grab(uint32_t timeout_ms = 1000, win::Event* cancel = nullptr) {
    return UsbGrabFrame(*usb, settings, frame.data(), cancel, uint32_t(frame.size()), timeout_ms, 0, nullptr);
  }
  // The frame sent as `index` with sequence `sequence` (pixels and sequence only).
  bool FrameIs(uint64_t index, uint64_t sequence) {
    std::vector<uint8_t> want = stream->ExpectedFrame(index, sequence, 0);
    return want == frame;
  }

  camsim::SimCamera* cam = nullptr;
  std::unique_ptr<FrameStream> stream;  // outlives the device handle of `usb`
  std::unique_ptr<CUsb> usb;
  FrameReadSettings settings;
  std::vector<uint8_t> frame;
};

TEST_F(UsbFrameReadTest, AFrameOfWholeBlocksEndsWithTheEmptyTransfer) {
  SetUpCamera();  // 2048 bytes = 4 blocks of 512: 5 transfers
  stream->Start();
  for (uint64_t k = 0; k < 3; ++k) {
    ASSERT_EQ(Grab(), 1);
    EXPECT_TRUE(FrameIs(k, k)) << k;
    // The device ends a frame when its empty transfer is taken: the read took it.
    EXPECT_EQ(stream->FramesSent(), k + 1);
  }
  const FrameReadCounters c = GetFrameReadCounters(*usb);
  EXPECT_EQ(c.blocks, 12u);  // the empty transfers are not counted
  EXPECT_EQ(c.bad_blocks, 0u);
  EXPECT_EQ(c.resubmit_budget, 5);
}

TEST_F(UsbFrameReadTest, ManyReadsInFlightDeliverEveryFrameWholeAndInOrder) {
  for (uint32_t blocks : {1u, 10u, 26u}) {
    SetUpCamera(16, blocks, 512, 120);  // 7680 + 16 bytes: 15 blocks and a short one
    stream->Start();
    for (uint64_t k = 0; k < 4; ++k) {
      ASSERT_EQ(Grab(), 1) << blocks;
      EXPECT_TRUE(FrameIs(k, k)) << blocks << ", " << k;
    }
    usb.reset();
    stream.reset();
  }
}

// A short block refuses the frame: the reads still in flight become the first blocks
// of the next attempt, so the frame after the broken one arrives whole.
TEST_F(UsbFrameReadTest, AShortBlockRestartsTheFrameUpToTheRetryLimit) {
  struct Case {
    uint8_t retries;
    int32_t result;
  };
  for (const Case c : {Case{2, 1}, Case{1, 0}, Case{0, 0}}) {
    SetUpCamera();
    settings.frame_retries = c.retries;
    StreamFaults f;
    f.short_block_at = 1;
    f.short_by = 100;
    stream->SetFaults(f);
    stream->Start();
    EXPECT_EQ(Grab(), c.result) << int(c.retries);
    const FrameReadCounters counters = GetFrameReadCounters(*usb);
    EXPECT_EQ(counters.frame_retries, c.retries);
    EXPECT_EQ(counters.bad_blocks, std::min<uint32_t>(c.retries + 1u, 2u));
    if (c.result == 1) {
      EXPECT_TRUE(FrameIs(1, 1));
      EXPECT_EQ(stream->FramesSent(), 2u);  // nothing of frame 1 was lost
    }
    usb.reset();
    stream.reset();
  }
}

TEST_F(UsbFrameReadTest, SilenceAnswersMinusThreeInVideoModeAndZeroInTriggerMode) {
  SetUpCamera();
  settings.no_packet_timeout_ms = 500;
  StreamFaults f;
  f.silence_at = 0;
  f.silence_ms = 3000;
  stream->SetFaults(f);
  stream->Start();
  uint64_t t0 = win::SteadyMs();
  EXPECT_EQ(Grab(2000), -3);
  EXPECT_EQ(win::SteadyMs() - t0, 500u + 20 + 30);  // no-packet time-out, then the pipe recovery
  // Trigger mode: the caller's time-out applies and the frame is only "not yet".
  usb->m_trigger_mode = 1;
  f.silence_at = 0;
  stream->SetFaults(f);
  stream->Flush();
  t0 = win::SteadyMs();
  EXPECT_EQ(Grab(1000), 0);
  EXPECT_EQ(win::SteadyMs() - t0, 1000u + 20 + 30);
  // After silence the stream is read again.
  stream->SetFaults({});
  stream->Flush();
  EXPECT_EQ(Grab(5000), 1);
}

// On both roads: WinUSB takes the general failure as the device gone, the kernel
// driver confirms it first.
TEST_F(UsbFrameReadTest, UnplugInTheMiddleOfAFrameAnswersDeviceGone) {
  for (bool kernel_road : {false, true}) {
    SetUpCamera(0, 4, 512, 32, kernel_road);
    ASSERT_EQ(usb->kernel_driver(), kernel_road);
    StreamFaults f;
    f.unplug_at = 2;
    stream->SetFaults(f);
    stream->Start();
    EXPECT_EQ(Grab(), -2) << kernel_road;
    EXPECT_TRUE(GetFrameReadCounters(*usb).device_gone);
    EXPECT_EQ(Grab(), -2);  // and it stays gone
    usb.reset();
    stream.reset();
  }
}

TEST_F(UsbFrameReadTest, RepeatedReadErrorsUseUpTheResubmitBudgetThenAnswerMinusOne) {
  SetUpCamera();  // budget: 4 blocks + 1
  StreamFaults f;
  f.stall_at = 0;
  f.stall_count = 1000;
  stream->SetFaults(f);
  stream->Start();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Grab(), 0) << i;  // each recovers the pipe
  EXPECT_EQ(GetFrameReadCounters(*usb).resubmit_budget, 0);
  EXPECT_EQ(Grab(), -1);
  // A good block gives the budget back.
  stream->SetFaults({});
  EXPECT_EQ(Grab(), 1);
  EXPECT_EQ(GetFrameReadCounters(*usb).resubmit_budget, 5);
}

// Without retries a refused frame must not leave the next call inside a frame: the
// read skips on to the device's next frame end, so the stream gets back in step.
TEST_F(UsbFrameReadTest, AStreamOutOfStepWithoutRetriesGetsBackInStep) {
  struct Case {
    const char* name;
    uint32_t blocks;        // reads in flight
    bool cancelled_start;   // else a short block inside frame 0
    int refused;            // calls that answer 0 first
    uint64_t first_whole;   // the first frame read whole afterwards
  };
  const Case cases[] = {
      // With nothing in flight a short refused block is taken as a frame's end: a
      // short block inside the frame costs one more refused call.
      {"short block, one read in flight", 1, false, 2, 1},
      {"short block, two reads in flight", 2, false, 1, 1},
      {"short block, four reads in flight", 4, false, 1, 1},
      // A read cancelled before frame 0 arrives: its queued reads are aborted at once
      // and take nothing of frame 0, which the next call reads whole.
      {"cancelled before a frame, one read", 1, true, 0, 0},
      {"cancelled before a frame, four reads", 4, true, 0, 0},
      {"cancelled before a frame, ten reads", 10, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpCamera(16, c.blocks, 512, 120);  // 7680 + 16 bytes: 15 blocks and a short one
    settings.frame_retries = 0;
    if (c.cancelled_start) {
      stream->Start();
      win::Event cancel(win::Event::ResetMode::kManual);
      win::Thread canceller;
      canceller.Start([&cancel] {
        win::SleepMs(10);
        cancel.Set();
      });
      EXPECT_EQ(Grab(2000, &cancel), 0);
      canceller.Join();
    } else {
      StreamFaults f;
      f.short_block_at = 1;
      f.short_by = 100;
      stream->SetFaults(f);
      stream->Start();
    }
    for (int i = 0; i < c.refused; ++i) EXPECT_EQ(Grab(), 0) << "the frame that was cut";
    for (uint64_t k = c.first_whole; k < c.first_whole + 3; ++k) {
      ASSERT_EQ(Grab(), 1) << k;
      EXPECT_TRUE(FrameIs(k, k)) << k;
    }
    usb.reset();
    stream.reset();
  }
}

// The cancel event (a stop) ends the read at once whatever the time-out: the reads
// still queued are aborted rather than waited for, so a silent camera cannot hold a
// stop for the final wait.
TEST_F(UsbFrameReadTest, CancelEndsTheReadAtOnce) {
  SetUpCamera();
  struct Case {
    bool streaming;      // the first frame is due at 40 ms
    uint32_t timeout_ms;
    int32_t result;
    uint64_t elapsed_ms;
  };
  const Case cases[] = {
      {true, 2000, 0, 10},       // the frame due at 40 ms is not waited for
      {false, 2000, 0, 10},      // nothing comes: no final wait either
      {false, 20000, 0, 10},     // long time-out
      {true, 2000, 1, 40},       // no cancel: the frame read
  };
  for (const Case& c : cases) {
    win::Event cancel(win::Event::ResetMode::kManual);
    if (c.streaming) {
      stream->Start();
    } else {
      stream->Stop();
    }
    win::Thread canceller;
    if (c.result != 1) {
      canceller.Start([&cancel] {
        win::SleepMs(10);
        cancel.Set();
      });
    }
    const uint64_t t0 = win::SteadyMs();
    EXPECT_EQ(Grab(c.timeout_ms, &cancel), c.result);
    EXPECT_EQ(win::SteadyMs() - t0, c.elapsed_ms);
    canceller.Join();
  }
  EXPECT_TRUE(FrameIs(0, 0));  // the cancelled reads took nothing of frame 0
}

TEST_F(UsbFrameReadTest, RefusesToReadWithoutAnOpenDevice) {
  record.blocksize = 512;
  CUsb closed(&resolution, uint8_t(1), &record, nullptr, "1-5101", 4, 0);
  std::vector<uint8_t> buffer(4096);
  EXPECT_EQ(UsbGrabFrame(closed, settings, buffer.data(), nullptr, 4096, 100, 0, nullptr), -1);
}

}  // namespace
}  // namespace ostrel
