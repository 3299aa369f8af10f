/*
 * Keeps the child frames as pages of tab widgets that share one splitter. groups_ lists the groups
 * in order, and current_ is the one that moves and new children go to; it follows tab changes
 * through the signal connected in NewGroup and is also set by hand after moves. Closing goes
 * through CloseTab, or through eventFilter when a frame closes by itself; both let the frame
 * refuse first, then remove its tab, report it and delete it later.
 */
#include "tab_group_area.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

#include "window_commands.h"

namespace kestrix {

TabGroupArea::TabGroupArea(QWidget* parent) : QWidget(parent), splitter_(new QSplitter(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);
  splitter_->setChildrenCollapsible(false);
  // groups_ holds at least one group from here on, which CurrentGroup relies on when it falls back
  // to the front one.
  current_ = NewGroup(0);
}

QTabWidget* TabGroupArea::NewGroup(int at) {
  auto* group = new ColouredTabWidget;
  group->Bar()->SetColours(colours_);
  group->setTabPosition(QTabWidget::North);
  group->setTabsClosable(true);
  group->setMovable(true);
  group->setDocumentMode(true);
  group->setIconSize(QSize(0, 0));
  connect(group, &QTabWidget::tabCloseRequested, this, [this, group](int index) { CloseTab(group, index); });
  // Removing a tab can fire this too and make the source group current, so the move methods set
  // current_ after their last tab change.
  connect(group, &QTabWidget::currentChanged, this, [this, group] {
    current_ = group;
    emit ActiveChildChanged();
  });
  QTabBar* bar = group->tabBar();
  bar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(bar, &QWidget::customContextMenuRequested, this, [this, group, bar](const QPoint& at) {
    const int index = bar->tabAt(at);
    if (index < 0) return;
    group->setCurrentIndex(index);
    // setCurrentIndex emits nothing if the tab was already in front, so the group is made current
    // here, before the menu is asked for.
    current_ = group;
    emit TabMenuRequested(bar->mapToGlobal(at));
  });
  // The group has no parent until the splitter takes ownership of it here.
  splitter_->insertWidget(at, group);
  groups_.insert(groups_.begin() + at, group);
  return group;
}

QTabWidget* TabGroupArea::CurrentGroup() const { return current_ ? current_ : groups_.front(); }

void TabGroupArea::AddChild(QWidget* child, const QString& title) {
  QTabWidget* group = CurrentGroup();
  group->setCurrentIndex(group->addTab(child, title));
  // A frame that closes itself (a file it could not read) leaves with its tab.
  child->installEventFilter(this);
  // A child names itself once it holds its document, after it was added: its tab follows.
  connect(child, &QWidget::windowTitleChanged, this, [this, child](const QString& text) {
    // The child may have moved since it was added, so its group is looked up at each title change.
    for (QTabWidget* g : groups_)
      if (const int i = g->indexOf(child); i >= 0) g->setTabText(i, text);
  });
}

QWidget* TabGroupArea::ActiveChild() const { return CurrentGroup()->currentWidget(); }

void TabGroupArea::Activate(QWidget* child) {
  for (QTabWidget* g : groups_)
    if (const int i = g->indexOf(child); i >= 0) {
      g->setCurrentIndex(i);
      current_ = g;
      child->setFocus();
    }
}

int TabGroupArea::ChildCount() const {
  int n = 0;
  for (const QTabWidget* g : groups_) n += g->count();
  return n;
}

bool TabGroupArea::MoveToNewGroup(Qt::Orientation orientation) {
  QTabWidget* from = CurrentGroup();
  if (from->count() < 2) return false;
  const int index = from->currentIndex();
  const QString title = from->tabText(index);
  QWidget* child = from->widget(index);
  // removeTab does not delete the page, but it shifts the indexes, so title and child are read
  // before it. With two or more tabs the source group cannot become empty here.
  from->removeTab(index);
  splitter_->setOrientation(orientation);
  const auto at = std::find(groups_.begin(), groups_.end(), from) - groups_.begin();
  // The new group goes right after the source: from A in [A, B] the order becomes [A, new, B].
  QTabWidget* to = NewGroup(int(at) + 1);
  to->addTab(child, title);
  current_ = to;
  return true;
}

bool TabGroupArea::MoveToNextGroup() {
  if (groups_.size() < 2) return false;
  QTabWidget* from = CurrentGroup();
  const auto at = size_t(std::find(groups_.begin(), groups_.end(), from) - groups_.begin());
  // With three groups, 0 moves to 1 and 1 to 2, but 2 has no next one and goes back to 1. The size
  // check above keeps at - 1 valid.
  return MoveCurrentTo(from, groups_[at + 1 < groups_.size() ? at + 1 : at - 1]);
}

bool TabGroupArea::MoveToPreviousGroup() {
  QTabWidget* from = CurrentGroup();
  const auto at = size_t(std::find(groups_.begin(), groups_.end(), from) - groups_.begin());
  if (at == 0 || at >= groups_.size()) return false;
  return MoveCurrentTo(from, groups_[at - 1]);
}

bool TabGroupArea::MoveCurrentTo(QTabWidget* from, QTabWidget* to) {
  const int index = from->currentIndex();
  if (index < 0) return false;
  const QString title = from->tabText(index);
  QWidget* child = from->widget(index);
  from->removeTab(index);
  to->setCurrentIndex(to->addTab(child, title));
  current_ = to;
  // Comes last because it may take the source group out of groups_; current_ already points at the
  // target by then.
  DropIfEmpty(from);
  return true;
}

unsigned TabGroupArea::AllowedGroupMoves() const {
  QTabWidget* current = CurrentGroup();
  const auto at = size_t(std::find(groups_.begin(), groups_.end(), current) - groups_.begin());
  unsigned allowed = 0;
  if (current->count() >= 2) {
    const bool single = groups_.size() < 2;
    // A "vertical" group stands beside the others, which is a Qt::Horizontal splitter. For
    // example, the first of two groups side by side, holding three tabs, allows Vertical and Next.
    if (single || splitter_->orientation() == Qt::Horizontal) allowed |= kTabAllowVertical;
    if (single || splitter_->orientation() == Qt::Vertical) allowed |= kTabAllowHorizontal;
  }
  if (current->count() > 0 && at > 0) allowed |= kTabAllowPrevious;
  if (current->count() > 0 && at + 1 < groups_.size()) allowed |= kTabAllowNext;
  return allowed;
}

bool TabGroupArea::eventFilter(QObject* watched, QEvent* event) {
  auto* child = qobject_cast<QWidget*>(watched);
  if (event->type() != QEvent::Close || closing_ == child || !child || !FindChild(child))
    return QWidget::eventFilter(watched, event);
  // The frame answers first (it may refuse); the tab goes once the close is done.
  closing_ = child;
  // This sends the event through the filter again; closing_ now equals the child, so the second
  // pass lets it reach the frame.
  QCoreApplication::sendEvent(child, event);
  closing_ = nullptr;
  if (event->isAccepted())
    QMetaObject::invokeMethod(this, [this, gone = QPointer<QWidget>(child)] {
      // Runs from the event loop, after the close event has been dealt with; the frame may have
      // been deleted by then.
      if (!gone) return;
      for (QTabWidget* g : groups_)
        if (const int i = g->indexOf(gone); i >= 0) {
          g->removeTab(i);
          emit ChildClosed(gone);
          gone->deleteLater();
          DropIfEmpty(g);
          // DropIfEmpty may have erased from groups_, so the loop must not go on.
          return;
        }
    }, Qt::QueuedConnection);
  // The frame has already had the event, so it must not be delivered again; whoever sent it still
  // reads the frame's answer from its accepted flag.
  return true;
}

// While closing_ is set, eventFilter lets the close through, so the tab is removed once, here. An
// index without a page gives a null child and false.
bool TabGroupArea::CloseTab(QTabWidget* group, int index) {
  QWidget* child = group->widget(index);
  // A frame may refuse to close (an unsaved image whose question was cancelled).
  closing_ = child;
  const bool closed = child && child->close();
  closing_ = nullptr;
  if (!closed) return false;
  // The index is looked up again because tabs may have changed while the frame was closing.
  group->removeTab(group->indexOf(child));
  emit ChildClosed(child);
  child->deleteLater();
  DropIfEmpty(group);
  return true;
}

bool TabGroupArea::CloseAll(QWidget* keep) {
  // Groups go as they empty, so walk a copy; refusing frames keep their tabs.
  const std::vector<QTabWidget*> groups = groups_;
  // Tabs are closed from last to first, so a removal does not shift those still to come.
  for (QTabWidget* group : groups)
    for (int i = group->count() - 1; i >= 0; --i)
      if (group->widget(i) != keep) CloseTab(group, i);
  // If `keep` is here, exactly one child must remain; if it is null or not here, none.
  return ChildCount() == (keep && FindChild(keep) ? 1 : 0);
}

bool TabGroupArea::CloseChild(QWidget* child) {
  // Returns straight from the loop, since CloseTab may erase a group from groups_.
  for (QTabWidget* g : groups_)
    if (const int i = g->indexOf(child); i >= 0) return CloseTab(g, i);
  return false;
}

std::vector<QWidget*> TabGroupArea::Children() const {
  std::vector<QWidget*> children;
  for (const QTabWidget* g : groups_)
    for (int i = 0; i < g->count(); ++i) children.push_back(g->widget(i));
  return children;
}

void TabGroupArea::SetAutoColours(const std::vector<QColor>& colours) {
  // Kept so that groups made later get the same colours in NewGroup.
  colours_ = colours;
  for (QTabWidget* g : groups_) static_cast<ColouredTabWidget*>(g)->Bar()->SetColours(colours);
}

bool TabGroupArea::FindChild(const QWidget* child) const {
  for (const QTabWidget* g : groups_)
    if (g->indexOf(const_cast<QWidget*>(child)) >= 0) return true;
  return false;
}

void TabGroupArea::DropIfEmpty(QTabWidget* group) {
  if (group->count() > 0 || groups_.size() < 2) return;
  groups_.erase(std::find(groups_.begin(), groups_.end(), group));
  if (current_ == group) current_ = groups_.front();
  // Deleted later because the call can come from one of this group's own signals, such as
  // tabCloseRequested.
  group->deleteLater();
}

}  // namespace kestrix
