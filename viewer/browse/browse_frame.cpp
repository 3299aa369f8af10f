/*
 * Joins the image browser to the main frame: a child window wraps the browse view, and one install
 * step wires the folders pane, the menu command and the shutdown hook to it. A folder travels
 * indirectly: the pane reports a change, the frame queues a call to itself, and that call reads
 * the pane's selection and hands it to the view. Commands go to the view first and then to the
 * shared close commands. A file-level pointer to the current frame lets the free functions find
 * it, so a second request activates the frame already there.
 */
#include "browse_frame.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QVBoxLayout>

#include "app.h"
#include "browse_view.h"
#include "command_routing.h"
#include "folders_pane.h"
#include "frame_close_commands.h"
#include "main_frame.h"
#include "status_bar_more_click.h"
#include "tab_group_area.h"
#include "view/view_services.h"
#include "viewer_globals.h"
#include "xlate_qt.h"

namespace kestrix::browse {

namespace {

// Does not own the frame: the constructor sets it and the destructor clears it.
CBrowseFrame* g_frame = nullptr;

}  // namespace

CBrowseFrame::CBrowseFrame(CMainFrame* main, Browser& browser, const BrowserLayout& layout, QWidget* parent)
    : QWidget(parent), main_(main), view_(new CBrowseView(browser, layout, main, this)) {
  setWindowTitle(xlate_qstring("ids_browse"));
  setProperty(kFrameClassProperty, QStringLiteral("CBrowseFrame"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(view_);
  view_->setObjectName(QStringLiteral("59648"));
  g_frame = this;
  // The view's first folder: the pane's selection, once the frame is in its place.
  PostFolderChange();
  if (!main_) return;
  if (TabGroupArea* tabs = main_->TabGroups()) connect(tabs, &TabGroupArea::ActiveChildChanged, this, &CBrowseFrame::Activated);
  // Activated only posts its request for the browse panes, so its own fill runs before the main
  // frame has handled that. This fills them again once the layout has changed.
  connect(main_, &CMainFrame::StatusLayoutChanged, this, [this] {
    if (IsActive()) view_->UpdateStatusPanes(main_->StatusBar());
  });
}

CBrowseFrame::~CBrowseFrame() {
  if (g_frame == this) g_frame = nullptr;
  // Posted, not sent, so the main frame handles it after this destructor has finished; the event
  // queue owns the message.
  if (main_) QCoreApplication::postEvent(main_, new FrameMessage(kChildClosedMessage, 0));
}

CBrowseFrame* CBrowseFrame::Current() { return g_frame; }

bool CBrowseFrame::IsActive() const {
  return main_ && main_->TabGroups() && main_->TabGroups()->ActiveChild() == this;
}

void CBrowseFrame::Activated() {
  // The view writes the browse panes only while this is the active child.
  if (!IsActive()) {
    view_->SetStatusBar(nullptr);
    return;
  }
  // IsActive has just shown that main_ is not null, which the lines below rely on.
  QCoreApplication::postEvent(main_, new FrameMessage(kBrowseActivatedMessage, 1));
  view_->SetStatusBar(main_->StatusBar());
  view_->UpdateStatusPanes(main_->StatusBar());
  // No image view is active: the count result pane lets go of its view.
  if (const auto& point = TheViewServices().counting.pointCountPane) point(nullptr);
}

void CBrowseFrame::PostFolderChange() {
  // Each queued call reads the selection when it runs, so after quick changes from A to B both
  // calls show B. Qt drops the call if the frame is destroyed first.
  QMetaObject::invokeMethod(this, &CBrowseFrame::ShowSelectedFolder, Qt::QueuedConnection);
}

void CBrowseFrame::ShowSelectedFolder() {
  const CFoldersPane* pane = CFoldersPane::Current();
  const std::optional<std::string> folder = pane ? pane->GetSelectedFolderPath() : std::nullopt;
  if (folder) QDir::setCurrent(QString::fromStdString(*folder));
  // No pane and no path both end as an empty string, which empties the listing; the current
  // directory then stays as it was.
  view_->ShowFolder(folder.value_or(std::string()));
}

std::optional<bool> CBrowseFrame::CommandEnabled(int command) const {
  bool enabled = false, checked = false;
  // A true result means the view knows the command, so a disabled state is still an answer and
  // does not fall through to the close commands.
  if (view_->CommandState(command, &enabled, &checked)) return enabled;
  return FrameCloseCommandEnabled(main_, command);
}

std::optional<bool> CBrowseFrame::CommandChecked(int command) const {
  bool enabled = false, checked = false;
  if (view_->CommandState(command, &enabled, &checked)) return checked;
  return std::nullopt;
}

void CBrowseFrame::RunCommand(int command) {
  if (!view_->OnCommand(command)) RunFrameCloseCommand(main_, this, command);
}

QWidget* MakeBrowseFrame(CMainFrame* main, const QString& frameClass, int resource) {
  // Null lets a caller that chains several frame factories try the next one.
  if (frameClass != QLatin1String("CBrowseFrame") || resource != kBrowseFrameResource) return nullptr;
  Browser* browser = TheBrowser();
  if (!browser || CBrowseFrame::Current() || !HaveGlobals()) return nullptr;
  return new CBrowseFrame(main, *browser, Globals().Browser);
}

bool ShowBrowseFrame(CMainFrame* main) {
  if (CBrowseFrame* frame = CBrowseFrame::Current()) {
    if (main && main->TabGroups() && main->TabGroups()->ActiveChild() != frame) main->TabGroups()->Activate(frame);
    return true;
  }
  // The name and number must match the pair MakeBrowseFrame tests for.
  return main && main->CreateChildFrame(QStringLiteral("CBrowseFrame"), kBrowseFrameResource, true) != nullptr;
}

bool IsBrowsableImageType(const AppState& state, std::string_view extension) {
  return IsFileFormatEnabled(state.file_formats, extension);
}

void InstallBrowseFrame(AppState& state) {
  CMainFrame* main = state.main_frame.get();
  QDockWidget* dock = main ? main->Pane(kFoldersPane) : nullptr;
  if (!dock) return;
  FoldersPaneServices services;
  services.profile = state.profile;
  services.showBrowseFrame = [main] { return ShowBrowseFrame(main); };
  services.folderChanged = [](const std::string&) {
    // A change with no frame open needs no record, because a new frame reads the pane's selection
    // itself.
    if (CBrowseFrame* frame = CBrowseFrame::Current()) frame->PostFolderChange();
  };
  services.quickSaveFolder = [&state](bool create) -> std::optional<std::string> {
    std::string folder;
    const char* section = state.branding.astro_edition ? "Autoastro" : "Auto";
    // With create false the path is only looked up, as the tooltips need; the button passes true.
    if (!state.capture_profile || !state.capture_profile->GetProfileFolder(section, create, &folder)) return std::nullopt;
    return folder;
  };
  // The folder the program gives the capture engine for recordings.
  services.recordingFolder = [&state] {
    return state.capture_profile ? state.capture_profile->GetRecordFolder() : std::string();
  };
  auto* pane = new CFoldersPane(std::move(services), dock);
  dock->setWidget(pane);
  pane->RestoreFolder();

  QAction* browse = main->Action(kCmdBrowse);
  if (browse->text().isEmpty()) browse->setText(QStringLiteral("&Browse"));
  browse->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  // A shortcut works only for an action that belongs to a widget, so Ctrl+B needs this.
  main->addAction(browse);
  HandleCommand(main, kCmdBrowse, pane, [main] { ShowBrowseFrame(main); }, [] { return TheBrowser() != nullptr; });

  // The view lets go of the browser's list before the browser goes.
  state.shutdown.stop_browser_loader = [stop = std::move(state.shutdown.stop_browser_loader)](int waitMs) {
    // Runs before the earlier stop hook, which was moved into this one; without an earlier hook
    // the result is true. That hook must therefore be set before InstallBrowseFrame is called,
    // since a later assignment would drop this step.
    delete CBrowseFrame::Current();
    return !stop || stop(waitMs);
  };

  // "Browse Containing Folder": the pane selects the folder, the frame shows it.
  TheViewServices().browsing.browseFolder = [main, guarded = QPointer<CFoldersPane>(pane)](CScopeView*,
                                                                                          const QString& folder) {
    // Selecting comes first, so a frame made by the next call already starts on this folder. The
    // guard covers a pane destroyed while the service is still set.
    if (guarded) guarded->SelectFolder(folder.toStdString());
    ShowBrowseFrame(main);
  };
}

}  // namespace kestrix::browse
