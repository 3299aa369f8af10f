#include "main_frame.h"

#include <QAction>
#include <QKeySequence>
#include <QStatusBar>

namespace kestrix {

QString MainFrameTitle(const Branding& b, const QString& language) {
  if (const QString t = TextForLanguage(b.window_titles, language); !t.isEmpty()) return t;
  if (b.show_display_on_main_window && !b.product_display.isEmpty()) return b.product_display;
  if (b.show_company_on_main_window && !b.company.isEmpty())
    return b.company + QLatin1Char(' ') + b.product;
  return b.product;
}

CMainFrame::CMainFrame(const Branding& branding, const QString& language)
    : idle_pane_(new QLabel(this)) {
  setObjectName(QStringLiteral("CMainFrame"));
  setWindowTitle(MainFrameTitle(branding, language));
  idle_pane_->setObjectName(QStringLiteral("122"));
  idle_pane_->setMinimumWidth(200);
  idle_pane_->setText(windowTitle());
  statusBar()->addWidget(idle_pane_, 1);
  // Ctrl+Q closes the program, as Linux desktop programs do.
  auto* quit = new QAction(this);
  quit->setShortcut(QKeySequence::Quit);
  quit->setShortcutContext(Qt::ApplicationShortcut);
  connect(quit, &QAction::triggered, this, &QWidget::close);
  addAction(quit);
}

void CMainFrame::BringForward() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

}  // namespace kestrix
