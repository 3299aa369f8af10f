/*
 * Shows the custom calculations as table rows and edits them on a private copy of the list. Adding
 * and deleting change the copy and the table model together, so the two stay in step, and the live
 * presets are untouched until accept(). That method publishes the copy, saves it, rebinds the
 * labels and refreshes the panes, in this order; cancelling just drops the copy.
 */
#include "calculation_manager.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "lua_script_dialog.h"
#include "measure_types.h"
#include "message_box_sink.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The name of the record of `list` with GUID text `guid`; empty when none.
template <class List>
QString NameOf(const List& list, const std::string& guid) {
  // An absent list is treated like one without a match, so an unresolved GUID gives a blank cell.
  if (!list) return {};
  for (const auto& r : *list) {
    if (r.guid == guid) return r.name;
  }
  return {};
}

}  // namespace

QString CalculationColumnText(const MeasurementPresets& presets, const CustomCalculation& c) {
  // A custom column's GUID takes precedence over the built-in number: with customColumn "col" the
  // value of c.column is not looked at.
  if (!c.customColumn.empty()) return NameOf(presets.CustomColumnList, c.customColumn);
  return xlate_qstring(BuiltInColumnTitleKey(c.column));
}

QString CalculationObjectText(const MeasurementPresets& presets, const CustomCalculation& c) {
  // The user type is tried first, then the custom row; the built-in object type counts when both
  // GUIDs are empty.
  if (!c.userType.empty()) return NameOf(presets.UserMeasureTypeList, c.userType);
  if (!c.customRow.empty()) return NameOf(presets.CustomRowList, c.customRow);
  return GetMeasureTypeName(c.objectType);
}

QString CalculationKindText(ValueKind kind) {
  switch (kind) {
    case ValueKind::kLength: return xlate_qstring("ids_sheet5");
    case ValueKind::kAngle: return xlate_qstring("ids_angle");
    case ValueKind::kArea: return xlate_qstring("ids_sheet4");
    case ValueKind::kPercent: return xlate_qstring("ids_perct");
    case ValueKind::kBool: return xlate_qstring("ids_bool");
    case ValueKind::kString: return xlate_qstring("ids_str");
    // Also serves kReal, which has no case of its own.
    default: return xlate_qstring("ids_real");
  }
}

CLuamanDlg::CLuamanDlg(MeasurementState& state, QWidget* parent)
    : MeasureDialog("IDD_LUAMAN", parent), state_(state), copy_(state.presets.CustomCalculationList) {
  setWindowTitle(QStringLiteral("Custom Calculation"));
  // An absent live list becomes an empty copy, so the other methods can dereference copy_ without
  // a test.
  if (!copy_) copy_.emplace();
  model_ = new QStandardItemModel(0, 3, this);
  model_->setHorizontalHeaderLabels({xlate_qstring("ids_column"), xlate_qstring("ids_cobject"), xlate_qstring("ids_type")});
  list_ = new QTableView(this);
  list_->setObjectName(QStringLiteral("1136"));
  // The model must be set before the selection signal is connected below, because setModel gives
  // the view a new selection model.
  list_->setModel(model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  for (const CustomCalculation& c : *copy_) AddRow(c);
  QPushButton* add = nullptr;
  QHBoxLayout* row = ListWithButtons(list_, &add, &delete_);
  // This template numbers its buttons the other way round.
  add->setObjectName(QStringLiteral("1101"));
  delete_->setObjectName(QStringLiteral("1092"));
  auto* body = new QVBoxLayout;
  body->addLayout(row);
  FinishLayout(body);
  delete_->setEnabled(false);
  // Kept in a replaceable function so that the modal dialog can be swapped out. It receives the
  // edited copy and so sees additions that are not yet saved; any result other than 1 (OK) counts
  // as no addition.
  run_add_dialog = [this](const CustomCalculationList& copy, QWidget* parent_widget) -> std::optional<CustomCalculation> {
    CLuaDlg dlg(state_, copy, parent_widget);
    if (dlg.DoModal() != 1) return std::nullopt;
    return dlg.definition;
  };
  connect(add, &QPushButton::clicked, this, &CLuamanDlg::OnAdd);
  connect(delete_, &QPushButton::clicked, this, &CLuamanDlg::OnDelete);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { delete_->setEnabled(list_->selectionModel()->hasSelection()); });
}

void CLuamanDlg::AddRow(const CustomCalculation& c) {
  QList<QStandardItem*> items{new QStandardItem(CalculationColumnText(state_.presets, c)),
                              new QStandardItem(CalculationObjectText(state_.presets, c)),
                              new QStandardItem(CalculationKindText(c.kind))};
  items[1]->setTextAlignment(Qt::AlignCenter);
  items[2]->setTextAlignment(Qt::AlignCenter);
  // The GUID travels with the first cell under the default data role, and OnDelete reads it back
  // from there to find the record.
  items[0]->setData(QString::fromStdString(c.guid));
  model_->appendRow(items);
}

void CLuamanDlg::OnAdd() {
  const std::optional<CustomCalculation> added = run_add_dialog(copy_, this);
  if (!added) return;
  copy_->push_back(*added);
  AddRow(*added);
}

void CLuamanDlg::OnDelete() {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  if (!AskYesNoBox(this, xlate_qstring("ids_deleteitem"), MessageIcon::Question)) return;
  const int row = rows.front().row();
  // Read before removeRow, which destroys the item that holds the GUID.
  const std::string guid = model_->item(row, 0)->data().toString().toStdString();
  std::erase_if(*copy_, [&guid](const CustomCalculation& c) { return c.guid == guid; });
  model_->removeRow(row);
}

void CLuamanDlg::accept() {
  CustomCalculationList& live = state_.presets.CustomCalculationList;
  // An emptied list is stored as absent rather than as an empty vector.
  if (copy_->empty()) live.reset();
  else live = copy_;
  SaveLuaScriptFile(live, state_.files.PathOf(kCalculationsFile.extension), &state_.file_report);
  // Works on the presets, so it has to follow the replacement of the live list.
  BindCalculationLabels(state_.presets);
  // There may be no panes to refresh. The rows are rebuilt before the selected object is shown
  // again in them.
  if (state_.panes) {
    state_.panes->ResetMeasureRows();
    state_.panes->ShowSelectedObject();
  }
  QDialog::accept();
}

}  // namespace kestrix
