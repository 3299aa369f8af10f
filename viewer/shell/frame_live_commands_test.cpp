/*
 * Tests the main frame's live commands on a real frame, while the camera pane, the live result
 * views and the live frame are fakes that write to one shared log. A test builds the frame with
 * Make, puts a camera state in place with Live or SetCurrentCameraView, then triggers an action, a
 * hot key or a message. It compares the log, the action states or the stored settings with a table
 * of expected values. Comparing whole logs also catches extra calls and calls in the wrong order.
 */
#include "frame_live_commands.h"

#include "child_command_states.h"
#include "command_routing.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "frame_toolbar_fixture.h"
#include "live_frame_fakes.h"
#include "maintenance_dialogs.h"
#include "recording_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using Lines = std::vector<std::string>;

// A separator gives 0, and so does a submenu whose object name is not a number. The two zeros in
// the standard edition's Setup list are therefore the watermark submenus, not separators.
std::vector<int> MenuIds(const QMenu& menu) {
  std::vector<int> ids;
  for (QAction* a : menu.actions()) ids.push_back(a->isSeparator() ? 0 : a->objectName().toInt());
  return ids;
}

// The title is compared with its ampersand. Null means that the edition has no such menu, which
// the Browse check relies on.
QMenu* TopMenu(CMainFrame& frame, const QString& title) {
  for (QAction* a : frame.menuBar()->actions())
    if (a->menu() && a->menu()->title() == title) return a->menu();
  return nullptr;
}

// A frame of either edition with its toolbar, the live commands over fakes, and the
// technician keys' conditions as the program sets them.
class FrameLiveCommandsTest : public FrameToolbarFixture {
 protected:
  // Fills in the hooks a test left null and keeps those it set. It may be called again for another
  // edition, and commands_ then belongs to the newest frame.
  void Make(Edition edition, LiveCommandHooks hooks = {}) {
    frame_ = std::make_unique<CMainFrame>(Branding{}, QStringLiteral("en"), Options(edition));
    frame_->SetChildFrameFactory([](const QString&, int) { return new QLabel; });
    // One fake stands for both the camera pane and the live result views, so calls to either land
    // in the same log in their true order.
    if (!hooks.pane) hooks.pane = &pane_;
    if (!hooks.results) hooks.results = &pane_;
    commands_ = new FrameLiveCommands(frame_.get(), edition, profile_, std::move(hooks));
    // The space bar is read through the lambda at each check, so a test can change space_held_
    // after the frame is made.
    frame_->SetMaintenanceConditions([this] { return space_held_; }, LiveOstrelCameraShown(frame_.get()));
  }
  QAction* Action(int id) { return frame_->Action(id); }
  // The live frame starts with `snapshot` (null: no live frame); the log starts empty.
  void Live(const LiveSnapshot* snapshot) {
    // With null the fake keeps its old snapshot, but the commands no longer point at it.
    if (snapshot) live_.snapshot = *snapshot;
    commands_->SetCurrentCameraView(snapshot ? &live_ : nullptr);
    // Attaching and detaching write lines of their own, such as "nose button". Clearing afterwards
    // leaves only what the tested command does.
    log_.lines.clear();
  }
  void Live(const LiveSnapshot& snapshot) { Live(&snapshot); }

  // The log comes first because both fakes are built on it. The frame is declared after the fakes
  // and so is destroyed before them, which keeps them alive for calls made while it closes.
  Log log_;
  FakePane pane_{log_};
  FakeLive live_{log_};
  bool space_held_ = false;
  std::unique_ptr<CMainFrame> frame_;
  FrameLiveCommands* commands_ = nullptr;
};

// Checks the menu layout, the shortcuts and the time-lapse text in both editions, each on a frame
// of its own.
TEST_F(FrameLiveCommandsTest, MenusAndKeysByEdition) {
  struct Case {
    Edition edition;
    // Only the head of Setup is listed, since other items may follow the live ones. Capture and
    // Browse are compared whole.
    std::vector<int> capture, setup_head, browse;
    // An empty key sequence is a real expectation: the command must have no shortcut in that
    // edition, as with time-lapse in the standard one.
    std::vector<std::pair<int, QKeySequence>> keys;
    QString time_lapse_text;
    const char* live_time_lapse_key;  // with a live frame
  } cases[] = {
      {Edition::kStandard,
       {30835, 30844, 30823, 31452, 30201},
       {31685, 30985, 0, 0, 30236},
       {},
       {{30835, QKeySequence(Qt::Key_F8)}, {30844, QKeySequence()}, {30823, QKeySequence(Qt::Key_F9)},
        {31452, QKeySequence(Qt::Key_F10)}, {30501, QKeySequence()}, {30502, QKeySequence()}},
       QStringLiteral("Start &Time-lapse (Auto Capture)..."), "ids_videostarttimelapse"},
      {Edition::kAstronomy,
       {30835, 30844, 30823, 31452},
       {31685},
       {30501, 30502},
       {{30835, QKeySequence(Qt::Key_F8)}, {30844, QKeySequence(Qt::Key_F7)}, {30823, QKeySequence(Qt::Key_F9)},
        {31452, QKeySequence(Qt::Key_F10)}, {30501, QKeySequence(Qt::CTRL | Qt::Key_I)},
        {30502, QKeySequence(Qt::CTRL | Qt::Key_R)}},
       QStringLiteral("&Auto Capture"), "ids_startacapture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.edition));
    Make(c.edition);
    QMenu* capture = TopMenu(*frame_, QStringLiteral("&Capture"));
    ASSERT_NE(capture, nullptr);
    EXPECT_TRUE(capture->menuAction()->isVisible());
    EXPECT_EQ(MenuIds(*capture), c.capture);
    QMenu* setup = TopMenu(*frame_, QStringLiteral("&Setup"));
    ASSERT_NE(setup, nullptr);
    const std::vector<int> setup_ids = MenuIds(*setup);
    // Must hold before the next check, which builds a range of that length from the menu's ids.
    ASSERT_GE(setup_ids.size(), c.setup_head.size());
    EXPECT_EQ(std::vector<int>(setup_ids.begin(), setup_ids.begin() + long(c.setup_head.size())), c.setup_head);
    // The watermark's moves: two submenus right after "Video Watermark...", standard only.
    std::vector<std::pair<QString, std::vector<int>>> watermark_menus;
    for (QAction* a : setup->actions())
      if (a->menu()) watermark_menus.emplace_back(a->menu()->title(), MenuIds(*a->menu()));
    if (c.edition == Edition::kStandard) {
      const std::vector<std::pair<QString, std::vector<int>>> expected = {
          {QStringLiteral("&Move Watermark"), {31051, 31052}}, {QStringLiteral("&Rotate Watermark"), {31049, 31050}}};
      EXPECT_EQ(watermark_menus, expected);
      const QList<QAction*> items = setup->actions();
      const qsizetype at = items.indexOf(Action(30985));
      // indexOf gives -1 for a missing item, so both bounds are asserted before the two entries
      // after it are read.
      ASSERT_GE(at, 0);
      ASSERT_LT(at + 2, items.size());
      EXPECT_EQ(items[at + 1]->menu()->title(), QStringLiteral("&Move Watermark"));
      EXPECT_EQ(items[at + 2]->menu()->title(), QStringLiteral("&Rotate Watermark"));
      EXPECT_EQ(Action(31052)->text(), QStringLiteral("Move to &zero"));
    } else {
      EXPECT_TRUE(watermark_menus.empty());
    }
    QMenu* browse = TopMenu(*frame_, QStringLiteral("&Browse"));
    if (c.browse.empty()) {
      EXPECT_EQ(browse, nullptr);
    } else {
      ASSERT_NE(browse, nullptr);
      EXPECT_EQ(MenuIds(*browse), c.browse);
    }
    for (const auto& [id, key] : c.keys) EXPECT_EQ(Action(id)->shortcut(), key) << id;
    // Each command is one action: the toolbar's button is the menu's item.
    EXPECT_TRUE(frame_->Toolbar()->actions().contains(Action(30844)));
    // Without a live frame the items keep the edition's texts.
    emit capture->aboutToShow();
    EXPECT_EQ(Action(30844)->text(), c.time_lapse_text);
    // A default snapshot is enough here: the text must switch from the edition's menu wording to
    // the string table's as soon as a live frame is attached.
    live_.snapshot = {};
    commands_->SetCurrentCameraView(&live_);
    EXPECT_EQ(Action(30844)->text(), xlate_qstring(c.live_time_lapse_key));
    EXPECT_EQ(FrameLiveCommands::Of(frame_.get()), commands_);
  }
}

// Walks one frame through the live states and checks what is enabled, checked and shown in each.
// Time-lapse and recording stay enabled while they run, because the same command then stops them.
// Batch recording is the strictest: it is enabled only for an idle camera of this library.
TEST_F(FrameLiveCommandsTest, StatesAndTextsFollowTheLiveFrame) {
  Make(Edition::kStandard);
  // A default snapshot stands for an idle camera of this library with a working engine. The other
  // snapshots each change only what makes their state.
  const LiveSnapshot ostrel;
  LiveSnapshot varnix;
  varnix.source_kind = kSourceVarnix;
  LiveSnapshot device;
  device.source_kind = kSourceCaptureDevice;
  device.sub_kind = 3;
  LiveSnapshot busy;
  busy.busy = true;
  LiveSnapshot time_lapse;
  time_lapse.time_lapse = true;
  LiveSnapshot recording;
  recording.engine_capturing = true;
  LiveSnapshot broadcasting;
  broadcasting.engine_broadcasting = true;
  struct Case {
    const char* name;
    const LiveSnapshot* live;
    bool capture, time_lapse, record, batch, broadcast;
    const char* time_lapse_key;
    const char* record_key;
    const char* broadcast_key;
    bool time_lapse_checked;
  } cases[] = {
      {"no live frame", nullptr, false, false, false, false, false, "ids_videostarttimelapse",
       "ids_videostartrecord", "ids_startbroadcast", false},
      {"live camera", &ostrel, true, true, true, true, true, "ids_videostarttimelapse", "ids_videostartrecord",
       "ids_startbroadcast", false},
      {"sibling camera", &varnix, true, true, true, false, true, "ids_videostarttimelapse", "ids_videostartrecord",
       "ids_startbroadcast", false},
      {"capture device", &device, true, true, true, false, true, "ids_videostarttimelapse", "ids_videostartrecord",
       "ids_startbroadcast", false},
      {"busy", &busy, true, false, false, false, true, "ids_videostarttimelapse", "ids_videostartrecord",
       "ids_startbroadcast", false},
      {"time-lapse", &time_lapse, true, true, false, false, true, "ids_videostoptimelapse", "ids_videostartrecord",
       "ids_startbroadcast", true},
      {"recording", &recording, true, true, true, false, true, "ids_videostarttimelapse", "ids_videostoprecord",
       "ids_startbroadcast", false},
      {"broadcasting", &broadcasting, true, true, false, false, true, "ids_videostarttimelapse",
       "ids_videostartrecord", "ids_stopbroadcast", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.live) live_.snapshot = *c.live;
    // No update message is sent here, so the call itself must refresh the actions. The rows share
    // one frame, so a state left over from the row before would show: the "recording" row must
    // clear the check mark that "time-lapse" set.
    commands_->SetCurrentCameraView(c.live ? &live_ : nullptr);
    EXPECT_EQ(Action(30835)->isEnabled(), c.capture);
    EXPECT_EQ(Action(30844)->isEnabled(), c.time_lapse);
    EXPECT_EQ(Action(30823)->isEnabled(), c.record);
    EXPECT_EQ(Action(31452)->isEnabled(), c.batch);
    EXPECT_EQ(Action(30201)->isEnabled(), c.broadcast);
    EXPECT_EQ(Action(30844)->text(), xlate_qstring(c.time_lapse_key));
    EXPECT_EQ(Action(30823)->text(), xlate_qstring(c.record_key));
    EXPECT_EQ(Action(30201)->text(), xlate_qstring(c.broadcast_key));
    EXPECT_EQ(Action(30844)->isChecked(), c.time_lapse_checked);
    // The real-time setting can be changed in every row, even with no live frame, because it is a
    // stored setting first.
    EXPECT_TRUE(Action(31685)->isEnabled());
    // The folders and the Go-to button are the astronomy edition's.
    for (const int astronomy : {30501, 30502, 31457}) EXPECT_FALSE(Action(astronomy)->isEnabled()) << astronomy;
    EXPECT_FALSE(Action(kCmdVideoOverlay)->isEnabled()) << "no overlay sheet to open";
  }
  // A state that changes behind the frame's back shows at the next update pass (1145).
  live_.snapshot = ostrel;
  // Attached while idle, and the snapshot changes only after that, so the check mark can come from
  // nothing but the update message.
  commands_->SetCurrentCameraView(&live_);
  live_.snapshot.time_lapse = true;
  FrameMessage update(kUpdateCommandStates, 0);
  // sendEvent runs the handlers before it returns, so the check needs no event loop.
  QCoreApplication::sendEvent(frame_.get(), &update);
  EXPECT_TRUE(Action(30844)->isChecked());
}

// Checks the exact calls each command makes on the live frame and the pane. Capture has two rows
// because a camera that needs a still snap gets "snap 0" in place of "capture".
TEST_F(FrameLiveCommandsTest, CommandsReachTheLiveFrame) {
  Make(Edition::kStandard);
  struct Case {
    int command;
    bool still_snap;
    Lines expected;
  } cases[] = {
      {30835, false, {"capture"}},
      {30835, true, {"snap 0"}},
      {30844, false, {"time-lapse"}},
      {30823, false, {"record 0"}},
      {31452, false, {"batch record"}},
      {30801, false, {"engine dialog 0"}},
      {30802, false, {"engine dialog 1"}},
      {30201, false, {"start broadcast", "activity 16=1"}},
  };
  // The broadcast case comes last: the second Broadcast below stops what it started.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A fresh snapshot for each row keeps one command's effect from the next. No reset follows the
    // last row, so its broadcast is still on for the stop check below.
    Live(LiveSnapshot{});
    pane_.still = c.still_snap;
    Action(c.command)->trigger();
    EXPECT_EQ(log_.lines, c.expected);
  }
  // A second Broadcast stops it and clears the activity bit.
  log_.lines.clear();
  Action(30201)->trigger();
  // The order counts: the broadcast is stopped first, then the pane's flag 16 is cleared.
  EXPECT_EQ(log_.lines, (Lines{"stop broadcast", "activity 16=0"}));
  EXPECT_EQ(Action(30201)->text(), xlate_qstring("ids_startbroadcast"));

  // Without a live frame every command does nothing (the disabled ones cannot even
  // be triggered; the hot keys and the frame's own calls reach nothing either).
  commands_->SetCurrentCameraView(nullptr);
  log_.lines.clear();
  for (const int command : {30835, 30844, 30823, 31452, 30201, 30801, 30802}) Action(command)->trigger();
  // Indexes 0 to 2 are the capture, activate and quick-save keys.
  for (int key = 0; key < 3; ++key) frame_->HotKey(key)->trigger();
  FrameMessage overlay(kOverlaySwitchMessage, 1, 0);
  QCoreApplication::sendEvent(frame_.get(), &overlay);
  EXPECT_TRUE(log_.lines.empty());
}

// Each trigger flips the stored setting, so the rows depend on their order: 1 by default, then 0,
// 1, 0, 1, 0. The camera is told the new value only in the rows with a camera of this library; the
// sibling row changes the setting alone.
TEST_F(FrameLiveCommandsTest, RealTimeTogglesTheSettingAndOnlyAnOstrelCamera) {
  Make(Edition::kStandard);
  LiveSnapshot varnix;
  varnix.source_kind = kSourceVarnix;
  struct Case {
    const char* name;
    const LiveSnapshot* live;
    int stored_after;
    Lines calls;
  };
  const LiveSnapshot ostrel;
  const Case cases[] = {
      {"no live frame", nullptr, 0, {}},
      {"live camera", &ostrel, 1, {"slot113 1"}},
      {"sibling camera", &varnix, 0, {}},
      {"live camera again", &ostrel, 1, {"slot113 1"}},
      {"live camera off", &ostrel, 0, {"slot113 0"}},
  };
  EXPECT_TRUE(Action(31685)->isChecked()) << "on by default";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Live(c.live);
    Action(31685)->trigger();
    // The fallback of -1 matches no expected value, so a setting that was never written fails the
    // check instead of passing as a default.
    EXPECT_EQ(profile_.GetProfileInt("Settings", "RealTime", -1), c.stored_after);
    EXPECT_EQ(Action(31685)->isChecked(), c.stored_after != 0);
    EXPECT_EQ(log_.lines, c.calls);
  }
}

// Checks which transparency the dialog opens with, and that a missing engine or live frame keeps
// it shut.
TEST_F(FrameLiveCommandsTest, WatermarkOpensWithTheStoredTransparency) {
  std::vector<int> opened;
  LiveCommandHooks hooks;
  // The lambda reads frame_ when it runs, so it may be set up before Make has created the frame.
  hooks.run_watermark = [&](LiveFrameOps& live, int transparency, QWidget* parent) {
    EXPECT_EQ(&live, &live_);
    EXPECT_EQ(parent, frame_.get());
    opened.push_back(transparency);
  };
  Make(Edition::kStandard, std::move(hooks));
  // The live view in front offers the command; the frame runs it.
  struct LiveView : QLabel, ChildCommandHandler {
    // An empty answer leaves the other commands to the frame. Only 30985 is claimed, and only as
    // enabled.
    std::optional<bool> CommandEnabled(int command) const override {
      return command == 30985 ? std::optional<bool>(true) : std::nullopt;
    }
    // The child enables the command but must not be asked to run it, so reaching this function
    // fails the test.
    void RunCommand(int) override { ADD_FAILURE() << "the frame's handler runs it"; }
  };
  // Replaces the plain label factory that Make installed, and must come before the child is
  // created.
  frame_->SetChildFrameFactory([](const QString&, int) { return new LiveView; });
  frame_->CreateChildFrame(QStringLiteral("CVideoFrame"), 407, false);
  // Takes the child's answer into the actions. An action left disabled would ignore trigger, and
  // the rows below would open nothing.
  frame_->Routing().Update();
  ASSERT_TRUE(Action(30985)->isEnabled());
  const struct {
    int stored;
    // The results fit taking the low byte first and then capping at 99: 300 leaves 44, 256 leaves
    // 0, and 150 stays 150 and becomes 99. Capping first would turn 300 into 99.
    int opens;
  } cases[] = {{300, 44}, {150, 99}, {50, 50}, {99, 99}, {256, 0}};
  Live(LiveSnapshot{});
  for (const auto& c : cases) {
    profile_.WriteProfileInt("Water", "Transparnet", c.stored);
    opened.clear();
    Action(30985)->trigger();
    EXPECT_EQ(opened, std::vector<int>{c.opens}) << c.stored;
  }
  // Without an engine, or without a live frame, nothing opens.
  LiveSnapshot no_engine;
  // The child in front still offers the command, so the refusal has to come from the handler's own
  // look at the live frame.
  no_engine.has_engine = false;
  Live(no_engine);
  opened.clear();
  Action(30985)->trigger();
  Live(nullptr);
  Action(30985)->trigger();
  EXPECT_TRUE(opened.empty());
}

// The message carries show or hide in wParam and the overlay selector in lParam. A repaint follows
// in every row, even when no overlay was switched. The region size appears only when selector 2 is
// shown and the region dialog has a window.
TEST_F(FrameLiveCommandsTest, OverlaySwitchMessage) {
  Make(Edition::kStandard);
  LiveSnapshot sub1;
  // This source takes no region overlay: its row expects no "overlay 2=1" line, yet the region
  // size must still be shown.
  sub1.source_kind = kSourceCaptureDevice;
  sub1.sub_kind = 1;
  struct Case {
    const char* name;
    LiveSnapshot live;
    bool region_window;
    uint64_t show;
    int64_t selector;
    Lines expected;
  } cases[] = {
      {"autofocus overlay without autofocus", {}, false, 1, 6, {"repaint"}},
      {"region overlay with the region dialog", {}, true, 1, 2, {"overlay 2=1", "repaint", "region size"}},
      {"region overlay without the dialog's window", {}, false, 1, 2, {"overlay 2=1", "repaint"}},
      {"hiding the region overlay", {}, true, 0, 2, {"overlay 2=0", "repaint"}},
      {"region size even when the source refuses", sub1, true, 1, 2, {"repaint", "region size"}},
      {"a selector no source has", {}, false, 1, 5, {"repaint"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Live(c.live);
    pane_.region_window = c.region_window;
    FrameMessage message(kOverlaySwitchMessage, c.show, c.selector);
    QCoreApplication::sendEvent(frame_.get(), &message);
    EXPECT_EQ(log_.lines, c.expected);
  }
}

// Calls SetCurrentCameraView directly, because Live would clear the very lines this test checks.
// Both live results are stopped before the nose button is updated.
TEST_F(FrameLiveCommandsTest, EndOfTheLiveFrameStopsLiveResultsKeepingThem) {
  Make(Edition::kStandard);
  commands_->SetCurrentCameraView(&live_);
  EXPECT_EQ(log_.lines, Lines{"nose button"});
  log_.lines.clear();
  commands_->SetCurrentCameraView(nullptr);
  EXPECT_EQ(log_.lines, (Lines{"stop stitching, keep result", "stop focus stacking, keep result", "nose button"}));
  EXPECT_EQ(commands_->CurrentCameraView(), nullptr);
  EXPECT_FALSE(Action(30835)->isEnabled());
}

// The first two rows answer No and must close all the same, which shows that nobody was asked.
// Only a running time-lapse makes the answer matter.
TEST_F(FrameLiveCommandsTest, ClosingAsksWhileTheTimeLapseRuns) {
  Make(Edition::kStandard);
  frame_->SetCloseConditions({LiveTimeLapseRunning(frame_.get()), nullptr});
  RecordingMessageSink sink;
  LiveSnapshot time_lapse;
  time_lapse.time_lapse = true;
  struct Case {
    const char* name;
    const LiveSnapshot* live;
    bool answer;
    size_t asked;
    bool closes;
  };
  const LiveSnapshot idle;
  const Case cases[] = {
      {"no live frame", nullptr, false, 0, true},
      {"live, no time-lapse", &idle, false, 0, true},
      {"time-lapse, No", &time_lapse, false, 1, false},
      {"time-lapse, Yes", &time_lapse, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Live(c.live);
    sink.asked.clear();
    sink.answer = c.answer;
    EXPECT_EQ(frame_->PrepareToClose(), c.closes);
    // Asserted, not just expected, because the next check reads the first entry.
    ASSERT_EQ(sink.asked.size(), c.asked);
    if (c.asked) {
      EXPECT_EQ(sink.asked[0].text, xlate_qstring("ids_exacp"));
    }
  }
}

// A live frame window that notes the calibration messages it is sent.
class CalibrationTarget : public QLabel {
 public:
  int calibrations = 0;
  // The message number serves as the event type. At 1138 it lies above QEvent::User, which is
  // 1000, so Qt hands the event to customEvent.
  void customEvent(QEvent* e) override {
    if (int(e->type()) == kCalibrationChanged) ++calibrations;
  }
};

// The frame must send calibration messages and redraws to the same live frame the commands follow,
// and to none when none is attached.
TEST_F(FrameLiveCommandsTest, TheFramesLiveFrameIsTheOneTheCommandsFollow) {
  Make(Edition::kStandard);
  CalibrationTarget window;
  live_.window = &window;
  LiveSnapshot sibling;
  sibling.source_kind = kSourceVarnix;
  struct Case {
    const char* name;
    const LiveSnapshot* live;
    int calibrations;  // 1138 reached the live window
    Lines redraws;     // after the sibling library's redraw event
  } cases[] = {
      {"no live frame", nullptr, 0, {}},
      {"sibling camera", &sibling, 1, {"repaint"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Live(c.live);
    window.calibrations = 0;
    FrameMessage calibration(kCalibrationChanged, 0, 0);
    QCoreApplication::sendEvent(frame_.get(), &calibration);
    EXPECT_EQ(window.calibrations, c.calibrations);
    frame_->ForwardCameraEvent(kSiblingRedrawEvent, 0);
    // The log is read after both events, so a repaint caused by the calibration message would show
    // up here as an extra line.
    EXPECT_EQ(log_.lines, c.redraws);
  }
}

// The image window is opened after the live one and is in front, so the activate key has a visible
// change to make.
TEST_F(FrameLiveCommandsTest, HotKeys) {
  Make(Edition::kStandard);
  QWidget* live_window = frame_->CreateChildFrame(QStringLiteral("CScopeFrame"), 130, false);
  QWidget* image = frame_->CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  ASSERT_EQ(frame_->TabGroups()->ActiveChild(), image);
  // Gives the fake a real window of this frame, which the activate key needs as its target.
  live_.window = live_window;
  Live(LiveSnapshot{});
  frame_->HotKey(kHotKeyCapture)->trigger();
  frame_->HotKey(kHotKeyQuickSave)->trigger();
  EXPECT_EQ(log_.lines, (Lines{"capture", "quick save"}));
  frame_->HotKey(kHotKeyActivateLive)->trigger();
  EXPECT_EQ(frame_->TabGroups()->ActiveChild(), live_window);
  // A still-snap camera takes the capture key as the command does.
  log_.lines.clear();
  // The flag is changed without attaching again, so the key must ask the pane at each press.
  pane_.still = true;
  frame_->HotKey(kHotKeyCapture)->trigger();
  EXPECT_EQ(log_.lines, Lines{"snap 0"});
  // The keys are the application-wide ones of the frame.
  EXPECT_EQ(frame_->HotKey(kHotKeyCapture)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F8));
}

// Checks the two folder commands, then the Go-to button, which picks the folder that fits the
// running work and otherwise offers its menu.
TEST_F(FrameLiveCommandsTest, FoldersAndTheGoToButton) {
  QStringList opened;
  LiveCommandHooks hooks;
  hooks.open_folder = [&](const QString& folder) { opened << folder; };
  Make(Edition::kAstronomy, std::move(hooks));
  // Written after Make, so the paths must be read when the command runs. With no folder hooks set,
  // these stored values are the ones used.
  profile_.WriteProfileString("Autoastro", "Path", "/data/auto");
  profile_.WriteProfileString("Record", "Path", "/data/video");
  Action(30501)->trigger();
  Action(30502)->trigger();
  EXPECT_EQ(opened, (QStringList{"/data/auto", "/data/video"}));

  LiveSnapshot recording;
  recording.engine_capturing = true;
  // Both states are on in this snapshot, and the expected folder is the recording one.
  recording.time_lapse = true;  // recording wins
  LiveSnapshot time_lapse;
  time_lapse.time_lapse = true;
  struct Case {
    const char* name;
    const LiveSnapshot* live;
    QStringList opened;
  } cases[] = {
      {"recording", &recording, {"/data/video"}},
      {"time-lapse", &time_lapse, {"/data/auto"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Live(*c.live);
    opened.clear();
    Action(kCmdGoTo)->trigger();
    EXPECT_EQ(opened, c.opened);
  }

  // Otherwise the button's menu drops down; its items run the folder commands.
  commands_->SetCurrentCameraView(nullptr);
  opened.clear();
  // The button's menu drops down from a real widget, so the frame has to be on screen first.
  frame_->show();
  QToolButton* button = frame_->Toolbar()->DropDown(kCmdGoTo);
  ASSERT_NE(button, nullptr);
  QString shown;
  // The menu holds the trigger call below until it closes, so this step is queued beforehand and
  // runs inside the menu's own event loop. Without the close the trigger would not return.
  QTimer::singleShot(0, [&] {
    if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      shown = popup->objectName();
      for (QAction* item : popup->actions())
        if (item->objectName() == QStringLiteral("30501")) item->trigger();
      popup->close();
    }
  });
  Action(kCmdGoTo)->trigger();
  EXPECT_EQ(shown, button->menu()->objectName());
  EXPECT_EQ(opened, QStringList{"/data/auto"});
}

// Both conditions must hold: the space bar is down and the live camera is one of this library. The
// row that opens the dialogs comes last, because the vendor-request dialog is kept and the rows
// before it expect none on screen.
TEST_F(FrameLiveCommandsTest, TechnicianDialogsNeedTheSpaceBarAndAnOstrelCamera) {
  std::vector<QDialog*> modal;
  LiveCommandHooks hooks;
  // Stands in for the modal run, which would block the test. It fills in and applies the offset
  // dialog as a user would, then returns.
  hooks.run_dialog = [&](QDialog& dialog) {
    modal.push_back(&dialog);
    auto* ad = qobject_cast<CAdOffsetDlg*>(&dialog);
    if (ad) {
      ad->findChild<QLineEdit*>(QStringLiteral("1039"))->setText(QStringLiteral("-255"));
      ad->Apply();
    }
    return 0;
  };
  Make(Edition::kStandard, std::move(hooks));
  LiveSnapshot varnix;
  varnix.source_kind = kSourceVarnix;
  struct Case {
    const char* name;
    bool space;
    const LiveSnapshot* live;
    bool opens;
  };
  const LiveSnapshot ostrel;
  const Case cases[] = {
      {"no space bar", false, &ostrel, false},
      {"no live frame", true, nullptr, false},
      {"sibling camera", true, &varnix, false},
      {"live camera", true, &ostrel, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    space_held_ = c.space;
    Live(c.live);
    modal.clear();
    log_.lines.clear();
    Action(kCmdAdOffset)->trigger();
    Action(kCmdVendorRequest)->trigger();
    // Two commands are triggered but only one dialog is modal. The vendor-request dialog does not
    // pass through this hook; it is checked by its visibility.
    EXPECT_EQ(modal.size(), c.opens ? 1u : 0u);
    EXPECT_EQ(log_.lines, c.opens ? Lines{"set ~adoffset 2"} : Lines{});
    EXPECT_EQ(commands_->VendorRequestDialog() != nullptr && commands_->VendorRequestDialog()->isVisible(), c.opens);
  }
  // The vendor-request dialog is kept and shown again; each Send asks the live frame anew.
  CVenReqDlg* dialog = commands_->VendorRequestDialog();
  // Rejecting hides the dialog but must not destroy it, since the next command has to show the
  // same object.
  dialog->reject();
  Action(kCmdVendorRequest)->trigger();
  EXPECT_EQ(commands_->VendorRequestDialog(), dialog);
  EXPECT_TRUE(dialog->isVisible());
  log_.lines.clear();
  // The field is read as hexadecimal: 21 is 2 * 16 + 1, which the log shows as 33.
  dialog->findChild<QLineEdit*>(QStringLiteral("1039"))->setText(QStringLiteral("21"));
  dialog->findChild<QLineEdit*>(QStringLiteral("1057"))->setText(QStringLiteral("0"));
  dialog->accept();
  EXPECT_EQ(log_.lines, Lines{"venreq 33 dir 0 len 0"});
  dialog->hide();
}

}  // namespace
}  // namespace kestrix
