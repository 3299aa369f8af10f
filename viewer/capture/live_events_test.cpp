/*
 * Checks the decisions behind live events without a camera: what merged frame arrivals set off,
 * how new sizes enter the geometry record, where camera event codes and capture keys are sent, and
 * how the size and scale texts read. Most checks run from tables of cases. For events and keys the
 * callbacks append strings to one log, so comparing it with the expected list covers the order of
 * the calls as well as their presence. The size test uses a rig that joins a geometry record to an
 * engine whose sizes the test sets.
 */
#include "capture/live_events.h"

#include <gtest/gtest.h>

#include "capture/live_geometry_test_rig.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// An arrival count above 1 stands for frames merged into one event: five arrivals at seqmode 1 add
// 5 and give 5 notices, but ask for a single capture.
TEST(LiveEvents, CoalescedArrivalsRunEveryPerFrameAction) {
  struct Case {
    const char* what;
    // Members that a row leaves out keep the defaults of FrameArrivalInputs, so a row can name
    // just the inputs it depends on.
    FrameArrivalInputs in;
    uint32_t added;
    bool capture, status;
    uint32_t notices;
  };
  const Case cases[] = {
      {"seqmode 1: one capture counts all five",
       {.arrivals = 5, .ostrelCamera = true, .run = 4, .triggerMode = 1, .seqmode = 1}, 5, true, false, 5},
      {"seqmode 2 refreshes the status",
       {.arrivals = 3, .ostrelCamera = true, .run = 4, .triggerMode = 1, .seqmode = 2}, 3, false, true, 3},
      {"RAW capture format refreshes the status",
       {.arrivals = 2, .ostrelCamera = true, .run = 4, .triggerMode = 1, .seqmode = 1, .captureRaw = true}, 2, false,
       true, 2},
      {"mixed trigger in external mode",
       {.arrivals = 2, .ostrelCamera = true, .run = 4, .triggerMode = 2, .mixInForce = true, .seqmode = 1}, 2, true,
       false, 2},
      {"external trigger while idle",
       {.arrivals = 1, .ostrelCamera = true, .run = 0, .triggerMode = 2, .seqmode = 0}, 1, false, false, 1},
      {"external trigger in a loop run: only the notices",
       {.arrivals = 4, .ostrelCamera = true, .run = 2, .triggerMode = 2, .seqmode = 1}, 0, false, false, 4},
      {"video mode counts nothing",
       {.arrivals = 4, .ostrelCamera = true, .run = 0, .triggerMode = 0, .seqmode = 1}, 0, false, false, 0},
      {"a HIS device notifies per frame", {.arrivals = 3, .hisDevice = true}, 0, false, false, 3},
      {"no arrival", {.arrivals = 0, .ostrelCamera = true, .run = 4, .triggerMode = 1, .seqmode = 1}, 0, false, false,
       0},
  };
  for (const Case& c : cases) {
    const FrameArrivalActions a = OnFrameArrivals(c.in);
    EXPECT_EQ(a.triggeredAdded, c.added) << c.what;
    EXPECT_EQ(a.capture, c.capture) << c.what;
    EXPECT_EQ(a.refreshStatus, c.status) << c.what;
    EXPECT_EQ(a.triggerNotices, c.notices) << c.what;
  }
}

TEST(LiveEvents, ANewStillSizeAloneKeepsTheZoom) {
  testing_rig::LiveRig rig;  // video 1000 x 600 in the record and the engine
  rig.camera.stillResolutions = 2;
  rig.camera.stillIndex = 1;
  rig.engine.still[0] = 4000;
  rig.engine.still[1] = 3000;
  // False tells the caller not to refit the zoom, because the video size has not changed. The new
  // still size enters the record all the same.
  EXPECT_FALSE(TakeEngineSizes(rig.Link()));
  EXPECT_EQ(rig.g.stillWidth, 4000);
  EXPECT_EQ(rig.g.stillRatioNum, 2);  // the rig's ratio of still index 1
  EXPECT_EQ(rig.g.ratioNum, 1);       // of live index 0

  // 500 x 300 has the same shape as 1000 x 600, yet the changed video size is enough to make the
  // result true.
  rig.engine.video[0] = 500;
  rig.engine.video[1] = 300;
  EXPECT_TRUE(TakeEngineSizes(rig.Link()));
  EXPECT_EQ(rig.g.videoWidth, 500);
  // The record passed in and the published one are read separately, so a missing publication would
  // show here.
  EXPECT_EQ(PublishedLiveGeometry()->videoWidth, 500);
}

TEST(LiveEvents, LiveSizePaneAndMarkerCentre) {
  // The expected text is built from the translated multiplication sign, so the check does not
  // depend on the language loaded.
  EXPECT_EQ(LiveSizeText(1280, 960, true), QStringLiteral("1280 ") + xlate_qstring("ids_mul") + QStringLiteral(" 960"));
  EXPECT_TRUE(LiveSizeText(1280, 960, false).isEmpty());

  // Half the size: the marker keeps its place in the picture.
  EXPECT_EQ(ScaleMarkerCentre({600, 300}, 1200, 800, 600, 400), (MarkerCentre{300, 150}));
  // A live size of 0 leaves it.
  EXPECT_EQ(ScaleMarkerCentre({600, 300}, 1200, 800, 0, 400), (MarkerCentre{600, 300}));
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

// A camera pane writing what it was asked, in order.
class LoggingPane : public CameraPaneOps {
 public:
  // Keeps a reference, so the log must outlive the pane.
  explicit LoggingPane(std::vector<std::string>& log) : log_(log) {}
  bool IsStillSnapNeeded() const override { return false; }
  void SetActivityFlag(uint32_t bit, bool on) override {
    // std::to_string turns the bool into 1 or 0, which gives entries such as "activity 4=0".
    log_.push_back("activity " + std::to_string(bit) + "=" + std::to_string(on));
  }
  bool RegionDialogHasWindow() const override { return false; }
  void ShowRegionSize() override {}
  void UpdateNoseCalibrateButton() override {}
  // The progress calls leave no entry, so the comparison of logs would not notice one.
  void OnDarkFieldProgress(uint64_t, int64_t) override {}
  void OnFlatFieldProgress(uint64_t, int64_t) override {}
  void RefreshTempTint() override { log_.push_back("temp tint"); }
  void RefreshWbGains() override { log_.push_back("wb gains"); }
  void OnTriggeredFrame(bool frameArrived) override { log_.push_back(frameArrived ? "triggered frame" : "lost trigger"); }
  void RefreshFfcState() override { log_.push_back("ffc"); }
  void RefreshDfcState() override { log_.push_back("dfc"); }
  void RefreshFrameRate() override { log_.push_back("frame rate"); }
  void RefreshLevelRange() override { log_.push_back("level range"); }
  void RefreshFpncState() override { log_.push_back("fpnc"); }

 private:
  std::vector<std::string>& log_;
};

TEST(LiveEvents, CameraEventsReachThePaneTheEngineOrTheMainWindow) {
  struct Case {
    int kind;
    int32_t code;
    uint8_t triggerMode;
    std::vector<std::string> log;
  };
  // An empty list is an expectation too: the code must reach none of the logged roads. For 128 the
  // time-lapse has to end before the engine stops, and the engine receives the code itself. A
  // Varnix source's -1 stops the engine with 0 and is then passed on to the main window.
  const Case cases[] = {
      {kSourceOstrel, 2, 0, {"temp tint"}},
      {kSourceOstrel, 6, 0, {"wb gains"}},
      {kSourceOstrel, 7, 1, {"lost trigger"}},
      {kSourceOstrel, 7, 0, {}},  // video mode counts no triggered frame
      {kSourceOstrel, 9, 0, {"ffc"}},
      {kSourceOstrel, 10, 0, {"dfc"}},
      {kSourceOstrel, 11, 0, {"frame rate"}},
      {kSourceOstrel, 12, 0, {"level range"}},
      {kSourceOstrel, 15, 0, {"fpnc"}},
      {kSourceOstrel, 132, 0, {"main 132"}},
      {kSourceOstrel, 128, 0, {"stop time-lapse", "stop engine 128"}},
      {kSourceOstrel, 129, 0, {"stop time-lapse", "stop engine 129"}},
      {kSourceOstrel, 130, 0, {"stop time-lapse", "stop engine 130"}},
      {kSourceOstrel, 131, 0, {}},
      {kSourceOstrel, 133, 0, {"stop time-lapse", "stop engine 133"}},
      {kSourceOstrel, -1, 0, {"stop countdown"}},
      {kSourceOstrel, 32769, 0, {"size changed"}},
      {kSourceCaptureDevice, 128, 0, {}},  // only an Ostrel camera's stream is stopped
      {kSourceCaptureDevice, 6, 0, {"wb gains"}},
      {kSourceVarnix, -1, 0, {"stop engine 0", "main -1"}},
      {kSourceVarnix, 28, 0, {"main 28"}},
      {kSourceVarnix, 2, 0, {"main 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " code " << c.code);
    std::vector<std::string> log;
    LoggingPane pane(log);
    CameraEventRoads roads;
    roads.sourceKind = c.kind;
    roads.triggerMode = c.triggerMode;
    roads.pane = &pane;
    roads.stopEngine = [&](int32_t code) { log.push_back("stop engine " + std::to_string(code)); };
    roads.toMain = [&](int32_t code, int64_t) { log.push_back("main " + std::to_string(code)); };
    roads.sizeChanged = [&] { log.push_back("size changed"); };
    roads.stopCountdown = [&] { log.push_back("stop countdown"); };
    roads.stopTimeLapse = [&] { log.push_back("stop time-lapse"); };
    // The value 5 is a filler: toMain drops it and no log entry shows it.
    DispatchCameraEvent(c.code, 5, roads);
    EXPECT_EQ(log, c.log);
  }
}

TEST(LiveEvents, EveryCaptureKeyClearsTheStillPendingFlagAndActivityBit4) {
  struct Case {
    int64_t key;
    bool saved;
    std::vector<std::string> log;
  };
  // These closing steps follow whatever the key does itself. The helper below puts the key's own
  // actions in front, so key 3 with a saved file expects "quick save", "open" and then these
  // three.
  const std::vector<std::string> after = {"clear still pending", "activity 4=0", "restart countdown"};
  const auto with = [&](std::vector<std::string> first) {
    first.insert(first.end(), after.begin(), after.end());
    return first;
  };
  // Key 7 has no action of its own, yet the closing steps still run.
  const Case cases[] = {
      {0, true, with({"capture still"})},
      {1, true, with({"save as"})},
      {2, true, with({"quick save"})},
      {3, true, with({"quick save", "open"})},
      {3, false, with({"quick save"})},  // nothing saved, nothing opened
      {7, true, with({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::vector<std::string> log;
    CaptureKeyRoads roads;
    roads.captureStill = [&] { log.push_back("capture still"); };
    roads.saveAs = [&] { log.push_back("save as"); };
    roads.quickSave = [&] {
      log.push_back("quick save");
      // The result decides whether key 3 goes on to open the file.
      return c.saved;
    };
    roads.openExternally = [&] { log.push_back("open"); };
    roads.clearStillPending = [&] { log.push_back("clear still pending"); };
    roads.activity = [&](uint32_t bit, bool on) {
      log.push_back("activity " + std::to_string(bit) + "=" + std::to_string(on));
    };
    roads.restartCountdown = [&] { log.push_back("restart countdown"); };
    RunCaptureKey(c.key, roads);
    EXPECT_EQ(log, c.log);
  }
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

TEST(LiveEvents, TheScalePaneInTheCurrentUnitOrWithoutCalibration) {
  EXPECT_EQ(LiveScaleText({}), xlate_qstring("ids_pixel") + ": " + xlate_qstring("ids_na"));
  LiveScaleInputs in{.calibrated = true, .calibrationName = "10x", .pixelsPerMetre = 1234567.891,
                     .unitRatio = 0, .precision = 3, .unitAbbreviation = "um", .pixelAbbreviation = "px"};
  // With a unit ratio of 0 the text falls back to pixels per metre with two decimals, although the
  // precision is 3.
  EXPECT_EQ(LiveScaleText(in), "10x: 1234567.89 px/m");
  in.unitRatio = 1e6;  // micrometres
  // 1234567.891 pixels per metre divided by 1e6 units per metre is 1.234567891, which rounds to
  // 1.235 at three decimals and to 1 at none.
  EXPECT_EQ(LiveScaleText(in), "10x: 1.235 px/um");
  in.precision = 0;
  EXPECT_EQ(LiveScaleText(in), "10x: 1 px/um");
}

}  // namespace
}  // namespace kestrix
