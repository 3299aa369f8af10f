/*
 * Edits a private list of grid presets and shows it as numbered rows, where row i of the tree is
 * always meant to be element i of presets_. Most actions take the row from Selected, change
 * presets_ and call Fill, which rebuilds the rows and passes through Select to UpdateButtons. A
 * rename changes just one cell, so it keeps the selection. The edits reach the application only
 * when the caller reads Presets after OK; after Cancel it can simply drop them.
 */
#include "view/grid_manager_dialog.h"
#include "utf16_units.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "message_box_sink.h"
#include "name_dlg.h"
#include "screen_dpi.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The numbers double as the buttons' object names, which Button looks up, so a change here must be
// matched wherever a button is sought by number.
constexpr int kRename = 1340, kRemove = 1343, kUp = 1346, kDown = 1350, kImport = 1334, kExport = 1329;

// The rename dialog: trimmed, at most 255 characters, checked against the others.
class CGridPresetRenameDlg : public CNameDlg {
 public:
  // The index must be a valid row, as the initial text is read from it without a check.
  CGridPresetRenameDlg(const GridPresetList& list, int index, QWidget* parent)
      : CNameDlg(QStringOfUnits(list[size_t(index)].name), 256, 0, parent), list_(list), index_(index) {}

 protected:
  // On a refused name the dialog stays open after the message, so the user can correct the text.
  // The name must be read and trimmed first, because the check works on the member it fills.
  void OnOK() override {
    ReadTrimmedName();
    if (!GridPresetRenameAllowed(list_, index_, name, xlate_qstring("ids_fset"))) {
      ShowMessageBox(this, xlate_qstring("ids_errsamename"), MessageIcon::Information);
      return;
    }
    CloseWithOk();
  }

 private:
  // Held by reference, not copied: the list must outlive the dialog and stay unchanged while it is
  // open. OnRename ensures this by running it modally on its own presets_.
  const GridPresetList& list_;
  int index_;
};

const QString kFilter = QStringLiteral("Grid Files (*.grid)");

}  // namespace

bool GridPresetRenameAllowed(const GridPresetList& list, int index, const QString& name, const QString& noPresetText) {
  // This comes first, so the reserved text is refused even if the preset already bears it.
  if (name == noPresetText) return false;
  const std::u16string wanted = name.toStdU16String();
  // Keeping the old name has to pass before the loop, which would otherwise find the preset itself
  // and refuse. An index outside the list skips this step, and the name is then checked against
  // every preset.
  if (index >= 0 && size_t(index) < list.size() && list[size_t(index)].name == wanted) return true;
  for (const GridPresetRecord& p : list)
    if (p.name == wanted) return false;
  return true;
}

CGridManDlg::CGridManDlg(GridPresetList presets, QWidget* parent) : QDialog(parent), presets_(std::move(presets)) {
  setObjectName(QStringLiteral("IDD_PRESETMAN"));
  setWindowTitle(QStringLiteral("Management"));
  setSizeGripEnabled(true);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("1136"));
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Several rows can be selected at once; Selected then returns -1 and the single-row buttons go
  // grey.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setHeaderLabels({xlate_qstring("ids_index"), xlate_qstring("ids_name")});
  list_->header()->setStretchLastSection(true);
  list_->setColumnWidth(0, ScaleX(50));
  auto* buttons = new QVBoxLayout;
  const std::pair<int, const char*> kButtons[] = {{kRename, "Rename..."}, {kRemove, "Remove"},   {kUp, "Up"},
                                                  {kDown, "Down"},        {kImport, "Import..."}, {kExport, "Export..."}};
  for (const auto& [id, text] : kButtons) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    // The name must be set before the connect calls below, which find the buttons through it.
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
  connect(Button(kRename), &QPushButton::clicked, this, &CGridManDlg::OnRename);
  connect(Button(kRemove), &QPushButton::clicked, this, &CGridManDlg::OnRemove);
  connect(Button(kUp), &QPushButton::clicked, this, &CGridManDlg::OnUp);
  connect(Button(kDown), &QPushButton::clicked, this, &CGridManDlg::OnDown);
  connect(Button(kImport), &QPushButton::clicked, this, &CGridManDlg::OnImport);
  connect(Button(kExport), &QPushButton::clicked, this, &CGridManDlg::OnExport);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CGridManDlg::UpdateButtons);
  xlate_dialog(this, "IDD_PRESETMAN");
  // Last, because filling the list also updates the buttons, which have to exist by then.
  Fill(-1);
}

// Gives null for a number that no button bears.
QPushButton* CGridManDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

int CGridManDlg::Selected() const {
  const QList<QTreeWidgetItem*> rows = list_->selectedItems();
  return rows.size() == 1 ? list_->indexOfTopLevelItem(rows.front()) : -1;
}

// A row that does not exist, such as -1, leaves nothing selected.
void CGridManDlg::Select(int row) {
  list_->clearSelection();
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
    item->setSelected(true);
    list_->setCurrentItem(item);
  }
  // Called directly because the selection signal comes only on a change; filling a new list with
  // no selection would not raise it.
  UpdateButtons();
}

// Numbers are given afresh from 1, so they stay consecutive after a removal or a swap.
void CGridManDlg::Fill(int select) {
  list_->clear();
  for (size_t i = 0; i < presets_.size(); ++i)
    list_->addTopLevelItem(new QTreeWidgetItem({QString::number(i + 1), QStringOfUnits(presets_[i].name)}));
  Select(select);
}

void CGridManDlg::UpdateButtons() {
  const bool one = Selected() >= 0;
  Button(kRename)->setEnabled(one);
  Button(kRemove)->setEnabled(one);
  // Both stay enabled on the first and last row too; OnUp and OnDown ignore a move past the end.
  Button(kUp)->setEnabled(one && presets_.size() >= 2);
  Button(kDown)->setEnabled(one && presets_.size() >= 2);
}

void CGridManDlg::OnRename() {
  const int row = Selected();
  if (row < 0) return;
  QString name;
  // A set chooser replaces the dialog, and with it the dialog's check, so the name is checked here
  // and a refusal is silent.
  if (chooseName) {
    name = QStringOfUnits(presets_[size_t(row)].name);
    if (!chooseName(name) || !GridPresetRenameAllowed(presets_, row, name, xlate_qstring("ids_fset"))) return;
  } else {
    CGridPresetRenameDlg dialog(presets_, row, this);
    if (dialog.DoModal() != IDOK) return;
    name = dialog.name;
  }
  presets_[size_t(row)].name = name.toStdU16String();
  list_->topLevelItem(row)->setText(1, name);
}

void CGridManDlg::OnRemove() {
  const int row = Selected();
  if (row < 0) return;
  presets_.erase(presets_.begin() + row);
  Fill(-1);
}

void CGridManDlg::OnUp() {
  const int row = Selected();
  // Covers both no selection, -1, and the first row, which has nothing above it.
  if (row <= 0) return;
  std::swap(presets_[size_t(row)], presets_[size_t(row - 1)]);
  // Selects the preset's new row, so repeated clicks keep moving the same one.
  Fill(row - 1);
}

void CGridManDlg::OnDown() {
  const int row = Selected();
  // With three presets row 2 stops here, as 2 + 1 is not below 3.
  if (row < 0 || size_t(row) + 1 >= presets_.size()) return;
  std::swap(presets_[size_t(row)], presets_[size_t(row + 1)]);
  Fill(row + 1);
}

void CGridManDlg::FileError(int code) {
  const char* key = code == kGridFileInvalid ? "ids_errfileformat" : code == kGridFileCannotOpen ? "ids_erropenfile"
                                                                                                 : "ids_errgeneric";
  ShowMessageBox(this, xlate_qstring(key), MessageIcon::Warning);
}

void CGridManDlg::OnImport() {
  const QString path = chooseFile ? chooseFile(false)
                                  : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                 kFilter + QStringLiteral(";;") + xlate_qstring("ids_allfiles") +
                                                                     QStringLiteral(" (*)"));
  if (path.isEmpty()) return;
  // The reader empties the list when it refuses the file; Cancel still restores it.
  const int code = LoadGridPresets(path.toStdString(), presets_);
  if (code != kGridFileOk) FileError(code);
  // Also runs after a failure, since presets_ may have changed and the rows must match it.
  Fill(-1);
}

void CGridManDlg::OnExport() {
  QString path = chooseFile ? chooseFile(true)
                            : QFileDialog::getSaveFileName(this, QString(), QString(),
                                                           kFilter + QStringLiteral(";;") + xlate_qstring("ids_allfiles") +
                                                               QStringLiteral(" (*)"));
  if (path.isEmpty()) return;
  // A path from the chooser is used exactly as given; the extension is added only to names typed
  // in the file dialog.
  if (!chooseFile && !path.contains(u'.')) path += QStringLiteral(".grid");
  if (const int code = WriteGridPresets(path.toStdString(), presets_); code != kGridFileOk) FileError(code);
}

}  // namespace kestrix
