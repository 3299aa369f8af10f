// The trigger runs over a camera and a dialog that record what they are told: which
// trigger counts, exposure times and options reach the camera for each run, how
// frames and lost triggers move a run on, the sequence steps on the virtual clock,
// the watchdog's re-sent trigger, the refused counts and the enabling rules.
#include "trigger_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "camera_calls.h"
#include "camera_panes.h"
#include "profile_store.h"
#include "test_message_sink.h"
#include "win/clock.h"
#include "win/virtual_clock.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

// Writes every call the runs make into one ordered log.
class LogCamera : public CameraCalls {
 public:
  // The log is held by reference and shared with the engine and the dialog, so one list shows the
  // order of calls across all three. The referenced vector has to outlive this object.
  explicit LogCamera(std::vector<std::string>& log) : log_(log) {}
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override {
    return E_NOTIMPL;
  }
  int32_t SetName(const char*, const void*, uint32_t) override { return E_NOTIMPL; }
  int32_t PutRealTime(int32_t) override { return E_NOTIMPL; }
  int32_t Trigger(uint16_t count) override {
    log_.push_back("trigger " + std::to_string(count));
    return S_OK;
  }
  int32_t put_ModeTime(int32_t trigger, int32_t time) override {
    log_.push_back("modetime " + std::to_string(trigger) + " " + std::to_string(time));
    // The mask keeps the index inside the two-element array whatever trigger value comes in. Slot
    // 1 holds the time written for triggered exposures.
    times[trigger & 1] = time;
    return S_OK;
  }
  // Reports back the time last written for trigger 1, so this camera never rounds an exposure.
  // Before such a write it reports 0.
  int32_t get_RealExpoTime(uint32_t* us) override {
    *us = uint32_t(times[1]);
    return S_OK;
  }
  int32_t put_ExpoAGain(uint16_t gain) override {
    log_.push_back("gain " + std::to_string(gain));
    return S_OK;
  }
  int32_t put_Option(uint32_t option, int32_t value) override {
    log_.push_back("option " + std::to_string(option) + " " + std::to_string(value));
    // The map keeps the last value of each option for tests that ask about the end state, while
    // the log keeps the order and the repeats.
    options[option] = value;
    return S_OK;
  }
  int32_t IoControl(uint32_t line, uint32_t code, int32_t value, int32_t*) override {
    log_.push_back("io " + std::to_string(line) + " " + std::to_string(code) + " " + std::to_string(value));
    return S_OK;
  }
  int32_t query_Capability(const char* name, int32_t* value) override {
    const auto it = capabilities.find(name);
    // A capability that a test did not enter counts as not implemented and leaves the output
    // untouched. With an empty map the camera therefore has no loop support.
    if (it == capabilities.end()) return E_NOTIMPL;
    *value = it->second;
    return S_OK;
  }
  std::map<std::string, int32_t> capabilities;
  std::map<uint32_t, int32_t> options;
  int32_t times[2] = {};

 private:
  std::vector<std::string>& log_;
};

class LogEngine : public TriggerEngine {
 public:
  explicit LogEngine(std::vector<std::string>& log) : log_(log) {}
  bool Valid() const override { return true; }
  void PutTrigger(int32_t mode, int32_t run) override {
    log_.push_back("engine " + std::to_string(mode) + " " + std::to_string(run));
  }
  int32_t CaptureMicro(int32_t flags, int32_t* rename) override {
    // The rename flag goes in and comes out: the incoming value is logged before it is
    // overwritten, so a test can check both what the run passed and what it does with the answer.
    log_.push_back("capture micro " + std::to_string(flags) + " " + std::to_string(*rename));
    *rename = renameAfter;
    capturing = starts;
    // Zero means started and a negative value failed. The capturing flag follows the same switch,
    // so the result and Capturing() agree.
    return starts ? 0 : -1;
  }
  int32_t CaptureAstro(const std::string& path, int32_t t, int32_t f) override {
    log_.push_back("capture astro " + path + " " + std::to_string(t) + " " + std::to_string(f));
    capturing = starts;
    return starts ? 0 : -1;
  }
  bool Capturing() const override { return capturing; }
  void StopCapture() override {
    log_.push_back("stop capture");
    capturing = false;
  }
  bool starts = true;
  bool capturing = false;
  int32_t renameAfter = 0;

 private:
  std::vector<std::string>& log_;
};

// The dialog and the live frame: the inputs the test sets, the rest logged.
class LogHost : public TriggerRunHost {
 public:
  explicit LogHost(std::vector<std::string>& log) : log_(log) {}
  QWidget* Window() override { return nullptr; }
  // A time of 0 stands for an entry that was not accepted, and an empty gain below means the same
  // for the gain.
  uint32_t ReadTriggerTime() override { return time; }
  std::optional<uint16_t> ReadTriggerGain() override { return gain; }
  QString CountText() override { return count; }
  void SetCountText(const QString& text) override { count = text; }
  void FocusCount() override { log_.push_back("focus count"); }
  void ShowTriggerTime(uint32_t) override {}
  void OnGainSent() override {}
  void ShowRunButton(int id, RunButtonText text) override { buttons[id] = text; }
  void ApplyEnables(const TriggerBlockEnables& e) override {
    // Merges the listed controls into what is already known. A control missing from the list keeps
    // its earlier state, as the list means to change only what it names.
    for (const auto& [id, on] : e.controls) enabled[id] = on;
  }
  uint32_t Activity() const override { return activity; }
  // Changes just the given bit, so a test can preset unrelated bits and see that they survive a
  // run.
  void SetActivityFlag(uint32_t bit, bool on) override { activity = on ? activity | bit : activity & ~bit; }
  void AnnounceTriggerSettled() override {}
  bool ResolutionEntries() const override { return true; }
  bool StillEntries() const override { return true; }
  void SetTimer(int id, uint32_t ms) override {
    log_.push_back("timer " + std::to_string(id) + " " + std::to_string(ms));
    // The timer is only noted and nothing fires by itself. A test advances the clock and calls the
    // timer handler on its own.
    timers[id] = ms;
  }
  // Stopping a timer leaves no log line. Tests look for a missing entry in the timers map instead.
  void KillTimer(int id) override { timers.erase(id); }
  TriggerSequence Sequence() override { return sequence; }
  void SetFirstSequenceStep(uint32_t exposure, uint32_t g) override {
    // The comma joins both assignments into the one statement under the condition, so an empty
    // sequence is left alone.
    if (!sequence.steps.empty()) sequence.steps[0].exposure = exposure, sequence.steps[0].gain = g;
  }
  void UpdateStatusText() override {}
  void SetTriggerSeries(uint32_t target) override { log_.push_back("series " + std::to_string(target)); }
  void StartExposureCountdown(uint32_t length, uint32_t mode) override {
    log_.push_back("countdown " + std::to_string(length) + " " + std::to_string(mode));
  }
  void RestartTriggerCountdown() override { log_.push_back("countdown again"); }
  void RestartSequenceNumbering() override {}
  void ResetRecordingCounters() override {}
  bool Astronomy() const override { return astronomy; }
  int32_t RecordFlags() override { return 0; }
  std::optional<RecordName> AskRecordName() override { return recordName; }

  // These defaults turn up in the expected logs: 20'000 as "modetime 1 20000", the gain as "gain
  // 150", and the count "3" as "trigger 3" for a burst.
  uint32_t time = 20'000;
  std::optional<uint16_t> gain = uint16_t(150);
  QString count = QStringLiteral("3");
  TriggerSequence sequence;
  uint32_t activity = 0;
  bool astronomy = false;
  std::optional<RecordName> recordName;
  std::map<int, RunButtonText> buttons;
  std::map<int, bool> enabled;
  std::map<int, uint32_t> timers;

 private:
  std::vector<std::string>& log_;
};

constexpr uint64_t kSoftwareCamera = kSoftwareTriggerFlag;
constexpr uint64_t kSingleShotCamera = kSoftwareTriggerFlag | kSingleShotTriggerFlag;
constexpr uint64_t kMixCamera = kSoftwareTriggerFlag | kExternalTriggerFlag;

class Runs : public ::testing::Test {
 protected:
  void SetUp() override { Make(kSoftwareCamera, true, 1); }
  // A fresh run state machine on a camera with `flags`, in trigger `mode`.
  void Make(uint64_t flags, bool hasGain, uint8_t mode, bool retry = true) {
    // Only the state and the runs are new. The camera, engine, dialog, profile and log carry over
    // from before, so a test that calls this in a loop has to reset whatever its cases change
    // there.
    state_ = std::make_unique<TriggerState>();
    state_->mode.store(mode);
    runs_ = std::make_unique<TriggerRuns>(TriggerRuns::Setup{state_.get(), &host_, &profile_, hasGain, false, retry});
    runs_->Attach({&camera_, flags, 0}, &engine_);
    // Exposures are in microseconds, so this allows 0.1 ms to 60 s. Tests of refused times step
    // just outside these limits, and a longer exposure needs a wider range first.
    runs_->SetExposureRange(100, 60'000'000);
  }
  // The log since the last call.
  std::vector<std::string> Taken() { return std::exchange(log_, {}); }
  std::vector<std::string> Triggers() {
    // Taking the triggers empties the whole log, the other lines included. A later Taken() does
    // not see them, so a test that needs the full log must take it first and filter it itself.
    std::vector<std::string> t;
    for (const std::string& line : Taken())
      if (line.starts_with("trigger ")) t.push_back(line);
    return t;
  }
  int32_t Run() const { return state_->Run(); }
  void Frame(int n = 1) {
    // The argument true reports a frame that arrived. Tests pass false directly for a trigger that
    // failed.
    for (int i = 0; i < n; ++i) runs_->OnTriggeredFrame(true);
  }

  // Member order matters. The log is built before the three recorders that refer to it, and the
  // runs come last, so they are destroyed first, while the state, dialog and camera they point to
  // still exist.
  win::VirtualClockScope clock_;
  RecordingMessageSink messages_;
  std::vector<std::string> log_;
  LogCamera camera_{log_};
  LogEngine engine_{log_};
  LogHost host_{log_};
  MemoryProfileStore profile_;
  std::unique_ptr<TriggerState> state_;
  std::unique_ptr<TriggerRuns> runs_;
};

using Strings = std::vector<std::string>;

TEST_F(Runs, SingleSendsTheTimeGainAndOneTriggerAndTheNextFrameEndsIt) {
  host_.time = 1'500'000;
  runs_->OnSingle();
  EXPECT_EQ(Run(), kRunSingle);
  EXPECT_EQ(host_.buttons[kSingleButton], RunButtonText::kStop);
  // The countdown length is in tenths of a second: 1'500'000 µs / 100'000 = 15. The time and gain
  // have to reach the camera before the trigger that uses them.
  EXPECT_EQ(Taken(), (Strings{"engine 1 1", "gain 150", "modetime 1 1500000", "countdown 15 2", "trigger 1"}));
  // The clock is virtual and not advanced here, so the stored tick can be compared exactly. The
  // watchdog measures its timeout from this value.
  EXPECT_EQ(state_->lastTriggerTick.load(), win::TickCount());
  EXPECT_EQ(runs_->TriggerExpoTime(), 1'500'000u);
  Frame();
  EXPECT_EQ(Run(), kRunIdle);
  EXPECT_EQ(host_.buttons[kSingleButton], RunButtonText::kInitial);
  EXPECT_EQ(Triggers(), Strings{}) << "the frame of a single run triggers nothing more";
}

TEST_F(Runs, ARefusedTimeOrGainStartsNothing) {
  struct Case {
    const char* name;
    uint32_t time;
    std::optional<uint16_t> gain;
    bool hasGain;
  } const cases[] = {
      {"time not accepted", 0, uint16_t(100), true},
      {"below the range", 99, uint16_t(100), true},
      {"above the range", 60'000'001, uint16_t(100), true},
      {"gain not accepted", 20'000, std::nullopt, true},
  };
  for (const Case& c : cases) {
    Make(kSoftwareCamera, c.hasGain, 1);
    host_.time = c.time;
    host_.gain = c.gain;
    // Each of the four ways to start a run has to refuse the same inputs. The lambdas reach the
    // fixture's current runs object, so they act on the one just made for this case.
    const std::function<void()> starts[] = {[&] { runs_->OnSingle(); }, [&] { runs_->OnLoop(); },
                                            [&] { runs_->StartMultiple(true); }, [&] { runs_->OnRecord(); }};
    for (const auto& start : starts) {
      start();
      EXPECT_EQ(Run(), kRunIdle) << c.name;
      // The whole log is compared, not just the triggers. A refused input must not have set the
      // engine's mode, written a time or begun a capture, so the checks come before the first
      // call.
      EXPECT_EQ(Taken(), Strings{}) << c.name;
    }
  }
  // Without gain no gain is asked for or sent.
  Make(kSoftwareCamera, false, 1);
  // An empty gain would refuse the run on a camera with gain. Here the run goes ahead, which shows
  // that the dialog's gain is not consulted.
  host_.gain = std::nullopt;
  runs_->OnSingle();
  EXPECT_EQ(Taken(), (Strings{"engine 1 1", "modetime 1 20000", "countdown 0 2", "trigger 1"}));
}

TEST_F(Runs, LoopTriggersEndlesslyWhereTheCameraLoopsAndFrameByFrameElsewhere) {
  camera_.capabilities["islooptriggersupport"] = 1;
  runs_->OnLoop();
  // The count 65535 asks for endless triggering and 0 stops it. This is why a typed count may go
  // up to 65534 and no further.
  EXPECT_EQ(Triggers(), Strings{"trigger 65535"});
  Frame(3);
  EXPECT_EQ(Triggers(), Strings{}) << "the camera loops by itself";
  // Pressing the button of the active run again stops it, so this call is a stop and not a second
  // start.
  runs_->OnLoop();
  EXPECT_EQ(Run(), kRunIdle);
  EXPECT_EQ(Triggers(), Strings{"trigger 0"});

  camera_.capabilities.clear();
  runs_->OnLoop();
  EXPECT_EQ(Triggers(), Strings{"trigger 1"});
  Frame(3);
  // The start sent one trigger and each arriving frame sends the next, so three frames give three
  // more and one is always outstanding while the loop runs.
  EXPECT_EQ(Triggers(), (Strings{"trigger 1", "trigger 1", "trigger 1"}));
  EXPECT_EQ(Run(), kRunLoop);
}

TEST_F(Runs, WithACameraSequenceLoopLoopsButARecordingTriggersOnce) {
  camera_.capabilities["islooptriggersupport"] = 1;
  // Kind 2 is a sequence the camera steps through itself; kind 1 is timed by the program. Each
  // step lists exposure, gain and the interval waited before it.
  host_.sequence = {2, {{1000, 0, 0}, {2000, 0, 0}}};
  runs_->OnLoop();
  EXPECT_EQ(Triggers(), Strings{"trigger 65535"});
  // The loop has to end first, because starting a recording during another run does nothing.
  // Taking the log drops the "trigger 0" of this stop.
  runs_->OnLoop();
  Taken();
  runs_->OnRecord();
  EXPECT_EQ(Triggers(), Strings{"trigger 1"});
  EXPECT_EQ(Run(), kRunRecord);
}

TEST_F(Runs, RecordStartsARecordingThroughTheEngineAndTheActivityBitFollowsIt) {
  // The stored 1 is what the engine should be handed as the rename flag. The engine answers 0, so
  // the later profile check can tell a written-back value from the old one.
  profile_.WriteProfileInt("Record", "ShowRenameDlg", 1);
  engine_.renameAfter = 0;
  runs_->OnRecord();
  EXPECT_EQ(Run(), kRunRecord);
  EXPECT_EQ(host_.activity & 0x01, 0x01u);
  const Strings log = Taken();
  ASSERT_FALSE(log.empty());
  // The capture has to be running before the first trigger, or the first frame could arrive with
  // nothing to record it.
  EXPECT_EQ(log.front(), "capture micro 0 1");
  EXPECT_EQ(log.back(), "trigger 1") << "a camera without loop support is triggered frame by frame";
  // The fallback here is 1, so the check also fails if the entry were missing instead of
  // rewritten.
  EXPECT_EQ(profile_.GetProfileInt("Record", "ShowRenameDlg", 1), 0) << "the engine's new choice is kept";
  Frame();
  EXPECT_EQ(Triggers(), Strings{"trigger 1"});
  runs_->OnRecord();
  EXPECT_EQ(Run(), kRunIdle);
  EXPECT_EQ(host_.activity & 0x01, 0u);
  // Stopping goes the other way round: the camera's triggers end first, then the capture closes,
  // and last the countdown is cleared with zeros.
  EXPECT_EQ(Taken(), (Strings{"trigger 0", "stop capture", "countdown 0 0"}));
}

TEST_F(Runs, ARecordingThatDoesNotStartLeavesTheRunAndTheActivity) {
  engine_.starts = false;
  // Bit 0x20 is unrelated to recording. It is preset to show that a failed start neither sets the
  // recording bit nor disturbs the others.
  host_.activity = 0x20;
  runs_->OnRecord();
  EXPECT_EQ(Run(), kRunIdle);
  EXPECT_EQ(host_.activity, 0x20u);
  // This also empties the log of the failed capture attempt, so the next full-log check starts
  // clean.
  EXPECT_EQ(Triggers(), Strings{});
  // The astronomy edition asks for the record's name; cancelling starts nothing.
  engine_.starts = true;
  host_.astronomy = true;
  runs_->OnRecord();
  EXPECT_EQ(Run(), kRunIdle);
  EXPECT_EQ(Taken(), Strings{});
  host_.recordName = RecordName{"/tmp/m42.ser", 60, 100};
  runs_->OnRecord();
  EXPECT_EQ(Run(), kRunRecord);
  EXPECT_EQ(Taken().front(), "capture astro /tmp/m42.ser 60 100");
}

TEST_F(Runs, MultipleAsksForTheWholeBurstAndEndsAtItsCount) {
  host_.count = QStringLiteral("5");
  runs_->StartMultiple(true);
  EXPECT_EQ(Run(), kRunMultiple);
  EXPECT_EQ(host_.buttons[kMultipleButton], RunButtonText::kStop);
  // One trigger carries the whole count. The series length is announced before anything is set up,
  // and the trigger comes last, after the time, the gain and the countdowns.
  EXPECT_EQ(Taken(), (Strings{"series 5", "engine 1 4", "gain 150", "modetime 1 20000", "countdown 0 2",
                              "countdown 0 1", "trigger 5"}));
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "SeqNum", 0), 5);
  // Four of five frames keep the run alive, and the fifth ends it. The frames are counted although
  // none of them causes a trigger.
  Frame(4);
  EXPECT_EQ(Run(), kRunMultiple);
  EXPECT_EQ(runs_->FramesDone(), 4u);
  Frame();
  EXPECT_EQ(Run(), kRunIdle);
  EXPECT_EQ(host_.buttons[kMultipleButton], RunButtonText::kInitial);
  EXPECT_EQ(Triggers(), Strings{}) << "the burst was asked for at once";
}

TEST_F(Runs, MultipleOnASingleShotCameraTriggersFrameByFrame) {
  Make(kSingleShotCamera, true, 1);
  host_.count = QStringLiteral("3");
  runs_->StartMultiple(true);
  EXPECT_EQ(Triggers(), Strings{"trigger 1"});
  Frame(2);
  // Three frames need three triggers: one from the start and one after each of the first two
  // frames. The third frame completes the count and must not ask for a fourth.
  EXPECT_EQ(Triggers(), (Strings{"trigger 1", "trigger 1"}));
  Frame();
  EXPECT_EQ(Run(), kRunIdle);
  EXPECT_EQ(Triggers(), Strings{});
}

TEST_F(Runs, TheCountIsAWholeNumberFromOneTo65534) {
  // The rows sit on both edges of the range. 4294967296 is 2^32 and would become 0 if it wrapped
  // in 32 bits; it has to be reported as no valid integer, not as out of range.
  struct Case {
    const char* text;
    QString message;  // empty: accepted
  } const cases[] = {
      {"65534", {}},
      {"1", {}},
      {" 7 ", {}},
      {"0", xlate_qformat("ids_intminmax", 1, 65534)},
      {"65535", xlate_qformat("ids_intminmax", 1, 65534)},
      {"4294967296", xlate_qstring("ids_integerinvalid")},
      {"12a", xlate_qstring("ids_integerinvalid")},
      {"-3", xlate_qstring("ids_integerinvalid")},
      {"", xlate_qstring("ids_integerinvalid")},
  };
  for (const Case& c : cases) {
    Make(kSoftwareCamera, true, 1);
    // The message sink is shared by all cases, so its texts are cleared to let each case count its
    // own messages.
    messages_.texts.clear();
    host_.count = QString::fromLatin1(c.text);
    runs_->StartMultiple(true);
    const Strings log = Taken();
    if (c.message.isEmpty()) {
      EXPECT_EQ(Run(), kRunMultiple) << c.text;
      // The text is trimmed for the comparison, so " 7 " is expected to reach the camera as
      // "trigger 7".
      EXPECT_EQ(log.back(), "trigger " + QString::fromLatin1(c.text).trimmed().toStdString()) << c.text;
      EXPECT_TRUE(messages_.texts.isEmpty()) << c.text;
    } else {
      EXPECT_EQ(Run(), kRunIdle) << c.text;
      EXPECT_EQ(log, Strings{"focus count"}) << c.text << ": nothing reaches the camera";
      ASSERT_EQ(messages_.texts.size(), 1) << c.text;
      EXPECT_EQ(messages_.texts[0], c.message) << c.text;
      EXPECT_EQ(messages_.icons[0], MessageIcon::Information) << c.text;
    }
  }
  // An empty message marks an accepted count in the table above. Without loaded translations the
  // refused rows would look like accepted ones, so this makes that cause visible.
  EXPECT_FALSE(xlate_qformat("ids_intminmax", 1, 65534).isEmpty()) << "the English table is loaded";
}

TEST_F(Runs, InExternalModeASingleShotCameraRefusesABurstSilently) {
  Make(kMixCamera | kSingleShotTriggerFlag, true, 2);
  camera_.options.clear();
  // Refreshing the controls is enough to rewrite the count in the dialog; no button has to be
  // pressed.
  runs_->UpdateTriggerControls();
  EXPECT_EQ(host_.count, QStringLiteral("1")) << "the count is set to 1";
  EXPECT_FALSE(host_.enabled[1474]);
  EXPECT_FALSE(host_.enabled[1476]);
  Taken();
  host_.count = QStringLiteral("4");
  runs_->StartMultiple(false);
  EXPECT_TRUE(messages_.texts.isEmpty());
  EXPECT_EQ(Taken(), Strings{}) << "no count reaches the camera";
  // The default 0 comes back, so a refused count is not stored in the profile either.
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "SeqNum", 0), 0);
  // A count of 1 goes through: the camera's frames are counted without a run.
  host_.count = QStringLiteral("1");
  runs_->StartMultiple(false);
  EXPECT_EQ(Run(), kRunIdle);
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "SeqNum", 0), 1);
  EXPECT_EQ(Triggers(), Strings{}) << "external triggers come from the line";
}

TEST_F(Runs, InExternalModeTheCountGoesToTheCameraAndItsFramesAreCounted) {
  Make(kMixCamera, true, 2);
  runs_->Attach({&camera_, kMixCamera, 4}, &engine_);
  host_.count = QStringLiteral("3");
  runs_->StartMultiple(false);
  const Strings log = Taken();
  // In external mode the count goes out through IoControl with code 18 and the count as value, not
  // as the argument of a software trigger.
  EXPECT_NE(std::find(log.begin(), log.end(), "io 0 18 3"), log.end());
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("trigger"); }), 0);
  Frame(3);
  // The frames are counted although no run is active, so frame counting must not depend on the run
  // state here.
  EXPECT_EQ(runs_->FramesDone(), 3u);
  // Committing a typed count: in range it is kept and sent, else refused.
  host_.count = QStringLiteral("9");
  runs_->CommitFrameCount(true);
  EXPECT_EQ(runs_->FrameTarget(), 9u);
  EXPECT_EQ(Taken(), Strings{"io 0 18 9"});
  host_.count = QStringLiteral("0");
  runs_->CommitFrameCount(false);
  EXPECT_TRUE(messages_.texts.isEmpty()) << "silently";
  runs_->CommitFrameCount(true);
  EXPECT_EQ(messages_.texts.size(), 1);
  // The refused 0 leaves the last good target of 9 in place.
  EXPECT_EQ(runs_->FrameTarget(), 9u);
  host_.count.clear();
  runs_->CommitFrameCount(true);
  EXPECT_EQ(messages_.texts.size(), 1) << "an empty edit is ignored";
  // Three commits came after the last look at the log, yet there is one focus call. It belongs to
  // the refused 0 with a message; the silent refusal and the empty edit move no focus and send
  // nothing.
  EXPECT_EQ(Taken(), Strings{"focus count"});
}

// A run state of each kind as its button starts it.
void StartRun(TriggerRuns& runs, int32_t run) {
  switch (run) {
    case kRunSingle:
      runs.OnSingle();
      break;
    case kRunLoop:
      runs.OnLoop();
      break;
    case kRunRecord:
      runs.OnRecord();
      break;
    case kRunMultiple:
      runs.StartMultiple(true);
      break;
    // Idle lands here and starts nothing, which lets tables use it as a starting state. The
    // buttons toggle, so calling this for a run that is already active would stop it.
    default:
      break;
  }
}

TEST_F(Runs, TheRunStateTable) {
  struct Case {
    const char* name;
    int32_t from;
    std::function<void(TriggerRuns&)> event;
    int32_t to;
    Strings triggers;  // what reaches the camera by the event
  } const cases[] = {
      {"Single", kRunIdle, [](TriggerRuns& r) { r.OnSingle(); }, kRunSingle, {"trigger 1"}},
      {"Loop", kRunIdle, [](TriggerRuns& r) { r.OnLoop(); }, kRunLoop, {"trigger 1"}},
      {"Record", kRunIdle, [](TriggerRuns& r) { r.OnRecord(); }, kRunRecord, {"trigger 1"}},
      {"Multiple", kRunIdle, [](TriggerRuns& r) { r.StartMultiple(true); }, kRunMultiple, {"trigger 3"}},
      {"a frame ends a single run", kRunSingle, [](TriggerRuns& r) { r.OnTriggeredFrame(true); }, kRunIdle, {}},
      {"Single again", kRunSingle, [](TriggerRuns& r) { r.OnSingle(); }, kRunIdle, {"trigger 0"}},
      {"Loop again", kRunLoop, [](TriggerRuns& r) { r.OnLoop(); }, kRunIdle, {"trigger 0"}},
      {"Record again", kRunRecord, [](TriggerRuns& r) { r.OnRecord(); }, kRunIdle, {"trigger 0"}},
      {"the count reached", kRunMultiple,
       [](TriggerRuns& r) {
         // Three frames match the dialog's default count of "3", which no case in this table
         // changes.
         for (int i = 0; i < 3; ++i) r.OnTriggeredFrame(true);
       },
       kRunIdle, {}},
      {"Multiple again", kRunMultiple, [](TriggerRuns& r) { r.StartMultiple(true); }, kRunIdle, {"trigger 0"}},
      // Other buttons while a run is active do nothing (they are disabled).
      {"Single during Loop", kRunLoop, [](TriggerRuns& r) { r.OnSingle(); }, kRunLoop, {}},
      {"Loop during Multiple", kRunMultiple, [](TriggerRuns& r) { r.OnLoop(); }, kRunMultiple, {}},
  };
  for (const Case& c : cases) {
    Make(kSoftwareCamera, true, 1);
    StartRun(*runs_, c.from);
    ASSERT_EQ(Run(), c.from) << c.name;
    // Drops the calls made by the start, so the triggers compared below come from the event alone.
    Taken();
    c.event(*runs_);
    EXPECT_EQ(Run(), c.to) << c.name;
    EXPECT_EQ(Triggers(), c.triggers) << c.name;
  }
  // Every event outside the runs ends any run at once: video mode, a source change,
  // trigger mode chosen, the live size reported, the camera lost, preset defaults.
  for (int32_t from : {kRunSingle, kRunLoop, kRunRecord, kRunMultiple}) {
    Make(kSoftwareCamera, true, 1);
    // With a program-timed sequence a waiting step may have its timer running, and the multiple
    // button's resting text becomes the sequence one, so both show whether the reset is complete.
    host_.sequence = {1, {{1000, 0, 400}}};
    StartRun(*runs_, from);
    ASSERT_EQ(Run(), from);
    Taken();
    runs_->Reset();
    EXPECT_EQ(Run(), kRunIdle) << from;
    EXPECT_TRUE(host_.timers.empty()) << from << ": the sequence timer is stopped";
    EXPECT_EQ(host_.buttons[kSingleButton], RunButtonText::kInitial) << from;
    EXPECT_EQ(host_.buttons[kLoopButton], RunButtonText::kInitial) << from;
    EXPECT_EQ(host_.buttons[kMultipleButton], RunButtonText::kSequence) << from;
    // A reset sends no "trigger 0", unlike stopping a run by its button. It changes the program's
    // side and leaves the camera alone.
    EXPECT_EQ(Triggers(), Strings{}) << from;
    // Events that were already on their way when the run ended can still arrive. All three
    // handlers have to find the idle state and send nothing.
    runs_->OnTriggeredFrame(true);
    runs_->OnTriggeredFrame(false);
    runs_->OnWatchdogTimer();
    EXPECT_EQ(Triggers(), Strings{}) << from << ": a late frame or failure starts nothing";
  }
  // Without software trigger (external mode, no mixed triggers) no button runs.
  Make(kMixCamera, true, 2);
  // All four starts go to the same object without a reset between them. This works because each
  // has to be refused, leaving the next one an idle state.
  for (int32_t run : {kRunSingle, kRunLoop, kRunRecord, kRunMultiple}) StartRun(*runs_, run);
  EXPECT_EQ(Run(), kRunIdle);
  EXPECT_EQ(Triggers(), Strings{});
  // With mixed triggers on, software runs go in external mode too.
  state_->mixOn.store(true);
  runs_->OnSingle();
  EXPECT_EQ(Run(), kRunSingle);
}

TEST_F(Runs, ATimedSequenceTriggersItsStepsInTurnWaitingOnTheSequenceTimer) {
  // Intervals 0, 500, 0; step 2 takes step 1's exposure (4 s).
  host_.sequence = {1, {{0, 0, 0}, {4'000'000, 200, 500}, {0, 0, 0}}};
  // Five frames over three steps make the sequence wrap: 0, 1, 2, 0, 1.
  host_.count = QStringLiteral("5");
  host_.time = 30'000;
  runs_->StartMultiple(true);
  EXPECT_EQ(host_.sequence.steps[0].exposure, 30'000u) << "the first step takes the run's time";
  EXPECT_EQ(host_.sequence.steps[0].gain, 150u);
  std::vector<int> stepsTriggered;
  int step = 0;  // the step the next trigger belongs to
  auto frames = [&](const Strings& log) {
    for (const std::string& line : log) {
      if (line == "trigger 1") stepsTriggered.push_back(step);
    }
  };
  Strings log = Taken();
  // The step's own countdown, time and gain go out just before its trigger. 30'000 µs is under a
  // tenth of a second, so the countdown is 0.
  EXPECT_EQ(log, (Strings{"series 5", "engine 1 4", "countdown 0 2", "modetime 1 30000", "gain 150", "trigger 1"}));
  frames(log);
  const uint64_t startMs = win::TickCount64();
  uint64_t step1TriggeredAt = 0;
  for (int frame = 0; frame < 5; ++frame) {
    // Frame 0 ends step 0, so the trigger that follows belongs to step 1; after frame 2, (2 + 1) %
    // 3 brings it back to step 0.
    step = (frame + 1) % 3;
    runs_->OnTriggeredFrame(true);
    log = Taken();
    // A pending timer means the next step has an interval. Step 1 is the one that does, so no
    // trigger may be credited until the timer handler has run.
    if (host_.timers.count(kSequenceTimer) != 0) {
      EXPECT_EQ(step, 1);
      EXPECT_EQ(log, (Strings{"timer 2 500", "countdown 5 3"}));
      EXPECT_EQ(Triggers(), Strings{}) << "nothing before the interval passed";
      // The clock advances in nanoseconds, so this is the step's 500 ms.
      clock_->Advance(500'000'000);
      runs_->OnSequenceTimer();
      log = Taken();
      step1TriggeredAt = win::TickCount64();
      // Zeros clear the waiting countdown, then the exposure's countdown starts: 4'000'000 µs is
      // 40 tenths. The step's time and gain follow, and the trigger is last.
      EXPECT_EQ(log, (Strings{"countdown 0 0", "countdown 40 2", "modetime 1 4000000", "gain 200", "trigger 1"}));
    } else if (frame < 4 && step == 2) {
      // The fifth frame also gives step 2, since (4 + 1) % 3 = 2, but it completes the count and
      // nothing follows it. The frame limit in the condition leaves it out.
      EXPECT_EQ(log, (Strings{"countdown 40 2", "trigger 1"})) << "exposure 0: none written, step 1's countdown";
    }
    frames(log);
  }
  EXPECT_EQ(stepsTriggered, (std::vector<int>{0, 1, 2, 0, 1}));
  // The stored moment is that of step 1's second trigger. Two waits of 500 ms lie before it and
  // nothing else advances the clock, so the sum is exactly 1000.
  EXPECT_EQ(step1TriggeredAt - startMs, 1000u) << "step 1 twice, each after 500 ms";
  EXPECT_EQ(Run(), kRunIdle);
}

TEST_F(Runs, TheCameraSequencerGetsItsStepsAsOptions) {
  state_->sequencerSupported.store(true);
  camera_.capabilities["issupportgain"] = 1;
  host_.sequence = {2, {{1000, 100, 0}, {0, 300, 0}, {5000, 0, 0}}};
  runs_->ApplyTriggerOptions();
  // Option 52 carries the number of steps. 16777217 and 16777218 carry the exposures of steps 1
  // and 2, and 33554433 and 33554434 their gains. Zeros are filled in from earlier steps: step 1
  // gets exposure 1000 from step 0, and step 2 gets gain 300 from step 1. Step 0 has no option of
  // its own here.
  EXPECT_EQ(Taken(), (Strings{"option 11 1", "option 51 1", "option 52 3", "option 16777217 1000",
                              "option 33554433 300", "option 16777218 5000", "option 33554434 300"}));
  // Without gain the gains stay out; a program-timed sequence turns the sequencer off.
  camera_.capabilities.clear();
  runs_->ApplyTriggerOptions();
  EXPECT_EQ(Taken(), (Strings{"option 11 1", "option 51 1", "option 52 3", "option 16777217 1000",
                              "option 16777218 5000"}));
  // The steps stay in place and just the kind changes, so the sequencer has to be turned off with
  // option 51 even though steps exist.
  host_.sequence.kind = 1;
  runs_->ApplyTriggerOptions();
  EXPECT_EQ(Taken(), (Strings{"option 11 1", "option 51 0"}));
  // In video mode only option 11.
  state_->mode.store(0);
  runs_->ApplyTriggerOptions();
  EXPECT_EQ(Taken(), (Strings{"option 11 0"}));
}

TEST_F(Runs, ChangingTheMixedTriggersReachesTheButtonsAndInExternalModeTheCamera) {
  Make(kMixCamera, true, 2);
  state_->mixSupported.store(true);
  host_.sequence = {2, {{1000, 0, 0}}};
  state_->mixOn.store(true);
  runs_->OnTriggerMixChanged();
  EXPECT_TRUE(host_.enabled[kSingleButton]);
  EXPECT_TRUE(host_.enabled[kMultipleButton]);
  EXPECT_EQ(host_.buttons[kMultipleButton], RunButtonText::kSequence);
  // In external mode the option is 3 with mixed triggers on and 2 with them off. The map holds the
  // last value written, so each check sees the effect of the change just before it.
  EXPECT_EQ(camera_.options[kOptionTrigger], 3);
  state_->mixOn.store(false);
  runs_->OnTriggerMixChanged();
  EXPECT_FALSE(host_.enabled[kSingleButton]);
  EXPECT_EQ(camera_.options[kOptionTrigger], 2);
  // In software mode the camera's option stays as it is.
  Make(kMixCamera, true, 1);
  // Empties the log so that the check covers the change alone. No call of any kind may follow it,
  // not just no option.
  Taken();
  runs_->OnTriggerMixChanged();
  EXPECT_EQ(Taken(), Strings{});
}

TEST(TriggerOptions, Option11ByModeAndMixedTriggers) {
  // The value 3 needs external mode, support and the switch together. With the switch on but no
  // support the value stays 2, and modes 0 and 1 ignore both flags.
  struct Case {
    uint8_t mode;
    bool mixSupported, mixOn;
    int32_t value;
  } const cases[] = {
      {0, true, true, 0}, {1, true, true, 1}, {1, false, false, 1}, {2, true, true, 3},
      {2, true, false, 2}, {2, false, true, 2}, {2, false, false, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TriggerOptionValue(c.mode, c.mixSupported, c.mixOn), c.value)
        << int(c.mode) << c.mixSupported << c.mixOn;
}

TEST(TriggerOptions, AStepTakesTheLastNonZeroValuesBeforeIt) {
  // Traced for step 3: its own exposure 3000 counts, while its gain 0 falls back past step 2 to
  // the 200 of step 1. Step 0 has nothing before it, so its gain stays 0.
  const std::vector<SequencerStep> steps{{1000, 0, 0}, {0, 200, 0}, {0, 0, 0}, {3000, 0, 0}};
  struct Case {
    size_t step;
    StepValues v;
  } const cases[] = {{0, {1000, 0}}, {1, {1000, 200}}, {2, {1000, 200}}, {3, {3000, 200}}, {9, {3000, 200}}};
  for (const Case& c : cases) {
    const StepValues v = EffectiveStepValues(steps, c.step);
    EXPECT_EQ(v.exposure, c.v.exposure) << c.step;
    EXPECT_EQ(v.gain, c.v.gain) << c.step;
  }
  // An empty list must give zeros without reading any step. An index past the end, like 9 above,
  // gives the values of the last step.
  EXPECT_EQ(EffectiveStepValues({}, 0).exposure, 0u);
}

TEST_F(Runs, AFailedTriggerIsSentAgainWhereTheRunStillWaitsForIt) {
  struct Case {
    const char* name;
    uint64_t flags;
    bool retry;
    uint8_t mode;
    bool mix;
    int32_t run;
    int framesBefore;  // frames that arrived before the failure
    bool again;
  } const cases[] = {
      {"single", kSoftwareCamera, true, 1, false, kRunSingle, 0, true},
      // The start-up's switch: off with "TriggerRetry" 0 or in the hidden mode.
      {"switched off", kSoftwareCamera, false, 1, false, kRunSingle, 0, false},
      {"idle", kSoftwareCamera, true, 1, false, kRunIdle, 0, false},
      {"external without mix", kMixCamera, true, 2, false, kRunIdle, 0, false},
      {"external with mix", kMixCamera, true, 2, true, kRunSingle, 0, true},
      {"a camera without trigger flags", 0, true, 1, false, kRunSingle, 0, false},
      {"loop frame by frame", kSoftwareCamera, true, 1, false, kRunLoop, 0, true},
      {"multiple still waiting", kSoftwareCamera, true, 1, false, kRunMultiple, 2, true},
      {"recording frame by frame", kSoftwareCamera, true, 1, false, kRunRecord, 0, true},
  };
  for (const Case& c : cases) {
    // A camera without trigger flags could not start the run, so that case starts on a software
    // camera and is given its real flags further down.
    Make(c.flags == 0 ? kSoftwareCamera : c.flags, true, c.mode, c.retry);
    state_->mixOn.store(c.mix);
    StartRun(*runs_, c.run);
    ASSERT_EQ(Run(), c.run) << c.name;
    // Attaching again swaps the flags while the run goes on; the run must survive this, or the
    // cases that expect a repeat would send nothing.
    runs_->Attach({&camera_, c.flags, 0}, &engine_);
    Frame(c.framesBefore);
    Taken();
    // In the multiple case two of three frames have arrived, so one is still missing. The repeat
    // asks for a single trigger, not for the whole burst again.
    runs_->OnTriggeredFrame(false);
    EXPECT_EQ(Triggers(), c.again ? Strings{"trigger 1"} : Strings{}) << c.name;
  }
  // A looping camera runs on without a trigger per frame, and a multiple run whose
  // frames all came needs none.
  Make(kSoftwareCamera, true, 1);
  camera_.capabilities["islooptriggersupport"] = 1;
  runs_->OnLoop();
  Taken();
  runs_->OnTriggeredFrame(false);
  EXPECT_EQ(Triggers(), Strings{});
}

TEST_F(Runs, TheWatchdogSendsALostTriggerAgainOnceTheTimeoutPassed) {
  Make(kSingleShotCamera, true, 1);
  host_.time = 1000;  // 8001 ms with the default parameters
  runs_->OnSingle();
  ASSERT_EQ(runs_->WatchdogTimeoutMs(), 8001u);
  Taken();
  uint64_t sentAt = 0;
  for (uint32_t tick = 0; tick < 40 && sentAt == 0; ++tick) {
    // The period is in milliseconds and the clock takes nanoseconds, hence the factor of a
    // million.
    clock_->Advance(uint64_t(kWatchdogPeriodMs) * 1'000'000);
    runs_->OnWatchdogTimer();
    if (!Triggers().empty()) sentAt = (tick + 1) * kWatchdogPeriodMs;
  }
  EXPECT_EQ(sentAt, 8500u) << "the first timer tick more than 8001 ms after the trigger";
  // The repeat stores its own time as the last trigger. Without that the watchdog would send again
  // on every following tick.
  EXPECT_EQ(state_->lastTriggerTick.load(), win::TickCount());
  // The watchdog waits the whole timeout again before the next.
  clock_->Advance(8000'000'000);
  runs_->OnWatchdogTimer();
  EXPECT_EQ(Triggers(), Strings{});
  Frame();
  EXPECT_EQ(Run(), kRunIdle);
  clock_->Advance(60'000'000'000);
  runs_->OnWatchdogTimer();
  EXPECT_EQ(Triggers(), Strings{}) << "the run is over";
}

TEST_F(Runs, ALongExposureIsNotCutShortByTheWatchdog) {
  // 300 s: 310,000 ms; in 32 bits the stretched exposure wrapped to 308,000 ms and the
  // trigger went again while the camera still exposed.
  Make(kSingleShotCamera, true, 1);
  // The fixture's range ends at 60 s, so the 300 s exposure would be refused without this.
  runs_->SetExposureRange(100, 1'000'000'000);
  host_.time = 300'000'000;
  runs_->OnSingle();
  Taken();
  // 309.5 s lies beyond the wrapped value of 308 s and short of the correct 310 s, so a trigger at
  // this point would reveal the wrap.
  clock_->Advance(309'500'000'000ull);
  runs_->OnWatchdogTimer();
  clock_->Advance(500'000'000);
  runs_->OnWatchdogTimer();
  // Exactly 310 s have gone by at this point. The timeout has to be exceeded, not just reached, so
  // the trigger goes out on the next step at 310.5 s.
  EXPECT_EQ(Triggers(), Strings{}) << "310 s have not passed";
  clock_->Advance(500'000'000);
  runs_->OnWatchdogTimer();
  EXPECT_EQ(Triggers(), Strings{"trigger 1"});
}

TEST(TriggerWatchdog, TheTimeoutHoldsAcrossTheWrapOfTheMillisecondTick) {
  win::VirtualClock::Options options;
  // The start time is fixed when the clock is made, so this test builds its own objects instead of
  // using the fixture. 2^32 ms less 3 s makes the first tick 4294964296.
  options.start_steady_ns = (uint64_t(1) << 32) * 1'000'000 - 3'000'000'000ull;  // 3 s before the wrap
  win::VirtualClockScope clock(options);
  std::vector<std::string> log;
  LogCamera camera(log);
  LogEngine engine(log);
  LogHost host(log);
  host.time = 1000;
  TriggerState state;
  state.mode.store(1);
  TriggerRuns runs({&state, &host, nullptr, true, false, true});
  runs.Attach({&camera, kSingleShotCamera, 0}, &engine);
  runs.SetExposureRange(100, 1'000'000);
  runs.OnSingle();
  // Confirms that the trigger was sent shortly before the wrap; otherwise the test would pass
  // without crossing it.
  ASSERT_GT(state.lastTriggerTick.load(), 0xFFFFF000u);
  log.clear();
  // Sixteen ticks of 500 ms make 8000 ms, just under the timeout of 8001. The tick then reads
  // 5000, and the 32-bit unsigned difference 5000 - 4294964296 is still 8000.
  for (int tick = 0; tick < 16; ++tick) {
    clock->Advance(500'000'000);
    runs.OnWatchdogTimer();
  }
  EXPECT_TRUE(log.empty()) << "8000 ms after the trigger, the tick having wrapped";
  clock->Advance(500'000'000);
  runs.OnWatchdogTimer();
  // The seventeenth tick, at 8500 ms, repeats the trigger. The countdown restarts first, and the
  // time and gain are not written again.
  EXPECT_EQ(log, (Strings{"countdown again", "trigger 1"}));
}

TEST_F(Runs, TheWatchdogGuardsOnlySingleShotRunsWithoutSequenceInTheGroupsWithGain) {
  struct Case {
    const char* name;
    uint64_t flags;
    bool hasGain;
    int32_t run;
    int32_t sequenceKind;
    bool resent;
  } const cases[] = {
      {"single", kSingleShotCamera, true, kRunSingle, 0, true},
      {"multiple", kSingleShotCamera, true, kRunMultiple, 0, true},
      {"multiple with a sequence", kSingleShotCamera, true, kRunMultiple, 2, false},
      {"loop", kSingleShotCamera, true, kRunLoop, 0, false},
      {"a camera keeping its count", kSoftwareCamera, true, kRunSingle, 0, false},
      {"the group without gain", kSingleShotCamera, false, kRunSingle, 0, false},
  };
  for (const Case& c : cases) {
    Make(c.flags, c.hasGain, 1);
    // Kind 0 means no sequence even though a step is listed, so the kind decides and not the
    // number of steps.
    host_.sequence = {c.sequenceKind, {{1000, 0, 0}}};
    StartRun(*runs_, c.run);
    ASSERT_EQ(Run(), c.run) << c.name;
    Taken();
    // An hour is far beyond the timeout of these short exposures. Silence afterwards means that
    // the run is not guarded, not that the tick came too early.
    clock_->Advance(3600'000'000'000ull);
    runs_->OnWatchdogTimer();
    EXPECT_EQ(Triggers(), c.resent ? Strings{"trigger 1"} : Strings{}) << c.name;
  }
}

TEST(TriggerBlockEnables, TheRunButtonsFollowTheModeAndTheRun) {
  struct Case {
    const char* name;
    uint64_t flags;
    uint8_t mode;
    bool mix;
    int32_t run;
    // An empty value means that the control is not in the result at all, so the dialog leaves it
    // as it is; false would disable it.
    std::optional<bool> single, loop, multiple, record;
  } const cases[] = {
      {"video mode", kMixCamera, 0, false, kRunIdle, false, false, false, true},
      {"software, idle", kSoftwareCamera, 1, false, kRunIdle, true, true, true, true},
      {"software, single", kSoftwareCamera, 1, false, kRunSingle, true, false, false, false},
      {"software, loop", kSoftwareCamera, 1, false, kRunLoop, false, true, false, false},
      {"software, recording", kSoftwareCamera, 1, false, kRunRecord, false, false, false, true},
      {"software, multiple", kSoftwareCamera, 1, false, kRunMultiple, false, false, true, false},
      {"external", kMixCamera, 2, false, kRunIdle, false, false, false, false},
      {"external with mix", kMixCamera, 2, true, kRunIdle, true, true, true, true},
      {"no trigger flags", 0, 1, false, kRunIdle, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    TriggerBlockSituation s;
    s.flags = c.flags;
    s.mode = c.mode;
    s.mixOn = c.mix;
    s.run = c.run;
    // Recording needs an engine, so one is given here to let the record column depend on the mode
    // and the run alone.
    s.engine = true;
    const TriggerBlockEnables e = RunButtonEnables(s);
    // While a run is active its own button stays enabled, because pressing it again is how the run
    // is stopped. The other three are disabled.
    EXPECT_EQ(e.Of(kSingleButton), c.single) << c.name;
    EXPECT_EQ(e.Of(kLoopButton), c.loop) << c.name;
    EXPECT_EQ(e.Of(kMultipleButton), c.multiple) << c.name;
    EXPECT_EQ(e.Of(kRecordButton), c.record) << c.name;
  }
}

TEST(TriggerBlockEnables, RecordFollowsTheEngineAndTheActivity) {
  TriggerBlockSituation s;
  s.flags = kSoftwareCamera;
  s.mode = 1;
  s.run = kRunSingle;
  EXPECT_EQ(RecordButtonEnables(s).Of(kRecordButton), false) << "no engine";
  s.engine = true;
  EXPECT_EQ(RecordButtonEnables(s).Of(kRecordButton), false) << "another run";
  // The run is still a single one, which disabled the button a line earlier. The recording bit
  // takes precedence over that.
  s.activity = 0x01;
  EXPECT_EQ(RecordButtonEnables(s).Of(kRecordButton), true) << "recording: it can stop";
  for (uint32_t bit : {0x04u, 0x08u, 0x10u}) {
    s.activity = bit;
    // With an engine and no run the button would be enabled, so the activity bit alone has to turn
    // it off.
    s.run = kRunIdle;
    EXPECT_EQ(RecordButtonEnables(s).Of(kRecordButton), false) << bit;
  }
}

TEST(TriggerBlockEnables, TheInputsAreLockedWhileASoftwareRunIsActive) {
  TriggerBlockSituation s;
  s.flags = kMixCamera;
  s.mode = 1;
  s.hasGain = true;
  s.hasStillList = true;
  s.engine = true;
  s.resolutionEntries = true;
  s.stillEntries = true;
  // The same controls are checked idle and running, so the lock is shown to come from the run and
  // not from some other input.
  for (int32_t run : {kRunIdle, kRunSingle}) {
    s.run = run;
    const TriggerBlockEnables e = TriggerControlEnables(s);
    for (int id : {1434, 1431, 1480, 1436, 1435, 1154, 1474, 1476, 1478, 1433, 1430, 1147, 1047})
      EXPECT_EQ(e.Of(id), run == kRunIdle) << id << " in run " << run;
    EXPECT_EQ(e.Of(1496), true) << "the source of a camera with external trigger";
  }
  // External mode without mix: the inputs stay open, the count too unless single-shot.
  s.mode = 2;
  s.run = kRunIdle;
  TriggerBlockEnables e = TriggerControlEnables(s);
  for (int id : {1434, 1478, 1433, 1474, 1147}) EXPECT_EQ(e.Of(id), true) << id;
  EXPECT_FALSE(e.countToOne);
  s.flags |= kSingleShotTriggerFlag;
  // Single-shot cameras take one frame per trigger, so the count is locked and the result also
  // asks the dialog to show 1.
  e = TriggerControlEnables(s);
  EXPECT_EQ(e.Of(1474), false);
  EXPECT_TRUE(e.countToOne);
  // A camera with software trigger only: the source is the first entry, fixed.
  s.flags = kSoftwareCamera;
  s.mode = 1;
  e = TriggerControlEnables(s);
  EXPECT_EQ(e.Of(1496), false);
  EXPECT_TRUE(e.sourceToFirst);
  // Without gain the gain controls are left alone.
  s.hasGain = false;
  // The control is missing from the result, which is different from being disabled. Code that
  // applies the result must not treat the two alike.
  EXPECT_EQ(TriggerControlEnables(s).Of(1433), std::nullopt);
}

}  // namespace
}  // namespace kestrix::camera
