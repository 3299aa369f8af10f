// The docked camera pane: a task pane whose first group lists the capture devices
// and whose other groups hold the camera dialogs of the panel variant. It owns the
// camera state the dialogs share, builds and rebuilds the groups, keeps their
// collapsed states, and tells every dialog of activity changes.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "camera_attach.h"
#include "camera_dialog_links.h"
#include "camera_pane_builders.h"
#include "camera_pane_menu.h"
#include "camera_pane_state.h"
#include "camera_panes.h"
#include "live_camera_commands.h"
#include "nose_services.h"
#include "task_pane.h"
#include "varnix_calls.h"

class ProfileStore;
class QDialog;
class QMenu;
class QDockWidget;
class PaneTitleBar;
class QTimer;

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

class CCameraBaseDlg;
class DialogRegistry;

inline constexpr int kFirstDeviceCommand = 31201;
// Message 1524: the preferences changed the visible sidebar groups.
inline constexpr int kSidebarChangedMessage = 1524;

// What an engine device answers to the probe, and a Varnix camera's device block
// (null: nothing answered). Unset, the pane asks the engine and `varnix` itself.
using EngineProbeQuery = std::function<EngineAnswers(uint64_t engine, uint32_t familyFlags)>;
using VarnixDeviceQuery = std::function<const VarnixDeviceInfo*(void* handle)>;

// The live geometry's video and still sizes (the live frame keeps them).
struct LiveStillVideoSizes {
  int32_t videoWidth = 0, videoHeight = 0;
  int32_t stillWidth = 0, stillHeight = 0;
};
// Whether a still of its own size has to be snapped: the still size is set and is
// not the video size.
inline bool StillSizeDiffersFromVideo(const LiveStillVideoSizes& s) {
  return s.stillWidth != 0 && s.stillHeight != 0 && (s.stillWidth != s.videoWidth || s.stillHeight != s.videoHeight);
}

// What the pane is given by the program.
struct CameraPaneSetup {
  ProfileStore* profile = nullptr;           // required
  const DialogRegistry* registry = nullptr;  // required
  QString sidebarWord;                       // the branding's "camerasidebar"
  std::vector<int> hiddenGroups;             // groups the branding hides by default
  bool astronomy = false;
  bool rgbGain = false;             // the program's white balance is by RGB gains
  std::string language = "en";     // the user-interface language
  std::function<bool()> nosepieceConfigured;
  std::function<void(int index)> openDevice;  // a device entry chosen
  EngineProbeQuery engineProbe;
  VarnixDeviceQuery varnixDevice;
  // The Varnix functions the program bound (empty: none).
  VarnixCalls varnix;
  // Whether an enumerated camera announces a filter wheel.
  std::function<bool()> filterWheelConnected;
  // The camera library's device list and open as the program bound them, with which
  // the filter-wheel group opens the wheel itself (null: no wheel is opened). The
  // wheel's calls come from makeCameraCalls like a camera's.
  EnumerateDevices enumerateDevices = nullptr;
  OpenDeviceById openDeviceById = nullptr;
  // The nosepiece group's view of the program.
  NoseServices nose;
  // Whether the capture engine reports device names (renaming is offered).
  std::function<bool()> engineEnumeratesNames;
  // Opens the preferences sheet on its page (command 30242) with the capture format.
  std::function<void(int page, int captureFormat)> openPreferences;
  // Asks for a file to save (filter, default extension); empty: cancelled.
  std::function<QString(const QString& filter, const QString& extension)> chooseSaveFile;
  // Asks for an existing file to open (filter); empty: cancelled.
  std::function<QString(const QString& filter)> chooseOpenFile;
  // The calls on an Ostrel camera handle (null: the handle's own slots).
  std::function<std::unique_ptr<CameraCalls>(void* handle)> makeCameraCalls;
  // Posts a message to the main frame (1152: regions on the live view).
  std::function<void(int message, uint64_t wparam, int64_t lparam)> postToMainFrame;
  // Runs a modal dialog of the pane (its OK answers true).
  std::function<bool(QDialog& dialog)> runDialog;
  // The system error box for a failed library call, with a leading text or none.
  std::function<void(int32_t code, const QString& prefix)> showErrorBox;
  // A network camera's 49-byte record under a key ("ip"), by camera identifier
  // (empty while the camera library has no network transport).
  std::function<int32_t(const char* id, const char* key, uint32_t length, void* out)> readNetworkRecord;
  std::function<int32_t(const char* id, const char* key, uint32_t length, const void* in)> writeNetworkRecord;
  // Posts a message to the current live window (1153 resolution, 1154 flip).
  std::function<void(int message, uint64_t wparam, int64_t lparam)> postToLiveWindow;
  // The current live window's operations, or null.
  std::function<LiveFrameOps*()> liveFrame;
  // Runs a command of the main frame as its menu entry does (30835 Capture Image).
  std::function<void(int command)> frameCommand;
  // The hidden mode (the trigger mode is kept under "Trigger") and the switch that
  // re-sends a software trigger after the camera reports a failed one.
  bool hiddenMode = false;
  bool triggerRetry = true;
  // The live geometry's sizes (unset: none known, all 0).
  std::function<LiveStillVideoSizes()> liveSizes;
  // The camera library's default most gain of the automatic exposure.
  uint16_t defaultAeGain = 500;
  // The camera library's name of a lens id (null: none known, or no such function)
  // and its focus step of the lens group's step buttons.
  std::function<const char*(uint16_t id)> lensName;
  int afStep = 5;
};

// Message 1152 and its regions.
inline constexpr int kRegionMessage = 1152;
enum LiveRegion : int64_t {
  kRegionAutoExposure = 0,
  kRegionWhiteBalance = 1,
  kRegionOfInterest = 2,
  kRegionBlackBalance = 3,
  kRegionFocus = 6,
};

class CCameraPane : public CMFCTasksPaneEx, public CameraPaneClient, public CameraPaneOps {
  Q_OBJECT
 public:
  explicit CCameraPane(CameraPaneSetup setup, QWidget* parent = nullptr);
  ~CCameraPane() override;

  // Builds the groups of the stored variant (once, before any camera attaches).
  void Create();

  const CameraPaneState& State() const { return state_; }
  // What the group dialogs reach through the pane: the attached Ostrel camera's
  // calls (null without one), the profile, the current live window (or null), the
  // library's default gain and the pane's way of running a modal dialog.
  CameraCalls* OstrelCalls() const { return ostrelCalls_.get(); }
  const CameraPaneSetup& Setup() const { return setup_; }
  // The preferences sheet is made after the pane: it gives its opener here.
  void SetOpenPreferences(std::function<void(int page, int captureFormat)> open) {
    setup_.openPreferences = std::move(open);
  }
  ProfileStore* Profile() const { return setup_.profile; }
  LiveFrameOps* CurrentLiveFrame() const { return setup_.liveFrame ? setup_.liveFrame() : nullptr; }
  uint16_t DefaultAeGain() const { return setup_.defaultAeGain; }
  bool RunDialog(QDialog& dialog) const;
  const VarnixCalls& Varnix() const { return setup_.varnix; }
  EngineCalls Engine() const { return EngineCalls(state_.engineHandle); }
  const CapabilityFlags& PreviousCaps() const { return previousCaps_; }

  // The member dialog of a class; null when no factory made it.
  CCameraBaseDlg* Dialog(std::string_view className) const;
  // The group ids after the device list, in pane order.
  std::vector<int> GroupIds() const;
  // The pane index of a group id, -1 when absent.
  int IndexOfGroup(int groupId) const;

  void RebuildGroups();

  // A camera handed over by the live frame (all null or 0: detached). `probe` applies
  // what the camera answered to the state; kinds other than 1, 2 and 3 have none.
  struct AttachInput {
    uint64_t engine = 0;
    void* camera = nullptr;
    uint32_t kind = kNoCamera;
    uint32_t familyFlags = 0;
    const ModelInfo* model = nullptr;
  };
  // Answers whether the groups were rebuilt.
  bool AttachCamera(const AttachInput& input, const std::function<void(CameraPaneState&)>& probe);
  // Rebuilds (and stores the deciding values) when they changed or 1524 asked for it.
  bool RebuildIfChanged();

  // The temperature history the live frame appends to; an attach empties it.
  void AppendTemperature(int64_t seconds, int16_t tenths) override { temperatureLog_.push_back({seconds, tenths}); }
  const std::vector<TemperatureEntry>& TemperatureLog() const { return temperatureLog_; }
  // The framework's state save: "Collapse<id>" for the camera groups from the third on.
  void SaveState() const;

  void RefreshCameraList(const std::vector<QString>& displayNames);
  // The device group's entries (the style colours them), or null without the group.
  QWidget* DeviceEntries() const { return deviceGroup_ >= 0 ? GroupBody(deviceGroup_) : nullptr; }
  void SetActivityFlags(bool on, uint32_t bits);
  void BroadcastSettingsLoaded(bool defaults);

  // The regions on the live view follow the groups that edit them.
  void SyncRegionStates();
  void PostAeRegionState();
  void PostSamAeRegionState();
  void PostWbRegionState();
  // Commands 30240 and 30241.
  void ExpandAllGroups(bool expand);

  // The pane's entries of its context menu, appended to `menu`.
  void AppendPaneMenu(QMenu& menu);
  // A command chosen from that menu; answers true for every id.
  bool OnPaneMenuCommand(int command);
  // Appends the entries to a pane menu and performs the one chosen from it.
  void ExtendPaneMenu(QMenu& menu);

  int GetCaptureFormat() const override;
  // The entry dialogs for others: seconds, milliseconds and microseconds from a
  // maximum of 10 s on, milliseconds below it.
  std::optional<uint32_t> AskExposureTime(uint32_t min, uint32_t max, uint32_t current) override;
  std::optional<uint16_t> AskGain(uint16_t min, uint16_t max, uint16_t current) override;
  // The settings' temperature unit changed: the cooling group shows it.
  void OnTemperatureUnitChanged();
  bool IsStillSnapNeeded() const override;
  // After a preset changed the pixel format's depth class: the capture group of the
  // variant lists its formats again.
  void RefillCaptureFormats(bool depthChanged);
  LiveStillVideoSizes LiveSizes() const { return setup_.liveSizes ? setup_.liveSizes() : LiveStillVideoSizes{}; }

  // The live frame's camera (CameraPaneClient): probed by its kind and attached.
  void AttachCamera(const LiveCameraInfo& camera) override;
  // A parameter the camera changed by itself (message 1128), to the dialog showing it.
  void OnCameraEvent(int code, int64_t value) override;
  void OnCameraParamEvent(uint32_t id, int value);
  // The focus dialogs' share of those events.
  void OnFocusEventAfdm(CCameraBaseDlg* dialog, int id, int value);
  void OnFocusEventAf(CCameraBaseDlg* dialog, int id, int value);

  // The autofocus state for the live view (0 none), and its cache (-1 unread) that
  // timer 1 refreshes every second.
  int GetAfFeedback() const override;
  void RefreshAfCache();
  int AfFeedbackCache() const { return afFeedbackCache_; }
  // The lens group's mode change: a known state (0) or a run the camera will report.
  void SetAfFeedbackCache(int value) { afFeedbackCache_ = value; }
  static constexpr int kAfTimerMs = 1000;
  // Exposure values other parts of the program ask for, applied through the
  // variant's exposure dialog.
  void ApplyExposureAndGain(unsigned time, unsigned gain, bool automatic);
  // Notifications of an engine device (message 2138).
  void OnDeviceEvent(uint32_t flags) override;
  bool IsAfGroupFlagSet() const override { return IsFocusGroupCollapsed(); }

  // What the shell and the live frame ask (CameraPaneOps).
  void SetActivityFlag(uint32_t bit, bool on) override { SetActivityFlags(on, bit); }
  bool RegionDialogHasWindow() const override;
  // Each goes to the dialog that shows it, while that dialog has a window.
  void ShowRegionSize() override;
  void UpdateNoseCalibrateButton() override;
  void OnDarkFieldProgress(uint64_t collected, int64_t needed) override;
  void OnFlatFieldProgress(uint64_t collected, int64_t needed) override;
  void RefreshTempTint() override;
  void RefreshWbGains() override;
  void ReadWbGains() override;
  void OnTriggeredFrame(bool frameArrived) override;
  void CountSeriesFrame(uint32_t familyBit) override;
  bool HasTriggerDialog() const override;
  void UpdateSequenceCount(uint32_t steps) override;
  void RefreshTriggerMix() override;
  void RefreshFfcState() override;
  void RefreshDfcState() override;
  void RefreshFpncState() override;
  void RefreshFrameRate() override;
  void RefreshLevelRange() override;
  bool IsFocusGroupCollapsed() const;
  bool ForceRebuild() const { return forceRebuild_; }
  void ClearRebuildRequest() { forceRebuild_ = false; }

  // The pane's kept group indexes, -1 while absent.
  struct TrackedIndexes {
    int whiteBalance = -1, exposure = -1, histogram = -1, roi = -1;
    int blackBalanceColour = -1, blackBalanceMono = -1;
    int cooling = -1, lightSource = -1;
    int focusEfl = -1, focusAf = -1, focusAfdm = -1, focusMotor = -1;
  };
  const TrackedIndexes& Tracked() const { return tracked_; }

  // The last seen collapsed states (1 collapsed) of the seven region-bearing groups.
  enum CachedState { kWb, kFocus, kExposure, kHistogram, kRoi, kBbColour, kBbMono, kCachedCount };
  const std::array<int, kCachedCount>& CachedCollapsed() const { return cached_; }

 protected:
  bool event(QEvent* event) override;
  void OnGroupCaptionClicked(int group) override;
  void OnTaskClicked(int group, int task, int command) override;

 private:
  void ReadProfile();
  void BuildGroups();
  int AddDialogGroup(std::string_view className, int templateId, const char* captionKey, int icon,
                     int groupId);
  bool VisibleInSidebar(int groupId) const;
  void Track(Track track, std::string_view className, int index);
  void LinkPowerFrequencyDialogs(bool clear);
  void RestoreCollapsedStates();
  void FillCachedStates();
  void ForEachDialog(const std::function<void(CCameraBaseDlg&)>& call) const;
  void PostRegion(bool show, int64_t region) const;
  bool Expanded(int index) const { return index >= 0 && !IsGroupCollapsed(index); }
  // Whether a check box of a shown dialog is checked (false without the dialog).
  bool BoxChecked(std::string_view className, int box) const;
  // Stores a tracked group's state; true when it changed.
  bool TakeState(CachedState which, int index);
  const char* EngineWhiteBalanceClass() const;
  void PostAttachRegions();
  void PostVarnixWbRegionState() const;
  BuildContext Context() const { return {&state_, setup_.astronomy, setup_.rgbGain}; }
  CCameraBaseDlg* ShownDialog(std::string_view className) const;
  void ForwardParam(std::string_view className, int id, int value) const;
  void OnOstrelFocusEvent(int value);
  void PostToLiveWindow(int message, uint64_t wparam, int64_t lparam) const;
  // The shown dialog of a class as a receiver of the live events, or null.
  PaneEventDialog* Receiver(std::string_view className) const;
  PaneEventDialog* TriggerReceiver() const;
  void ShowError(int32_t code, const QString& prefix) const;
  void ExportConfig(const QByteArray& target, bool reportFailure);
  void RenameCamera();
  void EditNetworkSettings();
  void StartAfTimer();
  // A focus value read from the camera; none when the read failed.
  std::optional<int> ReadVarnixAf() const;
  std::optional<int> ReadHisAf() const;

  CameraPaneSetup setup_;
  CameraPaneState state_;
  CapabilityFlags previousCaps_;
  int previousVariant_ = 0;
  uint8_t previousFormatClass_ = 1;
  int previousIsColor_ = 1;
  bool forceRebuild_ = false;
  TrackedIndexes tracked_;
  std::array<int, kCachedCount> cached_{};
  std::vector<std::pair<std::string, std::unique_ptr<CCameraBaseDlg>>> dialogs_;
  std::vector<TemperatureEntry> temperatureLog_;
  std::unique_ptr<CameraCalls> ostrelCalls_;  // of the attached Ostrel camera
  int deviceGroup_ = -1;
  mutable int afFeedbackCache_ = -1;  // GetAfFeedback reads it on first use
  QTimer* afTimer_ = nullptr;
};

// Makes the pane the widget of its dock (the widget it replaces is deleted) under the
// program's pane title bar, whose menu carries the pane's entries: from the
// window-position button, a right click on the caption or one in the pane.
PaneTitleBar* DockCameraPane(QDockWidget* dock, CCameraPane* pane);

}  // namespace kestrix::camera
