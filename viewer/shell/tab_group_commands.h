// The main frame's tab-group commands (new horizontal / vertical group, move to the
// next / previous group), the tab context menu, and Close All / Close All Temporary
// Images over the frame's child frames. The views' unsaved and temporary states and
// the "Save Files" question belong to the image view and save parts of the program;
// they come in through ChildFrameStateQuery and the frame prompt.
#pragma once

#include <QObject>
#include <QPoint>
#include <QTabBar>

#include <functional>

#include "window_commands.h"

class QMenu;

namespace kestrix {

class CMainFrame;
class TabGroupArea;

// What Close All needs of one child frame.
struct ChildFrameState {
  bool unsaved = false;    // its view exists and has unsaved changes
  bool temporary = false;  // captured, neither renamed nor saved
};
using ChildFrameStateQuery = std::function<ChildFrameState(QWidget* frame)>;

// Implemented by the child frames whose view knows its state; the others count as
// saved and not temporary (their own close asks what it must).
class ChildFrameStateSource {
 public:
  virtual ~ChildFrameStateSource() = default;
  virtual ChildFrameState FrameState() const = 0;
};

// The state a child frame gives of itself.
ChildFrameState AskChildFrame(QWidget* frame);

// Image frames (the frame classes whose view is an image view) take the tab menu with
// Close All Temporary Images; the others the short one.
bool IsImageViewFrame(const QWidget* child);

// The side of a tab its close button sits on, as the bar's style places it.
QTabBar::ButtonPosition CloseButtonSide(const QTabBar* bar);

// Gives every group's scroll buttons and close buttons their translated tooltips
// ("ids_scrleft", "ids_scrright", "ids_close").
void RelabelTabButtons(TabGroupArea* tabs);

class TabGroupCommands : public QObject {
  Q_OBJECT
 public:
  explicit TabGroupCommands(CMainFrame* frame);

  // The frames answer for themselves (AskChildFrame) unless another query is set.
  // The frame's closing and message 1924 close through CloseAll.
  void SetChildFrameStates(ChildFrameStateQuery query) { states_ = std::move(query); }
  void SetSavePrompt(FramePrompt prompt) { prompt_ = std::move(prompt); }
  int MultiSaveAnswer() const { return answer_; }

  // The tab context menu for the active child (translated; the frame's actions), or
  // null without an active child. The caller owns it.
  QMenu* MakeTabMenu(QWidget* parent) const;
  void ShowTabMenu(const QPoint& global);

  // True when no frame but `keep` is left.
  bool CloseAll(QWidget* keep);
  void CloseTemporary();
  bool HasTemporary() const;

 private:
  void Run(int command);
  void UpdateStates();
  FramePrompt Prompt() const;

  CMainFrame* frame_;
  ChildFrameStateQuery states_ = AskChildFrame;
  FramePrompt prompt_;
  int answer_ = kSaveAnswerNone;
};

}  // namespace kestrix
