// The histogram a SAM device hands the camera dialogs: four arrays of 256 bins of
// every published frame while the callback is registered, nothing after removal,
// and removal waits for a call in flight (ThreadSanitizer watches the context).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <numeric>

#include "testing/engine_test_env.h"
#include "win/clock.h"

namespace vgrab::testing {
namespace {

class EngineHistogram : public EngineTest {
 protected:
  // Started.
  HVgrab Open(const char* id, uint32_t subkind) {
    HVgrab h = OpenDevice(id, subkind);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(vgrab_start(h, 4, 3, 0), 0);
    return h;
  }
};

// Keeps the last bins; a plain field that the test reads once removal returned, so a
// call still writing it after removal is a race ThreadSanitizer reports.
struct BinLog {
  std::atomic<int> calls{0};
  std::atomic<bool> slow{false};
  std::array<uint32_t, 1024> last{};
  static void Callback(const uint32_t* bins, void* context) {
    auto* self = static_cast<BinLog*>(context);
    if (self->slow.load()) win::SleepMs(40);
    std::copy(bins, bins + 1024, self->last.begin());
    self->calls.fetch_add(1);
  }
};

TEST_F(EngineHistogram, BinsArriveForEveryFrameWhileRegisteredAndNoneAfterRemoval) {
  HVgrab h = Open("simulated:sam:64x48", 3);
  BinLog log;
  ASSERT_EQ(vgrab_hist_sam(h, &BinLog::Callback, &log), 0);
  ASSERT_TRUE(WaitUntil([&] { return log.calls.load() >= 3; }));
  ASSERT_EQ(vgrab_hist_sam(h, nullptr, nullptr), 0);
  const int after = log.calls.load();
  // Each of the four arrays counts every pixel of the 64 x 48 frame once.
  for (int channel = 0; channel < 4; ++channel) {
    const auto begin = log.last.begin() + channel * 256;
    EXPECT_EQ(std::accumulate(begin, begin + 256, 0u), 64u * 48u) << "channel " << channel;
  }
  const int frames = callbacks.load();
  ASSERT_TRUE(WaitUntil([&] { return callbacks.load() >= frames + 3; }));
  EXPECT_EQ(log.calls.load(), after) << "a histogram after removal";
}

TEST_F(EngineHistogram, RemovalReturnsOnlyAfterTheCallInFlight) {
  HVgrab h = Open("simulated:sam:64x48", 3);
  BinLog log;
  log.slow = true;
  ASSERT_EQ(vgrab_hist_sam(h, &BinLog::Callback, &log), 0);
  ASSERT_TRUE(WaitUntil([&] { return log.calls.load() >= 1; }));
  ASSERT_EQ(vgrab_hist_sam(h, nullptr, nullptr), 0);
  const int after = log.calls.load();
  log.last.fill(7);  // the callback must be done with it
  win::SleepMs(200);
  EXPECT_EQ(log.calls.load(), after);
}

TEST_F(EngineHistogram, GreyPicturesFillTheThreeColourArraysAlike) {
  HVgrab h = Open("simulated:sam:64x48", 3);
  ASSERT_EQ(vgrab_put_chrome(h, 1), 0);
  BinLog log;
  ASSERT_EQ(vgrab_hist_sam(h, &BinLog::Callback, &log), 0);
  ASSERT_TRUE(WaitUntil([&] { return log.calls.load() >= 2; }));
  ASSERT_EQ(vgrab_hist_sam(h, nullptr, nullptr), 0);
  for (int bin = 0; bin < 256; ++bin) {
    EXPECT_EQ(log.last[bin], log.last[256 + bin]) << bin;
    EXPECT_EQ(log.last[bin], log.last[512 + bin]) << bin;
  }
}

TEST_F(EngineHistogram, OnlySamDevicesHaveIt) {
  BinLog log;
  EXPECT_LT(vgrab_hist_sam(nullptr, &BinLog::Callback, &log), 0);
  for (const auto& [id, subkind] : {std::pair{"simulated:uvc:64x48", 0u}, std::pair{"simulated:fbs:64x48", 1u},
                                     std::pair{"simulated:his:85:64x48", 2u}}) {
    HVgrab h = Open(id, subkind);
    EXPECT_EQ(vgrab_hist_sam(h, &BinLog::Callback, &log), int32_t(0x80004001u)) << id;
    const int frames = callbacks.load();
    ASSERT_TRUE(WaitUntil([&] { return callbacks.load() >= frames + 2; }));
    handle.reset();
  }
  EXPECT_EQ(log.calls.load(), 0);
}

}  // namespace
}  // namespace vgrab::testing
