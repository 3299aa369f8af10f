#pragma once
// The live source of a video or playback frame: adopting a source (messages
// 1149, 1150, 1158), the start sequence (1130), what the frame learns from the
// started source, the failure report (1429), the titles, and the release when
// the frame goes. The engine's events for the frame and its view come back
// through the router under two target ids of this source.
//
// Threads: user-interface thread only. The engine posts from its threads; the
// router hands the events over here, and drops them once this object is gone.

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture/capture_fits.h"
#include "capture/capture_info_fill.h"
#include "capture/capture_profile.h"
#include "capture/capture_status.h"
#include "capture/recording.h"
#include "capture/save_workers.h"
#include "capture/time_lapse.h"
#include "capture/raw_still_writer.h"
#include "capture/exposure_countdown.h"
#include "capture/keep_awake.h"
#include "capture/live_source.h"
#include "capture/live_timers.h"
#include "shell/icam_camera_calls.h"
#include "capture/sequencer_presets.h"
#include "capture/trigger_sheet.h"
#include "capture/still_arrived.h"
#include "capture/still_capture.h"
#include "rastio/image_info.h"
#include "shell/camera_panes.h"
#include "shell/live_camera_commands.h"
#include "view/live_area_send.h"
#include "view/scope_frame.h"
#include "vgrab/vgrab.h"

class ProfileStore;
class QTimer;

namespace kestrix {

class CScopeView;
class EngineEvent;
class LiveEventRouter;
struct ViewServices;
class LiveFrameAdapter;

// Where the raw Save As dialog put a RAW capture.
struct RawCaptureTarget {
  std::string path;
  ImageInfo info{};  // the dialog's choices
  RawSaveOptions layout;
};

// Messages of the live frame (event type = number).
inline constexpr int kStartSourceMessage = 1130;
inline constexpr int kLiveSizeMessage = 1131;
inline constexpr int kFrameEventMessage = 2124;
inline constexpr int kCameraEventMessage = 1128;
inline constexpr int kVideoFrameKindMessage = 1132;
inline constexpr uint64_t kLiveSourceStartedCode = 2;

// What the live frame asks of the rest of the program. Empty members: that part
// is not there.
struct LiveFrameServices {
  ProfileStore* profile = nullptr;
  // The start-up settings' queue lengths and drawing interpolation (clamped there).
  int32_t frontEnd = 4;
  int32_t backEnd = 3;
  int32_t videoInterp = -1;
  bool hiddenMode = false;
  bool astronomy = false;
  // Where the engine's targeted events come back (not owned; outlives the frame).
  std::shared_ptr<LiveEventRouter> router;
  // The main frame's AttachLiveCamera (null camera: detach).
  std::function<void(const LiveCameraInfo&)> attachCamera;
  // The program's SetCurrentCameraView: the frame's operations, or null.
  std::function<void(LiveFrameOps*)> setCurrentCameraView;
  // Message 1429 to the main frame: the title, whether it is a file, the code.
  std::function<void(const QString& title, bool file, uint32_t code)> reportFailure;
  // A private message with its wParam, sent to the main frame at once (1132, 1145).
  std::function<void(int message, uint64_t wparam)> tellMain;
  // The same, posted: handled once the caller has returned (1927).
  std::function<void(int message, uint64_t wparam)> postMain;
  // The status bar's source pane (140).
  std::function<void(const QString& text)> showSourceName;
  // The camera library's model record of a camera id (kind 1), when known before
  // the start; the started camera object answers it otherwise.
  std::function<const ModelInfo*(const QString& id)> modelOf;
  // The camera pane's operations (null: no pane yet) and the main window's
  // camera-event route.
  std::function<CameraPaneOps*()> pane;
  std::function<void(int32_t code, int64_t value)> forwardCameraEvent;
  // A status bar pane's text (147 the live size, 173 the status, 31260 the temperature).
  std::function<void(int pane, const QString& text)> setStatusPane;
  // Whether the started camera reports a temperature (the status bar's layout).
  std::function<void(bool)> cameraReportsTemperature;
  // The main window's progress pane (31263) and the desktop's inhibitors (not owned).
  CountdownPane* countdownPane = nullptr;
  AwakeInhibitors* inhibitors = nullptr;
  // Capture: the published metadata table (empty or null: nothing enabled), the
  // current target's name, and the new image window of a captured picture
  // (OpenCapturedPicture) with its measurement block, its record, the ratio pair of
  // its calibration and the live zoom; false when no window took it.
  std::function<std::shared_ptr<const MetadataFields>()> metadata;
  std::function<std::string()> targetName;
  std::function<bool(Dib picture, std::vector<uint8_t> block, const CaptureInfo& info, int32_t ratioNum,
                     int32_t ratioDen, int32_t zoomPicture, int32_t zoomView)>
      openCaptured;
  // The calibration of a picture size against its reference (GetPixelScaleForSize);
  // empty: none.
  std::function<double(int size, int reference)> pixelScale;
  // A still's quick save with its record and block: the path written, or none; and
  // the configured external program opening a saved file.
  std::function<std::optional<std::string>(Dib& picture, ImageInfo& info, std::vector<uint8_t>& block)> quickSave;
  std::function<void(const std::string& path)> openExternal;
  // RAW captures: the FITS save dialog for a sample depth (astronomy edition), the
  // raw Save As dialog (its path, record and raw layout), the DNG writer and the
  // error box of a failed write. Empty dialogs: a RAW capture saves nothing.
  std::function<std::optional<FitsSaveChoice>(int bitsPerSample)> askCaptureFits;
  std::function<std::optional<RawCaptureTarget>()> askRawCapture;
  RawDngWriter saveDng;
  std::function<void(const QString& text)> showError;
  // What FITS files record besides the capture (the metadata store, the program).
  CaptureFitsContext fitsContext;
  // The application's raw-file layout, for RAW quick saves; and the notice of a
  // quick save the still's quick save above does not write (a RAW one).
  std::function<RawSaveOptions()> rawLayout;
  std::function<void(const std::string& path)> savedNotice;
  // Recording names: the astronomy edition's record-name prompt (path and limits of a
  // new recording; false when cancelled) and the restart of the trigger counter.
  std::function<bool(LiveFrameOps::RecordName& answer)> askRecordName;
  std::function<void()> restartSequenceNumbering;
  // Time-lapse series and trigger saving: the program's save workers and the naming
  // of their files (null: none), the trigger counter ("Sequence" "SeqStart", counted
  // up), the astronomy edition's automatic-capture values, and the standard edition's
  // time-lapse wizard, which fills the settings and answers true when finished.
  std::function<SaveWorkers*()> saveWorkers;
  std::function<AutoSaveNamer*()> autoSaveNamer;
  std::function<uint32_t()> nextSequenceNumber;
  std::function<std::optional<AstroCaptureSettings>()> astroCaptureDefaults;
  std::function<bool(int captureFormat, TimeLapseSettings& settings)> runTimeLapseWizard;
  // Recording: the record naming's path and limits of the next recording (astronomy
  // edition; `allowRename` with the rename prompt), "Record" "QuickRecord" and
  // "Record" "ShowRenameDlg" (written back when the engine's wizard changes it) and
  // the batch record's values.
  std::function<std::optional<RecordFilePath>(bool allowRename)> recordPath;
  std::function<bool()> quickRecord;
  std::function<bool()> recordRename;
  std::function<void(bool)> setRecordRename;
  // The capture status pane (140): its text and tooltip; the record folder with its
  // sub-folder; an image folder with the standard date sub-folder; the desktop's
  // opening of a folder; a command posted to the main frame.
  std::function<void(const QString& text, const QString& tooltip)> setCaptureStatus;
  std::function<std::string()> recordFolder;
  std::function<std::string(const std::string& folder)> imageFolder;
  std::function<void(const std::string& folder)> openFolder;
  std::function<void(int command)> postCommand;
  // The trigger sheet: the capture naming its output page edits (null: no such
  // page) and the system-error box of a folder that cannot be made.
  std::function<CaptureProfile*()> captureProfile;
  std::function<void(int error_number)> systemError;
  // The camera library's serial-channel entries, called with the started camera's
  // handle (null: not bound; the advanced page's Send and Recv then do nothing).
  int32_t (*writeUart)(void* camera, const uint8_t* data, uint32_t length) = nullptr;
  int32_t (*readUart)(void* camera, uint8_t* buffer, uint32_t length) = nullptr;
};

// 1326 to the live frame, from any thread: wParam 0 ends the time-lapse, 1 tells that
// a picture of the series could not be taken.
inline constexpr int kTimeLapseEndMessage = 1326;

inline constexpr int kMarkerChangedMessage = 1926;
// The camera's flips changed (wParam 1 horizontal, 2 vertical, 0 another).
inline constexpr int kFlipChangedMessage = 1154;
// The camera pane's hardware binning: wParam the horizontal, lParam the vertical factor.
inline constexpr int kEngineBinningMessage = 1184;
// The camera pane's resolution choice: wParam the index (engine devices: height x
// 65536 + width), lParam 0 the live and 1 the still resolution.
inline constexpr int kSetResolutionMessage = 1153;
inline constexpr int kStatusTextPane = 173;
inline constexpr int kTemperaturePane = 31260;
inline constexpr int kUpdateCommandStatesMessage = 1145;

inline constexpr int kLiveSizePane = 147;
inline constexpr int kScalePane = 31262;

// The record the main frame posts with 1149 (the frame keeps its own copy).
struct CaptureSourceRecord {
  QString identifier;
  QString displayName;
  uint32_t kind = 0;
  uint32_t subKind = 0;
  const ModelInfo* model = nullptr;
};

// A QObject the router delivers one target's events to.
class LiveEventTarget : public QObject {
 public:
  explicit LiveEventTarget(std::function<void(const EngineEvent&)> handle) : handle_(std::move(handle)) {}

 protected:
  void customEvent(QEvent* event) override;

 private:
  std::function<void(const EngineEvent&)> handle_;
};

class LiveFrameSource final : public LiveSourceHolder {
 public:
  LiveFrameSource(CScopeFrame* frame, LiveFrameServices services);
  ~LiveFrameSource() override;

  // 1149, 1150 (a playback frame's file when `videoFrame` is false), 1158.
  void OnSetSource(const CaptureSourceRecord& record);
  void OnOpenVideoFile(const QString& path, bool videoFrame);
  void OnOpenStream(const QString& url);
  // 1130: opens and starts the adopted source.
  void OnStartSource();
  void ReadLiveGeometry();
  void SetSourceTitle(bool on);
  bool OnFrameMessage(QEvent* event) override;

  // Timers (62-66, 3) due by now on the clock; the frame's pump calls it.
  void RunDueTimers();
  void OnTimer(uint32_t id);
  const LiveFrameTimers& Timers() const { return timers_; }
  // Freeze (31246) and the playback toolbar's play/pause (31597).
  void Freeze();
  bool FreezeEnabled() const;
  // 1926: a marker of the overlay pages changed (1 geometry, 2 text, 3 other).
  void OnMarkerChanged(uint64_t which);
  // The stream format a Varnix camera or an engine device sends.
  void PutLiveCodec(uint32_t codec);
  // The exposure countdown (lengths in tenths of a second) and the status text.
  void StartExposureCountdown(uint32_t length, uint32_t mode);
  void RestartTriggerCountdown();
  void ShowExposureCountdown();
  void UpdateStatusText();
  const ExposureCountdown& Countdown() const { return countdown_; }
  void SetTriggerSeries(uint32_t total) {
    triggeredTotal_ = total;
    triggeredCount_ = 0;
  }

  // The camera the view's areas go to (kind 0 while nothing runs).
  LiveAreaCamera AreaCamera() const;
  std::pair<int, int> AfZoneGrid() const { return {afZoneColumns_, afZoneRows_}; }
  // A Varnix camera's zone-grid word and the word that fixes its zone (zeros for
  // other sources, or without the sibling library bound).
  std::array<uint32_t, 2> VarnixZoneWords() const { return varnixZoneWords_; }
  // The newest frame's focus value sum and luminance; false when it carries none.
  bool NewestFocus(uint64_t& sum, uint32_t& luminance) const;
  // What the start handed the engine: the queue lengths, the drawing
  // interpolation and the trigger mode.
  struct EngineStart {
    int32_t front = 0;
    int32_t back = 0;
    int32_t interpolation = 0;
    uint8_t trigger = 0;
  };
  const EngineStart& StartedWith() const { return started_; }
  // A region selection of the view as the camera would take it.
  std::optional<RECT> SelectionToSensor(const AreaRect& selection);
  // Rotation (option 24) and digital binning (option 23) of an Ostrel camera, with
  // the engine's size and the view following.
  void SetRotation(int32_t angle, bool force);
  void SetBinning(int32_t value, bool apply);
  // Message 1184: the engine bins by `x` and `y` and the view follows.
  void SetEngineBinning(int32_t x, int32_t y);
  void SetResolution(int32_t index, int32_t still);
  CameraPaneOps* PaneOps() const { return Pane(); }
  LiveFrameOps* Ops() const;
  // The id the view drags under while its source runs (0: none) and what removes it.
  uint64_t LiveViewId() const { return liveViewId_; }
  void SetLiveViewId(uint64_t id, std::function<void()> release);

  CScopeFrame* Frame() const { return frame_; }
  HVgrab Engine() const { return source_.engine; }
  CameraCalls* Camera() const { return camera_.get(); }
  const CaptureSourceRecord& Source() const { return record_; }
  const LiveFrameServices& Services() const { return services_; }
  const LiveCameraCaps& Caps() const { return caps_; }
  const QString& SourceTitleText() const { return sourceTitle_; }
  uint8_t TriggerMode() const { return triggerMode_; }
  uint32_t FamilyWordValue() const { return familyWord_; }
  const std::optional<SequencerPreset>& AdoptedSequencer() const { return sequencerPreset_; }
  const UartSettings& Uart() const { return uart_; }
  // The trigger sheet over the frame's trigger source, sequencer and UART bytes, as
  // the camera stands now; OpenTriggerSheet runs it modally (the current live frame).
  TriggerSheetContext TriggerSheetContextNow();
  void OpenTriggerSheet();
  const SequencerSetup& Sequencer() const { return sequencer_; }
  // An Ostrel camera whose model has an ST4 guide port.
  bool HasGuidePort() const;
  bool ReadsTemperature() const { return readsTemperature_; }
  // The temperature pane anew (after a change of unit); nothing while no read-out runs.
  void ShowTemperature();
  int32_t AutofocusZone() const { return autofocusZone_; }
  uint32_t TriggeredCount() const { return triggeredCount_; }
  // Capture Image of the preview frame (command 30835 when no still snap is due), or
  // of the still the engine holds.
  void CaptureImage(bool still);
  // The grab with the capture record filled; empty on any failure.
  GrabResult GrabImage(bool still, int format, CaptureInfo* info, bool crop);
  // The update rule of the capture command.
  bool CanCapture() const;
  // Asks for a still (type 0 new window, 1 Save As, 2 quick save, 3 quick save and
  // the external program); a Varnix camera's arrives by message 2137.
  void SnapStill(int type);
  // Message 2137: a Varnix camera's still, checked and disposed of by its type.
  void ProcessVarnixStill(const StillArrivedEvent& still);
  // The receiver of this frame's Varnix stills.
  QObject* StillTarget() const { return stillTarget_.get(); }
  // What the capture record is filled from, as the source stands now.
  CaptureInfoSource CaptureInfoSourceNow() const;
  // The view's measurements and grid applied to a captured picture (`resized`: not
  // at the live size); the measurement block it carries.
  std::vector<uint8_t> ApplyCaptureOverlays(Dib& picture, bool resized) const;
  // A captured picture's quick save with its record, block and the ratio pair of its
  // calibration (a calibration block when it has no other); the path written.
  std::optional<std::string> QuickSaveCaptured(Dib& picture, const CaptureInfo& info, std::vector<uint8_t> block,
                                               int32_t ratioNum, int32_t ratioDen);
  // The calibration ratio of a captured picture (the still's or the live picture's).
  std::pair<int32_t, int32_t> CaptureRatio(bool still) const;
  // The camera takes its pictures by still snaps: the camera panel says so, or a
  // Varnix camera hands its stills to a callback.
  bool StillSnapNeeded() const;
  // Save As of the live picture (57604, Save on a live view and the capture key's
  // type 1): a still snap for Save As when one is needed, else a grab. False when
  // nothing was saved or asked for.
  bool LiveSaveAs();
  // A grab (`still`: the still the engine holds) through the Save As dialog.
  bool SaveGrabAs(bool still);
  // A captured picture through the Save As dialog, with its record, block (a
  // calibration block when it has none) and the ratio pair of its calibration.
  bool SaveCapturedAs(Dib& picture, const CaptureInfo& info, std::vector<uint8_t> block, int32_t ratioNum,
                      int32_t ratioDen);
  // Quick Save (30248) and the quick-save hot key: a still snap for quick saving when
  // one is needed, else the quick save of a grab.
  bool QuickSaveCommand();
  // The quick save of a grab (`still`: the still the engine holds; the capture key's
  // types 2 and 3): the path written. The caller shows the quick-save notice.
  std::optional<std::string> QuickSaveGrab(bool still);
  // A RAW grab into the quick-save folder: FITS in the astronomy edition, else DNG or
  // the own raw file by the name, with the raw layout; the path written.
  std::optional<std::string> QuickSaveRaw(const RawFrameBlock& frame, const CaptureInfo& info, int32_t ratioNum,
                                          int32_t ratioDen);
  // A RAW capture written where the user says: FITS in the astronomy edition, else
  // DNG or the own raw file; a failed write shows "ids_savefilefail3".
  void SaveRawCapture(const RawFrameBlock& frame, const CaptureInfo& info);
  // ---- Recording (commands 30823, 31452) ----
  void ToggleLiveRecord(bool quick) { recording_->ToggleLiveRecord(quick); }
  void ToggleRepeatedRecording() { recording_->ToggleRepeatedRecording(); }
  bool CanRecord() const { return recording_->CanRecord(); }
  const Recording& RecordingState() const { return *recording_; }
  // The status line's cache of the recording folder's free space.
  DiskFreeCache& DiskCache() { return diskCache_; }
  // Pane 140: progress of a series, a batch record or a recording, the quick-save
  // notice (for ten seconds), the background files or the source's name (timer 64).
  void UpdateCaptureStatus();
  void ShowQuickSaveNotice(const std::string& path);
  // The capture status pane names a file just written for a while: "<what>: <path>".
  void ShowFileNotice(const QString& what, const std::string& path);
  // Command 140: the folder being written, on the desktop.
  void OnOpenCaptureFolder();

  // ---- Time-lapse (command 30844) ----
  // Starts a series (the wizard first in the standard edition, the automatic-capture
  // values in the astronomy edition) or ends the running one (an AVI gets its end
  // marker, so its queued frames are written before it is closed).
  void ToggleBatchRecord();
  // Starts a series with settings the wizard filled; false when it cannot start (no
  // engine or workers, a still pending, a series or batch record running, the AVI of
  // the previous series still being written, or the AVI file cannot be made).
  bool StartTimeLapse(const TimeLapseSettings& settings);
  // Ends the series without the AVI's end marker; returns once no frame hook runs.
  void StopTimeLapse();
  // 2139: the series' AVI was closed by its end marker.
  void OnTimeLapseAviClosed();
  const TimeLapse& Series() const { return *timeLapse_; }
  const TimeLapseSettings& SeriesSettings() const { return timeLapseSettings_; }
  bool TimeLapseAviOpen() const;
  // The engine's per-frame hook (the engine's thread).
  void OnLiveFrame();
  // A picture to the save workers under its automatic name (any thread).
  void QueueCaptureSave(GrabResult picture, const CaptureInfo& info, int format, uint32_t counter);
  // The values the engine thread's hooks read, published anew by the user-interface
  // thread at the start, at each slot and at each status refresh.
  struct HookContext {
    CaptureInfoSource info;
    bool ostrel = false;
    bool astronomy = false;
    int captureFormat = kCaptureRgb24;
    int seqMode = 0;             // "Auto" "seqmode"
    bool sequenceNames = false;  // "Sequence" "SeqEnable"
    int32_t captureDpi = 0;
    std::optional<PictureRectF> selection;
    double pixelScale = 0;
    std::vector<uint8_t> calibrationBlock;  // standard edition, with a pixel scale
    std::string folder;                     // of the running series' pictures; empty: the naming's
  };
  void PublishHookContext();
  std::shared_ptr<const HookContext> PublishedHookContext() const;

  void SetStillPending(bool on) { stillPending_ = on; }
  bool StillPending() const { return stillPending_; }
  // The ids the engine posts the frame's and the view's events under.
  uint64_t FrameTarget() const { return frameTarget_; }
  uint64_t ViewTarget() const { return viewTarget_; }
  // The current calibration into the live geometry, the rulers and the view's
  // calibration (after a start and on 1138), then UpdateLiveScale.
  void ApplyLiveCalibration();
  // The engine's scale bar and tick spacing for the geometry as it stands.
  void UpdateLiveScale();

 private:
  void PostToSelf(int message);
  void SetUpTimeLapse();
  void SetUpRecording();
  // Ends the series and withdraws the engine's frame hook, waiting for calls in flight:
  // before the camera object or the engine goes.
  void QuiesceHooks();
  // GrabImage from the published values only (any thread).
  GrabResult GrabPublished(int format, CaptureInfo* info, bool crop);
  SaveWorkers* Workers() const { return services_.saveWorkers ? services_.saveWorkers() : nullptr; }
  // Releases the camera object (dropped only, when the engine already closed it)
  // and detaches the camera pane.
  void ReleaseCamera(bool objectAlive = true);
  void FreeEngine();
  void ShowTemperature(int16_t tenths);
  void DropLiveViewId();
  const ModelInfo* Model() const;
  void LearnOstrelCamera();
  // Reads the Varnix device record (flags, zone grid) and the current zone.
  void LearnVarnixCamera();
  void ReadOstrelGeometry(LiveGeometry& g);
  void ReadEngineGeometry(LiveGeometry& g);
  void OnViewEvent(const EngineEvent& event);
  void OnFrameEvent(const EngineEvent& event);
  // The view's 1131: the size after a start or a change.
  void OnLiveSize(uint64_t wparam, int64_t lparam);
  void OnCameraEvent(int32_t code, int64_t value);
  void OnFrameArrivals(uint64_t wparam, int64_t lparam);
  void OnCaptureKey(int64_t key);
  // A triggered frame for the pane's trigger dialog and its series counters.
  void NotifyTriggerFrame();
  void ShowLiveSize();
  CameraPaneOps* Pane() const;
  void StartTimer(uint32_t id, uint32_t periodMs);
  void SchedulePump();
  void OnSliderAction(int code, int thumb);

  CScopeFrame* frame_;
  LiveFrameServices services_;
  CaptureSourceRecord record_;
  LiveSourceRef& source_;  // the frame's record, read by its view and exposure reads
  std::unique_ptr<IcamCameraCalls> camera_;  // kind 1: the camera object, one reference
  std::unique_ptr<IcamAreaCalls> areaCalls_;  // the same object, for the view's areas
  void* varnixObject_ = nullptr;             // kind 2: the engine's, not counted
  std::array<uint32_t, 2> varnixZoneWords_{};
  EngineStart started_;
  std::unique_ptr<LiveFrameAdapter> adapter_;
  LiveCameraCaps caps_;
  UartSettings uart_;
  uint8_t triggerMode_ = 0;
  uint32_t familyWord_ = 0;
  int32_t afZoneColumns_ = 0;
  int32_t afZoneRows_ = 0;
  int32_t autofocusZone_ = -1;
  bool readsTemperature_ = false;  // the temperature read-out runs
  // Whether the frame could capture when the main frame last heard of it; the
  // commands that need a grabbable frame are refreshed when it changes.
  bool canCaptureTold_ = false;
  uint32_t triggeredCount_ = 0;    // frames of the running trigger series
  uint32_t triggeredTotal_ = 0;
  ExposureCountdown countdown_;
  LiveFrameTimers timers_;
  std::unique_ptr<QTimer> pump_;
  std::unique_ptr<KeepAwake> keepAwake_;
  bool sliderDragging_ = false;
  std::atomic<bool> stillPending_{false};  // read by the engine thread's hooks
  std::unique_ptr<TimeLapse> timeLapse_;
  std::unique_ptr<Recording> recording_;
  DiskFreeCache diskCache_;
  std::string quickSaveNotice_;
  bool recordingSeen_ = false;  // the engine was recording at its last state message
  uint32_t quickSaveNoticeTick_ = 0;
  TimeLapseSettings timeLapseSettings_;
  bool seriesStarting_ = false;  // the context published for a series about to start
  mutable std::mutex hookContextMutex_;  // guards the pointer, not the value
  std::shared_ptr<const HookContext> hookContext_;
  std::unique_ptr<StillReceiver> stillTarget_;
  std::optional<SequencerPreset> sequencerPreset_;
  // What the trigger sheet's sequencer page edits. Its mode is the frame's one trigger
  // source (0 off, 1 timed by the program, 2 the camera's sequencer): the status text,
  // the page and the trigger dialog all read it; a new frame starts with it off.
  SequencerSetup sequencer_;
  QString sourceTitle_;
  bool alive_ = true;
  uint64_t liveViewId_ = 0;
  std::function<void()> releaseLiveViewId_;
  uint64_t frameTarget_;
  uint64_t viewTarget_;
  LiveEventTarget frameEvents_;
  LiveEventTarget viewEvents_;
};

// The live source of the view's frame; null for a view of any other frame.
LiveFrameSource* LiveSourceOfView(const CScopeView* view);
class CSt4Dlg;
// Command 31402 of a live view: its guide-pulse dialog opens, or closes unless the
// dialog shows its warning; the view's open dialog (null: none).
void ToggleGuidePulse(CScopeView* view);
void CloseGuidePulse(CScopeView* view);
CSt4Dlg* GuidePulseDialogOf(const CScopeView* view);
// Fills the view services' hooks a live view asks its frame through; hooks set
// already (tests' fakes) stay.
void InstallLiveViewHooks(ViewServices& services);

}  // namespace kestrix
