/*
 * Checks the pure decisions on commands, overlays and watermark values with tables of snapshots
 * and expected results. Small builders start from the default snapshot and change one thing, so a
 * row differs from its neighbour only in what its name says. Each table is walked in nested loops
 * whose trace names the row and column that failed. Conditions that affect only some commands, and
 * the astronomy texts, have tests of their own.
 */
#include "live_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrix {
namespace {

// The defaults of LiveSnapshot already describe an idle, previewing Ostrel source that can capture
// and record, which is why an empty initializer is enough.
LiveSnapshot Ostrel() { return {}; }
LiveSnapshot Varnix() {
  LiveSnapshot s;
  s.source_kind = kSourceVarnix;
  return s;
}
LiveSnapshot Device() {
  LiveSnapshot s;
  s.source_kind = kSourceCaptureDevice;
  return s;
}
// Takes the snapshot by value and a pointer to one of its bool members, so the caller's copy is
// untouched and one helper serves every flag.
LiveSnapshot With(LiveSnapshot s, bool LiveSnapshot::*flag) {
  s.*flag = true;
  return s;
}

// Compares keys by their text instead of by pointer, and gives null a visible form, since a
// std::string must not be built from a null pointer.
std::string Key(const char* key) { return key ? key : "-"; }

// One row per situation; the columns are the five commands' states in the standard
// edition (enabled, checked, menu text key).
TEST(LiveCommands, UpdateStatesBySituation) {
  // Has the same three values as LiveCommandState, so a row spells out every field, including
  // those that stay false or null.
  struct Expect {
    bool enabled;
    bool checked;
    const char* key;
  };
  struct Case {
    const char* name;
    // An empty optional becomes the null pointer that means no live frame.
    std::optional<LiveSnapshot> live;
    Expect capture, time_lapse, record, batch, broadcast;
  } cases[] = {
      {"no live frame", std::nullopt, {false, false, nullptr}, {false, false, nullptr},
       {false, false, "ids_videostartrecord"}, {false, false, nullptr}, {false, false, "ids_startbroadcast"}},
      {"live Ostrel camera", Ostrel(), {true, false, nullptr}, {true, false, "ids_videostarttimelapse"},
       {true, false, "ids_videostartrecord"}, {true, false, nullptr}, {true, false, "ids_startbroadcast"}},
      {"Varnix camera", Varnix(), {true, false, nullptr}, {true, false, "ids_videostarttimelapse"},
       {true, false, "ids_videostartrecord"}, {false, false, nullptr}, {true, false, "ids_startbroadcast"}},
      {"kind-3 device", Device(), {true, false, nullptr}, {true, false, "ids_videostarttimelapse"},
       {true, false, "ids_videostartrecord"}, {false, false, nullptr}, {true, false, "ids_startbroadcast"}},
      {"busy", With(Ostrel(), &LiveSnapshot::busy), {true, false, nullptr},
       {false, false, "ids_videostarttimelapse"}, {false, false, "ids_videostartrecord"}, {false, false, nullptr},
       {true, false, "ids_startbroadcast"}},
      {"time-lapse running", With(Ostrel(), &LiveSnapshot::time_lapse), {true, false, nullptr},
       {true, true, "ids_videostoptimelapse"}, {false, false, "ids_videostartrecord"}, {false, false, nullptr},
       {true, false, "ids_startbroadcast"}},
      {"recording", With(Ostrel(), &LiveSnapshot::engine_capturing), {true, false, nullptr},
       {true, false, "ids_videostarttimelapse"}, {true, false, "ids_videostoprecord"}, {false, false, nullptr},
       {true, false, "ids_startbroadcast"}},
      {"broadcasting", With(Ostrel(), &LiveSnapshot::engine_broadcasting), {true, false, nullptr},
       {true, false, "ids_videostarttimelapse"}, {false, false, "ids_videostartrecord"}, {false, false, nullptr},
       {true, false, "ids_stopbroadcast"}},
      {"batch recording", With(Ostrel(), &LiveSnapshot::batch_recording), {true, false, nullptr},
       {false, false, "ids_videostarttimelapse"}, {true, false, "ids_videostartrecord"}, {true, true, nullptr},
       {true, false, "ids_startbroadcast"}},
      {"time-lapse video still written", With(Ostrel(), &LiveSnapshot::time_lapse_writer_open),
       {true, false, nullptr}, {false, false, "ids_videostarttimelapse"}, {true, false, "ids_videostartrecord"},
       {true, false, nullptr}, {true, false, "ids_startbroadcast"}},
  };
  // The order has to match expected[] below, because the index i pairs a command with its column;
  // the trace reports that index, 0 for capture to 4 for broadcast.
  const LiveCommand commands[] = {LiveCommand::kCapture, LiveCommand::kTimeLapse, LiveCommand::kRecord,
                                  LiveCommand::kBatchRecord, LiveCommand::kBroadcast};
  for (const Case& c : cases) {
    const Expect expected[] = {c.capture, c.time_lapse, c.record, c.batch, c.broadcast};
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::string(c.name) + ", command " + std::to_string(i));
      // &*c.live points into the row itself, so the snapshot outlives the call; false selects the
      // standard texts.
      const LiveCommandState s = LiveCommandUpdate(commands[i], c.live ? &*c.live : nullptr, false);
      EXPECT_EQ(s.enabled, expected[i].enabled);
      EXPECT_EQ(s.checked, expected[i].checked);
      EXPECT_EQ(Key(s.text_key), Key(expected[i].key));
    }
  }
}

TEST(LiveCommands, EngineConditions) {
  // Grabbing matters to the time-lapse alone among the five commands; previewing and the frame
  // type below go into ReadyToRecord, which the two recording commands share.
  LiveSnapshot no_grab = Ostrel();
  no_grab.engine_can_grab = false;
  EXPECT_FALSE(LiveCommandUpdate(LiveCommand::kTimeLapse, &no_grab, false).enabled);
  LiveSnapshot no_preview = Ostrel();
  no_preview.engine_previewing = false;
  EXPECT_FALSE(LiveCommandUpdate(LiveCommand::kRecord, &no_preview, false).enabled);
  EXPECT_FALSE(LiveCommandUpdate(LiveCommand::kBatchRecord, &no_preview, false).enabled);
  LiveSnapshot playback = Ostrel();
  // Any value other than kLiveFrameType would do; the source is still an Ostrel camera, so only
  // the frame type can disable recording.
  playback.frame_type = 2;
  EXPECT_FALSE(LiveCommandUpdate(LiveCommand::kRecord, &playback, false).enabled);
  LiveSnapshot cannot = Ostrel();
  // Two separate flags cleared together: capture reads only can_capture and broadcast only
  // can_record.
  cannot.can_capture = cannot.can_record = false;
  EXPECT_FALSE(LiveCommandUpdate(LiveCommand::kCapture, &cannot, false).enabled);
  EXPECT_FALSE(LiveCommandUpdate(LiveCommand::kBroadcast, &cannot, false).enabled);
}

TEST(LiveCommands, AstronomyTimeLapseTexts) {
  const LiveSnapshot idle = Ostrel();
  const LiveSnapshot running = With(Ostrel(), &LiveSnapshot::time_lapse);
  EXPECT_EQ(Key(LiveCommandUpdate(LiveCommand::kTimeLapse, &idle, true).text_key), "ids_startacapture");
  EXPECT_EQ(Key(LiveCommandUpdate(LiveCommand::kTimeLapse, &running, true).text_key), "ids_stopacapture");
}

TEST(LiveCommands, OverlaySwitchTable) {
  // Builds a capture device from the two values that decide its overlays; the table pairs
  // sub-kinds with zero and non-zero levels to show where the level counts.
  auto device = [](int sub_kind, uint8_t level) {
    LiveSnapshot s = Device();
    s.sub_kind = sub_kind;
    s.device_level = level;
    return s;
  };
  LiveSnapshot autofocus = Ostrel();
  autofocus.has_autofocus = true;
  LiveSnapshot varnix_overlay = Varnix();
  // The whole flag word is this one bit, so the row shows that 0x800 alone is enough for selector
  // 1.
  varnix_overlay.varnix_flags = 0x800;
  LiveSnapshot file = Ostrel();
  file.source_kind = kSourceVideoFile;
  struct Case {
    const char* name;
    LiveSnapshot live;
    // Selectors 4 and 5 have no column, so the fifth entry belongs to selector 6; selectors[]
    // below must keep this order.
    bool allowed[5];  // selectors 0, 1, 2, 3, 6
  } cases[] = {
      {"Ostrel without autofocus", Ostrel(), {true, true, true, true, false}},
      {"Ostrel with autofocus", autofocus, {true, true, true, true, true}},
      {"device sub-kind 3", device(3, 0), {true, true, true, false, false}},
      {"device sub-kind 1, no level", device(1, 0), {false, true, false, false, false}},
      {"device sub-kind 1, level", device(1, 2), {false, true, true, false, false}},
      {"device other sub-kind, level", device(2, 1), {false, true, true, false, false}},
      {"device other sub-kind, no level", device(2, 0), {false, false, false, false, false}},
      {"Varnix with 0x800", varnix_overlay, {false, true, false, false, false}},
      {"Varnix without", Varnix(), {false, false, false, false, false}},
      {"video file", file, {false, false, false, false, false}},
  };
  const int selectors[] = {0, 1, 2, 3, 6};
  for (const Case& c : cases) {
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::string(c.name) + ", selector " + std::to_string(selectors[i]));
      EXPECT_EQ(OverlayAllowed(c.live, selectors[i]), c.allowed[i]);
    }
  }
}

TEST(LiveCommands, WatermarkTransparency) {
  EXPECT_EQ(WatermarkTransparency(50), 50);
  // 300 - 256 = 44, whereas 150 is cut to the limit and 99 is the largest value that passes
  // unchanged.
  EXPECT_EQ(WatermarkTransparency(300), 44);
  EXPECT_EQ(WatermarkTransparency(150), 99);
  EXPECT_EQ(WatermarkTransparency(99), 99);
  EXPECT_EQ(WatermarkTransparency(-1), 99);
  // Shows that the mask works before the limit: 256 has an empty low byte and gives 0, not 99.
  EXPECT_EQ(WatermarkTransparency(256), 0);
}

}  // namespace
}  // namespace kestrix
