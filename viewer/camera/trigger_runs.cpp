#include "trigger_runs.h"

#include <algorithm>

#include "camera_calls.h"
#include "capture/exposure_countdown.h"
#include "capture/sequence_page.h"
#include "camera_panes.h"
#include "engine_calls.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "trigger_timeout.h"
#include "win/clock.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

constexpr const char* kSection = "CameraTrigger";

// Microseconds to the countdown's tenths of a second.
constexpr uint32_t Tenths(uint32_t microseconds) { return microseconds / 100000; }

constexpr uint32_t kActivityRecording = 0x01;
constexpr uint32_t kActivityBlocksRecord = 0x04 | 0x08 | 0x10;

// The trigger block's controls.
constexpr int kTimeControls[] = {1434, 1431, 1480, 1436, 1435, 1154};
constexpr int kCountControls[] = {1474, 1476};
constexpr int kGainControls[] = {1433, 1430};
constexpr int kOptionsButton = 1478;
constexpr int kSourceCombo = 1496;
constexpr int kResolutionCombo = 1147;
constexpr int kStillCombo = 1047;

void Set(TriggerBlockEnables& e, int id, bool on) {
  for (auto& [control, enabled] : e.controls) {
    if (control == id) {
      enabled = on;
      return;
    }
  }
  e.controls.push_back({id, on});
}
template <size_t N>
void SetAll(TriggerBlockEnables& e, const int (&ids)[N], bool on) {
  for (int id : ids) Set(e, id, on);
}

bool SoftwareDriven(const TriggerBlockSituation& s) { return s.mode == 1 || s.mixOn; }

void AddRecordRule(TriggerBlockEnables& e, const TriggerBlockSituation& s) {
  bool on = true;
  if (!s.engine) {
    on = false;
  } else if ((s.activity & kActivityRecording) != 0) {
    on = true;  // so that it can stop
  } else if ((s.activity & kActivityBlocksRecord) != 0) {
    on = false;
  } else if (s.mode != 0) {
    const bool external = (s.flags & kExternalTriggerFlag) != 0;
    const bool software = (s.flags & kSoftwareTriggerFlag) != 0;
    if (external && s.mode == 2 && !s.mixOn) {
      on = false;
    } else if (!external && !software) {
      return;  // a camera without trigger keeps the button as it is
    } else {
      on = s.run == kRunIdle || s.run == kRunRecord;
    }
  }
  Set(e, kRecordButton, on);
}

void AddRunRule(TriggerBlockEnables& e, const TriggerBlockSituation& s) {
  AddRecordRule(e, s);
  const bool external = (s.flags & kExternalTriggerFlag) != 0;
  const bool software = (s.flags & kSoftwareTriggerFlag) != 0;
  if (s.mode == 0 || (external && s.mode == 2 && !s.mixOn)) {
    for (int id : {kSingleButton, kLoopButton, kMultipleButton}) Set(e, id, false);
    return;
  }
  if (!external && !software) return;
  Set(e, kSingleButton, s.run == kRunIdle || s.run == kRunSingle);
  Set(e, kLoopButton, s.run == kRunIdle || s.run == kRunLoop);
  Set(e, kMultipleButton, s.run == kRunIdle || s.run == kRunMultiple);
}

// The software branch: inputs only while no run is active.
void AddSoftwareRule(TriggerBlockEnables& e, const TriggerBlockSituation& s) {
  const bool idle = s.run == kRunIdle;
  SetAll(e, kTimeControls, idle);
  SetAll(e, kCountControls, idle);
  Set(e, kOptionsButton, idle);
  if (s.hasGain) SetAll(e, kGainControls, idle);
  AddRunRule(e, s);
  Set(e, kResolutionCombo, idle && s.resolutionEntries);
  if (s.hasStillList) Set(e, kStillCombo, idle && s.stillEntries);
}

}  // namespace

std::optional<bool> TriggerBlockEnables::Of(int id) const {
  for (const auto& [control, enabled] : controls) {
    if (control == id) return enabled;
  }
  return std::nullopt;
}

StepValues EffectiveStepValues(const std::vector<SequencerStep>& steps, size_t step) {
  StepValues v;
  if (steps.empty()) return v;
  for (size_t i = std::min(step, steps.size() - 1) + 1; i-- > 0;) {
    if (v.exposure == 0) v.exposure = steps[i].exposure;
    if (v.gain == 0) v.gain = steps[i].gain;
    if (v.exposure != 0 && v.gain != 0) break;
  }
  return v;
}

int32_t TriggerOptionValue(uint8_t mode, bool mixSupported, bool mixOn) {
  if (mode == 2 && mixSupported) return mixOn ? 3 : 2;
  return mode;
}

TriggerBlockEnables RecordButtonEnables(const TriggerBlockSituation& s) {
  TriggerBlockEnables e;
  AddRecordRule(e, s);
  return e;
}

TriggerBlockEnables RunButtonEnables(const TriggerBlockSituation& s) {
  TriggerBlockEnables e;
  AddRunRule(e, s);
  return e;
}

TriggerBlockEnables TriggerControlEnables(const TriggerBlockSituation& s) {
  TriggerBlockEnables e;
  if ((s.flags & kExternalTriggerFlag) != 0) {
    Set(e, kSourceCombo, true);
    if (SoftwareDriven(s)) {
      AddSoftwareRule(e, s);
    } else {
      SetAll(e, kTimeControls, true);
      Set(e, kOptionsButton, true);
      if (s.hasGain) SetAll(e, kGainControls, true);
      AddRunRule(e, s);
      // A single-shot camera takes one frame per trigger: no count to set.
      const bool singleShot = (s.flags & kSingleShotTriggerFlag) != 0;
      SetAll(e, kCountControls, !singleShot);
      e.countToOne = singleShot;
      Set(e, kResolutionCombo, s.resolutionEntries);
      if (s.hasStillList) Set(e, kStillCombo, s.stillEntries);
    }
  } else if ((s.flags & kSoftwareTriggerFlag) != 0) {
    AddSoftwareRule(e, s);
    Set(e, kSourceCombo, false);
    e.sourceToFirst = true;
  }
  return e;
}

bool EngineTriggerCalls::Valid() const { return engine_.Valid(); }
void EngineTriggerCalls::PutTrigger(int32_t mode, int32_t run) { engine_.PutTrigger(mode, run); }
int32_t EngineTriggerCalls::CaptureMicro(int32_t flags, int32_t* rename) { return engine_.CaptureMicro(flags, rename); }
int32_t EngineTriggerCalls::CaptureAstro(const std::string& path, int32_t timeLimit, int32_t frameLimit) {
  return engine_.CaptureAstro(path, timeLimit, frameLimit);
}
bool EngineTriggerCalls::Capturing() const { return engine_.Capturing(); }
void EngineTriggerCalls::StopCapture() { engine_.StopCapture(); }

TriggerRuns::TriggerRuns(const Setup& setup) : setup_(setup), state_(*setup.state), host_(*setup.host) {}

void TriggerRuns::Attach(const TriggerCamera& camera, TriggerEngine* engine) {
  camera_ = camera;
  engine_ = engine;
  runSequence_ = {};
}

bool TriggerRuns::SoftwareDriven() const { return state_.Mode() == 1 || state_.MixOn(); }

uint32_t TriggerRuns::Now() const { return win::TickCount(); }

bool TriggerRuns::LoopTriggerSupport() const {
  int32_t value = 0;
  return camera_.calls != nullptr && camera_.calls->query_Capability("islooptriggersupport", &value) >= 0 &&
         value != 0;
}

bool TriggerRuns::NeedsRetrigger() const {
  switch (state_.Run()) {
    case kRunMultiple:
      return Has(kSingleShotTriggerFlag) || runSequence_.Timed();
    case kRunLoop:
    case kRunRecord:
      // A camera that loops by itself needs a trigger per frame only when the
      // program times the sequence.
      return !LoopTriggerSupport() || host_.Sequence().kind == 1;
    default:
      return false;
  }
}

void TriggerRuns::SendTrigger(uint16_t count) {
  if (camera_.calls != nullptr) camera_.calls->Trigger(count);
}

void TriggerRuns::PutModeTime(uint32_t time) {
  if (camera_.calls != nullptr) camera_.calls->put_ModeTime(1, int32_t(time));
  triggerExpoTime_ = time;
}

bool TriggerRuns::ReadRunInputs(uint32_t* time, std::optional<uint16_t>* gain) {
  *time = host_.ReadTriggerTime();
  if (*time == 0 || *time < expoMin_ || *time > expoMax_) return false;
  if (setup_.hasGain) {
    *gain = host_.ReadTriggerGain();
    if (!gain->has_value()) return false;
  }
  return true;
}

void TriggerRuns::SendTimeAndGain(uint32_t time, const std::optional<uint16_t>& gain) {
  if (setup_.hasGain && gain.has_value()) {
    if (camera_.calls != nullptr) camera_.calls->put_ExpoAGain(*gain);
    host_.OnGainSent();
  }
  PutModeTime(time);
  uint32_t real = 0;
  if (camera_.calls != nullptr && camera_.calls->get_RealExpoTime(&real) >= 0) host_.ShowTriggerTime(real);
}

void TriggerRuns::SendRunSettings(uint32_t time, const std::optional<uint16_t>& gain) {
  if (engine_ != nullptr) engine_->PutTrigger(state_.Mode(), state_.Run());
  SendTimeAndGain(time, gain);
  if (host_.Sequence().kind == 2) {
    host_.StartExposureCountdown(0, kCountdownNone);
  } else {
    host_.StartExposureCountdown(Tenths(time), kCountdownSoftwareRepeat);
  }
}

void TriggerRuns::StopRun(int button) {
  SendTrigger(kTriggerStop);
  EndRun(button);
}

void TriggerRuns::EndRun(int button) {
  state_.run.store(kRunIdle, std::memory_order_relaxed);
  UpdateTriggerControls();
  host_.StartExposureCountdown(0, kCountdownNone);
  if (button != 0) host_.ShowRunButton(button, button == kMultipleButton ? MultipleText() : RunButtonText::kInitial);
  host_.UpdateStatusText();
}

bool TriggerRuns::ToggleRun(int32_t run, int button) {
  if (!SoftwareDriven()) return false;
  if (state_.Run() == run) {
    StopRun(button);
    return false;
  }
  if (state_.Run() != kRunIdle) return false;
  uint32_t time = 0;
  std::optional<uint16_t> gain;
  if (!ReadRunInputs(&time, &gain)) return false;
  state_.run.store(run, std::memory_order_relaxed);
  host_.ShowRunButton(button, RunButtonText::kStop);
  UpdateTriggerControls();
  host_.UpdateStatusText();
  SendRunSettings(time, gain);
  return true;
}

void TriggerRuns::SoftwareTrigger() {
  state_.lastTriggerTick.store(Now(), std::memory_order_relaxed);
  SendTrigger(1);
}

void TriggerRuns::StartTriggering(bool frameByFrame) {
  if (frameByFrame) {
    SoftwareTrigger();  // every further frame triggers the next one
  } else {
    SendTrigger(kTriggerEndless);
  }
}

void TriggerRuns::OnSingle() {
  if (ToggleRun(kRunSingle, kSingleButton)) SoftwareTrigger();
}

void TriggerRuns::OnLoop() {
  if (ToggleRun(kRunLoop, kLoopButton)) StartTriggering(host_.Sequence().kind == 1 || !LoopTriggerSupport());
}

void TriggerRuns::OnRecord() {
  if (state_.Mode() == 0 || !SoftwareDriven()) return;
  if (state_.Run() == kRunRecord) {
    SendTrigger(kTriggerStop);
    if (engine_ != nullptr) engine_->StopCapture();
    EndRun(0);
  } else {
    if (state_.Run() != kRunIdle) return;
    uint32_t time = 0;
    std::optional<uint16_t> gain;
    if (!ReadRunInputs(&time, &gain)) return;
    if (engine_ == nullptr || !engine_->Valid()) return;
    host_.ResetRecordingCounters();
    if (host_.Astronomy()) {
      const std::optional<RecordName> name = host_.AskRecordName();
      if (!name) return;
      engine_->CaptureAstro(name->path, name->timeLimit, name->frameLimit);
    } else {
      const int32_t before =
          setup_.profile != nullptr ? setup_.profile->GetProfileInt("Record", "ShowRenameDlg", 0) != 0 : 0;
      int32_t rename = before;
      engine_->CaptureMicro(host_.RecordFlags(), &rename);
      if (rename != before && setup_.profile != nullptr)
        setup_.profile->WriteProfileInt("Record", "ShowRenameDlg", rename != 0 ? 1 : 0);
    }
    // A recording that did not start changes nothing.
    if (!engine_->Capturing()) return;
    state_.run.store(kRunRecord, std::memory_order_relaxed);
    UpdateTriggerControls();
    host_.UpdateStatusText();
    SendRunSettings(time, gain);
    // A camera sequence of a recording is triggered frame by frame too.
    StartTriggering(host_.Sequence().kind != 0 || !LoopTriggerSupport());
  }
  host_.SetActivityFlag(kActivityRecording, engine_ != nullptr && engine_->Capturing());
}

std::optional<uint16_t> TriggerRuns::ReadCount(bool withMessages) {
  bool ok = false;
  const uint32_t count = host_.CountText().trimmed().toUInt(&ok, 10);
  QString message;
  if (!ok) {
    message = xlate_qstring("ids_integerinvalid");
  } else if (count < kMinFrameCount || count > kMaxFrameCount) {
    message = xlate_qformat("ids_intminmax", int(kMinFrameCount), int(kMaxFrameCount));
  } else {
    return uint16_t(count);
  }
  if (withMessages) {
    host_.FocusCount();
    ShowMessageBox(host_.Window(), message, MessageIcon::Information);
  }
  return std::nullopt;
}

void TriggerRuns::StartMultiple(bool start) {
  const uint8_t mode = state_.Mode();
  if (mode == 0) return;
  const bool software = SoftwareDriven();
  if (state_.Run() == kRunMultiple && software) {
    host_.KillTimer(kSequenceTimer);
    StopRun(kMultipleButton);
    return;
  }
  if (!((software && state_.Run() == kRunIdle) || mode == 2)) return;
  uint32_t time = 0;
  std::optional<uint16_t> gain;
  if (!ReadRunInputs(&time, &gain)) return;
  TriggerSequence sequence = host_.Sequence();
  if (sequence.kind != 0 && !sequence.steps.empty()) {
    host_.SetFirstSequenceStep(time, gain.value_or(0));
    sequence.steps[0].exposure = time;
    sequence.steps[0].gain = gain.value_or(0);
  }
  const std::optional<uint16_t> count = ReadCount(true);
  if (!count) return;
  if (mode == 2) {
    // One frame per trigger: a burst count cannot be set (the count edit holds 1).
    if (*count > 1 && Has(kSingleShotTriggerFlag)) return;
    int32_t result = 0;
    if (camera_.ioLines != 0 && camera_.calls != nullptr) camera_.calls->IoControl(0, kIoBurstCount, *count, &result);
  }
  frameTarget_ = *count;
  if (setup_.profile != nullptr) setup_.profile->WriteProfileInt(kSection, "SeqNum", frameTarget_);
  host_.RestartSequenceNumbering();
  if (start && software) {
    state_.run.store(kRunMultiple, std::memory_order_relaxed);
    host_.ShowRunButton(kMultipleButton, RunButtonText::kStop);
  }
  UpdateTriggerControls();
  host_.SetTriggerSeries(frameTarget_);
  host_.UpdateStatusText();
  if (engine_ != nullptr) engine_->PutTrigger(mode, state_.Run());
  framesDone_ = 0;
  runSequence_ = sequence;
  if (sequence.kind == 1 && software) {
    if (start) TriggerNextStep();
    return;
  }
  SendTimeAndGain(time, gain);
  if (sequence.kind == 2 || !start || !software) {
    host_.StartExposureCountdown(0, kCountdownNone);
    if (!start) return;
  } else {
    host_.StartExposureCountdown(Tenths(time), kCountdownSoftwareRepeat);
  }
  if (!software) return;
  state_.lastTriggerTick.store(Now(), std::memory_order_relaxed);
  if (Has(kSingleShotTriggerFlag)) {
    SendTrigger(1);  // the following frames are triggered one by one
  } else {
    if (sequence.kind == 0) host_.StartExposureCountdown(Tenths(time), kCountdownExposure);
    SendTrigger(frameTarget_);
  }
}

void TriggerRuns::TriggerNextStep() {
  if (SoftwareDriven() && runSequence_.Timed()) {
    const size_t step = framesDone_ % runSequence_.steps.size();
    const uint32_t interval = runSequence_.steps[step].delay;
    if (interval != 0) {
      host_.SetTimer(kSequenceTimer, interval);
      host_.StartExposureCountdown(interval / 100, kCountdownDelay);
    } else {
      ApplySequenceStep(step);
    }
    return;
  }
  host_.RestartTriggerCountdown();
  SoftwareTrigger();
}

void TriggerRuns::ApplySequenceStep(size_t step) {
  if (step >= runSequence_.steps.size()) return;
  const SequencerStep& own = runSequence_.steps[step];
  host_.StartExposureCountdown(Tenths(EffectiveStepValues(runSequence_.steps, step).exposure),
                               kCountdownSoftwareRepeat);
  if (camera_.calls != nullptr) {
    if (own.exposure != 0) camera_.calls->put_ModeTime(1, int32_t(own.exposure));
    if (setup_.hasGain && own.gain != 0) camera_.calls->put_ExpoAGain(uint16_t(own.gain));
  }
  SoftwareTrigger();
}

void TriggerRuns::OnSequenceTimer() {
  host_.StartExposureCountdown(0, kCountdownNone);
  host_.KillTimer(kSequenceTimer);
  if (state_.Run() == kRunMultiple && SoftwareDriven() && framesDone_ < frameTarget_ && runSequence_.Timed())
    ApplySequenceStep(framesDone_ % runSequence_.steps.size());
}

void TriggerRuns::OnTriggeredFrame(bool frameArrived) {
  const int32_t run = state_.Run();
  if (!frameArrived) {
    // Event 7: the camera lost a trigger.
    if (!setup_.retry || !SoftwareDriven() || camera_.calls == nullptr || !Has(kAnyTriggerFlag)) return;
    const bool again = run == kRunSingle || ((run == kRunLoop || run == kRunRecord) && NeedsRetrigger()) ||
                       (run == kRunMultiple && framesDone_ < frameTarget_);
    if (!again) return;
    host_.RestartTriggerCountdown();
    SoftwareTrigger();
    return;
  }
  if (state_.Mode() == 2 && run == kRunIdle) {
    // Frames of the camera's own trigger input, counted against the count.
    if (frameTarget_ != 0 && framesDone_ < UINT16_MAX) {
      ++framesDone_;
      if (framesDone_ == frameTarget_) host_.UpdateStatusText();
    }
    return;
  }
  switch (run) {
    case kRunSingle:
      EndRun(kSingleButton);
      break;
    case kRunLoop:
    case kRunRecord:
      host_.RestartTriggerCountdown();
      if (NeedsRetrigger()) SoftwareTrigger();
      break;
    case kRunMultiple:
      if (framesDone_ < UINT16_MAX) ++framesDone_;
      if (framesDone_ >= frameTarget_) {
        host_.KillTimer(kSequenceTimer);
        EndRun(kMultipleButton);
        CommitFrameCount(false);
      } else if (NeedsRetrigger()) {
        TriggerNextStep();
      }
      break;
    default:
      break;
  }
}

uint64_t TriggerRuns::WatchdogTimeoutMs() const {
  return TriggerTimeoutMs(triggerExpoTime_, ReadTriggerTimeoutParams(camera_.calls));
}

void TriggerRuns::OnWatchdogTimer() {
  // Only a single-shot camera loses a software trigger for good: any other keeps the
  // count it was sent.
  if (camera_.calls == nullptr || !Has(kAnyTriggerFlag) || !Has(kSingleShotTriggerFlag)) return;
  if (!setup_.hasGain || !SoftwareDriven()) return;
  const int32_t run = state_.Run();
  const bool waiting =
      run == kRunSingle || (run == kRunMultiple && framesDone_ < frameTarget_ && runSequence_.kind == 0);
  if (!waiting) return;
  const uint32_t now = Now();
  const uint32_t elapsed = now - state_.lastTriggerTick.load(std::memory_order_relaxed);
  if (!TriggerOverdue(elapsed, 0, WatchdogTimeoutMs())) return;
  host_.RestartTriggerCountdown();
  state_.lastTriggerTick.store(now, std::memory_order_relaxed);
  SendTrigger(1);
}

void TriggerRuns::CommitFrameCount(bool withMessages) {
  if (state_.Mode() != 2 || camera_.calls == nullptr) return;
  if (host_.CountText().trimmed().isEmpty()) return;
  const std::optional<uint16_t> count = ReadCount(withMessages);
  if (!count) return;
  frameTarget_ = *count;
  if (setup_.profile != nullptr) setup_.profile->WriteProfileInt(kSection, "SeqNum", frameTarget_);
  int32_t result = 0;
  camera_.calls->IoControl(0, kIoBurstCount, *count, &result);
}

void TriggerRuns::ApplyTriggerOptions() {
  CameraCalls* camera = camera_.calls;
  if (camera == nullptr) return;
  const uint8_t mode = state_.Mode();
  camera->put_Option(kOptionTrigger,
                     TriggerOptionValue(mode, state_.mixSupported.load(std::memory_order_relaxed), state_.MixOn()));
  if (!state_.sequencerSupported.load(std::memory_order_relaxed) || mode == 0) return;
  const TriggerSequence sequence = host_.Sequence();
  const bool hardware = sequence.kind == 2;
  camera->put_Option(kOptionSequencer, hardware ? 1 : 0);
  if (!hardware) return;
  camera->put_Option(kOptionSequencerRows, int32_t(sequence.steps.size()));
  int32_t gainSupport = 0;
  const bool gain = camera->query_Capability("issupportgain", &gainSupport) >= 0 && gainSupport != 0;
  // Step 0 is the camera's own exposure and gain.
  for (size_t i = 1; i < sequence.steps.size(); ++i) {
    const StepValues v = EffectiveStepValues(sequence.steps, i);
    camera->put_Option(kOptionSequencerExposure | uint32_t(i), int32_t(v.exposure));
    if (gain) camera->put_Option(kOptionSequencerGain | uint32_t(i), int32_t(v.gain));
  }
}

void TriggerRuns::OnTriggerMixChanged() {
  UpdateRunButtons();
  host_.ShowRunButton(kMultipleButton, MultipleText());
  if (state_.Mode() == 2) ApplyTriggerOptions();
}

void TriggerRuns::Reset() {
  if (state_.Run() == kRunMultiple) host_.KillTimer(kSequenceTimer);
  state_.run.store(kRunIdle, std::memory_order_relaxed);
  runSequence_ = {};
  host_.ShowRunButton(kSingleButton, RunButtonText::kInitial);
  host_.ShowRunButton(kLoopButton, RunButtonText::kInitial);
  host_.ShowRunButton(kMultipleButton, MultipleText());
}

RunButtonText TriggerRuns::MultipleText() {
  return state_.Mode() != 0 && host_.Sequence().kind != 0 ? RunButtonText::kSequence : RunButtonText::kInitial;
}

TriggerBlockSituation TriggerRuns::Situation() {
  TriggerBlockSituation s;
  s.flags = camera_.flags;
  s.mode = state_.Mode();
  s.run = state_.Run();
  s.mixOn = state_.MixOn();
  s.hasGain = setup_.hasGain;
  s.hasStillList = setup_.hasStillList;
  s.engine = engine_ != nullptr && engine_->Valid();
  s.activity = host_.Activity();
  s.resolutionEntries = host_.ResolutionEntries();
  s.stillEntries = host_.StillEntries();
  return s;
}

void TriggerRuns::UpdateTriggerControls() {
  const TriggerBlockEnables e = TriggerControlEnables(Situation());
  host_.ApplyEnables(e);
  if (e.countToOne) host_.SetCountText(QStringLiteral("1"));
  host_.AnnounceTriggerSettled();
}

void TriggerRuns::UpdateRunButtons() { host_.ApplyEnables(RunButtonEnables(Situation())); }

void TriggerRuns::UpdateRecordButton() { host_.ApplyEnables(RecordButtonEnables(Situation())); }

}  // namespace kestrix::camera
