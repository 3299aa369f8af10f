/*
 * Edits the slot count of a filter wheel and the name of each slot. The constructor turns the
 * given count into a combo item and calls OnSelChange, which fits the rows to the count and reads
 * the names of appended rows from the profile. A rename changes the row's text alone, so the rows
 * are the working copy until accept writes them back. Slots count from zero in the profile and
 * from one on screen.
 */
#include "fw_slot_dialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include <string>

#include "name_dlg.h"
#include "profile_store.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

constexpr int kFwSlotCombo = 1143, kFwRename = 1092, kFwList = 1136;
// OnRename cuts a name to one less than this, which gives the 31 characters a row can hold.
constexpr int kFwNameLength = 32;

}  // namespace

int FwSlotCountOfIndex(int index) { return index == 0 ? 5 : index == 2 ? 8 : 7; }
int FwIndexOfSlotCount(int count) { return count == 5 ? 0 : count == 8 ? 2 : 1; }
// The index is taken as unsigned, so a negative one gives a large number, not a minus sign; slot 0
// is "Name0".
std::string FwSlotNameValue(int index) { return "Name" + std::to_string(unsigned(index)); }

// The raw count is held only until OnSelChange replaces it: 6 selects combo index 1, and slotCount
// then becomes 7.
CFwDlg::CFwDlg(int count, ProfileStore* profile, std::function<bool(QDialog&)> runDialog, QWidget* parent)
    : CResizableDialog(parent), slotCount(count), profile_(profile), runDialog_(std::move(runDialog)) {
  setObjectName(QStringLiteral("IDD_FW"));
  setWindowTitle(QStringLiteral("Filter Wheel"));
  resize(ScaleX(285), ScaleY(224));
  auto* label = new QLabel(QStringLiteral("Slot Number:"), this);
  label->setGeometry(ScaleX(10), ScaleY(14), ScaleX(80), ScaleY(20));
  combo_ = new QComboBox(this);
  combo_->setObjectName(QString::number(kFwSlotCombo));
  combo_->addItems({QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("8")});
  combo_->setGeometry(ScaleX(92), ScaleY(12), ScaleX(90), ScaleY(24));
  rename_ = new QPushButton(QStringLiteral("Rename..."), this);
  rename_->setObjectName(QString::number(kFwRename));
  rename_->setAutoDefault(false);
  rename_->setGeometry(ScaleX(195), ScaleY(12), ScaleX(80), ScaleY(24));
  list_ = new QTreeWidget(this);
  list_->setObjectName(QString::number(kFwList));
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setGeometry(ScaleX(10), ScaleY(44), ScaleX(265), ScaleY(140));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  ok->setGeometry(ScaleX(60), ScaleY(192), ScaleX(75), ScaleY(24));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setAutoDefault(false);
  cancel->setGeometry(ScaleX(150), ScaleY(192), ScaleX(75), ScaleY(24));

  xlate_dialog(this, "IDD_FW");
  // A combo box keeps its height; it grows with the width as the list does.
  AnchorControl(combo_, QPoint(0, 0), QPoint(100, 0));
  AnchorControl(list_, QPoint(0, 0), QPoint(100, 100));
  AnchorControl(rename_, QPoint(100, 0));
  AnchorControl(ok, QPoint(50, 100));
  AnchorControl(cancel, QPoint(50, 100));
  FixInitialLayout();

  list_->setHeaderLabels({xlate_qstring("ids_index"), xlate_qstring("ids_name")});
  list_->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
  list_->headerItem()->setTextAlignment(1, Qt::AlignCenter);
  const int client = list_->width() - 2 * list_->frameWidth();
  // Room for a vertical scroll bar is set aside first, then the rest is split one to two. With a
  // client width of 263, 96 dpi and a 16 pixel scroll bar: (263 - 4 - 16) / 3 = 81 for the index
  // and 162 for the name.
  const int w = (client - MulDiv(4, ScreenDpiX, 96) - style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / 3;
  list_->setColumnWidth(0, w);
  list_->setColumnWidth(1, 2 * w);

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(rename_, &QPushButton::clicked, this, &CFwDlg::OnRename);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CFwDlg::UpdateRename);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnRename(); });

  combo_->setCurrentIndex(FwIndexOfSlotCount(slotCount));
  rename_->setEnabled(false);
  // Called directly because the combo isn't connected yet. Adding the items already made index 0
  // current, so with five slots setCurrentIndex changes nothing and would emit no signal to fill
  // the list.
  OnSelChange();
  connect(combo_, &QComboBox::currentIndexChanged, this, &CFwDlg::OnSelChange);
}

void CFwDlg::OnSelChange() {
  // Rows that stay keep their text, typed names included; only appended rows are read from the
  // profile. Going from 8 to 5 and back therefore drops unsaved names in rows 6 to 8 but not in
  // rows 1 to 5.
  slotCount = FwSlotCountOfIndex(combo_->currentIndex());
  while (list_->topLevelItemCount() > slotCount) delete list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
  while (list_->topLevelItemCount() < slotCount) {
    const int i = list_->topLevelItemCount();
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::number(i + 1));
    // Without a profile the rows are still made, with empty names.
    const std::string name = profile_ != nullptr ? profile_->GetProfileString("Fw", FwSlotNameValue(i), "") : "";
    item->setText(1, QString::fromStdString(name));
    item->setTextAlignment(1, Qt::AlignCenter);
    list_->addTopLevelItem(item);
  }
  // A removed row may have been the selected one, so the button is matched to the selection that
  // is left.
  UpdateRename();
}

void CFwDlg::UpdateRename() { rename_->setEnabled(list_->selectedItems().size() == 1); }

void CFwDlg::OnRename() {
  const QList<QTreeWidgetItem*> rows = list_->selectedItems();
  // A double click gets here without passing the button, so its enabled state can't stand in for
  // this check.
  if (rows.size() != 1) return;
  QTreeWidgetItem* row = rows.front();
  CNameDlg dialog(row->text(1), kFwNameLength, 0, this);
  dialog.OnInitDialog();
  // A supplied runner replaces DoModal, which lets a caller answer the dialog without a modal
  // loop.
  const bool ok = runDialog_ ? runDialog_(dialog) : dialog.DoModal() == IDOK;
  // The name dialog's plain OK takes the name uncut; the wheel keeps 31 characters.
  if (ok) row->setText(1, dialog.name.left(kFwNameLength - 1));
}

void CFwDlg::accept() {
  slotCount = FwSlotCountOfIndex(combo_->currentIndex());
  // The second bound keeps topLevelItem from answering null should the list be shorter than the
  // count.
  for (int i = 0; i < slotCount && i < list_->topLevelItemCount(); ++i) {
    if (profile_ != nullptr)
      profile_->WriteProfileString("Fw", FwSlotNameValue(i), list_->topLevelItem(i)->text(1).toStdString());
  }
  // Reached without a profile too: the caller still gets the count, and no name is stored.
  done(IDOK);
}

}  // namespace kestrix::camera
