/*
 * Builds the status bar's panes from a layout and routes their texts, icons, progress and clicks.
 * SetLayout makes one box per pane, holding an icon label, a text label and a progress bar, and
 * records them in panes_, which the other methods search by id or index. Text and progress bar
 * take turns in the same place. The bar watches its boxes through eventFilter and turns clicks
 * into the PaneCommand signal or a posted PaneMenuEvent.
 */
#include "status_bar_more_click.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "themed_icon.h"

namespace kestrix {
namespace {

constexpr int kIconSize = 16;

}  // namespace

CMFCStatusBarMoreClick::CMFCStatusBarMoreClick(QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(true);
}

void CMFCStatusBarMoreClick::SetLayout(const std::vector<StatusPaneSpec>& specs) {
  for (const Pane& p : panes_) {
    // removeWidget only takes the box out of the bar and hides it. deleteLater then frees it with
    // its labels once control is back in the event loop, so an event still being handled in the
    // box keeps a live object.
    removeWidget(p.box);
    p.box->deleteLater();
  }
  panes_.clear();
  for (const StatusPaneSpec& s : specs) {
    auto* box = new QWidget(this);
    box->setObjectName(QString::number(s.id));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 0, 2, 0);
    auto* icon = new QLabel(box);
    icon->setFixedSize(kIconSize, kIconSize);
    icon->hide();
    auto* text = new QLabel(s.text, box);
    // Plain text keeps a '<' in a pane's text from being read as markup.
    text->setTextFormat(Qt::PlainText);
    auto* progress = new QProgressBar(box);
    progress->setRange(0, 100);
    progress->setAlignment(Qt::AlignCenter);
    progress->hide();
    layout->addWidget(icon);
    layout->addWidget(text, 1);
    layout->addWidget(progress, 1);
    if (s.stretch) box->setMinimumWidth(s.width);
    else box->setFixedWidth(s.width);
    box->installEventFilter(this);
    addPermanentWidget(box, s.stretch ? 1 : 0);
    panes_.push_back({s.id, box, icon, text, progress, {}, 0});
    if (s.icon) {
      // SetPaneIcon resets shown_number to 0, so the layout's number has to be stored after it.
      SetPaneIcon(PaneCount() - 1, ThemedIcon(s.icon));
      panes_.back().shown_number = s.icon;
    }
  }
}

int CMFCStatusBarMoreClick::PaneWidth(int index) const {
  const QWidget* box = panes_[size_t(index)].box;
  // setFixedWidth sets the minimum too, so this gives the layout's width for both kinds of pane; a
  // stretched pane may be wider on screen.
  return box->minimumWidth();
}

int CMFCStatusBarMoreClick::IndexOf(int id) const {
  for (size_t i = 0; i < panes_.size(); ++i)
    if (panes_[i].id == id) return int(i);
  return -1;
}

QString CMFCStatusBarMoreClick::PaneText(int id) const {
  const int i = IndexOf(id);
  // While the progress bar is shown, its text is in the bar's format, and this still answers the
  // hidden label's text.
  return i < 0 ? QString() : panes_[size_t(i)].text->text();
}

void CMFCStatusBarMoreClick::SetPaneText(int id, const QString& text) {
  if (const int i = IndexOf(id); i >= 0) panes_[size_t(i)].text->setText(text);
}

void CMFCStatusBarMoreClick::SetPaneToolTip(int id, const QString& text) {
  if (const int i = IndexOf(id); i >= 0) panes_[size_t(i)].box->setToolTip(text);
}

void CMFCStatusBarMoreClick::SetPaneIcon(int index, const QIcon& icon) {
  if (index < 0 || index >= PaneCount()) return;
  Pane& pane = panes_[size_t(index)];
  pane.shown = icon;
  // Marks the icon as set from outside, so that ShowStitchState does not take it for one of its
  // own and skip the drawing.
  pane.shown_number = 0;
  DrawIcon(pane);
}

void CMFCStatusBarMoreClick::DrawIcon(const Pane& pane) {
  if (pane.shown.isNull()) {
    pane.icon->clear();
    pane.icon->hide();
    return;
  }
  pane.icon->setPixmap(pane.shown.pixmap(kIconSize, kIconSize));
  pane.icon->show();
}

void CMFCStatusBarMoreClick::changeEvent(QEvent* event) {
  // The labels hold finished pixmaps, so a new palette shows only after they are fetched again
  // from the kept icons.
  if (event->type() == QEvent::PaletteChange)
    for (const Pane& p : panes_) DrawIcon(p);
  QStatusBar::changeEvent(event);
}

bool CMFCStatusBarMoreClick::PaneHasIcon(int index) const {
  // isHidden tells whether the label itself was hidden, so the answer also holds while the whole
  // bar is not on screen; isVisible would not.
  return index >= 0 && index < PaneCount() && !panes_[size_t(index)].icon->isHidden();
}

void CMFCStatusBarMoreClick::ShowProgress(int id, const QString& text, int percent) {
  const int i = IndexOf(id);
  if (i < 0) return;
  const Pane& p = panes_[size_t(i)];
  // QProgressBar ignores values outside its range, so 130 is cut to 100 to fill the bar instead of
  // leaving the old value.
  if (percent >= 0) {
    // The text is drawn over the bar, as the bar's own format.
    p.progress->setValue(std::min(percent, 100));
    p.progress->setFormat(text);
    p.progress->setTextVisible(!text.isEmpty());
    p.progress->show();
    p.text->hide();
  } else {
    p.progress->hide();
    p.text->setText(text);
    p.text->show();
  }
}

bool CMFCStatusBarMoreClick::ShowStitchState(unsigned state) {
  const int index = IndexOf(kStitchStatePane);
  if (index < 0) return false;
  const int number = StitchStateIcon(state);
  // Skips only a non-zero number, since 0 also stands for an icon set from outside, which still
  // has to be removed. States 2 and 4 share icon 178, so going from one to the other answers
  // false.
  if (number && panes_[size_t(index)].shown_number == number) return false;
  SetPaneIcon(index, number ? ThemedIcon(number) : QIcon());
  panes_[size_t(index)].shown_number = number;
  if (!number) SetPaneText(kStitchStatePane, QString());
  update();
  return true;
}

QProgressBar* CMFCStatusBarMoreClick::Progress(int id) const {
  const int i = IndexOf(id);
  return i < 0 || panes_[size_t(i)].progress->isHidden() ? nullptr : panes_[size_t(i)].progress;
}

bool CMFCStatusBarMoreClick::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    for (const Pane& p : panes_) {
      if (p.box != watched) continue;
      if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) emit PaneCommand(p.id);
      // The menu request is posted, not sent, so the frame handles it after this mouse event is
      // finished. The event queue owns and deletes the heap-allocated event.
      if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton) {
        const QPoint at = p.box->mapTo(this, mouse->position().toPoint());
        QCoreApplication::postEvent(parentWidget() ? parentWidget() : this, new PaneMenuEvent(p.id, at));
      }
    }
  }
  // Clicks are only observed here, so the box still gets them.
  return QStatusBar::eventFilter(watched, event);
}

}  // namespace kestrix
