/*
 * Edits the nosepiece setup on a private copy, working_, which reaches the live state only through
 * accept. The free functions hold the rules for ports, slot counts and names without needing the
 * window, and the two dialogs call them. An accepted slot count resizes working_.vec first and the
 * rows of list_ after it, so a row number is also the index into the vector. Rename and
 * calibration change working_ through that index and then refresh the one row. accept collects the
 * remaining fields, closes the window and hands the copy to ApplyNosepieceTable.
 */
#include "nose_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "measurement_module.h"
#include "message_box_sink.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Shared by the whole process: a lister set once serves each later SerialPortNames call until an
// empty function replaces it.
std::function<QStringList()>& Lister() {
  static std::function<QStringList()> lister;
  return lister;
}

}  // namespace

QStringList SerialPortNames() {
  QStringList names;
  if (Lister()) {
    names = Lister()();
  } else {
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) names << port.portName();
  }
  // The order is by character code, so ttyS10 comes before ttyS2 and capitals before small
  // letters. Names that differ only in case both stay.
  std::sort(names.begin(), names.end());
  names.removeDuplicates();
  return names;
}

void SetSerialPortLister(std::function<QStringList()> lister) { Lister() = std::move(lister); }

void FillNosePortBox(QComboBox& box, const QString& com) {
  box.clear();
  box.addItems(SerialPortNames());
  // Adding items to an empty box selects the first one. Without this reset an empty `com` would
  // show, and on OK store, a port that nobody chose.
  box.setCurrentIndex(-1);
  if (com.isEmpty()) return;
  // The whole name must match: a prefix would put another port (ttyS10 for ttyS1) in
  // the place of the stored one.
  int found = -1;
  // Stops at the first match. For a stored "TTYusb0" the box then shows the system's own spelling,
  // "ttyUSB0".
  for (int i = 0; i < box.count() && found < 0; ++i)
    if (box.itemText(i).compare(com, Qt::CaseInsensitive) == 0) found = i;
  if (found < 0) {
    box.addItem(com);
    found = box.count() - 1;
  }
  box.setCurrentIndex(found);
}

// In an editable box currentText is the text of the edit line, so a typed port needs no item in
// the list.
QString NosePortText(const QComboBox& box) { return box.currentText(); }

SlotCount ReadSlotCount(const QString& typed) {
  bool number = false;
  // toInt converts the whole text or fails: "2.5" and "" are not numbers, " 5 " gives 5 after
  // trimming, and "-3" converts but fails the range check below. A refused text comes back with
  // count 0, so callers test `refusal` first.
  const int count = typed.trimmed().toInt(&number);
  if (!number) return {0, xlate_qstring("ids_integerinvalid")};
  if (count < kMinNoseSlots || count > kMaxNoseSlots)
    return {0, xlate_qformat("ids_intminmax", kMinNoseSlots, kMaxNoseSlots)};
  return {count, {}};
}

void ResizeObjectives(NosepieceTable& table, int count) {
  // An equal count returns before the naming loop, so a name the user emptied stays empty until
  // the number changes. Going from 5 to 7 with slot 3 unnamed fills in #3, #6 and #7.
  if (count < 0 || size_t(count) == table.vec.size()) return;
  table.vec.resize(size_t(count));
  for (size_t i = 0; i < table.vec.size(); ++i)
    if (table.vec[i].name.isEmpty()) table.vec[i].name = QStringLiteral("#%1").arg(i + 1);
}

std::optional<QString> AcceptObjectiveName(const NosepieceTable& table, size_t index, const QString& typed,
                                           const std::function<bool(const QString&)>& magnification_exists) {
  QString name = typed;
  while (!name.isEmpty() && name.back().isSpace()) name.chop(1);
  name.truncate(127);
  // Returned ahead of the checks for names in use, so several objectives may be unnamed at once.
  if (name.isEmpty()) return name;
  // The objective's own entry is skipped, so confirming an unchanged name succeeds. The comparison
  // is exact: "10X" is accepted beside another objective's "10x".
  for (size_t i = 0; i < table.vec.size(); ++i)
    if (i != index && table.vec[i].name == name) return std::nullopt;
  if (magnification_exists && magnification_exists(name)) return std::nullopt;
  return name;
}

// `table` is kept by reference and must outlive the dialog. An index past the end starts with an
// empty name, and OnOK then does nothing.
CNoseNameDlg::CNoseNameDlg(NosepieceTable& table, size_t index, std::function<bool(const QString&)> magnification_exists,
                           QWidget* parent)
    : CNameDlg(index < table.vec.size() ? table.vec[index].name : QString(), 128, 0, parent),
      table_(table),
      index_(index),
      magnification_exists_(std::move(magnification_exists)) {}

// CloseWithOk is reached only after an accepted name; the early returns keep the dialog open. The
// name is written straight into the table, where OnRename reads it back.
void CNoseNameDlg::OnOK() {
  if (index_ >= table_.vec.size()) return;
  const std::optional<QString> accepted = AcceptObjectiveName(table_, index_, Edit()->text(), magnification_exists_);
  if (!accepted) {
    QString typed = Edit()->text();
    while (!typed.isEmpty() && typed.back().isSpace()) typed.chop(1);
    ShowMessageBox(this, xlate_qformat("ids_calibratedlgmagnificationexists", typed), MessageIcon::Error);
    return;
  }
  name = *accepted;
  table_.vec[index_].name = *accepted;
  CloseWithOk();
}

namespace {

// Which way the slot buttons step the count.
void StepSlots(QLineEdit& edit, int step) {
  bool number = false;
  const int now = edit.text().trimmed().toInt(&number);
  // At the limits the count stays put: 9 stepped up is still 9. A field that holds no number
  // restarts at the minimum, 2.
  const int next = std::clamp(number ? now + step : kMinNoseSlots, kMinNoseSlots, kMaxNoseSlots);
  edit.setText(QString::number(next));
}

}  // namespace

// `state` is kept by reference and must outlive the window. Its table is copied once, here, so
// later changes to the live table do not show in an open window; a missing table starts as a
// default one.
CNoseDlg::CNoseDlg(MeasurementState& state, std::vector<std::pair<std::string, QString>> vendors,
                   std::function<bool(const QString&)> magnification_exists, QWidget* parent)
    : CResizableDialog(parent),
      state_(state),
      working_(state.nosepiece.table ? *state.nosepiece.table : NosepieceTable{}),
      magnification_exists_(std::move(magnification_exists)) {
  setWindowTitle(QStringLiteral("Nosepieces"));
  const auto label = [this](const char* text) { return new QLabel(QLatin1String(text), this); };
  vendors_ = new QComboBox(this);
  vendors_->setObjectName(QStringLiteral("1143"));
  types_ = new QComboBox(this);
  types_->setObjectName(QStringLiteral("1152"));
  ports_ = new QComboBox(this);
  ports_->setObjectName(QStringLiteral("1147"));
  ports_->setEditable(true);
  slots_ = new QLineEdit(this);
  slots_->setObjectName(QStringLiteral("1039"));
  // One character is enough for the whole range of 2 to 9.
  slots_->setMaxLength(1);
  slots_->setFixedWidth(ScaleX(28));
  auto* up = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  auto* down = new QToolButton(this);
  down->setArrowType(Qt::DownArrow);
  auto* spin = new QWidget(this);
  spin->setObjectName(QStringLiteral("1149"));
  auto* spin_layout = new QVBoxLayout(spin);
  spin_layout->setContentsMargins(0, 0, 0, 0);
  spin_layout->setSpacing(0);
  for (QToolButton* b : {up, down}) {
    b->setFixedSize(ScaleX(16), ScaleY(11));
    spin_layout->addWidget(b);
  }
  rename_ = new QPushButton(QStringLiteral("Rename..."), this);
  rename_->setObjectName(QStringLiteral("1092"));
  calibrate_ = new QPushButton(QStringLiteral("Calibrate..."), this);
  calibrate_->setObjectName(QStringLiteral("1101"));
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("1136"));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  list_->setHeaderLabels({xlate_qstring("ids_name"), xlate_qstring("ids_res")});
  list_->headerItem()->setTextAlignment(1, Qt::AlignCenter);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));

  auto* fields = new QGridLayout;
  fields->addWidget(label("Vendor:"), 0, 0);
  fields->addWidget(vendors_, 0, 1, 1, 3);
  fields->addWidget(label("Type:"), 1, 0);
  fields->addWidget(types_, 1, 1);
  fields->addWidget(label("COM:"), 2, 0);
  fields->addWidget(ports_, 2, 1, 1, 3);
  fields->addWidget(label("Slot:"), 3, 0);
  auto* slot_row = new QHBoxLayout;
  slot_row->setSpacing(0);
  slot_row->addWidget(slots_);
  slot_row->addWidget(spin);
  slot_row->addStretch();
  fields->addLayout(slot_row, 3, 1);
  fields->setColumnStretch(3, 1);
  auto* side = new QVBoxLayout;
  side->addWidget(rename_);
  side->addWidget(calibrate_);
  side->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(list_, 1);
  middle->addLayout(side);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(middle, 1);
  layout->addLayout(buttons);
  xlate_dialog(this, "IDD_NOSE");

  // Entry 0 stands for no vendor and carries an empty tag; accept relies on that position.
  vendors_->addItem(QStringLiteral("%1 (%2)").arg(xlate_qstring("ids_na"), xlate_qstring("ids_dis")), QString());
  for (const auto& [tag, name] : vendors) vendors_->addItem(name, QString::fromStdString(tag));
  int vendor = 0;
  // Starts at 1 to pass over the "no vendor" entry. A stored tag that is not among `vendors`
  // leaves entry 0 selected.
  for (int i = 1; i < vendors_->count() && vendor == 0 && !working_.vendor.empty(); ++i)
    if (vendors_->itemData(i).toString().toStdString() == working_.vendor) vendor = i;
  vendors_->setCurrentIndex(vendor);
  FillNosePortBox(*ports_, working_.com);
  types_->addItem(xlate_qstring("ids_elc"));
  types_->addItem(xlate_qstring("ids_mau"));
  types_->setCurrentIndex(working_.electric ? 0 : 1);
  slots_->setText(QString::number(working_.vec.empty() ? 5 : int(working_.vec.size())));

  // The hook is looked up at the time of the call, so it may be set after the window opens;
  // without one the call does nothing.
  open_calibrate = [this](int index, NosepieceTable& table) {
    if (state_.open_calibrate_dialog) state_.open_calibrate_dialog(index, table);
  };
  run_name_dialog = [](CNoseNameDlg& dialog) { return dialog.DoModal(); };
  // textEdited fires for the user's typing but not for setText, which is why the step buttons
  // below call OnSlotCountChanged themselves.
  connect(slots_, &QLineEdit::textEdited, this, &CNoseDlg::OnSlotCountChanged);
  connect(up, &QToolButton::clicked, this, [this] {
    StepSlots(*slots_, 1);
    OnSlotCountChanged();
  });
  connect(down, &QToolButton::clicked, this, [this] {
    StepSlots(*slots_, -1);
    OnSlotCountChanged();
  });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CNoseDlg::UpdateButtons);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &CNoseDlg::OnRename);
  connect(rename_, &QPushButton::clicked, this, &CNoseDlg::OnRename);
  connect(calibrate_, &QPushButton::clicked, this, &CNoseDlg::OnCalibrate);
  connect(ok, &QPushButton::clicked, this, &CNoseDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CNoseDlg::reject);

  rename_->setEnabled(false);
  calibrate_->setEnabled(false);
  // OnSlotCountChanged returns at once until this is set, so it must come before the call that
  // fills the list.
  initialised_ = true;
  OnSlotCountChanged();
  // Two halves of the list, less a margin and a scroll bar.
  resize(ScaleX(360), ScaleY(300));
  // With a scale of 1 this gives (360 - 120) / 2 - 4 = 116, well above the minimum of 60 used
  // below.
  const int half = (ScaleX(360) - ScaleX(120)) / 2 - ScaleX(4);
  list_->setColumnWidth(0, std::max(half, ScaleX(60)));
  AnchorControl(vendors_, {0, 0}, QPoint(100, 0));
  AnchorControl(ports_, {0, 0}, QPoint(100, 0));
  AnchorControl(list_, {0, 0}, QPoint(100, 100));
  AnchorControl(rename_, {100, 0});
  AnchorControl(calibrate_, {100, 0});
  AnchorControl(ok, {50, 100});
  AnchorControl(cancel, {50, 100});
}

// Formats from working_, so a calibration shows in the list before OK makes it live.
QString CNoseDlg::ResolutionText(int index) const {
  return FormatObjectiveResolution(working_, index, int(state_.defaults.Decimal), state_.decimal_separator);
}

// Gives -1 for several selected rows as well as for none, since rename and calibration work on a
// single objective.
int CNoseDlg::SelectedRow() const {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  return selected.size() == 1 ? list_->indexOfTopLevelItem(selected.front()) : -1;
}

// A refused text leaves working_ and the rows as they were. With a valid one the vector is resized
// first, because the new rows read their names and resolutions from it.
void CNoseDlg::OnSlotCountChanged() {
  if (!initialised_) return;
  const SlotCount typed = ReadSlotCount(slots_->text());
  if (!typed.refusal.isEmpty()) {
    slots_->setFocus();
    ShowMessageBox(this, typed.refusal, MessageIcon::Information);
    return;
  }
  ResizeObjectives(working_, typed.count);
  while (list_->topLevelItemCount() > typed.count) delete list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
  // Rows are added and removed at the end only, which keeps the remaining row numbers equal to
  // their vector indices. An item built with list_ as parent is appended to it and owned by it.
  while (list_->topLevelItemCount() < typed.count) {
    const int i = list_->topLevelItemCount();
    auto* item = new QTreeWidgetItem(list_, {working_.vec[size_t(i)].name, ResolutionText(i)});
    item->setTextAlignment(1, Qt::AlignCenter);
  }
  UpdateButtons();
}

void CNoseDlg::UpdateButtons() {
  const bool one = SelectedRow() >= 0;
  rename_->setEnabled(one);
  calibrate_->setEnabled(one && live_view_active && live_view_active());
}

void CNoseDlg::OnRename() {
  const int row = SelectedRow();
  if (row < 0) return;
  CNoseNameDlg dialog(working_, size_t(row), magnification_exists_, this);
  if (run_name_dialog(dialog) != 1) return;
  list_->topLevelItem(row)->setText(0, working_.vec[size_t(row)].name);
}

// The live view is asked again here, because it may have ended since UpdateButtons last set the
// button.
void CNoseDlg::OnCalibrate() {
  const int row = SelectedRow();
  if (row < 0 || !live_view_active || !live_view_active()) return;
  open_calibrate(row, working_);
}

void CNoseDlg::ObjectiveCalibrated(int index) {
  // topLevelItem returns null for an index outside the list, for instance when the row was removed
  // in the meantime; the call then has no effect.
  if (QTreeWidgetItem* item = list_->topLevelItem(index)) item->setText(1, ResolutionText(index));
}

// The slot field is not read again: the table keeps the last count that was accepted.
void CNoseDlg::accept() {
  const int vendor = vendors_->currentIndex();
  working_.vendor = vendor > 0 ? vendors_->itemData(vendor).toString().toStdString() : std::string();
  working_.com = NosePortText(*ports_);
  working_.electric = types_->currentIndex() == 0;
  CResizableDialog::accept();
  // The window has already been accepted by now, so the message belongs to its parent. The last
  // entry of `unwritten` supplies the path and the reason.
  if (!ApplyNosepieceTable(state_, working_) && !state_.file_report.unwritten.empty()) {
    const UnwrittenSettingsFile& failed = state_.file_report.unwritten.back();
    ShowMessageBox(parentWidget(), xlate_qformat("ids_nosewritefail", failed.path, failed.reason), MessageIcon::Error);
  }
}

}  // namespace kestrix
