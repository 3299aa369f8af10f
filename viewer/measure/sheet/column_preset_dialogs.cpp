/*
 * Lets the user name, rename and remove column presets, and carries the results into the
 * measurement state and the preset file. The two commands at the end drive it: each builds its
 * dialog, runs it through the dialog's replaceable Runner, and changes the state only after IDOK.
 * The name dialogs merely read the existing presets to refuse duplicates, while the management
 * dialog edits its own copy, so cancelling needs no undo. Both commands finish by writing the
 * whole list to the file, and their result is the result of that write.
 */
#include "column_preset_dialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "column_preset_commands.h"
#include "measure_list.h"
#include "measurement_module.h"
#include "message_box_sink.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Each limit is one above the longest name accepted: 256 allows 255 characters, 260 allows 259.
constexpr int kNewNameLimit = 256;
constexpr int kRenameLimit = 260;

bool NameTaken(const std::vector<ColumnPreset>& presets, const QString& name) {
  return std::any_of(presets.begin(), presets.end(), [&name](const ColumnPreset& p) { return p.name == name; });
}

// The parent owns the button. The id becomes its object name, by which OnInitDialog finds OK and
// Cancel again.
QPushButton* Button(QWidget* parent, const char* id, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(id));
  return b;
}

// Writes the list as it stands in the state, so it has to be updated first. When the list is
// absent the file goes away; details of the outcome land in file_report.
bool WritePresetFile(MeasurementState& state) {
  return SaveColumnPresetFile(state.presets.ColumnPresetList, state.files.PathOf(kColumnPresetsFile.extension),
                              &state.file_report);
}

}  // namespace

// ---- The name of a new preset.

CColumnPresetNameDlg::CColumnPresetNameDlg(const ColumnPresetList& list, QWidget* parent)
    : CNameDlg(QString(), kNewNameLimit, 1, parent), list_(list) {}

// The reference is to one function shared by the whole process: assigning to it changes every
// later run, so whoever replaces it must put the previous one back.
std::function<int(CColumnPresetNameDlg&)>& CColumnPresetNameDlg::Runner() {
  static std::function<int(CColumnPresetNameDlg&)> runner = [](CColumnPresetNameDlg& d) { return d.DoModal(); };
  return runner;
}

void CColumnPresetNameDlg::OnOK() {
  // This has to come first, as it sets the `name` that is compared below. Returning without
  // CloseWithOk keeps the dialog open for another try.
  ReadTrimmedName();
  if (PresetNameTaken(list_, name)) {
    ShowMessageBox(this, xlate_qstring("ids_errsamename"), MessageIcon::Information);
    return;
  }
  CloseWithOk();
}

// ---- Renaming.

CColpresetRenameDlg::CColpresetRenameDlg(const std::vector<ColumnPreset>& presets, const QString& current,
                                         QWidget* parent)
    : CNameDlg(current, kRenameLimit, 1, parent), presets_(presets), current_(current) {}

std::function<int(CColpresetRenameDlg&)>& CColpresetRenameDlg::Runner() {
  static std::function<int(CColpresetRenameDlg&)> runner = [](CColpresetRenameDlg& d) { return d.DoModal(); };
  return runner;
}

void CColpresetRenameDlg::OnOK() {
  ReadTrimmedName();
  // Its own name changes nothing; any other preset's is refused.
  if (current_.isEmpty() || name != current_) {
    // The searched list still contains the preset being renamed, which is why its own name has to
    // be let through before this point. A preset whose current name is empty gets no such pass:
    // leaving it empty finds the preset itself and is refused.
    if (NameTaken(presets_, name)) {
      ShowMessageBox(this, xlate_qstring("ids_errsamename"), MessageIcon::Information);
      return;
    }
  }
  CloseWithOk();
}

// ---- Management.

CColpresetManDlg::CColpresetManDlg(std::vector<ColumnPreset> list, QWidget* parent)
    : CResizableDialog(parent), presets(std::move(list)) {
  setObjectName(QStringLiteral("1644"));
  setWindowTitle(QStringLiteral("Column Presets"));
  list_ = new QTableWidget(0, 2, this);
  list_->setObjectName(QStringLiteral("1136"));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Several rows can be selected at once, but Rename and Remove work on one; UpdateButtons
  // disables them for any other number.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  list_->setMinimumSize(ScaleX(300), ScaleX(160));
  rename_ = Button(this, "1340", QStringLiteral("Rename..."));
  remove_ = Button(this, "1343", QStringLiteral("Remove"));
  QPushButton* ok = Button(this, "1", QStringLiteral("OK"));
  ok->setDefault(true);
  QPushButton* cancel = Button(this, "2", QStringLiteral("Cancel"));
  auto* side = new QVBoxLayout;
  side->addWidget(rename_);
  side->addWidget(remove_);
  side->addStretch();
  auto* body = new QHBoxLayout;
  body->addWidget(list_, 1);
  body->addLayout(side);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(rename_, &QPushButton::clicked, this, &CColpresetManDlg::OnRename);
  connect(remove_, &QPushButton::clicked, this, &CColpresetManDlg::OnRemove);
  connect(list_, &QTableWidget::itemSelectionChanged, this, &CColpresetManDlg::UpdateButtons);
}

std::function<int(CColpresetManDlg&)>& CColpresetManDlg::Runner() {
  static std::function<int(CColpresetManDlg&)> runner = [](CColpresetManDlg& d) { return d.DoModal(); };
  return runner;
}

// Closing the dialog in any way other than accepting it counts as cancelling.
int CColpresetManDlg::DoModal() {
  OnInitDialog();
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CColpresetManDlg::OnInitDialog() {
  // DoModal calls this too, so a dialog already prepared by a direct call is not filled and
  // anchored a second time.
  if (initialised_) return;
  initialised_ = true;
  xlate_dialog(this, "IDD_COLPRESETMAN");
  list_->setHorizontalHeaderLabels({xlate_qstring("ids_index"), xlate_qstring("ids_name")});
  const int index = ScaleX(50);
  list_->setColumnWidth(0, index);
  // The name column gets what the index column, the thickness of a scroll bar and 8 spare pixels
  // leave over. With a viewport of 300, an index of 50 and a bar of 16 that is 300 - 50 - 16 - 8 =
  // 226; a very narrow view still gets ScaleX(16).
  list_->setColumnWidth(1, std::max(ScaleX(16), list_->viewport()->width() - index -
                                                    list_->horizontalScrollBar()->sizeHint().height() - 8));
  list_->horizontalHeader()->setStretchLastSection(true);
  Fill();
  AnchorControl(list_, QPoint(0, 0), QPoint(100, 100));
  AnchorControl(rename_, QPoint(100, 0));
  AnchorControl(remove_, QPoint(100, 0));
  for (const char* id : {"1", "2"})
    if (auto* b = findChild<QPushButton*>(QLatin1String(id))) AnchorControl(b, QPoint(100, 100));
}

// Row i always shows presets[i]; renaming and removing use the row as an index into the vector, so
// the table must not be sorted or filtered on its own. clearContents leaves the header labels in
// place, and the table owns the new items.
void CColpresetManDlg::Fill() {
  list_->clearContents();
  list_->setRowCount(int(presets.size()));
  for (size_t i = 0; i < presets.size(); ++i) {
    list_->setItem(int(i), 0, new QTableWidgetItem(QString::number(i + 1)));
    list_->setItem(int(i), 1, new QTableWidgetItem(presets[i].name));
  }
  // Called directly because the first fill changes no selection and would send no signal.
  UpdateButtons();
}

// Gives -1 both for no selection and for several rows.
int CColpresetManDlg::SelectedRow() const {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  return rows.size() == 1 ? rows.front().row() : -1;
}

void CColpresetManDlg::UpdateButtons() {
  const bool one = SelectedRow() >= 0;
  rename_->setEnabled(one);
  remove_->setEnabled(one);
}

void CColpresetManDlg::OnRename() {
  const int row = SelectedRow();
  // The method is public and can be called while its button is disabled, so the row is checked
  // again here.
  if (row < 0 || size_t(row) >= presets.size()) return;
  CColpresetRenameDlg dialog(presets, presets[size_t(row)].name, this);
  if (CColpresetRenameDlg::Runner()(dialog) != IDOK) return;
  presets[size_t(row)].name = dialog.name;
  // Only the one cell is updated, which keeps the row selected; the copy and the table must change
  // together.
  list_->item(row, 1)->setText(dialog.name);
}

void CColpresetManDlg::OnRemove() {
  const int row = SelectedRow();
  if (row < 0 || size_t(row) >= presets.size()) return;
  presets.erase(presets.begin() + row);
  // A full refill renumbers the rows: removing the second of three makes the third number 2.
  Fill();
}

// ---- The commands.

bool SaveColumnPresetCommand(MeasurementState& state, CMeasureList& list, QWidget* parent) {
  ColumnPresetList& presets = state.presets.ColumnPresetList;
  CColumnPresetNameDlg dialog(presets, parent);
  if (CColumnPresetNameDlg::Runner()(dialog) != IDOK) return false;
  // Widths the user has dragged live in the list view until this call; it must precede
  // ColumnPresetFromTable, which reads state.layout.
  list.SaveColumnWidths();
  // The list is absent until the first preset is saved.
  if (!presets) presets.emplace();
  presets->push_back(ColumnPresetFromTable(state.layout, state.presets.CustomColumnList, dialog.name));
  // The preset is already in the list here and stays there for the session even if the write fails
  // and false is returned.
  return WritePresetFile(state);
}

bool ManageColumnPresetsCommand(MeasurementState& state, QWidget* parent) {
  ColumnPresetList& presets = state.presets.ColumnPresetList;
  // An absent list opens the dialog with no rows.
  CColpresetManDlg dialog(presets.value_or(std::vector<ColumnPreset>{}), parent);
  if (CColpresetManDlg::Runner()(dialog) != IDOK) return false;
  // Without a list there is nothing to take over, since the dialog can only rename and remove.
  if (presets) {
    // Having no presets is stored as an absent list, not as an empty one.
    if (dialog.presets.empty())
      presets.reset();
    else
      *presets = std::move(dialog.presets);
  }
  return WritePresetFile(state);
}

}  // namespace kestrix
