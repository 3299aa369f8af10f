#pragma once
// The browse frame: the MDI child (resource 131) that holds the browse view. At most
// one exists. It gives the view the folder selected in the folders pane
// (folders_pane.h), tells the main frame when it becomes the active child (1133) so the
// bar shows the browse panes, lets the view fill them while it is active, and posts
// 1325 when it goes.
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string_view>

#include "child_command_states.h"

struct BrowserLayout;

namespace kestrix {
class CMainFrame;
struct AppState;
}  // namespace kestrix

namespace kestrix::browse {

class CBrowseView;
struct Browser;

inline constexpr int kBrowseFrameResource = 131;
inline constexpr int kBrowseActivatedMessage = 1133;
// The main frame's "&Browse" (Ctrl+B).
inline constexpr int kCmdBrowse = 30771;

class CBrowseFrame : public QWidget, public ChildCommandHandler {
  Q_OBJECT
 public:
  // `main` may be null (no status bar, no other children).
  CBrowseFrame(CMainFrame* main, Browser& browser, const BrowserLayout& layout, QWidget* parent = nullptr);
  ~CBrowseFrame() override;

  // The frame while it exists, else null.
  static CBrowseFrame* Current();

  CBrowseView* View() const { return view_; }
  // The folders pane's selection changed: the view takes the selected folder (none
  // without a pane or a path) once the event loop runs.
  void PostFolderChange();
  // Takes the selected folder now; it becomes the current directory.
  void ShowSelectedFolder();

  std::optional<bool> CommandEnabled(int command) const override;
  std::optional<bool> CommandChecked(int command) const override;
  void RunCommand(int command) override;

 private:
  bool IsActive() const;
  void Activated();

  QPointer<CMainFrame> main_;
  CBrowseView* view_;
};

// The frame of class "CBrowseFrame" and resource 131 over the program's browser; null
// for other classes, without a browser, or when one exists already.
QWidget* MakeBrowseFrame(CMainFrame* main, const QString& frameClass, int resource);

// Activates the browse frame when it is there (when it is not the active child), else
// makes it through the main frame. False when it could not be made.
bool ShowBrowseFrame(CMainFrame* main);

// Whether the listing takes files of this extension (no dot): the file-format table's
// entry exists (either case) and is switched on for the browser.
bool IsBrowsableImageType(const AppState& state, std::string_view extension);

// Joins the browser to the program: the folders pane in the main frame's pane 421
// (the folder kept from the last session selected), "&Browse" (30771, Ctrl+B), the
// image views' "Browse Containing Folder".
void InstallBrowseFrame(AppState& state);

}  // namespace kestrix::browse
