/*
 * Lets the user edit a list of magnifications, each with a name, a resolution and a unit. The list
 * dialog works on its own table: a button handler changes table_, then Fill() rebuilds the rows
 * and Select() restores a selection and refreshes the buttons. The entry editor gets a reference
 * to that table and writes to it once, after its name, unit and resolution have passed. Rows and
 * table entries share their index, so the list has to be refilled after each change to the table.
 */
#include "view/magnification_dialogs.h"
#include "utf16_units.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cfloat>

#include "message_box_sink.h"
#include "screen_dpi.h"
#include "units_table.h"
#include "view/number_text.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Each id, written as decimal text, is the button's object name, and Button() finds the button by
// it. The numbers must stay unique among the dialog's push buttons, where "1" and "2" are OK and
// Cancel.
constexpr int kMagEdit = 1063, kMagClearAll = 1092, kMagDelete = 1101, kMagUp = 1097, kMagDown = 1111,
              kMagExport = 1115, kMagImport = 1123;
const QStringList kPresetNames{QStringLiteral("4X"), QStringLiteral("10X"), QStringLiteral("20X"),
                               QStringLiteral("40X"), QStringLiteral("100X")};

// ReadWholeNumber returns null on success and a message key otherwise. The whole text must be a
// number, which may have a fraction: "2.5" passes, "12px" doesn't.
bool IsNumber(const QString& text) {
  double v = 0;
  return ReadWholeNumber(text, v) == nullptr;
}

QString FormatResolution(double value, int decimals) { return QString::number(value, 'f', std::clamp(decimals, 0, 6)); }

}  // namespace

QString GetMagnificationName(const QString& text) {
  const QString name = text.trimmed();
  if (IsNumber(name)) return name + QLatin1Char('X');
  // Only a small x needs replacing: "20x" becomes "20X", while "20X" is already in the stored form
  // and falls through.
  if (name.endsWith(QLatin1Char('x')) && IsNumber(name.left(name.size() - 1)))
    return name.left(name.size() - 1) + QLatin1Char('X');
  return name;
}

const char* CheckMagnificationName(const MagnificationTable& table, int index, const QString& name) {
  // The size counts UTF-16 units, so a character outside the basic plane takes two of the 31.
  if (name.isEmpty() || name.size() > 31) return "ids_calibratedlgmagnification";
  // The entry being edited is skipped; otherwise it could not be saved under its unchanged name.
  for (int i = 0; i < table.Count(); ++i)
    if (i != index && QStringOfUnits(table.Name(i)).compare(name, Qt::CaseInsensitive) == 0)
      return "ids_calibratedlgmagnificationexists";
  return nullptr;
}

const char* CheckMagnificationResolution(const QString& text, double& resolution) {
  if (const char* key = ReadWholeNumber(text, resolution)) return key;
  // Both bounds are excluded, so zero, negative values and 1e39 (above the largest float, about
  // 3.4e38) are refused. Written as a negated "inside" test it also refuses NaN, for which every
  // comparison is false.
  if (!(resolution > FLT_MIN && resolution < FLT_MAX)) return "ids_outofrange";
  return nullptr;
}

// The index must name an existing record, since it is used unchecked below. The table is held by
// reference and has to outlive the dialog.
CMagEditDlg::CMagEditDlg(MagnificationTable& table, int index, const UnitSettings* units, int decimals,
                         QWidget* parent)
    : QDialog(parent), table_(table), index_(index) {
  setWindowTitle(QStringLiteral("Calibrate"));
  name_ = new QComboBox(this);
  name_->setObjectName(QStringLiteral("1147"));
  name_->setEditable(true);
  name_->addItems(kPresetNames);
  resolution_ = new QLineEdit(this);
  resolution_->setObjectName(QStringLiteral("1057"));
  unit_ = new QComboBox(this);
  unit_->setObjectName(QStringLiteral("1143"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Magnification"), name_);
  form->addRow(QStringLiteral("Pixel/Meter"), resolution_);
  form->addRow(QStringLiteral("Unit"), unit_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &CMagEditDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  xlate_dialog(this, "IDD_CALIBRATE");
  name_->setEditText(QStringOfUnits(table.Name(index)));
  resolution_->setText(FormatResolution(table.records[size_t(index)].resolution, decimals));
  const QString unit = QStringOfUnits(table.Unit(index));
  int selected = -1;
  // Entry 0 is not offered, and the list ends at the first entry not in use. Table entry i thus
  // becomes combo row i - 1, and abbreviations_ grows in step so that accept() can look up the
  // abbreviation by row. Null units leave the combo empty, and accept() then stores nothing.
  for (int i = 1; units && i < kUnitCount && units->table[size_t(i)].inUse; ++i) {
    const UnitEntry& u = units->table[size_t(i)];
    unit_->addItem(QStringLiteral("%1 (%2)").arg(u.name, u.abbreviation));
    abbreviations_.push_back(u.abbreviation);
    if (selected < 0 && u.abbreviation == unit) selected = unit_->count() - 1;
  }
  // A combo box selects its first row by itself when items are added. Setting -1 undoes that for
  // an entry whose unit isn't in the list, so it can't take on the first unit unnoticed.
  unit_->setCurrentIndex(selected);
}

// Each failed check moves the focus to its field and returns before QDialog::accept(), which keeps
// the dialog open and the table unchanged. The checks see the name as it will be stored, so "20"
// clashes with an existing "20X".
void CMagEditDlg::accept() {
  const QString name = GetMagnificationName(name_->currentText());
  if (const char* key = CheckMagnificationName(table_, index_, name)) {
    ShowMessageBox(this, xlate_qformat(key, name), MessageIcon::Error);
    name_->setFocus();
    return;
  }
  const int unit = unit_->currentIndex();
  // No unit is chosen: the focus moves there without a message.
  if (unit < 0) {
    unit_->setFocus();
    return;
  }
  double resolution = 0;
  if (const char* key = CheckMagnificationResolution(resolution_->text(), resolution)) {
    ShowMessageBox(this, xlate_qstring(key), MessageIcon::Error);
    resolution_->setFocus();
    return;
  }
  table_.Set(index_, name.toStdU16String(), resolution, abbreviations_[size_t(unit)].toStdU16String());
  QDialog::accept();
}

// The units pointer is kept for the entry editors opened later, so the settings must live as long
// as the dialog.
CMagDlg::CMagDlg(const MagnificationTable& table, const UnitSettings* units, int decimals, QWidget* parent)
    : QDialog(parent), table_(table), units_(units), decimals_(decimals) {
  setObjectName(QStringLiteral("IDD_MAG"));
  setWindowTitle(QStringLiteral("Magnification"));
  setSizeGripEnabled(true);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("1136"));
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHeaderLabels({xlate_qstring("ids_name"), xlate_qstring("ids_res")});
  list_->headerItem()->setTextAlignment(1, Qt::AlignHCenter);
  list_->setColumnWidth(0, ScaleX(150));
  auto* buttons = new QVBoxLayout;
  const std::pair<int, const char*> kButtons[] = {{kMagEdit, "Edit..."},     {kMagClearAll, "Clear All"},
                                                  {kMagDelete, "Delete"},    {kMagUp, "Up"},
                                                  {kMagDown, "Down"},        {kMagExport, "Export..."},
                                                  {kMagImport, "Import..."}};
  for (const auto& [id, text] : kButtons) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::number(id));
    buttons->addWidget(b);
  }
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Button() searches the children by object name, so these connections must come after the loop
  // that names the buttons.
  connect(Button(kMagEdit), &QPushButton::clicked, this, &CMagDlg::OnEdit);
  connect(Button(kMagClearAll), &QPushButton::clicked, this, &CMagDlg::OnClearAll);
  connect(Button(kMagDelete), &QPushButton::clicked, this, &CMagDlg::OnDelete);
  connect(Button(kMagUp), &QPushButton::clicked, this, &CMagDlg::OnUp);
  connect(Button(kMagDown), &QPushButton::clicked, this, &CMagDlg::OnDown);
  connect(Button(kMagExport), &QPushButton::clicked, this, &CMagDlg::OnExport);
  connect(Button(kMagImport), &QPushButton::clicked, this, &CMagDlg::OnImport);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CMagDlg::UpdateButtons);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &CMagDlg::OnEdit);
  xlate_dialog(this, "IDD_MAG");
  Fill(-1);
}

QPushButton* CMagDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

// Returns the row, which is also the table index, or -1 when nothing is selected.
int CMagDlg::Selected() const {
  const QList<QTreeWidgetItem*> rows = list_->selectedItems();
  return rows.size() == 1 ? list_->indexOfTopLevelItem(rows.front()) : -1;
}

// A row outside the list, such as -1, finds no item and leaves nothing selected.
void CMagDlg::Select(int row) {
  list_->clearSelection();
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
    item->setSelected(true);
    list_->setCurrentItem(item);
  }
  // Called directly because the selection signal may not come: after Clear All nothing was
  // selected and nothing gets selected, yet Clear All and Export must go grey.
  UpdateButtons();
}

void CMagDlg::Fill(int select) {
  list_->clear();
  for (int i = 0; i < table_.Count(); ++i) {
    auto* item = new QTreeWidgetItem(
        {QStringOfUnits(table_.Name(i)), FormatResolution(table_.records[size_t(i)].resolution, decimals_)});
    item->setTextAlignment(1, Qt::AlignHCenter);
    list_->addTopLevelItem(item);
  }
  Select(select);
}

void CMagDlg::UpdateButtons() {
  const int row = Selected();
  const int count = table_.Count();
  Button(kMagEdit)->setEnabled(row >= 0);
  Button(kMagDelete)->setEnabled(row >= 0);
  // With three entries, row 0 can only go down, row 2 only up and row 1 both ways.
  Button(kMagUp)->setEnabled(count >= 2 && row > 0);
  Button(kMagDown)->setEnabled(count >= 2 && row >= 0 && row + 1 < count);
  Button(kMagClearAll)->setEnabled(count > 0);
  Button(kMagExport)->setEnabled(count > 0);
}

void CMagDlg::OnEdit() {
  const int row = Selected();
  if (row < 0) return;
  if (editEntry) {
    // A false result means cancelled: the table is taken as unchanged and the list keeps its rows.
    if (!editEntry(table_, row)) return;
  } else {
    CMagEditDlg dialog(table_, row, units_, decimals_, this);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  Fill(row);
}

void CMagDlg::OnClearAll() {
  if (!AskYesNoBox(this, xlate_qstring("ids_deleteallitem"), MessageIcon::Question)) return;
  table_.Clear();
  Fill(-1);
}

void CMagDlg::OnDelete() {
  const int row = Selected();
  if (row < 0 || !AskYesNoBox(this, xlate_qstring("ids_deleteitem"), MessageIcon::Question)) return;
  // The records behind the row move one place forward: deleting row 0 of 4X, 10X, 20X leaves 10X,
  // 20X. The last slot is then blanked, since a full table would otherwise hold its last entry
  // twice.
  std::move(table_.records.begin() + row + 1, table_.records.end(), table_.records.begin() + row);
  table_.records.back() = MagnificationRecord{};
  Fill(-1);
}

void CMagDlg::OnUp() {
  const int row = Selected();
  // The handlers are public and can run without their button, so they check the limits that
  // UpdateButtons() shows by greying.
  if (row <= 0 || row >= table_.Count()) return;
  std::swap(table_.records[size_t(row)], table_.records[size_t(row - 1)]);
  // The selection follows the moved entry, so repeated clicks carry it further up.
  Fill(row - 1);
}

void CMagDlg::OnDown() {
  const int row = Selected();
  if (row < 0 || row + 1 >= table_.Count()) return;
  std::swap(table_.records[size_t(row)], table_.records[size_t(row + 1)]);
  Fill(row + 1);
}

void CMagDlg::OnExport() {
  if (table_.Count() == 0) return;
  const QString filter = QStringLiteral("Magn Files (*.magn);;") + xlate_qstring("ids_allfiles") + QStringLiteral(" (*)");
  // When chooseFile is set it replaces the file dialog, and its path is used as it stands, without
  // an added suffix.
  QString path = chooseFile ? chooseFile(true) : QFileDialog::getSaveFileName(this, QString(), QString(), filter);
  if (path.isEmpty()) return;
  if (!chooseFile && !path.contains(u'.')) path += QStringLiteral(".magn");
  if (!WriteMagnificationFile(table_, 0, path.toStdString()))
    ShowMessageBox(this, xlate_qstring("ids_erropenfile"), MessageIcon::Warning);
}

void CMagDlg::OnImport() {
  // The question comes before the file choice and only when there are entries to lose; No leaves
  // the table as it was.
  if (table_.Count() > 0 && !AskYesNoBox(this, xlate_qstring("ids_magimport"), MessageIcon::Question)) return;
  const QString filter = QStringLiteral("Magn Files (*.magn);;") + xlate_qstring("ids_allfiles") + QStringLiteral(" (*)");
  const QString path = chooseFile ? chooseFile(false) : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
  if (path.isEmpty()) return;
  ReadMagnificationFile(table_, path.toStdString());
  table_.current = -1;  // the file's current entry is not the application's
  Fill(-1);
}

}  // namespace kestrix
