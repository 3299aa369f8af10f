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

QString DefaultTableName() {
  const QString product = QCoreApplication::applicationName();
  return (product.isEmpty() ? QStringLiteral("Kestrix") : product) + QStringLiteral(".jmt");
}

}  // namespace

QEvent::Type SheetColumnsChangedEvent() {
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
  QPushButton* rows = button("1636", "Custom Row...");
  QPushButton* calculations = button("1063", "Custom Caculation...");
  auto* side = new QVBoxLayout;
  for (QPushButton* b : {up_, down_, reset, export_button, import_button, rows, calculations}) side->addWidget(b);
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
  run_row_dialog = [](const CustomRowList& rows_copy, const StatisticOptions& options,
                      QWidget* parent_widget) -> std::optional<CustomRowList> {
    CRowtypeDlg dlg(rows_copy, options, parent_widget);
    if (dlg.DoModal() != 1) return std::nullopt;
    return dlg.Result();
  };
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

void CMeasureListPage::TakeCheckMarks() {
  for (int row = 0; row < list_->count(); ++row)
    layout_.visible[size_t(row)] = list_->item(row)->checkState() == Qt::Checked ? 1 : 0;
}

void CMeasureListPage::Fill(bool replaced, int select) {
  if (!replaced) TakeCheckMarks();
  const QSignalBlocker quiet(list_);
  list_->clear();
  const int count = layout_.ColumnCount();
  for (int slot = 0; slot < count; ++slot) {
    auto* item = new QListWidgetItem(layout_.titles[size_t(slot)], list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(layout_.visible[size_t(slot)] ? Qt::Checked : Qt::Unchecked);
  }
  if (select > 0 && select < count) list_->setCurrentRow(select);
  UpdateButtons();
}

void CMeasureListPage::UpdateButtons() {
  const int s = list_->currentRow();
  up_->setEnabled(s >= 3);
  down_->setEnabled(s >= 2 && s + 1 < list_->count());
}

void CMeasureListPage::Exchange(int slot) {
  TakeCheckMarks();
  const size_t a = size_t(slot), b = size_t(slot + 1);
  std::swap(layout_.widths[a], layout_.widths[b]);
  std::swap(layout_.visible[a], layout_.visible[b]);
  std::swap(layout_.titles[a], layout_.titles[b]);
  std::swap(layout_.ids[a], layout_.ids[b]);
}

void CMeasureListPage::OnUp() {
  const int s = list_->currentRow();
  if (s < 3) return;
  Exchange(s - 1);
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
  for (size_t i = 0; i < kLayoutSlots; ++i) {
    layout_.ids[i] = i < size_t(kBuiltInColumnCount) ? ColumnKey::BuiltIn(int32_t(i)) : ColumnKey{};
    layout_.visible[i] = i <= 12 ? 1 : 0;
    layout_.titles[i] = i < size_t(kBuiltInColumnCount) ? xlate_qstring(BuiltInColumnTitleKey(int(i))) : QString();
  }
  if (CustomColumnList& columns = state_.presets.CustomColumnList) {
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
    if (on == d.statistics[i]) continue;
    d.statistics[i] = on;
    options_changed = true;
    if (state_.store && state_.store_open) state_.store->WriteProfileInt(kMeasureSection, kStatisticOptionNames[i], int(on));
  }
  if (options_changed) {
    StatisticOptions options{};
    for (size_t i = 0; i < options.size(); ++i) options[i] = d.statistics[i] != 0;
    SyncStatisticRows(state_.presets.CustomRowList, options);
    if (state_.panes) {
      state_.panes->ResetMeasureRows();
      state_.panes->ShowSelectedObject();
    }
  }
  TakeCheckMarks();
  if (!(layout_ == state_.layout)) {
    state_.layout = layout_;
    if (state_.panes) {
      state_.panes->CreateColumns();
      state_.panes->ResetMeasureRows();
    }
  }
  return true;
}

void CMeasureListPage::OnCustomCalculation() {
  if (!run_calculation_manager(this)) return;
  QWidget* sheet = window();
  const QList<QWidget*> widgets = sheet->findChildren<QWidget*>();
  QEvent changed(SheetColumnsChangedEvent());
  QCoreApplication::sendEvent(sheet, &changed);
  for (QWidget* w : widgets) {
    QEvent event(SheetColumnsChangedEvent());
    QCoreApplication::sendEvent(w, &event);
  }
}

void CMeasureListPage::OnCustomRow() {
  MeasurementPresets& p = state_.presets;
  CustomRowList custom;
  if (p.CustomRowList) {
    custom.emplace();
    std::ranges::copy_if(*p.CustomRowList, std::back_inserter(*custom),
                         [](const CustomRowType& r) { return !IsStatisticRowGuid(r.guid); });
  }
  StatisticOptions options{};
  for (size_t i = 0; i < options.size(); ++i) options[i] = state_.defaults.statistics[i] != 0;
  const std::optional<CustomRowList> edited = run_row_dialog(custom, options, this);
  if (!edited) return;
  const auto guids = [](const CustomRowList& list) {
    std::vector<std::string> out;
    if (list) std::ranges::transform(*list, std::back_inserter(out), &CustomRowType::guid);
    return out;
  };
  if (guids(*edited) == guids(p.CustomRowList)) return;
  p.CustomRowList = *edited;
  if (p.CustomRowList && p.CustomRowList->empty()) p.CustomRowList.reset();
  SaveCustomRowFile(p.CustomRowList, state_.files.PathOf(kCustomRowsFile.extension), &state_.file_report);
  // A calculation of a row that has gone goes with it.
  const std::vector<std::string> kept = guids(p.CustomRowList);
  if (p.CustomCalculationList) {
    std::erase_if(*p.CustomCalculationList, [&kept](const CustomCalculation& c) {
      return !c.customRow.empty() && std::ranges::find(kept, c.customRow) == kept.end();
    });
    if (p.CustomCalculationList->empty()) p.CustomCalculationList.reset();
  }
  SaveLuaScriptFile(p.CustomCalculationList, state_.files.PathOf(kCalculationsFile.extension), &state_.file_report);
  if (state_.panes) {
    state_.panes->ResetMeasureRows();
    state_.panes->ShowSelectedObject();
  }
}

void CMeasureListPage::OnExport() {
  const QString path = choose_export_path(this);
  if (path.isEmpty()) return;
  TakeCheckMarks();
  const MeasureTableResult result = ExportMeasureTable(state_, layout_, path);
  if (!result.ok) ShowMessageBox(this, xlate_qformat("ids_mtablewritefail", path, result.reason), MessageIcon::Error);
}

void CMeasureListPage::OnImport() {
  const QString path = choose_import_path(this);
  if (path.isEmpty()) return;
  const MeasureTableResult result = ImportMeasureTable(state_, path);
  if (!result.ok) {
    ShowMessageBox(this, xlate_qformat("ids_mtablereadfail", path, result.reason), MessageIcon::Error);
    return;
  }
  if (!result.reason.isEmpty()) ShowMessageBox(this, result.reason, MessageIcon::Warning);
  layout_ = state_.layout;
  Fill(true, -1);
}

}  // namespace kestrix
