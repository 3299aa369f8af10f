#pragma once
// The histogram pane: the one docked pane that shows the histogram of the active
// image window, computed from its picture or delivered by its live camera with every
// frame. It holds the drawing control and a vertical toolbar (pause, options, zoom,
// reset, export), the options dialog of the count axis and the statistics line, and
// the text export of the shown counts.
//
// The camera's callback is registered only while a camera is attached, the pane is
// shown and the user has not paused it; every call passes the subscription's gate,
// so once the pane lets a camera go (or goes itself) none reaches the control.
#include <QDialog>
#include <QEvent>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "histogram_camera.h"
#include "histogram_ctrl.h"

class CMFCToolBarEx;
class ImageSettings;
class QAction;
class QCheckBox;
class QComboBox;

// Message 1177 to the pane: the toolbar's buttons take their states at once.
inline constexpr QEvent::Type kHistogramButtonStatesMessage = QEvent::Type(1177);

// The export: one line per bin, "i count" (grey) or "i red green blue", CR LF line
// ends; the file is replaced whole or not at all. False when it cannot be written.
bool WriteHistogramText(const QString& path, std::span<const uint32_t> counts, bool monochrome);

class CHistogramPane : public QWidget {
 public:
  static constexpr int kCmdZoomInX = 31459;
  static constexpr int kCmdZoomOutX = 31460;
  static constexpr int kCmdZoomInY = 31461;
  static constexpr int kCmdZoomOutY = 31462;
  static constexpr int kCmdOptions = 31469;
  static constexpr int kCmdResetZoom = 31472;
  static constexpr int kCmdPause = 31473;
  static constexpr int kCmdExport = 31659;
  static constexpr int kToolbarResource = 327;
  // AttachCamera's mode for a camera of the camera library.
  static constexpr int kCameraMode = 1;

  // `settings`: the application's (null: defaults, nothing stored); not owned.
  explicit CHistogramPane(ImageSettings* settings, QWidget* parent = nullptr);
  ~CHistogramPane() override;

  // A histogram computed from a picture: bits 0 and no counts clear the pane.
  void SetImageHistogram(uint8_t bits, bool monochrome, std::span<const uint32_t> counts);
  // Attaches (mode 1 with a camera), detaches with the camera's callback removed
  // (mode 0 with a camera) or lets go of the camera and clears the pane (any other
  // call). The camera is not owned: it stays valid while attached.
  void AttachCamera(HistogramCamera* camera, int mode);

  void OnPause();
  void OnExport();
  // Runs the options dialog modally.
  void OnOptions();
  // The buttons' enabled states by the command table.
  void UpdateToolbarStates();
  bool CommandEnabled(int command) const;

  // Without a camera, showing the pane asks the active image window to refill it.
  void SetRefreshFromView(std::function<void()> refresh) { refreshFromView_ = std::move(refresh); }
  // The export's file choice (empty: cancelled); tests replace the save dialog.
  void SetExportPathChooser(std::function<QString(QWidget*)> choose) {
    choosePath_ = std::move(choose);
  }

  CHistogramCtrl* Control() const { return control_; }
  CMFCToolBarEx* ToolBar() const { return toolbar_; }
  QAction* Action(int command) const;
  HistogramCamera* Camera() const { return camera_; }
  bool Paused() const { return paused_; }
  bool IsPaneVisible() const { return visible_; }
  bool Registered() const { return subscription_.IsOpen(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void customEvent(QEvent* event) override;

 private:
  void OnShowWindow(bool shown);
  void AdjustLayout();
  // Registers the control's callback with the attached camera when the pane is shown
  // and not paused, else removes it.
  void UpdateRegistration();
  void Unregister();
  void RunCommand(int command);
  void PostButtonStates();

  ImageSettings* settings_;
  CHistogramCtrl* control_;
  HistogramCamera* camera_ = nullptr;
  bool visible_ = false;
  bool paused_ = false;
  CMFCToolBarEx* toolbar_;
  std::map<int, QAction*> actions_;
  HistogramSubscription subscription_;
  std::function<void()> refreshFromView_;
  std::function<QString(QWidget*)> choosePath_;
};

// The one pane of the program (null while there is none).
CHistogramPane* TheHistogramPane();

// The options dialog: the count axis (linear or logarithmic) and the statistics
// line; OK stores both in "Histogram" and repaints the control.
class CHistogramOptionDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 1696;
  static constexpr char kTemplateName[] = "IDD_HISTOGRAM_OPTION";
  static constexpr int kAxisComboId = 1143;
  static constexpr int kVarCheckId = 1059;

  CHistogramOptionDlg(CHistogramCtrl* control, ImageSettings* settings, QWidget* parent = nullptr);
  QComboBox* AxisCombo() const { return combo_; }
  QCheckBox* VarCheck() const { return check_; }

  void accept() override;

 private:
  CHistogramCtrl* control_;
  ImageSettings* settings_;
  QComboBox* combo_;
  QCheckBox* check_;
};
