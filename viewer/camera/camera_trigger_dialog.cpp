/*
 * Drives a trigger camera's pane dialog: it switches between free-running video and triggered
 * exposures, and keeps the camera, the capture engine and the controls in step. The mode, run and
 * mix values live in the shared TheTriggerState(), and most handlers store there first, reset the
 * runs, then tell engine and camera, and refresh the controls last. TriggerRuns does the Single,
 * Loop and Multiple work and reaches back through RunHost for the edits, timers and live frame.
 * PrepareControls builds the runs and connects the signals, InitControls fills in starting values,
 * and UpdateFromCamera repeats the camera setup on each attach. Without a camera,
 * DisableWithoutCamera zeroes the ranges and switches the controls off.
 */
#include "camera_trigger_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "camera_calls.h"
#include "camera_exposure_dialog.h"
#include "camera_pane.h"
#include "camera_panes.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "exposure_text.h"
#include "live_camera_commands.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "up_down_control.h"
#include "xlate_qt.h"

namespace kestrix::camera {

using namespace trigger_group;

namespace {

// Profile section of this dialog's own values: SeqNum, Source, IoSource and, in hidden mode,
// Trigger.
constexpr const char* kSection = "CameraTrigger";
// Interval of the timer that StartWatchdog sets; each tick goes to the runs' OnWatchdogTimer.
constexpr int kWatchdogMs = 500;

// The library calls it on a thread of its own.
void PostExposureRefresh(void* context) {
  // Only posts: the context is the one that callback_.Arm() returned, and the dialog's event()
  // handles the refresh later on its own thread. The 0 sets a refresh asked for by the library
  // apart from the 1 that ApplyModeToControls posts on entering video mode.
  CompletionPost::Post(context, std::make_unique<ExposureRefreshEvent>(0));
}

// The templates. Rows above the radio buttons belong to the top block; the video
// block starts at `y0` and the trigger block, drawn below it, is laid over it when
// the window is made.
constexpr TemplateControl Row(int id, ControlKind kind, const char* text, int x, int y, int w, int h,
                              uint32_t style = kStyleNone) {
  return {id, kind, text, x, y, w, h, style};
}

using K = ControlKind;

// The rows of one template: the still list and the gain controls where the variant
// has them. The trigger block is as tall as the video block, so that laid over it the
// dialog ends where the video block ends.
template <bool kWithStill, bool kWithGain>
struct TriggerRows {
  // The still list adds one row of 26, and everything below it shifts by that amount.
  static constexpr int kTop = kWithStill ? 26 : 0;
  static constexpr int kY0 = 124 + kTop;  // "Auto Exposure"
  static constexpr int kBlock = 137;      // either block's height
  // Without a still list kY0 is 124, so the trigger block starts at 124 + 137 + 7 = 268 and the
  // template is 268 + 137 + 6 = 411 high. With the list the same sums give 150, 294 and 437. Both
  // blocks are listed one below the other here; PlaceTriggerBlock takes the extra height away
  // again.
  static constexpr int kYT = kY0 + kBlock + 7;  // "Trigger Source:" in the template
  static constexpr int kHeight = kYT + kBlock + 6;
  static constexpr auto Make() {
    // Room for more rows than any variant uses: the fullest, with still list and gain, adds 43.
    // Because Make runs at compile time, writing past the end would stop the build and not corrupt
    // memory. The count n travels with the array, so the blank entries behind it stay out of
    // Controls().
    std::array<TemplateControl, 56> r{};
    size_t n = 0;
    auto add = [&](TemplateControl c) { r[n++] = c; };
    add(Row(kSnap, K::kButton, "Snap", 8, 6, 134, 30));
    add(Row(kRecord, K::kButton, "Record", 146, 6, 134, 30));
    add(Row(-1, K::kLabel, "Resolution:", 8, 48, 66, 14));
    add(Row(kResolution, K::kCombo, "", 76, 44, 204, 22));
    if (kWithStill) {
      add(Row(-1, K::kLabel, "Snap:", 8, 74, 66, 14));
      add(Row(kStill, K::kCombo, "", 76, 70, 204, 22));
    }
    add(Row(-1, K::kLabel, "Format:", 8, 74 + kTop, 66, 14));
    add(Row(kFormat, K::kCombo, "", 76, 70 + kTop, 204, 22));
    add(Row(kVideoRadio, K::kRadio, "Video Mode", 8, 100 + kTop, 134, 18, kStyleFirstOfGroup));
    add(Row(kTriggerRadio, K::kRadio, "Trigger Mode", 146, 100 + kTop, 134, 18));
    // The video block.
    constexpr int kTarget = kWithGain ? 24 : 30, kExpo = kWithGain ? 48 : 60;
    // This row's top marks where the trigger block goes: PlaceTriggerBlock measures its move from
    // kAutoBox to kSourceLabel, so both must stay the first rows of their blocks.
    add(Row(kAutoBox, K::kCheck, "Auto Exposure", 8, kY0, 200, 18));
    add(Row(kTargetLabel, K::kLabel, "Exposure Target:", 8, kY0 + kTarget + 2, 110, 14));
    add(Row(kTargetSlider, K::kSlider, "", 120, kY0 + kTarget, 124, 20));
    add(Row(kTargetValue, K::kLabel, "", 246, kY0 + kTarget + 2, 34, 14, kStyleRightAligned));
    add(Row(kExpoLabel, K::kLabel, "Exposure Time:", 8, kY0 + kExpo + 4, 94, 14));
    add(Row(kExpoSlider, K::kSlider, "", 104, kY0 + kExpo + 2, 100, 20));
    add(Row(kExpoButton, K::kValueButton, "0", 206, kY0 + kExpo, 74, 22));
    if (kWithGain) {
      add(Row(kGainLabel, K::kLabel, "Gain:", 8, kY0 + 80, 94, 14));
      add(Row(kGainSlider, K::kSlider, "", 104, kY0 + 78, 100, 20));
      add(Row(kGainButton, K::kValueButton, "0", 206, kY0 + 76, 74, 22));
    }
    // Placed up from the block's end (kBlock - 23, height 23), as the Multiple row is in the
    // trigger block. The equal ends let PlaceTriggerBlock compare the bottoms of kDefaults and
    // kMultiple to find the height to drop.
    add(Row(kAeOptions, K::kButton, "Options...", 8, kY0 + kBlock - 23, 134, 23));
    add(Row(kDefaults, K::kButton, "Defaults", 146, kY0 + kBlock - 23, 134, 23));
    // The trigger block: source, the exposure time in three edits (and the gain),
    // the run buttons, Multiple with its count and the options.
    add(Row(kSourceLabel, K::kLabel, "Trigger Source:", 8, kYT, 90, 22));
    add(Row(kSource, K::kCombo, "", 100, kYT, 180, 22));
    add(Row(kTimeLabel, K::kLabel, "Exposure Time:", 8, kYT + 26, 140, 14));
    if (kWithGain) add(Row(kTriggerGainLabel, K::kLabel, "Gain:", 212, kYT + 26, 68, 14));
    add(Row(kSecondsUnit, K::kLabel, "s", 8, kYT + 42, 50, 14));
    add(Row(kMillisecondsUnit, K::kLabel, "ms", 76, kYT + 42, 50, 14));
    add(Row(kMicrosecondsUnit, K::kLabel, "us", 144, kYT + 42, 50, 14));
    // Each edit touches its spin control, and the next column starts 2 further on: 8 + 50 = 58, 58
    // + 16 = 74, then 76. RelayoutAnchors keeps this rhythm when it widens the columns.
    add(Row(kSeconds, K::kEdit, "", 8, kYT + 58, 50, 22, kStyleRightAligned));
    add(Row(kSecondsSpin, K::kSpin, "", 58, kYT + 58, 16, 22));
    add(Row(kMilliseconds, K::kEdit, "", 76, kYT + 58, 50, 22, kStyleRightAligned));
    add(Row(kMillisecondsSpin, K::kSpin, "", 126, kYT + 58, 16, 22));
    add(Row(kMicroseconds, K::kEdit, "", 144, kYT + 58, 50, 22, kStyleRightAligned));
    add(Row(kMicrosecondsSpin, K::kSpin, "", 194, kYT + 58, 16, 22));
    if (kWithGain) {
      add(Row(kTriggerGain, K::kEdit, "", 212, kYT + 58, 52, 22, kStyleRightAligned | kStyleDigitsOnly));
      add(Row(kTriggerGainSpin, K::kSpin, "", 264, kYT + 58, 16, 22));
    }
    add(Row(kSingle, K::kButton, "Single", 8, kYT + 86, 134, 23));
    add(Row(kLoop, K::kButton, "Loop", 146, kYT + 86, 134, 23));
    add(Row(kMultiple, K::kButton, "Multiple", 8, kYT + kBlock - 23, 88, 23));
    add(Row(kCount, K::kEdit, "", 100, kYT + kBlock - 23, 72, 23, kStyleRightAligned | kStyleDigitsOnly));
    add(Row(kCountSpin, K::kSpin, "", 172, kYT + kBlock - 23, 16, 23));
    add(Row(kTriggerOptions, K::kButton, "Options...", 192, kYT + kBlock - 23, 88, 23));
    return std::pair{r, n};
  }
  static constexpr auto kMade = Make();
  // The span points into kMade, a static of the class, so it stays valid for as long as the
  // templates that store it.
  static std::span<const TemplateControl> Controls() { return {kMade.first.data(), kMade.second}; }
};

// The three variants share a name and differ in their rows: A has gain, B has gain and a still
// list, C has neither. FindTemplate looks them up by id. The heights still count both blocks one
// below the other.
const DialogTemplate kTriggerTemplates[] = {
    {kTemplateTriggerA, "IDD_CAMERATRIGGER", 288, TriggerRows<false, true>::kHeight, TriggerRows<false, true>::Controls()},
    {kTemplateTriggerB, "IDD_CAMERATRIGGER", 288, TriggerRows<true, true>::kHeight, TriggerRows<true, true>::Controls()},
    {kTemplateTriggerC, "IDD_CAMERATRIGGER", 288, TriggerRows<false, false>::kHeight,
     TriggerRows<false, false>::Controls()},
};

// The blocks that `ShowModeBlock` shows and hides and the trigger block's move.
constexpr int kVideoBlock[] = {kAutoBox,    kTargetLabel, kTargetValue, kTargetSlider, kExpoLabel, kExpoButton,
                               kExpoSlider, kGainLabel,   kGainButton,  kGainSlider,   kAeOptions, kDefaults};
// A control added to the trigger block has to be listed here too: PlaceTriggerBlock moves these
// ids and ShowModeBlock shows or hides them. One left out would stay at its template position,
// below the shortened dialog. Ids that a variant lacks, such as the gain ones in C, are skipped.
constexpr int kTriggerBlock[] = {kSourceLabel, kSource,       kTimeLabel,       kTriggerGainLabel, kSecondsUnit,
                                 kMillisecondsUnit, kMicrosecondsUnit, kSeconds, kMilliseconds, kMicroseconds,
                                 kTriggerGain, kSecondsSpin,  kMillisecondsSpin, kMicrosecondsSpin, kTriggerGainSpin,
                                 kSingle,      kLoop,         kMultiple,        kCount,            kCountSpin,
                                 kTriggerOptions};
constexpr int kTimeControls[] = {kSeconds, kSecondsSpin, kMilliseconds, kMillisecondsSpin, kMicroseconds,
                                 kMicrosecondsSpin};

// Plain decimal numbers only: an optional sign, digits and (for fractions) one point.
bool ParseDecimal(const QString& text, bool fractions, double& value) {
  static const QRegularExpression kFraction(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
  static const QRegularExpression kWhole(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
  if (!(fractions ? kFraction : kWhole).match(text).hasMatch()) return false;
  bool ok = false;
  value = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(value);
}

}  // namespace

// ---- The trigger time ----------------------------------------------------------------

uint32_t ReadTriggerTime(const TriggerTimeEdits& edits, uint32_t expoMin, uint32_t expoMax, QWidget* parent) {
  // Gives the sum of the three edits in microseconds, or 0 when there is nothing to use: all edits
  // empty, a sum of 0, a bad number or a sum out of range. Callers need only test for 0, since any
  // message has been shown here. The microseconds come first in the list, so they are also the
  // first checked, and they alone must be whole.
  struct Field {
    QLineEdit* edit;
    double scale;
    bool fractions;
  } const fields[] = {{edits.microseconds, 1.0, false},
                      {edits.milliseconds, 1000.0, true},
                      {edits.seconds, 1000000.0, true}};
  double total = 0;
  bool anyEmpty = false;
  for (const Field& f : fields) {
    const QString text = f.edit->text();
    // An empty edit counts as zero, so "2" in seconds with the others blank reads as 2000000. It
    // is remembered because the range check below treats a half-filled time more quietly.
    if (text.trimmed().isEmpty()) {
      anyEmpty = true;
      continue;
    }
    double v = 0;
    // The sign is allowed by the pattern, so one negative field can pass here; it is the sum that
    // must fit. 1 s with -500 ms gives 500000.
    if (!ParseDecimal(text, f.fractions, v)) {
      f.edit->setFocus();
      ShowMessageBox(parent, xlate_qstring("ids_exptimeinvalid"), MessageIcon::Information);
      return 0;
    }
    total += v * f.scale;
  }
  // Whole microseconds: a typed 1.001 s must not lose one to binary rounding.
  total = std::round(total);
  // Both limits are known only once a camera has supplied them. With either at 0, the sum only has
  // to fit into 32 bits.
  if (expoMin != 0 && expoMax != 0) {
    if (total != 0 && (total < double(expoMin) || total > double(expoMax))) {
      // The time edits' handler calls this on every keystroke in external mode. Someone who has
      // just cleared one field to retype it would otherwise get a box in the middle of typing, so
      // with an empty field an out-of-range sum just yields 0.
      if (anyEmpty) return 0;
      const QString text =
          xlate_qformat("ids_exptimeoutofrange", FormatExposureTime(expoMin), FormatExposureTime(expoMax));
      // OK writes the nearer limit into the edits, yet the result is still 0: with limits 100 and
      // 15000000, a typed 20 s becomes 15 s on screen and the caller has to read again to use it.
      if (AskOkCancelBox(parent, text, MessageIcon::Information))
        ShowTriggerTime(edits, total < double(expoMin) ? expoMin : expoMax);
      return 0;
    }
  } else if (total < 0 || total > double(UINT32_MAX)) {
    edits.seconds->setFocus();
    ShowMessageBox(parent, xlate_qstring("ids_exptimeinvalid"), MessageIcon::Information);
    return 0;
  }
  // The cast cannot overflow: with known limits the sum is 0 or lies between them, and without
  // them it was checked against UINT32_MAX.
  return uint32_t(total);
}

// Splits whole microseconds over the edits, the inverse of ReadTriggerTime: 1234567 becomes 1, 234
// and 567. It sets the texts only; callers that must keep the edits' handler quiet set
// settingTimes_ around the call.
void ShowTriggerTime(const TriggerTimeEdits& edits, uint32_t t) {
  edits.seconds->setText(QString::number(t / 1000000u));
  edits.milliseconds->setText(QString::number((t % 1000000u) / 1000u));
  edits.microseconds->setText(QString::number(t % 1000u));
}

// ---- The dialog ----------------------------------------------------------------------

// What the runs ask of the dialog and, through the pane, of the live frame.
class CCameraTriggerDlg::RunHost final : public TriggerRunHost {
 public:
  explicit RunHost(CCameraTriggerDlg& dlg) : dlg_(dlg) {}

  QWidget* Window() override { return &dlg_; }
  uint32_t ReadTriggerTime() override { return dlg_.ReadTriggerTime(); }
  // Answers the typed gain only if it lies within the camera's limits. Otherwise it focuses the
  // edit, explains which of the two faults it is (not a whole number, or outside the limits) and
  // returns nullopt, so a caller has no message of its own to show.
  std::optional<uint16_t> ReadTriggerGain() override {
    QLineEdit* edit = Control<QLineEdit>(dlg_, kTriggerGain);
    bool ok = false;
    const uint32_t gain = edit->text().trimmed().toUInt(&ok, 10);
    if (ok && gain >= dlg_.gainMin_ && gain <= dlg_.gainMax_) return uint16_t(gain);
    edit->setFocus();
    ShowMessageBox(&dlg_,
                   ok ? xlate_qformat("ids_intminmax", int(dlg_.gainMin_), int(dlg_.gainMax_))
                      : xlate_qstring("ids_integerinvalid"),
                   MessageIcon::Information);
    return std::nullopt;
  }
  QString CountText() override { return Control<QLineEdit>(dlg_, kCount)->text(); }
  void SetCountText(const QString& text) override { Control<QLineEdit>(dlg_, kCount)->setText(text); }
  void FocusCount() override { Control<QLineEdit>(dlg_, kCount)->setFocus(); }
  // After the edits are filled, the dialog's copy of the trigger time is taken from the runs, so
  // that a later AttachRuns hands over the same value. The test of runs_ covers a call made before
  // the pointer is set.
  void ShowTriggerTime(uint32_t microseconds) override {
    dlg_.settingTimes_ = true;
    camera::ShowTriggerTime(dlg_.TimeEdits(), microseconds);
    dlg_.settingTimes_ = false;
    dlg_.triggerExpoTime_ = dlg_.runs_ ? dlg_.runs_->TriggerExpoTime() : dlg_.triggerExpoTime_;
  }
  void OnGainSent() override { dlg_.gainEdited_ = false; }
  void ShowRunButton(int id, RunButtonText text) override {
    QString shown;
    switch (text) {
      case RunButtonText::kStop:
        shown = xlate_qstring("ids_stop");
        break;
      case RunButtonText::kSequence:
        shown = xlate_qstring("ids_squ");
        break;
      case RunButtonText::kInitial:
        // The texts InitControls saved from the template, so a button returns to its own wording
        // after showing Stop. Any id other than kSingle and kLoop gets the text of Multiple.
        shown = id == kSingle ? dlg_.singleText_ : id == kLoop ? dlg_.loopText_ : dlg_.multipleText_;
        break;
    }
    Control<QAbstractButton>(dlg_, id)->setText(shown);
  }
  // Passes on the enables worked out by the runs. When asked, the source list also goes back to
  // its first entry, under a blocker so that the change raises no signal.
  void ApplyEnables(const TriggerBlockEnables& enables) override {
    for (const auto& [id, on] : enables.controls) dlg_.Enable(id, on);
    if (enables.sourceToFirst) {
      const QSignalBlocker block(dlg_.Combo(kSource));
      dlg_.Combo(kSource)->setCurrentIndex(0);
    }
  }
  uint32_t Activity() const override { return dlg_.activity(); }
  void SetActivityFlag(uint32_t bit, bool on) override {
    if (dlg_.owner() != nullptr) dlg_.owner()->SetActivityFlags(on, bit);
  }
  void AnnounceTriggerSettled() override { dlg_.AnnounceTriggerChanged(); }
  bool ResolutionEntries() const override { return dlg_.Combo(kResolution)->count() > 0; }
  bool StillEntries() const override { return dlg_.hasStillList_ && dlg_.Combo(kStill)->count() > 0; }
  // Only the sequence timer is served; other ids are ignored. The running timer is killed first,
  // so at most one is alive and timerEvent can recognise it by the single id kept in
  // sequenceTimer_. Qt repeats the timer until KillTimer is called.
  void SetTimer(int id, uint32_t milliseconds) override {
    if (id != kSequenceTimer) return;
    KillTimer(id);
    dlg_.sequenceTimer_ = dlg_.startTimer(int(milliseconds));
  }
  void KillTimer(int id) override {
    if (id != kSequenceTimer || dlg_.sequenceTimer_ == 0) return;
    dlg_.killTimer(dlg_.sequenceTimer_);
    dlg_.sequenceTimer_ = 0;
  }

  // Copies the live frame's steps into the runs' own type. Without a live frame the result is a
  // default one with no steps.
  TriggerSequence Sequence() override {
    TriggerSequence sequence;
    if (LiveFrameOps* live = dlg_.Live()) {
      const LiveFrameOps::TriggerSequence own = live->GetTriggerSequence();
      sequence.kind = own.kind;
      for (const LiveFrameOps::TriggerStep& step : own.steps)
        sequence.steps.push_back({step.exposure, step.gain, step.interval});
    }
    return sequence;
  }
  // The live frame keeps its sequence to itself: the first step's time and gain go
  // to the camera with the run instead.
  void SetFirstSequenceStep(uint32_t /*exposure*/, uint32_t /*gain*/) override {}
  void UpdateStatusText() override { dlg_.RefreshStatus(); }
  // The status text shows the target the runs hold.
  void SetTriggerSeries(uint32_t /*target*/) override { dlg_.RefreshStatus(); }
  void StartExposureCountdown(uint32_t length, uint32_t mode) override {
    if (LiveFrameOps* live = dlg_.Live()) live->StartExposureCountdown(length, mode);
  }
  void RestartTriggerCountdown() override {
    if (LiveFrameOps* live = dlg_.Live()) live->RestartTriggerCountdown();
  }
  void RestartSequenceNumbering() override {
    if (LiveFrameOps* live = dlg_.Live()) live->RestartSequenceNumbering();
  }
  void ResetRecordingCounters() override {}
  bool Astronomy() const override { return dlg_.owner() != nullptr && dlg_.owner()->Setup().astronomy; }
  int32_t RecordFlags() override { return 0; }
  // nullopt covers both a missing live frame and a name request that was not answered, so the runs
  // see one way of not recording.
  std::optional<RecordName> AskRecordName() override {
    LiveFrameOps* live = dlg_.Live();
    LiveFrameOps::RecordName answer;
    if (live == nullptr || !live->AskRecordName(answer)) return std::nullopt;
    return RecordName{answer.path, int32_t(answer.limit1), int32_t(answer.limit2)};
  }

 private:
  CCameraTriggerDlg& dlg_;
};

// Builds the runs with what stays the same for the dialog's life; the camera comes later through
// AttachRuns. The setup carries bare pointers to the shared state and to runHost_, so the host has
// to live as long as the runs.
void CCameraTriggerDlg::MakeRuns() {
  runHost_ = std::make_unique<RunHost>(*this);
  TriggerRuns::Setup setup;
  setup.state = &TheTriggerState();
  setup.host = runHost_.get();
  setup.hasGain = hasGain_;
  setup.hasStillList = hasStillList_;
  if (owner() != nullptr) {
    setup.profile = owner()->Profile();
    const bool hidden = owner()->Setup().hiddenMode;
    // Retrying is on unless the program runs in hidden mode or the profile has TriggerRetry set to
    // 0; a missing entry counts as 1, and so does a missing profile.
    setup.retry = !(hidden || (setup.profile != nullptr && setup.profile->GetProfileInt("SYSTEM", "TriggerRetry", 1) == 0));
  }
  runs_ = std::make_unique<TriggerRuns>(setup);
}

// Hands the current camera, engine handle, limits and trigger time to the runs. It must follow
// whatever changes expoMin_ and expoMax_, or the runs would check times against the previous
// camera's range. Without a camera it passes null and zero flags, which is how
// DisableWithoutCamera detaches them.
void CCameraTriggerDlg::AttachRuns() {
  if (!runs_) return;
  engine_ = EngineCalls(engineHandle());
  // Replaces the object whose bare pointer the previous Attach was given, so nothing may use the
  // runs between this line and the Attach below.
  engineRuns_ = std::make_unique<EngineTriggerCalls>(engine_);
  CameraCalls* cam = Ostrel();
  runs_->Attach({cam, cam != nullptr ? modelInfo().flag : 0, cam != nullptr ? modelInfo().ioctrol : 0u},
                engineRuns_.get());
  runs_->SetExposureRange(expoMin_, expoMax_);
  runs_->SetTriggerExpoTime(triggerExpoTime_);
}

// Ends the current run. Before MakeRuns there is nothing to stop, but the run value in the shared
// state is still cleared, since other code reads it there.
void CCameraTriggerDlg::ResetRuns() {
  if (runs_)
    runs_->Reset();
  else
    TheTriggerState().run.store(0, std::memory_order_relaxed);
}


// The two flags must match the template's variant: controls tied to a flag are looked up and used
// without a null test wherever the flag is set. Anchors are registered here by id, before the
// controls exist.
CCameraTriggerDlg::CCameraTriggerDlg(const CameraPaneState* state, bool hasStillList, bool hasGain)
    : CCameraBaseDlg(state), hasStillList_(hasStillList), hasGain_(hasGain), callback_(this) {
  AddAnchor(kSnap, kAnchorLeftHalf);
  AddAnchor(kAeOptions, kAnchorLeftHalf);
  AddAnchor(kDefaults, kAnchorRightHalf);
  AddAnchor(kRecord, kAnchorRightHalf);
  AddAnchor(kResolution, kAnchorStretch);
  AddAnchor(kSource, kAnchorStretch);
  AddAnchor(kFormat, kAnchorStretch);
  AddAnchor(kVideoRadio, kAnchorLeftHalf);
  AddAnchor(kTriggerRadio, kAnchorRightHalf);
  AddAnchor(kTargetValue, kAnchorMove);
  AddAnchor(kExpoButton, kAnchorMoveRestore);
  if (hasGain_) AddAnchor(kGainButton, kAnchorMoveRestore);
  AddAnchor(kTargetSlider, kAnchorStretch);
  AddAnchor(kExpoSlider, kAnchorStretch);
  if (hasGain_) AddAnchor(kGainSlider, kAnchorStretch);
  AddAnchor(kSingle, kAnchorLeftHalf);
  AddAnchor(kLoop, kAnchorRightHalf);
  // Placed by this dialog's own relayout.
  if (hasGain_)
    for (int id : {kTriggerGainLabel, kTriggerGain, kTriggerGainSpin}) AddAnchor(id, kAnchorNone);
  // RelayoutAnchors reads the initial rectangle of every one of these and dereferences it without
  // a test, so an id it places has to be registered as well, even though the layout itself leaves
  // it alone.
  for (int id : {kSecondsUnit, kMillisecondsUnit, kMicrosecondsUnit, kMultiple, kTriggerOptions, kCount, kCountSpin,
                 kSeconds, kSecondsSpin, kMilliseconds, kMillisecondsSpin, kMicroseconds, kMicrosecondsSpin})
    AddAnchor(id, kAnchorNone);
  if (hasStillList_) AddAnchor(kStill, kAnchorStretch);
}

// The camera is told to stop calling first, and only then is the callback detached; in the
// opposite order the library could still call in with a context already given up.
CCameraTriggerDlg::~CCameraTriggerDlg() {
  if (registeredOn_ != nullptr) registeredOn_->put_ExpoCallback(nullptr, nullptr);
  callback_.Detach();
}

const DialogTemplate* CCameraTriggerDlg::FindTemplate(int templateId) const {
  for (const DialogTemplate& t : kTriggerTemplates)
    if (t.id == templateId) return &t;
  return CCameraBaseDlg::FindTemplate(templateId);
}

// The camera's calls, or null when there is no pane, another kind of device or no camera attached.
// Every use in this file that needs a camera goes through here and tests the result.
CameraCalls* CCameraTriggerDlg::Ostrel() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

LiveFrameOps* CCameraTriggerDlg::Live() const { return owner() != nullptr ? owner()->CurrentLiveFrame() : nullptr; }

CaptureFormatSource CCameraTriggerDlg::FormatSource() const {
  CaptureFormatSource s;
  s.kind = kind();
  s.camera = Ostrel();
  s.engine = EngineCalls(engineHandle());
  s.profile = owner() != nullptr ? owner()->Profile() : nullptr;
  return s;
}

QComboBox* CCameraTriggerDlg::Combo(int id) const { return Control<QComboBox>(*this, id); }

void CCameraTriggerDlg::Enable(int id, bool on) const {
  if (QWidget* w = TemplateControlOf(*this, id)) w->setEnabled(on);
}

TriggerTimeEdits CCameraTriggerDlg::TimeEdits() const {
  return {Control<QLineEdit>(*this, kSeconds), Control<QLineEdit>(*this, kMilliseconds),
          Control<QLineEdit>(*this, kMicroseconds)};
}

// Although const, it can show a message box and move the focus; the cast is there because the box
// needs a parent that is not const.
uint32_t CCameraTriggerDlg::ReadTriggerTime() const {
  return camera::ReadTriggerTime(TimeEdits(), expoMin_, expoMax_, const_cast<CCameraTriggerDlg*>(this));
}

bool CCameraTriggerDlg::HasIoLines() const { return modelInfo().ioctrol != 0; }

void CCameraTriggerDlg::PlaceTriggerBlock() {
  // The trigger block takes the video block's place: "Trigger Source:" where "Auto
  // Exposure" is, and the dialog ends where the trigger block now ends.
  const QWidget* autoBox = TemplateControlOf(*this, kAutoBox);
  const QWidget* source = TemplateControlOf(*this, kSourceLabel);
  const QWidget* multiple = TemplateControlOf(*this, kMultiple);
  const QWidget* defaults = TemplateControlOf(*this, kDefaults);
  // Both distances are measured before anything moves. In template units the move is kY0 - kYT =
  // -144 and the height lost is 144, so variant A shrinks from 411 to 267, which leaves 6 below
  // the block. Measuring real geometry keeps this right if the controls were created at another
  // scale. A second call would measure the moved controls and find nothing left to do.
  blockMove_ = autoBox->geometry().top() - source->geometry().top();
  heightLoss_ = multiple->geometry().bottom() - defaults->geometry().bottom();
  for (int id : kTriggerBlock)
    if (QWidget* w = TemplateControlOf(*this, id)) w->move(w->x(), w->y() + blockMove_);
  resize(width(), height() - heightLoss_);
}

// Runs once on the freshly made controls. The connections come before InitControls and the list
// fills, so signals raised by program changes already arrive here; blockers, fillingLists_,
// initialised_ and the two setting flags keep those from being taken for the user's.
void CCameraTriggerDlg::PrepareControls() {
  PlaceTriggerBlock();
  MakeRuns();
  formats_.Load(owner() != nullptr ? owner()->Profile() : nullptr);
  connect(Control<QAbstractButton>(*this, kSnap), &QAbstractButton::clicked, this, [this] { Snap(); });
  connect(Control<QAbstractButton>(*this, kRecord), &QAbstractButton::clicked, this, [this] { Record(); });
  connect(Control<QAbstractButton>(*this, kVideoRadio), &QAbstractButton::clicked, this, [this] { ChooseVideoMode(); });
  connect(Control<QAbstractButton>(*this, kTriggerRadio), &QAbstractButton::clicked, this,
          [this] { ChooseTriggerMode(); });
  connect(Combo(kResolution), &QComboBox::currentIndexChanged, this, [this](int i) { OnResolution(i); });
  if (hasStillList_)
    connect(Combo(kStill), &QComboBox::currentIndexChanged, this, [this](int i) { OnStillResolution(i); });
  connect(Combo(kFormat), &QComboBox::currentIndexChanged, this, [this](int i) { OnCaptureFormat(i); });
  // Unlike currentIndexChanged on the other lists, activated reports only a choice by the user.
  // FillSources can therefore select the saved source without switching the trigger mode, and
  // ChooseTriggerMode calls OnSourceChanged itself.
  connect(Combo(kSource), &QComboBox::activated, this, [this](int i) { OnSourceChanged(i); });
  connect(Control<QAbstractButton>(*this, kTriggerOptions), &QAbstractButton::clicked, this,
          [this] { OpenTriggerOptions(); });
  connect(Control<QAbstractButton>(*this, kSingle), &QAbstractButton::clicked, this, [this] {
    if (runs_) runs_->OnSingle();
  });
  connect(Control<QAbstractButton>(*this, kLoop), &QAbstractButton::clicked, this, [this] {
    if (runs_) runs_->OnLoop();
  });
  connect(Control<QAbstractButton>(*this, kMultiple), &QAbstractButton::clicked, this, [this] {
    if (runs_) runs_->StartMultiple(true);
  });
  // textEdited is not raised by setText, so a count written by the runs or by SetSequenceSteps is
  // not committed back from here.
  connect(Control<QLineEdit>(*this, kCount), &QLineEdit::textEdited, this, [this] {
    if (initialised_ && runs_) runs_->CommitFrameCount(true);
  });
  // A time or gain typed in external mode goes to the camera at once (the frames
  // come from the camera's own trigger); a hardware sequence brings its own.
  for (int id : {kSeconds, kMilliseconds, kMicroseconds})
    connect(Control<QLineEdit>(*this, id), &QLineEdit::textEdited, this, [this] {
      // In the software modes a typed time is left in the edits, and the runs read it through
      // RunHost. Only external mode needs it on the camera at once.
      if (settingTimes_ || !ExternalDirect()) return;
      if (CameraCalls* cam = Ostrel()) {
        const uint32_t t = ReadTriggerTime();
        if (t != 0 && t >= expoMin_ && t <= expoMax_) {
          cam->put_ModeTime(1, int32_t(t));
          triggerExpoTime_ = t;
        if (runs_) runs_->SetTriggerExpoTime(t);
        }
      }
    });
  connect(Control<QAbstractButton>(*this, kAutoBox), &QAbstractButton::clicked, this, [this] { OnAutoExposure(); });
  connect(Control<QSlider>(*this, kTargetSlider), &QSlider::valueChanged, this, [this](int p) { OnTargetMoved(p); });
  connect(Control<QSlider>(*this, kExpoSlider), &QSlider::valueChanged, this,
          [this](int p) { OnExposureSliderMoved(p); });
  connect(Control<QSlider>(*this, kExpoSlider), &QSlider::sliderReleased, this, [this] { OnExposureSliderReleased(); });
  connect(Control<QAbstractButton>(*this, kExpoButton), &QAbstractButton::clicked, this, [this] { EnterExposure(); });
  connect(Control<QAbstractButton>(*this, kAeOptions), &QAbstractButton::clicked, this, [this] { AeOptions(); });
  connect(Control<QAbstractButton>(*this, kDefaults), &QAbstractButton::clicked, this, [this] { Defaults(); });
  if (hasGain_) {
    connect(Control<QSlider>(*this, kGainSlider), &QSlider::valueChanged, this, [this](int p) { OnGainSliderMoved(p); });
    connect(Control<QAbstractButton>(*this, kGainButton), &QAbstractButton::clicked, this, [this] { EnterGain(); });
    // textChanged also fires for setText, which is why the program's own changes have to set
    // settingGainEdit_. gainEdited_ stays true until the typed value reaches the camera;
    // ChooseVideoMode uses it to decide whether the gain still has to be sent.
    connect(Control<QLineEdit>(*this, kTriggerGain), &QLineEdit::textChanged, this, [this] {
      if (settingGainEdit_) return;
      gainEdited_ = true;
      CameraCalls* cam = Ostrel();
      if (!ExternalDirect() || cam == nullptr) return;
      bool ok = false;
      const uint32_t g = Control<QLineEdit>(*this, kTriggerGain)->text().toUInt(&ok);
      if (ok && g >= gainMin_ && g <= gainMax_) {
        cam->put_ExpoAGain(uint16_t(g));
        gainEdited_ = false;
      }
    });
  }
  // Enter never reaches a default button of the pane: the edits that take it post
  // their message, every other control swallows it.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  // The dialog filters itself as well, so Enter is swallowed when the dialog has the focus. The
  // loop above covers only the children that exist at this point; a control created later would
  // need the filter installed on its own.
  installEventFilter(this);
}

// Sets limits and starting values that do not depend on a camera. The button texts are saved
// before any run can replace them with Stop, and initialised_ is set last, so count edits are not
// committed while values are still being put in place.
void CCameraTriggerDlg::InitControls() {
  Control<QLabel>(*this, kMicrosecondsUnit)->setText(xlate_qstring("ids_us"));
  for (int id : {kSecondsUnit, kMillisecondsUnit, kMicrosecondsUnit})
    Control<QLabel>(*this, id)->setAlignment(Qt::AlignCenter);
  singleText_ = Control<QAbstractButton>(*this, kSingle)->text();
  loopText_ = Control<QAbstractButton>(*this, kLoop)->text();
  multipleText_ = Control<QAbstractButton>(*this, kMultiple)->text();
  Control<QSlider>(*this, kTargetSlider)->setRange(16, 220);
  auto* count = Control<QLineEdit>(*this, kCount);
  count->setMaxLength(5);
  Control<CUpDownCtrl>(*this, kCountSpin)->SetRange(1, 65534);
  const int seqNum = owner() != nullptr ? owner()->Profile()->GetProfileInt(kSection, "SeqNum", 1) : 1;
  count->setText(QString::number(seqNum));
  // The profile may hold any integer, so it is clamped before the cast: without that, 65537 would
  // wrap to 1 in 16 bits.
  if (runs_) runs_->SetFrameTarget(uint16_t(std::clamp<int>(seqNum, int(kMinFrameCount), int(kMaxFrameCount))));
  // Six digits match the largest value of the spin controls below, 999999; ReadTriggerTime adds
  // the fields up, so 1500 ms is a legal entry.
  for (int id : {kSeconds, kMilliseconds, kMicroseconds}) Control<QLineEdit>(*this, id)->setMaxLength(6);
  for (int id : {kMillisecondsSpin, kMicrosecondsSpin}) Control<CUpDownCtrl>(*this, id)->SetRange(0, 999999);
  Enable(kResolution, false);
  if (hasStillList_) Enable(kStill, false);
  Control<QLabel>(*this, kTargetValue)->setText(QStringLiteral("120"));
  {
    // With its signals blocked the slider does not run OnTargetMoved, so nothing is sent to a
    // camera; for the same reason the label above is set by hand.
    const QSignalBlocker block(Control<QSlider>(*this, kTargetSlider));
    Control<QSlider>(*this, kTargetSlider)->setValue(120);
  }
  if (hasGain_) Control<QLineEdit>(*this, kTriggerGain)->setMaxLength(5);
  {
    // Until a camera attaches the format list is the two names; the camera refills it.
    const QSignalBlocker block(Combo(kFormat));
    Combo(kFormat)->addItem(QStringLiteral("RGB"), int(kCaptureFormatRgb24));
    Combo(kFormat)->addItem(QStringLiteral("RAW"), int(kCaptureFormatRaw));
    Combo(kFormat)->setCurrentIndex(formats_.value() == kCaptureFormatRaw ? 1 : 0);
  }
  ShowModeBlock();
  // Kept as the unwidened original. UpdateFromCamera computes each new width from it, so attaching
  // several cameras in turn does not widen the button further each time. Without a captured
  // rectangle it stays empty, and the widening is skipped.
  expoButtonRect_ = anchorLayout().InitialRect(kExpoButton) ? *anchorLayout().InitialRect(kExpoButton) : AnchorRect{};
  settingTimes_ = false;
  settingGainEdit_ = false;
  initialised_ = true;
}

// The two blocks lie over each other after PlaceTriggerBlock, so exactly one may be visible: video
// in mode 0, trigger in modes 1 and 2.
void CCameraTriggerDlg::ShowModeBlock() {
  const bool video = TheTriggerState().Mode() == 0;
  for (int id : kVideoBlock)
    if (QWidget* w = TemplateControlOf(*this, id)) w->setVisible(video);
  for (int id : kTriggerBlock)
    if (QWidget* w = TemplateControlOf(*this, id)) w->setVisible(!video);
}

// Models with I/O lines get six sources, the software one last; the others get two, software at 0
// and external at 1. The position in the list is also the number stored in the profile and, for
// I/O models, sent to the camera, so the order must not change.
void CCameraTriggerDlg::FillSources() {
  QComboBox* source = Combo(kSource);
  const QSignalBlocker block(source);
  source->clear();
  const bool io = HasIoLines();
  if (io) {
    for (const char* key : {"ids_ioctrlii", "ids_ioctrlg0", "ids_ioctrlg1", "ids_ioctrlco", "ids_ioctrlpw", "ids_sw"})
      source->addItem(xlate_qstring(key));
  } else {
    source->addItem(xlate_qstring("ids_sw"));
    source->addItem(xlate_qstring("ids_extrigger"));
  }
  const int saved = owner() != nullptr ? owner()->Profile()->GetProfileInt(kSection, io ? "IoSource" : "Source", 0) : 0;
  // The saved index may come from a model with a longer list: a stored 4 becomes 1 when there are
  // only two entries.
  source->setCurrentIndex(std::clamp(saved, 0, source->count() - 1));
  // Without an external trigger there is nothing to choose, and the list stays visible but
  // disabled.
  source->setEnabled((modelInfo().flag & kModelExternalTrigger) != 0);
}

// Reloads the sizes and formats from the camera. Clearing, adding and selecting all raise
// currentIndexChanged; fillingLists_ makes the handlers drop these, or each refill would ask the
// live window to change the size.
void CCameraTriggerDlg::FillResolutions() {
  fillingLists_ = true;
  QComboBox* live = Combo(kResolution);
  QComboBox* still = hasStillList_ ? Combo(kStill) : nullptr;
  live->clear();
  if (still) still->clear();
  if (CameraCalls* cam = Ostrel()) {
    const uint32_t count = cam->get_ResolutionNumber();
    for (uint32_t i = 0; i < count; ++i) {
      int32_t w = 0, h = 0;
      if (cam->get_Resolution(i, &w, &h) < 0) continue;
      const QString text = QStringLiteral("%1 %2 %3").arg(w).arg(xlate_qstring("ids_mul")).arg(h);
      live->addItem(text);
      if (still) still->addItem(text);
    }
    uint32_t index = 0;
    if (cam->get_eSize(&index) >= 0 && int(index) < live->count()) live->setCurrentIndex(int(index));
    if (still && cam->get_eStillSize(&index) >= 0 && int(index) < still->count()) still->setCurrentIndex(int(index));
  }
  live->setEnabled(live->count() > 0);
  if (still) still->setEnabled(still->count() > 0);
  FillCaptureFormats();
  fillingLists_ = false;
}

// Can run inside FillResolutions, where fillingLists_ is already true. It therefore restores the
// earlier value and does not simply clear the flag, which would open the handlers while the outer
// fill is still going on.
void CCameraTriggerDlg::FillCaptureFormats() {
  const bool filling = fillingLists_;
  fillingLists_ = true;
  formats_.Fill(*Combo(kFormat), FormatSource());
  fillingLists_ = filling;
}

// Sends the typed time to the camera's slot 1, the trigger time; slot 0 holds the video time. The
// range is tested again because ReadTriggerTime does not apply it while a limit is 0: with both at
// 0, a typed 500 is returned but not sent.
void CCameraTriggerDlg::SendTriggerTimeIfValid() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  const uint32_t t = ReadTriggerTime();
  if (t != 0 && t >= expoMin_ && t <= expoMax_) {
    cam->put_ModeTime(1, int32_t(t));
    triggerExpoTime_ = t;
        if (runs_) runs_->SetTriggerExpoTime(t);
  }
}

// Puts both stored times on the camera before something restarts or closes the stream: a new
// resolution, a video recording or the closing of the live frame.
void CCameraTriggerDlg::ApplyModeTimes() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  cam->put_ModeTime(0, int32_t(videoExpoTime_));
  SendTriggerTimeIfValid();
}

// The mode is kept in the profile only in hidden mode.
void CCameraTriggerDlg::WriteHiddenTrigger() const {
  if (owner() != nullptr && owner()->Setup().hiddenMode)
    owner()->Profile()->WriteProfileInt(kSection, "Trigger", TheTriggerState().Mode());
}

void CCameraTriggerDlg::RefreshStatus() const {
  if (LiveFrameOps* live = Live()) live->UpdateStatusText();
}

void CCameraTriggerDlg::AnnounceTriggerChanged() {
  if (owner() != nullptr) owner()->SetActivityFlags(false, kActivityTriggerChanged);
}

bool CCameraTriggerDlg::SequenceSet() const {
  const LiveFrameOps* live = Live();
  return live != nullptr && live->GetTriggerSequence().kind != 0;
}

// Multiple reads as a sequence button only while triggering with a sequence set. In video mode it
// shows its own text even if the live frame still holds a sequence.
void CCameraTriggerDlg::ShowMultipleText() {
  const bool sequence = TheTriggerState().Mode() != 0 && SequenceSet();
  Control<QAbstractButton>(*this, kMultiple)->setText(sequence ? xlate_qstring("ids_squ") : multipleText_);
}

void CCameraTriggerDlg::RestoreRunTexts() {
  Control<QAbstractButton>(*this, kSingle)->setText(singleText_);
  Control<QAbstractButton>(*this, kLoop)->setText(loopText_);
  ShowMultipleText();
}

// Only cameras with the Precise capability need this: there a change of mode makes the pane read
// the frame rate again.
void CCameraTriggerDlg::PostFrameRateReread() const {
  if (owner() != nullptr && state().caps.Precise) const_cast<CCameraPane*>(owner())->RefreshFrameRate();
}

// Safe to call repeatedly: an earlier timer is killed before a new one starts, and 0 marks that
// none is running.
void CCameraTriggerDlg::StartWatchdog(bool on) {
  if (watchdogTimer_ != 0) killTimer(watchdogTimer_);
  watchdogTimer_ = on ? startTimer(kWatchdogMs) : 0;
}

// Brings every control in line with the mode already stored in the shared state, so callers must
// store the mode first. It ends by showing the block that belongs to the mode.
void CCameraTriggerDlg::ApplyModeToControls() {
  WriteHiddenTrigger();
  ShowMultipleText();
  Enable(kSnap, true);
  const bool trigger = TheTriggerState().Mode() != 0;
  if (trigger) {
    for (int id : {kAutoBox, kTargetSlider, kExpoSlider, kRecord, kExpoButton, kAeOptions, kDefaults}) Enable(id, false);
    if (hasGain_) {
      for (int id : {kGainButton, kGainSlider}) Enable(id, false);
      for (int id : {kTriggerGain, kTriggerGainSpin}) Enable(id, true);
    }
    for (int id : kTimeControls) Enable(id, true);
    // Comes after the enables above, so what the runs decide for their buttons is not overwritten
    // by them.
    if (runs_) runs_->UpdateTriggerControls();
  } else {
    if (CameraCalls* cam = Ostrel()) {
      // Starts from the default, so a read that fails without writing leaves a usable exposure to
      // show.
      uint32_t e = expoDefault_;
      cam->get_ExpoTime(&e);
      videoExpoTime_ = e;
      ShowExposure();
    }
    if (hasGain_)
      for (int id : {kTriggerGain, kTriggerGainSpin}) Enable(id, false);
    for (int id : kTimeControls) Enable(id, false);
    for (int id : {kSingle, kLoop, kMultiple}) Enable(id, false);
    if (runs_) runs_->UpdateRunButtons();
    for (int id : {kCount, kCountSpin, kTriggerOptions, kSource}) Enable(id, false);
    for (int id : {kRecord, kAutoBox, kAeOptions, kDefaults}) Enable(id, true);
    UpdateAeControls();
    if (owner() != nullptr) owner()->PostAeRegionState();
    // Posted and not called directly, so the refresh runs from event() after this method and its
    // caller have finished their changes.
    QCoreApplication::postEvent(this, new ExposureRefreshEvent(1));
    Control<QAbstractButton>(*this, kLoop)->setText(loopText_);
    Control<QAbstractButton>(*this, kSingle)->setText(singleText_);
    Enable(kResolution, Combo(kResolution)->count() > 0);
    if (hasStillList_) Enable(kStill, Combo(kStill)->count() > 0);
  }
  ShowModeBlock();
}

// Brings dialog, runs and shared state back to video mode with no camera. The order counts: the
// limits are zeroed and the mode stored before AttachRuns, which hands both the empty range and
// the null camera to the runs, and before RestoreRunTexts, which picks the text of Multiple by
// mode.
void CCameraTriggerDlg::DisableWithoutCamera() {
  for (int id : {kAutoBox, kAeOptions, kDefaults, kTargetSlider, kExpoSlider, kExpoButton, kSnap, kRecord, kVideoRadio,
                 kTriggerRadio, kSingle, kLoop, kMultiple, kCount, kTriggerOptions, kSeconds, kSecondsSpin,
                 kMilliseconds, kMillisecondsSpin, kMicroseconds, kMicrosecondsSpin})
    Enable(id, false);
  if (hasGain_)
    for (int id : {kGainSlider, kGainButton, kTriggerGain, kTriggerGainSpin}) Enable(id, false);
  expoMin_ = expoMax_ = expoDefault_ = 0;
  gainMin_ = gainMax_ = gainDefault_ = 0;
  videoExpoTime_ = triggerExpoTime_ = 0;
  TriggerState& ts = TheTriggerState();
  ts.mode.store(0, std::memory_order_relaxed);
  ResetRuns();
  ts.mixOn.store(false, std::memory_order_relaxed);
  RestoreRunTexts();
  AttachRuns();
  fillingLists_ = true;
  Combo(kResolution)->clear();
  Enable(kResolution, false);
  if (hasStillList_) {
    Combo(kStill)->clear();
    Enable(kStill, false);
  }
  fillingLists_ = false;
  Enable(kFormat, false);
  Enable(kSource, false);
  StartWatchdog(false);
  // The last camera to get the callback is released here; clearing registeredOn_ afterwards keeps
  // the destructor from calling it again.
  if (registeredOn_ != nullptr) registeredOn_->put_ExpoCallback(nullptr, nullptr);
  registeredOn_ = nullptr;
}

// Sets the whole dialog up for the camera now attached. The ranges come before AttachRuns, which
// copies them, and the mode's controls before FillResolutions, whose enables for the size lists
// then stand. The mode itself is not changed here: a camera attached in trigger mode stays in it.
void CCameraTriggerDlg::UpdateFromCamera() {
  recordPending_ = false;
  CameraCalls* cam = Ostrel();
  TriggerState& ts = TheTriggerState();
  if (cam == nullptr) {
    DisableWithoutCamera();
    ShowModeBlock();
    return;
  }
  FillSources();
  RefreshExposureRanges();
  AttachRuns();
  // The default exposure is shown if the camera does not fill in its trigger time.
  int32_t t = int32_t(expoDefault_);
  cam->get_ModeTime(1, &t);
  settingTimes_ = true;
  ShowTriggerTime(TimeEdits(), uint32_t(t));
  settingTimes_ = false;
  const bool video = ts.Mode() == 0;
  Control<QAbstractButton>(*this, video ? kVideoRadio : kTriggerRadio)->setChecked(true);
  for (int id : {kVideoRadio, kTriggerRadio, kSnap, kRecord, kAutoBox}) Enable(id, true);
  // Mixing counts only in external mode on a camera that supports it; in any other case it is
  // switched off, whatever the profile says. The current value serves as the default when the
  // profile has no entry.
  const bool mix = ts.Mode() == 2 && ts.mixSupported.load(std::memory_order_relaxed)
                       ? owner()->Profile()->GetProfileInt("Settings", "TriggerMix", ts.MixOn()) != 0
                       : false;
  ts.mixOn.store(mix, std::memory_order_relaxed);
  ApplyModeToControls();
  RefreshStatus();
  if ((modelInfo().flag & kModelExternalTrigger) && runs_) runs_->CommitFrameCount(false);
  // The library's exposure callback posts 1182 here.
  if (registeredOn_ != nullptr && registeredOn_ != cam) registeredOn_->put_ExpoCallback(nullptr, nullptr);
  // Arming follows the release of the previous camera, so only one camera at a time is registered
  // to post to this dialog. registeredOn_ remembers which one for the release.
  cam->put_ExpoCallback(&PostExposureRefresh, callback_.Arm());
  registeredOn_ = cam;
  FillResolutions();
  // The exposure button is as wide as the longest exposure's text, from its right edge.
  const int width = Control<QWidget>(*this, kExpoButton)
                        ->fontMetrics()
                        .horizontalAdvance(QString::asprintf("%us999.999ms", unsigned(expoMax_ / 1'000'000)));
  // With a longest exposure of 15000000 the sample text is "15s999.999ms". If that is 80 wide and
  // the right edge is at 280, the left edge becomes 280 - 96 = 184. The change is made to the
  // initial rectangle, so it takes effect with the RelayoutAnchors below and survives later
  // resizes.
  if (width > 0 && expoButtonRect_.right > 0) {
    AnchorRect wide = expoButtonRect_;
    wide.left = expoButtonRect_.right - (width + 16);
    MutableAnchors().SetInitialRect(kExpoButton, wide);
  }
  RelayoutAnchors();
  StartWatchdog(true);
  // In trigger mode the time shown in the edits is sent again, so camera, edits and runs agree
  // from the start.
  if (ts.Mode() != 0) SendTriggerTimeIfValid();
}

// Leaves trigger mode. Doing nothing when already in video mode matters, as a click on the checked
// radio button would otherwise reset the runs and restart the countdown.
void CCameraTriggerDlg::ChooseVideoMode() {
  TriggerState& ts = TheTriggerState();
  if (ts.Mode() == 0) return;
  ts.mode.store(0, std::memory_order_relaxed);
  ResetRuns();
  ts.mixOn.store(false, std::memory_order_relaxed);
  CameraCalls* cam = Ostrel();
  // A gain that was typed but not sent, or one that a sequence's steps may have replaced, is put
  // on the camera before RefreshGain, so that the video continues with the value in the edit. Text
  // that is no number or out of range is dropped without a message.
  if (hasGain_ && cam != nullptr && (gainEdited_ || SequenceSet())) {
    bool ok = false;
    const uint32_t g = Control<QLineEdit>(*this, kTriggerGain)->text().toUInt(&ok);
    if (ok && g >= gainMin_ && g <= gainMax_) cam->put_ExpoAGain(uint16_t(g));
  }
  RefreshGain();
  AnnounceTriggerChanged();
  if (owner() != nullptr) owner()->PostAeRegionState();
  EngineCalls(engineHandle()).PutTrigger(0, 0);
  if (cam != nullptr) cam->put_ModeTime(0, int32_t(videoExpoTime_));
  if (runs_) runs_->ApplyTriggerOptions();
  ApplyModeToControls();
  RefreshStatus();
  // The length is in tenths of a second: 2500000 microseconds give 25, and anything under 100000
  // gives 0.
  if (LiveFrameOps* live = Live()) live->StartExposureCountdown(videoExpoTime_ / 100000, 1);
  PostFrameRateReread();
}

// Enters trigger mode, software or external depending on the selected source. The video time is
// stored in the camera's slot 0 first, so that it is still there when ChooseVideoMode returns.
void CCameraTriggerDlg::ChooseTriggerMode() {
  TriggerState& ts = TheTriggerState();
  if (ts.Mode() != 0) return;
  CameraCalls* cam = Ostrel();
  ResetRuns();
  if (cam != nullptr) cam->put_ModeTime(0, int32_t(videoExpoTime_));
  if (modelInfo().flag & kModelExternalTrigger) {
    const int index = Combo(kSource)->currentIndex();
    // Only the last entry is software on I/O models; on the others everything except entry 1 is. A
    // model without an external trigger skips this and goes straight to mode 1.
    const bool software = HasIoLines() ? index == kIoSoftwareSource : index != 1;
    ts.mode.store(software ? 1 : 2, std::memory_order_relaxed);
    RefreshGain();
    if (!software) {
      // The source's own handling settles the external mode.
      OnSourceChanged(index);
      ApplyModeToControls();
      PostFrameRateReread();
      return;
    }
  } else {
    ts.mode.store(1, std::memory_order_relaxed);
    RefreshGain();
  }
  ts.mixOn.store(false, std::memory_order_relaxed);
  if (ts.Mode() == 1) SendTriggerTimeIfValid();
  if (owner() != nullptr) owner()->PostAeRegionState();
  AnnounceTriggerChanged();
  EngineCalls(engineHandle()).PutTrigger(ts.Mode(), ts.Run());
  if (runs_) runs_->ApplyTriggerOptions();
  if (cam != nullptr) {
    uint32_t real = 0;
    // The camera may settle on a slightly different time than the one sent, so the edits show what
    // it reports. If the read fails they keep the typed time.
    if (cam->get_RealExpoTime(&real) >= 0) {
      settingTimes_ = true;
      ShowTriggerTime(TimeEdits(), real);
      settingTimes_ = false;
    }
  }
  ApplyModeToControls();
  RefreshStatus();
  if (LiveFrameOps* live = Live()) live->StartExposureCountdown(0, 0);
  PostFrameRateReread();
}

// Handles a newly chosen source, from the list or from ChooseTriggerMode. The choice is saved
// under IoSource or Source, since the same index means different things in the two lists. The mode
// is stored before ResetRuns and PutTrigger, which work from it.
void CCameraTriggerDlg::OnSourceChanged(int index) {
  if (index < 0 || owner() == nullptr) return;
  TriggerState& ts = TheTriggerState();
  const bool io = HasIoLines();
  if (io) {
    owner()->Profile()->WriteProfileInt(kSection, "IoSource", index);
    ts.mode.store(index == kIoSoftwareSource ? 1 : 2, std::memory_order_relaxed);
  } else if (modelInfo().flag & kModelExternalTrigger) {
    owner()->Profile()->WriteProfileInt(kSection, "Source", index);
    ts.mode.store(index == 1 ? 2 : 1, std::memory_order_relaxed);
  }
  ResetRuns();
  const bool external = ts.Mode() == 2;
  if (external) {
    if (ts.mixSupported.load(std::memory_order_relaxed))
      ts.mixOn.store(owner()->Profile()->GetProfileInt("Settings", "TriggerMix", ts.MixOn()) != 0,
                     std::memory_order_relaxed);
    RestoreRunTexts();
    // Such a model delivers one frame for each trigger, so the count is put at 1 before the run
    // below starts.
    if (modelInfo().flag & kModelSingleShotTrigger) Control<QLineEdit>(*this, kCount)->setText(QStringLiteral("1"));
  } else {
    ts.mixOn.store(false, std::memory_order_relaxed);
  }
  ShowMultipleText();
  EngineCalls(engineHandle()).PutTrigger(ts.Mode(), ts.Run());
  if (runs_) runs_->ApplyTriggerOptions();
  CameraCalls* cam = Ostrel();
  if (io && cam != nullptr) {
    int32_t result = 0;
    // The list position is itself the line number passed to the camera, for the software entry as
    // well.
    cam->IoControl(0, kIoTriggerSource, index, &result);
  }
  if (external && runs_) {
    // External mode has no start button to wait for: the run begins at once and then waits for the
    // camera's trigger. The false marks a start that the user did not click.
    runs_->StartMultiple(false);
  } else {
    if (runs_) runs_->UpdateTriggerControls();
    RefreshStatus();
  }
  WriteHiddenTrigger();
}

// Ignores the size the camera already has, so the stream is not restarted for nothing. The change
// itself is left to the live window; the last argument is 0 for the video size and 1 for the still
// size in OnStillResolution.
void CCameraTriggerDlg::OnResolution(int index) {
  if (fillingLists_ || index < 0) return;
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  uint32_t current = 0;
  if (cam->get_eSize(&current) >= 0 && int(current) == index) return;
  ApplyModeTimes();
  if (owner() != nullptr && owner()->Setup().postToLiveWindow)
    owner()->Setup().postToLiveWindow(1153, uint64_t(index), 0);
}

void CCameraTriggerDlg::OnStillResolution(int index) {
  if (fillingLists_ || index < 0) return;
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  uint32_t current = 0;
  if (cam->get_eStillSize(&current) >= 0 && int(current) == index) return;
  if (owner() != nullptr && owner()->Setup().postToLiveWindow)
    owner()->Setup().postToLiveWindow(1153, uint64_t(index), 1);
}

void CCameraTriggerDlg::OnCaptureFormat(int index) {
  if (fillingLists_ || index < 0) return;
  formats_.Choose(Combo(kFormat)->itemData(index).toInt(), FormatSource());
}

void CCameraTriggerDlg::Snap() {
  if (owner() != nullptr && owner()->Setup().frameCommand) owner()->Setup().frameCommand(30835);
}

// In trigger mode the runs do the recording. In video mode recordPending_ blocks further clicks
// until the recording flag changes in OnActivityChanged or a camera is attached, since a second
// command sent before the first took effect could undo it.
void CCameraTriggerDlg::Record() {
  if (TheTriggerState().Mode() != 0) {
    if (runs_) runs_->OnRecord();
    return;
  }
  if (recordPending_) return;
  recordPending_ = true;
  ApplyModeTimes();
  if (owner() != nullptr && owner()->Setup().frameCommand) owner()->Setup().frameCommand(30823);
}

void CCameraTriggerDlg::OpenTriggerOptions() {
  const TriggerState& ts = TheTriggerState();
  if (ts.Mode() == 0) return;
  // The options are closed during a software or mixed run. A plain external run starts by itself
  // and goes on until the mode changes, so there the sheet must open while it is active.
  if ((ts.Mode() == 1 || ts.MixOn()) && ts.Run() != 0) return;
  if (LiveFrameOps* live = Live()) live->OpenTriggerSheet();
}

void CCameraTriggerDlg::SetSequenceSteps(uint32_t count) {
  if (SequenceSet()) Control<QLineEdit>(*this, kCount)->setText(QString::number(count));
  ShowMultipleText();
}

void CCameraTriggerDlg::OnTriggerMixChanged() {
  if (runs_) runs_->UpdateRunButtons();
  ShowMultipleText();
  if (TheTriggerState().Mode() == 2 && runs_) runs_->ApplyTriggerOptions();
}

void CCameraTriggerDlg::OnTriggeredFrame(bool frameArrived) {
  if (runs_) runs_->OnTriggeredFrame(frameArrived);
}

// RAW capture may need a still in either mode. A still size that differs from the video size
// counts only in video mode and only in the variant with a still list.
bool CCameraTriggerDlg::IsStillSnapNeeded() const {
  if (RawCaptureNeedsStill(FormatSource(), formats_.value(), modelInfo().flag)) return true;
  if (!hasStillList_ || TheTriggerState().Mode() != 0 || owner() == nullptr) return false;
  return StillSizeDiffersFromVideo(owner()->LiveSizes());
}

// bits holds the flags that changed, while activity() gives their present values; both are needed,
// as the same call reports a flag going on or off.
void CCameraTriggerDlg::OnActivityChanged(bool /*on*/, uint32_t bits) {
  TriggerState& ts = TheTriggerState();
  CameraCalls* cam = Ostrel();
  if ((bits & kActivityVideoSized) && cam != nullptr) {
    // A new video size can change the exposure limits, so they are read again and given to the
    // runs before the reset. In trigger mode the engine is then told the mode once more with run
    // 0, followed by the options and the controls.
    RefreshExposureRanges();
    if (runs_) runs_->SetExposureRange(expoMin_, expoMax_);
    ResetRuns();
    if (ts.Mode() != 0) {
      EngineCalls(engineHandle()).PutTrigger(ts.Mode(), 0);
      if (runs_) runs_->ApplyTriggerOptions();
      ApplyModeToControls();
      RefreshStatus();
      if ((modelInfo().flag & kModelExternalTrigger) && runs_) runs_->CommitFrameCount(false);
      if (owner() != nullptr && owner()->Setup().hiddenMode && HasIoLines() && ts.Mode() == 2) {
        int32_t result = 0;
        cam->IoControl(0, kIoTriggerSource, Combo(kSource)->currentIndex(), &result);
      }
    }
  } else if (bits & kActivityLiveFrameClosed) {
    // A closed live frame ends triggering: the state returns to video, and both times are written
    // to the camera for the next opening.
    ts.mode.store(0, std::memory_order_relaxed);
    ResetRuns();
    ts.mixOn.store(false, std::memory_order_relaxed);
    ApplyModeTimes();
  }
  if (cam != nullptr && (bits & (kActivityLiveStitching | kActivityFocusStacking)))
    ApplyStitchingRule(owner()->Profile(), bits, activity(), *Control<QAbstractButton>(*this, kAutoBox),
                       autoExpoSuspended_, [this] { OnAutoExposure(); });
  const uint32_t now = activity();
  if ((bits & 0xE1D) && engineHandle() != 0) {
    if (now & kActivityBatchRecording) {
      Enable(kResolution, false);
      Enable(kFormat, false);
    } else {
      // The two masks differ by 0xC. Outside batch recording, a value of 0x4 gives 0 with 0xE11,
      // so the sizes stay available, but not with 0xE1D below, so the mode buttons are off.
      Enable(kResolution, !(now & 0xE11) && Combo(kResolution)->count() > 0);
      Enable(kFormat, true);
    }
    if (bits & kActivityVideoRecording) {
      // The recording has started or ended, so Record accepts a click again.
      recordPending_ = false;
      ShowRecordingOnButton(*Control<QAbstractButton>(*this, kRecord), (now & kActivityVideoRecording) != 0);
      if (runs_) runs_->UpdateRecordButton();
    }
    if (bits & kActivityBatchRecording) Enable(kSnap, !(now & kActivityBatchRecording));
    const bool radios = !(now & 0xE1D);
    Enable(kVideoRadio, radios);
    Enable(kTriggerRadio, radios);
  }
}

// Follows settings loaded into the camera. For ordinary settings only the exposure display is
// refreshed; for the defaults the dialog also returns to video mode, taking sizes, format and both
// times from the camera.
void CCameraTriggerDlg::OnSettingsLoaded(bool defaults) {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  if (!defaults) {
    RefreshExposureValues();
    return;
  }
  // The camera already has these sizes, so selecting them must not go out again through
  // OnResolution and OnStillResolution.
  fillingLists_ = true;
  uint32_t index = 0;
  if (cam->get_eSize(&index) >= 0 && int(index) < Combo(kResolution)->count()) Combo(kResolution)->setCurrentIndex(int(index));
  if (hasStillList_ && cam->get_eStillSize(&index) >= 0 && int(index) < Combo(kStill)->count())
    Combo(kStill)->setCurrentIndex(int(index));
  formats_.Reset(*Combo(kFormat), FormatSource());
  fillingLists_ = false;
  TriggerState& ts = TheTriggerState();
  ts.mode.store(0, std::memory_order_relaxed);
  ResetRuns();
  ts.mixOn.store(false, std::memory_order_relaxed);
  Control<QAbstractButton>(*this, kVideoRadio)->setChecked(true);
  AnnounceTriggerChanged();
  if (owner() != nullptr) owner()->PostAeRegionState();
  EngineCalls(engineHandle()).PutTrigger(0, 0);
  int32_t t = 0;
  // Each stored time is replaced only if its read succeeds; on failure the earlier one stays and
  // is what the countdown and the edits show below.
  if (cam->get_ModeTime(1, &t) >= 0) triggerExpoTime_ = uint32_t(t);
  if (cam->get_ModeTime(0, &t) >= 0) videoExpoTime_ = uint32_t(t);
  ApplyModeToControls();
  RefreshStatus();
  if (LiveFrameOps* live = Live()) live->StartExposureCountdown(videoExpoTime_ / 100000, 1);
  shownRealExpo_ = 0;
  RefreshExposureValues();
  settingTimes_ = true;
  ShowTriggerTime(TimeEdits(), triggerExpoTime_);
  settingTimes_ = false;
}

// Adds to the base layout what anchors cannot express: sliders that give way to widened buttons,
// the time columns and the three equal parts of the bottom row. Positions are worked out from the
// initial rectangles and not the current ones, so repeated resizing does not add up rounding
// errors.
void CCameraTriggerDlg::RelayoutAnchors() {
  CCameraBaseDlg::RelayoutAnchors();
  const CtrlAnchorLayout& layout = anchorLayout();
  if (!layout.Ready()) return;
  // A value button widened to its longest text leaves its slider the room to its left.
  for (const auto& [sliderId, buttonId] : {std::pair{kExpoSlider, kExpoButton}, std::pair{kGainSlider, kGainButton}}) {
    QWidget* slider = TemplateControlOf(*this, sliderId);
    const QWidget* button = TemplateControlOf(*this, buttonId);
    // A button at 184 and a slider at 104 leave the slider 184 - 2 - 104 = 78. The lower bound of
    // 0 holds when the button reaches over the slider's start. In variant C the gain pair is
    // missing and is skipped.
    if (slider != nullptr && button != nullptr && slider->geometry().right() >= button->x() - 2)
      slider->resize(std::max(0, button->x() - 2 - slider->x()), slider->height());
  }
  const int change = width() - layout.DesignRect().Width();
  auto initial = [&](int id) { return *layout.InitialRect(id); };
  auto place = [&](int id, int left, int width) {
    QWidget* w = TemplateControlOf(*this, id);
    const AnchorRect r = initial(id);
    w->setGeometry(left, r.top, width, r.bottom - r.top);
  };
  struct Column {
    int edit, spin, unit;
  };
  std::vector<Column> columns = {{kSeconds, kSecondsSpin, kSecondsUnit},
                                 {kMilliseconds, kMillisecondsSpin, kMillisecondsUnit},
                                 {kMicroseconds, kMicrosecondsSpin, kMicrosecondsUnit}};
  if (hasGain_) columns.push_back({kTriggerGain, kTriggerGainSpin, kTriggerGainLabel});
  const AnchorRect first = initial(kSeconds);
  const int spinWidth = initial(kSecondsSpin).right - initial(kSecondsSpin).left;
  const int editWidth = first.right - first.left;
  int share = 0, shift = 0;
  // With gain, the four columns fill the whole width and share the change; the three columns of
  // variant C keep their size and move to the middle when there is room to spare. When the dialog
  // is narrower than designed, both share the loss.
  if (hasGain_ || change < 0) {
    share = change / int(columns.size());
    // The seconds edit stays at least as wide as its spin control.
    share = std::max(share, spinWidth - editWidth);
  } else {
    shift = change / 2;
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& c = columns[i];
    const AnchorRect e = initial(c.edit);
    const AnchorRect s = initial(c.spin);
    // Each column moves by what the ones before it have gained. A change of 40 over four columns
    // gives 10 each: the seconds edit runs from 8 to 68, its spin to 84, and the milliseconds
    // start at 86, still 2 apart.
    const int left = e.left + shift + share * int(i);
    const int w = (e.right - e.left) + share;
    place(c.edit, left, w);
    place(c.spin, left + w, s.right - s.left);
    const AnchorRect u = initial(c.unit);
    const int uw = u.right - u.left;
    place(c.unit, left + (w - uw) / 2, uw);
  }
  // The bottom row: Multiple, the count with its spin, Options, in three equal widths.
  const AnchorRect m = initial(kMultiple);
  const AnchorRect o = initial(kTriggerOptions);
  const int total = o.right + change - m.left;
  const int gap = 4;
  const int third = (total - 2 * gap) / 3;
  place(kMultiple, m.left, third);
  const int countLeft = m.left + third + gap;
  const int countSpinWidth = initial(kCountSpin).right - initial(kCountSpin).left;
  place(kCount, countLeft, third - countSpinWidth);
  place(kCountSpin, countLeft + third - countSpinWidth, countSpinWidth);
  // Takes what the division leaves over. At the design width the total is 272 and each part is 88;
  // with 10 more it is 282, the first two parts are 91 and this one is 92, which ends exactly at
  // the right edge.
  place(kTriggerOptions, countLeft + third + gap, total - 2 * (third + gap));
}

// Enter is consumed for every watched object, even where OnEnter has nothing to post; other keys
// continue to the base class.
bool CCameraTriggerDlg::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OnEnter(watched);
      return true;
    }
  }
  return CCameraBaseDlg::eventFilter(watched, e);
}

// Finds the control by its object name, which is its id in decimal. The work is posted to event()
// and not done here, so no message box opens while the key press is still being filtered.
void CCameraTriggerDlg::OnEnter(QObject* watched) {
  const QString name = watched->objectName();
  QEvent::Type post = QEvent::None;
  if (name == QString::number(kCount))
    post = kTriggerCountEnter;
  else if (name == QString::number(kTriggerGain))
    post = kTriggerGainEnter;
  else if (name == QString::number(kSeconds) || name == QString::number(kMilliseconds) ||
           name == QString::number(kMicroseconds))
    post = kTriggerTimeEnter;
  if (post != QEvent::None) QCoreApplication::postEvent(this, new QEvent(post));
}

// True when typed times and gains go to the camera as they are entered: in external mode, unless
// the live frame's sequence is of kind 2.
bool CCameraTriggerDlg::ExternalDirect() const {
  const LiveFrameOps* live = Live();
  return TheTriggerState().Mode() == 2 && !(live != nullptr && live->GetTriggerSequence().kind == 2);
}

void CCameraTriggerDlg::timerEvent(QTimerEvent* e) {
  // The test against 0 keeps a stopped timer from matching. A tick of either timer goes to the
  // runs; unknown ids go to the base class.
  if (e->timerId() == sequenceTimer_ && sequenceTimer_ != 0) {
    if (runs_) runs_->OnSequenceTimer();
    return;
  }
  if (e->timerId() == watchdogTimer_) {
    if (runs_) runs_->OnWatchdogTimer();
    return;
  }
  CCameraBaseDlg::timerEvent(e);
}

// Receives the events posted by the exposure callback, by ApplyModeToControls and by OnEnter. The
// Enter events count as handled even when nothing is sent, for instance in software mode, where
// the runs read the edits themselves.
bool CCameraTriggerDlg::event(QEvent* e) {
  if (e->type() == kExposureRefreshEvent) {
    OnExposureRefresh(static_cast<ExposureRefreshEvent*>(e)->lparam);
    return true;
  }
  const bool externalDirect = ExternalDirect();
  if (e->type() == kTriggerCountEnter) {
    if (runs_) runs_->CommitFrameCount(true);
    return true;
  }
  if (e->type() == kTriggerTimeEnter) {
    CameraCalls* cam = Ostrel();
    if (externalDirect && cam != nullptr) {
      const uint32_t t = ReadTriggerTime();
      if (t != 0 && t >= expoMin_ && t <= expoMax_) {
        cam->put_ModeTime(1, int32_t(t));
        triggerExpoTime_ = t;
        if (runs_) runs_->SetTriggerExpoTime(t);
        uint32_t real = 0;
        // Unlike plain typing, Enter also replaces the edits with the time the camera really uses.
        // Doing that on each keystroke would rewrite the text under the user's cursor.
        if (cam->get_RealExpoTime(&real) >= 0) {
          settingTimes_ = true;
          ShowTriggerTime(TimeEdits(), real);
          settingTimes_ = false;
        }
      }
    }
    return true;
  }
  if (e->type() == kTriggerGainEnter) {
    CameraCalls* cam = Ostrel();
    if (externalDirect && cam != nullptr && hasGain_) {
      bool ok = false;
      const uint32_t g = Control<QLineEdit>(*this, kTriggerGain)->text().toUInt(&ok);
      if (ok && g >= gainMin_ && g <= gainMax_ && g > 0) cam->put_ExpoAGain(uint16_t(g));
    }
    return true;
  }
  return CCameraBaseDlg::event(e);
}

// The flags are still list first, then gain, and have to agree with the TriggerRows of the
// matching template: A is (false, true), B is (true, true) and C is (false, false). With a flag
// set for a control the template lacks, PrepareControls would connect to a null pointer.
void RegisterTriggerDialogs(DialogRegistry& registry) {
  registry.Register("CCameraTriggerDlgA",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraTriggerDlg>(s, false, true); });
  registry.Register("CCameraTriggerDlgB",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraTriggerDlg>(s, true, true); });
  registry.Register("CCameraTriggerDlgC",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraTriggerDlg>(s, false, false); });
}

}  // namespace kestrix::camera
