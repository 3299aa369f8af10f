/*
 * Shows the metadata fields and FITS keywords of a store in a list and lets the user switch, edit,
 * add and delete them. The list items are empty: FillList records in rows_ what each row stands
 * for, and the delegate sends painting back to DrawCell, which looks the values up in the store.
 * Clicks, double clicks and the Delete key are translated through the same row values. Edits reach
 * the store at once, but the profile only in OnApply. OnInitDialog has to run before the page is
 * of use, as it creates the columns and rows.
 */
#include "imaging/metadata_page.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "control_metrics.h"
#include "imaging/edit_dlg.h"
#include "imaging/fits_add_dlg.h"
#include "imaging/metadata_store.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace {

using Column = CMetadataPage::Column;

// One list column with the key of its title and its width in percent of the client width. The
// percentages add up to more than 100 (175 and 170), so the list is wider than its view and
// scrolls sideways.
struct ColumnRow {
  Column column;
  const char* titleKey;
  int percent;
};
constexpr ColumnRow kAstronomyColumns[] = {{Column::Fits, "ids_fits", 15},
                                           {Column::Exif, "ids_exif", 20},
                                           {Column::En, "ids_en", 10},
                                           {Column::Value, "ids_value", 50},
                                           {Column::Description, "ids_desc", 80}};
constexpr ColumnRow kStandardColumns[] = {{Column::Exif, "ids_exif", 20},
                                          {Column::En, "ids_en", 10},
                                          {Column::Value, "ids_value", 60},
                                          {Column::Description, "ids_desc", 80}};

std::vector<ColumnRow> ColumnRowsOf(kestrix::Edition edition) {
  if (edition == kestrix::Edition::kAstronomy)
    return {std::begin(kAstronomyColumns), std::end(kAstronomyColumns)};
  return {std::begin(kStandardColumns), std::end(kStandardColumns)};
}

QString FromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

// Drops trailing blanks only, so padding after a keyword is not shown while leading blanks stay.
QString TrimmedRight(const std::string& text) {
  QString s = FromUtf8(text);
  while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
  return s;
}

// An empty text means no limit, which the edit dialog receives as an absent value.
std::optional<QString> Bound(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return FromUtf8(text);
}

// Hands the list's painting to the page, cell by cell, at the page's row height.
class MetadataRowDelegate final : public QStyledItemDelegate {
 public:
  explicit MetadataRowDelegate(const CMetadataPage* page)
      : QStyledItemDelegate(nullptr), page_(page) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    page_->DrawCell(*painter, option, index.row(), index.column());
  }
  // Only the height is replaced. The list uses uniform row heights, so this one value serves all
  // rows.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(),
                 GetOwnerDrawItemHeight(page_->List()));
  }

 private:
  const CMetadataPage* page_;
};

}  // namespace

CMetadataPage::CMetadataPage(kestrix::MetadataStore& store, ProfileStore& profile, QWidget* parent)
    : QWidget(parent),
      store_(store),
      profile_(profile),
      list_(new QTreeWidget(this)),
      description_(new QLabel(this)) {
  list_->setObjectName(QStringLiteral("1136"));
  description_->setObjectName(QStringLiteral("1141"));
  description_->setWordWrap(true);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->header()->setStretchLastSection(false);  // widths in percent, as set
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setAllColumnsShowFocus(true);
  list_->setItemDelegate(new MetadataRowDelegate(this));
  // A view does not take ownership of its delegate, so the list is made its parent and deletes it.
  list_->itemDelegate()->setParent(list_);
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);  // column widths follow the client width
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addWidget(description_);
  connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
    OnClick(list_->indexOfTopLevelItem(item), column);
  });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
    OnDoubleClick(list_->indexOfTopLevelItem(item), column);
  });
  // OnDeleteKey asks through this callable. Only Yes counts as consent; closing the box in another
  // way means no.
  askYesNo = [](QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, QString(), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  };
}

// Both lists are built once and kept for the life of the program, so the returned reference stays
// valid and DrawCell can call this for each cell without allocating. The order matches
// ColumnRowsOf, which makes an index here a list column number.
const std::vector<Column>& CMetadataPage::Columns() const {
  static const auto kinds = [](kestrix::Edition edition) {
    std::vector<Column> out;
    for (const ColumnRow& s : ColumnRowsOf(edition)) out.push_back(s.column);
    return out;
  };
  static const std::vector<Column> astronomy = kinds(kestrix::Edition::kAstronomy);
  static const std::vector<Column> standard = kinds(kestrix::Edition::kStandard);
  return store_.edition() == kestrix::Edition::kAstronomy ? astronomy : standard;
}

// The columns must exist before their widths can be set.
void CMetadataPage::OnInitDialog() {
  xlate_dialog(this, "IDD_METADATA");
  description_->setText(xlate_qstring(
      store_.edition() == kestrix::Edition::kAstronomy ? "ids_metadescascom" : "ids_metadescmicro"));
  QStringList titles;
  for (const ColumnRow& s : ColumnRowsOf(store_.edition())) titles << xlate_qstring(s.titleKey);
  list_->setColumnCount(int(titles.size()));
  list_->setHeaderLabels(titles);
  list_->headerItem()->setTextAlignment(
      int(std::find(Columns().begin(), Columns().end(), Column::En) - Columns().begin()),
      Qt::AlignCenter);
  checkBoxSize_ = GetCheckBoxGlyphSize(list_);
  SetColumnWidths();
  FillList();
}

// With a viewport of 500 pixels at 96 DPI, 494 remain after the margins; a column of 15 percent
// gets 74 pixels and one of 80 percent gets 395. The DPI is cached first because the margin is
// scaled by it.
void CMetadataPage::SetColumnWidths() {
  CacheScreenDpi();
  const int client = list_->viewport()->width() - 2 * MulDiv(3, ScreenDpiX, 96);
  const std::vector<ColumnRow> rows = ColumnRowsOf(store_.edition());
  for (size_t c = 0; c < rows.size(); ++c)
    list_->setColumnWidth(int(c), client * rows[c].percent / 100);
}

// Rebuilds the rows and their meaning together: kFieldBase + i is field i, 1 and up is a keyword
// counted from one, and 0 is the closing row that adds a keyword. With fields 0 and 2 stored and
// two keywords, rows_ holds kFieldBase, kFieldBase + 2, 1, 2, 0. Keyword numbers must stay below
// kFieldBase, or they would be taken for fields.
void CMetadataPage::FillList() {
  list_->clear();
  rows_.clear();
  const auto& fields = store_.fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (store_.Stored(fields[i])) rows_.push_back(kFieldBase + int(i));
  }
  if (store_.edition() == kestrix::Edition::kAstronomy) {
    for (size_t k = 1; k <= store_.keywords().size(); ++k) rows_.push_back(int(k));
    rows_.push_back(0);
  }
  for (size_t r = 0; r < rows_.size(); ++r) list_->addTopLevelItem(new QTreeWidgetItem);
}

// Gives -1 for a row outside the list, which callers must test for, since 0 is a valid value.
int CMetadataPage::RowValue(int row) const {
  return row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)] : -1;
}

void CMetadataPage::DrawCell(QPainter& painter, const QStyleOptionViewItem& option, int row,
                             int column) const {
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& palette = option.palette;
  // The background comes first, so a cell that returns early below is still cleared.
  painter.fillRect(option.rect, selected ? palette.highlight() : palette.base());
  const int value = RowValue(row);
  if (value < 0 || column < 0 || column >= int(Columns().size())) return;
  const Column kind = Columns()[size_t(column)];

  QString text;
  std::optional<bool> box;  // the "en" box, when the row has one
  if (value >= kFieldBase) {
    const kestrix::MetadataField& f = store_.fields()[size_t(value - kFieldBase)];
    switch (kind) {
      case Column::Fits:
        text = TrimmedRight(f.fitsKeyword);
        break;
      case Column::Exif:
        text = FromUtf8(f.exifTag);
        break;
      case Column::En:
        box = f.en;
        break;
      case Column::Value:
        // An automatic field shows a bracketed marker in place of its stored value, matching
        // EditField, which refuses to open it.
        text = f.automatic() ? QStringLiteral("[%1]").arg(xlate_qstring("ids_auto"))
                             : FromUtf8(f.value);
        break;
      case Column::Description:
        if (!f.labelKey.empty()) text = xlate_qstring(f.labelKey.c_str());
        break;
    }
  } else if (value > 0) {
    const kestrix::FitsKeyword& k = store_.keywords()[size_t(value - 1)];
    if (kind == Column::Fits) text = TrimmedRight(k.name);
    if (kind == Column::En) box = k.en;
    if (kind == Column::Value) text = FromUtf8(k.value);
  } else {
    if (kind == Column::Fits) text = QStringLiteral("[%1]").arg(xlate_qstring("ids_add"));
    if (kind == Column::Description) text = xlate_qstring("ids_fitsadd");
  }

  // A cell has either a box or text. The box is tested as an optional, so a switched-off entry
  // still draws an empty box.
  if (box) {
    QStyleOptionButton check;
    check.rect = QRect(QPoint(), checkBoxSize_);
    check.rect.moveCenter(option.rect.center());
    check.state = QStyle::State_Enabled | (*box ? QStyle::State_On : QStyle::State_Off);
    check.palette = palette;
    list_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &painter, list_);
    return;
  }
  if (text.isEmpty()) return;
  const QRect area =
      option.rect.adjusted(MulDiv(3, ScreenDpiX, 96), 0, -MulDiv(3, ScreenDpiX, 96), 0);
  painter.setFont(option.font);
  painter.setPen(selected ? palette.highlightedText().color() : palette.text().color());
  // Single line, no mnemonic processing, an ellipsis where it does not fit.
  const QString shown =
      option.fontMetrics.elidedText(text, Qt::ElideRight, area.width(), Qt::TextSingleLine);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void CMetadataPage::SetModified() {
  modified_ = true;
  emit Modified();
}

void CMetadataPage::OnClick(int row, int column) {
  const int value = RowValue(row);
  // Only the box column reacts to a single click, and the test for 0 leaves out the adding row,
  // which has no box.
  if (value <= 0 || column < 0 || column >= int(Columns().size()) ||
      Columns()[size_t(column)] != Column::En)
    return;
  if (value >= kFieldBase) {
    const kestrix::MetadataField& f = store_.fields()[size_t(value - kFieldBase)];
    store_.SetFieldEnabled(f.key, !f.en);
  } else {
    store_.SetKeywordEnabled(size_t(value), !store_.keywords()[size_t(value - 1)].en);
  }
  // The items hold no data, so the list does not notice the change and has to be told to repaint.
  list_->viewport()->update();
  SetModified();
}

// The adding row answers in each column, so it is tested before the box column is ruled out.
// FillList puts the value 0 into the astronomy list only, so EditKeyword receives 1 or more.
void CMetadataPage::OnDoubleClick(int row, int column) {
  const int value = RowValue(row);
  if (value == 0 && store_.edition() == kestrix::Edition::kAstronomy) return AddKeyword();
  if (value < 0 ||
      (column >= 0 && column < int(Columns().size()) && Columns()[size_t(column)] == Column::En))
    return;
  if (value >= kFieldBase) return EditField(row);
  EditKeyword(value, row);
}

void CMetadataPage::AddKeyword() {
  CFitsAddDlg dlg(store_, this);
  if (dlg.exec() != QDialog::Accepted) return;
  // A name the store refuses (a field's own keyword) is dropped without a word.
  if (!store_.AddFitsKeyword(dlg.keyword.toStdString(), dlg.value.toStdString(),
                             dlg.type.toStdString(), true))
    return;
  SetModified();
  // A repaint would not do here, because the number of rows has changed. Scrolling to the last
  // row, the adding one, brings the end of the list into view.
  FillList();
  ScrollToRow(int(rows_.size()) - 1);
}

void CMetadataPage::EditField(int row) {
  const kestrix::MetadataField& f = store_.fields()[size_t(RowValue(row) - kFieldBase)];
  // Fields without a key or with an automatic value cannot be edited, so the double click does
  // nothing.
  if (f.key.empty() || f.automatic()) return;
  CEditDlg dlg(FromUtf8(f.value), FromUtf8(f.type), Bound(f.minimum), Bound(f.maximum), this);
  if (dlg.exec() != QDialog::Accepted) return;
  store_.SetFieldValue(f.key, dlg.text.toStdString());
  list_->viewport()->update();
  SetModified();
}

// The index counts from one, as the store's keyword setters do, while the vector counts from zero:
// index 3 reads keywords()[2] and writes back with 3.
void CMetadataPage::EditKeyword(int index, int /*row*/) {
  const kestrix::FitsKeyword& k = store_.keywords()[size_t(index - 1)];
  CEditDlg dlg(FromUtf8(k.value), FromUtf8(k.type), std::nullopt, std::nullopt, this);
  if (dlg.exec() != QDialog::Accepted) return;
  store_.SetKeywordValue(size_t(index), dlg.text.toStdString());
  list_->viewport()->update();
  SetModified();
}

void CMetadataPage::OnDeleteKey() {
  if (store_.edition() != kestrix::Edition::kAstronomy) return;
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // The list allows several rows to be selected, but deletion works on exactly one.
  if (selected.size() != 1) return;
  const int row = list_->indexOfTopLevelItem(selected.front());
  const int value = RowValue(row);
  // Fields and the adding row cannot be deleted; only values from 1 up to kFieldBase name a
  // keyword.
  if (row == int(rows_.size()) - 1 || value < 1 || value >= kFieldBase) return;
  if (!askYesNo(this, xlate_qstring("ids_deleteitem"))) return;
  store_.RemoveFitsKeyword(size_t(value));
  // Removing a keyword shifts the numbers of those after it, so the rows are rebuilt before
  // anything uses them again. The view then moves to the row above the deleted one.
  FillList();
  ScrollToRow(row - 1);
  SetModified();
}

// A negative row is raised to 0, and an empty list yields no item, so nothing scrolls.
void CMetadataPage::ScrollToRow(int row) {
  if (QTreeWidgetItem* item = list_->topLevelItem(std::max(row, 0))) list_->scrollToItem(item);
}

void CMetadataPage::OnApply() {
  store_.SaveFields(profile_);
  store_.SaveFitsKeywords(profile_);
  modified_ = false;
}

bool CMetadataPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    OnDeleteKey();
    // Delete is consumed even when no row was removed, so the list does not handle the key as
    // well.
    return true;
  }
  // A tree widget starts with a single column, so resizes before OnInitDialog are passed over. The
  // event itself still goes on to the list.
  if (watched == list_->viewport() && event->type() == QEvent::Resize && list_->columnCount() > 1)
    SetColumnWidths();
  return QWidget::eventFilter(watched, event);
}
