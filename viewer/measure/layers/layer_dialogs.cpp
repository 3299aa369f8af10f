/*
 * Asks the user about measurement layers and carries the answers into a CLayerContainer. A command
 * builds its dialog on the stack, runs it through that class's replaceable Runner and reports
 * false unless IDOK comes back. The choice dialogs leave a combo box row in `chosen`, which the
 * command turns into a layer index. Renaming is done inside the name dialog's OnOK, and Show/Hide
 * edits a separate draft that reaches the layers on accept.
 */
#include "layer_dialogs.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "layer.h"
#include "layer_container.h"
#include "message_box_sink.h"
#include "mobj.h"
#include "xlate_qt.h"

namespace kestrix {

QString LayerBackgroundText() { return xlate_qstring("ids_layerbackground"); }

// An empty name counts as no clash, so several unnamed layers can exist side by side. The question
// comes up only on a clash, because && skips it otherwise, and a Yes makes the result false.
// `self` keeps a layer from clashing with its own name; with null, every layer is compared.
bool RefusedSameName(const CLayerContainer& container, const CLayer* self, const QString& name, QWidget* parent) {
  if (name.isEmpty()) return false;
  bool clash = name == LayerBackgroundText();
  for (const auto& layer : container.layers) clash = clash || (layer.get() != self && layer->name == name);
  return clash && !AskYesNoBox(parent, xlate_qstring("ids_layersamename"), MessageIcon::Question);
}

CLayerNameDlg::CLayerNameDlg(CLayerContainer* container, CLayer* l, QWidget* parent)
    : CNameDlg(l != nullptr ? l->name : QString(), kMaxNameLength, 0, parent), layer(l), container_(container) {}

std::function<int(CLayerNameDlg&)>& CLayerNameDlg::Runner() {
  static std::function<int(CLayerNameDlg&)> runner = [](CLayerNameDlg& d) { return d.DoModal(); };
  return runner;
}

// A null layer means a new one is being named: the dialog just closes with `name` filled in. When
// renaming, a refused name leaves the old one in place, yet the dialog still closes with OK and
// the container is told and redrawn.
void CLayerNameDlg::OnOK() {
  ReadTrimmedName();
  if (layer != nullptr && container_ != nullptr) {
    if (name != layer->name && !RefusedSameName(*container_, layer, name, this)) layer->name = name;
    container_->CallChanged();
    container_->Redraw();
  }
  CloseWithOk();
}

bool NewLayerCommand(LayerServices& services, QWidget* parent) {
  CLayerContainer* c = services.active;
  if (c == nullptr) return false;
  CLayerNameDlg dialog(c, nullptr, parent);
  if (CLayerNameDlg::Runner()(dialog) != IDOK) return false;
  // OnOK made no clash check because its layer was null, so it happens here, before AddLayer. A
  // refusal ends the command with nothing added.
  if (RefusedSameName(*c, nullptr, dialog.name, parent)) return false;
  c->AddLayer(dialog.name);
  c->CallChanged();
  c->Redraw();
  return true;
}

bool RenameLayerCommand(CLayerContainer& container, QWidget* parent, int index) {
  // The pane passes -1 for its background row, which has no name to edit; it is turned away here
  // before `layers` is indexed.
  if (index < 0 || size_t(index) >= container.layers.size()) return false;
  CLayerNameDlg dialog(&container, container.layers[size_t(index)].get(), parent);
  if (CLayerNameDlg::Runner()(dialog) != IDOK) return false;
  // The new name was already written by OnOK. The added event serves for a rename too, since
  // LayerListModel answers it by resetting its rows, which fetches the names again.
  int32_t at = index;
  NotifyMeasurementPanes(container, kLayerAddedEvent, &at);
  return true;
}

LayerVisibilityDraft::LayerVisibilityDraft(CLayerContainer& container) : container_(container) {
  for (const auto& layer : container.layers) visible_.push_back(layer->bVisible);
}

bool LayerVisibilityDraft::Toggle(int index) {
  if (index < 0 || size_t(index) >= visible_.size() || index == container_.currentIndex) return false;
  // Any nonzero entry becomes 0 and 0 becomes 1, so a stored 5 turns into 0 and, on the next
  // toggle, into 1.
  visible_[size_t(index)] = visible_[size_t(index)] != 0 ? 0 : 1;
  return true;
}

void LayerVisibilityDraft::Apply() {
  // Bounded by both sizes, because the draft keeps the layer count it saw at construction.
  for (size_t i = 0; i < visible_.size() && i < container_.layers.size(); ++i) {
    // With the background current, currentIndex is -1 and no layer is skipped.
    if (int(i) == container_.currentIndex) continue;
    container_.layers[i]->bVisible = visible_[i];
    container_.Redraw();
    container_.CallChanged();
    int32_t at = int32_t(i);
    // Sent for each entry written, whether or not its value differs from before.
    NotifyMeasurementPanes(container_, kLayerVisibilityEvent, &at);
  }
}

// ---- Choosing one layer.

LayerChoiceDlg::LayerChoiceDlg(const char* templateName, const QString& caption, bool withBackground,
                               CLayerContainer& container, QWidget* parent)
    : MeasureDialog(templateName, parent), container_(container), combo_(new QComboBox(this)),
      withBackground_(withBackground) {
  setWindowTitle(caption);
  combo_->setObjectName(QStringLiteral("1143"));
  auto* body = new QVBoxLayout;
  body->addWidget(combo_);
  FinishLayout(body);
}

void LayerChoiceDlg::InitControls() {
  if (withBackground_) combo_->addItem(LayerBackgroundText());
  for (const auto& layer : container_.layers) combo_->addItem(layer->DisplayName());
  if (withBackground_) {
    // Row 0 is the background, so currentIndex -1 selects row 0 and layer 2 selects row 3.
    combo_->setCurrentIndex(container_.currentIndex + 1);
  } else {
    // Rows equal layer indices here; an empty container selects nothing, and `chosen` then stays
    // -1 after OK.
    combo_->setCurrentIndex(container_.layers.empty() ? -1 : 0);
  }
}

void LayerChoiceDlg::accept() {
  chosen = combo_->currentIndex();
  MeasureDialog::accept();
}

CLayerCurrentDlg::CLayerCurrentDlg(CLayerContainer& container, QWidget* parent)
    : LayerChoiceDlg("IDD_LAYER_CURRENT", QStringLiteral("Current Layer"), true, container, parent) {}

std::function<int(CLayerCurrentDlg&)>& CLayerCurrentDlg::Runner() {
  // One function-local static is handed out by reference, so an assigned replacement stays in
  // force until another is assigned.
  static std::function<int(CLayerCurrentDlg&)> runner = [](CLayerCurrentDlg& d) { return d.DoModal(); };
  return runner;
}

CLayerDeleteDlg::CLayerDeleteDlg(CLayerContainer& container, QWidget* parent)
    : LayerChoiceDlg("IDD_LAYER_DELETE", QStringLiteral("Remove Layer"), false, container, parent) {}

std::function<int(CLayerDeleteDlg&)>& CLayerDeleteDlg::Runner() {
  static std::function<int(CLayerDeleteDlg&)> runner = [](CLayerDeleteDlg& d) { return d.DoModal(); };
  return runner;
}

// ---- Show/Hide.

namespace {

// These positions match the order of `titles` in InitControls; change both together.
constexpr int kManageNumberColumn = 0, kManageShownColumn = 1, kManageNameColumn = 2;

// The caller passes the item to setItem, which makes the table its owner.
QTableWidgetItem* ReadOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

CLayerManageDlg::CLayerManageDlg(CLayerContainer& container, QWidget* parent)
    : MeasureDialog("IDD_LAYER_MANAGE", parent), container_(container), draft_(container), list_(new QTableWidget(this)) {
  setWindowTitle(QStringLiteral("Show/Hide Layer"));
  list_->setObjectName(QStringLiteral("1136"));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* body = new QVBoxLayout;
  body->addWidget(list_);
  FinishLayout(body);
  // The box toggles on a click; the other cells on a double click.
  connect(list_, &QTableWidget::cellClicked, this, [this](int row, int column) {
    if (column == kManageShownColumn) ToggleRow(row);
  });
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    if (column != kManageShownColumn) ToggleRow(row);
  });
}

std::function<int(CLayerManageDlg&)>& CLayerManageDlg::Runner() {
  static std::function<int(CLayerManageDlg&)> runner = [](CLayerManageDlg& d) { return d.DoModal(); };
  return runner;
}

void CLayerManageDlg::InitControls() {
  const char* const titles[] = {"ids_index", "ids_layer0", "ids_name"};
  list_->setColumnCount(3);
  const QFontMetrics metrics(list_->font());
  for (int column = 0; column < 3; ++column) {
    const QString title = xlate_qstring(titles[column]);
    list_->setHorizontalHeaderItem(column, new QTableWidgetItem(title));
    if (column != kManageNameColumn) list_->setColumnWidth(column, std::max(24, metrics.horizontalAdvance(title) + 6));
  }
  // What the viewport leaves after the two narrow columns: 300 wide with columns of 40 and 60
  // gives 196. A negative result falls back to 128.
  const int rest = list_->viewport()->width() - list_->columnWidth(kManageNumberColumn) - list_->columnWidth(kManageShownColumn) - 4;
  list_->setColumnWidth(kManageNameColumn, rest < 0 ? 128 : rest);
  list_->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
  // The rows must exist before setItem can place anything in them.
  list_->setRowCount(int(container_.layers.size()));
  for (int row = 0; row < list_->rowCount(); ++row) {
    list_->setItem(row, kManageNumberColumn, ReadOnlyItem(QString::number(row + 1)));
    list_->setItem(row, kManageShownColumn, ReadOnlyItem(QString()));
    list_->setItem(row, kManageNameColumn, ReadOnlyItem(container_.layers[size_t(row)]->DisplayName()));
    // Comes after the box item is set, because ShowRow does nothing for a missing item.
    ShowRow(row);
  }
  // The viewport has no size of its own before the dialog shows: the names take what
  // the list leaves them, and never less than the longest one.
  list_->resizeColumnToContents(kManageNameColumn);
  // With 196 left over and a longest name of 250, the column becomes 250 wide.
  list_->setColumnWidth(kManageNameColumn, std::max(list_->columnWidth(kManageNameColumn), rest < 0 ? 128 : rest));
  list_->horizontalHeader()->setStretchLastSection(true);
}

void CLayerManageDlg::ShowRow(int row) {
  if (QTableWidgetItem* box = list_->item(row, kManageShownColumn)) {
    // Shown, not user-checkable: the toggle decides, so the current layer's box stays.
    box->setData(Qt::CheckStateRole, draft_.Visible(row) ? Qt::Checked : Qt::Unchecked);
  }
}

bool CLayerManageDlg::ToggleRow(int row) {
  // Only the draft changes here, so the container keeps its visibility until accept.
  if (!draft_.Toggle(row)) return false;
  ShowRow(row);
  return true;
}

void CLayerManageDlg::accept() {
  // Cancelling does not pass through here, and the draft is then dropped along with the dialog.
  draft_.Apply();
  MeasureDialog::accept();
}

// ---- The view's Layer commands.

bool CurrentLayerDialogCommand(CLayerContainer& container, QWidget* parent) {
  CLayerCurrentDlg dialog(container, parent);
  if (CLayerCurrentDlg::Runner()(dialog) != IDOK) return false;
  // Read after the dialog has ended, so the result tells whether SetCurrentLayer itself moved the
  // index; choosing the current layer again gives false.
  const int32_t before = container.currentIndex;
  container.SetCurrentLayer(dialog.LayerIndex());
  return container.currentIndex != before;
}

bool RemoveLayerDialogCommand(CLayerContainer& container, QWidget* parent) {
  CLayerDeleteDlg dialog(container, parent);
  if (CLayerDeleteDlg::Runner()(dialog) != IDOK) return false;
  // This combo box has no background row, so `chosen` is already the layer index.
  return container.RemoveLayer(dialog.chosen, true);
}

bool ShowHideLayersCommand(CLayerContainer& container, QWidget* parent) {
  CLayerManageDlg dialog(container, parent);
  return CLayerManageDlg::Runner()(dialog) == IDOK;
}

}  // namespace kestrix
