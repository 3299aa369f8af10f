/*
 * Lets the user arrange the measurement sheet's columns, switch its statistic rows and edit its
 * custom definitions. The page works on layout_, a copy of the state's layout, and OnApply puts
 * that copy into the state and rebuilds the panes. The custom dialogs and the import do not wait
 * for apply: they change the state at once, and OnCustomColumn therefore has to keep both layouts
 * in step. A list row and a layout slot share one index, so check marks that are to be kept must
 * be taken from the list before slots move or the list is refilled.
 */
#include "measure_list_page.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "calculation_manager.h"
#include "layer.h"
#include "layer_container.h"
#include "mouse_tools.h"
#include "shape_tools.h"
#include "measure_table_file.h"
#include "measure_type_dialogs.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "screen_dpi.h"
#include "viewer_globals.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The check boxes in the order of the statistic options, with their template texts.
struct StatisticBox {
  const char* control;
  const char* text;
};
// The index of an entry also picks the option in the defaults and its profile name in OnApply, so
// reordering the entries would make a box switch another statistic.
constexpr std::array<StatisticBox, 6> kStatisticBoxes = {{
    {"1059", "Count"},
    {"1066", "Mean"},
    {"1064", "Maximum"},
    {"1067", "Minimum"},
    {"1172", "Standard Deviation"},
    {"1076", "Sample Standard Deviation"},
}};

QString FileFilter(const char* first) {
  return QStringLiteral("%1 (*.jmt);;%2 (*)").arg(QLatin1String(first), xlate_qstring("ids_allfiles"));
}

// The GUID texts of a list's records, in order.
template <typename List>
std::vector<std::string> GuidsOf(const List& list) {
  std::vector<std::string> out;
  // An absent list gives an empty result and so compares equal to a list without records.
  if (list)
    for (const auto& record : *list) out.push_back(record.guid);
  return out;
}

// A calculation of a row or column that has gone goes with it; the calculations are saved.
void DropCalculationsOutside(MeasurementState& state, std::string CustomCalculation::*target,
                             const std::vector<std::string>& kept) {
  CustomCalculationList& list = state.presets.CustomCalculationList;
  if (list) {
    // An empty guid means the calculation is not tied to a row or column, and it stays. With A and
    // C kept, a calculation on B is erased.
    std::erase_if(*list, [&](const CustomCalculation& c) {
      return !(c.*target).empty() && std::ranges::find(kept, c.*target) == kept.end();
    });
    // A list without entries is held as an absent one, the same form the row and column lists take
    // below.
    if (list->empty()) list.reset();
  }
  // The file is written even when nothing was erased.
  SaveLuaScriptFile(list, state.files.PathOf(kCalculationsFile.extension), &state.file_report);
}

QString DefaultTableName() {
  const QString product = QCoreApplication::applicationName();
  return (product.isEmpty() ? QStringLiteral("Kestrix") : product) + QStringLiteral(".jmt");
}

}  // namespace

QEvent::Type SheetColumnsChangedEvent() {
  // Registered on the first call and then kept, so that sender and receivers compare the same
  // type.
  static const QEvent::Type type = RegisteredEventType("kestrix.measure-options.columns-changed");
  return type;
}

CMeasureListPage::CMeasureListPage(MeasurementState& state, QWidget* parent)
    : QWidget(parent), state_(state), layout_(state.layout) {
  setWindowTitle(xlate_qstring("ids_measurelist"));
  auto* boxes = new QGridLayout;
  for (size_t i = 0; i < kStatisticBoxes.size(); ++i) {
    auto* box = new QCheckBox(QLatin1String(kStatisticBoxes[i].text), this);
    box->setObjectName(QLatin1String(kStatisticBoxes[i].control));
    box->setChecked(state.defaults.statistics[i] != 0);
    connect(box, &QCheckBox::toggled, this, &CMeasureListPage::Modified);
    // Two boxes to a row: the box with index 3 goes to row 1, column 1.
    boxes->addWidget(box, int(i / 2), int(i % 2));
    statistics_[i] = box;
  }
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("1136"));
  const auto button = [this](const char* control, const char* text) {
    auto* b = new QPushButton(QLatin1String(text), this);
    b->setObjectName(QLatin1String(control));
    return b;
  };
  up_ = button("1092", "Up");
  down_ = button("1101", "Down");
  QPushButton* reset = button("1131", "Default");
  QPushButton* export_button = button("1115", "Export...");
  QPushButton* import_button = button("1123", "Import...");
  QPushButton* objects = button("1111", "Custom Object...");
  QPushButton* columns = button("1095", "Custom Column...");
  QPushButton* rows = button("1636", "Custom Row...");
  QPushButton* calculations = button("1063", "Custom Caculation...");
  auto* side = new QVBoxLayout;
  for (QPushButton* b : {up_, down_, reset, export_button, import_button, objects, columns, rows, calculations}) side->addWidget(b);
  side->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(list_, 1);
  middle->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(boxes);
  layout->addLayout(middle, 1);
  xlate_dialog(this, "IDD_MEASURELIST");

  choose_export_path = [](QWidget* parent_widget) {
    QFileDialog dialog(parent_widget);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("jmt"));
    dialog.setNameFilter(FileFilter("Measure Table File"));
    dialog.selectFile(DefaultTableName());
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  choose_import_path = [](QWidget* parent_widget) {
    QFileDialog dialog(parent_widget);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("jmt"));
    dialog.setNameFilter(FileFilter("Measure Table Files"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  run_calculation_manager = [this](QWidget* parent_widget) {
    CLuamanDlg dlg(state_, parent_widget);
    return dlg.DoModal() == 1;
  };
  // The row and column dialogs get only a list and hand back the edited one, which leaves storing,
  // saving and cleaning up to the page. The calculation and type dialogs are given the state
  // itself.
  run_row_dialog = [](const CustomRowList& rows_copy, const StatisticOptions& options,
                      QWidget* parent_widget) -> std::optional<CustomRowList> {
    CRowtypeDlg dlg(rows_copy, options, parent_widget);
    if (dlg.DoModal() != 1) return std::nullopt;
    return dlg.Result();
  };
  run_type_dialog = [this](QWidget* parent_widget) {
    CMeatypeDlg dlg(state_, parent_widget);
    return dlg.DoModal() == 1;
  };
  run_column_dialog = [](const CustomColumnList& columns_copy, QWidget* parent_widget) -> std::optional<CustomColumnList> {
    CColtypeDlg dlg(columns_copy, parent_widget);
    if (dlg.DoModal() != 1) return std::nullopt;
    return dlg.Result();
  };
  connect(objects, &QPushButton::clicked, this, &CMeasureListPage::OnCustomObject);
  connect(columns, &QPushButton::clicked, this, &CMeasureListPage::OnCustomColumn);
  connect(calculations, &QPushButton::clicked, this, &CMeasureListPage::OnCustomCalculation);
  connect(rows, &QPushButton::clicked, this, &CMeasureListPage::OnCustomRow);
  connect(up_, &QPushButton::clicked, this, &CMeasureListPage::OnUp);
  connect(down_, &QPushButton::clicked, this, &CMeasureListPage::OnDown);
  connect(reset, &QPushButton::clicked, this, &CMeasureListPage::OnDefault);
  connect(export_button, &QPushButton::clicked, this, &CMeasureListPage::OnExport);
  connect(import_button, &QPushButton::clicked, this, &CMeasureListPage::OnImport);
  connect(list_, &QListWidget::currentRowChanged, this, &CMeasureListPage::UpdateButtons);
  connect(list_, &QListWidget::itemChanged, this, &CMeasureListPage::Modified);
  Fill(true, -1);
}

// Valid only while the list still shows the slots of layout_ in their present order. If it ran
// after a swap, the marks would land on the wrong columns.
void CMeasureListPage::TakeCheckMarks() {
  for (int row = 0; row < list_->count(); ++row)
    layout_.visible[size_t(row)] = list_->item(row)->checkState() == Qt::Checked ? 1 : 0;
}

void CMeasureListPage::Fill(bool replaced, int select) {
  if (!replaced) TakeCheckMarks();
  // Clearing the list and setting check states would otherwise emit itemChanged and
  // currentRowChanged, and a mere refill would count as a modification. As the signals are off,
  // UpdateButtons is called by hand at the end.
  const QSignalBlocker quiet(list_);
  list_->clear();
  const int count = layout_.ColumnCount();
  for (int slot = 0; slot < count; ++slot) {
    auto* item = new QListWidgetItem(layout_.titles[size_t(slot)], list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(layout_.visible[size_t(slot)] ? Qt::Checked : Qt::Unchecked);
  }
  // A select of -1 or 0 sets no current row.
  if (select > 0 && select < count) list_->setCurrentRow(select);
  UpdateButtons();
}

void CMeasureListPage::UpdateButtons() {
  // Slots 0 and 1 keep their places. Row 2 can only go down, since going up would displace slot 1;
  // in a list of five, row 4 can only go up. Without a current row the index is -1 and both
  // buttons are off.
  const int s = list_->currentRow();
  up_->setEnabled(s >= 3);
  down_->setEnabled(s >= 2 && s + 1 < list_->count());
}

void CMeasureListPage::Exchange(int slot) {
  // Taken before the swap, so that each mark travels with its column.
  TakeCheckMarks();
  const size_t a = size_t(slot), b = size_t(slot + 1);
  // All four arrays must move together, as a column is spread over them by slot index.
  std::swap(layout_.widths[a], layout_.widths[b]);
  std::swap(layout_.visible[a], layout_.visible[b]);
  std::swap(layout_.titles[a], layout_.titles[b]);
  std::swap(layout_.ids[a], layout_.ids[b]);
}

void CMeasureListPage::OnUp() {
  const int s = list_->currentRow();
  // Repeats the limit of the button, because the method is public and can be called without it.
  if (s < 3) return;
  Exchange(s - 1);
  // The selection follows the moved column: from row 4, slots 3 and 4 change places and row 3 is
  // selected, so repeated clicks keep moving the same column.
  Fill(true, s - 1);
  emit Modified();
}

void CMeasureListPage::OnDown() {
  const int s = list_->currentRow();
  if (s < 2 || s + 1 >= list_->count()) return;
  Exchange(s);
  Fill(true, s + 1);
  emit Modified();
}

void CMeasureListPage::OnDefault() {
  // The check marks in the list are not taken first, because visibility is set anew for every
  // slot; widths stay as they are.
  for (size_t i = 0; i < kLayoutSlots; ++i) {
    layout_.ids[i] = i < size_t(kBuiltInColumnCount) ? ColumnKey::BuiltIn(int32_t(i)) : ColumnKey{};
    // Slots 0 to 12 start checked, the later ones unchecked.
    layout_.visible[i] = i <= 12 ? 1 : 0;
    layout_.titles[i] = i < size_t(kBuiltInColumnCount) ? xlate_qstring(BuiltInColumnTitleKey(int(i))) : QString();
  }
  if (CustomColumnList& columns = state_.presets.CustomColumnList) {
    // Custom columns follow directly after the built-in ones in the order of the presets, all
    // checked. When the slots run out, the remaining columns get no place in the layout.
    size_t slot = kBuiltInColumnCount;
    for (CustomColumnType& c : *columns) {
      if (slot >= kLayoutSlots) break;
      layout_.ids[slot] = ColumnKey::Custom(c.guid);
      layout_.visible[slot] = 1;
      layout_.titles[slot] = c.name;
      c.shown = true;
      ++slot;
    }
  }
  Fill(true, -1);
  emit Modified();
}

bool CMeasureListPage::OnApply() {
  MeasureTypeDefaults& d = state_.defaults;
  bool options_changed = false;
  for (size_t i = 0; i < statistics_.size(); ++i) {
    const uint32_t on = statistics_[i]->isChecked() ? 1 : 0;
    // Only an option that differs is stored and written to the profile, so an untouched set of
    // boxes leads to no row rebuild.
    if (on == d.statistics[i]) continue;
    d.statistics[i] = on;
    options_changed = true;
    if (state_.store && state_.store_open) state_.store->WriteProfileInt(kMeasureSection, kStatisticOptionNames[i], int(on));
  }
  // The rows are brought in line once, after all options are stored, and not once for each changed
  // box.
  if (options_changed) {
    StatisticOptions options{};
    for (size_t i = 0; i < options.size(); ++i) options[i] = d.statistics[i] != 0;
    SyncStatisticRows(state_.presets.CustomRowList, options);
    if (state_.panes) {
      state_.panes->ResetMeasureRows();
      state_.panes->ShowSelectedObject();
    }
  }
  // Has to precede the comparison: a column that was only checked or unchecked is known to the
  // list alone until now, and the change would be missed.
  TakeCheckMarks();
  if (!(layout_ == state_.layout)) {
    state_.layout = layout_;
    if (state_.panes) {
      // The columns are created from the new layout before the rows are filled again.
      state_.panes->CreateColumns();
      state_.panes->ResetMeasureRows();
    }
  }
  return true;
}

void CMeasureListPage::OnCustomCalculation() {
  if (run_calculation_manager(this)) SendColumnsChanged();
}

void CMeasureListPage::SendColumnsChanged() {
  QWidget* sheet = window();
  // findChildren gives descendants only, so the sheet gets its own event. The list is gathered
  // before the first event, and widgets that a receiver creates are not visited.
  const QList<QWidget*> widgets = sheet->findChildren<QWidget*>();
  QEvent changed(SheetColumnsChangedEvent());
  QCoreApplication::sendEvent(sheet, &changed);
  for (QWidget* w : widgets) {
    // A fresh event for each widget, so that no accepted state is carried from one receiver to the
    // next.
    QEvent event(SheetColumnsChangedEvent());
    QCoreApplication::sendEvent(w, &event);
  }
}

void CMeasureListPage::OnCustomRow() {
  MeasurementPresets& p = state_.presets;
  CustomRowList custom;
  if (p.CustomRowList) {
    // The statistic rows are left out because the check boxes govern them; an absent list is
    // passed on as absent.
    custom.emplace();
    std::ranges::copy_if(*p.CustomRowList, std::back_inserter(*custom),
                         [](const CustomRowType& r) { return !IsStatisticRowGuid(r.guid); });
  }
  StatisticOptions options{};
  for (size_t i = 0; i < options.size(); ++i) options[i] = state_.defaults.statistics[i] != 0;
  const std::optional<CustomRowList> edited = run_row_dialog(custom, options, this);
  if (!edited) return;
  // The guids are compared in order, so an added, removed or moved record counts as a change.
  if (GuidsOf(*edited) == GuidsOf(p.CustomRowList)) return;
  p.CustomRowList = *edited;
  if (p.CustomRowList && p.CustomRowList->empty()) p.CustomRowList.reset();
  SaveCustomRowFile(p.CustomRowList, state_.files.PathOf(kCustomRowsFile.extension), &state_.file_report);
  // Runs after the new list is stored, since the guids to keep are read from it.
  DropCalculationsOutside(state_, &CustomCalculation::customRow, GuidsOf(p.CustomRowList));
  if (state_.panes) {
    state_.panes->ResetMeasureRows();
    state_.panes->ShowSelectedObject();
  }
}

void CMeasureListPage::OnCustomObject() {
  // The dialog has already stored the new types when it returns true; what follows removes what
  // still refers to deleted ones.
  if (!run_type_dialog(this)) return;
  const UserMeasureTypeList& types = state_.presets.UserMeasureTypeList;
  // Reads the list through a reference, so it sees the types as the dialog left them. An empty
  // guid never counts as existing.
  const auto exists = [&types](const std::string& guid) {
    return !guid.empty() && types &&
           std::ranges::any_of(*types, [&guid](const UserMeasureType& t) { return t.guid == guid; });
  };
  if (auto* services = dynamic_cast<LayerServices*>(state_.containers)) {
    // Measurements whose type was deleted are erased from every layer of every container; those
    // without a type key are kept.
    for (CLayerContainer* container : services->containers)
      for (const std::unique_ptr<CLayer>& layer : container->layers)
        std::erase_if(layer->combinations, [&exists](const CCombination& c) { return c.HasKey() && !exists(c.typeKey); });
    // A running type that is gone leaves the user-type tool for the select tool.
    if (services->mouseTools != nullptr && services->tools.currentTool == kMeasureObjectToolType) {
      CMeaobjTool* tool = services->mouseTools->MeasureObjectTool();
      if (tool == nullptr || !exists(tool->PresetKey())) services->mouseTools->SetCurrentToolType(1);
    }
  }
  if (state_.panes) {
    state_.panes->ResetMeasureRows();
    state_.panes->ShowSelectedObject();
  }
}

namespace {

// From the last slot down: a custom column slot takes its column's name again, or goes
// with its column, the later slots moving up one place.
void RebindCustomSlots(MeasureListLayout& layout, const CustomColumnList& columns) {
  // Going downwards matters, because a removal pulls the later slots up by one. If the columns in
  // slots 5 and 6 are both gone, 6 is removed first and then 5. Going upwards, removing 5 would
  // move the other into 5 while the loop went on to 6, and it would be missed. Slot 0 is not
  // examined.
  for (size_t slot = kLayoutSlots - 1; slot >= 1; --slot) {
    if (!layout.ids[slot].IsCustom()) continue;
    // Stays null for an absent list too, so that every custom slot from 1 up is removed.
    const CustomColumnType* column = nullptr;
    if (columns)
      for (const CustomColumnType& c : *columns)
        if (c.guid == layout.ids[slot].custom) column = &c;
    if (column != nullptr) {
      layout.titles[slot] = column->name;
      continue;
    }
    for (size_t i = slot; i + 1 < kLayoutSlots; ++i) {
      layout.widths[i] = layout.widths[i + 1];
      layout.visible[i] = layout.visible[i + 1];
      layout.titles[i] = layout.titles[i + 1];
      layout.ids[i] = layout.ids[i + 1];
    }
    // After the shift the last slot still holds a second copy of its column, so it is emptied.
    const size_t last = kLayoutSlots - 1;
    layout.widths[last] = 0;
    layout.visible[last] = 0;
    layout.titles[last].clear();
    layout.ids[last] = {};
  }
}

}  // namespace

void CMeasureListPage::OnCustomColumn() {
  MeasurementPresets& p = state_.presets;
  std::optional<CustomColumnList> edited = run_column_dialog(p.CustomColumnList, this);
  if (!edited || GuidsOf(*edited) == GuidsOf(p.CustomColumnList)) return;
  // The marks go into layout_ while its slots still match the rows of the list; the rebinding
  // below may shift them.
  TakeCheckMarks();
  // The widths have to be saved while the panes still show the old columns, before slots move and
  // CreateColumns replaces them.
  if (state_.panes) state_.panes->SaveColumnWidths();
  p.CustomColumnList = std::move(*edited);
  if (p.CustomColumnList && p.CustomColumnList->empty()) p.CustomColumnList.reset();
  SaveCustomColumnFile(p.CustomColumnList, state_.files.PathOf(kCustomColumnsFile.extension), &state_.file_report);
  DropCalculationsOutside(state_, &CustomCalculation::customColumn, GuidsOf(p.CustomColumnList));
  // Both layouts are rebound: the panes are rebuilt below without waiting for apply, and a stale
  // working copy would bring removed columns back at the next OnApply.
  RebindCustomSlots(state_.layout, p.CustomColumnList);
  RebindCustomSlots(layout_, p.CustomColumnList);
  // New columns get a slot in the working copy only. The two layouts then differ, and OnApply
  // passes the addition on to the state.
  if (p.CustomColumnList) {
    for (const CustomColumnType& c : *p.CustomColumnList) {
      const ColumnKey key = ColumnKey::Custom(c.guid);
      // A column that already has a slot keeps its place, width and mark.
      if (std::ranges::find(layout_.ids, key) != layout_.ids.end()) continue;
      for (size_t slot = 1; slot < kLayoutSlots; ++slot) {
        // The first free slot from 1 on is taken. If there is none, the column stays in the
        // presets but gets no place in the layout.
        if (!layout_.ids[slot].IsZero()) continue;
        layout_.ids[slot] = key;
        layout_.titles[slot] = c.name;
        layout_.visible[slot] = 1;
        layout_.widths[slot] = uint32_t(ScaleX(96));
        break;
      }
    }
  }
  BindCalculationLabels(p);
  // Sent when the presets are complete, since the receiving pages build their rows from them.
  SendColumnsChanged();
  // Must be true: the list still shows the old rows, and taking their marks now would write them
  // to slots that may have shifted.
  Fill(true, -1);
  if (state_.panes) {
    state_.panes->CreateColumns();
    state_.panes->ResetMeasureRows();
  }
}

void CMeasureListPage::OnExport() {
  const QString path = choose_export_path(this);
  if (path.isEmpty()) return;
  // The working layout is exported, so moves and check marks that are not applied yet are in the
  // file.
  TakeCheckMarks();
  const MeasureTableResult result = ExportMeasureTable(state_, layout_, path);
  if (!result.ok) ShowMessageBox(this, xlate_qformat("ids_mtablewritefail", path, result.reason), MessageIcon::Error);
}

void CMeasureListPage::OnImport() {
  const QString path = choose_import_path(this);
  if (path.isEmpty()) return;
  // The import goes straight into the state, not into the working copy. On failure the page
  // returns with its own layout and list untouched.
  const MeasureTableResult result = ImportMeasureTable(state_, path);
  if (!result.ok) {
    ShowMessageBox(this, xlate_qformat("ids_mtablereadfail", path, result.reason), MessageIcon::Error);
    return;
  }
  // A reason on a successful result is only a warning, and the import goes on.
  if (!result.reason.isEmpty()) ShowMessageBox(this, result.reason, MessageIcon::Warning);
  // Without this copy the next OnApply would find a difference and put the old working layout back
  // over the imported one. Column moves that were not applied are dropped here.
  layout_ = state_.layout;
  Fill(true, -1);
}

}  // namespace kestrix
