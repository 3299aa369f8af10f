#pragma once
// Report-style lists used by panes and dialogs: CListCtrlEx shows a tooltip per
// item from its owner; CListCtrlCy copies its rows to the clipboard.
#include <QString>
#include <QTreeWidget>

// The owner of a CListCtrlEx: the tooltip text of an item (empty: no tooltip).
class IListCtrlEx {
 public:
  virtual QString GetListTooltipText(int item) = 0;

 protected:
  ~IListCtrlEx() = default;
};

class CListCtrlEx : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CListCtrlEx(IListCtrlEx* provider, QWidget* parent = nullptr);

  // The text for the item at a viewport position, at most 1023 characters; empty
  // when no item is there or the provider has none.
  QString TooltipTextAt(const QPoint& viewportPos) const;

  static constexpr int kMaxTooltipLength = 1023;

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  IListCtrlEx* provider_;
};

class CListCtrlCy : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CListCtrlCy(QWidget* parent = nullptr);

  // Rows joined by "\r\n", cells by tabs: the selected rows in list order, or all
  // rows without a selection. False when there is nothing to copy.
  bool CopyToClipboard();
  // The text CopyToClipboard would copy.
  QString RowsText() const;

 protected:
  // Ctrl+C copies only when rows are selected.
  void keyPressEvent(QKeyEvent* event) override;
};
