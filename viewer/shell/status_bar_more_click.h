// The main frame's status bar: a strip of panes set from a layout (id, width, first
// pane stretching, icon), a progress bar that a pane can show with its text drawn
// over it, and the clicks on panes: a double click asks for the pane's command, a
// right click for its context menu (message 1324 to the frame). A layout's icon
// numbers are shown with the program's drawings, repainted when the palette changes.
#pragma once

#include <QEvent>
#include <QIcon>
#include <QProgressBar>
#include <QStatusBar>

#include <vector>

#include "status_layouts.h"

class QLabel;

namespace kestrix {

inline constexpr int kPaneMenuMessage = 1324;

// Message 1324: a right click on a pane, with the point in status-bar coordinates.
class PaneMenuEvent : public QEvent {
 public:
  PaneMenuEvent(int pane, QPoint at) : QEvent(QEvent::Type(kPaneMenuMessage)), pane(pane), at(at) {}
  const int pane;
  const QPoint at;
};

class CMFCStatusBarMoreClick : public QStatusBar {
  Q_OBJECT
 public:
  explicit CMFCStatusBarMoreClick(QWidget* parent = nullptr);

  void SetLayout(const std::vector<StatusPaneSpec>& panes);
  int PaneCount() const { return int(panes_.size()); }
  int PaneId(int index) const { return panes_[size_t(index)].id; }
  int PaneWidth(int index) const;
  int IndexOf(int id) const;
  QString PaneText(int id) const;
  void SetPaneText(int id, const QString& text);
  void SetPaneToolTip(int id, const QString& text);
  // A null icon removes the pane's icon; an index outside the panes is ignored.
  void SetPaneIcon(int index, const QIcon& icon);
  bool PaneHasIcon(int index) const;
  // percent >= 0 shows the progress bar (0..100) with the text over it; < 0 removes it.
  void ShowProgress(int id, const QString& text, int percent);
  QProgressBar* Progress(int id) const;
  // The live-stitch state in its pane, when the layout has it: a state's icon is
  // shown (nothing when it already is); a state without one removes the icon and
  // empties the text. Answers whether the bar changed.
  bool ShowStitchState(unsigned state);

 signals:
  void PaneCommand(int id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Pane {
    int id;
    QWidget* box;
    QLabel* icon;
    QLabel* text;
    QProgressBar* progress;
    QIcon shown;  // what `icon` shows, drawn again in a new palette
    int shown_number = 0;  // its icon number, 0 when set from outside
  };
  void DrawIcon(const Pane& pane);
  std::vector<Pane> panes_;
};

}  // namespace kestrix
