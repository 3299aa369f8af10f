/*
 * Two option pages edit the length and angle units of one MeasurementState. The length page
 * changes a private table and current index, which its list model reads by reference, so every
 * edit of them is followed by Refill or RedrawRow. The angle page keeps its pending values in its
 * widgets. Live state changes only in each page's OnApply, which compares first and stays silent
 * when nothing differs. Row numbers double as table indexes, so the entries in use must form one
 * unbroken run from index 0.
 */
#include "unit_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "add_unit_dialog.h"
#include "general_page.h"
#include "message_box_sink.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr int kCurrentColumn = 1;
constexpr int kColumnWidths[] = {120, 70, 56, 70, 80};

bool SameEntry(const UnitEntry& a, const UnitEntry& b) {
  // NaN never equals itself, so two NaN ratios are matched through x != x. Without that, a table
  // holding one would differ from its own copy and each apply would raise a change.
  return a.kind == b.kind && a.inUse == b.inUse && (a.ratio == b.ratio || (a.ratio != a.ratio && b.ratio != b.ratio)) &&
         a.name == b.name && a.abbreviation == b.abbreviation && a.key == b.key;
}

// Free entries are compared too, so leftover text or a ratio in an unused entry counts as a
// difference.
bool SameTable(const UnitTable& a, const UnitTable& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameEntry(a[i], b[i])) return false;
  }
  return true;
}

// Draws the current-unit column as the style's check box, ticked on the current row.
class CurrentUnitDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != kCurrentColumn) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // With the text and the check feature removed, the style paints only the item's background and
    // selection, and the centred box goes on top.
    base.text.clear();
    base.features &= ~QStyleOptionViewItem::HasCheckIndicator;  // drawn below, centred
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);
    QStyleOptionButton box;
    box.state = QStyle::State_Enabled | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                                               : QStyle::State_Off);
    // The box has no selected look of its own, so the focus state marks it on a selected row.
    if (option.state & QStyle::State_Selected) box.state |= QStyle::State_HasFocus;
    // Only the size of this rectangle is used; the position comes from centring it in the cell.
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
    box.rect = QRect(QPoint(0, 0), indicator.size());
    box.rect.moveCenter(option.rect.center());
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
  }
};

}  // namespace

// Both arguments are kept as references, so they must outlive any read by the model, and the
// page's edits show without being passed on.
UnitListModel::UnitListModel(const UnitTable& table, const int& current, QObject* parent)
    : QAbstractTableModel(parent), table_(table), current_(current) {}

int UnitListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Counting stops at the first free entry. With 0 to 9 and 11 in use the result is 10, and entry
  // 11 would not be listed.
  int n = 0;
  while (n < kUnitCount && table_[size_t(n)].inUse) ++n;
  return n;
}

int UnitListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant UnitListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= kUnitCount) return {};
  const UnitEntry& e = table_[size_t(index.row())];
  if (role == Qt::TextAlignmentRole)
    return int((index.column() == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
  if (role == Qt::CheckStateRole && index.column() == kCurrentColumn)
    return index.row() == current_ ? Qt::Checked : Qt::Unchecked;
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case 0: return e.name;
    case 2: return e.abbreviation;
    case 3: return xlate_qstring(e.kind != 0 ? "ids_sysunit" : "ids_userunit");
    // Zero, negative and NaN ratios all fail this test and show the not-available text. Otherwise
    // %g keeps six significant digits: 1000 gives "1000", 1234567 gives "1.23457e+06".
    case 4: return e.ratio > 0 ? QString::asprintf("%g", e.ratio) : xlate_qstring("ids_na");
    default: return {};
  }
}

QVariant UnitListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static constexpr const char* kKeys[] = {"ids_lunit0", "ids_current", "ids_lunit2", "ids_type", "ids_lunit4"};
  return section >= 0 && section < 5 ? xlate_qstring(kKeys[section]) : QVariant();
}

// The page edits the table before calling this, so the reset has nothing to do in between. A reset
// drops the view's selection without a selectionChanged signal, which is why callers run
// UpdateDelete themselves.
void UnitListModel::Refill() {
  beginResetModel();
  endResetModel();
}

void UnitListModel::RedrawRow(int row) { emit dataChanged(index(row, 0), index(row, 4)); }

// The table and current index are copied here, so later changes to the live state do not reach an
// open page.
CUnitPage::CUnitPage(MeasurementState& state, QWidget* parent)
    : QWidget(parent), state_(state), table_(state.units.table), current_(state.units.CurrentUnit) {
  setWindowTitle(xlate_qstring("ids_lengthunit"));
  model_ = new UnitListModel(table_, current_, this);
  list_ = new QTableView(this);
  list_->setObjectName(QStringLiteral("1136"));
  list_->setModel(model_);
  list_->setItemDelegate(new CurrentUnitDelegate(list_));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Logical pixels: Qt scales them for the screen already.
  for (int c = 0; c < 5; ++c) list_->setColumnWidth(c, kColumnWidths[c]);
  auto* add = new QPushButton(QStringLiteral("Add..."), this);
  add->setObjectName(QStringLiteral("1092"));
  delete_ = new QPushButton(QStringLiteral("Delete"), this);
  delete_->setObjectName(QStringLiteral("1101"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(add);
  buttons->addWidget(delete_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  xlate_dialog(this, "IDD_UNIT");
  delete_->setEnabled(false);

  // Only a result of 1 counts as acceptance; any other yields no unit. The decimal separator is
  // read when the dialog opens, not when the page is made.
  run_add_dialog = [this](const UnitTable& table, QWidget* parent_widget) -> std::optional<AddedUnit> {
    CAddunitDlg dlg(table, state_.decimal_separator, parent_widget);
    if (dlg.DoModal() != 1) return std::nullopt;
    return AddedUnit{dlg.name, dlg.symbol, dlg.ratio};
  };
  connect(add, &QPushButton::clicked, this, &CUnitPage::OnAdd);
  connect(delete_, &QPushButton::clicked, this, &CUnitPage::OnDelete);
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CUnitPage::UpdateDelete);
  connect(list_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.column() == kCurrentColumn) OnCurrentClicked(index.row());
  });
}

// Gives -1 when nothing is selected. Single selection means there is at most one row to take.
int CUnitPage::SelectedRow() const {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

// The range test comes first because -1 from SelectedRow would become a huge index once cast to
// size_t. Only entries of kind 0, the user units, pass.
bool CUnitPage::IsDeletable(int row) const {
  return row >= 0 && row < kUnitCount && table_[size_t(row)].inUse && table_[size_t(row)].kind == 0;
}

void CUnitPage::UpdateDelete() { delete_->setEnabled(IsDeletable(SelectedRow())); }

void CUnitPage::OnCurrentClicked(int row) {
  if (row < 0 || row >= kUnitCount || !table_[size_t(row)].inUse || row == current_) return;
  const int old = current_;
  // The new index is stored before the redraws, since the model compares each row with it: the old
  // row loses its tick and the new one gains it.
  current_ = row;
  model_->RedrawRow(old);
  model_->RedrawRow(row);
  emit Modified();
}

void CUnitPage::OnAdd() {
  const std::optional<AddedUnit> added = run_add_dialog(table_, this);
  if (!added) return;
  // The search follows the dialog, so a full table is reported only after the user has accepted a
  // unit. The first free entry lies right behind the used run, which keeps the run unbroken.
  const auto free = std::ranges::find_if(table_, [](const UnitEntry& e) { return !e.inUse; });
  if (free == table_.end()) {
    ShowMessageBox(this, xlate_qstring("ids_toomanyunit"), MessageIcon::Information);
    return;
  }
  *free = UnitEntry{.kind = 0,
                    .inUse = 1,
                    .ratio = added->ratio,
                    .name = added->name.left(kUnitNameMax),
                    .abbreviation = added->symbol.left(kUnitSymbolMax),
                    .key = added->symbol.left(kUnitSymbolMax)};
  model_->Refill();
  UpdateDelete();
  emit Modified();
}

void CUnitPage::OnDelete() {
  const int row = SelectedRow();
  if (!IsDeletable(row)) return;
  delete_->setEnabled(false);
  // The current index follows its entry through the shift below: with 14 current, deleting 10
  // makes it 13. Deleting the current unit itself falls back to entry 0, and a lower current index
  // stays.
  if (current_ == row) current_ = 0;
  else if (current_ > row) --current_;
  // Closes the gap by moving each later entry down one place. For the last row the range is empty
  // and only the next statement takes effect.
  std::copy(table_.begin() + row + 1, table_.end(), table_.begin() + row);
  // The shift leaves the last entry twice; clearing the flag frees the second copy.
  table_.back().inUse = 0;
  model_->Refill();
  UpdateDelete();
  emit Modified();
}

bool CUnitPage::OnApply() {
  if (current_ == state_.units.CurrentUnit && SameTable(table_, state_.units.table)) return true;
  // Table and index are both stored before the refresh, so whatever it triggers reads a matching
  // pair. A second apply then finds no difference.
  state_.units.table = table_;
  state_.units.CurrentUnit = current_;
  RefreshValueTexts(state_, kUnitsChangedEvent);
  return true;
}

QString AngleUnitItemText(int unit) {
  static constexpr const char* kNames[] = {"ids_angle0", "ids_angle1", "ids_angle2"};
  static constexpr const char* kSymbols[] = {"ids_anglesym0", "ids_anglesym1", "ids_anglesym2"};
  // An index outside 0 to 2 gives an empty text instead of reading past the tables.
  if (unit < 0 || unit > 2) return {};
  const QString name = xlate_qstring(kNames[unit]);
  const QString symbol = xlate_qstring(kSymbols[unit]);
  return name == symbol ? name : QStringLiteral("%1 (%2)").arg(name, symbol);
}

CAunitPage::CAunitPage(MeasurementState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setWindowTitle(xlate_qstring("ids_angleunit"));
  units_ = new QComboBox(this);
  units_->setObjectName(QStringLiteral("1143"));
  show_all_ = new QCheckBox(QStringLiteral("Show all the angle units in the measurement sidebar."), this);
  show_all_->setObjectName(QStringLiteral("1059"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(units_);
  layout->addWidget(show_all_);
  layout->addStretch();
  xlate_dialog(this, "IDD_AUNIT");
  for (int k = 0; k < 3; ++k) units_->addItem(AngleUnitItemText(k));
  // A stored unit outside the range shows as the nearest item, so 7 selects item 2 and the next
  // apply stores 2. Setting it before the connections below keeps Modified from firing during
  // setup.
  units_->setCurrentIndex(std::clamp(state.units.AngleUnit, 0, 2));
  show_all_->setChecked(state.defaults.ShowAllAngle != 0);
  connect(units_, &QComboBox::currentIndexChanged, this, &CAunitPage::Modified);
  connect(show_all_, &QCheckBox::clicked, this, &CAunitPage::Modified);
}

bool CAunitPage::OnApply() {
  const int unit = units_->currentIndex();
  // A combo box without a current item reports -1; refusing here keeps that out of the live state.
  if (unit < 0) return false;
  if (unit != state_.units.AngleUnit) {
    state_.units.AngleUnit = unit;
    RefreshValueTexts(state_, kAngleUnitChangedEvent);
  }
  const uint32_t show_all = show_all_->isChecked() ? 1 : 0;
  if (show_all != state_.defaults.ShowAllAngle) {
    state_.defaults.ShowAllAngle = show_all;
    // The new flag is already stored at this point; suspension or astronomy mode holds back only
    // the pane refresh and the event.
    if (!state_.PaneSuspended && !state_.astronomy) {
      if (state_.panes && state_.panes->PropertyPaneVisible()) state_.panes->ShowSelection();
      state_.Raise(kShowAllAngleChangedEvent);
    }
  }
  return true;
}

}  // namespace kestrix
