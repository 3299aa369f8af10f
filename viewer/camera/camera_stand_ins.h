// Stand-ins for the camera dialogs that other parts of the program build: each
// shows its class name in a small template of its own, logs the base calls it gets
// and answers the pane's questions with what the test sets.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QSlider>

#include <string>
#include <vector>

#include "camera_dialog_links.h"
#include "camera_pane_builders.h"
#include "camera_test_dialogs.h"
#include "dialog_registry.h"

namespace kestrix::camera::testing {

// Carries the interfaces of many dialogs at once, so that one class can be registered under every
// class name. Questions are answered from the public fields, which a test sets beforehand; most
// requests are written to calls as short texts, which a test compares afterwards.
class StandInDlg : public LoggingDlg,
                   public CaptureGroupDialog,
                   public PowerFrequencyDialog,
                   public ParamEventDialog,
                   public UserChangeMark,
                   public FocusSliderDialog,
                   public AfdmFocusDialog,
                   public ExposureGainDialog,
                   public TriggerExposureDialog,
                   public DeviceRefreshDialog,
                   public RecordRequestMark,
                   public PaneEventDialog,
                   public NosepieceDialog {
 public:
  StandInDlg(const CameraPaneState* state, std::string className)
      : LoggingDlg(state, "CAMERA_STAND_IN"), className_(std::move(className)) {
    // Filled here because the label points into className_, which must exist first and must not
    // change afterwards. The id -1 marks the row as the one that stays visible.
    rows_[0] = {-1, ControlKind::kLabel, className_.c_str(), 8, 6, 200, 16};
  }
  // The class name, and the automatic-exposure (1129) and region (1463) boxes the
  // pane reads, out of sight.
  const DialogTemplate* FindTemplate(int id) const override {
    // Rebuilt at each call with the id asked for, so the pointer returned is good only while the
    // dialog lives, and the next call overwrites what it shows.
    templ_ = {id, "CAMERA_STAND_IN", 220, 28, rows_};
    return &templ_;
  }
  void PrepareControls() override {
    // Skips the label with its id of -1. The other controls must exist for the pane to find them,
    // but need not be seen.
    for (const TemplateControl& row : rows_)
      if (row.id > 0) FindControl(*this, row.id)->hide();
    // A QSlider starts with the range 0 to 99 and would cut larger positions down to 99; with this
    // range a position such as 5000 is kept.
    for (int id : {1170, 1585, 1726}) qobject_cast<QSlider*>(FindControl(*this, id))->setRange(0, 100000);
    // Four entries let the indexes 0 to 3 be selected; an empty list would stay at -1.
    qobject_cast<QComboBox*>(FindControl(*this, 1143))->addItems({"0", "1", "2", "3"});
    LoggingDlg::PrepareControls();
  }
  // Inside this class the name hides the free function Control. The result is null if the id is
  // missing or belongs to another type of widget.
  template <class T>
  T* Control(int id) const {
    return qobject_cast<T*>(FindControl(*this, id));
  }
  // The id must be that of a check box, radio button or push button, as the result of the cast is
  // used unchecked. setChecked emits toggled but not clicked, so handlers of clicked do not run.
  void Check(int box, bool on) { qobject_cast<QAbstractButton*>(FindControl(*this, box))->setChecked(on); }
  unsigned CaptureFormat() const override { return captureFormat; }
  bool IsStillSnapNeeded() const override { return stillNeeded; }
  void FillCaptureFormats() override { Note("fill capture formats"); }
  // Keeps the pointer for the test to compare and does not own it.
  void SetExposureDialog(CCameraBaseDlg* dialog) override { exposureLink = dialog; }
  // The text has a fixed form that tests match exactly: id 5 with value 7 gives "param 5=7".
  void OnParamEvent(int id, int value) override { Note("param " + std::to_string(id) + "=" + std::to_string(value)); }
  bool UserChanging() const override { return userChanging; }
  int FocusMaximum() const override { return focusMaximum; }
  void ShowFocusPosition(int value) override { Note("focus " + std::to_string(value)); }
  bool MovingToTarget() const override { return movingToTarget; }
  // Clears the flag as well, so MovingToTarget() answers false from then on.
  void EndMoveToTarget() override { movingToTarget = false, Note("end move"); }
  void EnableManualFocus() override { Note("manual focus"); }
  void ShowZoomText(int value) override { Note("zoom " + std::to_string(value)); }
  void SetExposureGain(unsigned time, unsigned gain) override {
    Note("exposure " + std::to_string(time) + " gain " + std::to_string(gain));
  }
  void RunAutoExposureCommand() override { Note("auto exposure command"); }
  // The bool is printed as a number: time 100, gain 2 and automatic give "trigger 100 2 1".
  void ApplyExposureGain(unsigned time, unsigned gain, bool automatic) override {
    Note("trigger " + std::to_string(time) + " " + std::to_string(gain) + " " + std::to_string(automatic));
  }
  void RefreshFromDevice() override { Note("refresh"); }
  bool RecordRequested() const override { return recordRequested; }
  // Leaves no entry in calls; the effect shows in the flag, which RecordRequested() then returns.
  void SetRecordRequested() override { recordRequested = true; }
  void RefreshTempTint() override { Note("temp tint"); }
  void RefreshWbGains() override { Note("wb gains"); }
  void ReadWbGains() override { Note("read wb gains"); }
  void OnTriggeredFrame(bool frameArrived) override { Note(frameArrived ? "triggered frame" : "lost trigger"); }
  void CountSeriesFrame(uint32_t bit) override { Note("series " + std::to_string(bit)); }
  void UpdateSequenceCount(uint32_t steps) override { Note("sequence " + std::to_string(steps)); }
  void RefreshTriggerMix() override { Note("trigger mix"); }
  void RefreshFieldState() override { Note("field state"); }
  // Collected comes first: 3 of 10 gives "progress 3/10".
  void OnFieldProgress(uint64_t collected, int64_t needed) override {
    Note("progress " + std::to_string(collected) + "/" + std::to_string(needed));
  }
  void RefreshLevelRange() override { Note("level range"); }
  void ShowRegionSize() override { Note("region size"); }
  bool PortOpen() const override { return portOpen; }
  bool CalibrationOpen() const override { return calibrationOpen; }
  // Noted in calls before the base class gets its turn; "settings loaded 1" stands for defaults, 0
  // for other settings.
  void OnSettingsLoaded(bool defaults) override {
    Note(std::string("settings loaded ") + (defaults ? "1" : "0"));
    LoggingDlg::OnSettingsLoaded(defaults);
  }

  const std::string& ClassName() const { return className_; }
  // From here on, the answers a test can set. As they start, no still is needed, no move or
  // recording is under way and nothing is open.
  unsigned captureFormat = 0;
  bool stillNeeded = false;
  CCameraBaseDlg* exposureLink = nullptr;
  bool userChanging = false;
  int focusMaximum = 1000;
  bool movingToTarget = false;
  bool recordRequested = false;
  bool portOpen = false, calibrationOpen = false;
  // What the pane asked of the dialog, in order.
  std::vector<std::string> calls;

 private:
  void Note(std::string call) { calls.push_back(std::move(call)); }
  std::string className_;
  // The class name, and out of sight the controls the pane reads and sets by id.
  TemplateControl rows_[16] = {{},
                               {1129, ControlKind::kCheck, "", 0, 0, 10, 10},
                               {1463, ControlKind::kCheck, "", 0, 0, 10, 10},
                               {1170, ControlKind::kSlider, "", 0, 0, 10, 10},
                               {1180, ControlKind::kEdit, "", 0, 0, 10, 10},
                               {1396, ControlKind::kCheck, "", 0, 0, 10, 10},
                               {1398, ControlKind::kCheck, "", 0, 0, 10, 10},
                               {1394, ControlKind::kRadio, "", 0, 0, 10, 10, kStyleFirstOfGroup},
                               {1395, ControlKind::kRadio, "", 0, 0, 10, 10},
                               {1016, ControlKind::kRadio, "", 0, 0, 10, 10, kStyleFirstOfGroup},
                               {1018, ControlKind::kRadio, "", 0, 0, 10, 10},
                               {1143, ControlKind::kCombo, "", 0, 0, 10, 10},
                               {1585, ControlKind::kSlider, "", 0, 0, 10, 10},
                               {1141, ControlKind::kEdit, "", 0, 0, 10, 10},
                               {1726, ControlKind::kSlider, "", 0, 0, 10, 10},
                               {1758, ControlKind::kButton, "", 0, 0, 10, 10}};
  // Mutable because FindTemplate is const and yet fills it.
  mutable DialogTemplate templ_{};
};

// A stand-in for every camera dialog class.
inline void RegisterStandIns(DialogRegistry& registry) {
  for (const DialogClassInfo& info : CameraDialogClasses()) {
    // The lambda keeps its own std::string of the name, so it does not depend on the list entry
    // when a dialog is made later, and each dialog made gets a copy.
    registry.Register(info.className, [name = std::string(info.className)](const CameraPaneState* s) {
      return std::make_unique<StandInDlg>(s, name);
    });
  }
}

}  // namespace kestrix::camera::testing
