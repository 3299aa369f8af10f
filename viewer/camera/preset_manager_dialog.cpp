/*
 * Edits a list of presets in memory, in one of two modes picked by whether preset_ is null. With a
 * camera, the constructor copies its records into records_; without one, devicePresets_ is the
 * list. The button handlers change that list first and then bring the tree into line, so a row
 * number in the tree is also an index into the active vector. Nothing is written to the camera
 * until accept(), so Cancel simply drops the edits.
 */
#include "preset_manager_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "camera_calls.h"
#include "message_box_sink.h"
#include "screen_dpi.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

// These numbers double as object names: the constructor names each button after its id and
// Button() finds it by that text.
constexpr int kRename = 1340, kRemove = 1343, kUp = 1346, kDown = 1350, kImport = 1334, kExport = 1329;

QString FileFilter() {
  return QStringLiteral("%1|%2|*.*||").arg(QStringLiteral("Preset Files|*.pgt"), xlate_qstring("ids_allfiles"));
}

}  // namespace

CCameraPresetRenameDlg::CCameraPresetRenameDlg(const QString& current, std::vector<QString> names, QWidget* parent)
    : CNameDlg(current, 128, 0, parent), current_(current), names_(std::move(names)) {}

// The list passed in still contains the entry's own name, so the comparison with current_ has to
// come first. With "one" and "two" listed, renaming "two" to "two" closes the dialog, while "one"
// shows the message and leaves it open for another try.
void CCameraPresetRenameDlg::OnOK() {
  ReadTrimmedName();
  if (name != current_ && std::find(names_.begin(), names_.end(), name) != names_.end()) {
    ShowMessageBox(this, xlate_qstring("ids_errsamename"), MessageIcon::Information);
    return;
  }
  CloseWithOk();
}

CPresetManDlg::CPresetManDlg(PresetCalls* preset, const std::vector<DevicePreset>& devicePresets,
                             PresetDialogServices services, QWidget* parent)
    : CResizableDialog(parent), preset_(preset), services_(std::move(services)), devicePresets_(devicePresets) {
  if (preset_ != nullptr) {
    preset_->get_PresetName(owner_);
    const uint32_t n = preset_->get_PresetCount();
    for (uint32_t i = 0; i < n; ++i) {
      PresetRecord record{};
      // The record is filled through a raw pointer, so PresetRecord must be as large as what the
      // camera writes.
      preset_->get_Preset(int32_t(i), record.data());
      records_.push_back(record);
    }
  }
  setObjectName(QStringLiteral("IDD_PRESETMAN"));
  setWindowTitle(QStringLiteral("Management"));
  resize(ScaleX(360), ScaleY(240));
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("1136"));
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHeaderLabels({xlate_qstring("ids_index"), xlate_qstring("ids_name")});
  list_->setColumnWidth(0, ScaleX(50));
  list_->header()->setStretchLastSection(true);
  auto* buttons = new QVBoxLayout;
  const std::pair<int, const char*> kButtons[] = {{kRename, "Rename..."}, {kRemove, "Remove"},   {kUp, "Up"},
                                                  {kDown, "Down"},        {kImport, "Import..."}, {kExport, "Export..."}};
  for (const auto& [id, text] : kButtons) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::number(id));
    // Buttons in a QDialog are auto-default unless told otherwise; a focused one would then take
    // the Enter key from OK.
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
  connect(ok, &QPushButton::clicked, this, &CPresetManDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Button() searches the children by name, so these connections have to follow the loop that
  // creates and names the buttons.
  connect(Button(kRename), &QPushButton::clicked, this, &CPresetManDlg::OnRename);
  connect(Button(kRemove), &QPushButton::clicked, this, &CPresetManDlg::OnRemove);
  connect(Button(kUp), &QPushButton::clicked, this, &CPresetManDlg::OnUp);
  connect(Button(kDown), &QPushButton::clicked, this, &CPresetManDlg::OnDown);
  connect(Button(kImport), &QPushButton::clicked, this, &CPresetManDlg::OnImport);
  connect(Button(kExport), &QPushButton::clicked, this, &CPresetManDlg::OnExport);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CPresetManDlg::UpdateButtons);
  xlate_dialog(this, "IDD_PRESETMAN");
  FillList(-1);
}

QPushButton* CPresetManDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

// The name ends at the first zero, or fills all 64 units if there is none; "SimCam" gives a view
// of 6. The view points into owner_ and must not outlive the dialog.
std::u16string_view CPresetManDlg::OwnerName() const {
  return std::u16string_view(owner_, size_t(std::find(std::begin(owner_), std::end(owner_), u'\0') - owner_));
}

size_t CPresetManDlg::Count() const { return preset_ != nullptr ? records_.size() : devicePresets_.size(); }

std::vector<QString> CPresetManDlg::Names() const {
  std::vector<QString> names;
  if (preset_ != nullptr) {
    for (const PresetRecord& r : records_) names.push_back(PresetRecordName(r));
  } else {
    for (const DevicePreset& p : devicePresets_) names.push_back(p.name);
  }
  return names;
}

// Returns -1 when nothing is selected, which the handlers take as "do nothing".
int CPresetManDlg::Selected() const {
  const QList<QTreeWidgetItem*> rows = list_->selectedItems();
  return rows.size() == 1 ? list_->indexOfTopLevelItem(rows.front()) : -1;
}

// A row outside the list, such as -1, finds no item and so just clears the selection. The buttons
// are refreshed explicitly because a selection that was already empty sends no change signal.
void CPresetManDlg::Select(int row) {
  list_->clearSelection();
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
    item->setSelected(true);
    list_->setCurrentItem(item);
  }
  UpdateButtons();
}

// Rebuilds every row from the active vector, so the index column always counts from 1 in the
// current order, and then selects the given row or, with -1, none.
void CPresetManDlg::FillList(int selection) {
  list_->clear();
  const std::vector<QString> names = Names();
  for (size_t i = 0; i < names.size(); ++i)
    list_->addTopLevelItem(new QTreeWidgetItem({QString::number(i + 1), names[i]}));
  Select(selection);
}

void CPresetManDlg::UpdateButtons() {
  const bool one = Selected() >= 0;
  Button(kRename)->setEnabled(one);
  Button(kRemove)->setEnabled(one);
  // Up and Down depend on the number of entries, not on the row: on the first of three rows Up
  // stays enabled, and OnUp() ignores the click.
  Button(kUp)->setEnabled(one && Count() >= 2);
  Button(kDown)->setEnabled(one && Count() >= 2);
}

void CPresetManDlg::OnRename() {
  const int row = Selected();
  if (row < 0) return;
  std::vector<QString> names = Names();
  CCameraPresetRenameDlg dialog(names[size_t(row)], names, this);
  dialog.OnInitDialog();
  // Without a runDialog service the dialog runs itself; any answer but OK leaves the entry as it
  // was.
  if (!(services_.runDialog ? services_.runDialog(dialog) : dialog.DoModal() == IDOK)) return;
  if (preset_ != nullptr) {
    SetPresetRecordName(records_[size_t(row)], dialog.name);
  } else {
    devicePresets_[size_t(row)].name = dialog.name;
  }
  // Renaming moves nothing, so only the name cell is updated and the selection survives.
  list_->topLevelItem(row)->setText(1, dialog.name);
}

void CPresetManDlg::OnRemove() {
  const int row = Selected();
  if (row < 0) return;
  if (preset_ != nullptr) {
    records_.erase(records_.begin() + row);
  } else {
    devicePresets_.erase(devicePresets_.begin() + row);
  }
  FillList(-1);
}

// Both indices must be valid for the active vector; OnUp() and OnDown() check the ends before
// calling.
void CPresetManDlg::Swap(int a, int b) {
  if (preset_ != nullptr) {
    std::swap(records_[size_t(a)], records_[size_t(b)]);
  } else {
    std::swap(devicePresets_[size_t(a)], devicePresets_[size_t(b)]);
  }
}

void CPresetManDlg::OnUp() {
  const int row = Selected();
  if (row <= 0) return;
  Swap(row, row - 1);
  FillList(row - 1);
}

void CPresetManDlg::OnDown() {
  const int row = Selected();
  // Adding 1 to the row, rather than subtracting 1 from the unsigned Count(), avoids wrapping at
  // zero. With three entries, row 2 gives 3 >= 3 and stops.
  if (row < 0 || size_t(row) + 1 >= Count()) return;
  Swap(row, row + 1);
  FillList(row + 1);
}

void CPresetManDlg::OnImport() {
  // A missing service counts as a cancelled choice.
  const QString path = services_.chooseOpenFile ? services_.chooseOpenFile(FileFilter()) : QString();
  if (path.isEmpty()) return;
  int32_t result = 0;
  if (preset_ != nullptr) {
    result = ReadPresetFile(path, OwnerName(), records_);
  } else {
    // The device file is read into a separate vector, so a failed read leaves the working list
    // intact.
    std::vector<DevicePreset> read;
    result = ReadDevicePresetFile(path, read);
    if (result == 0) devicePresets_ = std::move(read);
  }
  if (result < 0) {
    ShowPresetError(this, result);
    return;
  }
  FillList(-1);
}

void CPresetManDlg::OnExport() {
  const QString path = services_.chooseSaveFile ? services_.chooseSaveFile(FileFilter(), QStringLiteral("pgt")) : QString();
  if (path.isEmpty()) return;
  const int32_t result =
      preset_ != nullptr ? WritePresetFile(path, OwnerName(), records_) : WriteDevicePresetFile(path, devicePresets_);
  if (result < 0) ShowPresetError(this, result);
}

void CPresetManDlg::accept() {
  if (preset_ != nullptr) {
    // An empty list empties the camera's; the answer is not reported.
    preset_->put_Presets(records_.empty() ? nullptr : records_.data(), uint32_t(records_.size()));
  }
  QDialog::accept();
}

}  // namespace kestrix::camera
