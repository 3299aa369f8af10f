// A started camera against simulated streams on the virtual clock: push and pull
// delivery, stills, triggers, real-time mode, full buffers, the events of failing
// streams, the callback thread, and the statistics of Stop and Close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/log/global_options.h"
#include "base/sensor/capability.h"
#include "device/camera/base_impl.h"
#include "device/camera/frame_formats.h"
#include "camsim/frame_pattern.h"
#include "device/camera/testing/camera_test_support.h"
#include "win/clock.h"
#include "win/message_post.h"
#include "win/thread_id.h"

namespace ostrel::testing {
namespace {

using camsim::PixelEncoding;

// What the callbacks saw, shared with the test thread.
struct Seen {
  std::mutex mutex;
  std::vector<FrameInfo> frames;
  std::vector<std::vector<uint8_t>> images;
  std::vector<int> snaps;
  std::vector<uint32_t> events;
  std::vector<uint32_t> event_threads;
  std::vector<uint16_t> header_bits;
  int null_images = 0;
  uint32_t image_bytes = 64 * 48;
  uint32_t slow_ms = 0;           // the data callback takes this long
  BaseImpl* camera = nullptr;     // for calls back into the camera
  std::vector<HRESULT> reentry;   // results of those calls
  win::Event enough{win::Event::ResetMode::kManual};
  size_t wanted = 0;
  uint32_t wanted_event = 0;
  size_t wanted_event_count = 1;

  void Data(const void* data, const FrameInfo* info, int snap, uint16_t bits = 0) {
    if (slow_ms != 0) win::SleepMs(slow_ms);
    std::lock_guard<std::mutex> lock(mutex);
    if (data == nullptr) {
      ++null_images;
      return;
    }
    frames.push_back(info != nullptr ? *info : FrameInfo{});
    const auto* bytes = static_cast<const uint8_t*>(data);
    images.emplace_back(bytes, bytes + image_bytes);
    snaps.push_back(snap);
    header_bits.push_back(bits);
    if (camera != nullptr) {
      reentry.push_back(camera->Stop());
      reentry.push_back(camera->PullImageWait(0, nullptr, 0, 0, nullptr));
      camera->Close();  // refused: the camera streams on
      camera = nullptr;
    }
    if (wanted != 0 && frames.size() >= wanted) enough.Set();
  }
  void Event(uint32_t code) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(code);
    event_threads.push_back(win::CurrentThreadId());
    if (wanted_event != 0 && size_t(std::count(events.begin(), events.end(), wanted_event)) >= wanted_event_count)
      enough.Set();
  }
  size_t CountEvents(uint32_t code) {
    std::lock_guard<std::mutex> lock(mutex);
    return size_t(std::count(events.begin(), events.end(), code));
  }
};

void OnV1(const void* data, const OstrelBitmapHeader* header, int snap, void* ctx) {
  static_cast<Seen*>(ctx)->Data(data, nullptr, snap, header != nullptr ? header->biBitCount : 0);
}
void OnV2(const void* data, const FrameInfo* info, int snap, void* ctx) { static_cast<Seen*>(ctx)->Data(data, info, snap); }
void OnV4(const void* data, const FrameInfo* info, int snap, void* ctx) { static_cast<Seen*>(ctx)->Data(data, info, snap); }
void OnEvent(unsigned code, void* ctx) { static_cast<Seen*>(ctx)->Event(code); }

class StreamTest : public CameraSimTest {
 protected:
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    camera_ = nullptr;
    win::SetPostMessageHook({});
    CameraSimTest::TearDown();
  }
  TestCamera* OpenStreaming(PixelEncoding encoding = PixelEncoding::kRaw8, uint8_t bits = 8, uint32_t period = 40) {
    camera_ = Open(PlugStreaming(encoding, bits, period));
    EXPECT_NE(camera_, nullptr);
    return camera_;
  }
  HRESULT StartPush(Seen& seen, int form) {
    return camera_->start(form == 1 ? &OnV1 : nullptr, form == 2 ? &OnV2 : nullptr, form == 4 ? &OnV4 : nullptr,
                          nullptr, nullptr, &seen, &OnEvent, nullptr, &seen, nullptr, 0);
  }
  HRESULT StartPull(Seen& seen) {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &OnEvent, nullptr, &seen, nullptr, 0);
  }
  camsim::FrameStream& stream() { return *streams_.back(); }
  void Close() {
    Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    camera_ = nullptr;
  }

  // Callback records live until the camera is closed in TearDown.
  Seen& NewSeen() { return *seens_.emplace_back(std::make_unique<Seen>()); }

  TestCamera* camera_ = nullptr;
  std::vector<std::unique_ptr<Seen>> seens_;
};

TEST_F(StreamTest, PushFormsDeliverConsecutiveFramesWithTheirHeaders) {
  for (int form : {4, 2, 1}) {
    SCOPED_TRACE(form);
    OpenStreaming();
    Seen& seen = NewSeen();
    seen.wanted = 5;
    ASSERT_EQ(StartPush(seen, form), S_OK);
    ASSERT_EQ(seen.enough.Wait(5000), WAIT_OBJECT_0);
    Close();
    std::lock_guard<std::mutex> lock(seen.mutex);
    ASSERT_GE(seen.frames.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      // The grey image is the raw frame itself (identity pipeline, 64-byte rows).
      const std::vector<uint8_t> expected = streams_.back()->ExpectedFrame(i, i, 0);
      EXPECT_TRUE(std::equal(seen.images[i].begin(), seen.images[i].end(), expected.begin())) << i;
      EXPECT_EQ(seen.snaps[i], 0);
      if (form == 1) {
        EXPECT_EQ(seen.header_bits[i], 8);
        continue;
      }
      const FrameInfo& f = seen.frames[i];
      EXPECT_EQ(f.width, 64u);
      EXPECT_EQ(f.height, 48u);
      EXPECT_EQ(f.seq, i);
      EXPECT_EQ(f.flag & 3u, 3u);
      if (form == 2) {
        EXPECT_EQ(f.lum, 0u);  // only 24 bytes reach the second form
      }
    }
    EXPECT_EQ(seen.null_images, 0);
  }
}

TEST_F(StreamTest, VerboseLoggingTimesThePipelineEveryThousandFrames) {
  TraceCapture trace;
  g_private_flag = kFlagLevelVerbose;
  OpenStreaming(PixelEncoding::kRaw8, 8, 1);
  Seen& seen = NewSeen();
  seen.wanted = 1000;
  ASSERT_EQ(StartPush(seen, 4), S_OK);
  ASSERT_EQ(seen.enough.Wait(60000), WAIT_OBJECT_0);
  ASSERT_EQ(camera_->Stop(), S_OK);
  const uint32_t processed = camera_->statistics().pipeline;
  ASSERT_GE(processed, 1000u);
  // The virtual clock stands still while the pipeline works: a mean of 0 ms.
  EXPECT_EQ(trace.Count("DoPipeLine: ms = 0"), processed / 1000);
  EXPECT_EQ(trace.Count("DoPipeLine: "), processed / 1000);
}

TEST_F(StreamTest, PullByCallbackAndByWindowMessage) {
  OpenStreaming();
  Seen& seen = NewSeen();
  seen.wanted_event = OSTREL_EVENT_IMAGE;
  ASSERT_EQ(StartPull(seen), S_OK);
  ASSERT_EQ(seen.enough.Wait(5000), WAIT_OBJECT_0);
  std::vector<uint8_t> image(64 * 48);
  FrameInfo info{};
  ASSERT_EQ(camera_->PullImageWait(1000, image.data(), 8, 0, &info), S_OK);
  EXPECT_EQ(info.width, 64u);
  EXPECT_EQ(info.height, 48u);
  const std::vector<uint8_t> expected = stream().ExpectedFrame(info.seq, info.seq, 0);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), expected.begin()));
  ASSERT_EQ(camera_->Stop(), S_OK);

  // Window-message mode: the posting hook receives the image event as (4, 0).
  struct Posted {
    std::mutex mutex;
    std::vector<std::pair<uint64_t, int64_t>> messages;
    win::Event got{win::Event::ResetMode::kManual};
  } posted;
  int window = 0;
  win::SetPostMessageHook([&](void* w, uint32_t message, uint64_t wparam, int64_t lparam) {
    if (w != &window || message != 0x8001) return false;
    std::lock_guard<std::mutex> lock(posted.mutex);
    posted.messages.emplace_back(wparam, lparam);
    posted.got.Set();
    return true;
  });
  ASSERT_EQ(camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &window,
                           0x8001),
            S_OK);
  ASSERT_EQ(posted.got.Wait(5000), WAIT_OBJECT_0);
  ASSERT_EQ(camera_->PullImageWait(1000, image.data(), 8, 0, &info), S_OK);
  ASSERT_EQ(camera_->Stop(), S_OK);
  std::lock_guard<std::mutex> lock(posted.mutex);
  EXPECT_EQ(posted.messages.front(), (std::pair<uint64_t, int64_t>{4, 0}));
}

// One pull of every bits request against every output format; the identity pipeline
// gives sample s, channels s, s + 1, s + 2 and a fourth of 0x80 / 0x8000.
TEST_F(StreamTest, PullCopiesEveryBitsAndOutputFormatPair) {
  const int32_t all_bits[] = {0, 8, 16, 24, 32, 48, 64, 12};
  for (uint8_t output = 0; output < kOutputFormatCount; ++output) {
    SCOPED_TRACE(int(output));
    Settings().output_format = output;
    OpenStreaming();
    Seen& seen = NewSeen();
    ASSERT_EQ(StartPull(seen), S_OK);
    const uint32_t out_bits = OutputBits(output);
    const bool wide_output = out_bits == 16 || out_bits == 48 || out_bits == 64;
    for (int32_t bits : all_bits) {
      SCOPED_TRACE(bits);
      std::vector<uint8_t> buffer(64 * 48 * 8 + 64, 0xEE);
      FrameInfo info{};
      const uint32_t used_bits = bits == 0 ? out_bits : uint32_t(bits);
      const bool wide = used_bits == 16 || used_bits == 48 || used_bits == 64;
      const bool fits = bits == 0 || (bits != 12 && wide == wide_output);
      const HRESULT hr = camera_->PullImageWait(2000, buffer.data(), bits, -1, &info);
      if (!fits) {
        EXPECT_EQ(hr, E_INVALIDARG);
        continue;
      }
      ASSERT_EQ(hr, S_OK);
      const uint32_t sample = wide ? 2 : 1;
      const uint32_t channels = used_bits / (8 * sample);
      const uint32_t source_channels = out_bits / (8 * (wide_output ? 2 : 1));
      const std::vector<uint8_t> raw = stream().ExpectedFrame(info.seq, info.seq, 0);
      bool all_match = true;
      for (uint32_t p = 0; p < 64 * 48 && all_match; ++p) {
        const uint32_t s = wide ? uint32_t(raw[p]) << 8 : raw[p];
        for (uint32_t c = 0; c < channels; ++c) {
          uint32_t want = 0;
          if (c == 3) {
            // A fourth sample the source lacks: 0 for RGB24 -> 32, kept otherwise.
            want = source_channels == 4 ? (wide ? 0x8000u : 0x80u)
                   : (source_channels == 3 && !wide) ? 0u
                                                     : (wide ? 0xEEEEu : 0xEEu);
          } else {
            want = s + (source_channels == 1 ? 0 : c);
            if (channels == 1) want = s;
          }
          const uint8_t* at = buffer.data() + (size_t(p) * channels + c) * sample;
          const uint32_t got = wide ? uint32_t(at[0]) | uint32_t(at[1]) << 8 : at[0];
          if (got != (want & (wide ? 0xFFFFu : 0xFFu))) all_match = false;
        }
      }
      EXPECT_TRUE(all_match);
      // A pitch one byte short of the row is refused.
      const int32_t short_pitch = int32_t(64 * used_bits / 8) - 1;
      EXPECT_EQ(camera_->PullImageWait(2000, buffer.data(), bits, short_pitch, &info), E_OUTOFMEMORY);
    }
    Close();
  }
}

TEST_F(StreamTest, SnapsFromTheStreamAndAtAnotherResolution) {
  OpenStreaming();
  Seen& seen = NewSeen();
  ASSERT_EQ(StartPull(seen), S_OK);
  ASSERT_EQ(camera_->Snap(0xFFFFFFFFu, 2, 0, 0), S_OK);
  std::vector<uint8_t> image(64 * 48);
  FrameInfo info{};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(camera_->PullStillImageWait(3000, image.data(), 8, 0, &info), S_OK) << i;
    EXPECT_EQ(info.flag & OSTREL_FRAMEINFO_FLAG_STILL, uint32_t(OSTREL_FRAMEINFO_FLAG_STILL));
    EXPECT_EQ(info.width, 64u);
  }
  // A wrong bits request leaves the still where it is.
  ASSERT_EQ(camera_->Snap(1, 1, 0, 0), S_OK);
  EXPECT_EQ(camera_->PullStillImageWait(3000, image.data(), 16, 0, &info), E_INVALIDARG);
  ASSERT_EQ(camera_->PullStillImageWait(3000, image.data(), 8, 0, &info), S_OK);
  EXPECT_EQ(info.width, 32u);
  EXPECT_EQ(info.height, 24u);
  // The still is a whole 32 x 24 frame of the pattern the sensor sends at the still
  // resolution (which of the pattern's frames depends on the flush of the switch).
  bool still_matches = false;
  for (uint64_t frame = 0; frame < 4 && !still_matches; ++frame) {
    still_matches = true;
    for (uint32_t y = 0; y < 24; ++y)
      for (uint32_t x = 0; x < 32; ++x)
        if (image[y * 32 + x] != camsim::PatternSample(x, y, 0, frame, 8)) still_matches = false;
  }
  EXPECT_TRUE(still_matches);
  // Video resumes at the video resolution.
  ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &info), S_OK);
  ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &info), S_OK);
  EXPECT_EQ(info.width, 64u);
  EXPECT_EQ(camera_->Snap(0, 0, 0, 0), E_INVALIDARG);
  EXPECT_EQ(camera_->Snap(7, 1, 0, 0), E_INVALIDARG);
}

TEST_F(StreamTest, PushedSnapsCarryTheStillFlag) {
  OpenStreaming();
  Seen& seen = NewSeen();
  seen.wanted = 2;
  ASSERT_EQ(StartPush(seen, 4), S_OK);
  ASSERT_EQ(seen.enough.Wait(5000), WAIT_OBJECT_0);
  {
    std::lock_guard<std::mutex> lock(seen.mutex);
    seen.enough.Reset();
    seen.wanted = seen.frames.size() + 6;
  }
  ASSERT_EQ(camera_->Snap(0xFFFFFFFFu, 1, 0, 0), S_OK);  // from the stream
  ASSERT_EQ(camera_->Snap(1, 1, 0, 0), S_OK);            // at the still resolution
  ASSERT_EQ(seen.enough.Wait(5000), WAIT_OBJECT_0);
  Close();
  std::lock_guard<std::mutex> lock(seen.mutex);
  std::vector<std::pair<uint32_t, uint32_t>> stills;  // (width, flag & still)
  for (size_t i = 0; i < seen.frames.size(); ++i)
    if (seen.snaps[i] == 1) stills.emplace_back(seen.frames[i].width, seen.frames[i].flag & OSTREL_FRAMEINFO_FLAG_STILL);
  EXPECT_EQ(stills, (std::vector<std::pair<uint32_t, uint32_t>>{{64, OSTREL_FRAMEINFO_FLAG_STILL}, {32, 0}}));
}

TEST_F(StreamTest, SoftwareTriggerDeliversExactlyTheTriggeredFrames) {
  OpenStreaming();
  camera_->m_trigger_mode = 1;
  Seen& seen = NewSeen();
  ASSERT_EQ(StartPush(seen, 4), S_OK);
  win::SleepMs(500);
  EXPECT_EQ(seen.frames.size(), 0u);
  seen.wanted = 3;
  ASSERT_EQ(camera_->Trigger(3), S_OK);
  ASSERT_EQ(seen.enough.Wait(5000), WAIT_OBJECT_0);
  win::SleepMs(1000);
  {
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_EQ(seen.frames.size(), 3u);
  }
  EXPECT_EQ(camera_->Snap(0xFFFFFFFFu, 1, 0, 0), E_UNEXPECTED);  // no snap in trigger mode
  camera_->m_trigger_mode = 0;
  EXPECT_EQ(camera_->Trigger(1), E_UNEXPECTED);  // video mode
}

TEST_F(StreamTest, AnExternalTriggerStartTellsAMixedTriggerCameraItsFlagBeforeTheStartRequest) {
  struct Case {
    const char* name;
    uint32_t caps;
    uint8_t mode;
    uint8_t mixed;
    int ec29;  // the value written before the start request; -1: not written
  };
  const Case cases[] = {
      {"mixed trigger", kCapMixedTrigger, 2, 1, 1},
      {"external trigger alone", kCapMixedTrigger, 2, 0, 0},
      {"software trigger", kCapMixedTrigger, 1, 1, -1},
      {"video", kCapMixedTrigger, 0, 1, -1},
      {"a camera without mixed trigger", 0, 2, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings().extra_caps = c.caps;
    OpenStreaming();
    ASSERT_NE(camera_, nullptr);
    camera_->m_trigger_mode = c.mode;
    camera_->m_mixed_trigger = c.mixed;
    camsim::SimCamera& cam = *cameras_.back();
    const size_t before = cam.trace().Mark();
    ASSERT_EQ(StartPush(NewSeen(), 4), S_OK);
    // The flag's write, then the start request (0x8A).
    int ec29 = -1;
    bool started = false;
    for (const camsim::Op& op : cam.trace().Since(before)) {
      if (op.kind == camsim::OpKind::kRegisterWrite && op.address == 0xEC29 && !started) ec29 = int(op.value);
      if (op.kind == camsim::OpKind::kVendorRequest && op.request == 0x8A) started = true;
    }
    EXPECT_TRUE(started);
    EXPECT_EQ(ec29, c.ec29);
    camera_->m_trigger_mode = 0;
    Close();
  }
}

TEST_F(StreamTest, AMixedTriggerCameraRefusingItsFlagFailsTheStart) {
  Settings().extra_caps = kCapMixedTrigger;
  // A first start counts the control requests before the flag's write ...
  uint32_t before_flag = 0;
  {
    OpenStreaming();
    ASSERT_NE(camera_, nullptr);
    camera_->m_trigger_mode = 2;
    camsim::SimCamera& cam = *cameras_.back();
    const size_t mark = cam.trace().Mark();
    ASSERT_EQ(StartPush(NewSeen(), 4), S_OK);
    for (const camsim::Op& op : cam.trace().Since(mark)) {
      // The write's own request comes just before its decoded entry.
      if (op.kind == camsim::OpKind::kRegisterWrite && op.address == 0xEC29) {
        --before_flag;
        break;
      }
      before_flag += op.kind == camsim::OpKind::kVendorRequest;
    }
    camera_->m_trigger_mode = 0;
    Close();
  }
  // ... a second camera stalls exactly that write.
  OpenStreaming();
  ASSERT_NE(camera_, nullptr);
  camera_->m_trigger_mode = 2;
  camsim::SimCamera& cam = *cameras_.back();
  const size_t mark = cam.trace().Mark();
  cam.SetFaults({.stall_next = 1, .stall_after = before_flag});
  EXPECT_LT(StartPush(NewSeen(), 4), 0);
  for (const camsim::Op& op : cam.trace().Since(mark)) {
    EXPECT_FALSE(op.kind == camsim::OpKind::kRegisterWrite && op.address == 0xEC29);  // refused
    EXPECT_FALSE(op.kind == camsim::OpKind::kVendorRequest && op.request == 0x8A);   // never started
  }
  camera_->m_trigger_mode = 0;
}

TEST_F(StreamTest, RealTimeModeDeliversOnlyTheNewestFrame) {
  for (int32_t realtime : {0, 1}) {
    SCOPED_TRACE(realtime);
    Settings().realtime = realtime;
    OpenStreaming();
    Seen& seen = NewSeen();
    seen.slow_ms = 150;  // the caller takes longer than three frame periods
    seen.wanted = 6;
    ASSERT_EQ(StartPush(seen, 4), S_OK);
    ASSERT_EQ(seen.enough.Wait(10000), WAIT_OBJECT_0);
    Close();
    std::lock_guard<std::mutex> lock(seen.mutex);
    uint32_t skipped = 0;
    for (size_t i = 1; i < seen.frames.size(); ++i) skipped += seen.frames[i].seq - seen.frames[i - 1].seq - 1;
    if (realtime == 0) {
      EXPECT_EQ(skipped, 0u);
    } else {
      EXPECT_GT(skipped, 4u);
    }
  }
}

// The raw-data callback sees every frame prepared the same way, whether the pipeline
// runs on it or the frame-rate limit skips it.
struct RawSeen {
  std::mutex mutex;
  std::vector<std::vector<uint16_t>> samples;
  std::vector<uint32_t> seqs;
};
void OnRaw(const void* data, const int32_t*, uint8_t, void* ctx) {
  auto& seen = *static_cast<RawSeen*>(ctx);
  const auto* bytes = static_cast<const uint8_t*>(data);
  constexpr size_t kPixelBytes = 64 * 48 * 2;
  uint32_t seq = 0;
  std::memcpy(&seq, bytes + kPixelBytes, 4);  // the trailer behind the pixels
  std::vector<uint16_t> samples(64 * 48);
  std::memcpy(samples.data(), bytes, kPixelBytes);
  std::lock_guard<std::mutex> lock(seen.mutex);
  seen.samples.push_back(std::move(samples));
  seen.seqs.push_back(seq);
}

TEST_F(StreamTest, FramesSkippedByTheRateLimitReachTheRawCallbackPrepared) {
  UseRecords({MakeTestRecord(0, 16)});
  Settings().pixel_format = 2;  // RAW12: takes the software zero offset
  Settings().output_format = 4;
  Settings().software_zero_offset = true;
  OpenStreaming(PixelEncoding::kRaw16, 12);
  RawSeen raw;
  ASSERT_EQ(camera_->put_RawCallback(&OnRaw, &raw), S_OK);
  ASSERT_EQ(camera_->put_Option(17, 5), S_OK);  // 5 frames a second of a 25-frame stream
  Seen& seen = NewSeen();
  seen.image_bytes = 64 * 48 * 2;
  seen.wanted = 3;
  ASSERT_EQ(StartPush(seen, 4), S_OK);
  ASSERT_EQ(seen.enough.Wait(10000), WAIT_OBJECT_0);
  Close();
  std::lock_guard<std::mutex> lock(raw.mutex);
  std::lock_guard<std::mutex> seen_lock(seen.mutex);
  EXPECT_GT(raw.seqs.size(), seen.frames.size() + 3) << "frames were skipped";
  for (size_t i = 0; i < raw.seqs.size(); ++i) {
    const std::vector<uint8_t> sent = stream().ExpectedFrame(raw.seqs[i], raw.seqs[i], 0);
    std::vector<uint16_t> want(64 * 48);
    std::memcpy(want.data(), sent.data(), want.size() * 2);
    for (uint16_t& v : want) v = uint16_t(v - 16);
    EXPECT_EQ(raw.samples[i], want) << "frame " << raw.seqs[i];
  }
}

TEST_F(StreamTest, ThePrioritySettingReachesRunningThreads) {
  OpenStreaming();
  Seen& seen = NewSeen();
  ASSERT_EQ(StartPull(seen), S_OK);
  std::vector<uint8_t> image(64 * 48);
  auto pull_two = [&] {
    for (int i = 0; i < 2; ++i) ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, nullptr), S_OK);
  };
  pull_two();
  EXPECT_EQ(camera_->applied_priority(true), 1) << "the default: above normal";
  EXPECT_EQ(camera_->applied_priority(false), 1);
  for (int32_t priority : {0, 3, 2}) {
    SCOPED_TRACE(priority);
    ASSERT_EQ(camera_->put_Option(2, priority), S_OK);
    pull_two();
    EXPECT_EQ(camera_->applied_priority(true), priority);
    EXPECT_EQ(camera_->applied_priority(false), priority);
  }
  EXPECT_EQ(camera_->Stop(), S_OK);
}

// The binning option bins every frame in software: the device keeps sending whole
// frames, the camera restarts and delivers frames of half the size.
TEST_F(StreamTest, TheBinningOptionRestartsTheStreamWithBinnedFrames) {
  const struct {
    const char* name;
    int32_t byte;
    uint32_t (*combine)(uint32_t sum);  // of the four samples of a 2 x 2 block
  } cases[] = {
      {"2 x 2 saturating sum", 2, [](uint32_t sum) { return std::min<uint32_t>(sum, 255); }},
      {"2 x 2 average", 0x82, [](uint32_t sum) { return sum / 4; }},
  };
  OpenStreaming();
  Seen& seen = NewSeen();
  ASSERT_EQ(StartPull(seen), S_OK);
  std::vector<uint8_t> image(64 * 48);
  FrameInfo info{};
  ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &info), S_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(camera_->put_Option(23, c.byte), S_OK);
    int32_t byte = 0;
    EXPECT_EQ(camera_->get_Option(23, &byte), S_OK);
    EXPECT_EQ(byte, c.byte);
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &info), S_OK) << i;
      EXPECT_EQ(info.width, 32u);
      EXPECT_EQ(info.height, 24u);
      const std::vector<uint8_t> sent = stream().ExpectedFrame(info.seq, info.seq, 0);
      std::vector<uint8_t> want(32 * 24);
      for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
          auto at = [&](uint32_t dx, uint32_t dy) { return uint32_t(sent[(2 * y + dy) * 64 + 2 * x + dx]); };
          want[y * 32 + x] = uint8_t(c.combine(at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1)));
        }
      EXPECT_TRUE(std::equal(want.begin(), want.end(), image.begin())) << i;
    }
  }
  ASSERT_EQ(camera_->put_Option(23, 1), S_OK);
  ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &info), S_OK);
  EXPECT_EQ(info.width, 64u);
  EXPECT_EQ(info.height, 48u);
  EXPECT_EQ(camera_->Stop(), S_OK);
}

TEST_F(StreamTest, VignettingUnitsNeedAPipeline) {
  OpenStreaming();
  int32_t value = 0;
  EXPECT_EQ(camera_->put_VignetAmountInt(10), E_UNEXPECTED);
  EXPECT_EQ(camera_->get_VignetAmountInt(&value), E_UNEXPECTED);
  EXPECT_EQ(camera_->put_VignetMidPointInt(10), E_UNEXPECTED);
  EXPECT_EQ(camera_->get_VignetMidPointInt(&value), E_UNEXPECTED);
}

TEST_F(StreamTest, UnpulledImagesFillTheBackAndThenTheFrontBuffers) {
  OpenStreaming();
  Seen& seen = NewSeen();
  ASSERT_EQ(StartPull(seen), S_OK);
  win::SleepMs(2000);  // 50 frame periods, no pull
  const BaseImpl::Statistics s = camera_->statistics();
  EXPECT_GT(s.back_full, 0u);
  EXPECT_GT(s.front_full, 0u);
  EXPECT_EQ(seen.CountEvents(OSTREL_EVENT_IMAGE), 3u);  // one per back buffer
}

TEST_F(StreamTest, UnplugEndsTheStreamWithAnEmptyImageAndEvent0x81) {
  OpenStreaming();
  Seen& seen = NewSeen();
  seen.wanted_event = OSTREL_EVENT_DISCONNECTED;
  ASSERT_EQ(StartPush(seen, 4), S_OK);
  camsim::StreamFaults faults;
  faults.unplug_at = 1;
  stream().SetFaults(faults);
  ASSERT_EQ(seen.enough.Wait(5000), WAIT_OBJECT_0);
  std::lock_guard<std::mutex> lock(seen.mutex);
  EXPECT_EQ(seen.null_images, 1);
  EXPECT_EQ(seen.events.back(), uint32_t(OSTREL_EVENT_DISCONNECTED));
}

TEST_F(StreamTest, SilenceRaisesTheNoFrameTimeoutOnEveryEmptyGrab) {
  Settings().grab_timeout_ms = 300;
  OpenStreaming();
  ASSERT_EQ(camera_->put_Option(1, 500), S_OK);
  Seen& seen = NewSeen();
  seen.wanted_event = OSTREL_EVENT_NOFRAMETIMEOUT;
  seen.wanted_event_count = 3;
  ASSERT_EQ(StartPush(seen, 4), S_OK);
  win::SleepMs(200);
  stream().Stop();  // the camera falls silent
  ASSERT_EQ(seen.enough.Wait(10000), WAIT_OBJECT_0);
  EXPECT_GE(seen.CountEvents(OSTREL_EVENT_NOFRAMETIMEOUT), 3u);
}

TEST_F(StreamTest, NoDataWithinTheNoPacketTimeoutRaises0x85) {
  Settings().no_packet_timeout_ms = 200;
  OpenStreaming();
  Seen& seen = NewSeen();
  seen.wanted_event = OSTREL_EVENT_NOPACKETTIMEOUT;
  ASSERT_EQ(StartPush(seen, 4), S_OK);
  win::SleepMs(200);
  camsim::StreamFaults faults;
  faults.silence_at = 1;
  faults.silence_ms = 3000;
  stream().SetFaults(faults);
  ASSERT_EQ(seen.enough.Wait(10000), WAIT_OBJECT_0);
  EXPECT_GE(camera_->statistics().grab_retry, 1u);
}

TEST_F(StreamTest, TheCallbackThreadDeliversEventsInOrderOnOneThread) {
  OpenStreaming();
  ASSERT_EQ(camera_->put_Option(48, 1), S_OK);
  Seen& seen = NewSeen();
  ASSERT_EQ(StartPull(seen), S_OK);
  std::vector<uint8_t> image(64 * 48);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(camera_->PullImageWait(2000, image.data(), 8, 0, nullptr), S_OK);
  camera_->OnFlatFieldDone();  // raised on this thread, delivered on the callback thread
  win::SleepMs(100);
  ASSERT_EQ(camera_->Stop(), S_OK);
  std::lock_guard<std::mutex> lock(seen.mutex);
  ASSERT_FALSE(seen.event_threads.empty());
  const uint32_t first = seen.event_threads.front();
  EXPECT_NE(first, win::CurrentThreadId());
  for (uint32_t t : seen.event_threads) EXPECT_EQ(t, first);
  EXPECT_NE(std::find(seen.events.begin(), seen.events.end(), uint32_t(OSTREL_EVENT_FFC)), seen.events.end());
}

TEST_F(StreamTest, StopCloseAndPullsRefuseTheCamerasOwnThreads) {
  OpenStreaming();
  Seen& seen = NewSeen();
  seen.camera = camera_;
  seen.wanted = 3;
  ASSERT_EQ(StartPush(seen, 4), S_OK);
  ASSERT_EQ(seen.enough.Wait(5000), WAIT_OBJECT_0);
  std::lock_guard<std::mutex> lock(seen.mutex);
  EXPECT_EQ(seen.reentry, (std::vector<HRESULT>{kWrongThread, kWrongThread}));
}

TEST_F(StreamTest, StopWritesTheStatisticsAndControlsAnswerTheirErrors) {
  OpenStreaming();
  uint32_t frames = 9, ms = 9, total = 9;
  ASSERT_EQ(camera_->get_FrameRate(&frames, &ms, &total), S_OK);
  EXPECT_EQ(frames, 0u);
  EXPECT_EQ(ms, 1u);
  EXPECT_EQ(camera_->BaseImpl::Pause(1), E_UNEXPECTED);
  TraceCapture trace;
  g_private_flag = kFlagLevelNormal;
  Seen& seen = NewSeen();
  seen.wanted = 3;
  ASSERT_EQ(StartPush(seen, 4), S_OK);
  EXPECT_EQ(StartPush(seen, 4), E_UNEXPECTED);
  ASSERT_EQ(seen.enough.Wait(5000), WAIT_OBJECT_0);
  EXPECT_EQ(camera_->BaseImpl::Pause(0), S_FALSE);
  EXPECT_EQ(camera_->BaseImpl::Pause(2), S_FALSE);
  uint8_t buffer[64 * 48];
  EXPECT_EQ(camera_->TriggerSync(0, buffer, 8, 0, nullptr), E_UNEXPECTED);  // push mode
  ASSERT_EQ(camera_->get_FrameRate(&frames, &ms, &total), S_OK);
  EXPECT_GE(total, 3u);
  Close();
  EXPECT_TRUE(trace.Contains("stopStep: evt image = 0, pull image ok = 0"));
  EXPECT_TRUE(trace.Contains("stopStep: grab ok = "));
  EXPECT_TRUE(trace.Contains("close: -->"));
}

TEST_F(StreamTest, NoFrontBufferFailsTheStartInsteadOfWaitingForever) {
  const uint32_t saved = g_options.front_end;
  g_options.front_end = 0;
  OpenStreaming();
  g_options.front_end = saved;
  Seen& seen = NewSeen();
  EXPECT_EQ(StartPush(seen, 4), E_OUTOFMEMORY);
  EXPECT_FALSE(camera_->started());
}

TEST_F(StreamTest, TriggerSyncPullsOneTriggeredFrame) {
  OpenStreaming();
  camera_->m_trigger_mode = 1;
  Seen& seen = NewSeen();
  ASSERT_EQ(StartPull(seen), S_OK);
  std::vector<uint8_t> image(64 * 48);
  FrameInfo info{};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(camera_->TriggerSync(0, image.data(), 8, 0, &info), S_OK) << i;
    EXPECT_EQ(info.width, 64u);
  }
  EXPECT_EQ(camera_->TriggerSync(0, nullptr, 8, 0, &info), E_POINTER);
}

TEST_F(StreamTest, DeviceEventsAreMappedOnTheEventThread) {
  UseRecords({MakeTestRecord(kFlagHardwareEvents)});
  camera_ = Open(PlugStreaming(PixelEncoding::kRaw8, 8, 40, camsim::Delivery::kFreeRun));
  ASSERT_NE(camera_, nullptr);
  ASSERT_EQ(camera_->put_Option(0x4000000, 1), S_OK);
  Seen& seen = NewSeen();
  seen.wanted_event = OSTREL_EVENT_TRIGGER_IN;
  ASSERT_EQ(StartPush(seen, 4), S_OK);
  for (std::vector<uint8_t> record : {std::vector<uint8_t>{255, 0, 0, 0, 0}, {1, 7, 0, 0, 0}, {238}, {99},
                                      {2, 7, 0, 0, 0}, {3}, {4}}) {
    cameras_.back()->PushEvent(record);
  }
  ASSERT_EQ(seen.enough.Wait(5000), WAIT_OBJECT_0);
  std::lock_guard<std::mutex> lock(seen.mutex);
  std::vector<uint32_t> device_events;
  for (uint32_t code : seen.events)
    if (code >= 0x4000 && code < 0x5000) device_events.push_back(code);
  EXPECT_EQ(device_events, (std::vector<uint32_t>{OSTREL_EVENT_EXPO_START, OSTREL_EVENT_HEARTBEAT,
                                                  OSTREL_EVENT_EXPO_STOP, OSTREL_EVENT_TRIGGER_ALLOW,
                                                  OSTREL_EVENT_TRIGGER_IN}));
}

TEST(TriggerSyncWait, ComputedWideAndSaturated) {
  struct Case {
    uint32_t exposure_us, factor, addend_ms, wait_ms;
  } const cases[] = {
      {10000, 150, 2000, 2015},     // 150 % of 10 ms, plus the addend
      {10000, 102, 4000, 4010},     // 10.2 ms rounds down
      {10500, 100, 0, 11},          // 10.5 ms rounds up
      {0, 150, 0, 0},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFEu},  // would wrap in 32 bits
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TriggerSyncWaitMs(c.exposure_us, c.factor, c.addend_ms), c.wait_ms) << c.exposure_us;
}

}  // namespace
}  // namespace ostrel::testing
