/*
 * Shows the steps of an UndoStore as rows and turns the user's actions into calls on that store.
 * Control runs both ways: toolbar, check boxes and double-clicks call the store, and the store
 * edits the rows through the UndoListSink methods. A row's position is the index given to the
 * store, while the displayed number is set separately. The flag filling_ marks the pane's own
 * edits of the model so that they are not mistaken for clicks.
 */
#include "view/undo_pane.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstring>

#include "foundation/screen_dpi.h"
#include "view/view_paint.h"
#include "xlate.h"

namespace kestrix {

namespace {

QString Text(const char* key) { return QString::fromUtf8(xlate_string(key)); }

// The command number also serves as the action's object name, by which Action finds it. The
// table's order is the toolbar's order.
struct PaneCommand {
  int command;
  const char* textKey;
};
constexpr PaneCommand kPaneCommands[] = {
    {30247, "ids_urtoolbarcopy"},
    {30246, "ids_remove"},
    {30912, "ids_forward"},
    {30913, "ids_backward"},
};

}  // namespace

// The list's model: rows drag out as pictures, copy only.
class CUrImplPane::ListModel : public QStandardItemModel {
 public:
  explicit ListModel(CUrImplPane* pane) : QStandardItemModel(0, 3, pane), pane_(pane) {}
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  QStringList mimeTypes() const override { return {QStringLiteral("image/bmp")}; }
  // Only the first index counts, so several selected rows still offer one picture.
  QMimeData* mimeData(const QModelIndexList& indexes) const override {
    return indexes.isEmpty() ? nullptr : pane_->DragData(indexes.front().row());
  }

 private:
  CUrImplPane* pane_;
};

// The list: a dragged row goes as its picture, copy only, the picture under the pointer.
class CUrImplPane::DragList : public QTreeView {
 public:
  explicit DragList(CUrImplPane* pane) : QTreeView(pane), pane_(pane) {}

 protected:
  // Works from the current row rather than the selection, and ignores the actions Qt proposes. A
  // row without a picture starts no drag.
  void startDrag(Qt::DropActions) override {
    const QModelIndex index = currentIndex();
    const Dib* snapshot = index.isValid() ? pane_->store_->DragSnapshot(index.row()) : nullptr;
    if (!snapshot) return;
    RunCopyDrag(this, PictureDragData(*snapshot), PictureDragPixmap(*snapshot), pane_->runDrag);
  }

 private:
  CUrImplPane* pane_;
};

CUrImplPane::CUrImplPane(UndoStore* store, QWidget* parent) : QWidget(parent), store_(store) {
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("288"));
  for (const PaneCommand& c : kPaneCommands) {
    QAction* action = toolBar_->addAction(Text(c.textKey));
    action->setObjectName(QString::number(c.command));
    action->setToolTip(Text(c.textKey));
    // The number is captured by value, so one handler body serves every button.
    connect(action, &QAction::triggered, this, [this, command = c.command] {
      switch (command) {
        case 30247: store_->OpenCurrentAsNew(); break;
        case 30246: store_->RemoveSelected(); break;
        case 30912: store_->Redo(); break;
        case 30913: store_->Undo(); break;
      }
      // The store's answers may differ after any command, so all buttons are asked for again.
      UpdateCommands();
    });
  }
  model_ = new ListModel(this);
  model_->setHorizontalHeaderLabels({Text("ids_current"), Text("ids_index"), Text("ids_urimploperation")});
  list_ = new DragList(this);
  list_->setObjectName(QStringLiteral("1"));
  list_->setModel(model_);
  list_->setRootIsDecorated(false);
  list_->setDragEnabled(true);
  list_->setDragDropMode(QAbstractItemView::DragOnly);
  list_->setDefaultDropAction(Qt::CopyAction);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // AdjustColumns sets the last column's width itself; stretching would override it.
  list_->header()->setStretchLastSection(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar_);
  layout->addWidget(list_);
  // The filter sits on the viewport because its width, without frame and scroll bar, is what the
  // columns share.
  list_->viewport()->installEventFilter(this);

  // A click on a check box jumps there; so does a double-click on a row.
  connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    // Both tests are needed. SetCheckedRow changes column 0 under filling_, and without that test
    // each tick it sets would jump again; SetNumber changes column 1 without the flag and is kept
    // out by the column test.
    if (filling_ || item->column() != 0) return;
    // The new check state is not looked at, so clearing a tick also asks for a jump to that row.
    store_->JumpTo(item->row());
    UpdateCommands();
  });
  connect(list_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    store_->JumpTo(index.row());
    UpdateCommands();
  });
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateCommands(); });
  // The pane registers only now because the sink methods use model_ and list_, which must exist by
  // then.
  store_->SetListSink(this);
  UpdateCommands();
}

// Detaches the pane so that the store keeps no pointer to a destroyed sink. The store must
// therefore still be alive here.
CUrImplPane::~CUrImplPane() { store_->SetListSink(nullptr); }

QStandardItemModel* CUrImplPane::Model() const { return model_; }

// With unscaled sizes, a 30-pixel title gives 36 and a 10-pixel title is raised from 16 to 24. In
// a 200-pixel viewport the name column then gets 200 - 60 - 4 = 136.
void CUrImplPane::AdjustColumns() {
  const QFontMetrics metrics = list_->header()->fontMetrics();
  int used = 0;
  for (int column = 0; column < 2; ++column) {
    const QString title = model_->headerData(column, Qt::Horizontal).toString();
    const int width = std::max(metrics.horizontalAdvance(title) + ScaleX(6), ScaleX(24));
    list_->setColumnWidth(column, width);
    used += width;
  }
  const int rest = list_->viewport()->width() - used - ScaleX(4);
  list_->setColumnWidth(2, rest < 0 ? ScaleX(128) : rest);
}

// The list's own size decides the columns; the pane's layout sets it after the pane's.
bool CUrImplPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::Resize) AdjustColumns();
  return QWidget::eventFilter(watched, event);
}

// Gives null for an unknown number. UpdateCommands uses the result unchecked, so its four numbers
// must stay in kPaneCommands.
QAction* CUrImplPane::Action(int command) const {
  return toolBar_->findChild<QAction*>(QString::number(command));
}

void CUrImplPane::UpdateCommands() {
  Action(30247)->setEnabled(store_->CanOpenAsNew());
  Action(30246)->setEnabled(store_->CanRemove());
  Action(30912)->setEnabled(store_->CanRedo());
  Action(30913)->setEnabled(store_->CanUndo());
}

QMimeData* CUrImplPane::DragData(int row) const {
  const Dib* snapshot = store_->DragSnapshot(row);
  return snapshot ? PictureDragData(*snapshot) : nullptr;
}

void CUrImplPane::Clear() {
  filling_ = true;
  // Removing the rows keeps the header labels, which the model's own clear() would drop too.
  model_->removeRows(0, model_->rowCount());
  filling_ = false;
}

// Rows from this position on shift down but keep their displayed numbers until SetNumber changes
// them. The model takes ownership of the three items, and the new check box starts unticked.
void CUrImplPane::InsertRow(int row, int number, const std::string& name) {
  filling_ = true;
  auto* current = new QStandardItem;
  current->setCheckable(true);
  current->setEditable(false);
  current->setDragEnabled(true);
  auto* index = new QStandardItem(QString::number(number));
  index->setEditable(false);
  index->setTextAlignment(Qt::AlignCenter);
  auto* label = new QStandardItem(QString::fromStdString(name));
  label->setEditable(false);
  model_->insertRow(row, {current, index, label});
  filling_ = false;
}

void CUrImplPane::DeleteRow(int row) {
  filling_ = true;
  model_->removeRow(row);
  filling_ = false;
}

void CUrImplPane::SetNumber(int row, int number) {
  // A row that does not exist is ignored.
  if (QStandardItem* item = model_->item(row, 1)) item->setText(QString::number(number));
}

// Ticks one row and unticks the others, so at most one is marked as current; an index outside the
// list, such as -1, clears every tick.
void CUrImplPane::SetCheckedRow(int row) {
  filling_ = true;
  for (int r = 0; r < model_->rowCount(); ++r) {
    model_->item(r, 0)->setCheckState(r == row ? Qt::Checked : Qt::Unchecked);
  }
  filling_ = false;
  // Needed here because the handler that normally refreshes the buttons was held back by filling_.
  UpdateCommands();
}

void CUrImplPane::SetSingleSelection(bool single) {
  list_->setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

// The rows come in the selection model's order, which need not be ascending.
std::vector<int> CUrImplPane::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
  return rows;
}

}  // namespace kestrix
