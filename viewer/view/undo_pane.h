#pragma once
// The undo pane: a toolbar over a three-column list (current step, number,
// name) of the active view's history. The store fills the list through
// UndoListSink; the toolbar and the list's clicks, double-clicks and drags
// call the store back.

#include <QStandardItemModel>
#include <QTreeView>
#include <QWidget>

#include "browse/drag_data.h"
#include "view/undo_store.h"

class QAction;
class QMimeData;
class QToolBar;

namespace kestrix {

class CUrImplPane : public QWidget, public UndoListSink {
  Q_OBJECT
 public:
  explicit CUrImplPane(UndoStore* store, QWidget* parent = nullptr);
  ~CUrImplPane() override;

  QTreeView* List() const { return list_; }
  QStandardItemModel* Model() const;
  // The toolbar's action of a command (30247, 30246, 30912, 30913).
  QAction* Action(int command) const;
  // Enables the toolbar's commands as the store answers.
  void UpdateCommands();
  // What dragging a row offers (null when the row has no picture); the caller owns it.
  QMimeData* DragData(int row) const;
  // Runs the list's drags (tests record them in place of the system's drag loop; empty:
  // that loop).
  DragRunner runDrag;

  // The columns: the check box and the number as wide as their headers (plus 6,
  // at least 24), the name the rest less 4 (128 when nothing is left).
  void AdjustColumns();

  // UndoListSink
  void Clear() override;
  void InsertRow(int row, int number, const std::string& name) override;
  void DeleteRow(int row) override;
  void SetNumber(int row, int number) override;
  void SetCheckedRow(int row) override;
  void SetSingleSelection(bool single) override;
  std::vector<int> SelectedRows() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class ListModel;
  class DragList;
  UndoStore* store_;
  QToolBar* toolBar_;
  ListModel* model_;
  QTreeView* list_;
  bool filling_ = false;
};

}  // namespace kestrix
