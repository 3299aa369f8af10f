#include "capture_status.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "time_lapse.h"

namespace kestrix {
namespace {

// Keys shown as themselves, so each text shows which label went where.
std::string Key(const char* key) { return std::string(key).substr(4); }

CaptureStatusLine Build(const CaptureStatusInput& in) { return BuildCaptureStatus(in, Key); }

TEST(CaptureStatusTest, TimeLapseProgress) {
  CaptureStatusInput in;
  in.time_lapse = true;
  in.count = kTimeLapseNoLimit;
  in.remaining = kTimeLapseNoLimit - 12;
  in.discarded = 2;
  EXPECT_EQ(Build(in).text, "autocapture: 12; discard: 2");
  EXPECT_EQ(Build(in).tooltip, "autocapture: 12; discard: 2");
  in.count = 100;
  in.remaining = 88;
  in.background_files = 3;
  EXPECT_EQ(Build(in).text, "autocapture: 12/100; discard: 2; bgfile: 3");
  in.avi_output = true;
  in.avi_file_bytes = 3u << 20;
  in.free_mb = 2048;
  in.background_files = 0;
  EXPECT_EQ(Build(in).text, "autocapture: 12/100; discard: 2; file: 3.0M; free: 2.0G");
}

TEST(CaptureStatusTest, RecordingTimeFrameAndFileParts) {
  struct Case {
    RecordingStatus r;
    const char* expected;
  } cases[] = {
      {{75, 120, 0, 40, 2048}, "record: time=01:15/02:00; frame=40; file=2.0M; free=1.5G"},
      {{4000, 0, 0, 9, 1024}, "record: time=01:06:40; frame=9; file=1.0M; free=1.5G"},
      {{30, 45, 500, 7, 0}, "record: time=30/45; frame=7/500; file=0.0M; free=1.5G"},
      {{30, 3600, 0, 7, 0}, "record: time=00:00:30/01:00:00; frame=7; file=0.0M; free=1.5G"},
      {{59, 0, 0, 0, 0}, "record: time=00:59; file=0.0M; free=1.5G"},  // no frame yet, no limits
  };
  for (const Case& c : cases) {
    CaptureStatusInput in;
    in.recording = c.r;
    in.free_mb = 1536;
    EXPECT_EQ(Build(in).text, c.expected);
  }
}

TEST(CaptureStatusTest, BatchRecordClipsAndPauses) {
  CaptureStatusInput in;
  in.astronomy = true;
  in.batch_record = true;
  in.batch_index = 1;
  in.batch_count = 4;
  in.free_mb = 1024;
  in.batch_interval_s = 30;
  in.batch_pause_s = 12;
  EXPECT_EQ(Build(in).text, "batchrecord: 1/4; time=12/30; free=1.0G");
  in.batch_interval_s = 90;
  in.batch_pause_s = 400;  // never beyond the interval
  EXPECT_EQ(Build(in).text, "batchrecord: 1/4; time=01:30/01:30; free=1.0G");
  in.recording = RecordingStatus{5, 0, 100, 0, 0};
  EXPECT_EQ(Build(in).text, "batchrecord: 2/4; time=00:05; frame=0/100; file=0.0M; free=1.0G");
  // Only the astronomy edition has batch records.
  in.astronomy = false;
  EXPECT_EQ(Build(in).text.rfind("record: ", 0), 0u);
}

TEST(CaptureStatusTest, IdleTexts) {
  CaptureStatusInput in;
  in.source_title = "SIM-M15D3";
  in.quick_save_notice = "quicksave: /p/a.tif";
  in.quick_save_age_ms = 9000;
  EXPECT_EQ(Build(in).text, "quicksave: /p/a.tif");
  in.quick_save_age_ms = 10000;
  EXPECT_EQ(Build(in).text, "SIM-M15D3");
  in.background_files = 5;
  EXPECT_EQ(Build(in).text, "bgfile: 5");
  EXPECT_TRUE(Build(in).tooltip.empty());
  // The AVI still being written: its size, or the pane unchanged when the file is gone.
  in.avi_open_after_series = true;
  EXPECT_TRUE(Build(in).unchanged);
  in.avi_file_bytes = 1u << 20;
  in.free_mb = 512;
  EXPECT_EQ(Build(in).text, "file: 1.0M; free: 0.5G; bgfile: 5");
}

TEST(CaptureStatusTest, DiskIsQueriedOnEverySecondRefresh) {
  DiskFreeCache cache;
  int queries = 0;
  const auto query = [&]() -> std::optional<int32_t> { return ++queries * 100; };
  EXPECT_EQ(cache.Refresh(50, query), 100);  // unknown: asked
  EXPECT_EQ(cache.Refresh(50, query), 200);  // second refresh
  EXPECT_EQ(cache.Refresh(50, query), 200);
  EXPECT_EQ(cache.Refresh(50, query), 300);
  EXPECT_EQ(cache.Refresh(0, query), 400);  // an empty file: asked every time
  EXPECT_EQ(queries, 4);
  // A failed query keeps the value.
  EXPECT_EQ(cache.Refresh(50, [] { return std::optional<int32_t>(); }), 400);
  cache.Reset();
  EXPECT_EQ(cache.Refresh(50, query), 500);
  EXPECT_EQ(cache.RefreshAlways(query), 600);
  EXPECT_TRUE(FreeMegabytes(std::filesystem::temp_directory_path().string()).has_value());
  EXPECT_FALSE(FreeMegabytes("/no/such/folder/at/all").has_value());
}

}  // namespace
}  // namespace kestrix
