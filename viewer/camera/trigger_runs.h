// The runs of triggered frames that the capture-and-trigger group starts on an Ostrel
// camera: Single, Loop, Multiple (optionally stepping through the live frame's
// trigger sequence) and a recording fed by triggers; what each frame and each
// trigger failure does to a run; the watchdog that sends a lost software trigger
// again; the trigger options the camera gets; and the enabling rules of the trigger
// block. The group owns one TriggerRuns; the camera, the capture engine and
// everything of the dialog and the live frame come in through the interfaces below,
// so the state machine has no widget of its own.
//
// Threads: user-interface thread only (frames and camera events arrive as messages,
// the timers are the dialog's window timers).
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture/sequencer_presets.h"

class ProfileStore;
class QWidget;

namespace kestrix {
class CameraCalls;
struct TriggerState;
}  // namespace kestrix

namespace kestrix::camera {

class EngineCalls;

// Model flags of the trigger.
inline constexpr uint64_t kSoftwareTriggerFlag = 0x80000;
inline constexpr uint64_t kExternalTriggerFlag = 0x100000;
inline constexpr uint64_t kSingleShotTriggerFlag = 0x200000;  // one frame per trigger, no count
inline constexpr uint64_t kAnyTriggerFlag = kSoftwareTriggerFlag | kExternalTriggerFlag | kSingleShotTriggerFlag;

// Trigger counts the camera takes.
inline constexpr uint16_t kTriggerStop = 0;
inline constexpr uint16_t kTriggerEndless = 0xFFFF;

// Run states of TriggerState::run.
enum TriggerRun : int32_t { kRunIdle = 0, kRunSingle = 1, kRunLoop = 2, kRunRecord = 3, kRunMultiple = 4 };

// The Multiple count's limits.
inline constexpr uint32_t kMinFrameCount = 1;
inline constexpr uint32_t kMaxFrameCount = 65534;

// The camera options and I/O codes the runs write.
inline constexpr uint32_t kOptionTrigger = 11;
inline constexpr uint32_t kIoBurstCount = 18;

// Controls of the trigger block.
inline constexpr int kSingleButton = 1467;
inline constexpr int kLoopButton = 1468;
inline constexpr int kMultipleButton = 1471;
inline constexpr int kRecordButton = 1101;

// The sequence timer (one interval of a software-timed sequence); the watchdog is
// timer 1, every kWatchdogPeriodMs.
inline constexpr int kSequenceTimer = 2;
inline constexpr uint32_t kWatchdogPeriodMs = 500;

// The live frame's trigger sequence: 0 none, 1 timed by the program, 2 run by the
// camera's sequencer; its steps (exposure, gain, interval; 0 exposure or gain: as the
// step before).
struct TriggerSequence {
  int32_t kind = 0;
  std::vector<SequencerStep> steps;
  bool Timed() const { return kind == 1 && !steps.empty(); }
};

// A step's exposure and gain with the zeros resolved: the first non-zero value going
// back from the step towards the first (0 when there is none).
struct StepValues {
  uint32_t exposure = 0;
  uint32_t gain = 0;
};
StepValues EffectiveStepValues(const std::vector<SequencerStep>& steps, size_t step);

// The value of option 11 for a mode: 3 external with mixed triggers on, 2 external
// where the camera could mix them, else the mode itself.
int32_t TriggerOptionValue(uint8_t mode, bool mixSupported, bool mixOn);

// What a run button shows: its own text, the text of "ids_stop" while its run is
// active, the text of "ids_squ" (Multiple in trigger mode with a sequence).
enum class RunButtonText : uint8_t { kInitial, kStop, kSequence };

// The enabling rules of the trigger block: what the group's controls become. A
// control left out of the list keeps its state.
struct TriggerBlockSituation {
  uint64_t flags = 0;  // the model's
  uint8_t mode = 0;
  int32_t run = 0;
  bool mixOn = false;
  bool hasGain = false;
  bool hasStillList = false;
  bool engine = false;       // an engine handle exists
  uint32_t activity = 0;     // the pane's activity bits
  bool resolutionEntries = false;
  bool stillEntries = false;
};
struct TriggerBlockEnables {
  std::vector<std::pair<int, bool>> controls;  // control id, enabled
  bool countToOne = false;       // the count edit is set to 1
  bool sourceToFirst = false;    // the source combo selects its first entry
  std::optional<bool> Of(int id) const;
};
// Record (1101) alone.
TriggerBlockEnables RecordButtonEnables(const TriggerBlockSituation& s);
// Record and the three run buttons.
TriggerBlockEnables RunButtonEnables(const TriggerBlockSituation& s);
// The whole trigger block (after every state change of a run).
TriggerBlockEnables TriggerControlEnables(const TriggerBlockSituation& s);

// The capture engine's calls of a run (EngineTriggerCalls over the engine handle;
// tests record them).
class TriggerEngine {
 public:
  virtual ~TriggerEngine() = default;
  virtual bool Valid() const = 0;
  virtual void PutTrigger(int32_t mode, int32_t run) = 0;
  virtual int32_t CaptureMicro(int32_t flags, int32_t* rename) = 0;
  virtual int32_t CaptureAstro(const std::string& path, int32_t timeLimit, int32_t frameLimit) = 0;
  virtual bool Capturing() const = 0;
  virtual void StopCapture() = 0;
};
class EngineTriggerCalls final : public TriggerEngine {
 public:
  explicit EngineTriggerCalls(const EngineCalls& engine) : engine_(engine) {}
  bool Valid() const override;
  void PutTrigger(int32_t mode, int32_t run) override;
  int32_t CaptureMicro(int32_t flags, int32_t* rename) override;
  int32_t CaptureAstro(const std::string& path, int32_t timeLimit, int32_t frameLimit) override;
  bool Capturing() const override;
  void StopCapture() override;

 private:
  const EngineCalls& engine_;
};

// The astronomy edition's record-name prompt: where to record and the two limits.
struct RecordName {
  std::string path;
  int32_t timeLimit = 0;
  int32_t frameLimit = 0;
};

// What a run asks of the group's dialog and of the live frame.
class TriggerRunHost {
 public:
  virtual ~TriggerRunHost() = default;
  // The dialog: the parent of messages; the trigger time (microseconds) and gain
  // from the edits, each refusal already shown to the user (time 0, gain none); the
  // count edit; the real exposure shown in the time edits; a gain sent with a run
  // (its edit is no longer "edited"); the run buttons' texts; the enabling rules;
  // the pane's activity bits (0x01 recording) and the announcement that bit 0x80
  // (a trigger setting changed) is clear.
  virtual QWidget* Window() = 0;
  virtual uint32_t ReadTriggerTime() = 0;
  virtual std::optional<uint16_t> ReadTriggerGain() = 0;
  virtual QString CountText() = 0;
  virtual void SetCountText(const QString& text) = 0;
  virtual void FocusCount() = 0;
  virtual void ShowTriggerTime(uint32_t microseconds) = 0;
  virtual void OnGainSent() = 0;
  virtual void ShowRunButton(int id, RunButtonText text) = 0;
  virtual void ApplyEnables(const TriggerBlockEnables& enables) = 0;
  virtual uint32_t Activity() const = 0;
  virtual void SetActivityFlag(uint32_t bit, bool on) = 0;
  virtual void AnnounceTriggerSettled() = 0;
  virtual bool ResolutionEntries() const = 0;
  virtual bool StillEntries() const = 0;
  virtual void SetTimer(int id, uint32_t milliseconds) = 0;
  virtual void KillTimer(int id) = 0;

  // The live frame: its trigger sequence (the first step takes a Multiple run's time
  // and gain), status text and series counter, exposure countdown (length in tenths
  // of a second, modes of exposure_countdown.h; 0, 0 stops it) and its restart after
  // a software trigger, the numbering of captured frames, the recording counters,
  // the record flags and the astronomy edition's record-name prompt.
  virtual TriggerSequence Sequence() = 0;
  virtual void SetFirstSequenceStep(uint32_t exposure, uint32_t gain) = 0;
  virtual void UpdateStatusText() = 0;
  virtual void SetTriggerSeries(uint32_t target) = 0;
  virtual void StartExposureCountdown(uint32_t length, uint32_t mode) = 0;
  virtual void RestartTriggerCountdown() = 0;
  virtual void RestartSequenceNumbering() = 0;
  virtual void ResetRecordingCounters() = 0;
  virtual bool Astronomy() const = 0;
  virtual int32_t RecordFlags() = 0;
  virtual std::optional<RecordName> AskRecordName() = 0;
};

// The camera as a run knows it: its calls (null: none attached) and its model.
struct TriggerCamera {
  CameraCalls* calls = nullptr;
  uint64_t flags = 0;
  uint32_t ioLines = 0;
};

class TriggerRuns {
 public:
  struct Setup {
    TriggerState* state = nullptr;
    TriggerRunHost* host = nullptr;
    ProfileStore* profile = nullptr;
    bool hasGain = false;
    bool hasStillList = false;
    // The retry after a failed trigger: the start-up's MachineSwitches::trigger_retry
    // (off with "TriggerRetry" 0 or in the hidden mode).
    bool retry = true;
  };
  explicit TriggerRuns(const Setup& setup);

  // The camera and engine of the live source (calls null, engine invalid: none).
  void Attach(const TriggerCamera& camera, TriggerEngine* engine);
  void SetExposureRange(uint32_t minimum, uint32_t maximum) {
    expoMin_ = minimum;
    expoMax_ = maximum;
  }

  // The run buttons (Record only while `mode` is not 0).
  void OnSingle();
  void OnLoop();
  void OnRecord();
  // Multiple with `start`; without it (a source change in external mode) the count
  // goes to the camera and no run starts.
  void StartMultiple(bool start);
  // A frame the engine reported while `mode` is not 0 (true), or the camera's event
  // 7, a failed trigger (false).
  void OnTriggeredFrame(bool frameArrived);
  // Timer 1 (every kWatchdogPeriodMs) and timer 2.
  void OnWatchdogTimer();
  void OnSequenceTimer();
  // The count edit to `frameTarget`, "SeqNum" and the camera (external mode only).
  void CommitFrameCount(bool withMessages);
  // Option 11 and the sequencer options after a mode or source change.
  void ApplyTriggerOptions();
  // The advanced trigger page stored a new `mixOn`: the run buttons, Multiple's text
  // and, in external mode, the camera's trigger option follow.
  void OnTriggerMixChanged();
  // Every event that ends a run whatever it is (video mode, source change, trigger
  // mode chosen, live size reported, camera lost, preset defaults): `run` = 0, no
  // trigger is sent, the sequence timer stops.
  void Reset();
  // The enabling rules applied through the host.
  void UpdateTriggerControls();
  void UpdateRunButtons();
  void UpdateRecordButton();
  // Multiple's text for the mode and sequence.
  RunButtonText MultipleText();

  uint16_t FramesDone() const { return framesDone_; }
  uint16_t FrameTarget() const { return frameTarget_; }
  void SetFrameTarget(uint16_t target) { frameTarget_ = target; }
  uint32_t TriggerExpoTime() const { return triggerExpoTime_; }
  void SetTriggerExpoTime(uint32_t time) { triggerExpoTime_ = time; }
  // The watchdog's timeout for the trigger exposure sent last (milliseconds).
  uint64_t WatchdogTimeoutMs() const;

 private:
  bool SoftwareDriven() const;  // software mode, or external with mixed triggers on
  bool Has(uint64_t flag) const { return (camera_.flags & flag) != 0; }
  bool LoopTriggerSupport() const;
  bool NeedsRetrigger() const;
  // The checks every run button makes: time and, with gain, gain.
  bool ReadRunInputs(uint32_t* time, std::optional<uint16_t>* gain);
  // The trigger time and gain to the camera, its real exposure to the edits.
  void SendTimeAndGain(uint32_t time, const std::optional<uint16_t>& gain);
  // What Single, Loop and Record do once their state changed.
  void SendRunSettings(uint32_t time, const std::optional<uint16_t>& gain);
  // Single and Loop: a second press stops the run, else it starts once the time and
  // gain are accepted; true when it started.
  bool ToggleRun(int32_t run, int button);
  // One software trigger, its tick kept for the watchdog.
  void SoftwareTrigger();
  // The first trigger of a Loop or a recording: one (each frame triggers the next)
  // or without end.
  void StartTriggering(bool frameByFrame);
  void StopRun(int button);
  void EndRun(int button);
  void SendTrigger(uint16_t count);
  void TriggerNextStep();
  void ApplySequenceStep(size_t step);
  void PutModeTime(uint32_t time);
  // The count edit as a count: none (after the message, with `withMessages`) when it
  // is no number in range.
  std::optional<uint16_t> ReadCount(bool withMessages);
  TriggerBlockSituation Situation();
  uint32_t Now() const;

  Setup setup_;
  TriggerState& state_;
  TriggerRunHost& host_;
  TriggerCamera camera_;
  TriggerEngine* engine_ = nullptr;
  uint32_t expoMin_ = 0;
  uint32_t expoMax_ = 0;
  uint32_t triggerExpoTime_ = 0;
  uint16_t framesDone_ = 0;
  uint16_t frameTarget_ = 2;
  TriggerSequence runSequence_;  // of the running Multiple run
};

}  // namespace kestrix::camera
