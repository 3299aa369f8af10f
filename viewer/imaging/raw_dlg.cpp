/*
 * Lets the user edit the raw header layout as six field rows and a total row, next to the byte
 * order and zero padding lists. A row's index is also its index in options.layout, so an edit
 * changes the layout first and then rewrites the rows it touched. Clicks on the count column
 * arrive through an event filter on the list's viewport, which opens the count menu. OnInitDialog
 * must run before the row methods, because they write to items that FillList creates.
 */
#include "imaging/raw_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>

#include "screen_dpi.h"
#include "xlate_qt.h"

namespace {

constexpr int kFieldRows = int(kestrix::kRawHeaderKinds);

// The menu's commands, in menu order, with the byte count each sets.
struct ByteCountCommand {
  const char* id;
  const char* text;
  uint8_t bytes;
};
constexpr ByteCountCommand kByteCountCommands[] = {{"31682", "&Disable", 0},
                                                   {"31681", "&1 Byte", 1},
                                                   {"31683", "&2 Bytes", 2},
                                                   {"31680", "&4 Bytes", 4}};

QString CountText(int bytes) {
  return bytes == 0 ? xlate_qstring("ids_dis") : QString::number(bytes);
}

}  // namespace

// The member options is a copy to edit, while current_ stays a reference that OnOK may write
// through, so the caller's object must outlive the dialog. The list is still empty after
// construction.
CRawDlg::CRawDlg(bool forceDefaults, int bitDepth, kestrix::RawSaveOptions& current,
                 ProfileStore& profile, QWidget* parent)
    : CSaveOptionDlg(QStringLiteral("RAW"), {.byteOrder = true, .saveDefaultsBox = true}, profile,
                     parent),
      options(current),
      forceDefaults_(forceDefaults),
      bitDepth_(bitDepth),
      current_(current),
      list_(new QTreeWidget(this)),
      up_(new QPushButton(QStringLiteral("Up"), this)),
      down_(new QPushButton(QStringLiteral("Down"), this)),
      reset_(new QPushButton(QStringLiteral("Reset"), this)) {
  list_->setObjectName(QStringLiteral("1136"));
  up_->setObjectName(QStringLiteral("1092"));
  down_->setObjectName(QStringLiteral("1101"));
  reset_->setObjectName(QStringLiteral("1131"));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setAllColumnsShowFocus(true);  // full-row selection
  list_->setColumnCount(2);
  list_->header()->setStretchLastSection(false);  // the two halves are set, not stretched
  list_->setMinimumHeight(list_->fontMetrics().height() * 10);
  // Mouse and resize events of a scrolling list go to its viewport, so the filter is set there and
  // not on the list.
  list_->viewport()->installEventFilter(this);
  auto* side = new QVBoxLayout;
  side->addWidget(up_);
  side->addWidget(down_);
  side->addWidget(reset_);
  side->addStretch();
  const int row = NextRow();
  Grid()->addWidget(new QLabel(QStringLiteral("File Header:"), this), row, 0, 1, 2);
  Grid()->addWidget(list_, row + 1, 0, 1, 2);
  Grid()->addLayout(side, row + 1, 2);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CRawDlg::OnSelectionChanged);
  connect(up_, &QPushButton::clicked, this, &CRawDlg::OnUp);
  connect(down_, &QPushButton::clicked, this, &CRawDlg::OnDown);
  connect(reset_, &QPushButton::clicked, this, &CRawDlg::OnReset);
}

void CRawDlg::OnInitDialog() {
  InitCommon(options.byteOrder, options.zeroPadding, forceDefaults_);
  ZeroPaddingList()->setEnabled(HasZeroPadding(bitDepth_));
  list_->setHeaderLabels({xlate_qstring("ids_type"), xlate_qstring("ids_bnum")});
  SetColumnWidths();
  FillList();
}

void CRawDlg::SetColumnWidths() {
  CacheScreenDpi();
  const int scrollBar = list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
  // Keeps 4 pixels (scaled from 96 dpi) and the scroll bar's width free. At 96 dpi, a viewport 320
  // wide and a bar 16 wide give (320 - 4 - 16) / 2 = 150 for each column.
  const int half =
      std::max(0, (list_->viewport()->width() - MulDiv(4, ScreenDpiX, 96) - scrollBar) / 2);
  list_->setColumnWidth(0, half);
  list_->setColumnWidth(1, half);
}

void CRawDlg::FillList() {
  list_->clear();
  // All seven items must exist before one is written, since WriteRow and WriteTotal look them up
  // by index.
  for (int row = 0; row <= kFieldRows; ++row) list_->addTopLevelItem(new QTreeWidgetItem);
  for (int row = 0; row < kFieldRows; ++row) WriteRow(row);
  WriteTotal();
  up_->setEnabled(false);
  down_->setEnabled(false);
}

void CRawDlg::WriteRow(int row) {
  const kestrix::RawHeaderEntry& e = options.layout[size_t(row)];
  QTreeWidgetItem* item = list_->topLevelItem(row);
  item->setText(0,
                xlate_qstring(std::string(kestrix::RawHeaderKindInfoOf(e.kind).labelKey).c_str()));
  item->setText(1, CountText(e.bytes));
}

void CRawDlg::WriteTotal() {
  int total = 0;
  for (const kestrix::RawHeaderEntry& e : options.layout) total += e.bytes;
  QTreeWidgetItem* item = list_->topLevelItem(kFieldRows);
  item->setText(0, xlate_qstring("ids_total"));
  item->setText(1, QString::number(total));
}

void CRawDlg::OnSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // -1 stands for no selection and fails both tests below. Row 0 can only go down, row 5 only up,
  // and the total in row 6 neither.
  const int row = selected.size() == 1 ? list_->indexOfTopLevelItem(selected.front()) : -1;
  up_->setEnabled(row >= 1 && row < kFieldRows);
  down_->setEnabled(row >= 0 && row < kFieldRows - 1);
}

void CRawDlg::Move(int from, int to) {
  // Kind and count travel together, so the total stays the same and only two rows need rewriting.
  std::swap(options.layout[size_t(from)], options.layout[size_t(to)]);
  WriteRow(from);
  WriteRow(to);
  list_->setCurrentItem(list_->topLevelItem(to));
  OnSelectionChanged();
}

void CRawDlg::OnUp() {
  // The row is tested again here instead of relying on the button's state: the current item may be
  // the total row, or there may be none, which gives -1.
  const int row = list_->indexOfTopLevelItem(list_->currentItem());
  if (row >= 1 && row < kFieldRows) Move(row, row - 1);
}

void CRawDlg::OnDown() {
  const int row = list_->indexOfTopLevelItem(list_->currentItem());
  if (row >= 0 && row < kFieldRows - 1) Move(row, row + 1);
}

void CRawDlg::OnReset() {
  options.layout = kestrix::DefaultRawLayout();
  FillList();
}

// The actions keep the row number, not the entry, so the menu must be used before the rows are
// reordered. For a Width row, Disable, 2 and 4 are enabled and 1 is greyed out.
QMenu* CRawDlg::CreateByteCountMenu(int row) {
  if (row < 0 || row >= kFieldRows) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("1732"));
  const uint8_t kind = options.layout[size_t(row)].kind;
  for (const ByteCountCommand& c : kByteCountCommands) {
    QAction* action = menu->addAction(QString::fromLatin1(c.text));
    action->setObjectName(QString::fromLatin1(c.id));
    action->setEnabled(kestrix::RawHeaderAllows(kind, c.bytes));
    const uint8_t bytes = c.bytes;
    connect(action, &QAction::triggered, this, [this, row, bytes] { SetByteCount(row, bytes); });
  }
  xlate_menu(menu);
  return menu;
}

void CRawDlg::SetByteCount(int row, int bytes) {
  // The range is checked before narrowing: 258 cut to a byte would be 2 and could pass as an
  // allowed count.
  if (row < 0 || row >= kFieldRows || bytes < 0 || bytes > 255) return;
  kestrix::RawHeaderEntry& e = options.layout[size_t(row)];
  if (!kestrix::RawHeaderAllows(e.kind, uint8_t(bytes))) return;
  e.bytes = uint8_t(bytes);
  WriteRow(row);
  WriteTotal();
}

bool CRawDlg::eventFilter(QObject* watched, QEvent* event) {
  // The halves follow the list's client width, which is known only once it is laid out.
  if (watched == list_->viewport() && event->type() == QEvent::Resize) SetColumnWidths();
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex index = list_->indexAt(mouse->position().toPoint());
    if (index.isValid() && index.column() == 1 && index.row() < kFieldRows &&
        (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)) {
      // exec blocks until the menu closes, so the chosen action has run before the pointer deletes
      // the menu.
      std::unique_ptr<QMenu> menu(CreateByteCountMenu(index.row()));
      menu->exec(mouse->globalPosition().toPoint());
    }
  }
  return CSaveOptionDlg::eventFilter(watched, event);
}

void CRawDlg::OnDefaults() {
  // The header layout is left alone; OnReset is what restores it.
  ByteOrderList()->setCurrentIndex(0);
  ZeroPaddingList()->setCurrentIndex(1);
}

void CRawDlg::OnOK() {
  options.byteOrder = ByteOrderList()->currentIndex();
  // Where zero padding does not apply, the copy keeps its earlier value instead of taking the
  // disabled list's.
  if (HasZeroPadding(bitDepth_)) options.zeroPadding = ZeroPaddingList()->currentIndex();
  if (StoresDefaults(forceDefaults_)) {
    kestrix::StoreRawSaveOptions(options, HasZeroPadding(bitDepth_), profile_);
    // The program's current options change only when the choice is kept as default; otherwise the
    // result is in the dialog's copy alone.
    current_ = options;
  }
  accept();
}
