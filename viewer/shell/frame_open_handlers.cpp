/*
 * Turns menu commands, shortcuts, drops, another program's open request and posted messages into
 * documents or live windows of the main frame. Most requests for a video or device are first
 * posted to the frame; the event filter then creates the child frame and posts it a start message,
 * which that child hands to its live source. The constructor hooks the object into the frame as
 * window factory, engine event handler and event filter. LiveFrame tells the handlers whether a
 * live window exists, since most of them open no second one.
 */
#include "frame_open_handlers.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>

#include <cstring>

#include "capture/keep_awake.h"
#include "capture/live_event_router.h"
#include "capture/live_frame.h"
#include "child_command_states.h"
#include "command_routing.h"
#include "frame_live_commands.h"
#include "maintenance_dialogs.h"  // the dialog the live commands keep
#include "imaging/image_info.h"
#include "imaging/vector_picture.h"
#include "main_frame.h"
#include "main_frame_menus.h"
#include "message_box_sink.h"
#include "status_layouts.h"
#include "open_documents.h"
#include "open_url_dlg.h"
#include "tab_group_area.h"
#include "view/grid_draw.h"
#include "view/grid_merge.h"
#include "view/live_geometry.h"
#include "view/ruler_draw.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// kNone leaves a command out of the menus here, though its action and shortcut still belong to the
// frame.
enum class Popup { kNone, kFile, kView };

// One row of the command table. The text is a fallback used when no translation is found under the
// command's number, and a default key means no shortcut. A standard_only row gets no text, key or
// menu place in the other edition.
struct OpenCommand {
  int id;
  const char* text;  // null: a shortcut only
  QKeyCombination key;
  Popup popup;
  bool standard_only;
};

// Rows for the File popup appear in the menu in table order, since each is inserted before the
// same old first item.
constexpr OpenCommand kOpenCommands[] = {
    {kOpenVideoCmd, "Open &Video...", {}, Popup::kFile, false},
    {kOpenBroadcastCmd, "Open Broad&cast...", {}, Popup::kFile, true},
    {kOpenUrlCmd, nullptr, Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_U, Popup::kNone, true},
    // Its place is the Process menu, which comes with the processing commands.
    {kImageStackingCmd, "Image &Stacking...", {}, Popup::kNone, false},
    {kActivateVideoCmd, "Activate &Video Window", Qt::Key_F6, Popup::kNone, false},
    {kThumbnailCmd, "&Thumbnail", Qt::CTRL | Qt::Key_T, Popup::kView, false},
};

// The View popup is the one holding the camera pane's toggle.
constexpr int kCameraPaneToggle = 30235;

constexpr char kUriList[] = "text/uri-list";
// The status bar's pane naming the live source.
constexpr int kSourceNamePane = 140;
constexpr char kSvgMime[] = "image/svg+xml";

// The kinds of live source that stand for a camera or capture device.
bool IsDeviceSource(int kind) { return kind >= 1 && kind <= 3; }

// Finds the menu by an item it holds, so the wording or language of its title does not matter.
// Null leaves Thumbnail without a menu place, but its shortcut still works.
QMenu* ViewMenu(CMainFrame* frame) {
  for (QAction* top : frame->menuBar()->actions())
    if (QMenu* menu = top->menu(); menu && menu->actions().contains(frame->Action(kCameraPaneToggle))) return menu;
  return nullptr;
}

// Before the last separator of the popup (the View popup ends with full screen).
void InsertBeforeLastGroup(QMenu* menu, QAction* action) {
  const QList<QAction*> items = menu->actions();
  for (qsizetype i = items.size() - 1; i >= 0; --i)
    if (items[i]->isSeparator()) {
      // The action lands at the end of the group above the last separator. With A, separator, B,
      // separator, C it goes between B and the second separator. A menu with no separator gets it
      // at the end.
      menu->insertAction(items[i], action);
      return;
    }
  menu->addAction(action);
}

// The main window's progress pane as the live frame's countdown shows in it.
class MainFrameCountdownPane final : public CountdownPane {
 public:
  explicit MainFrameCountdownPane(CMainFrame* main) : main_(main) {}
  // True only while the status bar has its video layout.
  bool InProgressLayout() const override { return main_->StatusMode() == kStatusVideo; }
  // The 1 shows the pane and the 0 below hides it; the percentage counts only while it is shown.
  void SetProgressPane(const QString& text, int percent) override { main_->ShowStatusProgress(text, 1, percent); }
  void ClearProgressPane() override { main_->ShowStatusProgress(QString(), 0, 0); }

 private:
  CMainFrame* main_;
};

// The live video and playback frames: the frame with the commands it answers itself.
class LiveScopeFrame final : public CScopeFrame, public ChildCommandHandler {
 public:
  explicit LiveScopeFrame(unsigned kind) : CScopeFrame(kind) {}
  // The cast is unchecked, so the holder must be a LiveFrameSource. MakeLiveFrame installs one for
  // each frame of this class, and until then the result is null.
  LiveFrameSource* Source() const { return static_cast<LiveFrameSource*>(LiveHolder()); }

  // An empty answer means the command is not this frame's own, while false means it is but cannot
  // run now. With no source, or no engine for the zoom commands, the answer is false.
  std::optional<bool> CommandEnabled(int command) const override {
    switch (command) {
      case kCmdFreeze: return Source() && Source()->FreezeEnabled();
      case kCmdZoomOneToOne: return Source() && Source()->Engine() != nullptr;
      case kCmdZoomFit: return Source() && Source()->Engine() != nullptr;
      default: return std::nullopt;
    }
  }
  void RunCommand(int command) override {
    if (command == kCmdFreeze && Source()) Source()->Freeze();
    // The two numbers are a ratio, so 100 to 100 is one to one.
    if (command == kCmdZoomOneToOne) View()->SetZoom(100, 100);
    if (command == kCmdZoomFit) View()->FitLiveZoom();
  }

 private:
  static constexpr int kCmdFreeze = 31246;
  static constexpr int kCmdZoomOneToOne = 30780;
  static constexpr int kCmdZoomFit = 30779;
};

}  // namespace

// Reads pairs of label and pattern parted by bars, up to the first empty label.
// "Video|*.avi|All|*.*||" splits into six parts; the first four make two entries, and the empty
// fifth ends the loop. A last label without a pattern is dropped.
QStringList FilterForQt(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  std::vector<OpenFilterEntry> entries;
  for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2)
    entries.push_back({parts[i].toStdString(), parts[i + 1].toStdString()});
  return OpenFilterForQt(entries);
}

// The casts take each signature from the service's own field. The library's functions must match
// those types, as a cast cannot check them.
void UseOstrelUart(const OstrelBinding& ostrel, FrameOpenServices& services) {
  services.write_uart = reinterpret_cast<decltype(services.write_uart)>(ostrel.Entry("write_UART"));
  services.read_uart = reinterpret_cast<decltype(services.read_uart)>(ostrel.Entry("read_UART"));
}

// An empty result means the user cancelled, which the callers take as nothing to do. Qt expects
// several filters in one string, joined by two semicolons.
QString ChooseFileWithDialog(QWidget* owner, const QString& filter) {
  return QFileDialog::getOpenFileName(owner, QString(), QString(), FilterForQt(filter).join(QStringLiteral(";;")));
}

// Cancelling gives an empty string, the same as accepting an empty address; OnOpenUrl ignores
// both.
QString AskUrlWithDialog(QWidget* owner) {
  COpenurlDlg dialog(owner);
  return dialog.exec() == QDialog::Accepted ? dialog.url : QString();
}

// The frame is the parent and so deletes this object with itself. The first state update comes
// after AddCommands, which sets the actions up, and the event filter goes in last.
FrameOpenHandlers::FrameOpenHandlers(CMainFrame* frame, FrameOpenServices services)
    : QObject(frame), frame_(frame), services_(std::move(services)), router_(std::make_shared<LiveEventRouter>()) {
  frame->AddChildFrameClasses([this](const QString& frame_class, int resource) { return MakeLiveFrame(frame_class, resource); });
  // The router is captured by shared pointer, not through this object, so the frame's handler
  // keeps it alive for as long as it needs it.
  frame->SetTargetedEventHandler([router = router_](const EngineEvent& e) { return router->Deliver(e); });
  AddCommands();
  connect(frame, &CMainFrame::CopyDataOpenRequested, this,
          [this](const QString& path) { OnCopyData(kCopyDataOpenTag, path); });
  connect(frame, &CMainFrame::CommandStatesDue, this, &FrameOpenHandlers::UpdateCommandStates);
  // Refreshed again as the File menu opens, so its items match the live window of that moment.
  if (QMenu* file = frame->FileMenu()) connect(file, &QMenu::aboutToShow, this, &FrameOpenHandlers::UpdateCommandStates);
  UpdateCommandStates();
  frame->installEventFilter(this);
}

// The live frames go before the inhibitors and the pane they were given.
FrameOpenHandlers::~FrameOpenHandlers() {
  // Members are destroyed only after this body has run, so the live frame is deleted here while
  // the inhibitors and the countdown pane it points to still exist. The guarded pointer is null if
  // the window has already closed.
  if (live_made_) delete live_made_.data();
}

void FrameOpenHandlers::AddCommands() {
  QMenu* file = frame_->FileMenu();
  // Remembered before anything is inserted, as the anchor for the new group. An empty menu gives
  // null; Qt then appends the actions, and no separator is added.
  QAction* file_first = file && !file->actions().isEmpty() ? file->actions().first() : nullptr;
  QMenu* view = ViewMenu(frame_);
  for (const OpenCommand& c : kOpenCommands) {
    if (c.standard_only && services_.edition != Edition::kStandard) continue;
    QAction* action = frame_->Action(c.id);
    if (c.text) {
      // The command number, as text, is the key of the translation. Null selects the English text
      // of the table.
      const char* translated = xlate_menu_text(QByteArray::number(c.id).constData());
      action->setText(QString::fromUtf8(translated ? translated : c.text));
    }
    if (c.key != QKeyCombination()) action->setShortcut(QKeySequence(c.key));
    // A shortcut works only if its action belongs to a widget, so commands with no menu place
    // depend on this line.
    frame_->addAction(action);
    if (c.popup == Popup::kFile && file) file->insertAction(file_first, action);
    if (c.popup == Popup::kView && view) InsertBeforeLastGroup(view, action);
  }
  // Comes after the loop, so the separator falls between the new items and the old first one.
  if (file && file_first) file->insertSeparator(file_first);

  // A command whose dialog, or the window it opens directly, cannot be made has no handler.
  const auto windows = [this] { return frame_->CanCreateChildFrames(); };
  // The last argument tells whether the command can run. Opening a video asks only for the file
  // chooser, because the window is made later, when the posted message arrives.
  HandleCommand(frame_, kOpenVideoCmd, this, [this] { OnOpenVideo(); }, [this] { return bool(services_.choose_file); });
  HandleCommand(frame_, kOpenBroadcastCmd, this, [this] { OnOpenBroadcast(); },
                [this] { return bool(services_.choose_broadcast); });
  HandleCommand(frame_, kOpenUrlCmd, this, [this] { OnOpenUrl(); }, [this] { return bool(services_.ask_url); });
  HandleCommand(frame_, kImageStackingCmd, this, [this] { OnImageStacking(); },
                [this] { return services_.choose_file && services_.run_stacking; });
  // Has no condition of its own; UpdateCommandStates enables it while a live window exists.
  HandleCommand(frame_, kActivateVideoCmd, this, [this] { OnActivateVideo(); });
  // A thumbnail window that is already open can be brought forward even when no new child frame
  // can be made.
  HandleCommand(frame_, kThumbnailCmd, this, [this] { OnThumbnail(); }, [this, windows] { return thumbnail_ || windows(); });
  // A device command stands for an entry of the camera pane's device list: one past
  // the list's end has nothing to open.
  for (int n = 0; n < kDeviceCmdCount; ++n)
    HandleCommand(frame_, kFirstDeviceCmd + n, this, [this, n] { OnDeviceCommand(n); },
                  [this, windows, n] { return services_.devices && windows() && size_t(n) < services_.devices().size(); });
}

// Opening a video or broadcast is off while a live window exists, and activating it is on only
// then. Opening a URL is not switched here; OnPlayVideo drops its message while a live window
// exists.
void FrameOpenHandlers::UpdateCommandStates() {
  const bool live = LiveFrame().frame != nullptr;
  frame_->Action(kOpenVideoCmd)->setEnabled(!live);
  frame_->Action(kOpenBroadcastCmd)->setEnabled(!live);
  frame_->Action(kActivateVideoCmd)->setEnabled(live);
}

// A supplied service answers instead of the frame made here. No source gives kind 0, which does
// not count as a device.
LiveFrameView FrameOpenHandlers::LiveFrame() const {
  if (services_.live_frame) return services_.live_frame();
  // The live frame made here counts from the moment it exists, before its source starts.
  if (!live_made_) return {};
  const auto* source = static_cast<const LiveFrameSource*>(live_made_->LiveHolder());
  const QPointer<CScopeFrame> frame = live_made_;
  // The returned repaint function may be kept longer than the window lives. It holds a guarded
  // pointer and does nothing once the window is gone.
  return {live_made_, source ? int(source->Source().kind) : 0, [frame] {
            if (frame) frame->RepaintRulersAndView();
          }};
}

// Makes the live or playback window when class and resource number both match, and returns null
// otherwise. It fills the shared view services, builds the frame, collects the source's callbacks,
// gives the finished source to the frame and then connects the start messages. The source must be
// in place before a start message arrives.
QWidget* FrameOpenHandlers::MakeLiveFrame(const QString& frame_class, int resource) {
  unsigned kind = 0;
  if (frame_class == QLatin1String("CVideoFrame") &&
      (resource == kVideoFrameResource || resource == kBroadcastFrameResource)) {
    // A broadcast window has its own resource number but is of the same kind as a video window.
    kind = kVideoKind;
  } else if (frame_class == QLatin1String("CPlaybackFrame") && resource == kPlaybackFrameResource) {
    kind = kPlaybackKind;
  } else {
    return nullptr;
  }
  // The view draws its frame's engine.
  ViewServices& views = TheViewServices();
  // The view services are shared by the whole program, so each is filled only while empty; one
  // that is already set stays. The functions capture nothing and find their frame through the
  // view's parent, so they also serve windows made later.
  if (!views.live.engine) {
    views.live.engine = [](const CScopeView* view) -> HVgrab {
      const auto* frame = qobject_cast<const CScopeFrame*>(view->parentWidget());
      return frame ? frame->liveSource.engine : nullptr;
    };
  }
  // Copy in a live window: a fresh RGB24 grab at the live size, uncropped.
  if (!views.liveMouse.grab) {
    views.liveMouse.grab = [](CScopeView* view) -> Dib {
      auto* frame = qobject_cast<CScopeFrame*>(view->parentWidget());
      auto* source = frame ? static_cast<LiveFrameSource*>(frame->LiveHolder()) : nullptr;
      // Without a frame or source the result is an empty picture.
      return source ? source->GrabImage(false, kCaptureRgb24, nullptr, false).picture : Dib();
    };
  }
  // Crop in a live window captures the selection: a still where the camera needs one.
  if (!views.live.cropCapture) {
    views.live.cropCapture = [](CScopeView* view) {
      auto* frame = qobject_cast<CScopeFrame*>(view->parentWidget());
      auto* source = frame ? static_cast<LiveFrameSource*>(frame->LiveHolder()) : nullptr;
      if (!source) return;
      if (source->StillSnapNeeded()) {
        source->SnapStill(0);
      } else {
        source->CaptureImage(false);
      }
    };
  }
  // A capture carries its view's grid when "CaptureWithGrid" asks for it.
  if (!views.capture.mergeGrid) {
    views.capture.mergeGrid = [](CScopeView* view, Dib& picture) {
      // Ruler unit and grid pen are read at each capture, so a changed setting applies to the next
      // picture.
      return MergeGridIntoCapture(picture, view->GridMode(), view->GridLines(), TheLiveGeometry(),
                                  TheViewServices().edition, CurrentRulerUnit(), CurrentGridPen().colour);
    };
  }
  auto* frame = new LiveScopeFrame(kind);
  frame->setWindowTitle(xlate_qstring("ids_video"));

  LiveFrameServices live;
  FrameLiveCommands* commands = FrameLiveCommands::Of(frame_);
  // A supplied store comes first, then that of the live commands, else null. Without a store,
  // openCaptured below reports failure.
  live.profile = services_.profile ? services_.profile : commands ? &commands->Profile() : nullptr;
  if (services_.startup) {
    live.frontEnd = services_.startup->front_end;
    live.backEnd = services_.startup->back_end;
    live.videoInterp = services_.startup->video_interp;
  }
  live.hiddenMode = services_.hidden_mode;
  live.astronomy = services_.edition == Edition::kAstronomy;
  live.router = router_;
  // The callbacks capture the main frame instead of this object, so they do not depend on the
  // handler being alive.
  CMainFrame* main = frame_;
  live.attachCamera = [main](const LiveCameraInfo& camera) { main->AttachCameraToPanes(camera); };
  live.setCurrentCameraView = [main](LiveFrameOps* ops) {
    // Looked up at each call, since the live commands may be attached after this window is made,
    // or not at all.
    if (FrameLiveCommands* c = FrameLiveCommands::Of(main)) c->SetCurrentCameraView(ops);
  };
  live.reportFailure = [main](const QString& title, bool file, uint32_t code) {
    // Posted, so that the source's own call returns before OnSourceFailure asks for the window to
    // be closed and shows its box.
    QCoreApplication::postEvent(main, new SourceFailureEvent(title, file, code));
  };
  live.tellMain = [main](int message, uint64_t wparam) {
    // Sent at once, so the main frame has acted before the source goes on. sendEvent does not take
    // ownership, so the event can live on the stack.
    FrameMessage sent(message, wparam);
    QCoreApplication::sendEvent(main, &sent);
  };
  live.postMain = [main](int message, uint64_t wparam) {
    // Handled later, from the event loop. postEvent takes ownership and deletes the event, so it
    // must come from new.
    QCoreApplication::postEvent(main, new FrameMessage(message, wparam));
  };
  live.showSourceName = [main](const QString& text) {
    if (CMFCStatusBarMoreClick* bar = main->StatusBar()) bar->SetPaneText(kSourceNamePane, text);
  };
  live.modelOf = services_.model_of;
  if (services_.inhibitors) {
    live.inhibitors = services_.inhibitors();
  } else {
    // Made once and reused by later live windows. The source gets a plain pointer, so this object
    // has to outlive the frame; the destructor sees to that.
    if (!desktop_inhibitors_) {
      desktop_inhibitors_ = std::make_unique<DbusAwakeInhibitors>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    }
    live.inhibitors = desktop_inhibitors_.get();
  }
  if (!countdown_pane_) countdown_pane_ = std::make_unique<MainFrameCountdownPane>(frame_);
  live.countdownPane = countdown_pane_.get();
  live.pane = [main]() -> CameraPaneOps* {
    FrameLiveCommands* c = FrameLiveCommands::Of(main);
    // Null when no live commands are attached. Otherwise Pane gives the real camera pane or its
    // placeholder.
    return c ? &c->Pane() : nullptr;
  };
  live.cameraReportsTemperature = [main](bool on) { main->SetCameraReportsTemperature(on); };
  live.forwardCameraEvent = [main](int32_t code, int64_t value) { main->ForwardCameraEvent(code, value); };
  live.setStatusPane = [main](int pane, const QString& text) {
    if (CMFCStatusBarMoreClick* bar = main->StatusBar()) bar->SetPaneText(pane, text);
  };
  live.metadata = services_.metadata;
  live.targetName = services_.target_name;
  // Kept in a local as well, because openCaptured below needs its own copy.
  std::function<double(int, int)> scale = services_.pixel_scale;
  live.pixelScale = scale;
  live.quickSave = services_.quick_save;
  live.openExternal = services_.open_external;
  live.askCaptureFits = services_.ask_capture_fits;
  live.askRawCapture = services_.ask_raw_capture;
  live.saveDng = services_.save_dng;
  live.fitsContext.store = services_.fits_store;
  live.rawLayout = services_.raw_layout;
  live.savedNotice = services_.saved_notice;
  live.askRecordName = services_.ask_record_name;
  live.restartSequenceNumbering = services_.restart_sequence_numbering;
  live.saveWorkers = services_.save_workers;
  live.autoSaveNamer = services_.auto_save_namer;
  live.nextSequenceNumber = services_.next_sequence_number;
  live.astroCaptureDefaults = services_.astro_capture_defaults;
  live.runTimeLapseWizard = services_.run_time_lapse_wizard;
  live.recordPath = services_.record_path;
  live.quickRecord = services_.quick_record;
  live.recordRename = services_.record_rename;
  live.setRecordRename = services_.set_record_rename;
  live.setCaptureStatus = [main](const QString& text, const QString& tooltip) {
    if (CMFCStatusBarMoreClick* bar = main->StatusBar()) {
      // This is the same pane that showSourceName writes to, so the later of the two texts is the
      // one seen.
      bar->SetPaneText(kSourceNamePane, text);
      bar->SetPaneToolTip(kSourceNamePane, tooltip);
    }
  };
  live.recordFolder = services_.record_folder;
  live.imageFolder = services_.image_folder;
  live.openFolder = services_.open_folder;
  live.captureProfile = services_.capture_profile;
  live.systemError = services_.system_error;
  live.writeUart = services_.write_uart;
  live.readUart = services_.read_uart;
  live.postCommand = [main](int command) {
    // The zero timer runs the command once the current call has returned to the event loop. With
    // the main frame as context, it is dropped if the frame goes first. A disabled action ignores
    // the trigger.
    QTimer::singleShot(0, main, [main, command] { main->Action(command)->trigger(); });
  };
  live.showError = [main](const QString& text) { ShowMessageBox(main, text, MessageIcon::Error); };
  // Taken out before live is moved into the source below.
  ProfileStore* profile = live.profile;
  live.openCaptured = [main, scale, profile](Dib picture, std::vector<uint8_t> block, const CaptureInfo& info,
                                             int32_t num, int32_t den, int32_t zoomPicture, int32_t zoomView) {
    if (profile == nullptr) return false;
    NewFrameOptions options;
    ImageInfo record;
    // Cleared first, so that fields the copy does not set are zero.
    std::memset(&record, 0, sizeof record);
    CopyCaptureInfoToImageInfo(record, &info);
    options.capture_info = record;
    options.measurement_data = std::move(block);
    options.zoom_numerator = zoomPicture;
    options.zoom_denominator = zoomView;
    // A scale of 0.0 stands for unknown. It is used when there is no scale service or when either
    // zoom number is not positive: 1 over 0 gives 0.0 without calling the service.
    const double pixelScale = scale && num > 0 && den > 0 ? scale(num, den) : 0.0;
    return OpenCapturedDib(main, std::move(picture), std::move(options), pixelScale, *profile) != nullptr;
  };
  auto source = std::make_unique<LiveFrameSource>(frame, std::move(live));
  LiveFrameSource* raw = source.get();
  // The frame now owns the source. The plain pointer taken before the move serves the event
  // function, which is stored in that same frame.
  frame->SetLiveSourceHolder(std::move(source));
  // The shell's messages carry their payload inside the event.
  frame->extraEvents = [raw](QEvent* e) {
    switch (int(e->type())) {
      case kStartDeviceMessage: {
        const CaptureDeviceEntry& d = static_cast<DeviceRequestEvent*>(e)->device;
        // The device travels inside the event, so nothing of the sender needs to outlive the post.
        raw->OnSetSource({d.id, d.display_name, uint32_t(d.kind), uint32_t(d.sub_kind), nullptr});
        return true;
      }
      case kStartVideoMessage: {
        const auto* text = static_cast<SourceTextEvent*>(e);
        // OnPlayVideo puts 0 here for a file and 1 for a stream, so any other value than 0 reads
        // as a stream.
        raw->OnOpenVideoFile(text->text, text->lparam != 0);
        return true;
      }
      case kStartBroadcastMessage:
        raw->OnOpenStream(static_cast<SourceTextEvent*>(e)->text);
        return true;
      case kMarkerChangedMessage:
        raw->OnMarkerChanged(static_cast<FrameMessage*>(e)->wparam);
        return true;
      default: return false;
    }
  };
  // From here on LiveFrame reports this window, even though its source has not started yet.
  live_made_ = frame;
  return frame;
}

// Gathered anew for each drag event, since a dialog or a live window can appear while the drag
// goes on.
DragState FrameOpenHandlers::CurrentDragState() const {
  DragState state;
  state.edition = services_.edition;
  state.live_frame = LiveFrame().frame != nullptr;
  state.modal = QApplication::activeModalWidget() != nullptr;
  state.thumbnail_dragging = services_.thumbnail_dragging && services_.thumbnail_dragging();
  return state;
}

// Sees the main frame's events before the frame does. True ends an event here; events of other
// types go on to the frame. The message numbers are not members of Qt's enum, hence the switch on
// int.
bool FrameOpenHandlers::eventFilter(QObject* watched, QEvent* event) {
  if (watched != frame_) return false;
  switch (int(event->type())) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // A drag-enter event is derived from the drag-move event in Qt, so one cast serves both.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const DropEffect effect = DragOverEffect(drag->mimeData(), CurrentDragState());
      if (effect == DropEffect::None) {
        drag->ignore();
      } else {
        drag->setDropAction(effect == DropEffect::Move ? Qt::MoveAction : Qt::CopyAction);
        drag->accept();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (Drop(drop))
        drop->accept();
      else
        drop->ignore();
      return true;
    }
    case kOpenPathMessage: {
      // The view of a new frame is sent its own copy of the path by the opener.
      const QString& path = static_cast<OpenPathEvent*>(event)->path;
      if (!path.isEmpty()) OpenDocumentFile(frame_, path);
      return true;
    }
    case kPlayVideoMessage:
      OnPlayVideo(*static_cast<SourceTextEvent*>(event));
      return true;
    case kOpenDeviceMessage:
      OnOpenDevice(*static_cast<DeviceRequestEvent*>(event));
      return true;
    case kSourceFailedMessage:
      OnSourceFailure(*static_cast<SourceFailureEvent*>(event));
      return true;
    default:
      return false;
  }
}

// Tries a list of files first, then a picture, then a private payload of this program. A drag that
// offers both files and a picture is therefore taken as files. The result tells the event filter
// whether to accept the drop.
bool FrameOpenHandlers::Drop(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  if (!data) return false;
  if (data->hasFormat(QLatin1String(kUriList))) {
    const std::vector<DropPost> posts =
        PlanFileDrop(ReadUriListPayload(data->data(QLatin1String(kUriList))), services_.edition);
    // The files are posted instead of opened here, so the drop ends at once and the dragging
    // program does not wait for them to load.
    for (const DropPost& post : posts) {
      if (post.message == kOpenPathMessage)
        QCoreApplication::postEvent(frame_, new OpenPathEvent(post.path));
      else
        QCoreApplication::postEvent(frame_, new SourceTextEvent(kPlayVideoMessage, post.path, 0));
    }
    // A list that leads to no post is refused.
    return !posts.empty();
  }
  const bool bitmap = data->hasFormat(QStringLiteral("image/bmp"));
  if (bitmap || data->hasFormat(QLatin1String(kSvgMime))) {
    // The picture is checked against its own header before anything is made of it.
    Dib dib = bitmap ? DibFromClipboardBlock(ClipboardPackedDib(data))
                     : DibFromVectorPicture(data->data(QLatin1String(kSvgMime)));
    // A picture that cannot be read opens nothing, but the drop still counts as taken.
    if (dib) OpenDibInNewFrame(frame_, dib, NewFrameOptions{});
    return true;
  }
  // The named live view captures; the drop itself moves nothing.
  if (services_.live_views) DropPrivatePayload(data, *services_.live_views);
  return false;
}

void FrameOpenHandlers::OnPlayVideo(const SourceTextEvent& e) {
  // Checked here again, because a live window may have opened between the post and its arrival.
  if (e.text.isEmpty() || LiveFrame().frame) return;
  const bool stream = e.lparam == 1;
  // Only 0 for a file and 1 for a stream are known; a message with any other value is dropped.
  if (e.lparam != 0 && !stream) return;
  QWidget* child = frame_->CreateChildFrame(stream ? QStringLiteral("CVideoFrame") : QStringLiteral("CPlaybackFrame"),
                                            stream ? kVideoFrameResource : kPlaybackFrameResource, true);
  // Posted, so the child starts its source from the event loop after it has been created. A null
  // child means no window was made, and nothing starts.
  if (child) QCoreApplication::postEvent(child, new SourceTextEvent(kStartVideoMessage, e.text, e.lparam));
}

void FrameOpenHandlers::OnOpenDevice(const DeviceRequestEvent& e) {
  // A device needs both its id and its display name; with either one empty no window is made.
  if (e.device.id.isEmpty() || e.device.display_name.isEmpty()) return;
  if (QWidget* child = frame_->CreateChildFrame(QStringLiteral("CVideoFrame"), kVideoFrameResource, true))
    QCoreApplication::postEvent(child, new DeviceRequestEvent(kStartDeviceMessage, e.device));
}

void FrameOpenHandlers::OnSourceFailure(const SourceFailureEvent& e) {
  // The close request goes out before the box holds the user.
  if (QWidget* live = LiveFrame().frame) {
    // Queued, so the close runs from the event loop, which the message box keeps going while it
    // waits. The guarded pointer covers a window that has closed by then.
    QMetaObject::invokeMethod(
        frame_, [main = frame_, frame = QPointer<QWidget>(live)] {
          if (!frame) return;
          // A tab goes through its group, which deletes it once it closed.
          if (main->TabGroups()->FindChild(frame)) {
            main->TabGroups()->CloseChild(frame);
          } else {
            frame->close();
          }
        },
        Qt::QueuedConnection);
  }
  const QString text = SourceFailureText(e.code, e.video_file, e.source);
  // An empty text means this failure has nothing to tell the user; the window is closed all the
  // same.
  if (!text.isEmpty()) ShowMessageBox(frame_, text, MessageIcon::Warning);
}

// False means the data is not an open request of this program. An empty path is still a valid
// request and gives true, but opens nothing.
bool FrameOpenHandlers::OnCopyData(uint32_t tag, const std::optional<QString>& path) {
  if (tag != kCopyDataOpenTag || !path) return false;
  if (!path->isEmpty()) OpenDocumentFile(frame_, *path);
  return true;
}

void FrameOpenHandlers::OnOpenVideo() {
  if (LiveFrame().frame || !services_.choose_file) return;
  const QString name = services_.choose_file(frame_, OpenVideoFilter(services_.edition));
  if (name.isEmpty()) return;
  // In the astronomy edition a .ser file opens as a document and not in the player. Upper or lower
  // case makes no difference, so "A.SER" counts too.
  if (services_.edition == Edition::kAstronomy && name.endsWith(QLatin1String(".ser"), Qt::CaseInsensitive))
    OpenDocumentFile(frame_, name);
  else
    QCoreApplication::postEvent(frame_, new SourceTextEvent(kPlayVideoMessage, name, 0));
}

void FrameOpenHandlers::OnOpenUrl() {
  if (!services_.ask_url) return;
  const QString url = services_.ask_url(frame_);
  // The 1 marks a stream. Whether a live window is in the way is decided by OnPlayVideo when the
  // message arrives.
  if (!url.isEmpty()) QCoreApplication::postEvent(frame_, new SourceTextEvent(kPlayVideoMessage, url, 1));
}

void FrameOpenHandlers::OnOpenBroadcast() {
  if (LiveFrame().frame || !services_.choose_broadcast) return;
  const std::optional<QString> name = services_.choose_broadcast(frame_);
  // Only a missing value means the user cancelled; an empty name would still go on to open the
  // window.
  if (!name) return;
  // Creates the window itself instead of going through a message to the main frame, so the check
  // for a live window stands at the top of this function.
  if (QWidget* child = frame_->CreateChildFrame(QStringLiteral("CVideoFrame"), kBroadcastFrameResource, true))
    QCoreApplication::postEvent(child, new SourceTextEvent(kStartBroadcastMessage, *name));
}

void FrameOpenHandlers::OnImageStacking() {
  if (!services_.choose_file || !services_.run_stacking) return;
  const QString name = services_.choose_file(frame_, ImageStackingFilter());
  if (name.isEmpty()) return;
  Dib result = services_.run_stacking(frame_, name);
  // An empty result opens no window.
  if (result) OpenDibInNewFrame(frame_, result, NewFrameOptions{});
}

void FrameOpenHandlers::OnDeviceCommand(int index) {
  // One live source at a time: a device command brings a live camera forward instead.
  if (const LiveFrameView live = LiveFrame(); live.frame) {
    // Only kinds 1 to 3 are cameras or capture devices. A live window of another kind, such as 0
    // for no source, stays where it is, and the command still opens nothing.
    if (IsDeviceSource(live.source_kind)) frame_->TabGroups()->Activate(live.frame);
    return;
  }
  // The list is read when the command runs, so the index refers to the devices of that moment. An
  // index without an entry posts nothing.
  const std::vector<CaptureDeviceEntry> devices = services_.devices ? services_.devices() : std::vector<CaptureDeviceEntry>{};
  if (const std::optional<CaptureDeviceEntry> entry = DeviceForCommand(devices, index))
    QCoreApplication::postEvent(frame_, new DeviceRequestEvent(kOpenDeviceMessage, *entry));
}

void FrameOpenHandlers::OnActivateVideo() {
  if (QWidget* live = LiveFrame().frame) frame_->TabGroups()->Activate(live);
}

// Keeps one thumbnail window: the first call creates it, and later ones bring it to the front
// unless it is already there. If creation fails the pointer stays null, and the next call tries
// again.
void FrameOpenHandlers::OnThumbnail() {
  if (thumbnail_) {
    if (frame_->TabGroups()->ActiveChild() != thumbnail_) frame_->TabGroups()->Activate(thumbnail_);
    return;
  }
  thumbnail_ = frame_->CreateChildFrame(QStringLiteral("CThumbnailFrame"), kThumbnailFrameResource, true);
}

}  // namespace kestrix
