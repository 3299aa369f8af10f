/*
 * Shows the brightness profile along a view's line and exports or logs it. UpdateProfile is the
 * centre: it asks the installed callback for samples, gives them to the graph and then appends a
 * log record if a log is open. The exports and the log read the samples back from the graph, so
 * they write what is shown. The window follows one source view at a time, and a log belongs to the
 * view it was started on. InstallProfileWindow connects all this to the view's services, and one
 * shared window is made when it is first shown.
 */
#include "profile_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryFile>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "color_dialog_ex.h"
#include "geometry_commands.h"
#include "image_settings.h"
#include "imaging/dib_mime.h"
#include "imaging/screen_capture.h"
#include "message_box_sink.h"
#include "office/xlsx_workbook.h"
#include "processing_hooks.h"
#include "profile_source.h"
#include "rastio/atomic_file.h"
#include "rastio/rastio.h"
#include "toolbar_ex.h"
#include "view/analysis_commands.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

ProfileCallback g_callback;
ProfileWindowSeams g_seams;
// A QPointer turns null when the window is destroyed, so the hooks below can test it at any time.
QPointer<CProfileDlg> g_window;
ImageSettings* g_settings = nullptr;
QPointer<QWidget> g_owner;

// An empty string means that no file was chosen; the callers then stop without a message.
QString DesktopSavePath(QWidget* parent, const QString& filter, const QString& suffix) {
  QFileDialog dialog(parent, QString(), QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

// An installed seam answers in place of the file dialog, so the exports can run without one.
QString SavePath(QWidget* parent, const QString& filter, const QString& suffix) {
  return g_seams.savePath ? g_seams.savePath(parent, filter, suffix) : DesktopSavePath(parent, filter, suffix);
}

// "PNG Files (*.png);;...;;All Files (*.*)".
QString FilterWithAllFiles(const QString& own) {
  return QStringLiteral("%1;;%2 (*.*)").arg(own, xlate_qstring("ids_allfiles"));
}

void ShowCannotWrite(QWidget* parent, const QString& path) {
  ShowMessageBox(parent, QStringLiteral("%1\n%2").arg(xlate_qstring("ids_erropenfile"), path), MessageIcon::Warning);
}

// The luminance an export writes: never above the data's maximum.
int ExportLuminance(const COLORREF16& s, int maximum) { return std::min(maximum, ProfileLuminance(s)); }

// A copy of the graph's data. It stays the same while a dialog is open, even if a live view brings
// new samples meanwhile.
struct ShownProfile {
  std::vector<COLORREF16> samples;
  int maximum = 0;
  uint64_t context = 0;
};
// Empty samples mean that the graph has no profile, and the callers test for that first.
ShownProfile Shown(IGraph& graph) {
  ShownProfile p;
  graph.GetData(p.samples, p.maximum, p.context);
  return p;
}

// One sample with unequal channels is enough: (10, 10, 11) makes the whole profile a colour one,
// while a profile of samples like (10, 10, 10) is grey.
bool IsColourProfile(const std::vector<COLORREF16>& samples) {
  return std::any_of(samples.begin(), samples.end(), [](const COLORREF16& s) { return s[0] != s[1] || s[0] != s[2]; });
}

struct ToolButton {
  int command;  // 0: a separator
  const char* prefix;
  const char* key;
  const char* label;
  bool checkable;
};
// The command number also becomes the action's object name, by which Action() finds it again, so a
// number may appear only once apart from the separators' 0.
constexpr ToolButton kButtons[] = {
    {CProfileDlg::kReset, "", "ids_pb11", "1:1", false},
    {0, "", "", "", false},
    {CProfileDlg::kZoomInX, "X ", "ids_zoomin", "X+", false},
    {CProfileDlg::kZoomOutX, "X ", "ids_zoomout", "X-", false},
    {CProfileDlg::kZoomInY, "Y ", "ids_zoomin", "Y+", false},
    {CProfileDlg::kZoomOutY, "Y ", "ids_zoomout", "Y-", false},
    {0, "", "", "", false},
    {CProfileDlg::kCopy, "", "ids_copy", "Copy", false},
    {CProfileDlg::kCapture, "", "ids_capture", "Capture", false},
    {CProfileDlg::kSaveAs, "", "ids_saveas", "Save", false},
    {0, "", "", "", false},
    {CProfileDlg::kExportSheet, "", "ids_exportexcel", "Sheet", false},
    {CProfileDlg::kExportText, "", "ids_export", "Text", false},
    {CProfileDlg::kLog, "", "ids_mexport", "Log", true},
    {0, "", "", "", false},
    {CProfileDlg::kBackground, "", "ids_background", "Back", false},
    {0, "", "", "", false},
    {CProfileDlg::kStatistics, "", "ids_stat", "Stat", true},
};

}  // namespace

void SetProfileCallback(ProfileCallback callback) { g_callback = std::move(callback); }
const ProfileCallback& TheProfileCallback() { return g_callback; }

void SetProfileWindowSeams(ProfileWindowSeams seams) { g_seams = std::move(seams); }

CProfileDlg::CProfileDlg(ImageSettings* settings, QWidget* owner) : CResizableDialog(owner), settings_(settings) {
  setObjectName(QString::number(kTemplateId));
  setWindowFlag(Qt::Tool);
  setModal(false);
  setWindowTitle(QStringLiteral("Profile"));
  // The statistics are shown unless the stored value is 0, and also when there are no settings.
  const bool stats = !settings_ || settings_->ReadInt("Profile", "Stat", 1) != 0;
  // 530 x 245 dialog units of the dialog font.
  const QSize client(530 * 3 / 2, 245 * 13 / 8);
  placeholder_ = new QWidget(this);
  placeholder_->setObjectName(QString::number(kGraphId));
  graph_ = new CGraphImpl(stats);
  xlate_dialog(this, kTemplateName);

  toolbar_ = new CMFCToolBarEx(QStringLiteral("Profile"), this);
  toolbar_->setIconSize(QSize(16, 16));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  std::vector<QAction*> buttons;
  for (const ToolButton& b : kButtons) {
    // A null entry keeps the separator's place in the list.
    if (b.command == 0) {
      buttons.push_back(nullptr);
      continue;
    }
    auto* action = new QAction(QString::fromLatin1(b.label), this);
    // This name is what Action() searches for, so it must be the plain command number.
    action->setObjectName(QString::number(b.command));
    action->setToolTip(QString::fromLatin1(b.prefix) + xlate_qstring(b.key));
    action->setCheckable(b.checkable);
    const int command = b.command;
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    buttons.push_back(action);
  }
  toolbar_->LoadToolBarWithTexts(buttons, true, nullptr);
  toolbar_->SetOwner(this);
  const int barHeight = toolbar_->sizeHint().height();
  toolbar_->setGeometry(0, 0, client.width(), barHeight);
  // The graph gets 795 x 398 pixels (245 * 13 / 8 is cut to 398). The toolbar's height is added to
  // the window and not taken from the graph.
  placeholder_->setGeometry(0, barHeight, client.width(), client.height());
  resize(client.width(), client.height() + barHeight);
  // The toolbar follows the window's width alone, the graph its width and height. Both have their
  // places before FixInitialLayout is called.
  AnchorControl(toolbar_, {0, 0}, QPoint(100, 0));
  AnchorControl(placeholder_, {0, 0}, QPoint(100, 100));
  FixInitialLayout();

  graph_->Attach(placeholder_);
  UpdateProfile();
  // Needs every action to exist already, because it looks them up by number.
  RefreshToolbar();
  if (owner) move(owner->geometry().center() - rect().center());
}

CProfileDlg::~CProfileDlg() { CloseLog(); }

// Answers null for a number without a button. RefreshToolbar uses the result untested, so each
// command it names must have a row in kButtons.
QAction* CProfileDlg::Action(int command) const {
  return findChild<QAction*>(QString::number(command), Qt::FindDirectChildrenOnly);
}

// Posting delays the refresh until control is back in the event loop. Qt takes over the event and
// deletes it.
void CProfileDlg::PostRefresh() { QCoreApplication::postEvent(this, new QEvent(kProfileRefreshToolbarEvent)); }

void CProfileDlg::customEvent(QEvent* event) {
  if (event->type() == kProfileRefreshToolbarEvent) {
    RefreshToolbar();
  } else if (event->type() == kProfileShowTipEvent) {
    ShowMessageBox(this, xlate_qstring("ids_lptips"), MessageIcon::Information);
  } else {
    CResizableDialog::customEvent(event);
  }
}

// Derives every button's state from the graph and the log, so it can be called after any change
// and in any order.
void CProfileDlg::RefreshToolbar() {
  IGraph& g = *graph_;
  const bool data = g.HasData();
  const struct {
    int command;
    bool enabled;
  } states[] = {{kZoomInX, g.CanZoomIn(true)},   {kZoomOutX, g.CanZoomOut(true)}, {kZoomInY, g.CanZoomIn(false)},
                {kZoomOutY, g.CanZoomOut(false)}, {kReset, data},                 {kExportText, data},
                {kExportSheet, data}};
  for (const auto& s : states) Action(s.command)->setEnabled(s.enabled);
  Action(kStatistics)->setChecked(g.GetShowStats());
  QAction* log = Action(kLog);
  if (!log_) {
    log->setChecked(false);
    // A new log needs a shown profile, a source and a live view.
    log->setEnabled(data && source_ && live_);
  } else {
    // An open log can be ended only from the view it belongs to. Once that view was released,
    // logged_ is null and the button stays disabled until the log is closed.
    const bool ours = logged_ && logged_ == source_;
    log->setChecked(ours);
    log->setEnabled(ours);
  }
}

// A hidden window keeps its old source, so it must be shown before it is pointed at a view. The
// graph is not sampled here; the caller follows with UpdateProfile.
void CProfileDlg::SetSourceView(QWidget* view, bool live) {
  if (!isVisible() || view == source_) return;
  source_ = view;
  live_ = live;
  RefreshToolbar();
}

// The callback's answer decides: below 0 there is no line and the graph stays as it is, 0 empties
// the graph, and a positive answer is the maximum for the new samples.
void CProfileDlg::UpdateProfile() {
  if (!source_ || !g_callback) return;
  std::vector<COLORREF16> samples;
  int64_t context = 0;
  const int32_t answer = g_callback(source_, samples, &context);
  if (answer < 0) {
    // The tip comes once, not on every update without a line. A profile that was sampled also
    // cancels it, and Hide makes it due again. It is posted so that the message box does not open
    // in the middle of an update.
    if (tipPending_) {
      tipPending_ = false;
      QCoreApplication::postEvent(this, new QEvent(kProfileShowTipEvent));
    }
    return;
  }
  if (answer == 0) {
    graph_->SetData(nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    graph_->Redraw();
    RefreshToolbar();
    return;
  }
  tipPending_ = false;
  // A profile the graph refuses (too long) leaves the shown one, and logs nothing:
  // the log would repeat old samples as a new reading.
  if (samples.size() > size_t(kMaxGraphSamples)) return;
  if (GraphSetRgbProfile(*graph_, samples.data(), int(samples.size()), answer, uint64_t(context))) RefreshToolbar();
  // Must follow the graph's update, because the record is read back from the graph.
  AppendLogRecord();
}

// Must be called before a view goes away, so that neither source_ nor logged_ still refers to it.
// Releasing the source also empties the graph; releasing another view keeps it and samples again.
void CProfileDlg::ReleaseView(QWidget* view) {
  if (view != source_) {
    if (view == logged_) logged_ = nullptr;  // its log stays open until the window hides
    UpdateProfile();
    return;
  }
  // A log that belongs to a different view is left open.
  if (logged_ == view) CloseLog();
  source_ = nullptr;
  graph_->SetData(nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
  RefreshToolbar();
}

// The window is only hidden, so the next show finds it with its zoom and colours.
void CProfileDlg::reject() { Hide(); }

// The log is closed before the toolbar is refreshed, so that its button is no longer checked.
void CProfileDlg::Hide() {
  tipPending_ = true;
  hide();
  CloseLog();
  RefreshToolbar();
}

// Destroying the QFile closes it. Calling this without an open log does nothing.
void CProfileDlg::CloseLog() {
  log_.reset();
  logged_ = nullptr;
}

// The cases that break change the view of the graph and share the refresh at the end. The others
// return because they leave the zoom alone or refresh by themselves.
void CProfileDlg::RunCommand(int command) {
  IGraph& g = *graph_;
  switch (command) {
    case kStatistics:
      g.SetShowStats(!g.GetShowStats());
      // Stored as 1 or 0, which the constructor reads for the next window.
      if (settings_) settings_->WriteInt("Profile", "Stat", g.GetShowStats() ? 1 : 0);
      PostRefresh();
      return;
    case kReset: g.ResetView(); break;
    case kZoomInX: g.ZoomIn(true); break;
    case kZoomOutX: g.ZoomOut(true); break;
    case kZoomInY: g.ZoomIn(false); break;
    case kZoomOutY: g.ZoomOut(false); break;
    case kBackground: ChooseBackground(); return;
    case kCopy: CopyGraph(); return;
    case kCapture: CaptureGraph(); return;
    case kSaveAs: SaveGraphPicture(); return;
    case kExportText: ExportText(); return;
    case kExportSheet: ExportSpreadsheet(); return;
    case kLog:
      ToggleLog();
      RefreshToolbar();  // the button's own check mark follows the log, also after a Cancel
      return;
    default: return;
  }
  PostRefresh();
}

void CProfileDlg::ChooseBackground() {
  CMFCColorDialogEx dialog(graph_->GetBackColor(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  graph_->SetBackColor(dialog.GetColor());
  graph_->Redraw();
}

// The result can still be empty, so the callers test it before use.
Dib CProfileDlg::GrabGraph() const {
  // Where the desktop does not let the screen be read, the graph as it paints.
  Dib picture = GrabWindowToDib(placeholder_);
  return picture ? std::move(picture) : graph_->RenderToDib();
}

void CProfileDlg::CopyGraph() {
  const Dib picture = GrabGraph();
  if (picture) QApplication::clipboard()->setMimeData(DibToClipboardMime(picture));
}

void CProfileDlg::CaptureGraph() {
  const auto& open = TheProcessingHooks().openDibInNewFrame;
  // Without an installed hook there is no frame to open, so nothing is grabbed.
  if (!open) return;
  const Dib picture = GrabGraph();
  if (picture) open(picture);
}

void CProfileDlg::SaveGraphPicture() {
  const QString path = SavePath(this, FilterWithAllFiles(QStringLiteral("PNG Files (*.png);;Bitmap Files (*.bmp)")),
                                QStringLiteral("png"));
  if (path.isEmpty()) return;
  // Rendered by the graph and not read from the screen, so a window lying over it can't get into
  // the file.
  const Dib picture = graph_->RenderToDib();
  if (!picture) return;
  ImageInfo info{};
  if (Rastio_Save(path.toUtf8().constData(), reinterpret_cast<const BITMAPINFOHEADER*>(picture.data()), &info) == 0) {
    // Ends the text within its buffer before it is read as a C string, even if the message filled
    // the buffer completely.
    info.errorText[sizeof info.errorText - 1] = 0;
    ShowMessageBox(this, QStringLiteral("%1\n%2").arg(QString::fromUtf8(info.errorText), path), MessageIcon::Warning);
  }
}

// Writes one line per sample with the chosen columns separated by tabs. The samples are copied
// first, so the two dialogs that follow can't change what is exported.
void CProfileDlg::ExportText() {
  const auto [samples, maximum, context] = Shown(*graph_);
  if (samples.empty()) return;
  std::array<bool, 4> columns{false, false, false, true};  // a grey profile: brightness alone
  const bool colour = IsColourProfile(samples);
  if (colour) {
    CChannelDlg channels(this);
    if (channels.exec() != QDialog::Accepted) return;
    columns = channels.Channels();
  }
  const QString path = SavePath(this, FilterWithAllFiles(QStringLiteral("Text Files (*.txt)")), QStringLiteral("txt"));
  if (path.isEmpty()) return;
  std::string text;
  // Only an estimate that saves reallocations; the string grows if the numbers need more.
  text.reserve(samples.size() * (colour ? 24 : 6));
  for (const COLORREF16& s : samples) {
    bool first = true;
    // Columns 0 to 2 are the sample's channels and column 3 is its luminance. With only 0 and 3
    // chosen, a line holds the first channel, one tab and the luminance; `first` prevents a tab at
    // the start.
    for (int c = 0; c < 4; ++c) {
      if (!columns[size_t(c)]) continue;
      if (!first) text += '\t';
      first = false;
      text += std::to_string(c < 3 ? unsigned(s[size_t(c)]) : unsigned(ExportLuminance(s, maximum)));
    }
    text += "\r\n";  // the text mode's line ends
  }
  try {
    rastio::WriteFileAtomically(path.toStdString(),
                                rastio::ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  } catch (const std::exception&) {
    ShowCannotWrite(this, path);
  }
}

// A colour profile fills four columns, the three channels and the luminance; a grey one fills only
// the first. Sample 0 goes to row 0, without a heading.
void CProfileDlg::ExportSpreadsheet() {
  const auto [samples, maximum, context] = Shown(*graph_);
  if (samples.empty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  office::XlsxWorkbook book;
  const bool colour = IsColourProfile(samples);
  for (size_t i = 0; i < samples.size(); ++i) {
    const int row = int(i);
    const COLORREF16& s = samples[i];
    if (colour) {
      for (int c = 0; c < 3; ++c) book.SetNumber(row, c, s[size_t(c)]);
      book.SetNumber(row, 3, ExportLuminance(s, maximum));
    } else {
      book.SetNumber(row, 0, ExportLuminance(s, maximum));
    }
  }
  const QByteArray package = book.Package();
  // Each export is a new workbook: an earlier one may still be open in the spreadsheet.
  QTemporaryFile file(QDir::temp().filePath(QStringLiteral("profile-XXXXXX.xlsx")));
  // The file has to outlive this object, because the spreadsheet program opens it after the
  // function has returned.
  file.setAutoRemove(false);
  // A short write counts as a failure, and the flush brings errors to light that buffering would
  // hide.
  const bool written = file.open() && file.write(package) == package.size() && file.flush();
  const QString path = file.fileName();
  file.close();
  // Restored before any message box can open, and exactly once for the one cursor set above.
  QApplication::restoreOverrideCursor();
  if (!written) {
    // Automatic removal is off, so a partly written file has to be deleted here. The name is empty
    // if no file could be created, and the message then names the temporary folder.
    if (!path.isEmpty()) QFile::remove(path);
    ShowCannotWrite(this, path.isEmpty() ? QDir::tempPath() : path);
    return;
  }
  const QUrl url = QUrl::fromLocalFile(path);
  const bool opened = g_seams.openUrl ? g_seams.openUrl(url) : QDesktopServices::openUrl(url);
  // The workbook stays on disk even if no program could open it.
  if (!opened) ShowMessageBox(this, xlate_qstring("ids_noexcel"), MessageIcon::Information);
}

// Ends the open log if the shown view is the logged one, and starts a new one if none is open.
// With a log of another view it does nothing, so there is never more than one.
void CProfileDlg::ToggleLog() {
  if (log_) {
    if (source_ && logged_ == source_) {
      CloseLog();
      RefreshToolbar();
    }
    return;
  }
  if (!source_ || !live_) return;
  const QString path = SavePath(this, FilterWithAllFiles(QStringLiteral("Text Files (*.txt)")), QStringLiteral("txt"));
  if (path.isEmpty()) return;
  auto file = std::make_unique<QFile>(path);
  // An existing file is emptied, so a log never continues an older one.
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ShowCannotWrite(this, path);
    RefreshToolbar();
    return;
  }
  log_ = std::move(file);
  // Set before the first record, because AppendLogRecord writes only while the logged view is the
  // source. That record holds the profile already shown.
  logged_ = source_;
  RefreshToolbar();
  AppendLogRecord();
}

// A record is a line with the time and a line with the values. Luminances 10 and 12 with context 7
// give ", 7: 10,12"; with context 0 the line is ": 10,12".
void CProfileDlg::AppendLogRecord() {
  if (!log_ || !logged_ || logged_ != source_) return;
  const auto [samples, maximum, context] = Shown(*graph_);
  if (samples.empty()) return;
  const QDateTime now = g_seams.now ? g_seams.now() : QDateTime::currentDateTime();
  std::string record = now.toString(QStringLiteral("yyyyMMdd'T'hh:mm:ss.zzz")).toStdString() + "\r\n";
  if (context != 0) record += ", " + std::to_string(context);
  record += ": ";
  for (size_t i = 0; i < samples.size(); ++i) {
    if (i) record += ',';
    record += std::to_string(ExportLuminance(samples[i], maximum));
  }
  record += "\r\n";
  // Each record is flushed, so the file is complete up to the last reading and an error shows at
  // once.
  if (log_->write(record.data(), qint64(record.size())) == qint64(record.size()) && log_->flush()) return;
  // A full disk or a lost file: the log ends here, and the user is told once.
  const QString path = log_->fileName();
  CloseLog();
  RefreshToolbar();
  ShowCannotWrite(this, path);
}

CProfileDlg* ProfileWindow() { return g_window.data(); }

void ShowProfileWindow() {
  if (!g_window) {
    // The settings and the owner are taken at this moment; installing others later does not change
    // a window that already exists.
    g_window = new CProfileDlg(g_settings, g_owner.data());
    g_window->hide();
  }
  g_window->show();
  if (g_window->isMinimized()) g_window->showNormal();
  g_window->raise();
}

// Updates only if the window is visible and shows this very view, so a change in another view
// costs no sampling.
void RefreshProfileOfView(QWidget* view) {
  if (g_window && view && g_window->SourceView() == view && g_window->isVisible()) g_window->UpdateProfile();
}

// Deleting null is allowed, and g_window is null afterwards, so the next ShowProfileWindow makes a
// new window.
void DestroyProfileWindow() { delete g_window.data(); }

// The hooks look at g_window on each call, so they can be installed before the window exists and
// still work after it was destroyed.
void InstallProfileWindow(ViewServices& s, ImageSettings* settings, QWidget* owner) {
  g_settings = settings;
  g_owner = owner;
  SetProfileCallback([](QWidget* view, std::vector<COLORREF16>& samples, int64_t* context) -> int32_t {
    auto* scope = qobject_cast<CScopeView*>(view);
    // A widget that is not a CScopeView is answered like a view without a line.
    return scope ? SampleProfile(*scope, samples, context) : -1;
  });
  ViewServices::Analysis& a = s.analysis;
  a.showProfile = [] { ShowProfileWindow(); };
  a.profileVisible = [] { return g_window && g_window->isVisible(); };
  a.profileSource = []() -> const CScopeView* {
    return g_window ? qobject_cast<const CScopeView*>(g_window->SourceView()) : nullptr;
  };
  a.setProfileSource = [](CScopeView* view, bool live) {
    if (g_window) g_window->SetSourceView(view, live);
  };
  a.profileShows = [](const CScopeView* view) {
    return g_window && g_window->isVisible() && view && g_window->SourceView() == view;
  };
  a.updateProfile = [] {
    if (g_window) g_window->UpdateProfile();
  };
  a.pointProfileWindow = [](CScopeView* view) {
    if (!g_window || !view) return;
    // The source is set first, because RefreshProfileOfView ignores any view that is not the
    // source. With a hidden window neither call does anything.
    g_window->SetSourceView(view, IsLiveKind(view->Kind()));
    RefreshProfileOfView(view);
  };
  a.releaseProfile = [](CScopeView* view) {
    if (g_window) g_window->ReleaseView(view);
  };
}

}  // namespace kestrix
