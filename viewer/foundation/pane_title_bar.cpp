/*
 * Replaces a dock's title bar with a caption label and a row of tool buttons, and builds the
 * pane's pop-up menu. A button's tool id gives both its slot in the vector and its tooltip, which
 * the event filter looks up when the tip is about to show, so the Ctrl key counts at that moment.
 * The window-position button and a right click on the caption both call CreatePaneMenu, which
 * builds and translates a new menu and then lets menuExtension add to it.
 */
#include "pane_title_bar.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QToolButton>
#include <array>
#include <cstring>

#include "tooltip_text.h"
#include "xlate_qt.h"

namespace {

// The camera pane's three extra buttons keep the program's own English texts.
constexpr std::array<const char*, 3> kCameraPaneTexts = {"Back", "Forward", "Other Task Panes"};

// Indexed by position in the menu after its third entry is gone, so this order has to match what
// CreateDockPaneMenu leaves.
constexpr std::array<const char*, 4> kPaneMenuKeys = {"ids_panefloating", "ids_panedocking", "ids_paneautohide",
                                                     "ids_panehide"};

}  // namespace

QString PaneTooltipText(int toolId, bool cameraPane, bool ctrlDown, bool autoHideAllAllowed) {
  switch (toolId) {
    case 1:
      return xlate_qstring("ids_close");
    case 2:
      return xlate_qstring(ctrlDown && autoHideAllAllowed ? "ids_autohideall" : "ids_autohide");
    case 3:
      return xlate_qstring("ids_winpos");
    case 4:
    case 5:
    case 6:
      // Ids 4 to 6 become indices 0 to 2.
      return cameraPane ? QString::fromLatin1(kCameraPaneTexts[size_t(toolId - 4)]) : QString();
    default:
      return {};
  }
}

void TranslatePaneMenu(QMenu* menu) {
  if (!menu) return;
  const QList<QAction*> before = menu->actions();
  // Done for English too, so it stands before the language test. The later entries move up:
  // auto-hide goes from index 3 to 2 and hide from 4 to 3. A second call on the same menu would
  // drop another entry, so a menu passes through here once.
  if (before.size() > 2) menu->removeAction(before[2]);
  if (std::strcmp(xlate_current(), "en") == 0) return;
  // Fetched again because the first list is a copy that still holds the removed entry.
  const QList<QAction*> actions = menu->actions();
  for (qsizetype i = 0; i < actions.size() && i < qsizetype(kPaneMenuKeys.size()); ++i) {
    const QString text = xlate_qstring(kPaneMenuKeys[size_t(i)]);
    if (!text.isEmpty()) actions[i]->setText(text);
  }
}

PaneTitleBar::PaneTitleBar(QDockWidget* dock, bool cameraPane) : QWidget(dock), dock_(dock), camera_(cameraPane) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 1, 1, 1);
  layout->setSpacing(0);
  caption_ = new QLabel(dock->windowTitle(), this);
  layout->addWidget(caption_, 1);
  connect(dock, &QDockWidget::windowTitleChanged, caption_, &QLabel::setText);
  const int ids = cameraPane ? 6 : 3;
  // Sized first, because the slots are filled in screen order and not in id order.
  buttons_.resize(size_t(ids));
  // Right to left on screen: close, auto-hide, window position, then the camera pane's.
  if (cameraPane) {
    buttons_[3] = AddButton(4, QStringLiteral("\u25C0"));
    buttons_[4] = AddButton(5, QStringLiteral("\u25B6"));
    buttons_[5] = AddButton(6, QStringLiteral("\u2630"));
    connect(buttons_[3], &QToolButton::clicked, this, &PaneTitleBar::backClicked);
    connect(buttons_[4], &QToolButton::clicked, this, &PaneTitleBar::forwardClicked);
    connect(buttons_[5], &QToolButton::clicked, this, &PaneTitleBar::otherPanesClicked);
  }
  // AddButton appends to the layout, so the order of these calls is the order on screen, with
  // close at the right end.
  buttons_[2] = AddButton(3, QStringLiteral("\u25BE"));
  buttons_[1] = AddButton(2, QStringLiteral("\u2912"));
  buttons_[0] = AddButton(1, QStringLiteral("\u2715"));
  buttons_[1]->setEnabled(false);  // Qt's docks have no auto-hide
  connect(buttons_[0], &QToolButton::clicked, dock, &QDockWidget::close);
  connect(buttons_[2], &QToolButton::clicked, this, [this] {
    QMenu* menu = CreatePaneMenu();
    // popup returns at once while the menu is still open, so the menu lives on the heap and
    // deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(buttons_[2]->mapToGlobal(buttons_[2]->rect().bottomLeft()));
  });
  caption_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(caption_, &QLabel::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu* menu = CreatePaneMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(caption_->mapToGlobal(at));
  });
}

QToolButton* PaneTitleBar::AddButton(int toolId, const QString& glyph) {
  auto* button = new QToolButton(this);
  button->setObjectName(QStringLiteral("tool%1").arg(toolId));
  button->setText(glyph);
  button->setAutoRaise(true);
  // Routes the button's tooltip events to eventFilter, which supplies the text; the button itself
  // has none set.
  button->installEventFilter(this);
  layout()->addWidget(button);
  return button;
}

QToolButton* PaneTitleBar::Button(int toolId) const {
  // An id without a button gives null, such as 4 on a bar that has only three.
  return toolId >= 1 && toolId <= int(buttons_.size()) ? buttons_[size_t(toolId - 1)] : nullptr;
}

bool PaneTitleBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
      if (buttons_[i] != watched) continue;
      const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
      ShowTooltipText(static_cast<QHelpEvent*>(event), PaneTooltipText(int(i + 1), camera_, ctrl, autoHideAll_),
                      buttons_[i]);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QMenu* PaneTitleBar::CreatePaneMenu() {
  QMenu* menu = CreateDockPaneMenu(dock_, this);
  // Runs after the translation, which works by position, so appended entries are neither dropped
  // nor renamed.
  if (menuExtension) menuExtension(*menu);
  return menu;
}

QMenu* CreateDockPaneMenu(QDockWidget* dock, QWidget* parent) {
  auto* menu = new QMenu(parent);
  QAction* floating = menu->addAction(QStringLiteral("&Floating"));
  QAction* docking = menu->addAction(QStringLiteral("&Docking"));
  // Has to stay at index 2, the entry that TranslatePaneMenu removes.
  menu->addAction(QStringLiteral("Dock as &Tabbed Document"));
  QAction* autoHide = menu->addAction(QStringLiteral("&Auto Hide"));
  QAction* hide = menu->addAction(QStringLiteral("&Hide"));
  floating->setCheckable(true);
  docking->setCheckable(true);
  // The check marks are a snapshot of the dock's state at this moment; a menu kept for later would
  // not follow the dock.
  floating->setChecked(dock->isFloating());
  docking->setChecked(!dock->isFloating());
  autoHide->setEnabled(false);
  // With the dock as context object the connection ends when the dock is destroyed, so the lambda
  // never runs on a dead pointer.
  QObject::connect(floating, &QAction::triggered, dock, [dock] { dock->setFloating(true); });
  QObject::connect(docking, &QAction::triggered, dock, [dock] { dock->setFloating(false); });
  QObject::connect(hide, &QAction::triggered, dock, &QDockWidget::hide);
  TranslatePaneMenu(menu);
  return menu;
}

PaneTitleBar* InstallPaneTitleBar(QDockWidget* dock, bool cameraPane) {
  auto* bar = new PaneTitleBar(dock, cameraPane);
  dock->setTitleBarWidget(bar);
  return bar;
}
