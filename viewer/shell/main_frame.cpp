#include "main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QPointer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QStatusBar>
#include <QUrl>

#include "capture_engine_start.h"
#include "command_routing.h"
#include "main_frame_menus.h"
#include "pane_sizes.h"
#include "themed_icon.h"
#include "ui_style_commands.h"
#include "message_box_sink.h"
#include "visual_style.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

struct PaneEntry {
  int id;
  const char* title_key;
  Qt::DockWidgetArea area;
  int toggle_command;
  bool standard_only;
};

// In creation order; the folders and history panes are tabs of the camera pane's group.
constexpr PaneEntry kPanes[] = {
    {kCameraPane, "ids_camera", Qt::LeftDockWidgetArea, 30235, false},
    {kFoldersPane, "ids_folders", Qt::LeftDockWidgetArea, 30987, false},
    {kHistoryPane, "ids_undoredo", Qt::LeftDockWidgetArea, 30988, false},
    {kCountPane, "ids_objcount", Qt::BottomDockWidgetArea, 31671, true},
    {kHistogramPane, "ids_histogram", Qt::BottomDockWidgetArea, 31451, false},
};

// Toggle commands of the panes other parts of the program add (the measurement
// panes): until a pane is added under one, it does nothing and stays unchecked.
constexpr int kOtherPaneCommands[] = {30859, 30989, 30860};

constexpr int kPaneWidth = 300;

// In the order the classes are tested (a derived class before its base).
struct FrameKind {
  const char* frame_class;
  int message;
  int mode;
};
constexpr FrameKind kFrameKinds[] = {
    {"CVideoFrame", 1132, kStatusVideo},      {"CPlaybackFrame", 1132, kStatusVideo},
    {"CStitchFrame", 1162, kStatusStitch},
    {"CEdfFrame", 1163, kStatusFocusStacking}, {"CScopeFrame", 1134, kStatusImage},
    {"CImageFrame", 1134, kStatusImage},      {"CSerFrame", 1134, kStatusImage},
    {"CBrowseFrame", 1133, kStatusBrowse},    {"CThumbnailFrame", 1161, kStatusThumbnail},
    {"CCompareFrame", 1166, kStatusCompare},  {"CDbFrame", 1167, kStatusDatabase},
};
constexpr int kVideoKindMessage = 1132;
constexpr int kProgressPane = 31263;
constexpr int kImageFrameResource = 130;

constexpr int kFactoryDialogCommand = 31585;
constexpr int kMaintenanceCommands[] = {kFactoryDialogCommand, 31586, 31678};
constexpr int kLiveSourceStarted = 2;

}  // namespace

int KindMessageOfClass(const QString& frame_class) {
  for (const FrameKind& k : kFrameKinds)
    if (frame_class == QLatin1String(k.frame_class)) return k.message;
  return 0;
}

int StatusModeOfKindMessage(int message) {
  for (const FrameKind& k : kFrameKinds)
    if (k.message == message) return k.mode;
  return -1;
}

QString MainFrameTitle(const Branding& b, const QString& language) {
  if (const QString t = TextForLanguage(b.window_titles, language); !t.isEmpty()) return t;
  if (b.show_display_on_main_window && !b.product_display.isEmpty()) return b.product_display;
  if (b.show_company_on_main_window && !b.company.isEmpty())
    return b.company + QLatin1Char(' ') + b.product;
  return b.product;
}

CMainFrame::CMainFrame(const Branding& branding, const QString& language, const MainFrameOptions& options)
    : edition_(options.edition), status_bar_(new CMFCStatusBarMoreClick(this)), tabs_(new TabGroupArea(this)),
      help_document_(options.help_document) {
  setObjectName(QStringLiteral("CMainFrame"));
  routing_ = new CommandRouting(this);
  setWindowTitle(MainFrameTitle(branding, language));
  setWindowIcon(ThemedIcon(kProgramIcon));
  setCentralWidget(tabs_);
  setAcceptDrops(true);

  MenuOptions menu;
  menu.edition = options.edition;
  menu.help_document = !help_document_.isEmpty();
  menu.language = language;
  menu.documents = &branding.documents;
  BuildMenuBar(menuBar(), menu, [this](int id) { return Action(id); });
  menuBar()->setObjectName(QStringLiteral("59398"));

  status_bar_->setObjectName(QStringLiteral("59393"));
  setStatusBar(status_bar_);
  SetStatusLayout(kStatusIdle);
  connect(status_bar_, &CMFCStatusBarMoreClick::PaneCommand, this, &CMainFrame::OnPaneCommand,
          Qt::QueuedConnection);
  // The bar takes the layout of the window that becomes active, by a tab chosen or by
  // another tab closed, as it does for a window just opened; the last tab closed brings
  // back the idle bar (and the command states of no window), as a browser window's
  // close does.
  connect(tabs_, &TabGroupArea::ActiveChildChanged, this, [this] {
    const QWidget* child = tabs_->ActiveChild();
    if (!child) {
      QCoreApplication::postEvent(this, new FrameMessage(kChildClosedMessage, 0));
      return;
    }
    if (const int message = KindMessageOfClass(child->property(kFrameClassProperty).toString()))
      QCoreApplication::postEvent(this, new FrameMessage(message, 1));
  });

  CreateToolbar(options);

  setDockOptions(AnimatedDocks | AllowTabbedDocks | AllowNestedDocks);
  CreatePanes(options);

  routing_->Handle(kCmdExit, this, [this] { close(); });
  Action(kCmdExit)->setShortcutContext(Qt::ApplicationShortcut);
  routing_->Handle(kCmdFullScreen, this, [this] { ToggleFullScreen(); });
  // The About box, the extra documents and the maintenance dialogs belong to other
  // parts of the program: their commands have a handler once one listens.
  const auto listened = [this](auto signal) {
    return [this, signal] { return isSignalConnected(QMetaMethod::fromSignal(signal)); };
  };
  routing_->Handle(kCmdAbout, this, [this] { emit AboutRequested(); }, listened(&CMainFrame::AboutRequested));
  routing_->Handle(kCmdHelpContents, this, [this] { OpenHelpDocument(true); }, [this] { return OpenHelpDocument(false); });
  for (size_t i = 0; i < branding.documents.size(); ++i)
    routing_->Handle(kFirstExtraDocumentCmd + int(i), this, [this, i] { emit ExtraDocumentRequested(int(i)); },
                     listened(&CMainFrame::ExtraDocumentRequested));
  for (const int command : kMaintenanceCommands)
    routing_->Handle(command, this, [this, command] {
      if (MaintenanceCommandAllowed(command)) emit MaintenanceDialogRequested(command);
    }, listened(&CMainFrame::MaintenanceDialogRequested));
  // The service dialogs have no menu entry: only these keys, with the space bar held.
  Action(kFactoryDialogCommand)->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_S));
  Action(31586)->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_V));
  Action(31678)->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_A));
  // The desktop gives no portable way to take keys while the program is in the
  // background, so the hot keys work while it is in front.
  constexpr Qt::Key kHotKeys[] = {Qt::Key_F8, Qt::Key_F6, Qt::Key_F4};
  for (size_t i = 0; i < hot_keys_.size(); ++i) {
    hot_keys_[i] = new QAction(this);
    hot_keys_[i]->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | kHotKeys[i]));
    hot_keys_[i]->setShortcutContext(Qt::ApplicationShortcut);
    connect(hot_keys_[i], &QAction::triggered, this, [this, i] { emit HotKeyPressed(int(i)); });
    addAction(hot_keys_[i]);
  }
  // Actions work by shortcut even where their menu is hidden.
  for (const auto& [id, action] : actions_) addAction(action);
}

void CMainFrame::CreateToolbar(const MainFrameOptions& options) {
  if (options.profile && options.toolbar_sources) {
    main_toolbar_ = new MainToolbar(options.edition, *options.profile, *options.toolbar_sources,
                                    [this](int id) { return Action(id); }, this);
    toolbar_ = main_toolbar_;
    main_toolbar_->Reset(options.edition == Edition::kAstronomy ? kAstronomyToolbarResource
                                                                : kStandardToolbarResource);
    routing_->Handle(kCmdCustomizeToolbar, main_toolbar_, [bar = main_toolbar_] { bar->OpenCustomizeDialog(); });
    routing_->Handle(kCmdResetToolbar, main_toolbar_, [bar = main_toolbar_] { bar->ConfirmReset(); });
    connect(main_toolbar_, &MainToolbar::LiveFrameRefillDue, this, &CMainFrame::TellLiveFrame);
    connect(main_toolbar_, &MainToolbar::FocusBackToChild, this, [this] {
      if (QWidget* child = tabs_->ActiveChild()) child->setFocus();
    });
  } else {
    toolbar_ = new QToolBar(xlate_qstring("ids_toolbar"), this);
  }
  toolbar_->setObjectName(QStringLiteral("59392"));
  toolbar_->setAllowedAreas(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, toolbar_);
  // An empty toolbar stays hidden until it has buttons.
  toolbar_->setVisible(!toolbar_->actions().isEmpty());
}

void CMainFrame::TellLiveFrame(uint64_t wparam, int64_t lparam) {
  if (!live_frame_) return;
  if (QWidget* live = live_frame_().frame) {
    FrameMessage forwarded(kCalibrationChanged, wparam, lparam);
    QCoreApplication::sendEvent(live, &forwarded);
  }
}

QMenu* CMainFrame::FileMenu() const {
  const QList<QAction*> popups = menuBar()->actions();
  return popups.isEmpty() ? nullptr : popups.first()->menu();
}

void CMainFrame::SetRecentFiles(RecentFileListEx* list) {
  QMenu* file = FileMenu();
  if (!file || !list) return;
  // The placeholder belongs to the menu: the list replaces it by its items.
  auto* placeholder = new QAction(xlate_qstring("ids_norecentfiles"), file);
  placeholder->setObjectName(QString::number(kFirstRecentFileCmd));
  placeholder->setEnabled(false);
  QAction* exit = Action(kCmdExit);
  file->insertAction(exit, placeholder);
  file->insertSeparator(exit);
  connect(file, &QMenu::aboutToShow, this, [file, list] { list->UpdateMenu(*file, QDir::currentPath().toStdString()); });
  connect(file, &QMenu::triggered, this, [this, list](QAction* action) {
    bool ok = false;
    const int index = action->objectName().toInt(&ok) - kFirstRecentFileCmd;
    if (ok && index >= 0 && index < list->capacity()) emit RecentFileChosen(index);
  });
}

QAction* CMainFrame::Action(int id) {
  if (const auto it = actions_.find(id); it != actions_.end()) return it->second;
  auto* action = new QAction(this);
  action->setObjectName(QString::number(id));
  if (const CommandText* c = FindCommand(id)) {
    action->setText(QString::fromUtf8(c->text));
    if (c->key != QKeySequence::UnknownKey) action->setShortcut(c->key);
  }
  action->setIcon(ThemedIcon(id));
  actions_.emplace(id, action);
  routing_->Route(id, action);
  return action;
}

std::vector<int> CMainFrame::CommandIds() const {
  std::vector<int> ids;
  for (const auto& [id, action] : actions_) ids.push_back(id);
  return ids;
}

void CMainFrame::connectNotify(const QMetaMethod& signal) {
  QMainWindow::connectNotify(signal);
  if (routing_ && (signal == QMetaMethod::fromSignal(&CMainFrame::AboutRequested) ||
                   signal == QMetaMethod::fromSignal(&CMainFrame::ExtraDocumentRequested) ||
                   signal == QMetaMethod::fromSignal(&CMainFrame::MaintenanceDialogRequested)))
    routing_->Update();
}

QDockWidget* CMainFrame::Pane(int id) const {
  const auto it = panes_.find(id);
  return it == panes_.end() ? nullptr : it->second;
}

void CMainFrame::AddPane(int id, QDockWidget* pane, int toggle_command) {
  pane->setObjectName(QString::number(id));
  panes_[id] = pane;
  KeepRoomForPane(this, pane);
  if (toggle_command == 0) return;
  toggle_panes_[toggle_command] = id;
  QAction* toggle = Action(toggle_command);
  toggle->setChecked(!pane->isHidden());
  connect(pane, &QDockWidget::visibilityChanged, toggle, [toggle, pane] { toggle->setChecked(!pane->isHidden()); });
  routing_->Update();  // its toggle command has a pane now
}

void CMainFrame::CreatePanes(const MainFrameOptions& options) {
  for (const PaneEntry& p : kPanes) Action(p.toggle_command)->setCheckable(true);
  for (const int command : kOtherPaneCommands) Action(command)->setCheckable(true);
  // A toggle whose pane is not there (yet) has nothing to act on.
  for (const auto& [command, action] : actions_)
    if (action->isCheckable())
      routing_->Handle(command, this, [this, command = command] { TogglePane(command); },
                       [this, command = command] { return toggle_panes_.count(command) > 0; });

  QDockWidget* group_head = nullptr;
  for (const PaneEntry& p : kPanes) {
    if (p.standard_only && options.edition != Edition::kStandard) continue;
    auto* pane = new QDockWidget(xlate_qstring(p.title_key), this);
    pane->setWindowIcon(ThemedIcon(p.id));
    pane->setWidget(new QWidget(pane));  // the pane's contents are plugged in by its owner
    pane->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                      QDockWidget::DockWidgetFloatable);
    if (p.area == Qt::LeftDockWidgetArea && group_head) {
      tabifyDockWidget(group_head, pane);
    } else {
      addDockWidget(p.area, pane);
      if (p.area == Qt::LeftDockWidgetArea) group_head = pane;
    }
    AddPane(p.id, pane, p.toggle_command);
  }
  if (group_head) resizeDocks({group_head}, {kPaneWidth}, Qt::Horizontal);
  // A first run shows the camera pane in front; the bottom panes wait in the View menu.
  if (options.first_run) {
    for (const int id : {kCountPane, kHistogramPane})
      if (QDockWidget* pane = Pane(id)) pane->hide();
    if (QDockWidget* camera = Pane(kCameraPane)) {
      camera->show();
      camera->raise();
    }
  }
  for (const auto& [command, id] : toggle_panes_) Action(command)->setChecked(!Pane(id)->isHidden());
}

void CMainFrame::TogglePane(int command) {
  const auto it = toggle_panes_.find(command);
  QDockWidget* pane = it == toggle_panes_.end() ? nullptr : Pane(it->second);
  if (!pane) {
    Action(command)->setChecked(false);
    return;
  }
  pane->setVisible(pane->isHidden());
}

void CMainFrame::ToggleFullScreen() {
  const bool full = !isFullScreen();
  menuBar()->setVisible(!full);
  if (full) showFullScreen();
  else showNormal();
}

bool CMainFrame::OpenHelpDocument(bool open) {
  if (help_document_.isEmpty() || !QFileInfo::exists(help_document_)) return false;
  if (open) QDesktopServices::openUrl(QUrl::fromLocalFile(help_document_));
  return true;
}

void CMainFrame::SetStatusLayout(int mode) {
  StatusMetrics m = metrics_;
  if (!m.text_width) {
    const QFontMetrics font = status_bar_->fontMetrics();
    m.text_width = [font](const QString& text) { return font.horizontalAdvance(text); };
  }
  status_bar_->SetLayout(StatusLayout(mode, edition_, m));
  ++layout_builds_;
  if (mode == kStatusIdle) status_bar_->SetPaneText(122, windowTitle());
  emit StatusLayoutChanged(mode);
}

void CMainFrame::SetChildFrameFactory(ChildFrameFactory factory) {
  factory_ = std::move(factory);
  routing_->Update();  // the commands that open windows directly may have a handler now
}

// The child frames go while the frame is whole: a live frame detaches its camera
// from the panes on its way out.
CMainFrame::~CMainFrame() {
  // Closed ones waiting for their deletion included.
  QList<QPointer<QWidget>> children;
  for (QWidget* w : findChildren<QWidget*>())
    if (w->property(kFrameClassProperty).isValid()) children << w;
  for (const QPointer<QWidget>& w : children) delete w.data();
}

void CMainFrame::AddChildFrameClasses(ChildFrameFactory more) {
  more_factories_.push_back(std::move(more));
  routing_->Update();
}

QWidget* CMainFrame::CreateChildFrame(const QString& frame_class, int resource, bool post) {
  if (!CanCreateChildFrames()) return nullptr;
  creating_child_ = true;
  QWidget* frame = factory_ ? factory_(frame_class, resource) : nullptr;
  for (const ChildFrameFactory& more : more_factories_) {
    if (frame) break;
    frame = more(frame_class, resource);
  }
  if (frame) frame->setProperty(kFrameClassProperty, frame_class);
  if (frame) tabs_->AddChild(frame, frame->windowTitle());
  creating_child_ = false;
  // The tabs follow the style: greys under the dark style, the style's own otherwise.
  tabs_->SetAutoColours(AutoTabColours(IsDarkStyle()));
  if (frame && IsDarkStyle()) SetTabButtonImages(tabs_, true);
  if (frame && post)
    if (const int message = KindMessageOfClass(frame_class))
      QCoreApplication::postEvent(this, new FrameMessage(message, 1));
  return frame;
}

void CMainFrame::SetMaintenanceConditions(std::function<bool()> space_held,
                                          std::function<bool()> live_ostrel_camera) {
  space_held_ = std::move(space_held);
  live_ostrel_camera_ = std::move(live_ostrel_camera);
}

bool CMainFrame::MaintenanceCommandAllowed(int command) const {
  if (!space_held_ || !space_held_()) return false;
  return command == kFactoryDialogCommand || (live_ostrel_camera_ && live_ostrel_camera_());
}

void CMainFrame::OnPaneCommand(int pane) {
  for (const int command : PaneDoubleClickCommands(pane)) Action(command)->trigger();
}

QMenu* CMainFrame::MakePaneMenu(int pane) {
  const PaneMenu* spec = FindPaneMenu(pane);
  if (!spec) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName(QString::number(spec->resource));
  for (const int command : spec->commands) menu->addAction(Action(command));
  emit PaneMenuMade(pane, menu);
  xlate_menu(menu);
  return menu;
}

void CMainFrame::ShowStatusProgress(const QString& text, int mode, int percent) {
  if (status_mode_ != kStatusVideo || status_bar_->IndexOf(kProgressPane) < 0) return;
  status_bar_->ShowProgress(kProgressPane, text, mode > 0 ? percent : -1);
}

void CMainFrame::customEvent(QEvent* event) {
  const int message = int(event->type());
  // The engine's events for a live frame or view go there, or nowhere once it is gone.
  if (const auto* engine = dynamic_cast<const EngineEvent*>(event); engine && engine->target != 0) {
    if (targeted_events_) targeted_events_(*engine);
    return;
  }
  if (message == kPictureMessage) {
    auto* picture = static_cast<PictureEvent*>(event);
    if (!picture->dib) return;
    if (QWidget* child = CreateChildFrame(QStringLiteral("CImageFrame"), kImageFrameResource, true))
      QCoreApplication::sendEvent(child, picture);
    return;
  }
  if (message == kPaneMenuMessage) {
    const auto* e = static_cast<PaneMenuEvent*>(event);
    if (QMenu* menu = MakePaneMenu(e->pane)) {
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(status_bar_->mapToGlobal(e->at));
    }
    return;
  }
  if (message == kCloseOtherChildren) {
    // The address is only compared with the children's, never followed.
    const auto wanted = static_cast<FrameMessage*>(event)->wparam;
    QWidget* keep = nullptr;
    for (int g = 0; g < tabs_->GroupCount(); ++g)
      for (int i = 0; i < tabs_->Group(g)->count(); ++i)
        if (reinterpret_cast<uintptr_t>(tabs_->Group(g)->widget(i)) == wanted) keep = tabs_->Group(g)->widget(i);
    if (close_children_)
      close_children_(keep);
    else
      tabs_->CloseAll(keep);
    return;
  }
  if (message == kUpdateCommandStates) {
    emit CommandStatesDue();
    const auto wparam = static_cast<FrameMessage*>(event)->wparam;
    // Windows made or closed by an update must not disturb the walk.
    QList<QPointer<QWidget>> descendants;
    for (QWidget* w : findChildren<QWidget*>()) descendants << w;
    for (const QPointer<QWidget>& w : descendants)
      if (w) {
        FrameMessage update(kUpdateCommandStates, wparam);
        QCoreApplication::sendEvent(w, &update);
      }
    return;
  }
  if (message == kCalibrationChanged) {
    // The toolbar refills its calibration lists, then the live frame is told.
    const auto* e = static_cast<FrameMessage*>(event);
    if (main_toolbar_)
      main_toolbar_->OnCalibrationsChanged(e->wparam, e->lparam);
    else
      TellLiveFrame(e->wparam, e->lparam);
    return;
  }
  if (message == kUnitsChanged) {
    if (main_toolbar_) main_toolbar_->OnUnitsChanged(static_cast<FrameMessage*>(event)->wparam);
    return;
  }
  if (message == kChildClosedMessage) {
    // With no child left active the bar returns to its idle form; the image views'
    // histogram refresh comes with the views.
    if (!tabs_->ActiveChild()) {
      status_mode_ = kStatusIdle;
      SetStatusLayout(kStatusIdle);
    }
    return;
  }
  if (StatusModeOfKindMessage(message) >= 0) {
    OnKindMessage(message, static_cast<FrameMessage*>(event)->wparam);
    return;
  }
  QMainWindow::customEvent(event);
}

void CMainFrame::OnKindMessage(int message, uint64_t wparam) {
  if (creating_child_) return;
  const int mode = StatusModeOfKindMessage(message);
  const bool live_started = message == kVideoKindMessage && wparam == kLiveSourceStarted;
  // A started source changes what the live frame's commands can do.
  if (live_started) emit CommandStatesDue();
  if (status_mode_ == mode && !live_started) return;
  if (wparam != 0) {
    status_mode_ = mode;
    SetStatusLayout(mode);
    // The views write these panes; nothing stale stays from the last image.
    if (mode == kStatusImage) {
      status_bar_->SetPaneText(179, {});
      status_bar_->SetPaneText(159, {});
    }
  }
  status_bar_->update();
}

CameraPaneClient* CMainFrame::CameraClientOf(int pane) const {
  const QDockWidget* dock = Pane(pane);
  return dock ? dynamic_cast<CameraPaneClient*>(dock->widget()) : nullptr;
}

void CMainFrame::AttachCameraToPanes(const LiveCameraInfo& camera) {
  if (CameraPaneClient* client = CameraClientOf(kCameraPane)) client->AttachCamera(camera);
  if (edition_ == Edition::kAstronomy)
    if (CameraPaneClient* client = CameraClientOf(kHistogramPane)) client->AttachCamera(camera);
}

void CMainFrame::ForwardCameraEvent(int code, int64_t value) {
  if (code == kSiblingRedrawEvent && live_frame_) {
    const LiveFrameView live = live_frame_();
    if (live.frame && live.source_kind == kSiblingCameraSource && live.redraw) live.redraw();
  }
  if (CameraPaneClient* client = CameraClientOf(kCameraPane)) client->OnCameraEvent(code, value);
}

bool CMainFrame::PrepareToClose() {
  const CloseConditions& c = close_conditions_;
  const char* question = nullptr;
  if (c.timelapse_running && c.timelapse_running())
    question = "ids_exacp";
  else if (c.queued_images && c.queued_images() > 0)
    question = "ids_exdeq";
  if (question && !AskYesNoBox(this, xlate_qstring(question), MessageIcon::Question)) return false;
  // A frame that refuses had its save question cancelled: the program stays.
  return close_children_ ? close_children_(nullptr) : tabs_->CloseAll();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (PrepareToClose())
    event->accept();
  else
    event->ignore();
}

void CMainFrame::BringForward() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

}  // namespace kestrix
