#pragma once
// The line profile window: one modeless tool window for the program that follows the
// active image view and shows the samples along its profile line in a graph. It zooms,
// resets, shows statistics, copies, captures and saves the graph picture, exports the
// samples as text or a spreadsheet, and for live views appends one record per profile
// update to a log file. Made on first use, hidden (never destroyed) between showings,
// destroyed with the main frame. User-interface thread only.
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>

#include "graph_control.h"
#include "resizable_dialog.h"

class CMFCToolBarEx;
class ImageSettings;
class QAction;

namespace kestrix {

struct ViewServices;

// What the window asks of the desktop; tests replace each.
struct ProfileWindowSeams {
  // The save dialog (overwrite prompt on): the chosen path, empty for Cancel.
  std::function<QString(QWidget* parent, const QString& filter, const QString& defaultSuffix)> savePath;
  // Opens a file with the desktop's default application; false when none opened it.
  std::function<bool(const QUrl& file)> openUrl;
  // The log's wall clock (local time).
  std::function<QDateTime()> now;
};
// Installs the seams; an empty entry keeps the desktop's.
void SetProfileWindowSeams(ProfileWindowSeams seams);

// Messages of the window, posted to itself.
inline constexpr QEvent::Type kProfileRefreshToolbarEvent = QEvent::Type(1177);
inline constexpr QEvent::Type kProfileShowTipEvent = QEvent::Type(1178);

class CProfileDlg : public CResizableDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 193;
  static constexpr char kTemplateName[] = "IDD_PROFILE";
  static constexpr int kGraphId = 1418;
  enum Command : int {
    kReset = 31468,
    kZoomInX = 31459,
    kZoomOutX = 31460,
    kZoomInY = 31461,
    kZoomOutY = 31462,
    kCopy = 31463,
    kCapture = 31467,
    kSaveAs = 31464,
    kExportSheet = 31518,
    kExportText = 31466,
    kLog = 31687,
    kBackground = 31465,
    kStatistics = 31454,
  };

  // `settings` outlives the window (null: closed settings).
  CProfileDlg(ImageSettings* settings, QWidget* owner);
  ~CProfileDlg() override;

  // A new source while the window is visible (the view becomes active or opens it);
  // the caller recomputes the profile next.
  void SetSourceView(QWidget* view, bool live);
  // Samples the source view again through the profile callback.
  void UpdateProfile();
  // A view goes: when it is the source the window lets go of it (its log closed, the
  // graph cleared); otherwise the source is sampled again.
  void ReleaseView(QWidget* view);

  QWidget* SourceView() const { return source_; }
  bool SourceIsLive() const { return live_; }
  QWidget* LoggedView() const { return logged_; }
  bool LogOpen() const { return log_ != nullptr; }
  QString LogPath() const { return log_ ? log_->fileName() : QString(); }
  bool TipPending() const { return tipPending_; }
  IGraph& Graph() const { return *graph_; }
  CGraphImpl* GraphControl() const { return graph_; }
  QWidget* GraphPlaceholder() const { return placeholder_; }
  CMFCToolBarEx* ToolBar() const { return toolbar_; }
  QAction* Action(int command) const;
  // Runs a toolbar command as its button does.
  void RunCommand(int command);
  // The toolbar's enabled and checked states from the graph, the source and the log.
  void RefreshToolbar();
  // Cancel and the close box hide the window; the log closes.
  void reject() override;

 protected:
  void customEvent(QEvent* event) override;

 private:
  void PostRefresh();
  void Hide();
  void CloseLog();
  void AppendLogRecord();
  void ToggleLog();
  void SaveGraphPicture();
  void ExportText();
  void ExportSpreadsheet();
  void ChooseBackground();
  // The graph as the screen shows it (control 1418).
  Dib GrabGraph() const;
  void CopyGraph();
  void CaptureGraph();

  ImageSettings* settings_;  // not owned
  bool tipPending_ = true;
  CGraphImpl* graph_ = nullptr;  // owned by the placeholder it fills
  QPointer<QWidget> source_;     // not owned; cleared when the view goes
  QPointer<QWidget> logged_;     // the view the open log records
  CMFCToolBarEx* toolbar_ = nullptr;
  QWidget* placeholder_ = nullptr;
  std::unique_ptr<QFile> log_;
  bool live_ = false;
};

// The program's window, or null before the first showing and after the main frame
// destroyed it.
CProfileDlg* ProfileWindow();
// Makes the window on first use (its statistics flag from "Profile" "Stat"), shows it
// and restores it when minimised.
void ShowProfileWindow();
// The window recomputes when it is visible and shows `view`.
void RefreshProfileOfView(QWidget* view);
// The main frame's closing: the window goes, its log closed.
void DestroyProfileWindow();

// Start-up: the window's settings and owner, the image views' analysis hooks of the
// profile window, and the views' sampling as the profile callback.
void InstallProfileWindow(ViewServices& services, ImageSettings* settings, QWidget* owner);

}  // namespace kestrix
