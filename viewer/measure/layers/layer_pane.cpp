/*
 * Shows the active container's layers as a table with a toolbar and a context menu. Row 0 stands
 * for the background and layer i sits in row i + 1, so row - 1 is the index handed to the
 * container, with -1 meaning the background. LayerListModel holds no rows of its own: it reads
 * services_.active at each call and relies on OnContainerEvent to tell the view when to read
 * again. Clicks, keys and menu commands change the container, and the model's signals then bring
 * the toolbar's enabled states up to date.
 */
#include "layer_pane.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

#include "layer.h"
#include "layer_container.h"
#include "layer_dialogs.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The model's data, its flags and the order of kTitles all depend on these positions.
constexpr int kShownColumn = 0, kCurrentColumn = 1, kNameColumn = 2;

}  // namespace

// ---- The model.

LayerListModel::LayerListModel(LayerServices& services, QObject* parent)
    : QAbstractTableModel(parent), services_(services) {}

// Looked up at each call and not kept, so a switch of the active container needs no update here,
// just a reset of the rows.
CLayerContainer* LayerListModel::Active() const { return services_.active; }

int LayerListModel::rowCount(const QModelIndex& parent) const {
  const CLayerContainer* c = Active();
  // A table has no child rows, hence 0 for a valid parent. Three layers give four rows; without a
  // container there are none, not even the background.
  return parent.isValid() || c == nullptr ? 0 : int(c->layers.size()) + 1;
}

int LayerListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant LayerListModel::data(const QModelIndex& index, int role) const {
  const CLayerContainer* c = Active();
  // The row may equal the layer count, because that is the last layer: with three layers, row 3
  // reads layers[2].
  if (c == nullptr || !index.isValid() || index.row() > int(c->layers.size())) return {};
  const int row = index.row();
  const CLayer* layer = row > 0 ? c->layers[size_t(row - 1)].get() : nullptr;
  if (role == Qt::CheckStateRole && index.column() == kShownColumn) {
    // The background has no visibility of its own and reads as shown.
    return layer == nullptr || layer->bVisible != 0 ? Qt::Checked : Qt::Unchecked;
  }
  if (role == Qt::CheckStateRole && index.column() == kCurrentColumn) {
    // A currentIndex of -1 checks row 0, the background.
    return row == c->currentIndex + 1 ? Qt::Checked : Qt::Unchecked;
  }
  if (role == Qt::DisplayRole && index.column() == kNameColumn) {
    return layer == nullptr ? LayerBackgroundText() : layer->DisplayName();
  }
  return {};
}

QVariant LayerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kTitles[] = {"ids_layer0", "ids_current", "ids_name"};
  return section >= 0 && section < 3 ? xlate_qstring(kTitles[section]) : QVariant();
}

Qt::ItemFlags LayerListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The background row cannot be hidden.
  if (index.column() == kCurrentColumn || (index.column() == kShownColumn && index.row() > 0)) {
    f |= Qt::ItemIsUserCheckable;
  }
  return f;
}

// The value passed in is ignored: a click on the shown box toggles the layer, and one on the
// current box makes that row current, even if it was checked already.
bool LayerListModel::setData(const QModelIndex& index, const QVariant&, int role) {
  CLayerContainer* c = Active();
  if (c == nullptr || role != Qt::CheckStateRole || index.row() > int(c->layers.size())) return false;
  const int row = index.row();
  if (index.column() == kShownColumn && row > 0) {
    const uint32_t before = c->layers[size_t(row - 1)]->bVisible;
    c->ToggleLayerVisibility(row - 1);
    emit dataChanged(index, index);
    // The container decides whether the toggle takes effect, so the result comes from comparing
    // the flag. The signal above goes out either way and puts the box back in step with the layer.
    return c->layers[size_t(row - 1)]->bVisible != before;
  }
  if (index.column() == kCurrentColumn) {
    c->SetCurrentLayer(row - 1);
    // Two rows can change, the one that was current and the one that now is, so the whole column
    // is announced.
    emit dataChanged(this->index(0, kCurrentColumn), this->index(rowCount() - 1, kCurrentColumn));
    return true;
  }
  return false;
}

// Nothing is stored between the two calls; the pair makes the view ask for its rows again. It also
// drops the selection, so SelectedRow is -1 until a row is chosen anew.
void LayerListModel::ResetRows() {
  beginResetModel();
  endResetModel();
}

void LayerListModel::OnContainerEvent(const CLayerContainer* container, int event) {
  // These are handled before the container test below, so they reset the rows whichever container
  // they name.
  if (event == kContainerClearedEvent || event == kContainerLoadedEvent || event == kAllClearedEvent) {
    ResetRows();
    return;
  }
  // Layer changes in a container that is not on display do not concern these rows.
  if (container != Active()) return;
  switch (event) {
    case kLayerAddedEvent:
    case kLayerRemovedEvent:
      // The row count follows the layers; the rows from 1 show them anew.
      ResetRows();
      break;
    case kLayerVisibilityEvent:
    case kCurrentLayerEvent:
      // The row count is unchanged here, so announcing the cells is enough and the selection
      // survives, which a reset would lose.
      emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
      break;
    default: break;
  }
}

// ---- The list.

CLayerList::CLayerList(LayerServices& services, QWidget* parent)
    : QTableView(parent), services_(services), model_(services) {
  setModel(&model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setShowGrid(true);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(std::max(20, verticalHeader()->defaultSectionSize()));
  const QFontMetrics metrics(font());
  for (const int column : {kShownColumn, kCurrentColumn}) {
    const int minimum = column == kShownColumn ? 16 : 24;
    // Wide enough for the translated title plus 6, but at least 16 or 24, so a very short title
    // still leaves room for the box.
    setColumnWidth(column, std::max(minimum, metrics.horizontalAdvance(model_.headerData(column, Qt::Horizontal,
                                                                                         Qt::DisplayRole).toString()) + 6));
  }
  // A starting width; CLayerPane::AdjustLayout replaces it once there is room.
  setColumnWidth(kNameColumn, 128);
}

// Gives -1 when no row is selected, which callers must tell apart from row 0, the background.
int CLayerList::SelectedRow() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.size() == 1 ? rows.front().row() : -1;
}

void CLayerList::DeleteSelectedLayer(bool shiftHeld) {
  CLayerContainer* c = services_.active;
  const int row = SelectedRow();
  // Row 0 is refused along with -1, since the background cannot be removed.
  if (c == nullptr || row < 1 || row > int(c->layers.size())) return;
  // The second argument asks for confirmation, so holding Shift removes without the question.
  c->RemoveLayer(row - 1, !shiftHeld);
}

// True also implies that a container is active; OnContextCommand dereferences `c` on the strength
// of that.
bool CLayerList::IsLayerRow(int row) const {
  const CLayerContainer* c = services_.active;
  return c != nullptr && row >= 1 && row <= int(c->layers.size());
}

void CLayerList::FillContextMenu(QMenu& menu, int row) {
  // OnContextCommand acts on this row and not on the selection, so the menu has to be filled
  // before a command is run.
  contextRow_ = row;
  const CLayerContainer* c = services_.active;
  const bool layerRow = IsLayerRow(row);
  const auto add = [&menu](int command, const char* text, bool enabled) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setObjectName(QString::number(command));
    action->setData(command);
    action->setEnabled(enabled);
  };
  menu.clear();
  add(kCmdLayerNew, "&New...", true);
  // The current layer cannot be removed from the menu: with currentIndex 1, Remove is disabled on
  // row 2.
  add(kCmdLayerRemove, "&Remove", layerRow && row - 1 != c->currentIndex);
  menu.addSeparator();
  // Unlike the layer commands, this one accepts row 0, which makes the background current.
  add(kCmdLayerCurrent, "&Current", c != nullptr && row >= 0 && row <= int(c->layers.size()));
  add(kCmdLayerShowHide, "&Show/Hide", layerRow);
  menu.addSeparator();
  add(kCmdLayerRename, "R&ename...", layerRow);
  // Runs last so that the entries added above are all there to be translated.
  xlate_menu(&menu);
}

void CLayerList::OnContextCommand(int command) {
  CLayerContainer* c = services_.active;
  const int row = contextRow_;
  // The pane sets itself as dialogParent; a list used without a pane falls back to itself.
  QWidget* parent = dialogParent != nullptr ? dialogParent : this;
  switch (command) {
    case kCmdLayerNew: NewLayerCommand(services_, parent); break;
    case kCmdLayerCurrent:
      if (c != nullptr && row >= 0 && row <= int(c->layers.size())) c->SetCurrentLayer(row - 1);
      break;
    case kCmdLayerShowHide:
      if (IsLayerRow(row)) {
        c->ToggleLayerVisibility(row - 1);
        // The model is told directly, so the row is repainted and the toolbar updated by way of
        // dataChanged.
        model_.OnContainerEvent(c, kLayerVisibilityEvent);
      }
      break;
    case kCmdLayerRename:
      if (IsLayerRow(row)) RenameLayerCommand(*c, parent, row - 1);
      break;
    case kCmdLayerRemove:
      if (IsLayerRow(row)) c->RemoveLayer(row - 1, true);
      break;
    default: break;
  }
}

void CLayerList::contextMenuEvent(QContextMenuEvent* event) {
  // The keyboard's menu key has no row under a point: it only focuses the list.
  setFocus();
  if (event->reason() != QContextMenuEvent::Mouse) return;
  const QModelIndex at = indexAt(event->pos());
  QMenu menu(this);
  // A click below the rows gives -1, which leaves only New enabled.
  FillContextMenu(menu, at.isValid() ? at.row() : -1);
  // exec returns null when the menu is dismissed, and no command runs then.
  if (QAction* chosen = menu.exec(event->globalPos())) OnContextCommand(chosen->data().toInt());
}

void CLayerList::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // The base class has already fitted the viewport, so the callback measures the new width.
  if (resized) resized();
}

void CLayerList::keyPressEvent(QKeyEvent* event) {
  // With any rows present the key is consumed here, even if the selected row turns out not to be
  // removable.
  if (event->key() == Qt::Key_Delete && model_.rowCount() > 0) {
    DeleteSelectedLayer((event->modifiers() & Qt::ShiftModifier) != 0);
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void CLayerList::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  CLayerContainer* c = services_.active;
  // Double-clicking row 0 passes -1 and so selects the background; a click outside the rows has no
  // valid index and changes nothing.
  if (c != nullptr && at.isValid() && at.row() <= int(c->layers.size())) c->SetCurrentLayer(at.row() - 1);
  QTableView::mouseDoubleClickEvent(event);
}

// ---- The pane.

CLayerPane::CLayerPane(LayerServices& services, QWidget* parent)
    : QWidget(parent), services_(services), toolbar_(new QToolBar(this)), list_(new CLayerList(services, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 0, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(toolbar_);
  layout->addWidget(list_);
  const auto add = [this](int command, const char* key) {
    QAction* a = toolbar_->addAction(xlate_qstring(key));
    // The command number becomes the object name, by which the action can be found from outside.
    a->setObjectName(QString::number(command));
    a->setToolTip(xlate_qstring(key));
    return a;
  };
  newLayer = add(kCmdPaneNewLayer, "ids_new");
  removeLayer = add(kCmdPaneRemoveLayer, "ids_remove");
  renameLayer = add(kCmdPaneRenameLayer, "ids_rename");
  toggleLayer = add(kCmdPaneToggleLayer, "ids_ltoolbarshow");
  currentLayer = add(kCmdPaneCurrentLayer, "ids_current");
  toolbar_->addSeparator();
  clearLayers = add(kCmdClearLayers, "ids_layercleartip");
  clearObjects = add(kCmdClearObjects, "ids_layerclearobjtip");
  list_->dialogParent = this;
  connect(newLayer, &QAction::triggered, this, [this] { NewLayerCommand(services_, this); });
  connect(removeLayer, &QAction::triggered, this, [this] { list_->DeleteSelectedLayer(false); });
  connect(renameLayer, &QAction::triggered, this, [this] {
    // With row 0 or no selection the index is -1 or -2, and RenameLayerCommand refuses both.
    if (CLayerContainer* c = services_.active) RenameLayerCommand(*c, this, list_->SelectedRow() - 1);
  });
  connect(toggleLayer, &QAction::triggered, this, [this] {
    // The row is not tested here; UpdateCommands keeps this action disabled unless a layer other
    // than the current one is selected.
    if (CLayerContainer* c = services_.active) c->ToggleLayerVisibility(list_->SelectedRow() - 1);
  });
  connect(currentLayer, &QAction::triggered, this, [this] {
    CLayerContainer* c = services_.active;
    const int row = list_->SelectedRow();
    // Without this test, no selection (-1) would be passed on as -2.
    if (c != nullptr && row >= 0) c->SetCurrentLayer(row - 1);
  });
  // The flag chooses what goes: false for the layers, true for the objects.
  connect(clearLayers, &QAction::triggered, this, [this] { ClearLayers(services_, false, this); });
  connect(clearObjects, &QAction::triggered, this, [this] { ClearLayers(services_, true, this); });
  list_->resized = [this] { AdjustLayout(); };
  // The commands follow the chosen row and the rows themselves.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateCommands(); });
  connect(&list_->Model(), &QAbstractItemModel::modelReset, this, [this] { UpdateCommands(); });
  connect(&list_->Model(), &QAbstractItemModel::dataChanged, this, [this] { UpdateCommands(); });
  // No signal has arrived yet, so the first enabled states are worked out by hand.
  UpdateCommands();
}

// Derives every state anew from the container and the selected row. With currentIndex 0 and row 1
// selected, Rename and Current are enabled while Remove and Show are not; on row 0 only Current
// remains of those four.
void CLayerPane::UpdateCommands() {
  const CLayerContainer* c = services_.active;
  const int row = list_->SelectedRow();
  const bool layerRow = c != nullptr && !c->layers.empty() && row >= 1 && row <= int(c->layers.size());
  const bool notCurrent = layerRow && row - 1 != c->currentIndex;
  newLayer->setEnabled(c != nullptr);
  removeLayer->setEnabled(notCurrent);
  renameLayer->setEnabled(layerRow);
  toggleLayer->setEnabled(notCurrent);
  currentLayer->setEnabled(c != nullptr && row >= 0);
  clearLayers->setEnabled(c != nullptr && !c->layers.empty());
  clearObjects->setEnabled(c != nullptr && c->GetObjectTotal() > 0);
}

void CLayerPane::AdjustLayout() {
  // A viewport of 200 with columns of 40 and 50 leaves 104 for the names. At 150 the rest would be
  // 54, so the earlier width stays and the list can scroll sideways.
  const int rest = list_->viewport()->width() - list_->columnWidth(kShownColumn) - list_->columnWidth(kCurrentColumn) - 6;
  if (rest > 64) list_->setColumnWidth(kNameColumn, rest);
}

void CLayerPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AdjustLayout();
}

}  // namespace kestrix
