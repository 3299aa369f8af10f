/*
 * Builds a two-page setup wizard that collects connection settings and a list of table columns
 * into one DbSetupChoice. The sheet owns that choice and both pages work on it through references,
 * so edits land in the result as they are made and no copy back happens at Finish. On the second
 * page the tree list mirrors the column vector row for row: the vector changes first, then the
 * affected rows are redrawn. The first three rows are the fixed columns, which can be edited but
 * neither deleted nor moved.
 */
#include "db_sheet_wizard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "xlate_qt.h"

namespace {

// These ids double as the buttons' object names, which is how Button finds them.
constexpr int kAdd = 1092, kDelete = 1101, kEdit = 1131, kUp = 1097, kDown = 1111;
// Rows 0 to 2 are the columns AddFixedDbColumns puts in, so the user's own start at row 3.
constexpr int kFirstUserRow = 3;

}  // namespace

// The hook lives in a function-local static, so it exists from the first call on and an assignment
// through the returned reference is seen by later callers.
DbColumnEditor& TheDbColumnEditor() {
  static DbColumnEditor editor;
  return editor;
}

QString ColumnKindName(int16_t kind) { return xlate_qstring(DbKindTextKey(kind)); }

CDbStep1Page::CDbStep1Page(DbConnectSettings& settings, DbSettingsPlace place)
    : settings_(settings), place_(std::move(place)) {
  setObjectName(QStringLiteral("1700"));
  setTitle(xlate_qstring("ids_dbstep1"));
  auto* layout = new QVBoxLayout(this);
  fields_ = new DbConnectFields(this);
  auto* hint = new QLabel(QStringLiteral("Alphabets (A~Z, a~z) or digits (0~9); cannot begin width digits."));
  hint->setWordWrap(true);
  layout->addWidget(hint);
  xlate_dialog(this, "IDD_DBSTEP1");
  // Load comes before the connect below, so filling the fields does not run the Changed handler
  // and write half-loaded values back.
  fields_->Load(settings_);
  connect(fields_, &DbConnectFields::Changed, this, [this] {
    fields_->Store(settings_);
    emit completeChanged();
  });
}

void CDbStep1Page::initializePage() {
  fields_->Store(settings_);
  emit completeChanged();
}

bool CDbStep1Page::isComplete() const { return settings_.Validate(); }

bool CDbStep1Page::validatePage() {
  // The fields are stored again before the driver check, so the decision and the saved switch rest
  // on what the page shows now.
  fields_->Store(settings_);
  if (settings_.selected < 0) return false;
  settings_.SaveAutoConnect(place_);
  return true;
}

CDbStep2Page::CDbStep2Page(std::vector<DbColumn>& columns, DbColumnEditor editor)
    : columns_(columns), editor_(std::move(editor)) {
  setObjectName(QStringLiteral("1701"));
  setTitle(xlate_qstring("ids_dbstep2"));
  auto* layout = new QHBoxLayout(this);
  list_ = new QTreeWidget;
  list_->setObjectName(QStringLiteral("1136"));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHeaderLabels({QStringLiteral("ID"), xlate_qstring("ids_name"), xlate_qstring("ids_type")});
  layout->addWidget(list_, 1);
  auto* buttons = new QVBoxLayout;
  const std::pair<int, const char*> kButtons[] = {
      {kAdd, "Add..."}, {kDelete, "Delete"}, {kEdit, "Edit..."}, {kUp, "Up"}, {kDown, "Down"}};
  for (const auto& [id, text] : kButtons) {
    auto* b = new QPushButton(QString::fromUtf8(text));
    b->setObjectName(QString::number(id));
    buttons->addWidget(b);
  }
  buttons->addStretch();
  // The buttons become children of the page here, when the page's layout takes theirs. Button
  // searches the page's children, so the connections below must come after this line.
  layout->addLayout(buttons);
  xlate_dialog(this, "IDD_DBSTEP2");
  connect(Button(kAdd), &QPushButton::clicked, this, &CDbStep2Page::AddColumn);
  connect(Button(kEdit), &QPushButton::clicked, this, &CDbStep2Page::EditColumn);
  connect(Button(kDelete), &QPushButton::clicked, this, &CDbStep2Page::DeleteColumn);
  connect(Button(kUp), &QPushButton::clicked, this, [this] { MoveColumn(-1); });
  connect(Button(kDown), &QPushButton::clicked, this, [this] { MoveColumn(1); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CDbStep2Page::UpdateButtons);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &CDbStep2Page::EditColumn);
  Refill();
}

QPushButton* CDbStep2Page::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

void CDbStep2Page::showEvent(QShowEvent* event) {
  QWizardPage::showEvent(event);
  // Each column a third of the client width less a margin and a vertical scroll bar.
  const int scroll = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Example at 96 dpi: a 400 pixel list with a 16 pixel scroll bar gives (400 - 8 - 16) / 3 = 125.
  // The lower bound of 1 covers a list narrower than the margin and the bar.
  const int third = std::max(1, (list_->width() - 8 * logicalDpiX() / 96 - scroll) / 3);
  for (int c = 0; c < 3; ++c) list_->setColumnWidth(c, third);
}

bool CDbStep2Page::isComplete() const { return columns_.size() > size_t(kFirstUserRow); }

void CDbStep2Page::ShowRow(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  const DbColumn& c = columns_[size_t(row)];
  item->setText(0, c.name);
  item->setText(1, c.display_name);
  item->setText(2, ColumnKindName(c.kind));
}

void CDbStep2Page::Refill() {
  list_->clear();
  for (size_t i = 0; i < columns_.size(); ++i) {
    list_->addTopLevelItem(new QTreeWidgetItem(list_));
    ShowRow(int(i));
  }
  UpdateButtons();
  emit completeChanged();
}

int CDbStep2Page::SelectedRow() const {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  return selected.size() == 1 ? list_->indexOfTopLevelItem(selected.first()) : -1;
}

void CDbStep2Page::UpdateButtons() {
  const int i = SelectedRow();
  const int count = int(columns_.size());
  Button(kEdit)->setEnabled(i >= 0);
  Button(kDelete)->setEnabled(i >= kFirstUserRow);
  Button(kUp)->setEnabled(i > kFirstUserRow);
  Button(kDown)->setEnabled(i >= kFirstUserRow && i + 1 < count);
}

void CDbStep2Page::AddColumn() {
  if (!editor_) return;
  DbColumn column;
  column.order = -1;
  // The editor sees the list without the new column, and a cancelled dialog leaves list and vector
  // untouched.
  if (!editor_(this, column, columns_)) return;
  columns_.push_back(std::move(column));
  list_->addTopLevelItem(new QTreeWidgetItem(list_));
  ShowRow(int(columns_.size()) - 1);
  UpdateButtons();
  emit completeChanged();
}

void CDbStep2Page::EditColumn() {
  const int i = SelectedRow();
  if (i < 0 || !editor_) return;
  // The editor works on a copy, so Cancel loses nothing. The row count stays the same, hence no
  // completeChanged.
  DbColumn column = columns_[size_t(i)];
  if (!editor_(this, column, columns_)) return;
  columns_[size_t(i)] = std::move(column);
  ShowRow(i);
}

void CDbStep2Page::DeleteColumn() {
  const int i = SelectedRow();
  if (i < kFirstUserRow) return;
  columns_.erase(columns_.begin() + i);
  Refill();
}

void CDbStep2Page::MoveColumn(int step) {
  const int i = SelectedRow(), j = i + step;
  // With five columns, row 3 can go down (4 < 5) but not up, since row 2 is fixed. No selection
  // gives -1 and stops at the first test.
  if (i < kFirstUserRow || j < kFirstUserRow || j >= int(columns_.size())) return;
  SwapDbColumns(columns_[size_t(i)], columns_[size_t(j)]);
  ShowRow(i);
  ShowRow(j);
  // The selection follows the moved column, so repeated clicks on Up or Down carry the same one
  // further.
  list_->clearSelection();
  list_->setCurrentItem(list_->topLevelItem(j));
  list_->topLevelItem(j)->setSelected(true);
}

CDbSheet::CDbSheet(QStringList drivers, DbSettingsPlace place, DbColumnEditor editor, QWidget* parent)
    : QWizard(parent) {
  setWindowTitle(xlate_qstring("ids_db"));
  setOptions(options() | QWizard::NoBackButtonOnStartPage);
  choice_.settings.Init(std::move(drivers), place);
  // The settings and the fixed columns are filled before the pages exist, because both page
  // constructors read them at once to fill their widgets.
  AddFixedDbColumns(choice_.columns, xlate_qstring("ids_id"), xlate_qstring("ids_time"), xlate_qstring("ids_imag"));
  step1_ = new CDbStep1Page(choice_.settings, place);
  step2_ = new CDbStep2Page(choice_.columns, std::move(editor));
  addPage(step1_);
  addPage(step2_);
}
