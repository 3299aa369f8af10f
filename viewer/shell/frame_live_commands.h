// The main frame's commands on the one live camera window: their menu items (the
// Capture popup, the live items of Setup, the astronomy edition's Browse popup) and
// keys, their states, the hot keys, the overlay switches of message 1152, the Go-to
// button and folders, and the technician dialogs that talk to the live camera. The
// live frame, the camera pane, the watermark dialog and the overlay sheet belong to
// other parts of the program; they come in through LiveFrameOps and LiveCommandHooks.
// Everything here runs on the user-interface thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "live_camera_commands.h"
#include "settings_table.h"

class QDialog;
class QMenu;

namespace kestrix {

class CMainFrame;
class CVenReqDlg;

inline constexpr int kCmdLiveCapture = 30835;
inline constexpr int kCmdTimeLapse = 30844;
inline constexpr int kCmdLiveRecord = 30823;
inline constexpr int kCmdBatchRecord = 31452;
inline constexpr int kCmdCaptureFolder = 140;  // the capture status pane's command
inline constexpr int kCmdBroadcast = 30201;
inline constexpr int kCmdRealTime = 31685;
inline constexpr int kCmdWatermark = 30985;
inline constexpr int kCmdVideoOverlay = 30236;
inline constexpr int kCmdImageFolder = 30501;
inline constexpr int kCmdRecordFolder = 30502;
// The live engine device's own property and stream-format sheets.
inline constexpr int kCmdEngineProperties = 30801;
inline constexpr int kCmdEngineFormat = 30802;
inline constexpr int kCmdVendorRequest = 31586;
inline constexpr int kCmdAdOffset = 31678;
// wParam 1 shows, 0 hides; lParam the overlay selector.
inline constexpr int kOverlaySwitchMessage = 1152;

// The hot keys by their index on the frame.
inline constexpr int kHotKeyCapture = 0;
inline constexpr int kHotKeyActivateLive = 1;
inline constexpr int kHotKeyQuickSave = 2;

struct LiveCommandHooks {
  // Null: the camera pane's placeholder (no still snap asked, no region dialog).
  CameraPaneOps* pane = nullptr;
  // Null: no live stitching or focus-stacking frame exists.
  LiveResultViews* results = nullptr;
  // The watermark dialog on the live frame's engine, opening with `transparency` (the
  // command is enabled where the active child handles it: ChildCommandStates).
  std::function<void(LiveFrameOps& live, int transparency, QWidget* parent)> run_watermark;
  std::function<void(QWidget* parent)> run_overlay_sheet;
  // The automatic-capture and recording folders (null: the stored paths,
  // "Autoastro" "Path" and "Record" "Path").
  std::function<QString()> auto_capture_folder;
  std::function<QString()> record_folder;
  // Shows a folder (null: the desktop's file manager; nothing is executed).
  std::function<void(const QString& folder)> open_folder;
  // Runs a modal dialog (null: its exec).
  std::function<int(QDialog&)> run_dialog;
};

class FrameLiveCommands;

// The frame's answer to "does the live frame show a camera of this library" for the
// technician keys (false while no live commands are attached).
std::function<bool()> LiveOstrelCameraShown(const CMainFrame* frame);
// Whether the live frame runs a time-lapse (closing the program asks first).
std::function<bool()> LiveTimeLapseRunning(const CMainFrame* frame);

class FrameLiveCommands : public QObject {
  Q_OBJECT
 public:
  FrameLiveCommands(CMainFrame* frame, Edition edition, ProfileStore& profile, LiveCommandHooks hooks = {});

  // The frame's live commands, or null when none were attached.
  static FrameLiveCommands* Of(const CMainFrame* frame);

  // Called by the live frame when it starts (its ops) and ends (null). The frame's
  // LiveFrameQuery answers from it too.
  void SetCurrentCameraView(LiveFrameOps* live);
  LiveFrameOps* CurrentCameraView() const { return commands_.current(); }
  // Whether the live frame shows a camera of this library (the technician dialogs need one).
  bool ShowsOstrelCamera() const;
  // Its camera object, looked up anew at each use (null: none).
  CameraCalls* LiveOstrelCamera() const;

  ProfileStore& Profile() const { return profile_; }

  // The camera pane the live commands reach (the placeholder while none exists).
  CameraPaneOps& Pane() { return hooks_.pane ? *hooks_.pane : no_pane_; }

  // Enabled, checked and text of every command here, from the live frame as it is now.
  void UpdateStates();

  // The vendor-request dialog once it was opened (the frame keeps it), else null.
  CVenReqDlg* VendorRequestDialog() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Answers for a camera pane and live result views that do not exist.
  class NoPane : public CameraPaneOps, public LiveResultViews {
   public:
    bool IsStillSnapNeeded() const override { return false; }
    void SetActivityFlag(uint32_t, bool) override {}
    bool RegionDialogHasWindow() const override { return false; }
    void ShowRegionSize() override {}
    void UpdateNoseCalibrateButton() override {}
    void OnDarkFieldProgress(uint64_t, int64_t) override {}
    void OnFlatFieldProgress(uint64_t, int64_t) override {}
    void StopLiveStitching() override {}
    void StopLiveFocusStacking() override {}
  };

  void PlaceMenuItems();
  // "&Move Watermark" and "&Rotate Watermark" after "Video Watermark..." in Setup.
  void PlaceWatermarkMenus(QMenu* setup);
  void Run(int command);
  void OnHotKey(int index);
  void Broadcast();
  void Watermark();
  void GoTo();
  void OpenFolder(int command);
  void ConnectGoToMenu();
  void OpenMaintenanceDialog(int command);

  CMainFrame* frame_;
  Edition edition_;
  ProfileStore& profile_;
  LiveCommandHooks hooks_;
  NoPane no_pane_;
  LiveCameraCommands commands_;
  QPointer<CVenReqDlg> vendor_request_;
};

}  // namespace kestrix
