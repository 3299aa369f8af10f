// The area of the child frames: tab groups side by side in a splitter, each a tab
// bar on top with a close button per tab, no icons, tabs movable within the group.
// A group that loses its last tab goes away; the first group always stays.
#pragma once

#include <QSplitter>
#include <QTabWidget>
#include <QWidget>

#include <vector>

#include "coloured_tab_bar.h"

namespace kestrix {

class TabGroupArea : public QWidget {
  Q_OBJECT
 public:
  explicit TabGroupArea(QWidget* parent = nullptr);

  // Adds a child frame to the current group and makes it current; the area owns it.
  void AddChild(QWidget* child, const QString& title);
  // Moves the current child of the current group into a new group after it; the
  // splitter takes the orientation (Horizontal: side by side). False with fewer
  // than two tabs in the group.
  bool MoveToNewGroup(Qt::Orientation orientation);
  // Moves the current child to the next group (or the previous from the last).
  bool MoveToNextGroup();
  // Moves the current child to the previous group; false from the first.
  bool MoveToPreviousGroup();
  // What the current group allows now, as the tab context menu's flags: a new group
  // needs two tabs in the current group and, once groups exist, the splitter's own
  // orientation (0x1 side by side, 0x2 one above the other); 0x4 a previous group
  // exists, 0x8 a next one.
  unsigned AllowedGroupMoves() const;
  Qt::Orientation GroupOrientation() const { return splitter_->orientation(); }

  // Makes the child the current tab of its group and its group the current one.
  void Activate(QWidget* child);

  // Closes every child frame but `keep`; true when none else is left (a frame may
  // refuse).
  bool CloseAll(QWidget* keep = nullptr);
  // Closes one child frame as its tab's close button does; false when it refused or
  // is not here.
  bool CloseChild(QWidget* child);
  // Every child frame, group by group in tab order.
  std::vector<QWidget*> Children() const;

  // The automatic colours of every group's tabs (empty: the style's own tabs).
  void SetAutoColours(const std::vector<QColor>& colours);
  // A group's bar (every group has one).
  ColouredTabBar* GroupBar(int index) const { return static_cast<ColouredTabWidget*>(Group(index))->Bar(); }

  int GroupCount() const { return int(groups_.size()); }
  QTabWidget* Group(int index) const { return groups_[size_t(index)]; }
  QWidget* ActiveChild() const;
  int ChildCount() const;
  bool FindChild(const QWidget* child) const;

 signals:
  // A child frame was closed through its tab (deleted afterwards).
  void ChildClosed(QWidget* child);
  // Another child frame came to the front (a new one, or a tab chosen).
  void ActiveChildChanged();
  // A right click on a group's tab (made current first), at a screen point.
  void TabMenuRequested(const QPoint& global);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTabWidget* NewGroup(int at);
  bool CloseTab(QTabWidget* group, int index);
  QWidget* closing_ = nullptr;  // the child CloseTab closes now (its close is its own)
  bool MoveCurrentTo(QTabWidget* from, QTabWidget* to);
  void DropIfEmpty(QTabWidget* group);
  QTabWidget* CurrentGroup() const;

  QSplitter* splitter_;
  std::vector<QTabWidget*> groups_;
  QTabWidget* current_ = nullptr;
  std::vector<QColor> colours_;
};

}  // namespace kestrix
