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

 private:
  int status_mode_ = 0;
  QLabel* idle_pane_;
};

}  // namespace kestrix
