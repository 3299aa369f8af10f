/*
 * Runs the modal dialogs that pick a measure type, compose user types, and edit the named column
 * and row types. The base class makes the OK and Cancel buttons, lays them out under the derived
 * dialog's body and fills the controls once, before the dialog first appears. The dialogs work on
 * their own copies, which the caller reads after OK; CMeatypeDlg instead writes its copy into the
 * MeasurementState and saves it. Rows in a list and records in its vector are added and removed
 * together, since a row number is used as the record's index. Nested dialogs open through the
 * function members pickType, askName and addType, which can be replaced.
 */
#include "measure_type_dialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>

#include "column_layout.h"
#include "measure_types.h"
#include "measurement_module.h"
#include "message_box_sink.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

QPushButton* Button(QWidget* parent, const char* id, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(id));
  return b;
}

QListWidget* TypeList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QStringLiteral("1136"));
  return list;
}

// Sets the focus before the message opens, so the user is back in the offending field when it
// closes. It does not stop the caller, which has to return without closing its dialog.
void Refuse(QWidget* parent, QWidget* focus, const char* key) {
  focus->setFocus();
  ShowMessageBox(parent, xlate_qstring(key), MessageIcon::Information);
}

// Delete: the selected entry leaves the list and its record `records`; Delete waits for
// the next selection.
template <typename Record>
bool RemoveSelectedRow(QListWidget* list, std::vector<Record>& records, QPushButton* deleteButton) {
  const int row = list->currentRow();
  // With no current row this is -1. The upper bound guards the erase should list and records
  // differ in length.
  if (row < 0 || size_t(row) >= records.size()) return false;
  records.erase(records.begin() + row);
  // takeItem gives up the list's ownership, so the item has to be deleted here.
  delete list->takeItem(row);
  // Qt makes a neighbour the current row after a removal. Clearing the selection and disabling the
  // button keep a second click from deleting that neighbour too.
  list->clearSelection();
  deleteButton->setEnabled(false);
  return true;
}

// Two types give "first; second"; an empty vector gives an empty text.
QString JoinedTypeNames(const std::vector<int32_t>& types) {
  QStringList names;
  for (const int32_t t : types) names << GetMeasureTypeName(t);
  return names.join(QStringLiteral("; "));
}

}  // namespace

// A new random UUID in lower case without braces. Records are matched by this key and not by their
// name, as CMeatypeDlg::accept does with scripts and user types.
std::string NewRecordKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString(); }

// ---- MeasureDialog

MeasureDialog::MeasureDialog(const char* templateName, QWidget* parent) : QDialog(parent), template_(templateName) {
  ok_ = Button(this, "1", QStringLiteral("OK"));
  ok_->setDefault(true);
  cancel_ = Button(this, "2", QStringLiteral("Cancel"));
}

// Called from the derived constructor once its body is built; the new layout takes over body. The
// buttons are connected to the virtual accept, so a derived dialog can refuse to close by
// returning from its override.
void MeasureDialog::FinishLayout(QLayout* body) {
  auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
  buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &MeasureDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &MeasureDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addWidget(buttons);
}

// Runs once, on whichever comes first of DoModal and showEvent. It cannot be part of the
// constructor, because InitControls is virtual and needs the derived dialog's widgets. The flag is
// set before the work, so a nested call returns at once.
void MeasureDialog::OnInitDialog() {
  if (initialised_) return;
  initialised_ = true;
  xlate_dialog(this, template_);
  InitControls();
}

// Hands the two new buttons back through add and remove, so it has to be called before the derived
// constructor connects them. The returned layout has no owner until FinishLayout or an outer
// layout takes it.
QHBoxLayout* MeasureDialog::ListWithButtons(QWidget* list, QPushButton** add, QPushButton** remove) {
  *add = Button(this, "1092", QStringLiteral("Add..."));
  *remove = Button(this, "1101", QStringLiteral("Delete"));
  auto* side = new QVBoxLayout;
  side->addWidget(*add);
  side->addWidget(*remove);
  side->addStretch();
  auto* body = new QHBoxLayout;
  body->addWidget(list);
  body->addLayout(side);
  return body;
}

// Initialises before exec, so the show event that exec causes finds the work done.
int MeasureDialog::DoModal() {
  OnInitDialog();
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Covers a dialog that is shown without DoModal.
void MeasureDialog::showEvent(QShowEvent* event) {
  OnInitDialog();
  QDialog::showEvent(event);
}

// ---- CLuaobjDlg

CLuaobjDlg::CLuaobjDlg(QWidget* parent) : MeasureDialog("IDD_LUAOBJ", parent), list_(TypeList(this)) {
  auto* body = new QVBoxLayout;
  body->addWidget(list_);
  FinishLayout(body);
  connect(list_, &QListWidget::itemDoubleClicked, this, &CLuaobjDlg::accept);
}

void CLuaobjDlg::InitControls() {
  for (const int32_t t : OfferedMeasureTypes()) {
    auto* item = new QListWidgetItem(GetMeasureTypeName(t), list_);
    // The type number travels with the item, since the row is only a position in the offered list.
    item->setData(Qt::UserRole, t);
  }
  // Rows count from 0, so this depends on the order of OfferedMeasureTypes and must follow it if
  // that changes.
  list_->setCurrentRow(3);  // the line
}

void CLuaobjDlg::accept() {
  const QListWidgetItem* item = list_->currentItem();
  // An item can be current without being selected, so both are tested. OK then does nothing and
  // the dialog stays open.
  if (item == nullptr || !item->isSelected()) return;
  type = item->data(Qt::UserRole).toInt();
  QDialog::accept();
}

// ---- CAddMeatypeDlg

CAddMeatypeDlg::CAddMeatypeDlg(const UserMeasureTypeList& existing, QWidget* parent)
    : MeasureDialog("IDD_ADDMEATYPE", parent), existing_(existing) {
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("1039"));
  list_ = TypeList(this);
  auto* body = new QVBoxLayout;
  body->addWidget(name_);
  body->addLayout(ListWithButtons(list_, &add_, &delete_));
  FinishLayout(body);
  pickType = [](QWidget* p) -> std::optional<int32_t> {
    CLuaobjDlg dlg(p);
    if (dlg.DoModal() != IDOK) return std::nullopt;
    return dlg.type;
  };
  connect(add_, &QPushButton::clicked, this, &CAddMeatypeDlg::OnAdd);
  connect(delete_, &QPushButton::clicked, this, &CAddMeatypeDlg::OnDelete);
  connect(name_, &QLineEdit::textChanged, this, &CAddMeatypeDlg::EvaluateOk);
  connect(list_, &QListWidget::itemSelectionChanged, this,
          [this] { delete_->setEnabled(!list_->selectedItems().isEmpty()); });
}

void CAddMeatypeDlg::InitControls() {
  ok_->setEnabled(false);
  delete_->setEnabled(false);
}

// OK needs a name that is more than blanks and at least two types; the same type added twice
// counts as two.
void CAddMeatypeDlg::EvaluateOk() {
  name = name_->text().trimmed();
  ok_->setEnabled(!name.isEmpty() && types.size() >= 2);
}

void CAddMeatypeDlg::OnAdd() {
  const std::optional<int32_t> t = pickType(this);
  if (!t) return;
  types.push_back(*t);
  // Appended in the same order as types, which RemoveSelectedRow relies on.
  list_->addItem(GetMeasureTypeName(*t));
  EvaluateOk();
}

void CAddMeatypeDlg::OnDelete() {
  if (RemoveSelectedRow(list_, types, delete_)) EvaluateOk();
}

void CAddMeatypeDlg::accept() {
  // accept can be called by other ways than a click, so the condition behind the disabled button
  // is enforced here as well.
  if (!ok_->isEnabled()) return;
  name = name_->text().trimmed();
  bool taken = false;
  // The new name must differ from the names of the offered types as shown to the user and, below,
  // from those of the existing user types. The comparison is case-sensitive.
  for (const int32_t t : OfferedMeasureTypes()) taken = taken || GetMeasureTypeName(t) == name;
  if (existing_) {
    for (const UserMeasureType& u : *existing_) taken = taken || u.name == name;
  }
  if (taken) {
    Refuse(this, name_, "ids_errsamename");
    return;
  }
  QDialog::accept();
}

// ---- Column and row names

CColumnNameDlg::CColumnNameDlg(std::vector<QString> takenNames, QWidget* parent)
    : CNameDlg(QString(), 128, 1, parent), taken_(std::move(takenNames)) {}

void CColumnNameDlg::OnOK() {
  ReadTrimmedName();
  // Cut before the comparison, so the text tested for duplicates is the one that is kept.
  name.truncate(127);
  bool taken = std::find(taken_.begin(), taken_.end(), name) != taken_.end();
  for (int column = 0; column < kBuiltInColumnCount && !taken; ++column) {
    // Built-in columns are compared by their translated title, so the names that are refused
    // depend on the language in use.
    taken = xlate_qstring(BuiltInColumnTitleKey(column)) == name;
  }
  if (taken) {
    Refuse(this, Edit(), "ids_errsamename");
    return;
  }
  CloseWithOk();
}

// ---- Column and row type lists

CNamedTypeListDlg::CNamedTypeListDlg(const char* templateName, std::vector<Entry> initial, QWidget* parent)
    : MeasureDialog(templateName, parent), entries(std::move(initial)) {
  list_ = TypeList(this);
  FinishLayout(ListWithButtons(list_, &add_, &delete_));
  askName = [](QWidget* p, const std::vector<QString>& taken) -> std::optional<QString> {
    CColumnNameDlg dlg(taken, p);
    if (dlg.DoModal() != IDOK) return std::nullopt;
    return dlg.name;
  };
  connect(add_, &QPushButton::clicked, this, &CNamedTypeListDlg::OnAdd);
  connect(delete_, &QPushButton::clicked, this, &CNamedTypeListDlg::OnDelete);
  connect(list_, &QListWidget::itemSelectionChanged, this,
          [this] { delete_->setEnabled(!list_->selectedItems().isEmpty()); });
}

void CNamedTypeListDlg::InitControls() {
  for (const Entry& e : entries) list_->addItem(e.name);
  delete_->setEnabled(false);
}

void CNamedTypeListDlg::OnAdd() {
  // Collected anew for each click: names added in this session count as taken, and deleted ones
  // are free again.
  std::vector<QString> taken;
  for (const Entry& e : entries) taken.push_back(e.name);
  const std::optional<QString> name = askName(this, taken);
  if (!name) return;
  // The key is made when the entry is added, while entries that came in with the dialog keep
  // theirs.
  entries.push_back({NewRecordKey(), *name});
  list_->addItem(*name);
}

void CNamedTypeListDlg::OnDelete() { RemoveSelectedRow(list_, entries, delete_); }

namespace {

// Reduces the records to key and name; an absent list gives no entries. With skipStatistics the
// statistic rows are held back, so the user neither sees nor deletes them here.
template <typename Record>
std::vector<CNamedTypeListDlg::Entry> EntriesOf(const std::optional<std::vector<Record>>& list, bool skipStatistics) {
  std::vector<CNamedTypeListDlg::Entry> entries;
  if (!list) return entries;
  for (const Record& r : *list) {
    if (!skipStatistics || !IsStatisticRowGuid(r.guid)) entries.push_back({r.guid, r.name});
  }
  return entries;
}

}  // namespace

CColtypeDlg::CColtypeDlg(const CustomColumnList& columns, QWidget* parent)
    : CNamedTypeListDlg("IDD_COLTYPE", EntriesOf(columns, false), parent) {}

CustomColumnList CColtypeDlg::Result() const {
  // No columns at all are reported as an absent list, not as an empty one.
  if (entries.empty()) return std::nullopt;
  std::vector<CustomColumnType> out;
  for (const Entry& e : entries) out.push_back({e.key, e.name, false});
  return out;
}

CRowtypeDlg::CRowtypeDlg(const CustomRowList& rows, const StatisticOptions& options, QWidget* parent)
    : CNamedTypeListDlg("IDD_ROWTYPE", EntriesOf(rows, true), parent), options_(options) {}

// The statistic rows were held back when the list was filled, so they are put in again from the
// options, behind the user's own rows. Clearing first keeps a repeated call from doubling the
// rows.
void CRowtypeDlg::accept() {
  result_.clear();
  for (const Entry& e : entries) result_.push_back({e.key, e.name});
  AddStatisticRows(result_, options_);
  QDialog::accept();
}

// Also nullopt after Cancel, because only accept fills result_; the answer of DoModal tells that
// apart from an emptied list.
CustomRowList CRowtypeDlg::Result() const {
  if (result_.empty()) return std::nullopt;
  return result_;
}

// ---- CMeatypeDlg

CMeatypeDlg::CMeatypeDlg(MeasurementState& state, QWidget* parent)
    : MeasureDialog("IDD_MEATYPE", parent), types(state.presets.UserMeasureTypeList), state_(state) {
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("1136"));
  list_->setRootIsDecorated(false);
  list_->setColumnCount(2);
  FinishLayout(ListWithButtons(list_, &add_, &delete_));
  addType = [](QWidget* p, const UserMeasureTypeList& existing)
      -> std::optional<std::pair<QString, std::vector<int32_t>>> {
    CAddMeatypeDlg dlg(existing, p);
    if (dlg.DoModal() != IDOK) return std::nullopt;
    return std::make_pair(dlg.name, dlg.types);
  };
  connect(add_, &QPushButton::clicked, this, &CMeatypeDlg::OnAdd);
  connect(delete_, &QPushButton::clicked, this, &CMeatypeDlg::OnDelete);
  connect(list_, &QTreeWidget::itemSelectionChanged, this,
          [this] { delete_->setEnabled(!list_->selectedItems().isEmpty()); });
}

void CMeatypeDlg::InitControls() {
  list_->setHeaderLabels({xlate_qstring("ids_name"), xlate_qstring("ids_type")});
  // Leaves room for a margin of 8 pixels at 96 dpi, scaled to the screen (12 at 144 dpi), and for
  // a scroll bar. A viewport of 425 with a bar of 17 leaves 400, split into 120 and 280.
  const int width = list_->viewport()->width() - MulDiv(8, ScreenDpiX, 96) -
                    style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  list_->setColumnWidth(0, width * 30 / 100);
  list_->setColumnWidth(1, width * 70 / 100);
  if (types) {
    for (const UserMeasureType& t : *types) AddRow(t);
  }
  delete_->setEnabled(false);
}

void CMeatypeDlg::AddRow(const UserMeasureType& type) {
  // Constructing the item with the tree as parent appends it and makes the tree its owner, so the
  // pointer need not be kept.
  new QTreeWidgetItem(list_, {type.name, JoinedTypeNames(type.vec)});
}

void CMeatypeDlg::OnAdd() {
  const auto added = addType(this, types);
  if (!added) return;
  // The list may be absent until the first type is added.
  if (!types) types.emplace();
  UserMeasureType record;
  record.guid = NewRecordKey();
  record.name = added->first;
  record.vec = added->second;
  types->push_back(record);
  AddRow(record);
}

void CMeatypeDlg::OnDelete() {
  const QTreeWidgetItem* item = list_->currentItem();
  if (item == nullptr || !types) return;
  // The lookup takes a non-const pointer although it does not change the item.
  const int row = list_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
  if (row < 0 || size_t(row) >= types->size()) return;
  // The record goes first and the row after it, both by the same index, so later rows and records
  // still match.
  types->erase(types->begin() + row);
  delete list_->takeTopLevelItem(row);
  list_->clearSelection();
  delete_->setEnabled(false);
}

// Applies the edited list to the shared state, saves it and refreshes the panes; Cancel leaves the
// state as it was. QDialog::accept only hides the dialog and sets its result, so the rest still
// runs before exec returns to the caller.
void CMeatypeDlg::accept() {
  QDialog::accept();
  MeasurementPresets& p = state_.presets;
  // Scripts follow their user type; those of removed types go.
  if (p.CustomCalculationList) {
    // Keeps scripts for other object types and those without a user type. Of the rest, those whose
    // guid matches no remaining type are erased; with no list of types left, that is all of them.
    std::erase_if(*p.CustomCalculationList, [this](const CustomCalculation& c) {
      if (c.objectType != kUserTypeObject || c.userType.empty()) return false;
      return !types || std::none_of(types->begin(), types->end(),
                                    [&c](const UserMeasureType& t) { return t.guid == c.userType; });
    });
    // An emptied list is stored as absent, as is done for the types below.
    if (p.CustomCalculationList->empty()) p.CustomCalculationList.reset();
  }
  // Saved after the pruning, so the file no longer holds scripts of removed types.
  SaveLuaScriptFile(p.CustomCalculationList, state_.files.PathOf(kCalculationsFile.extension), &state_.file_report);
  p.UserMeasureTypeList = types;
  if (p.UserMeasureTypeList && p.UserMeasureTypeList->empty()) p.UserMeasureTypeList.reset();
  SaveUserMeasureTypeFile(p.UserMeasureTypeList, state_.files.PathOf(kUserTypesFile.extension), &state_.file_report);
  // The state can exist without panes. Where there are some, the rows are reset before the
  // selected object is shown again.
  if (state_.panes != nullptr) {
    state_.panes->ResetMeasureRows();
    state_.panes->ShowSelectedObject();
  }
}

}  // namespace kestrix
