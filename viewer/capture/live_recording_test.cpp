#include "capture/recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/profile_store.h"
#include "shell/live_commands.h"

namespace kestrix {
namespace {

// The batch record's profile values with their clamps.
TEST(BatchRecordValuesTest, ClampsAsUnsignedValues) {
  struct Case {
    const char* value;
    int32_t number;  // stored; INT32_MIN: absent
    int32_t count;
    int32_t interval;  // stored "Inteval"
    uint32_t seconds;
  } cases[] = {
      {"absent", INT32_MIN, 10, INT32_MIN, 10}, {"zero", 0, 2, 0, 0},
      {"one", 1, 2, 1, 1},                      {"inside", 5, 5, 36000, 36000},
      {"top", 10000, 10000, 36001, 36000},      {"above", 10001, 10000, 99999, 36000},
      {"negative", -1, 10000, -5, 36000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    MemoryProfileStore profile;
    if (c.number != INT32_MIN) profile.WriteProfileInt("BatchRecord", "Number", c.number);
    if (c.interval != INT32_MIN) profile.WriteProfileInt("BatchRecord", "Inteval", c.interval);
    const BatchRecordValues v = ReadBatchRecordValues(profile);
    EXPECT_EQ(v.count, c.count);
    EXPECT_EQ(v.interval, c.seconds);
  }
}

// An engine and frame of fakes: the engine records from a start until a stop or
// until the test ends the clip by its limit.
struct FakeEngine {
  bool engine = true, videoFrame = true, previewing = true, source = true, broadcasting = false;
  bool stillPending = false, timeLapse = false;
  int kind = kSourceOstrel;
  bool capturing = false;
  bool refuse = false;  // the engine refuses a start (an RGB stream to SER)
  bool quickRecord = false;
  bool renameFlag = false;
  int32_t wizardRename = -1;  // what the engine's wizard sets; -1 leaves it
  std::optional<RecordFilePath> path = RecordFilePath{"/rec/0001.ser", 90, 500};
  BatchRecordValues batch{2, 10};
  uint32_t now = 5000;
  std::vector<std::string> calls;
  std::vector<uint32_t> pauseTimers;
  int pauseKills = 0, cacheResets = 0;
  std::vector<bool> bits;
  std::vector<bool> renameWrites;

  RecordingOps Ops() {
    RecordingOps o;
    o.has_engine = [this] { return engine; };
    o.video_frame = [this] { return videoFrame; };
    o.source_kind = [this] { return kind; };
    o.still_pending = [this] { return stillPending; };
    o.time_lapse_running = [this] { return timeLapse; };
    o.previewing = [this] { return previewing; };
    o.has_source = [this] { return source; };
    o.capturing = [this] { return capturing; };
    o.broadcasting = [this] { return broadcasting; };
    o.stop_capture = [this] {
      calls.push_back("stop");
      capturing = false;
      return 0;
    };
    o.capture_astro = [this](const std::string& p, int32_t time, int32_t frames) {
      calls.push_back("astro " + p + " " + std::to_string(time) + " " + std::to_string(frames));
      capturing = !refuse;
      return refuse ? int32_t(0x80070032u) : 0;
    };
    o.capture_micro = [this](int32_t noWizard, int32_t* rename) {
      calls.push_back("micro " + std::to_string(noWizard) + " " + std::to_string(*rename));
      if (!noWizard && wizardRename >= 0) *rename = wizardRename;
      capturing = !refuse;
      return refuse ? int32_t(0x80004005u) : 0;
    };
    o.record_path = [this](bool allowRename) {
      calls.push_back(allowRename ? "path with rename" : "path");
      return path;
    };
    o.quick_record = [this] { return quickRecord; };
    o.rename_flag = [this] { return renameFlag; };
    o.set_rename_flag = [this](bool on) { renameWrites.push_back(on); };
    o.batch_values = [this] { return batch; };
    o.set_recording_bit = [this](bool on) { bits.push_back(on); };
    o.reset_disk_cache = [this] { ++cacheResets; };
    o.start_pause_timer = [this](uint32_t ms) { pauseTimers.push_back(ms); };
    o.kill_pause_timer = [this] { ++pauseKills; };
    o.tick_ms = [this] { return now; };
    return o;
  }
  // The clip reached its limit: the engine stops and posts 1126 with code 1.
  void EndClipByLimit(Recording& r) {
    capturing = false;
    r.OnRecordStopped(1);
  }
};

TEST(RecordingTest, NumberOneRecordsTwoClipsWithTheirPause) {
  FakeEngine e;
  e.batch = {2, 10};  // "Number" 1 reads as 2
  Recording r(e.Ops(), true);
  r.ToggleRepeatedRecording();
  ASSERT_TRUE(r.BatchOn());
  EXPECT_EQ(e.calls, (std::vector<std::string>{"path", "astro /rec/0001.ser 90 500"}));
  EXPECT_EQ(e.bits.back(), true);
  EXPECT_EQ(e.cacheResets, 1);
  e.now = 9000;
  e.EndClipByLimit(r);
  EXPECT_EQ(r.BatchIndex(), 1);
  EXPECT_EQ(r.BatchTick(), 9000u);
  EXPECT_EQ(e.pauseTimers, std::vector<uint32_t>{10000});
  r.OnPauseTimer();
  EXPECT_EQ(e.calls.size(), 4u);
  EXPECT_EQ(e.calls.back(), "astro /rec/0001.ser 90 500");
  EXPECT_EQ(e.cacheResets, 2);
  e.EndClipByLimit(r);
  EXPECT_FALSE(r.BatchOn());
  EXPECT_EQ(r.BatchCount(), 0);
  EXPECT_EQ(r.BatchInterval(), 0u);
  EXPECT_EQ(e.pauseTimers.size(), 1u);  // no pause after the last clip
}

TEST(RecordingTest, LongestPauseIsTenHours) {
  FakeEngine e;
  e.batch = {3, 36000};  // "Inteval" -5
  Recording r(e.Ops(), true);
  r.ToggleRepeatedRecording();
  e.EndClipByLimit(r);
  EXPECT_EQ(e.pauseTimers, std::vector<uint32_t>{36000u * 1000u});
}

// Stopping a clip by the record command counts it and schedules the next; the
// engine's stop event that follows (code 0) counts nothing more.
TEST(RecordingTest, ClipStoppedByTheRecordCommandCountsAndSchedulesTheNext) {
  FakeEngine e;
  e.batch = {3, 20};
  Recording r(e.Ops(), true);
  r.ToggleRepeatedRecording();
  r.ToggleLiveRecord(false);
  EXPECT_EQ(e.calls.back(), "stop");
  EXPECT_EQ(e.bits.back(), false);
  EXPECT_EQ(r.BatchIndex(), 1);
  EXPECT_EQ(e.pauseTimers, std::vector<uint32_t>{20000});
  r.OnRecordStopped(0);
  EXPECT_EQ(r.BatchIndex(), 1);
  // The command again ends the batch: its timer goes, nothing else starts.
  r.ToggleRepeatedRecording();
  EXPECT_FALSE(r.BatchOn());
  EXPECT_EQ(e.pauseKills, 1);
  r.OnPauseTimer();
  EXPECT_EQ(std::count(e.calls.begin(), e.calls.end(), "astro /rec/0001.ser 90 500"), 1);
}

// What keeps a batch or a clip from starting.
TEST(RecordingTest, BatchStartsOnlyOnAPreviewingOstrelCamera) {
  struct Case {
    const char* name;
    void (*set)(FakeEngine&);
  } cases[] = {
      {"engine device", [](FakeEngine& e) { e.kind = kSourceCaptureDevice; }},
      {"no engine", [](FakeEngine& e) { e.engine = false; }},
      {"not a video frame", [](FakeEngine& e) { e.videoFrame = false; }},
      {"not previewing", [](FakeEngine& e) { e.previewing = false; }},
      {"still pending", [](FakeEngine& e) { e.stillPending = true; }},
      {"time-lapse", [](FakeEngine& e) { e.timeLapse = true; }},
      {"broadcasting", [](FakeEngine& e) { e.broadcasting = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEngine e;
    c.set(e);
    Recording r(e.Ops(), true);
    r.ToggleRepeatedRecording();
    EXPECT_FALSE(r.BatchOn());
    EXPECT_TRUE(e.calls.empty());
  }
}

// A clip that cannot start after the pause leaves the batch on without a timer.
TEST(RecordingTest, ClipThatCannotStartAfterThePauseLeavesTheBatchWaiting) {
  FakeEngine e;
  Recording r(e.Ops(), true);
  r.ToggleRepeatedRecording();
  e.EndClipByLimit(r);
  e.stillPending = true;
  r.OnPauseTimer();
  EXPECT_TRUE(r.BatchOn());
  EXPECT_EQ(e.pauseKills, 1);
  EXPECT_EQ(e.calls.size(), 2u);
  r.ToggleRepeatedRecording();
  EXPECT_FALSE(r.BatchOn());
}

// Standard edition: the engine's wizard unless the record key or quick recording
// asks for none; a rename flag the wizard changed is written back.
TEST(RecordingTest, StandardEditionRecordsThroughTheEngineWithOrWithoutItsWizard) {
  struct Case {
    const char* name;
    bool quickKey, quickRecord;
    int32_t wizardRename;
    const char* call;
    std::vector<bool> written;
  } cases[] = {
      {"command", false, false, -1, "micro 0 1", {}},
      {"record key", true, false, 0, "micro 1 1", {}},
      {"quick recording", false, true, 0, "micro 1 1", {}},
      {"wizard clears rename", false, false, 0, "micro 0 1", {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEngine e;
    e.renameFlag = true;
    e.quickRecord = c.quickRecord;
    e.wizardRename = c.wizardRename;
    Recording r(e.Ops(), false);
    r.ToggleLiveRecord(c.quickKey);
    EXPECT_EQ(e.calls, std::vector<std::string>{c.call});
    EXPECT_EQ(e.renameWrites, c.written);
    EXPECT_EQ(e.bits, std::vector<bool>{true});
    r.ToggleLiveRecord(c.quickKey);
    EXPECT_EQ(e.calls.back(), "stop");
    EXPECT_EQ(e.bits.back(), false);
  }
}

// Astronomy edition: the record naming's path and limits go to the engine; a cancelled
// name starts nothing and a refused start leaves the recording bit clear.
TEST(RecordingTest, AstronomyEditionRecordsAtTheRecordNamingsPath) {
  FakeEngine e;
  Recording r(e.Ops(), true);
  r.ToggleLiveRecord(false);
  EXPECT_EQ(e.calls, (std::vector<std::string>{"path with rename", "astro /rec/0001.ser 90 500"}));
  EXPECT_EQ(e.bits, std::vector<bool>{true});

  FakeEngine cancelled;
  cancelled.path.reset();
  Recording c(cancelled.Ops(), true);
  c.ToggleLiveRecord(false);
  EXPECT_EQ(cancelled.calls, std::vector<std::string>{"path with rename"});
  EXPECT_EQ(cancelled.bits, std::vector<bool>{false});

  FakeEngine refusing;
  refusing.refuse = true;
  Recording f(refusing.Ops(), true);
  f.ToggleLiveRecord(false);
  EXPECT_EQ(refusing.bits, std::vector<bool>{false});
}

TEST(RecordingTest, CanRecordOnAPreviewingCameraOrEngineDeviceOnly) {
  struct Case {
    const char* name;
    void (*set)(FakeEngine&);
    bool can;
  } cases[] = {
      {"ostrel", [](FakeEngine&) {}, true},
      {"engine device", [](FakeEngine& e) { e.kind = kSourceCaptureDevice; }, true},
      {"varnix", [](FakeEngine& e) { e.kind = kSourceVarnix; }, false},
      {"recording", [](FakeEngine& e) { e.capturing = true; }, false},
      {"no source", [](FakeEngine& e) { e.source = false; }, false},
      {"not previewing", [](FakeEngine& e) { e.previewing = false; }, false},
      {"time-lapse", [](FakeEngine& e) { e.timeLapse = true; }, false},
      {"still pending", [](FakeEngine& e) { e.stillPending = true; }, false},
      {"no engine", [](FakeEngine& e) { e.engine = false; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEngine e;
    c.set(e);
    EXPECT_EQ(Recording(e.Ops(), true).CanRecord(), c.can);
  }
  FakeEngine e;
  Recording batch(e.Ops(), true);
  batch.ToggleRepeatedRecording();
  e.capturing = false;  // in the pause between clips
  EXPECT_FALSE(batch.CanRecord());
}

}  // namespace
}  // namespace kestrix
