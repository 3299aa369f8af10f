// Stand-ins for the camera dialogs that other parts of the program build: each
// shows its class name in a small template of its own, logs the base calls it gets
// and answers the pane's questions with what the test sets.
#pragma once

#include <QAbstractButton>

#include <string>

#include "camera_dialog_links.h"
#include "camera_pane_builders.h"
#include "camera_test_dialogs.h"
#include "dialog_registry.h"

namespace kestrix::camera::testing {

class StandInDlg : public LoggingDlg, public CaptureGroupDialog, public PowerFrequencyDialog {
 public:
  StandInDlg(const CameraPaneState* state, std::string className)
      : LoggingDlg(state, "CAMERA_STAND_IN"), className_(std::move(className)) {
    rows_[0] = {-1, ControlKind::kLabel, className_.c_str(), 8, 6, 200, 16};
  }
  // The class name, and the automatic-exposure (1129) and region (1463) boxes the
  // pane reads, out of sight.
  const DialogTemplate* FindTemplate(int id) const override {
    templ_ = {id, "CAMERA_STAND_IN", 220, 28, rows_};
    return &templ_;
  }
  void PrepareControls() override {
    for (int box : {1129, 1463}) FindControl(*this, box)->hide();
    LoggingDlg::PrepareControls();
  }
  void Check(int box, bool on) { qobject_cast<QAbstractButton*>(FindControl(*this, box))->setChecked(on); }
  unsigned CaptureFormat() const override { return captureFormat; }
  bool IsStillSnapNeeded() const override { return stillNeeded; }
  void SetExposureDialog(CCameraBaseDlg* dialog) override { exposureLink = dialog; }

  const std::string& ClassName() const { return className_; }
  unsigned captureFormat = 0;
  bool stillNeeded = false;
  CCameraBaseDlg* exposureLink = nullptr;

 private:
  std::string className_;
  TemplateControl rows_[3] = {{},
                              {1129, ControlKind::kCheck, "", 0, 0, 10, 10},
                              {1463, ControlKind::kCheck, "", 0, 0, 10, 10}};
  mutable DialogTemplate templ_{};
};

// A stand-in for every camera dialog class.
inline void RegisterStandIns(DialogRegistry& registry) {
  for (const DialogClassInfo& info : CameraDialogClasses()) {
    registry.Register(info.className, [name = std::string(info.className)](const CameraPaneState* s) {
      return std::make_unique<StandInDlg>(s, name);
    });
  }
}

}  // namespace kestrix::camera::testing
