/*
 * Shows the current layer as a table whose cell texts are computed on demand. The model holds just
 * the columns and a row count; CellText asks the layer which object, combination or statistic a
 * row stands for and formats it by the column's key. The view copies the shown positions of the
 * shared layout table into the model, writes widths back to that table, and turns measurement
 * events into a redraw, a recount or a full reset. Display columns and table positions are
 * different numbers once a position is hidden, so code that touches the table goes through
 * Column::position. Menu commands, keys and clicks end in changes to the layout, the clipboard,
 * the layer's objects or the selection.
 */
#include "measure_list.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

#include "column_preset_commands.h"
#include "combination.h"
#include "layer.h"
#include "layer_container.h"
#include "layer_panes.h"
#include "measurement_module.h"
#include "message_box_sink.h"
#include "mobj.h"
#include "object_rows.h"
#include "row_model.h"
#include "script_columns.h"
#include "statistic_rows.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr int kNameColumn = 1;

// Built-in columns shown only for some kinds of object (or only with a statistics
// image); elsewhere a script may fill them.
bool ColumnAppliesTo(const Mobj& object, int32_t column) {
  const int kind = object.GetKind();
  switch (column) {
    case 17: return kind == 21 || kind == 22;
    case 18: return kind == 20;
    case 19: return kind == 23;
    case 24: return object.Container() != nullptr && object.Container()->statsImage != nullptr;
    case 25: return kind == 29 || kind == 30;
    default: return true;
  }
}

// Tries the built-in formatter first and falls back to a script. A key that is custom, or whose
// number lies outside the built-in range, goes to the script directly.
QString ObjectCell(Mobj& object, const ColumnKey& key, int row) {
  QString cell;
  if (key.IsCustom() || key.builtin >= kBuiltInColumnCount || key.builtin < 0) {
    FormatScriptColumn(object, key, cell, true);
    return cell;
  }
  if (ColumnAppliesTo(object, key.builtin) && FormatBuiltInCell(object, key.builtin, row, cell)) return cell;
  // The built-in attempt may have left text behind, which must not mix with the script's result.
  // The name column gets no script, so it stays empty here.
  cell.clear();
  if (key.builtin != kNameColumn) FormatScriptColumn(object, key, cell, true);
  return cell;
}

int StatisticRowCount(const LayerServices& services) {
  const CustomRowList& rows = services.state != nullptr ? services.state->presets.CustomRowList : CustomRowList{};
  return rows ? int(rows->size()) : 0;
}

}  // namespace

// ---- Model.

MeasureListModel::MeasureListModel(LayerServices& services, QObject* parent)
    : QAbstractTableModel(parent), services_(services) {}

// Replaces all columns inside a model reset, which also drops the view's selection. The row count
// is kept, so callers that need other rows set them separately.
void MeasureListModel::SetColumns(std::vector<Column> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  endResetModel();
}

// Without `reset` just the difference at the end is announced, so the selection and current index
// survive for the rows that stay. Going from 2 to 5 inserts rows 2 to 4, and going from 5 to 2
// removes the same rows. An equal count sends no signal, so changed texts need RedrawRows as well.
// `rows_` must change between the begin and end calls, as Qt requires.
void MeasureListModel::SetRowCount(int count, bool reset) {
  count = std::max(count, 0);
  if (reset) {
    beginResetModel();
    rows_ = count;
    endResetModel();
  } else if (count > rows_) {
    beginInsertRows({}, rows_, count - 1);
    rows_ = count;
    endInsertRows();
  } else if (count < rows_) {
    beginRemoveRows({}, count, rows_ - 1);
    rows_ = count;
    endRemoveRows();
  }
}

void MeasureListModel::RedrawRows(int first, int last) {
  // The range is cut to the existing rows and may end up empty. Callers rely on this: with no
  // statistic rows, the range from the layer's row count to the last row is reversed and nothing
  // is sent.
  first = std::max(first, 0);
  last = std::min(last, rows_ - 1);
  if (first > last || columns_.empty()) return;
  emit dataChanged(index(first, 0), index(last, int(columns_.size()) - 1), {Qt::DisplayRole});
}

CLayer* MeasureListModel::CurrentLayer() const {
  return services_.active != nullptr ? services_.active->currentLayer : nullptr;
}

// A layer without object or combination rows gets no statistic rows either, so its sheet is empty.
int MeasureListModel::RequiredRowCount() const {
  CLayer* layer = CurrentLayer();
  if (layer == nullptr) return 0;
  const int rows = layer->GetRowCount();
  return rows > 0 ? rows + StatisticRowCount(services_) : 0;
}

// Resolves a row in a fixed order: object, then combination, then statistic. GetRowObject returns
// the object, or fills `combination` for a combination row; when it does neither, the row is taken
// as a statistic counted from the end. Out of range requests and a missing layer give an empty
// text.
QString MeasureListModel::CellText(int row, int column) const {
  CLayer* layer = CurrentLayer();
  if (layer == nullptr || column < 0 || size_t(column) >= columns_.size() || row < 0 || row >= rows_) return {};
  const ColumnKey& key = columns_[size_t(column)].key;
  // The zero key is the row number, counted from 1. It is handled before the row is resolved, so
  // statistic rows are numbered too.
  if (key.IsZero()) return QString::number(row + 1);
  CCombination combination;
  if (Mobj* object = GetRowObject(*layer, row, &combination)) return ObjectCell(*object, key, row);
  if (!combination.members.empty()) {
    QString cell;
    if (key == ColumnKey::BuiltIn(kNameColumn)) {
      combination.GetName(cell);
      return cell;
    }
    // The copy's cache is thrown away: evaluate on the layer's own combination.
    for (CCombination& c : layer->combinations) {
      if (c.SameAs(combination)) {
        FormatScriptColumn(c, key, cell, true);
        break;
      }
    }
    return cell;
  }
  const CustomRowList& statistics = services_.state->presets.CustomRowList;
  const int count = statistics ? int(statistics->size()) : 0;
  // Counting from the end needs no knowledge of the number of object rows. With 11 rows and 6
  // statistics, row 5 has fromEnd 6 and takes entry 0, and row 10 has fromEnd 1 and takes entry 5.
  const int fromEnd = rows_ - row;  // 1 for the last row
  // The row count can lag behind the layer until the next event, so a row may be neither an object
  // nor a statistic; it stays blank.
  if (fromEnd < 1 || fromEnd > count) return {};
  const CustomRowType& statistic = (*statistics)[size_t(count - fromEnd)];
  if (key == ColumnKey::BuiltIn(kNameColumn)) return statistic.name;
  return StatisticCell(*layer, statistic, key, true, false);
}

// A flat table must report no children, so a valid parent gives 0 here and in columnCount.
int MeasureListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int MeasureListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QVariant MeasureListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return CellText(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) {
    // The alignment follows the table position and not the display column: if position 0 is
    // hidden, the first visible column is centred.
    const bool first = columns_[size_t(index.column())].position == 0;
    return QVariant::fromValue(Qt::AlignVCenter | (first ? Qt::AlignLeft : Qt::AlignHCenter));
  }
  return {};
}

QVariant MeasureListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= columns_.size()) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  const Column& c = columns_[size_t(section)];
  // Titles are stored by table position, so the display section has to be translated first.
  if (role == Qt::DisplayRole) return services_.state->layout.titles[size_t(c.position)];
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::AlignVCenter | (c.position == 0 ? Qt::AlignLeft : Qt::AlignHCenter));
  }
  return {};
}

// ---- View.

CMeasureList::CMeasureList(LayerServices& services, QWidget* parent)
    : QTableView(parent), services_(services), model_(services) {
  setModel(&model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  verticalHeader()->hide();
  horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  // The user cannot drag a column narrower than the least width CreateColumns would restore.
  horizontalHeader()->setMinimumSectionSize(kMinColumnWidth);
  connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, &CMeasureList::OnHeaderContextMenu);
  // The clicked index is ignored; OnClick reads the selection, which can span several rows.
  connect(this, &QTableView::clicked, this, [this] { OnClick(); });
  // A default that the owner can replace, since the header menu calls presets through this hook.
  applyPreset = [this](int index) { ApplyPresetAt(index); };
}

// Validation comes before any change, so a refused preset leaves the layout, columns and rows as
// they were. An accepted one empties the rows, builds the columns from the new layout, and then
// counts the rows again.
bool CMeasureList::ApplyPresetAt(int index) {
  if (services_.state == nullptr) return false;
  MeasurementState& s = *services_.state;
  const ColumnPresetList& list = s.presets.ColumnPresetList;
  if (!list || index < 0 || size_t(index) >= list->size()) return false;
  // Checked and applied as a copy, so the entry in the stored list is not touched.
  ColumnPreset copy = (*list)[size_t(index)];
  if (!ValidateColumnPreset(copy, s.presets.CustomColumnList, 96)) {
    ShowMessageBox(this, xlate_qstring("ids_inputv"), MessageIcon::Warning);
    return false;
  }
  ApplyColumnPreset(copy, s.layout, s.presets.CustomColumnList);
  model_.SetRowCount(0, true);
  CreateColumns();
  ResetRows();
  return true;
}

// The widths go into the shared state, which must therefore outlive the list.
CMeasureList::~CMeasureList() { SaveColumnWidths(); }

// Rebuilds the display columns in table order, leaving out hidden positions and, beyond position
// 0, slots with a zero key. The widths can be set only after SetColumns, when the header has its
// sections. Column widths changed by the user are lost here unless SaveColumnWidths ran before.
bool CMeasureList::CreateColumns() {
  if (services_.state == nullptr) return false;
  const MeasureListLayout& table = services_.state->layout;
  std::vector<MeasureListModel::Column> columns;
  for (size_t p = 0; p < kLayoutSlots; ++p) {
    if (table.visible[p] != 0 && (p == 0 || !table.ids[p].IsZero())) columns.push_back({int(p), table.ids[p]});
  }
  model_.SetColumns(columns);
  for (size_t i = 0; i < columns.size(); ++i) {
    // The upper limit is applied while the value is still unsigned, so that a huge stored width
    // cannot turn negative as an int. A stored 900 becomes 512 and a stored 10 becomes 16.
    const int stored = int(std::min<uint32_t>(table.widths[size_t(columns[i].position)], kMaxColumnWidth));
    setColumnWidth(int(i), stored < kMinColumnWidth ? kMinColumnWidth : stored);
  }
  return true;
}

void CMeasureList::ResetRows() { model_.SetRowCount(model_.RequiredRowCount(), true); }

// Used when objects come or go: the count is adjusted at the end, which keeps the selection, and
// then all rows are redrawn because a change in the middle shifts the texts below it.
void CMeasureList::SyncRowCount() {
  if (model_.CurrentLayer() == nullptr) return;
  model_.SetRowCount(model_.RequiredRowCount(), false);
  RedrawAllRows();
}

void CMeasureList::RedrawAllRows() { model_.RedrawRows(0, model_.rowCount() - 1); }

// Scrolls to the first selected object and makes its row current. If nothing is selected, or the
// object has no row in the model yet, both the hot row and the current index are cleared.
void CMeasureList::ShowSelectedObject() {
  CLayer* layer = model_.CurrentLayer();
  hotRow_ = -1;
  if (layer != nullptr && !services_.active->selection.selected.empty()) {
    hotRow_ = layer->GetObjectRow(layer->IndexOf(services_.active->selection.selected.front()));
  }
  if (hotRow_ >= 0 && hotRow_ < model_.rowCount() && model_.columnCount() > 0) {
    const QModelIndex at = model_.index(hotRow_, 0);
    scrollTo(at);
    // NoUpdate moves the current index alone; the rows the user has selected stay selected.
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
  } else {
    hotRow_ = -1;
    selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
  }
}

void CMeasureList::SaveColumnWidths() {
  if (services_.state == nullptr) return;
  MeasureListLayout& table = services_.state->layout;
  const auto& columns = model_.Columns();
  for (size_t i = 0; i < columns.size(); ++i) {
    // The key comparison matters when the table was rearranged after the columns were made: a
    // width must not land on a different column that now holds the position.
    const int p = columns[i].position;
    // Only a column still where the table has it keeps its width.
    if (table.ids[size_t(p)] == columns[i].key) table.widths[size_t(p)] = uint32_t(columnWidth(int(i)));
  }
}

// Events in the first switch act for any container and return false. The others act for the active
// container alone, and then the result is true, even for an event that needs no work.
bool CMeasureList::OnMeasurementEvent(CLayerContainer& container, int event, const void* data) {
  switch (event) {
    case 16: case 17: case 18: case 19: case 20: case 22: RedrawAllRows(); return false;
    case 0: case 2: case 8: case 28: case 30: ResetRows(); return false;
    default: break;
  }
  if (&container != services_.active) return false;
  // While a preset combination is being assembled, events 10, 12 and 25 leave the sheet alone.
  const bool assembling = assemblingPreset && assemblingPreset();
  switch (event) {
    case 10:
      if (!assembling) SyncRowCount();
      break;
    case 11:
    case 27: SyncRowCount(); break;
    case 3: case 9: case 24: RedrawAllRows(); break;
    case 12:
    case 25: {
      if (assembling || data == nullptr) break;
      bool flag = false;
      int count = 0, layerIndex = -1;
      const int32_t* positions = nullptr;
      // The event number decides which struct `data` points to, so this test must match the
      // senders. Both are reduced to the same four values.
      if (event == 12) {
        const auto* e = static_cast<const PaneEvent*>(data);
        flag = e->tracking != 0, count = e->count, layerIndex = e->layerIndex, positions = e->objectIndices;
      } else {
        const auto* e = static_cast<const ObjectSetEvent*>(data);
        flag = e->zero != 0, count = e->count, layerIndex = e->layerIndex, positions = e->objectIndices;
      }
      CLayer* layer = model_.CurrentLayer();
      if (positions == nullptr) {
        RedrawAllRows();
        break;
      }
      // A negative layerIndex passes for whichever layer is current; any other index must be the
      // current layer's, since the positions would name other objects.
      if (layer == nullptr || (layerIndex >= 0 && layerIndex != container.currentIndex)) break;
      for (int i = 0; i < count; ++i) {
        const int own = GetOwnRow(*layer, positions[i]);
        if (own >= 0) model_.RedrawRows(own, own);
        // With the flag set, just the objects' own rows are redrawn. Otherwise the combination
        // rows and, after the loop, the statistic rows follow, because their values depend on
        // these objects.
        if (!flag) {
          const int combined = GetCombinationRow(*layer, positions[i]);
          if (combined >= 0) model_.RedrawRows(combined, combined);
        }
      }
      if (!flag) model_.RedrawRows(layer->GetRowCount(), model_.rowCount() - 1);
      break;
    }
    case 14: ShowSelectedObject(); break;
    default: break;
  }
  return true;
}

// Remembers the section for a later Hide, since the command arrives after this function has
// returned. The menu deletes itself when closed; one that is never opened stays a child of the
// list until it is deleted.
QMenu* CMeasureList::BuildHeaderMenu(int section) {
  clickedColumn_ = section;
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const auto add = [this](QMenu* to, int id, const QString& text) {
    QAction* a = to->addAction(text);
    a->setObjectName(QString::number(id));
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    return a;
  };
  add(menu, kHideColumnCommand, QStringLiteral("&Hide"))
      ->setEnabled(section >= 0 && section < model_.columnCount());
  add(menu, kSelectColumnsCommand, QStringLiteral("&Select..."))->setEnabled(bool(showMeasurementOptions));
  menu->addSeparator();
  QMenu* presets = menu->addMenu(QStringLiteral("Prese&t"));
  add(presets, kSavePresetCommand, QStringLiteral("&Save..."));
  add(presets, kManagePresetsCommand, QStringLiteral("&Management..."));
  presets->addSeparator();
  // The preset names are added after this call, so the users' own texts do not pass through
  // xlate_menu.
  xlate_menu(menu);
  const ColumnPresetList& list = services_.state->presets.ColumnPresetList;
  if (!list || list->empty()) {
    QAction* none = presets->addAction(xlate_qstring("ids_none"));
    none->setEnabled(false);
  } else {
    for (size_t i = 0; i < list->size(); ++i) {
      QString name = (*list)[i].name;
      const int id = kFirstPresetCommand + int(i);
      // Qt reads a single & in a menu text as a shortcut mark, so it is doubled. `name` is a copy
      // because replace() changes it in place.
      QAction* a = presets->addAction(name.replace(QLatin1Char('&'), QStringLiteral("&&")));
      // Only the first twenty presets can be applied from here.
      if (id <= kLastPresetCommand) {
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
      } else {
        a->setEnabled(false);
      }
    }
  }
  return menu;
}

void CMeasureList::OnHeaderContextMenu(const QPoint& pos) {
  QHeaderView* header = horizontalHeader();
  const int section = header->logicalIndexAt(pos);
  // popup() returns at once, so the chosen command runs later, through the connections made in
  // BuildHeaderMenu.
  BuildHeaderMenu(section)->popup(header->mapToGlobal(pos));
}

// A command whose hook is not set does nothing.
void CMeasureList::RunCommand(int id) {
  if (id == kHideColumnCommand) {
    OnHideColumn();
  } else if (id == kSelectColumnsCommand && showMeasurementOptions) {
    showMeasurementOptions(3);
  } else if (id == kSavePresetCommand && savePreset) {
    savePreset();
  } else if (id == kManagePresetsCommand && managePresets) {
    managePresets();
  } else if (id >= kFirstPresetCommand && id <= kLastPresetCommand && applyPreset) {
    applyPreset(id - kFirstPresetCommand);
  }
}

void CMeasureList::OnHideColumn() {
  const auto& columns = model_.Columns();
  if (clickedColumn_ < 0 || size_t(clickedColumn_) >= columns.size() || services_.state == nullptr) return;
  const int position = columns[size_t(clickedColumn_)].position;
  // Must come before the columns are rebuilt, as CreateColumns sets every width from the table and
  // would undo what the user has dragged.
  SaveColumnWidths();
  services_.state->layout.visible[size_t(position)] = 0;
  model_.SetRowCount(0, true);
  CreateColumns();
  ResetRows();
}

// selectedRows gives no promised order, so the rows are sorted into sheet order. Line breaks stand
// between rows, with none after the last.
QString CMeasureList::RowsText() const {
  std::vector<int> rows;
  for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  if (rows.empty()) {
    for (int r = 0; r < model_.rowCount(); ++r) rows.push_back(r);
  }
  QStringList lines;
  for (const int r : rows) {
    QStringList cells;
    for (int c = 0; c < model_.columnCount(); ++c) cells.push_back(model_.CellText(r, c));
    lines.push_back(cells.join(QLatin1Char('\t')));
  }
  return lines.join(QStringLiteral("\r\n"));
}

bool CMeasureList::CopyToClipboard() {
  if (model_.rowCount() == 0) return false;
  QApplication::clipboard()->setText(RowsText());
  return true;
}

// Rows are turned into layer positions before anything is deleted, because each deletion would
// shift the rows after it. Combination and statistic rows give no object and are passed over. The
// row count is not adjusted here; that is left to the measurement events.
bool CMeasureList::DeleteSelectedRows(bool shiftHeld) {
  CLayer* layer = model_.CurrentLayer();
  if (layer == nullptr || model_.rowCount() == 0) return false;
  std::vector<int> rows;
  for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  std::vector<int32_t> positions;
  for (const int r : rows) {
    if (const Mobj* object = GetRowObject(*layer, r, nullptr)) positions.push_back(layer->IndexOf(object));
  }
  if (positions.empty()) return false;
  layer->DeleteObjectsByIndex(positions, shiftHeld);
  return true;
}

// The topmost selected row decides, whichever row was clicked. An object that is already selected
// is left as it is, so a larger selection containing it is not reduced to one.
void CMeasureList::OnClick() {
  CLayer* layer = model_.CurrentLayer();
  if (layer == nullptr || model_.rowCount() == 0) return;
  const QModelIndexList selected = selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  int first = selected.front().row();
  for (const QModelIndex& i : selected) first = std::min(first, i.row());
  CSelection& selection = services_.active->selection;
  CCombination combination;
  if (Mobj* object = GetRowObject(*layer, first, &combination)) {
    if (!selection.Contains(object)) selection.Select(object, true, false, true);
    return;
  }
  std::vector<Mobj*> members;
  for (IPropertyObject* m : combination.members) {
    // Members that are not a Mobj are dropped, as the selection takes just these.
    if (auto* o = dynamic_cast<Mobj*>(m)) members.push_back(o);
  }
  // A statistic row names nothing: the selection is emptied.
  if (members.empty()) {
    selection.Select(nullptr, true, false, false);
  } else {
    selection.SelectList(members);
  }
}

void CMeasureList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    // When nothing was deleted or copied, the key goes on to the table view's own handling.
    if (DeleteSelectedRows((event->modifiers() & Qt::ShiftModifier) != 0)) return;
  } else if (event->matches(QKeySequence::Copy)) {
    if (CopyToClipboard()) return;
  }
  QTableView::keyPressEvent(event);
}

}  // namespace kestrix
