// The capture and trigger group: the trigger time typed in three edits, and the
// dialog on simulated trigger cameras opened by the capture engine through the real
// camera library and attached to the pane (mode times read back from the camera,
// the trigger state from the engine).
#include "camera_trigger_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "camera_attach.h"
#include "camera_pane.h"
#include "camera_panes.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "ae_option_dialog.h"
#include "exposure_slider_scale.h"
#include "exposure_text.h"
#include "up_down_control.h"
#include "profile_store.h"
#include "shell/live_frame_fakes.h"
#include "test_message_sink.h"
#include "vgrab/engine.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

namespace tg = trigger_group;

// ---- The trigger time ----------------------------------------------------------------

struct Edits {
  // The edits have no parent and live inside the struct, so an Edits object must outlive every
  // TriggerTimeEdits taken from it.
  QLineEdit seconds, milliseconds, microseconds;
  // The order of the three pointers is the order of the members of TriggerTimeEdits; swapping two
  // would still compile and would read milliseconds as microseconds.
  TriggerTimeEdits Fields() { return {&seconds, &milliseconds, &microseconds}; }
  void Type(const char* s, const char* ms, const char* us) {
    seconds.setText(QString::fromUtf8(s));
    milliseconds.setText(QString::fromUtf8(ms));
    microseconds.setText(QString::fromUtf8(us));
  }
  std::vector<QString> Texts() const { return {seconds.text(), milliseconds.text(), microseconds.text()}; }
};

// Each row is read once by ReadTriggerTime, and both the returned total and the messages shown are
// checked. The first row adds 1 s, 2.5 ms and 3 us: 1,000,000 + 2,500 + 3 = 1,002,503. In the
// third, 1.001 ms has to come out as 1001 and not as 1000, which a careless conversion from
// floating point could give.
TEST(TriggerTime, TypedTimesAreReadOrRefusedWithTheirMessage) {
  const QString invalid = xlate_qstring("ids_exptimeinvalid");
  struct Case {
    const char* name;
    const char *s, *ms, *us;
    // Limits in microseconds. Both 0 stand for an unknown range, where only the 32-bit bound
    // holds: 4000 s is 4,000,000,000 us and fits below 4,294,967,295, while 5000 s does not.
    uint32_t min, max;
    uint32_t want;
    // A want of 0 with an empty message is the silent refusal that an out-of-range total gets
    // while one of the edits is still empty.
    QString message;  // empty: none
  } const cases[] = {
      {"fractions of seconds and milliseconds", "1", "2.5", "3", 10, 3600000000u, 1002503, {}},
      {"empty edits count nothing", "", "", "250", 10, 1000000, 250, {}},
      {"a millisecond fraction to the microsecond", "0", "1.001", "0", 10, 1000000, 1001, {}},
      {"not a number", "nan", "0", "0", 10, 1000000, 0, invalid},
      {"infinity", "0", "inf", "0", 10, 1000000, 0, invalid},
      {"an exponent", "1e99", "0", "0", 10, 1000000, 0, invalid},
      {"letters after digits", "0", "0", "12a", 10, 1000000, 0, invalid},
      {"microseconds are whole", "0", "0", "2.5", 10, 1000000, 0, invalid},
      {"out of range with an empty edit", "9", "", "0", 10, 1000000, 0, {}},
      {"negative with an empty edit", "-1", "", "", 10, 1000000, 0, {}},
      {"unknown range: 32 bits", "4000", "0", "0", 0, 0, 4000000000u, {}},
      {"unknown range: beyond 32 bits", "5000", "0", "0", 0, 0, 0, invalid},
      {"unknown range: negative", "-1", "0", "0", 0, 0, 0, invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sink for each row, so that the message count below covers this row alone.
    RecordingMessageSink sink;
    Edits e;
    e.Type(c.s, c.ms, c.us);
    EXPECT_EQ(ReadTriggerTime(e.Fields(), c.min, c.max, nullptr), c.want);
    // Accepted times and silent refusals take the same branch: neither may show a message. The
    // value compared above tells the two apart.
    if (c.message.isEmpty()) {
      EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(u'|').toStdString();
    } else {
      ASSERT_EQ(sink.texts.size(), 1);
      EXPECT_EQ(sink.texts[0], c.message);
      EXPECT_EQ(sink.icons[0], MessageIcon::Information);
    }
  }
}

// With limits of 100 us and 2 s and no empty edit, the user is asked. 3 s lies above the range, so
// OK writes 2/0/0; -1 s and 50 us lie below it, so OK writes 0/0/100; Cancel leaves the typed text
// as it was.
TEST(TriggerTime, AFilledTimeOutOfRangeAsksAndOkPutsTheNearerLimitIntoTheEdits) {
  const QString question =
      xlate_qformat("ids_exptimeoutofrange", FormatExposureTime(100), FormatExposureTime(2000000));
  struct Case {
    const char *s, *ms, *us;
    bool ok;
    std::vector<QString> after;
  } const cases[] = {
      {"3", "0", "0", true, {"2", "0", "0"}},
      {"-1", "0", "0", true, {"0", "0", "100"}},
      {"0", "0", "50", true, {"0", "0", "100"}},
      {"3", "0", "0", false, {"3", "0", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.s) + " " + c.us + (c.ok ? " OK" : " Cancel"));
    RecordingMessageSink sink;
    sink.answerOk = c.ok;
    Edits e;
    e.Type(c.s, c.ms, c.us);
    // OK changes the edits but the call still returns 0, so the corrected time counts only when
    // the edits are read again.
    EXPECT_EQ(ReadTriggerTime(e.Fields(), 100, 2000000, nullptr), 0u) << "refused either way";
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_EQ(sink.texts[0], question);
    EXPECT_EQ(e.Texts(), c.after);
  }
}

// ---- The dialog on simulated cameras ----------------------------------------------------

// A live window that records what the trigger group asks of it.
class TriggerLive : public FakeLive {
 public:
  // The log is taken by reference and written to by each override, so it must live longer than
  // this object.
  explicit TriggerLive(Log& log) : FakeLive(log), log_(log) {}
  void OpenTriggerSheet() override { log_.Add("trigger sheet"); }
  void UpdateStatusText() override { log_.Add("status"); }
  // Both numbers go into one log line, length first, so a countdown can be compared as a plain
  // string.
  void StartExposureCountdown(uint32_t length, uint32_t mode) override {
    log_.Add("countdown " + std::to_string(length) + " " + std::to_string(mode));
  }
  TriggerSequence GetTriggerSequence() const override { return sequence; }
  // Tests change this after the camera is attached; the dialog gets the new value the next time it
  // asks for the sequence. Kind 0 means that no sequence is set.
  TriggerSequence sequence;

 private:
  Log& log_;
};

class TriggerGroup : public ::testing::Test {
 protected:
  // Starts the engine and wires the pane's setup to members of the fixture. The setup keeps
  // pointers to them and lambdas that capture this, so no pane may outlive the fixture.
  void SetUp() override {
    ids_ = testing::StartEngine(sink_, OSTREL_LIBRARY);
    testing::RegisterStandIns(registry_);
    RegisterTriggerDialogs(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    // Messages for the live window are recorded instead of delivered, so a test sees what was
    // asked for while nothing acts on it.
    setup_.postToLiveWindow = [this](int m, uint64_t w, int64_t l) { posted_.push_back({m, w, l}); };
    setup_.frameCommand = [this](int command) { commands_.push_back(command); };
    setup_.liveFrame = [this]() -> LiveFrameOps* { return &live_; };
    // Returns the member as it stands at the time of the call, so a test can change liveSizes_
    // after attaching and the pane sees the new sizes.
    setup_.liveSizes = [this] { return liveSizes_; };
    // The trigger state is shared by the whole process and not owned by the pane, so values from
    // an earlier test would otherwise still be there.
    ResetTriggerState();
  }
  void TearDown() override {
    // The order matters: the pane and its dialogs use the camera, and the camera belongs to the
    // engine, so they go in that sequence. The trigger state is reset last, which also removes
    // anything written to it on the way down.
    pane_.reset();
    camera_.Close();
    vgrab_fini();
    ResetTriggerState();
  }
  static void ResetTriggerState() {
    TriggerState& ts = TheTriggerState();
    ts.mode = 0;
    ts.run = 0;
    ts.mixOn = false;
    ts.mixSupported = false;
  }
  // Attaches the first camera `wanted` accepts, in panel variant `variant`.
  bool Attach(int variant, const std::function<bool(const ModelInfo&)>& wanted) {
    // A camera whose model cannot be queried is turned down before the caller's predicate runs, so
    // the predicates can take a reference.
    if (!camera_.Open(ids_, [&](IcamCameraCalls& c) {
          const ModelInfo* m = c.query_Model();
          return m != nullptr && wanted(*m);
        }))
      return false;
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    IcamCameraCalls& c = *camera_.calls;
    const CCameraPane::AttachInput in{uint64_t(reinterpret_cast<uintptr_t>(camera_.handle.get())), camera_.object,
                                      kOstrelCamera, 0, c.query_Model()};
    const OstrelAnswers answers = GatherOstrelAnswers(c, false);
    pane_->AttachCamera(in, [&answers, variant](CameraPaneState& s) {
      // The variant is set after the probe's answers are applied, so the panel the test asked for
      // stands whatever the probe put there.
      ApplyOstrelProbe(answers, s);
      s.panelVariant = variant;
    });
    // The cast gives null when the variant's capture group is some other class. Returning false
    // lets the caller's ASSERT_TRUE stop the test before W, Combo or Edit dereference dlg_.
    dlg_ = dynamic_cast<CCameraTriggerDlg*>(pane_->Dialog(CaptureGroupClass(variant)));
    if (dlg_ == nullptr || !dlg_->HasWindow()) return false;
    return true;
  }
  static bool Triggerable(const ModelInfo& m) { return (m.flag & (kModelSoftwareTrigger | kModelExternalTrigger)) != 0; }
  // The I/O lines matter because only with them does the source list offer external inputs beside
  // the software entry, and the chosen source then decides the trigger mode.
  static bool ExternalWithIo(const ModelInfo& m) { return (m.flag & kModelExternalTrigger) && m.ioctrol != 0; }
  // Gives null for a control that the variant's template does not hold, which the layout test
  // relies on to prove that a control is absent.
  QWidget* W(int id) const { return TemplateControlOf(*dlg_, id); }
  QComboBox* Combo(int id) const { return Control<QComboBox>(*dlg_, id); }
  QLineEdit* Edit(int id) const { return Control<QLineEdit>(*dlg_, id); }
  IcamCameraCalls& Camera() { return *camera_.calls; }
  int32_t Option(uint32_t option) {
    // Starts at -1 so that a failed read does not look like a valid option value of 0.
    int32_t v = -1;
    EXPECT_GE(Camera().get_Option(option, &v), 0);
    return v;
  }
  // Reads the exposure the camera holds for a mode: 0 is the video exposure and 1 the trigger
  // exposure. The external mode, 2 in the trigger state, uses the time of mode 1 as well.
  int32_t ModeTime(int32_t mode) {
    int32_t t = -1;
    EXPECT_GE(Camera().get_ModeTime(mode, &t), 0);
    return t;
  }
  // Types `us` microseconds into the three time edits.
  void TypeTime(uint32_t us) {
    // Splits the total so that each edit gets a whole number: 1,002,503 becomes 1, 2 and 503, and
    // 40,000 becomes 0, 40 and 0.
    Edit(tg::kSeconds)->setText(QString::number(us / 1'000'000));
    Edit(tg::kMilliseconds)->setText(QString::number(us % 1'000'000 / 1000));
    Edit(tg::kMicroseconds)->setText(QString::number(us % 1000));
  }
  void Press(QWidget* w, int key = Qt::Key_Return) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The key press is delivered at once, but on Enter the dialog posts a message to itself and
    // does the work when that arrives. Without running the event loop here the checks after Press
    // would see the state before it.
    QCoreApplication::processEvents();
  }
  struct Posted {
    int message;
    uint64_t wparam;
    int64_t lparam;
    // Lets whole vectors of posted messages be compared, so that one message too many fails as
    // well as a wrong one.
    bool operator==(const Posted&) const = default;
  };

  vgrab::testing::RecordingEventSink sink_;
  std::vector<std::string> ids_;
  testing::EngineOstrelCamera camera_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  // Owned by the pane and not by the fixture. It dangles after pane_.reset() until the next Attach
  // sets it again.
  CCameraTriggerDlg* dlg_ = nullptr;
  // Declared before live_, which takes a reference to it on construction; members are built in
  // this order and destroyed in reverse.
  Log liveLog_;
  TriggerLive live_{liveLog_};
  std::vector<Posted> posted_;
  std::vector<int> commands_;
  LiveStillVideoSizes liveSizes_;
};

// Compares the finished layout with the template's own coordinates in all three variants, so the
// expected move and height come from the template data and not from numbers written here.
TEST_F(TriggerGroup, TheTriggerBlockLiesOverTheVideoBlockAndTheDialogLosesTheDifference) {
  for (int variant : {8, 13, 15}) {
    SCOPED_TRACE(variant);
    ASSERT_TRUE(Attach(variant, Triggerable));
    const DialogTemplate* templ = dlg_->FindTemplate(variant == 8 ? kTemplateTriggerA
                                                     : variant == 13 ? kTemplateTriggerB
                                                                     : kTemplateTriggerC);
    ASSERT_NE(templ, nullptr);
    // Looks up where the template places a control, before the dialog has moved anything. An
    // unknown id gives an empty rectangle.
    auto designed = [&](int id) {
      for (const TemplateControl& c : templ->controls)
        if (c.id == id) return QRect(c.x, c.y, c.width, c.height);
      return QRect();
    };
    EXPECT_EQ(W(tg::kSourceLabel)->y(), W(tg::kAutoBox)->y()) << "Trigger Source: where Auto Exposure is";
    // The move is negative because the trigger block is designed below the video block and goes
    // up. A label designed at y 100 and a box at y 40, for example, would give 40 - 100 = -60.
    EXPECT_EQ(dlg_->BlockMove(), designed(tg::kAutoBox).top() - designed(tg::kSourceLabel).top());
    EXPECT_LT(dlg_->BlockMove(), 0);
    // The loss is the distance between the lowest controls of the two blocks. QRect::bottom() is
    // one less than y plus height, but that one cancels in the difference.
    EXPECT_EQ(dlg_->HeightLoss(), designed(tg::kMultiple).bottom() - designed(tg::kDefaults).bottom());
    EXPECT_EQ(dlg_->height(), templ->height - dlg_->HeightLoss());
    EXPECT_LE(W(tg::kMultiple)->geometry().bottom(), dlg_->height());
    EXPECT_EQ(dlg_->hasGain(), variant != 15);
    EXPECT_EQ(dlg_->hasStillList(), variant == 13);
    EXPECT_EQ(W(tg::kTriggerGain) != nullptr, variant != 15) << "no gain controls without gain";
    EXPECT_EQ(W(tg::kGainSlider) != nullptr, variant != 15);
    EXPECT_EQ(W(tg::kStill) != nullptr, variant == 13);
    // Video mode: the video block shows, the trigger block does not.
    EXPECT_FALSE(W(tg::kAutoBox)->isHidden());
    EXPECT_TRUE(W(tg::kSource)->isHidden());
    EXPECT_EQ(dlg_->GetTemplateName(), std::string("IDD_CAMERATRIGGER"));
    // The pane goes before its camera, as in TearDown, so that the next variant starts with a new
    // pane and a newly opened camera.
    pane_.reset();
    camera_.Close();
  }
}

// The list has six entries, 0 to 5, and the stored index is held within them: 9 becomes 5, -1
// becomes 0 and 2 stays.
TEST_F(TriggerGroup, TheSourceListOfACameraWithIoLinesKeepsTheSavedIndexWithinItsEntries) {
  struct Case {
    int saved;
    int want;
  } const cases[] = {{9, 5}, {-1, 0}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    // Written before attaching, because the list is filled and its entry selected while the camera
    // is being attached.
    profile_.WriteProfileInt("CameraTrigger", "IoSource", c.saved);
    ASSERT_TRUE(Attach(8, ExternalWithIo)) << "no model with external trigger and I/O lines";
    QComboBox* source = Combo(tg::kSource);
    ASSERT_EQ(source->count(), 6);
    EXPECT_EQ(source->itemText(5), xlate_qstring("ids_sw"));
    EXPECT_EQ(source->itemText(0), xlate_qstring("ids_ioctrlii"));
    EXPECT_EQ(source->currentIndex(), c.want);
    EXPECT_FALSE(source->isEnabled()) << "video mode";
    pane_.reset();
    camera_.Close();
  }
}

TEST_F(TriggerGroup, TriggerModeAndVideoModeWriteTheirTimesToTheCameraAndTheEngine) {
  ASSERT_TRUE(Attach(8, [](const ModelInfo& m) { return (m.flag & kModelSoftwareTrigger) != 0; }));
  // With I/O lines the selected source decides what the trigger radio switches to. Without this
  // choice the click could lead to the external mode 2, and the checks for mode 1 would fail.
  if (dlg_->HasIoLines()) Combo(tg::kSource)->setCurrentIndex(kIoSoftwareSource);
  const uint32_t lo = dlg_->expoMin(), hi = dlg_->expoMax();
  ASSERT_GT(hi, lo);
  // A time well inside the range, typed before the switch.
  const uint32_t want = std::clamp<uint32_t>(20000, lo, hi);
  Edit(tg::kSeconds)->setText("0");
  // The whole time goes into the milliseconds edit with seconds at 0, so 20,000 us is typed as 20
  // and 0. A value above 999 would still be read correctly, since the three edits are simply added
  // up.
  Edit(tg::kMilliseconds)->setText(QString::number(want / 1000));
  Edit(tg::kMicroseconds)->setText(QString::number(want % 1000));
  // Drops what attaching logged, so that the status line looked for at the end comes from the mode
  // switches.
  liveLog_.lines.clear();
  Control<QAbstractButton>(*dlg_, tg::kTriggerRadio)->click();
  EXPECT_EQ(TheTriggerState().Mode(), 1);
  EXPECT_EQ(TheTriggerState().Run(), 0);
  EXPECT_EQ(ModeTime(1), int32_t(want)) << "read back from the camera";
  EXPECT_EQ(dlg_->triggerExpoTime(), want);
  EXPECT_EQ(camera_.handle.get()->trigger_mode(), 1) << "the engine follows";
  EXPECT_EQ(camera_.handle.get()->trigger_run(), 0);
  EXPECT_EQ(Option(kOptionTrigger), 1) << "the trigger option follows the mode";
  EXPECT_TRUE(W(tg::kSingle)->isEnabled());
  EXPECT_FALSE(W(tg::kSource)->isHidden());
  EXPECT_TRUE(W(tg::kAutoBox)->isHidden());
  EXPECT_FALSE(W(tg::kAutoBox)->isEnabled());
  EXPECT_TRUE(W(tg::kSeconds)->isEnabled());

  Control<QAbstractButton>(*dlg_, tg::kVideoRadio)->click();
  EXPECT_EQ(TheTriggerState().Mode(), 0);
  // Going back to video mode must put the video exposure into mode 0; the trigger time sent before
  // belongs to mode 1 and may not end up here.
  EXPECT_EQ(ModeTime(0), int32_t(dlg_->videoExpoTime()));
  EXPECT_EQ(camera_.handle.get()->trigger_mode(), 0);
  EXPECT_TRUE(W(tg::kSource)->isHidden());
  EXPECT_FALSE(W(tg::kAutoBox)->isHidden());
  EXPECT_FALSE(W(tg::kSeconds)->isEnabled());
  EXPECT_FALSE(W(tg::kSingle)->isEnabled());
  // Searches the log instead of comparing all of it, because the switches may log other calls too
  // and their order does not matter here.
  EXPECT_NE(std::find(liveLog_.lines.begin(), liveLog_.lines.end(), "status"), liveLog_.lines.end());
}

TEST_F(TriggerGroup, InTheHiddenModeEveryModeChangeIsStored) {
  // Must be set before Attach, which builds the pane from setup_.
  setup_.hiddenMode = true;
  ASSERT_TRUE(Attach(8, [](const ModelInfo& m) { return (m.flag & kModelSoftwareTrigger) != 0; }));
  if (dlg_->HasIoLines()) Combo(tg::kSource)->setCurrentIndex(kIoSoftwareSource);
  Control<QAbstractButton>(*dlg_, tg::kTriggerRadio)->click();
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "Trigger", -1), 1);
  Control<QAbstractButton>(*dlg_, tg::kVideoRadio)->click();
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "Trigger", -1), 0);
}

TEST_F(TriggerGroup, OutsideTheHiddenModeTheModeIsNotStored) {
  ASSERT_TRUE(Attach(8, [](const ModelInfo& m) { return (m.flag & kModelSoftwareTrigger) != 0; }));
  Control<QAbstractButton>(*dlg_, tg::kTriggerRadio)->click();
  // The default of -1 tells a missing entry from a stored 0, which would mean that video mode had
  // been saved.
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "Trigger", -1), -1);
}

TEST_F(TriggerGroup, EnterPostsOnlyFromTheCountGainAndTimeEditsAndNeverPressesADefaultButton) {
  RecordingMessageSink messages;
  ASSERT_TRUE(Attach(8, ExternalWithIo));
  // Entry 0 is an external input, so the trigger radio leads to mode 2, where a count that is
  // entered gets stored.
  Combo(tg::kSource)->setCurrentIndex(0);
  Control<QAbstractButton>(*dlg_, tg::kTriggerRadio)->click();
  ASSERT_EQ(TheTriggerState().Mode(), 2);
  const bool singleShot = (Camera().query_Model()->flag & kModelSingleShotTrigger) != 0;
  // A count of 7 is typed only on models without the single-shot flag; the others get 1.
  const QString count = singleShot ? QStringLiteral("1") : QStringLiteral("7");
  Edit(tg::kCount)->setText(count);
  // Taken after the mode switch, which already stores a count of its own. The check is therefore
  // that Enter elsewhere leaves the value alone, not that there is none.
  const int before = profile_.GetProfileInt("CameraTrigger", "SeqNum", -1);
  Press(W(tg::kAutoBox));
  Press(Combo(tg::kResolution));
  Press(Combo(tg::kFormat));
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "SeqNum", -1), before) << "Enter elsewhere does nothing";
  // Enter on a control without a handler of its own must not press a button such as Snap or
  // Record, which would show up here as a command.
  EXPECT_TRUE(commands_.empty());
  Press(Edit(tg::kCount));
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "SeqNum", -1), count.toInt()) << "Enter in the count commits it";
  Edit(tg::kCount)->setText("0");
  // Key_Enter is the key of the numeric pad, while Press sends Key_Return by default; both have to
  // commit the edit. The 0 typed here is below the lowest count of 1, so it is refused with the
  // limits and the stored count stays.
  Press(Edit(tg::kCount), Qt::Key_Enter);
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "SeqNum", -1), count.toInt()) << "a refused count is not kept";
  ASSERT_FALSE(messages.texts.isEmpty());
  EXPECT_EQ(messages.texts.back(), xlate_qformat("ids_intminmax", 1, 65534));
}

// Three conditions are tried in turn: video mode, trigger mode with a run, trigger mode without
// one. Only the last may open the sheet.
TEST_F(TriggerGroup, OptionsOpensTheLiveSheetOnlyInTriggerModeWhileNoSoftwareRunIsActive) {
  ASSERT_TRUE(Attach(8, [](const ModelInfo& m) { return (m.flag & kModelSoftwareTrigger) != 0; }));
  if (dlg_->HasIoLines()) Combo(tg::kSource)->setCurrentIndex(kIoSoftwareSource);
  liveLog_.lines.clear();
  dlg_->OpenTriggerOptions();
  EXPECT_TRUE(liveLog_.lines.empty()) << "video mode";
  Control<QAbstractButton>(*dlg_, tg::kTriggerRadio)->click();
  liveLog_.lines.clear();
  // The run is written straight into the shared state, so no frames are involved; the dialog looks
  // at the state each time the options are asked for.
  TheTriggerState().run = 1;
  dlg_->OpenTriggerOptions();
  EXPECT_TRUE(liveLog_.lines.empty()) << "a Single run is active";
  TheTriggerState().run = 0;
  dlg_->OpenTriggerOptions();
  EXPECT_EQ(liveLog_.lines, (std::vector<std::string>{"trigger sheet"}));
}

TEST_F(TriggerGroup, TheSequencePagesStepsReachTheCountAndTheMultipleText) {
  ASSERT_TRUE(Attach(8, [](const ModelInfo& m) { return (m.flag & kModelSoftwareTrigger) != 0; }));
  if (dlg_->HasIoLines()) Combo(tg::kSource)->setCurrentIndex(kIoSoftwareSource);
  // Kept before anything changes, because the button must get this same text back once the
  // sequence is gone.
  const QString multiple = Control<QAbstractButton>(*dlg_, tg::kMultiple)->text();
  Control<QAbstractButton>(*dlg_, tg::kTriggerRadio)->click();
  // Set before the steps are announced: the dialog takes the count only if the live window reports
  // a sequence at that moment.
  live_.sequence.kind = 1;
  pane_->UpdateSequenceCount(3);
  EXPECT_EQ(Edit(tg::kCount)->text(), QStringLiteral("3"));
  EXPECT_EQ(Control<QAbstractButton>(*dlg_, tg::kMultiple)->text(), xlate_qstring("ids_squ"));
  live_.sequence.kind = 0;
  dlg_->SetSequenceSteps(7);
  EXPECT_EQ(Edit(tg::kCount)->text(), QStringLiteral("3")) << "no sequence: the count stays";
  EXPECT_EQ(Control<QAbstractButton>(*dlg_, tg::kMultiple)->text(), multiple);
}

// Attaches a camera, dirties the trigger state, then attaches again with an empty input, which
// stands for no camera. The variant is still given, so the panel exists and its controls can be
// checked.
TEST_F(TriggerGroup, WithoutACameraEveryControlIsDisabledAndTheTriggerStateIsIdle) {
  ASSERT_TRUE(Attach(8, Triggerable));
  // Values that differ from idle are put in by hand; without them the checks for 0 and false at
  // the end would pass even if the dialog reset nothing.
  TheTriggerState().mode = 1;
  TheTriggerState().run = 4;
  TheTriggerState().mixOn = true;
  pane_->AttachCamera(CCameraPane::AttachInput{}, [](CameraPaneState& s) { s.panelVariant = 8; });
  auto* dlg = dynamic_cast<CCameraTriggerDlg*>(pane_->Dialog("CCameraTriggerDlgA"));
  ASSERT_TRUE(dlg != nullptr && dlg->HasWindow());
  // The second attach may have replaced the dialog, so the helpers must look at the one just
  // fetched and not at the old pointer.
  dlg_ = dlg;
  for (int id : {tg::kAutoBox, tg::kAeOptions, tg::kDefaults, tg::kTargetSlider, tg::kExpoSlider, tg::kExpoButton, tg::kSnap, tg::kRecord, tg::kVideoRadio,
                 tg::kTriggerRadio, tg::kSingle, tg::kLoop, tg::kMultiple, tg::kCount, tg::kTriggerOptions, tg::kSeconds, tg::kMilliseconds,
                 tg::kMicroseconds, tg::kGainSlider, tg::kGainButton, tg::kTriggerGain, tg::kResolution, tg::kFormat, tg::kSource})
    EXPECT_FALSE(W(id)->isEnabled()) << id;
  EXPECT_EQ(TheTriggerState().Mode(), 0);
  EXPECT_EQ(TheTriggerState().Run(), 0);
  EXPECT_FALSE(TheTriggerState().MixOn());
  EXPECT_EQ(Combo(tg::kResolution)->count(), 0);
}

TEST_F(TriggerGroup, TheCaptureFormatAndResolutionReachThePaneAndTheLiveWindow) {
  ASSERT_TRUE(Attach(13, Triggerable));
  EXPECT_GE(Combo(tg::kFormat)->count(), 1);
  EXPECT_EQ(Combo(tg::kFormat)->itemText(0), QStringLiteral("RGB24"));
  const int raw = Combo(tg::kFormat)->findData(int(kCaptureFormatRaw));
  // findData gives -1 when the camera offers no raw format, and this part is then left out.
  if (raw >= 0) {
    Combo(tg::kFormat)->setCurrentIndex(raw);
    EXPECT_EQ(pane_->GetCaptureFormat(), 1);
    EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "eCapture", -1), 1);
    EXPECT_EQ(camera_.handle.get()->capture_format(), 1);
  }
  const uint32_t count = Camera().get_ResolutionNumber();
  ASSERT_EQ(uint32_t(Combo(tg::kResolution)->count()), count);
  EXPECT_EQ(Combo(tg::kStill)->count(), Combo(tg::kResolution)->count());
  if (count > 1) {
    uint32_t current = 0;
    ASSERT_GE(Camera().get_eSize(&current), 0);
    // An index other than the current one is needed, since a combo box signals nothing when the
    // same entry is chosen again. With only one resolution there is no other, hence the check on
    // count.
    const int other = current == 0 ? 1 : 0;
    posted_.clear();
    Combo(tg::kResolution)->setCurrentIndex(other);
    // Exactly one message goes to the live window, with the new index as its wparam. The dialog
    // asks for the change instead of setting the size on the camera itself.
    EXPECT_EQ(posted_, (std::vector<Posted>{{1153, uint64_t(other), 0}}));
    EXPECT_EQ(ModeTime(0), int32_t(dlg_->videoExpoTime())) << "the mode times go first";
  }
}

// Three things must hold together for a separate still: a variant with a still list, two differing
// sizes and video mode. Each is taken away once while the rest stays in place.
TEST_F(TriggerGroup, OnlyTheStillListsVariantSnapsAStillOfItsOwnSizeAndOnlyInVideoMode) {
  liveSizes_ = {1280, 960, 2560, 1920};
  ASSERT_TRUE(Attach(13, [](const ModelInfo& m) { return (m.flag & kModelSoftwareTrigger) != 0; }));
  EXPECT_TRUE(pane_->IsStillSnapNeeded());
  liveSizes_ = {1280, 960, 1280, 960};
  EXPECT_FALSE(pane_->IsStillSnapNeeded());
  liveSizes_ = {1280, 960, 2560, 1920};
  if (dlg_->HasIoLines()) Combo(tg::kSource)->setCurrentIndex(kIoSoftwareSource);
  Control<QAbstractButton>(*dlg_, tg::kTriggerRadio)->click();
  ASSERT_NE(TheTriggerState().Mode(), 0);
  EXPECT_FALSE(pane_->IsStillSnapNeeded()) << "trigger mode takes the frame";
  pane_.reset();
  camera_.Close();
  // The switch to trigger mode above changed state that outlives the pane, so it is cleared before
  // the second camera is attached.
  ResetTriggerState();
  ASSERT_TRUE(Attach(8, Triggerable));
  EXPECT_FALSE(pane_->IsStillSnapNeeded()) << "no still list";
}

// ---- The video-mode exposure block ------------------------------------------------------

bool SoftwareTrigger(const ModelInfo& m) { return (m.flag & kModelSoftwareTrigger) != 0; }

// Policy 2 leaves the exposure controls to the user, 0 the gain controls and 1 neither. The target
// slider works the other way round from them: enabled with automatic exposure, disabled without
// it.
TEST_F(TriggerGroup, WithAutomaticExposureThePolicyDecidesWhichManualControlsStayEnabled) {
  ASSERT_TRUE(Attach(8, SoftwareTrigger));
  struct Case {
    int32_t policy;
    bool exposure, gain;
  } const cases[] = {{2, true, false}, {0, false, true}, {1, false, false}};
  auto* box = Control<QAbstractButton>(*dlg_, tg::kAutoBox);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    ASSERT_GE(Camera().put_Option(kOptionAePolicy, c.policy), 0);
    box->setChecked(true);
    // setChecked emits no clicked signal, so the handler is called by hand to do what a user's
    // click would.
    dlg_->OnAutoExposure();
    int32_t on = 0;
    ASSERT_GE(Camera().get_AutoExpoEnable(&on), 0);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(W(tg::kExpoSlider)->isEnabled(), c.exposure);
    EXPECT_EQ(W(tg::kExpoButton)->isEnabled(), c.exposure);
    EXPECT_EQ(W(tg::kGainSlider)->isEnabled(), c.gain);
    EXPECT_EQ(W(tg::kGainButton)->isEnabled(), c.gain);
    EXPECT_TRUE(W(tg::kTargetSlider)->isEnabled());
  }
  box->setChecked(false);
  dlg_->OnAutoExposure();
  for (int id : {tg::kExpoSlider, tg::kExpoButton, tg::kGainSlider, tg::kGainButton}) EXPECT_TRUE(W(id)->isEnabled());
  EXPECT_FALSE(W(tg::kTargetSlider)->isEnabled());
}

// Two limits are kept apart here. With a longest exposure of 3,600 s the slider still stops at 5
// s, while the seconds spin goes up to 3,600.
TEST_F(TriggerGroup, TheSliderEndsAtFiveSecondsWhileTheSecondsSpinReachesTheLongestExposure) {
  ASSERT_TRUE(Attach(8, SoftwareTrigger));
  uint32_t lo = 0, hi = 0, def = 0;
  ASSERT_GE(Camera().get_ExpTimeRange(&lo, &hi, &def), 0);
  EXPECT_EQ(dlg_->expoSliderMax(), std::min<uint32_t>(hi, 5'000'000));
  const ExposureSliderRange range = ExposureSliderRangeOf(lo, dlg_->expoSliderMax());
  EXPECT_EQ(Control<QSlider>(*dlg_, tg::kExpoSlider)->maximum(), int(range.hi));
  EXPECT_EQ(Control<QSlider>(*dlg_, tg::kExpoSlider)->minimum(), int(range.lo));
  EXPECT_EQ(Control<CUpDownCtrl>(*dlg_, tg::kSecondsSpin)->Maximum(), int64_t(hi / 1'000'000));
  if (hi > 5'000'000) {
    EXPECT_EQ(range.hi, 5000u) << "a camera reaching beyond the slider";
  }
}

TEST_F(TriggerGroup, TheVideoExposureGoesToTheCameraAsTheExposureOfModeZero) {
  ASSERT_TRUE(Attach(8, SoftwareTrigger));
  auto* box = Control<QAbstractButton>(*dlg_, tg::kAutoBox);
  // Automatic exposure has to be off first, or the camera would control the exposure by itself and
  // the slider could be disabled.
  box->setChecked(false);
  dlg_->OnAutoExposure();
  QSlider* slider = Control<QSlider>(*dlg_, tg::kExpoSlider);
  const int position = (slider->minimum() + slider->maximum()) / 2;
  const uint32_t want = SliderPosToExposure(uint32_t(position), dlg_->expoMin(), dlg_->expoSliderMax());
  slider->setValue(position);
  EXPECT_EQ(dlg_->videoExpoTime(), want);
  EXPECT_EQ(ModeTime(0), int32_t(want)) << "read back from the camera";
  // The button shows the exposure the camera reports as real, which can differ from the one
  // requested, so the expected text is built from the camera's answer and not from want.
  EXPECT_EQ(Control<QAbstractButton>(*dlg_, tg::kExpoButton)->text(),
            FormatExposureTime([&] {
              uint32_t real = 0;
              EXPECT_GE(Camera().get_RealExpoTime(&real), 0);
              return real;
            }()));
}

TEST_F(TriggerGroup, DefaultsBringBackTheTargetTheExposureAndTheGainOfTheCamera) {
  ASSERT_TRUE(Attach(8, SoftwareTrigger));
  // Moves all three values away from their defaults directly on the camera, so that the button has
  // something to bring back.
  ASSERT_GE(Camera().put_AutoExpoTarget(60), 0);
  ASSERT_GE(Camera().put_ExpoTime(dlg_->expoMin() + 1000), 0);
  ASSERT_GE(Camera().put_ExpoAGain(dlg_->gainMax()), 0);
  Control<QAbstractButton>(*dlg_, tg::kDefaults)->click();
  uint16_t target = 0, gain = 0;
  uint32_t exposure = 0;
  ASSERT_GE(Camera().get_AutoExpoTarget(&target), 0);
  ASSERT_GE(Camera().get_ExpoTime(&exposure), 0);
  ASSERT_GE(Camera().get_ExpoAGain(&gain), 0);
  EXPECT_EQ(target, 120);
  EXPECT_EQ(exposure, dlg_->expoDefault());
  EXPECT_EQ(gain, dlg_->gainDefault());
  EXPECT_EQ(Control<QSlider>(*dlg_, tg::kTargetSlider)->value(), 120);
  EXPECT_EQ(Control<QLabel>(*dlg_, tg::kTargetValue)->text(), QStringLiteral("120"));
}

TEST_F(TriggerGroup, AChangedGainUnitRewritesTheGainText) {
  ASSERT_TRUE(Attach(8, SoftwareTrigger));
  uint16_t gain = 0;
  ASSERT_GE(Camera().get_ExpoAGain(&gain), 0);
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    profile_.WriteProfileInt("Settings", "GainShow", mode);
    // The gain itself does not change between the rounds; only the stored unit does, so the dialog
    // must read the profile again on each call instead of keeping an earlier unit.
    dlg_->ShowCurrentGain();
    EXPECT_EQ(Control<QAbstractButton>(*dlg_, tg::kGainButton)->text(), GainText(gain, dlg_->gainMin(), mode));
  }
}

// The dialog has to remember whether it was the one that switched automatic exposure off. The
// first half starts with it on and expects it back; the second starts with it off and expects it
// to stay off.
TEST_F(TriggerGroup, TheStitchingViewSwitchesAutomaticExposureOffAndBackUnlessTheUserHadItOff) {
  ASSERT_TRUE(Attach(8, SoftwareTrigger));
  auto* box = Control<QAbstractButton>(*dlg_, tg::kAutoBox);
  const auto cameraAuto = [this] {
    int32_t on = -1;
    EXPECT_GE(Camera().get_AutoExpoEnable(&on), 0);
    return on;
  };
  box->setChecked(true);
  dlg_->OnAutoExposure();
  pane_->SetActivityFlags(true, kActivityLiveStitching);
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(cameraAuto(), 0);
  pane_->SetActivityFlags(false, kActivityLiveStitching);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(cameraAuto(), 1);

  box->setChecked(false);
  dlg_->OnAutoExposure();
  pane_->SetActivityFlags(true, kActivityLiveStitching);
  pane_->SetActivityFlags(false, kActivityLiveStitching);
  EXPECT_FALSE(box->isChecked()) << "the user's choice stays";
  EXPECT_EQ(cameraAuto(), 0);
}

TEST_F(TriggerGroup, ExposureAndGainFromOutsideApplyOnlyInVideoModeWithoutAutomaticExposure) {
  ASSERT_TRUE(Attach(8, SoftwareTrigger));
  const uint32_t exposure = std::clamp<uint32_t>(30000, dlg_->expoMin(), dlg_->expoSliderMax());
  // Twice the lowest gain, capped at the highest, so the value lies in range. The 2u makes the
  // product unsigned int, so it cannot wrap at 16 bits before the cap applies.
  const auto gain = uint16_t(std::min<unsigned>(dlg_->gainMax(), dlg_->gainMin() * 2u));
  dlg_->ApplyExposureGain(exposure, gain, false);
  EXPECT_FALSE(Control<QAbstractButton>(*dlg_, tg::kAutoBox)->isChecked());
  EXPECT_EQ(ModeTime(0), int32_t(exposure));
  uint16_t g = 0;
  ASSERT_GE(Camera().get_ExpoAGain(&g), 0);
  EXPECT_EQ(g, gain);
  // With automatic exposure only the box follows.
  dlg_->ApplyExposureGain(exposure * 2, dlg_->gainMin(), true);
  EXPECT_TRUE(Control<QAbstractButton>(*dlg_, tg::kAutoBox)->isChecked());
  // The doubled exposure passed above must not arrive: the camera still holds the first one for
  // mode 0.
  EXPECT_EQ(ModeTime(0), int32_t(exposure));
}

// ---- Sources and the external mode ---------------------------------------------------

TEST_F(TriggerGroup, AnExternalSourceOfACameraWithIoLinesSetsTheExternalModeAndASoftwareOneTheSoftwareMode) {
  ASSERT_TRUE(Attach(8, ExternalWithIo));
  Combo(tg::kSource)->setCurrentIndex(0);  // the isolated input
  Control<QAbstractButton>(*dlg_, tg::kTriggerRadio)->click();
  EXPECT_EQ(TheTriggerState().Mode(), 2);
  EXPECT_EQ(camera_.handle.get()->trigger_mode(), 2);
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "IoSource", -1), 0);
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "SeqNum", -1), Edit(tg::kCount)->text().toInt())
      << "the external mode sends the count";
  EXPECT_EQ(TheTriggerState().Run(), 0) << "without starting a run";
  EXPECT_EQ(Option(kOptionTrigger), 2);
  EXPECT_FALSE(TheTriggerState().MixOn()) << "the camera mixes no software trigger in";
  // The advanced page's new mix switch, through the pane.
  TheTriggerState().mixSupported = true;
  TheTriggerState().mixOn = true;
  pane_->RefreshTriggerMix();
  // The option carries the mode and the mix in one number: 1 for software, 2 for external alone
  // and 3 for external with software triggers mixed in.
  EXPECT_EQ(Option(kOptionTrigger), 3) << "mixed triggers reach the camera";
  EXPECT_TRUE(W(tg::kSingle)->isEnabled()) << "a software run can start";
  TheTriggerState().mixSupported = false;

  // Calls the handler directly while trigger mode is on, so changing the source must switch from
  // external to software without another press of the radio.
  dlg_->OnSourceChanged(kIoSoftwareSource);
  EXPECT_EQ(TheTriggerState().Mode(), 1);
  EXPECT_EQ(camera_.handle.get()->trigger_mode(), 1);
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "IoSource", -1), kIoSoftwareSource);
  EXPECT_EQ(Option(kOptionTrigger), 1);
  EXPECT_TRUE(W(tg::kSingle)->isEnabled());
  EXPECT_TRUE(W(tg::kCount)->isEnabled());
}

TEST_F(TriggerGroup, InExternalModeTheStoredMixSwitchAppliesOnlyWhereTheCameraMixes) {
  struct Case {
    bool supported;
    int stored;  // -1 absent
    bool mixOn;
  } const cases[] = {{true, 1, true}, {true, 0, false}, {true, -1, false}, {false, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.supported) + " " + std::to_string(c.stored));
    // Assigned in place, so the pointer kept in setup_ stays valid while entries stored in the
    // previous round disappear.
    profile_ = MemoryProfileStore();
    if (c.stored >= 0) profile_.WriteProfileInt("Settings", "TriggerMix", c.stored);
    ASSERT_TRUE(Attach(8, ExternalWithIo));
    // Set after attaching and before the click, because the switch to external mode is what
    // combines it with the stored entry. The last row shows that a stored 1 has no effect without
    // support.
    TheTriggerState().mixSupported = c.supported;
    Combo(tg::kSource)->setCurrentIndex(1);
    Control<QAbstractButton>(*dlg_, tg::kTriggerRadio)->click();
    ASSERT_EQ(TheTriggerState().Mode(), 2);
    EXPECT_EQ(TheTriggerState().MixOn(), c.mixOn);
    Control<QAbstractButton>(*dlg_, tg::kVideoRadio)->click();
    EXPECT_FALSE(TheTriggerState().MixOn()) << "video mode";
    pane_.reset();
    camera_.Close();
    ResetTriggerState();
  }
}

TEST_F(TriggerGroup, EnterInATimeEditInExternalModeSendsTheTimeAndShowsTheCamerasOwn) {
  ASSERT_TRUE(Attach(8, ExternalWithIo));
  Combo(tg::kSource)->setCurrentIndex(0);
  Control<QAbstractButton>(*dlg_, tg::kTriggerRadio)->click();
  ASSERT_EQ(TheTriggerState().Mode(), 2);
  const uint32_t want = std::clamp<uint32_t>(40'000, dlg_->expoMin(), dlg_->expoMax());
  TypeTime(want);
  // Enter in any one of the three edits sends the total of all of them, here 0 s, 40 ms and 0 us
  // when 40,000 lies in the camera's range.
  Press(Edit(tg::kMilliseconds));
  EXPECT_EQ(ModeTime(1), int32_t(want));
  EXPECT_EQ(dlg_->triggerExpoTime(), want);
  // A hardware sequence brings its own times: Enter sends nothing.
  live_.sequence.kind = 2;
  const uint32_t other = std::clamp<uint32_t>(60'000, dlg_->expoMin(), dlg_->expoMax());
  TypeTime(other);
  Press(Edit(tg::kMicroseconds));
  // The camera must still hold the first time although another one was typed and entered.
  EXPECT_EQ(ModeTime(1), int32_t(want));
}

// Trigger mode and a run are active when the live frame closes; both must end at 0, since the
// shared state would otherwise report a run with no window left to show it.
TEST_F(TriggerGroup, ClosingTheLiveFrameLeavesTheTriggerStateIdleAndTheModeTimesWithTheCamera) {
  ASSERT_TRUE(Attach(8, SoftwareTrigger));
  if (dlg_->HasIoLines()) Combo(tg::kSource)->setCurrentIndex(kIoSoftwareSource);
  Control<QAbstractButton>(*dlg_, tg::kTriggerRadio)->click();
  TheTriggerState().run = 2;
  pane_->SetActivityFlags(true, kActivityLiveFrameClosed);
  EXPECT_EQ(TheTriggerState().Mode(), 0);
  EXPECT_EQ(TheTriggerState().Run(), 0);
  EXPECT_EQ(ModeTime(0), int32_t(dlg_->videoExpoTime()));
}

// ---- Top controls ----------------------------------------------------------------------

TEST_F(TriggerGroup, SnapAndRecordGoToTheMainFrameAndRecordAsksOnceUntilTheRecordingChanges) {
  ASSERT_TRUE(Attach(8, SoftwareTrigger));
  Control<QAbstractButton>(*dlg_, tg::kSnap)->click();
  Control<QAbstractButton>(*dlg_, tg::kRecord)->click();
  Control<QAbstractButton>(*dlg_, tg::kRecord)->click();
  // Three clicks give two commands: the second press of Record is swallowed while the first
  // request is still pending, as another one could stop the recording that was just asked for.
  EXPECT_EQ(commands_, (std::vector<int>{30835, 30823}));
  EXPECT_EQ(ModeTime(0), int32_t(dlg_->videoExpoTime())) << "the mode times go first";
  const QString own = Control<QAbstractButton>(*dlg_, tg::kRecord)->text();
  pane_->SetActivityFlags(true, kActivityVideoRecording);
  EXPECT_FALSE(dlg_->RecordRequested());
  EXPECT_EQ(Control<QAbstractButton>(*dlg_, tg::kRecord)->text(), xlate_qstring("ids_stop")) << "a press stops it";
  Control<QAbstractButton>(*dlg_, tg::kRecord)->click();
  // Stopping uses the same command as starting, and it gets through because the start of the
  // recording cleared the pending request.
  EXPECT_EQ(commands_, (std::vector<int>{30835, 30823, 30823}));
  // In trigger mode Record is the triggered recording of the runs.
  pane_->SetActivityFlags(false, kActivityVideoRecording);
  EXPECT_EQ(Control<QAbstractButton>(*dlg_, tg::kRecord)->text(), own);
  if (dlg_->HasIoLines()) Combo(tg::kSource)->setCurrentIndex(kIoSoftwareSource);
  Control<QAbstractButton>(*dlg_, tg::kTriggerRadio)->click();
  dlg_->Record();
  EXPECT_EQ(commands_.size(), 3u) << "the triggered recording starts through the engine, not the main frame";
  // The stop is checked only if the engine took the run; if it did not start, no run is active and
  // a second press would not be a stop.
  if (TheTriggerState().Run() == 3) {
    dlg_->Record();
    EXPECT_EQ(TheTriggerState().Run(), 0) << "a second press stops it";
  }
}

TEST_F(TriggerGroup, ActivityDisablesTheListsAndTheModeRadios) {
  ASSERT_TRUE(Attach(8, SoftwareTrigger));
  struct Case {
    uint32_t bits;
    bool resolution, format, radios;
  } const cases[] = {
      {kActivityBatchRecording, false, false, false},
      {kActivityVideoRecording, false, true, false},
      {kActivityLiveStitching, false, true, false},
      {kActivityStillPending, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    pane_->SetActivityFlags(true, c.bits);
    // The list stays disabled when it has no entries, even if the activity would allow it, so the
    // count is part of the expectation.
    EXPECT_EQ(Combo(tg::kResolution)->isEnabled(), c.resolution && Combo(tg::kResolution)->count() > 0);
    EXPECT_EQ(Combo(tg::kFormat)->isEnabled(), c.format);
    EXPECT_EQ(W(tg::kVideoRadio)->isEnabled(), c.radios);
    EXPECT_EQ(W(tg::kTriggerRadio)->isEnabled(), c.radios);
    // Each bit is withdrawn before the next is set, so that every row shows the effect of one
    // activity alone, and the checks after it prove that the controls come back.
    pane_->SetActivityFlags(false, c.bits);
    EXPECT_TRUE(Combo(tg::kFormat)->isEnabled());
    EXPECT_TRUE(W(tg::kVideoRadio)->isEnabled());
  }
}

// The state is first moved away from the defaults in format, mode and run, and a single call must
// undo all of it in the dialog, the engine and the profile.
TEST_F(TriggerGroup, ThePresetDefaultsBringBackVideoModeRgb24AndTheCamerasSizes) {
  ASSERT_TRUE(Attach(13, SoftwareTrigger));
  if (dlg_->HasIoLines()) Combo(tg::kSource)->setCurrentIndex(kIoSoftwareSource);
  const int raw = Combo(tg::kFormat)->findData(int(kCaptureFormatRaw));
  if (raw >= 0) Combo(tg::kFormat)->setCurrentIndex(raw);
  Control<QAbstractButton>(*dlg_, tg::kTriggerRadio)->click();
  ASSERT_NE(TheTriggerState().Mode(), 0);
  TheTriggerState().run = 1;
  posted_.clear();
  dlg_->OnSettingsLoaded(true);
  EXPECT_EQ(TheTriggerState().Mode(), 0);
  EXPECT_EQ(TheTriggerState().Run(), 0);
  EXPECT_TRUE(Control<QAbstractButton>(*dlg_, tg::kVideoRadio)->isChecked());
  EXPECT_EQ(camera_.handle.get()->trigger_mode(), 0);
  EXPECT_EQ(pane_->GetCaptureFormat(), 0);
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "eCapture", -1), 0);
  uint32_t size = 0, still = 0;
  ASSERT_GE(Camera().get_eSize(&size), 0);
  EXPECT_EQ(Combo(tg::kResolution)->currentIndex(), int(size));
  // A camera may give no still size; the still list is then not compared.
  if (Camera().get_eStillSize(&still) >= 0) {
    EXPECT_EQ(Combo(tg::kStill)->currentIndex(), int(still));
  }
  // Selecting the camera's own size in the lists must not look like a choice by the user, which
  // would post a resolution change to the live window.
  EXPECT_TRUE(posted_.empty()) << "the camera's own sizes ask for no change";
  EXPECT_FALSE(W(tg::kAutoBox)->isHidden());
}

}  // namespace
}  // namespace kestrix::camera
