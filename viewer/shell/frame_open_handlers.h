// The main frame's roads from what the user names to a child window: the path
// message 1125, a second start's hand-over, drops on the frame (files, bitmaps, vector
// pictures, the live views' private drags), Open Video, Open URL, Open Broadcast, Image
// Stacking, the device commands with 1427, the video message 1428, the failed-source
// report 1429, Activate Video Window and Thumbnail. It watches the frame for its
// messages and drags, so the frame's own handling stays as it is. User-interface
// thread only; every payload travels inside its event and goes with it.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera_panes.h"
#include "drop_target.h"
#include "imaging/dib.h"
#include "capture/live_frame.h"
#include "imaging/metadata_store.h"
#include "rastio/image_info.h"
#include "main_frame_open.h"
#include "library_binding.h"
#include "settings_table.h"
#include "window_commands.h"

class QDropEvent;
struct ModelInfo;

namespace kestrix {

class CMainFrame;
class AwakeInhibitors;
class CScopeFrame;
class CountdownPane;
class LiveEventRouter;

// Messages to the frames this opens (the frames belong to the capture part).
inline constexpr int kStartDeviceMessage = 1149;  // a device record to a new video frame
inline constexpr int kStartVideoMessage = 1150;   // a video file or stream to its new frame
inline constexpr int kStartBroadcastMessage = 1158;

inline constexpr int kOpenVideoCmd = 31393;
inline constexpr int kOpenBroadcastCmd = 30202;
inline constexpr int kOpenUrlCmd = 30252;
inline constexpr int kImageStackingCmd = 30253;
inline constexpr int kActivateVideoCmd = kCmdActivateVideo;
inline constexpr int kThumbnailCmd = 31476;

// The frame resources of the windows opened here.
inline constexpr int kPlaybackFrameResource = 119;
inline constexpr int kVideoFrameResource = 407;
inline constexpr int kBroadcastFrameResource = 118;
inline constexpr int kThumbnailFrameResource = 117;

// The copy-data request's tag: "OPEN" in memory order.
inline constexpr uint32_t kCopyDataOpenTag = 0x4E45504F;

// A text with its number: 1428 (lparam 0 video file, 1 network stream) to the main
// frame, then 1150 and 1158 to the new frame, which takes the text.
class SourceTextEvent : public QEvent {
 public:
  SourceTextEvent(int message, QString text, int64_t lparam = 0)
      : QEvent(QEvent::Type(message)), text(std::move(text)), lparam(lparam) {}
  const QString text;
  const int64_t lparam;
};

// 1427 to the main frame, then 1149 to the new video frame, which owns the record.
class DeviceRequestEvent : public QEvent {
 public:
  DeviceRequestEvent(int message, CaptureDeviceEntry device)
      : QEvent(QEvent::Type(message)), device(std::move(device)) {}
  const CaptureDeviceEntry device;
};

// 1429: a live source that did not start.
class SourceFailureEvent : public QEvent {
 public:
  SourceFailureEvent(QString source, bool video_file, uint32_t code)
      : QEvent(QEvent::Type(kSourceFailedMessage)), source(std::move(source)), video_file(video_file), code(code) {}
  const QString source;
  const bool video_file;
  const uint32_t code;
};

// What the handlers ask of the rest of the program; an empty member means that part is
// not there (no live frame, no devices, no broadcast source, ...).
struct FrameOpenServices {
  Edition edition = Edition::kStandard;
  LiveFrameQuery live_frame;
  std::function<std::vector<CaptureDeviceEntry>()> devices;
  // The file chosen in an open dialog with a "desc|patterns|...||" filter; empty: none.
  std::function<QString(QWidget* owner, const QString& filter)> choose_file;
  // The URL dialog's text; empty: cancelled.
  std::function<QString(QWidget* owner)> ask_url;
  // The capture engine's broadcast dialog: the chosen source's name, or nothing.
  std::function<std::optional<QString>(QWidget* owner)> choose_broadcast;
  // The stacking dialog on a video file: its result picture on OK, else an empty Dib.
  std::function<Dib(QWidget* owner, const QString& video)> run_stacking;
  // Whether the thumbnail view is dragging its own items.
  std::function<bool()> thumbnail_dragging;
  // The live views the private drag format may name (not owned).
  const LiveViewRegistry* live_views = nullptr;
  // The live frames' start: the start-up settings (their queue lengths and drawing
  // interpolation; null: the defaults), the hidden mode, the profile (null: the live
  // commands' one) and the camera library's model of a camera id (empty: the started
  // camera tells it).
  const StartupSettings* startup = nullptr;
  bool hidden_mode = false;
  ProfileStore* profile = nullptr;
  std::function<const ModelInfo*(const QString& id)> model_of;
  // What keeps the desktop awake while a live camera runs (empty: the desktop's own
  // inhibitors over D-Bus; answering null: nothing).
  std::function<AwakeInhibitors*()> inhibitors;
  // Capture: the published metadata table (empty: nothing enabled), the current
  // target's name, and the calibration of a picture whose pixels are `size` : `reference`
  // of the calibrated ones (0: none).
  std::function<std::shared_ptr<const MetadataFields>()> metadata;
  std::function<std::string()> target_name;
  std::function<double(int size, int reference)> pixel_scale;
  // A captured still's quick save (the path written, or none) and the external
  // program that opens a saved file; empty: the still is dropped, nothing opens.
  std::function<std::optional<std::string>(Dib& picture, ImageInfo& info, std::vector<uint8_t>& block)> quick_save;
  std::function<void(const std::string& path)> open_external;
  // RAW captures: the FITS and raw save dialogs and the DNG writer; empty: none.
  std::function<std::optional<FitsSaveChoice>(int bits_per_sample)> ask_capture_fits;
  std::function<std::optional<RawCaptureTarget>()> ask_raw_capture;
  RawDngWriter save_dng;
  const MetadataStore* fits_store = nullptr;  // the keywords FITS captures carry
  // RAW quick saves: the application's raw layout, and the notice of the path written.
  std::function<RawSaveOptions()> raw_layout;
  std::function<void(const std::string& path)> saved_notice;
  // The live frame's record-name prompt and trigger-counter restart.
  std::function<bool(LiveFrameOps::RecordName& answer)> ask_record_name;
  std::function<void()> restart_sequence_numbering;
  // Time-lapse series and trigger saving (LiveFrameServices has their meaning).
  std::function<SaveWorkers*()> save_workers;
  std::function<AutoSaveNamer*()> auto_save_namer;
  std::function<uint32_t()> next_sequence_number;
  std::function<std::optional<AstroCaptureSettings>()> astro_capture_defaults;
  std::function<bool(int capture_format, TimeLapseSettings& settings)> run_time_lapse_wizard;
  // Recording (LiveFrameServices has their meaning).
  std::function<std::optional<RecordFilePath>(bool allow_rename)> record_path;
  std::function<bool()> quick_record;
  std::function<bool()> record_rename;
  std::function<void(bool)> set_record_rename;
  // The capture status pane's folders and the desktop's opening of a folder.
  std::function<std::string()> record_folder;
  std::function<std::string(const std::string& folder)> image_folder;
  std::function<void(const std::string& folder)> open_folder;
  // The trigger sheet's capture naming (null: none) and its folder errors.
  std::function<CaptureProfile*()> capture_profile;
  std::function<void(int error_number)> system_error;
  // The bound camera library's write_UART and read_UART (LiveFrameServices has their meaning).
  int32_t (*write_uart)(void* camera, const uint8_t* data, uint32_t length) = nullptr;
  int32_t (*read_uart)(void* camera, uint8_t* buffer, uint32_t length) = nullptr;
};

// Hands the live frames the bound camera library's serial-channel entries.
void UseOstrelUart(const OstrelBinding& ostrel, FrameOpenServices& services);

// The open dialog and the URL dialog of the real program.
QString ChooseFileWithDialog(QWidget* owner, const QString& filter);
QString AskUrlWithDialog(QWidget* owner);
// "desc|patterns|desc|patterns||" as Qt's file dialog writes filters.
QStringList FilterForQt(const QString& filter);

class FrameOpenHandlers : public QObject {
  Q_OBJECT
 public:
  FrameOpenHandlers(CMainFrame* frame, FrameOpenServices services);
  ~FrameOpenHandlers() override;

  // Opens the device of the list at `index`, as its command does (the camera pane's
  // entries reach every device; the commands end at the thirtieth).
  void OpenDevice(int index) { OnDeviceCommand(index); }

  // The copy-data request of a second start: handled (true) only with the "OPEN" tag
  // and a path; an empty path answers true and opens nothing.
  bool OnCopyData(uint32_t tag, const std::optional<QString>& path);
  // The thumbnail frame while it exists.
  QWidget* ThumbnailFrame() const { return thumbnail_; }
  // Sets the enabled states that follow the live frame.
  void UpdateCommandStates();
  // The frames of the classes "CVideoFrame" (resources 407 and 118) and
  // "CPlaybackFrame" (119), each with its live source; null for other classes.
  QWidget* MakeLiveFrame(const QString& frame_class, int resource);
  // Where the engine's targeted events are delivered.
  LiveEventRouter& Router() const { return *router_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddCommands();
  LiveFrameView LiveFrame() const;
  DragState CurrentDragState() const;
  bool Drop(QDropEvent* event);
  void OnPlayVideo(const SourceTextEvent& e);
  void OnOpenDevice(const DeviceRequestEvent& e);
  void OnSourceFailure(const SourceFailureEvent& e);
  void OnOpenVideo();
  void OnOpenUrl();
  void OnOpenBroadcast();
  void OnImageStacking();
  void OnDeviceCommand(int index);
  void OnActivateVideo();
  void OnThumbnail();

  CMainFrame* frame_;
  FrameOpenServices services_;
  QPointer<QWidget> thumbnail_;
  // Shared with the live frames' sources, which may outlive this object at exit.
  std::shared_ptr<LiveEventRouter> router_;
  std::unique_ptr<AwakeInhibitors> desktop_inhibitors_;  // made with the first live frame
  std::unique_ptr<CountdownPane> countdown_pane_;
  QPointer<CScopeFrame> live_made_;  // the live frame made here, until it goes
};

}  // namespace kestrix
