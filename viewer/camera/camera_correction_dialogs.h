// The dark-field, flat-field and fixed-pattern correction groups: capture a
// correction frame averaged over a number of frames, switch the correction on and
// off, import and export it as a file. One body serves the three, driven by a row of
// per-correction values; Ostrel cameras do the work through their options and
// one-shot operations, engine sources through the capture engine (dark field: any
// source, flat field: SAM and extended HIS devices).
#pragma once

#include <QEvent>

#include <cstdint>
#include <optional>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

class DialogRegistry;
class EngineCalls;
struct CorrectionRow;

// Message 1129 (refresh after a format change) and message 1183, which the dark-field
// dialog posts to the shutter dialog after moving the mechanical shutter.
inline constexpr QEvent::Type kCorrectionRefreshEvent = QEvent::Type(1129);
inline constexpr QEvent::Type kShutterMovedEvent = QEvent::Type(1183);

class CCameraCorrectionDlg : public CCameraBaseDlg, public PaneEventDialog, public DeviceRefreshDialog {
  Q_OBJECT
 public:
  CCameraCorrectionDlg(const CameraPaneState* state, const CorrectionRow& row);

  const char* GetTemplateName() const override;
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void OnSettingsLoaded(bool defaults) override;

  // The camera's event (10 dark field, 9 flat field, 15 fixed pattern) or a SAM event:
  // the state word read and shown.
  void RefreshState();
  void RefreshFieldState() override { RefreshState(); }
  // An engine device's notification that its flat field changed (0x002).
  void RefreshFromDevice() override { RefreshState(); }
  // The image frame's collection progress of an engine source (1127, 1137): frames
  // collected and needed; 0 needed ends it.
  void OnFieldProgress(uint64_t collected, int64_t needed) override;

  void OnEnable();
  void Capture();
  void Import();
  void Export();

 protected:
  bool event(QEvent* event) override;

 private:
  CameraCalls* Camera() const;
  EngineCalls Engine() const;
  bool EngineSource() const;  // not an Ostrel camera, with an engine handle
  bool UsableFlatField() const;
  bool Sam() const;
  bool ExtendedHis() const;
  std::optional<int32_t> StatusWord() const;
  uint32_t Quantity();
  void SetEnables(bool enable, bool exportable);
  void ShowEngineState();
  void OpenShutter();
  void TellShutterDialog();
  bool Shuttered() const;
  QString Filter() const;

  const CorrectionRow& row_;
};

class CCameraDfcDlg : public CCameraCorrectionDlg {
  Q_OBJECT
 public:
  explicit CCameraDfcDlg(const CameraPaneState* state);
};
class CCameraFfcDlg : public CCameraCorrectionDlg {
  Q_OBJECT
 public:
  explicit CCameraFfcDlg(const CameraPaneState* state);
};
class CCameraFpncDlg : public CCameraCorrectionDlg {
  Q_OBJECT
 public:
  explicit CCameraFpncDlg(const CameraPaneState* state);
};

void RegisterCorrectionDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
