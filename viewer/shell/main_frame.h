// The program's one top-level window: caption, menu bar, tab-group area of child
// frames, status bar. This first form carries the caption and the idle status pane.
#pragma once

#include <QLabel>
#include <QMainWindow>

#include "branding.h"

namespace kestrix {

// The caption by preference: the branding's title for the language; the display
// name when the branding asks for it; "<company> <product>" when it asks for the
// company; else the product.
QString MainFrameTitle(const Branding& branding, const QString& language);

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  CMainFrame(const Branding& branding, const QString& language);

  // Status-bar layout: 0 idle (one pane with the program icon and title).
  int StatusMode() const { return status_mode_; }
  QString IdlePaneText() const { return idle_pane_->text(); }

  // A path another start of the program handed over, to be opened here.
  void RequestCopyDataOpen(const QString& path) { emit CopyDataOpenRequested(path); }
  // Restores the window when minimised and asks the desktop to bring it forward
  // (the desktop may refuse).
  void BringForward();

 signals:
  void CopyDataOpenRequested(const QString& path);

 private:
  int status_mode_ = 0;
  QLabel* idle_pane_;
};

}  // namespace kestrix
