/*
 * Implements a toolbar whose tooltips come from a process-wide map of command texts, and which can
 * be locked in place. Loading registers texts and adds the actions; each added action passes
 * through actionEvent, which hooks the button's hover and colours any edits. SaveBarState and
 * RestoreBarState wrap Qt's own state calls so that locked toolbars take no part in them.
 */
#include "toolbar_ex.h"

#include <QAction>
#include <QActionEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolButton>
#include <QUuid>

#include "mnemonic_text.h"
#include "tooltip_text.h"
#include "viewer_globals.h"
#include "visual_style.h"
#include "xlate.h"

// Returns 0 for "no command": for a null action and for a name that is not a decimal number.
// "6101" gives 6101, "open" gives 0.
unsigned CommandIdOf(const QAction* action) {
  if (!action) return 0;
  bool ok = false;
  const unsigned id = action->objectName().toUInt(&ok);
  return ok ? id : 0;
}

QString ButtonTextForTooltip(const QString& text) {
  const qsizetype tab = text.indexOf(QLatin1Char('\t'));
  return TextWithoutMnemonics(tab < 0 ? text : text.left(tab)).remove(QStringLiteral("..."));
}

CMFCToolBarEx::CMFCToolBarEx(const QString& title, QWidget* parent) : QToolBar(title, parent) {}

bool CMFCToolBarEx::LoadToolBarWithTexts(std::span<QAction* const> buttons, bool locked,
                                         const TooltipTextEntry* table) {
  // A false `locked` leaves the toolbar as it is; it does not unlock one locked earlier.
  if (locked) SetLocked(true);
  for (const TooltipTextEntry* e = table; e && e->commandId != 0; ++e) {
    const QString text = QString::fromUtf8(xlate_string(e->key));
    if (!text.isEmpty()) Globals().ToolbarTooltips.emplace(e->commandId, text);  // emplace keeps the first
  }
  for (QAction* action : buttons) {
    if (action)
      addAction(action);
    else
      addSeparator();
  }
  return true;
}

void CMFCToolBarEx::SetLocked(bool locked) {
  locked_ = locked;
  setMovable(!locked);
  setFloatable(!locked);
  // Not offered in the main window's list of toolbars.
  toggleViewAction()->setVisible(!locked);
}

QString CMFCToolBarEx::ButtonTooltip(const QAction* action) const {
  if (!action) return {};
  // Id 0 skips the map, so actions without a numeric name fall through to their own texts.
  if (const unsigned id = CommandIdOf(action)) {
    const auto& map = Globals().ToolbarTooltips;
    if (const auto it = map.find(id); it != map.end()) return it->second;
  }
  if (locked_ || action->text().isEmpty()) return action->toolTip();
  return ButtonTextForTooltip(action->text());
}

QObject* CMFCToolBarEx::CommandUpdateTarget() const {
  if (owner_) return owner_.data();
  return parent();
}

void CMFCToolBarEx::actionEvent(QActionEvent* event) {
  // The base class must run first, because it creates the button that widgetForAction then finds.
  QToolBar::actionEvent(event);
  if (event->type() != QEvent::ActionAdded) return;
  if (QWidget* button = widgetForAction(event->action())) button->installEventFilter(this);
  ThemeEdits();
}

bool CMFCToolBarEx::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    if (auto* button = qobject_cast<QToolButton*>(watched)) {
      ShowTooltipText(static_cast<QHelpEvent*>(event), ButtonTooltip(button->defaultAction()), button);
      // Stops the event so that the button does not replace the text with its own tooltip. Widgets
      // that are not tool buttons handle their hover themselves.
      return true;
    }
  }
  return QToolBar::eventFilter(watched, event);
}

bool CMFCToolBarEx::event(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange ||
      event->type() == QEvent::StyleChange)
    ThemeEdits();
  return QToolBar::event(event);
}

// Runs again after a look or palette change. Setting an edit's palette notifies the edit, not the
// toolbar, so this does not call itself.
void CMFCToolBarEx::ThemeEdits() {
  for (QLineEdit* edit : findChildren<QLineEdit*>()) {
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, ToQColor(GetThemeBackColor()));
    p.setColor(QPalette::Text, ToQColor(GetThemeTextColor()));
    edit->setPalette(p);
  }
}

namespace {

// Runs `body` while every locked toolbar of the window carries a name that no
// saved state holds, so Qt's state neither describes nor moves it.
template <class Body>
auto WithLockedBarsAnonymous(QMainWindow* window, Body body) {
  QList<QPair<CMFCToolBarEx*, QString>> renamed;
  for (CMFCToolBarEx* bar : window->findChildren<CMFCToolBarEx*>()) {
    if (!bar->IsLocked()) continue;
    renamed.append({bar, bar->objectName()});
    // Qt matches toolbars to a saved state by object name. A fresh UUID on each call matches no
    // entry, not even one written by an earlier save.
    bar->setObjectName(QStringLiteral("locked-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
  }
  // The result is held until the real names are back, since other code and the next call rely on
  // them.
  auto result = body();
  for (const auto& [bar, name] : renamed) bar->setObjectName(name);
  return result;
}

}  // namespace

QByteArray SaveBarState(QMainWindow* window) {
  return WithLockedBarsAnonymous(window, [window] { return window->saveState(); });
}

bool RestoreBarState(QMainWindow* window, const QByteArray& state) {
  return WithLockedBarsAnonymous(window, [&] { return window->restoreState(state); });
}
