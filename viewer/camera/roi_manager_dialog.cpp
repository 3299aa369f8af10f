/*
 * Edits a working list of region presets, shown one per tree row with a check box for the default.
 * presets_ is the source of truth: handlers change it and then redraw through ShowRow() or
 * FillList(). Redrawing makes the tree send the same itemChanged signal as a user's click, so
 * filling_ marks the dialog's own updates and OnItemChanged() ignores them. OK and Cancel merely
 * close the dialog; the edited list stays in presets_.
 */
#include "roi_manager_dialog.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "message_box_sink.h"
#include "replace_file.h"
#include "screen_dpi.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

// Used as object names too: the constructor names the buttons with these numbers and Button()
// looks them up.
constexpr int kRoiRename = 1340, kRoiRemove = 1343, kRoiImport = 1334, kRoiExport = 1329;
constexpr int kDefaultColumn = 1;

QString RoiFilter() {
  return QStringLiteral("%1|%2|*.*||").arg(QStringLiteral("ROI Preset Files|*.roi"), xlate_qstring("ids_allfiles"));
}

// A model without a name gives an empty string, since a null pointer must not reach fromUtf8().
QString ModelName(const ModelInfo& model) { return QString::fromUtf8(model.name != nullptr ? model.name : ""); }

}  // namespace

CRoiPresetNameDlg::CRoiPresetNameDlg(const QString& current, std::vector<QString> names, QWidget* parent)
    : CNameDlg(current, 64, 0, parent), current_(current), names_(std::move(names)) {}

// The entry's own name is in names_ as well, so it is let through before the search; a name held
// by another entry shows the message and keeps the dialog open.
void CRoiPresetNameDlg::OnOK() {
  ReadTrimmedName();
  if (name != current_ && std::find(names_.begin(), names_.end(), name) != names_.end()) {
    ShowMessageBox(this, xlate_qstring("ids_errsamename"), MessageIcon::Information);
    return;
  }
  CloseWithOk();
}

CRoimanDlg::CRoimanDlg(uint32_t resolutionIndex, BinningFactors binning, const ModelInfo& model,
                       std::vector<RoiPreset> list, PresetDialogServices services, QWidget* parent)
    : CResizableDialog(parent), index_(resolutionIndex), binning_(binning), model_(model),
      presets_(std::move(list)), services_(std::move(services)) {
  setObjectName(QStringLiteral("IDD_ROIMAN"));
  setWindowTitle(QStringLiteral("Management"));
  resize(ScaleX(420), ScaleY(240));
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("1136"));
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHeaderLabels({xlate_qstring("ids_name"), xlate_qstring("ids_defaults"), xlate_qstring("ids_width"),
                          xlate_qstring("ids_height"), xlate_qstring("ids_xoff"), xlate_qstring("ids_yoff")});
  // The shares 1/3, 1/6 and four times 1/8 add up to the whole width. With c = 384 the columns are
  // 128, 64 and four of 48, together 384, which leaves room for a vertical scroll bar.
  const int c = ScaleX(400) - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int widths[] = {c / 3, c / 6, c / 8, c / 8, c / 8, c / 8};
  for (int i = 0; i < 6; ++i) list_->setColumnWidth(i, widths[i]);
  list_->headerItem()->setTextAlignment(kDefaultColumn, Qt::AlignCenter);
  auto* buttons = new QVBoxLayout;
  const std::pair<int, const char*> kButtons[] = {
      {kRoiRename, "Rename..."}, {kRoiRemove, "Remove"}, {kRoiImport, "Import..."}, {kRoiExport, "Export..."}};
  for (const auto& [id, text] : kButtons) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::number(id));
    // Keeps Enter on OK: a focused auto-default button would otherwise take it over.
    b->setAutoDefault(false);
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
  connect(Button(kRoiRename), &QPushButton::clicked, this, &CRoimanDlg::OnRename);
  connect(Button(kRoiRemove), &QPushButton::clicked, this, &CRoimanDlg::OnRemove);
  connect(Button(kRoiImport), &QPushButton::clicked, this, &CRoimanDlg::OnImport);
  connect(Button(kRoiExport), &QPushButton::clicked, this, &CRoimanDlg::OnExport);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CRoimanDlg::UpdateButtons);
  // Connected before the first FillList(), which is harmless only because filling_ is set while
  // the rows are built.
  connect(list_, &QTreeWidget::itemChanged, this, &CRoimanDlg::OnItemChanged);
  xlate_dialog(this, "IDD_ROIMAN");
  FillList();
}

QPushButton* CRoimanDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

// Gives -1 unless exactly one row is selected; the handlers return early on it.
int CRoimanDlg::Selected() const {
  const QList<QTreeWidgetItem*> rows = list_->selectedItems();
  return rows.size() == 1 ? list_->indexOfTopLevelItem(rows.front()) : -1;
}

void CRoimanDlg::Select(int row) {
  list_->clearSelection();
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
    item->setSelected(true);
    list_->setCurrentItem(item);
  }
  UpdateButtons();
}

// Copies one preset into its existing tree row; the row must be valid in both the tree and
// presets_. The old value of filling_ is put back rather than cleared, because FillList() calls
// this in a loop and its own guard must last until the loop ends.
void CRoimanDlg::ShowRow(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  const RoiPreset& p = presets_[size_t(row)];
  const bool was = filling_;
  filling_ = true;
  item->setText(0, p.name);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  // Without the guard, setting the check state here would come back through OnItemChanged() and
  // flip the default again.
  item->setCheckState(kDefaultColumn, p.def != 0 ? Qt::Checked : Qt::Unchecked);
  // Size is the difference of the edges, widened to 64 bits before subtracting so that edges far
  // apart cannot overflow: left 100 and right 740 show 640.
  item->setText(2, QString::number(int64_t(p.right) - p.left));
  item->setText(3, QString::number(int64_t(p.bottom) - p.top));
  item->setText(4, QString::number(p.left));
  item->setText(5, QString::number(p.top));
  filling_ = was;
}

void CRoimanDlg::FillList() {
  filling_ = true;
  list_->clear();
  // Empty rows are added first because ShowRow() looks its item up by position.
  for (size_t i = 0; i < presets_.size(); ++i) list_->addTopLevelItem(new QTreeWidgetItem);
  for (size_t i = 0; i < presets_.size(); ++i) ShowRow(int(i));
  filling_ = false;
  list_->clearSelection();
  UpdateButtons();
}

void CRoimanDlg::UpdateButtons() {
  const bool one = Selected() >= 0;
  Button(kRoiRename)->setEnabled(one);
  Button(kRoiRemove)->setEnabled(one);
  // Export writes the whole list, so it needs entries but no selection.
  Button(kRoiExport)->setEnabled(!presets_.empty());
}

// By the time this runs the tree has already changed the check box; ToggleDefault() flips the
// preset to match and redraws the row from it.
void CRoimanDlg::OnItemChanged(QTreeWidgetItem* item, int column) {
  if (filling_ || column != kDefaultColumn) return;
  const int row = list_->indexOfTopLevelItem(item);
  if (row >= 0) ToggleDefault(row);
}

// Flips the default mark of one row. If row 0 is the default and row 2 is clicked, row 2 becomes 1
// and row 0 drops to 0; clicking row 2 again leaves the list with no default at all.
void CRoimanDlg::ToggleDefault(int row) {
  if (row < 0 || size_t(row) >= presets_.size()) return;
  RoiPreset& p = presets_[size_t(row)];
  p.def = p.def != 0 ? 0 : 1;
  // At most one default: marking one clears the others.
  if (p.def != 0) {
    for (size_t i = 0; i < presets_.size(); ++i) {
      // Only rows that actually lose the mark are redrawn.
      if (int(i) != row && presets_[i].def != 0) {
        presets_[i].def = 0;
        ShowRow(int(i));
      }
    }
  }
  ShowRow(row);
}

void CRoimanDlg::OnRename() {
  const int row = Selected();
  if (row < 0) return;
  std::vector<QString> names;
  for (const RoiPreset& p : presets_) names.push_back(p.name);
  CRoiPresetNameDlg dialog(presets_[size_t(row)].name, std::move(names), this);
  dialog.OnInitDialog();
  // Any answer but OK keeps the old name.
  if (!(services_.runDialog ? services_.runDialog(dialog) : dialog.DoModal() == IDOK)) return;
  presets_[size_t(row)].name = dialog.name;
  ShowRow(row);
}

void CRoimanDlg::OnRemove() {
  const int row = Selected();
  if (row < 0) return;
  // Removing the default entry passes the mark to no other one. The list is then rebuilt with
  // nothing selected.
  presets_.erase(presets_.begin() + row);
  FillList();
}

void CRoimanDlg::OnImport() {
  const QString path = services_.chooseOpenFile ? services_.chooseOpenFile(RoiFilter()) : QString();
  if (path.isEmpty()) return;
  QFile file(path);
  // An empty file gets the same message as one that cannot be opened.
  if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
    ShowPresetError(this, kPresetCannotOpen);
    return;
  }
  // A preset list is a few hundred bytes; anything this long is not one.
  constexpr qint64 kMaxBytes = qint64(16) << 20;
  // Checked before readAll(), so an oversized file is never loaded into memory. The limit is 16 *
  // 1048576 = 16777216 bytes, and a file of exactly that size still passes.
  if (file.size() > kMaxBytes) {
    ShowPresetError(this, ostrel::kPresetBadFormat);
    return;
  }
  const QByteArray bytes = file.readAll();
  // The model, resolution index and binning go to the reader together with the bytes, so the
  // result depends on this dialog's camera mode as well as on the file.
  const int32_t result = ReadRoiPresetBlob(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size())),
                                           model_, index_, binning_, presets_);
  if (result < 0) {
    ShowPresetError(this, result);
    return;
  }
  FillList();
}

void CRoimanDlg::OnExport() {
  const QString path = services_.chooseSaveFile ? services_.chooseSaveFile(RoiFilter(), QStringLiteral("roi")) : QString();
  if (path.isEmpty()) return;
  // The blob has to stay alive until the write returns, because the view passed on does not own
  // its bytes.
  const std::vector<uint8_t> blob = WriteRoiPresetBlob(presets_, ModelName(model_), index_);
  // A file that cannot be written is passed over, as the dialog always did.
  ReplaceFileWith(QFile::encodeName(path).toStdString(),
                  std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
}

}  // namespace kestrix::camera
