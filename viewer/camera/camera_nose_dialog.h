// The nosepiece group: one button per objective of the nosepiece table, the mark on
// the objective in the light path, a motorised nosepiece turned over its serial
// port, "Options..." (the table dialog) and "Calibrate..." (the current objective on
// the live view). The mark follows only the nosepiece's own reports.
#pragma once

#include <QString>

#include <cstdint>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "mark_buttons.h"
#include "nose_port.h"

class QTimer;

namespace kestrix {
struct NosepieceState;
struct NosepieceTable;
}  // namespace kestrix

namespace kestrix::camera {

class DialogRegistry;

namespace nose_group {
inline constexpr int kTemplate = 545;
inline constexpr int kOptions = 1065, kCalibrate = 1758;
inline constexpr int kTableCommand = 31631;
inline constexpr int kCalibrationChanged = 1138;
inline constexpr int kTimerMs = 1000;
}  // namespace nose_group

class CCameraNoseDlg : public CCameraBaseDlg, public ImplMarkButton, public NosepieceDialog {
  Q_OBJECT
 public:
  explicit CCameraNoseDlg(const CameraPaneState* state);
  ~CCameraNoseDlg() override;
  const char* GetTemplateName() const override { return "IDD_CAMERANOSE"; }
  const DialogTemplate* FindTemplate(int templateId) const override;
  void PrepareControls() override;
  void InitControls() override;
  void RelayoutAnchors() override;

  bool PortOpen() const override { return port_.IsOpen(); }
  // Whether the table dialog is open (calibration waits for it).
  bool CalibrationOpen() const override;

  // Opens the table's port; `quiet`: no message when it cannot be opened.
  void OpenPort(bool quiet);
  void ClosePort();
  // Queues the move to objective `index` (0..8) on a motorised nosepiece.
  void SendMoveCommand(int index);
  void UpdatePositionButtons();
  void UpdateButtonStates();
  // The table was replaced: the port closes, and reopens when the table is active.
  void ApplyTable();
  // A device arrived: a closed port is opened quietly, or after the open message box.
  void OnDeviceArrival();
  void OnTimer1();
  void OnTimer2();
  // Messages of the reader thread.
  void OnBytesReceived();
  void OnPortError(uint32_t code);
  void OnOptions();
  void OnCalibrate();

  bool Ready() const { return ready_; }
  bool Timer1Active() const;
  bool Timer2Active() const;
  NosePort& Port() { return port_; }

 protected:
  bool event(QEvent* event) override;

 private:
  NosepieceState* Nose() const;
  const NosepieceTable* Table() const;
  bool TableActive() const;
  int ObjectiveCount() const;
  bool FamilyKnown() const;
  bool LiveViewActive() const;
  void Warn(const QString& text);

  NosePort port_;
  bool ready_ = false;
  QTimer* timer1_ = nullptr;
  QTimer* timer2_ = nullptr;
};

void RegisterNosepieceDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
