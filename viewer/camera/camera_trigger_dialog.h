// The capture-and-resolution group of the trigger-capable panel variants: Snap and
// Record, the live (and in one variant the still) resolution and the capture format,
// then two blocks in one place, shown one at a time: the video-mode exposure block
// and the trigger block (source, trigger exposure in seconds, milliseconds and
// microseconds, trigger gain, the run buttons with a frame count, trigger options).
// The three instances are one class told apart by two flags; their templates are
// data. User-interface thread only.
#pragma once

#include <QEvent>

#include <cstdint>
#include <memory>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "capture_formats.h"
#include "completion_post.h"
#include "engine_calls.h"
#include "trigger_runs.h"

class QComboBox;
class QLineEdit;

namespace kestrix {
class CameraCalls;
class LiveFrameOps;
struct TriggerState;
}  // namespace kestrix

namespace kestrix::camera {

class DialogRegistry;

// The three templates: variant 8 (gain), 13 (gain and a still list), 15 (no gain).
inline constexpr int kTemplateTriggerA = 1381, kTemplateTriggerB = 1689, kTemplateTriggerC = 1743;

namespace trigger_group {
inline constexpr int kSnap = 1092, kRecord = 1101, kResolution = 1147, kStill = 1047, kFormat = 1166;
inline constexpr int kVideoRadio = 1162, kTriggerRadio = 1461;
inline constexpr int kAutoBox = 1129, kTargetLabel = 1465, kTargetSlider = 1132, kTargetValue = 1139;
inline constexpr int kExpoLabel = 1466, kExpoSlider = 1137, kExpoButton = 1144;
inline constexpr int kGainLabel = 2000, kGainSlider = 1142, kGainButton = 1157;
inline constexpr int kAeOptions = 1063, kDefaults = 1316;
inline constexpr int kSourceLabel = 1104, kSource = 1496, kTimeLabel = 2001;
inline constexpr int kSeconds = 1434, kSecondsSpin = 1431, kMilliseconds = 1480, kMillisecondsSpin = 1436;
inline constexpr int kMicroseconds = 1435, kMicrosecondsSpin = 1154;
inline constexpr int kSecondsUnit = 1486, kMillisecondsUnit = 1488, kMicrosecondsUnit = 1490;
inline constexpr int kTriggerGainLabel = 2002, kTriggerGain = 1433, kTriggerGainSpin = 1430;
inline constexpr int kSingle = 1467, kLoop = 1468, kMultiple = 1471, kCount = 1474, kCountSpin = 1476;
inline constexpr int kTriggerOptions = 1478;
}  // namespace trigger_group

// Messages the dialog posts to itself on Enter: in the gain edit, in a time edit,
// in the count edit.
inline constexpr QEvent::Type kTriggerGainEnter = QEvent::Type(1179);
inline constexpr QEvent::Type kTriggerTimeEnter = QEvent::Type(1180);
inline constexpr QEvent::Type kTriggerCountEnter = QEvent::Type(1181);
// To the frame-rate dialog after a mode change: re-read its values.
inline constexpr int kFrameRateReread = 1130;

// Model flags of triggering.
inline constexpr uint64_t kModelSoftwareTrigger = 0x80000;
inline constexpr uint64_t kModelExternalTrigger = 0x100000;
inline constexpr uint64_t kModelSingleShotTrigger = 0x200000;
// Software trigger's entry in the source list of a camera with I/O lines.
inline constexpr int kIoSoftwareSource = 5;
// I/O control code of the trigger source.
inline constexpr uint32_t kIoTriggerSource = 14;

// The three time edits of the trigger block.
struct TriggerTimeEdits {
  QLineEdit* seconds = nullptr;
  QLineEdit* milliseconds = nullptr;
  QLineEdit* microseconds = nullptr;
};

// The trigger exposure typed in the edits, in microseconds; 0: not accepted. Text
// that is no plain decimal number (fractions in seconds and milliseconds, a whole
// number of microseconds; "nan", "inf" and exponents are none) focuses its edit and
// shows "ids_exptimeinvalid"; empty edits count 0. A total outside a known range
// [expoMin, expoMax] is refused: silently when an edit is empty, else after asking
// with both limits, where OK puts the nearer limit into the edits. The total is
// checked in floating point before it becomes an integer, so a negative or huge one
// can never wrap; with the range unknown a total beyond 32 bits is refused.
uint32_t ReadTriggerTime(const TriggerTimeEdits& edits, uint32_t expoMin, uint32_t expoMax, QWidget* parent);
// Shows `t` microseconds as whole seconds, milliseconds and microseconds.
void ShowTriggerTime(const TriggerTimeEdits& edits, uint32_t t);

class CCameraTriggerDlg : public CCameraBaseDlg, public CaptureGroupDialog, public RecordRequestMark,
                          public PaneEventDialog, public TriggerExposureDialog {
  Q_OBJECT
 public:
  CCameraTriggerDlg(const CameraPaneState* state, bool hasStillList, bool hasGain);
  ~CCameraTriggerDlg() override;

  const char* GetTemplateName() const override { return "IDD_CAMERATRIGGER"; }
  const DialogTemplate* FindTemplate(int templateId) const override;
  void PrepareControls() override;
  void InitControls() override;
  void OnCameraAttached() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void OnSettingsLoaded(bool defaults) override;
  void RelayoutAnchors() override;

  unsigned CaptureFormat() const override { return formats_.value(); }
  bool IsStillSnapNeeded() const override;
  void FillCaptureFormats() override;
  bool RecordRequested() const override { return recordPending_; }
  void SetRecordRequested() override { recordPending_ = true; }
  // A frame of the trigger run arrived (true) or the camera lost a trigger (false).
  void OnTriggeredFrame(bool frameArrived) override;
  void UpdateSequenceCount(uint32_t steps) override { SetSequenceSteps(steps); }
  // The advanced trigger page stored a new mix switch.
  void RefreshTriggerMix() override { OnTriggerMixChanged(); }
  void OnTriggerMixChanged();

  // The video-mode exposure block (trigger_video_exposure.cpp). Values from outside:
  // the box follows `autoExposure`; without it, in video mode, an exposure within the
  // slider's range and a gain within the camera's are sent.
  void ApplyExposureGain(unsigned exposure, unsigned gain, bool autoExposure) override;
  // The gain text again, in the unit "GainShow" now holds.
  void ShowCurrentGain();
  void RefreshExposureRanges();
  void RefreshExposureValues();
  void RefreshGain();
  void UpdateAeControls();
  // The block's commands, as the user gives them.
  void OnAutoExposure();
  void OnTargetMoved(int position);
  void OnExposureSliderMoved(int position);
  void OnExposureSliderReleased();
  void OnGainSliderMoved(int position);
  void EnterExposure();
  void EnterGain();
  void AeOptions();
  void Defaults();
  uint32_t expoSliderMax() const { return expoSliderMax_; }
  uint16_t gainMin() const { return gainMin_; }
  uint16_t gainMax() const { return gainMax_; }
  uint16_t gainDefault() const { return gainDefault_; }

  // The runs of the trigger block; the dialog owns them (null until the window exists).
  TriggerRuns* Runs() const { return runs_.get(); }

  // The user's commands.
  void ChooseVideoMode();
  void ChooseTriggerMode();
  void OnSourceChanged(int index);
  void OnResolution(int index);
  void OnStillResolution(int index);
  void OnCaptureFormat(int index);
  void Snap();
  void Record();
  void OpenTriggerOptions();
  // Shows the block of the current trigger mode and hides the other.
  void ShowModeBlock();
  // The trigger sequence page was applied: the count edit shows its steps.
  void SetSequenceSteps(uint32_t count);

  // What the runs and the tests read.
  bool hasStillList() const { return hasStillList_; }
  bool hasGain() const { return hasGain_; }
  uint32_t expoMin() const { return expoMin_; }
  uint32_t expoMax() const { return expoMax_; }
  uint32_t expoDefault() const { return expoDefault_; }
  uint32_t videoExpoTime() const { return videoExpoTime_; }
  uint32_t triggerExpoTime() const { return triggerExpoTime_; }
  TriggerTimeEdits TimeEdits() const;
  // The trigger time of the edits as `ReadTriggerTime` reads it.
  uint32_t ReadTriggerTime() const;
  bool HasIoLines() const;
  // The vertical move of the trigger block onto the video block and the dialog's
  // loss of height, from the template (both 0 before the window exists).
  int BlockMove() const { return blockMove_; }
  int HeightLoss() const { return heightLoss_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  CameraCalls* Ostrel() const;
  LiveFrameOps* Live() const;
  CaptureFormatSource FormatSource() const;
  QComboBox* Combo(int id) const;
  void Enable(int id, bool on) const;
  void PlaceTriggerBlock();
  void ApplyModeToControls();
  void FillSources();
  void FillResolutions();
  // The exposure block's parts.
  void ShowExposure();
  void CompareCountdown(uint32_t before);
  uint32_t RealExposure() const;
  void ShowGainValue(uint16_t gain);
  void ShowTarget(int value);
  void OnExposureRefresh(int64_t lparam);
  void SendVideoExposure(uint32_t exposure);
  void SendTriggerTimeIfValid();
  void ApplyModeTimes();
  void WriteHiddenTrigger() const;
  void RefreshStatus() const;
  void AnnounceTriggerChanged();
  void RestoreRunTexts();
  void ShowMultipleText();
  bool SequenceSet() const;
  void DisableWithoutCamera();
  void PostFrameRateReread() const;
  void StartWatchdog(bool on);
  void MakeRuns();
  void AttachRuns();
  // Every event that ends whatever run is active.
  void ResetRuns();
  void OnEnter(QObject* watched);
  // External mode without a hardware sequence: typed values go to the camera at once.
  bool ExternalDirect() const;

  const bool hasStillList_;
  const bool hasGain_;
  class RunHost;
  friend class RunHost;
  // The runs ask their inputs, texts, enables and timers through `runHost_`.
  std::unique_ptr<RunHost> runHost_;
  std::unique_ptr<TriggerRuns> runs_;
  EngineCalls engine_{0};
  std::unique_ptr<EngineTriggerCalls> engineRuns_;
  int sequenceTimer_ = 0;
  CaptureFormatChoice formats_{"CameraTrigger"};
  uint32_t expoMin_ = 0, expoMax_ = 0, expoDefault_ = 0;
  uint16_t gainMin_ = 0, gainMax_ = 0, gainDefault_ = 0;
  uint32_t expoSliderMax_ = 0;
  uint32_t videoExpoTime_ = 0;
  uint32_t shownRealExpo_ = 0;
  uint32_t triggerExpoTime_ = 0;
  AnchorRect expoButtonRect_;  // as the template placed it
  CompletionPost callback_;
  CameraCalls* registeredOn_ = nullptr;
  bool sliderDragging_ = false;
  bool autoExpoSuspended_ = false;
  bool settingGainEdit_ = true;
  bool gainEdited_ = false;
  QString singleText_, loopText_, multipleText_;
  int blockMove_ = 0;
  int heightLoss_ = 0;
  int watchdogTimer_ = 0;
  bool initialised_ = false;
  bool fillingLists_ = false;
  bool settingTimes_ = true;  // edits made while the window is created are not the user's
  bool recordPending_ = false;
};

void RegisterTriggerDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
