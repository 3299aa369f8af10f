/*
 * Connects the main frame's live commands to the current live view. The constructor gives the
 * actions their texts, keys and handlers, fills the menus and subscribes to the frame's signals;
 * after that, commands arrive in Run, which passes them to commands_, to a hook or straight to the
 * view. SetCurrentCameraView sets the view that the rest acts on. UpdateStates copies the
 * resulting states to the actions, and both of these methods end with it.
 */
#include "frame_live_commands.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QUrl>

#include <span>

#include "command_routing.h"
#include "demosaic_callback.h"
#include "icam_camera_calls.h"
#include "main_frame.h"
#include "main_frame_menus.h"
#include "maintenance_dialogs.h"
#include "profile_store.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Which edition a command or menu item belongs to.
enum class Only { kBoth, kStandard, kAstronomy };

// For an item tied to one edition, both comparisons must agree: kAstronomy in the astronomy
// edition gives false == false, so it is shown; in the standard edition it gives false == true, so
// it is not.
bool InEdition(Only only, Edition edition) {
  return only == Only::kBoth || (only == Only::kStandard) == (edition == Edition::kStandard);
}

// Text and key of one command in both editions. Only the text falls back to the standard edition
// when null; a key is taken as it stands, so kNoKey in one column means no shortcut in that
// edition.
struct CommandEntry {
  int id;
  const char* standard_text;
  const char* astronomy_text;  // null: as the standard edition
  QKeyCombination standard_key;
  QKeyCombination astronomy_key;
};

constexpr QKeyCombination kNoKey{};
constexpr CommandEntry kCommands[] = {
    {kCmdLiveCapture, "&Capture Image", nullptr, Qt::Key_F8, Qt::Key_F8},
    {kCmdTimeLapse, "Start &Time-lapse (Auto Capture)...", "&Auto Capture", kNoKey, Qt::Key_F7},
    {kCmdLiveRecord, "Start/Stop &Record...", "Start &Record...", Qt::Key_F9, Qt::Key_F9},
    {kCmdBatchRecord, "&Batch Record", nullptr, Qt::Key_F10, Qt::Key_F10},
    {kCmdBroadcast, "Start/Stop &Broadcast...", nullptr, kNoKey, kNoKey},
    {kCmdRealTime, "Real&time", nullptr, kNoKey, kNoKey},
    {kCmdWatermark, "Video &Watermark...", nullptr, kNoKey, kNoKey},
    {kCmdVideoOverlay, "Video &Overlay...", nullptr, kNoKey, kNoKey},
    {kCmdImageFolder, "Open &Image Folder", nullptr, kNoKey, Qt::CTRL | Qt::Key_I},
    {kCmdRecordFolder, "Open Recor&d Folder", nullptr, kNoKey, Qt::CTRL | Qt::Key_R},
    {kCmdEngineProperties, "Properties", nullptr, kNoKey, kNoKey},
    {kCmdEngineFormat, "Format", nullptr, kNoKey, kNoKey},
};

struct MenuItem {
  int id;
  Only only;
};
// The order here is the order in the menu.
constexpr MenuItem kCaptureItems[] = {{kCmdLiveCapture, Only::kBoth},
                                      {kCmdTimeLapse, Only::kBoth},
                                      {kCmdLiveRecord, Only::kBoth},
                                      {kCmdBatchRecord, Only::kBoth},
                                      {kCmdBroadcast, Only::kStandard}};
// At the head of Setup, before the branding's documents.
constexpr MenuItem kSetupItems[] = {
    {kCmdRealTime, Only::kBoth}, {kCmdWatermark, Only::kStandard}, {kCmdVideoOverlay, Only::kStandard}};
// Submenus placed after "Video Watermark..." (standard edition): the watermark's moves
// on the active live view's engine, which the view's command handler runs.
constexpr int kMoveWatermarkItems[] = {31051, 31052};
constexpr int kRotateWatermarkItems[] = {31049, 31050};
struct SubPopup {
  const char* title;
  std::span<const int> items;
};
constexpr SubPopup kWatermarkPopups[] = {{"&Move Watermark", kMoveWatermarkItems},
                                         {"&Rotate Watermark", kRotateWatermarkItems}};
constexpr MenuItem kBrowseItems[] = {{kCmdImageFolder, Only::kAstronomy}, {kCmdRecordFolder, Only::kAstronomy}};

// Top-level places of the popups: positions the frame's menu keeps free for them.
struct PopupPlace {
  const char* title;
  // Index among the menu bar's top-level actions, counted from 0.
  int standard_position;  // -1: not in this edition
  int astronomy_position;
  std::span<const MenuItem> items;
};
// Filled only where the frame has an empty popup at that index, so moving a top-level menu means
// changing these numbers too.
constexpr PopupPlace kPopups[] = {
    {"&Capture", 3, 2, kCaptureItems},
    {"&Browse", -1, 3, kBrowseItems},
};

// The commands whose state follows the live frame, with the state they take.
struct StateEntry {
  int id;
  LiveCommand command;
  bool checkable;  // a toolbar button shows the state
};
// Commands whose enabled state, check mark and text are set again by each UpdateStates.
constexpr StateEntry kStates[] = {
    {kCmdLiveCapture, LiveCommand::kCapture, false}, {kCmdTimeLapse, LiveCommand::kTimeLapse, true},
    {kCmdLiveRecord, LiveCommand::kRecord, false},   {kCmdBatchRecord, LiveCommand::kBatchRecord, true},
    {kCmdBroadcast, LiveCommand::kBroadcast, false},
};

// UpdateStates enables these every time, with or without a live view.
constexpr int kAlwaysEnabled[] = {kCmdRealTime, kCmdVideoOverlay, kCmdImageFolder, kCmdRecordFolder, kCmdGoTo};

// Name of the dynamic property that marks a Go-to menu as already connected.
constexpr char kGoToConnected[] = "kxGoToConnected";

// Empty when the profile holds no path; ShowFolder then only logs a warning.
QString StoredFolder(const ProfileStore& profile, const char* section) {
  return QString::fromStdString(profile.GetProfileString(section, "Path", ""));
}

void ShowFolder(const QString& folder) {
  // Only an existing folder is handed to the file manager: nothing else opens.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    qWarning("The folder \"%s\" does not exist; choose it again in the capture settings.", qUtf8Printable(folder));
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace

// commands_ is built from the member hooks_, since the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so hooks_ has to be declared before
// commands_. Where a hook gives no pane or result views, no_pane_ stands in for both.
FrameLiveCommands::FrameLiveCommands(CMainFrame* frame, Edition edition, ProfileStore& profile,
                                     LiveCommandHooks hooks)
    : QObject(frame),
      frame_(frame),
      edition_(edition),
      profile_(profile),
      hooks_(std::move(hooks)),
      commands_(profile, hooks_.pane ? *hooks_.pane : static_cast<CameraPaneOps&>(no_pane_),
                hooks_.results ? *hooks_.results : static_cast<LiveResultViews&>(no_pane_)) {
  // Of() finds the object by this name.
  setObjectName(QStringLiteral("FrameLiveCommands"));
  const bool astronomy = edition == Edition::kAstronomy;
  // The overlay sheet and the watermark dialog belong to other parts of the program:
  // until they are given, their commands have no handler.
  const auto built = [this](int id) -> bool {
    // Asked when the predicate is called, not here. It captures just `this`, so the copies kept by
    // the handlers stay usable after the constructor returns.
    if (id == kCmdVideoOverlay) return bool(hooks_.run_overlay_sheet);
    if (id == kCmdWatermark) return bool(hooks_.run_watermark);
    return true;
  };
  for (const CommandEntry& c : kCommands) {
    QAction* action = frame->Action(c.id);
    action->setText(QString::fromUtf8(astronomy && c.astronomy_text ? c.astronomy_text : c.standard_text));
    const QKeyCombination key = astronomy ? c.astronomy_key : c.standard_key;
    // An action without a key in this edition is not added to the frame itself.
    if (key != kNoKey) {
      action->setShortcut(QKeySequence(key));
      frame->addAction(action);  // the key works wherever its menu item is
    }
    // The folder commands live on the astronomy edition's Browse menu and Go-to button.
    if (!astronomy && (c.id == kCmdImageFolder || c.id == kCmdRecordFolder)) continue;
    // The id is captured by value, so each handler keeps its own command.
    HandleCommand(frame, c.id, this, [this, id = c.id] { Run(id); }, [built, id = c.id] { return built(id); });
  }
  // UpdateStates sets only the check mark of this action, so it is made checkable here, once.
  frame->Action(kCmdRealTime)->setCheckable(true);
  if (astronomy) HandleCommand(frame, kCmdGoTo, this, [this] { GoTo(); });
  // Goes straight to the view and does nothing without one; it does not pass through Run.
  HandleCommand(frame, kCmdCaptureFolder, this, [this] {
    if (LiveFrameOps* live = commands_.current()) live->OpenCaptureFolder();
  });
  // Comes after the loop, so the menus receive actions that already have their texts.
  PlaceMenuItems();
  ConnectGoToMenu();
  connect(frame, &CMainFrame::HotKeyPressed, this, &FrameLiveCommands::OnHotKey);
  connect(frame, &CMainFrame::MaintenanceDialogRequested, this, &FrameLiveCommands::OpenMaintenanceDialog);
  connect(frame, &CMainFrame::CommandStatesDue, this, &FrameLiveCommands::UpdateStates);
  // Needed for eventFilter to see the overlay message sent to the frame.
  frame->installEventFilter(this);
  // The frame's own view of the live frame (1138 forwarding, redraws) follows the same one.
  frame->SetLiveFrameQuery([this] {
    // The view is looked up on each query. The repaint function it returns holds the plain
    // pointer, so it must not be called after that view is gone.
    LiveFrameOps* live = commands_.current();
    if (!live) return LiveFrameView{};
    return LiveFrameView{live->Window(), live->Snapshot().source_kind, [live] { live->Repaint(); }};
  });
  UpdateStates();
}

// The lookup happens when the returned function is called, so it may be made before the frame has
// its FrameLiveCommands and gives false until then. It holds `frame` as a plain pointer, so the
// frame must outlive it.
std::function<bool()> LiveOstrelCameraShown(const CMainFrame* frame) {
  return [frame] {
    const FrameLiveCommands* commands = FrameLiveCommands::Of(frame);
    return commands && commands->ShowsOstrelCamera();
  };
}

// Looks everything up at call time, as above; false without commands or without a current view.
std::function<bool()> LiveTimeLapseRunning(const CMainFrame* frame) {
  return [frame] {
    const FrameLiveCommands* commands = FrameLiveCommands::Of(frame);
    const LiveFrameOps* live = commands ? commands->CurrentCameraView() : nullptr;
    return live && live->Snapshot().time_lapse;
  };
}

// Relies on the constructor making the object a direct child of the frame under this name. A null
// frame gives null.
FrameLiveCommands* FrameLiveCommands::Of(const CMainFrame* frame) {
  return frame ? frame->findChild<FrameLiveCommands*>(QStringLiteral("FrameLiveCommands"), Qt::FindDirectChildrenOnly)
               : nullptr;
}

// Fills the popups from the tables, by position in the menu bar. The capture and browse popups are
// filled only when empty, while Setup may already hold entries and gets its items ahead of them.
void FrameLiveCommands::PlaceMenuItems() {
  const QList<QAction*> top = frame_->menuBar()->actions();
  const auto popup_at = [&top](int position) -> QMenu* {
    return position >= 0 && position < top.size() ? top[position]->menu() : nullptr;
  };
  const auto fill = [this](QMenu* menu, std::span<const MenuItem> items, QAction* before) {
    // With a null `before`, insertAction appends, so an empty menu is filled in table order too.
    for (const MenuItem& item : items)
      if (InEdition(item.only, edition_)) menu->insertAction(before, frame_->Action(item.id));
    // States are refreshed just before the menu is seen.
    connect(menu, &QMenu::aboutToShow, this, &FrameLiveCommands::UpdateStates);
    xlate_menu(menu);
  };
  for (const PopupPlace& p : kPopups) {
    // A position of -1 gives null here, which is how Browse is left out of the standard edition.
    QMenu* menu = popup_at(edition_ == Edition::kAstronomy ? p.astronomy_position : p.standard_position);
    // A place another part filled first keeps what it holds.
    if (!menu || !menu->isEmpty()) continue;
    menu->setTitle(QString::fromUtf8(p.title));
    fill(menu, p.items, nullptr);
    menu->menuAction()->setVisible(true);
  }
  if (QMenu* setup = popup_at(kSetupPosition)) {
    const QList<QAction*> existing = setup->actions();
    fill(setup, kSetupItems, existing.isEmpty() ? nullptr : existing.first());
    // Has to follow fill: the submenus are placed by looking for the watermark item that fill
    // inserted.
    if (edition_ == Edition::kStandard) PlaceWatermarkMenus(setup);
    setup->menuAction()->setVisible(true);
  }
}

// Puts the two submenus right behind the watermark item. Both go before the same following action,
// which keeps their table order: Watermark, Move, Rotate, Overlay. If the watermark item is absent
// or last, `before` is null and they are appended.
void FrameLiveCommands::PlaceWatermarkMenus(QMenu* setup) {
  const QList<QAction*> items = setup->actions();
  const qsizetype at = items.indexOf(frame_->Action(kCmdWatermark));
  QAction* before = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
  for (const SubPopup& p : kWatermarkPopups) {
    auto* menu = new QMenu(QString::fromUtf8(p.title), setup);
    for (const int id : p.items) menu->addAction(frame_->Action(id));
    // The items follow the active view, which the routing asks.
    connect(menu, &QMenu::aboutToShow, &frame_->Routing(), &CommandRouting::Update);
    xlate_menu(menu);
    setup->insertMenu(before, menu);
  }
}

// Takes the view that all later commands act on; null means there is none. commands_ is told
// first, because UpdateStates reads the states from it.
void FrameLiveCommands::SetCurrentCameraView(LiveFrameOps* live) {
  commands_.SetCurrentCameraView(live);
  // The engine's demosaic reads the live camera's option 18 from its own threads.
  const auto* camera = live ? dynamic_cast<const IcamCameraCalls*>(live->Camera()) : nullptr;
  // Null is published too, when there is no view or its camera is not an IcamCameraCalls, so the
  // handle of the previous camera does not stay in place.
  PublishLiveCamera(camera ? camera->Handle() : nullptr);
  UpdateStates();
}

bool FrameLiveCommands::ShowsOstrelCamera() const {
  const LiveFrameOps* live = commands_.current();
  return live && live->Snapshot().source_kind == kSourceOstrel;
}

// ShowsOstrelCamera is true only with a current view, so the dereference needs no check of its
// own.
CameraCalls* FrameLiveCommands::LiveOstrelCamera() const {
  return ShowsOstrelCamera() ? commands_.current()->Camera() : nullptr;
}

// Runs after commands, before menus open and when the frame asks for it, so it must stay free of
// side effects beyond the actions and the Go-to connection.
void FrameLiveCommands::UpdateStates() {
  const bool astronomy = edition_ == Edition::kAstronomy;
  for (const StateEntry& s : kStates) {
    const LiveCommandState state = commands_.Update(s.command, astronomy);
    QAction* action = frame_->Action(s.id);
    action->setEnabled(state.enabled);
    action->setCheckable(s.checkable);
    // setChecked does not emit triggered, so showing a state does not run the command.
    if (s.checkable) action->setChecked(state.checked);
    // A null key leaves the text as it was.
    if (state.text_key) action->setText(xlate_qstring(state.text_key));
  }
  frame_->Action(kCmdRealTime)->setChecked(commands_.RealTime());
  for (const int id : kAlwaysEnabled) frame_->Action(id)->setEnabled(true);
  // The toolbar may have made a new Go-to button since the last call.
  ConnectGoToMenu();
}

// Single entry for the commands handled here. Those in the default branch need a live view and are
// dropped without one; the others go to commands_, a hook or OpenFolder.
void FrameLiveCommands::Run(int command) {
  switch (command) {
    case kCmdLiveCapture: commands_.CaptureImage(); break;
    case kCmdBroadcast: Broadcast(); break;
    case kCmdRealTime: commands_.ToggleRealTime(); break;
    case kCmdWatermark: Watermark(); break;
    case kCmdVideoOverlay:
      if (hooks_.run_overlay_sheet) hooks_.run_overlay_sheet(frame_);
      break;
    case kCmdImageFolder:
    case kCmdRecordFolder: OpenFolder(command); break;
    default:
      if (LiveFrameOps* live = commands_.current()) {
        if (command == kCmdTimeLapse) live->ToggleTimeLapse();
        if (command == kCmdLiveRecord) live->ToggleLiveRecord(0);
        if (command == kCmdBatchRecord) live->ToggleBatchVideoRecord();
        if (command == kCmdEngineProperties) live->OpenEngineDialog(0);
        if (command == kCmdEngineFormat) live->OpenEngineDialog(1);
      }
      break;
  }
  // Triggering a checkable action flips its mark by itself. Reading the states again puts the mark
  // back where the command did not take effect.
  UpdateStates();
}

// Hot keys do nothing without a live view. Capture goes through Run, so the states are refreshed
// as for the menu item.
void FrameLiveCommands::OnHotKey(int index) {
  LiveFrameOps* live = commands_.current();
  if (!live) return;
  if (index == kHotKeyCapture) {
    Run(kCmdLiveCapture);
  } else if (index == kHotKeyActivateLive) {
    QWidget* window = live->Window();
    // Only a window that is in the tab groups can be activated there.
    if (window && frame_->TabGroups()->FindChild(window)) frame_->TabGroups()->Activate(window);
  } else if (index == kHotKeyQuickSave) {
    live->QuickSave();
  }
}

void FrameLiveCommands::Broadcast() {
  const LiveFrameOps* live = commands_.current();
  // Stopping waits for the engine to let go of the stream.
  const bool stopping = live && live->Snapshot().engine_broadcasting;
  if (stopping) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  commands_.ToggleBroadcast();
  if (stopping) QGuiApplication::restoreOverrideCursor();
}

void FrameLiveCommands::Watermark() {
  const std::optional<int> transparency = commands_.WatermarkDialogTransparency();
  // No value means no dialog. The hook takes the view by reference, so a value has to imply that a
  // view is current.
  if (transparency && hooks_.run_watermark) hooks_.run_watermark(*commands_.current(), *transparency, frame_);
}

// The folder comes from the hook if there is one, otherwise from the stored path in the profile.
// An open_folder hook receives it even when it is empty; the check for an existing folder is part
// of ShowFolder.
void FrameLiveCommands::OpenFolder(int command) {
  QString folder;
  if (command == kCmdImageFolder)
    folder = hooks_.auto_capture_folder ? hooks_.auto_capture_folder() : StoredFolder(profile_, "Autoastro");
  else
    folder = hooks_.record_folder ? hooks_.record_folder() : StoredFolder(profile_, "Record");
  if (hooks_.open_folder)
    hooks_.open_folder(folder);
  else
    ShowFolder(folder);
}

// Picks the folder by what is running: a capturing engine comes before a time-lapse, so with both
// active the record folder opens. With neither, the button's menu is opened for the user to
// choose.
void FrameLiveCommands::GoTo() {
  if (const LiveFrameOps* live = commands_.current()) {
    const LiveSnapshot s = live->Snapshot();
    if (s.has_engine && s.engine_capturing) return OpenFolder(kCmdRecordFolder);
    if (s.time_lapse) return OpenFolder(kCmdImageFolder);
  }
  if (MainToolbar* bar = frame_->Toolbar()) {
    // Done before opening, so that a choice from a newly made menu is already handled.
    ConnectGoToMenu();
    bar->OpenDropDown(kCmdGoTo);
  }
}

void FrameLiveCommands::ConnectGoToMenu() {
  // The toolbar makes the button anew on a reset: its menu is connected once.
  MainToolbar* bar = frame_->Toolbar();
  QToolButton* button = bar ? bar->DropDown(kCmdGoTo) : nullptr;
  QMenu* menu = button ? button->menu() : nullptr;
  // The mark sits on the menu itself, so a new menu starts without it. Without the mark, every
  // UpdateStates would add a connection and one choice would open the folder several times.
  if (!menu || menu->property(kGoToConnected).toBool()) return;
  menu->setProperty(kGoToConnected, true);
  connect(menu, &QMenu::triggered, this, [this](QAction* item) {
    const int id = item->objectName().toInt();
    // Entries other than the two folder commands are ignored, including names that are not
    // numbers, which toInt turns into 0.
    if (id == kCmdImageFolder || id == kCmdRecordFolder) frame_->Action(id)->trigger();
  });
}

void FrameLiveCommands::OpenMaintenanceDialog(int command) {
  // A lookup rather than a pointer, so the dialogs follow a change of the live view while they are
  // open.
  const LiveCameraLookup camera = [this] { return LiveOstrelCamera(); };
  if (command == kCmdVendorRequest) {
    // Made once and kept; each Send looks the camera up again.
    if (!vendor_request_) vendor_request_ = new CVenReqDlg(camera, frame_);
    if (vendor_request_->isMinimized()) vendor_request_->showNormal();
    vendor_request_->show();
    vendor_request_->raise();
    vendor_request_->activateWindow();
  } else if (command == kCmdAdOffset) {
    // Lives on the stack, so a run_dialog hook has to be finished with it when it returns.
    CAdOffsetDlg dialog(camera, profile_, frame_);
    if (hooks_.run_dialog)
      hooks_.run_dialog(dialog);
    else
      dialog.exec();
  }
}

// Takes the overlay message off the frame's queue of events: true stops further handling. The
// event type is checked first, as the cast to FrameMessage depends on it.
bool FrameLiveCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched == frame_ && int(event->type()) == kOverlaySwitchMessage) {
    const auto* message = static_cast<const FrameMessage*>(event);
    commands_.OnOverlaySwitch(message->wparam, message->lparam);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// Null until the vendor request has been opened once.
CVenReqDlg* FrameLiveCommands::VendorRequestDialog() const { return vendor_request_; }

}  // namespace kestrix
