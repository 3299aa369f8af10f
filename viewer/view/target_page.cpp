/*
 * Keeps an edited copy of a list of names in step with a two-column tree widget. The copy in
 * names_ leads: each edit changes it first, then appends one row or rebuilds them all through
 * Fill, so a row's position in the tree is also its name's index in names_. Selection changes and
 * edits end in UpdateButtons, which works out what may be clicked. Prompts, file access and the
 * final handover go through the optional callbacks in services_.
 */
#include "view/target_page.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "message_box_sink.h"
#include "name_dlg.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The decimal id becomes the object name, which is the key CTargetPage::Button searches by.
QPushButton* PageButton(QWidget* parent, int id, const char* text) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::number(id));
  return button;
}

QString TargetFilter() {
  return QStringLiteral("Target Files (*.tgt);;") + xlate_qstring("ids_allfiles") + QStringLiteral(" (*.*)");
}

QString ProgramFileDialog(QWidget* parent, bool save) {
  QFileDialog dialog(parent, QString(), QString(), TargetFilter());
  dialog.setDefaultSuffix(QStringLiteral("tgt"));
  dialog.setOption(QFileDialog::ReadOnly, false);
  // Saving must accept a name that does not exist yet, while opening insists on an existing file.
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  // Cancelling gives an empty string, the same answer an injected chooseFile gives, so callers
  // test only for emptiness.
  return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                 : QString();
}

std::optional<QString> ProgramNameDialog(QWidget* parent) {
  std::unique_ptr<CNameDlg> dialog = MakeTargetNameDlg(parent);
  if (dialog->DoModal() != IDOK) return std::nullopt;
  return dialog->name;
}

}  // namespace

std::unique_ptr<CNameDlg> MakeTargetNameDlg(QWidget* parent) {
  auto dialog = std::make_unique<CNameDlg>(QString(), 0, 1, parent);
  dialog->OnInitDialog();
  dialog->setWindowTitle(xlate_qstring("ids_target"));
  return dialog;
}

CTargetPage::CTargetPage(QStringList names, TargetPageServices services, QWidget* parent)
    : QWidget(parent), names_(std::move(names)), services_(std::move(services)) {
  setObjectName(QStringLiteral("IDD_TARGET"));
  setWindowTitle(xlate_qstring("ids_target"));
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("1136"));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHeaderLabels({xlate_qstring("ids_index"), xlate_qstring("ids_name")});
  list_->header()->setStretchLastSection(true);
  // The width is 50 pixels at 96 dpi, so 75 at 144 dpi. Multiplying first matters: 144 / 96 alone
  // would truncate to 1 in integers.
  list_->setColumnWidth(0, 50 * logicalDpiX() / 96);
  add_ = PageButton(this, 1175, "Add...");
  remove_ = PageButton(this, 1343, "Remove");
  up_ = PageButton(this, 1346, "Up");
  down_ = PageButton(this, 1350, "Down");
  import_ = PageButton(this, 1334, "Import...");
  export_ = PageButton(this, 1329, "Export...");
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {add_, remove_, up_, down_, import_, export_}) buttons->addWidget(b);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  xlate_dialog(this, "IDD_TARGET");
  connect(add_, &QPushButton::clicked, this, &CTargetPage::OnAdd);
  connect(remove_, &QPushButton::clicked, this, &CTargetPage::OnRemove);
  connect(up_, &QPushButton::clicked, this, &CTargetPage::OnUp);
  connect(down_, &QPushButton::clicked, this, &CTargetPage::OnDown);
  connect(import_, &QPushButton::clicked, this, &CTargetPage::OnImport);
  connect(export_, &QPushButton::clicked, this, &CTargetPage::OnExport);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CTargetPage::UpdateButtons);
  Fill(-1);
}

// Returns null for an id that none of the six buttons carries.
QPushButton* CTargetPage::Button(int id) const {
  for (QPushButton* b : {add_, remove_, up_, down_, import_, export_})
    if (b->objectName() == QString::number(id)) return b;
  return nullptr;
}

// Rebuilds every row, which also renumbers them from 1; -1 leaves nothing selected. Item pointers
// taken before the call are dead afterwards, because clear() deletes the items.
void CTargetPage::Fill(int selected) {
  list_->clear();
  for (int i = 0; i < names_.size(); ++i)
    list_->addTopLevelItem(new QTreeWidgetItem({QString::number(i + 1), names_[i]}));
  if (QTreeWidgetItem* item = selected >= 0 ? list_->topLevelItem(selected) : nullptr) {
    list_->setCurrentItem(item);
    item->setSelected(true);
  }
  // Called explicitly because the number of names may have changed without any change of
  // selection.
  UpdateButtons();
}

int CTargetPage::SingleSelection() const {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  return selected.size() == 1 ? list_->indexOfTopLevelItem(selected.front()) : -1;
}

// Up and Down depend on the count, not on the position: with two names and the first selected, Up
// is enabled and OnUp simply does nothing.
void CTargetPage::UpdateButtons() {
  const bool one = SingleSelection() >= 0;
  remove_->setEnabled(one);
  up_->setEnabled(one && names_.size() >= 2);
  down_->setEnabled(one && names_.size() >= 2);
}

void CTargetPage::OnAdd() {
  const std::optional<QString> name = services_.askName ? services_.askName(this) : ProgramNameDialog(this);
  if (!name) return;
  // The comparison is exact and case-sensitive, so "m42" may stand beside "M42".
  if (names_.contains(*name)) {
    // The cut comes after the name is inserted, so a very long name shortens the message's tail.
    ShowMessageBox(this, xlate_qformat("ids_sametarget", *name).left(511), MessageIcon::Information);
    return;
  }
  names_.push_back(*name);
  // Appending a single row keeps the user's selection, which Fill would drop. The size already
  // counts the new name, so the second name gets number 2.
  list_->addTopLevelItem(new QTreeWidgetItem({QString::number(names_.size()), *name}));
  // Going from one name to two can enable Up and Down while the selection stays the same.
  UpdateButtons();
  emit Modified();
}

// Both rows must be valid indexes, which OnUp and OnDown check beforehand. The selection follows
// the moved name to its new row, so repeated clicks keep moving it.
void CTargetPage::Swap(int row, int other) {
  names_.swapItemsAt(row, other);
  Fill(other);
  emit Modified();
}

void CTargetPage::OnUp() {
  const int row = SingleSelection();
  // This one test turns away both the first row and the -1 of no single selection.
  if (row > 0) Swap(row, row - 1);
}

void CTargetPage::OnDown() {
  const int row = SingleSelection();
  if (row >= 0 && row + 1 < names_.size()) Swap(row, row + 1);
}

void CTargetPage::OnRemove() {
  const int row = SingleSelection();
  if (row < 0) return;
  names_.removeAt(row);
  // Nothing stays selected, so Remove is disabled until the user picks another row.
  Fill(-1);
  emit Modified();
}

void CTargetPage::OnImport() {
  const QString path = services_.chooseFile ? services_.chooseFile(this, false) : ProgramFileDialog(this, false);
  QStringList read;
  // A refused file leaves the list as it was, without a word; an import alone does
  // not mark the page modified.
  if (path.isEmpty() || !services_.readFile || !services_.readFile(path, &read)) return;
  names_ = std::move(read);
  Fill(-1);
}

void CTargetPage::OnExport() {
  const QString path = services_.chooseFile ? services_.chooseFile(this, true) : ProgramFileDialog(this, true);
  if (!path.isEmpty() && services_.writeFile) services_.writeFile(path, names_);
}

bool CTargetPage::OnApply() {
  if (services_.apply) services_.apply(names_);
  return true;
}

}  // namespace kestrix
