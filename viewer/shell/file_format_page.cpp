/*
 * Builds a four-column list from a borrowed format table, toggles check boxes in the last column
 * and picks which options dialog a row opens. Painting and hit testing both go through
 * BrowseCheckRect, so the box that is drawn is the box that responds. List row, table entry and
 * flag share one index, so none of the three may be reordered or resized alone while the page
 * lives. The button and a double click meet in OpenOptions, whose edition and extension tests
 * mirror those FormatHasOptions uses to enable the button; a new special format needs both
 * changed.
 */
#include "file_format_page.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "imaging/fits_dlg.h"
#include "imaging/raw_dlg.h"
#include "imaging/ser_dlg.h"
#include "rastio/iopt.h"
#include "rastio/rastio.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr int kBrowseColumn = 3;
constexpr uint32_t kFitsFormat = 65;
constexpr uint32_t kRawFormat = 66;

std::string Lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

bool IsFits(const std::string& lower) { return lower == "fit" || lower == "fits"; }

// Paints the browse column's check box from the page's copied switches.
class BrowseDelegate : public QStyledItemDelegate {
 public:
  // Holds the page by reference, so each paint reads the current flags and a toggle needs only a
  // repaint, no model change.
  BrowseDelegate(const CFilefmtPage& page, QObject* parent) : QStyledItemDelegate(parent), page_(page) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != kBrowseColumn) return QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // The cell is drawn without text first, so its background and selection lie under the box.
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    QStyleOptionButton box;
    box.rect = BrowseCheckRect(option.rect, page_.CheckBoxSize(), ScreenDpiX);
    box.state = QStyle::State_Enabled | (page_.Switch(index.row()) ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
  }

 private:
  const CFilefmtPage& page_;
};

}  // namespace

// The lambdas refer to profile and currentRaw, so both must outlive the returned routes and any
// page that keeps a copy.
FormatOptionRoutes ProgramFormatOptionRoutes(ProfileStore& profile, RawSaveOptions& currentRaw) {
  FormatOptionRoutes routes;
  routes.ser = [&profile](QWidget* owner) { CSerDlg(profile, owner).exec(); };
  routes.fits = [&profile](QWidget* owner, bool forceDefaults, int bitDepth) {
    CFitsDlg(forceDefaults, bitDepth, profile, owner).exec();
  };
  routes.raw = [&profile, &currentRaw](QWidget* owner, bool forceDefaults, int bitDepth) {
    CRawDlg(forceDefaults, bitDepth, currentRaw, profile, owner).exec();
  };
  routes.generic = [](uint32_t format, QWidget* owner, int mode) {
    ImageInfo result{};  // the page does not use the options it returns
    iopt_Dlg(&result, format, owner, mode);
  };
  routes.hasOptions = [](uint32_t format) { return iopt_bDlg(format) != 0; };
  routes.formatOf = [](const std::string& extension) { return Rastio_GetExtFmt(extension.c_str()); };
  return routes;
}

// Takes the extension by value because a leading dot is cut off in place. ".FIT" becomes "fit" and
// gives 65 in the astronomy edition, but goes to formatOf in the standard one; with formatOf unset
// the result is 0.
uint32_t OptionsFormatId(Edition edition, std::string extension, const FormatOptionRoutes& routes) {
  if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  const std::string lower = Lower(extension);
  if (edition == Edition::kAstronomy && IsFits(lower)) return kFitsFormat;
  if (edition == Edition::kStandard && lower == "raw") return kRawFormat;
  return routes.formatOf ? routes.formatOf(lower) : 0;
}

// The edition's own formats answer yes without asking hasOptions; "ser" has to be caught here
// because OptionsFormatId has no fixed id for it. For the rest, an unset hasOptions counts as no.
bool FormatHasOptions(Edition edition, const std::string& extension, const FormatOptionRoutes& routes) {
  const std::string lower = Lower(extension);
  if (edition == Edition::kAstronomy && (lower == "ser" || IsFits(lower))) return true;
  if (edition == Edition::kStandard && lower == "raw") return true;
  return routes.hasOptions && routes.hasOptions(OptionsFormatId(edition, extension, routes));
}

// For a cell spanning x 0 to 47 at 96 dpi, the inner area is 3 to 47 with its centre at 25, so a
// 13 pixel box covers 19 to 31.
QRect BrowseCheckRect(const QRect& cell, QSize box, int dpiX) {
  const QRect inner = cell.adjusted(MulDiv(3, dpiX, 96), 0, 0, 0);
  QRect rect(QPoint(0, 0), box);
  rect.moveCenter(inner.center());
  return rect;
}

// The table is kept by reference and must outlive the page; only OnApply writes to it.
CFilefmtPage::CFilefmtPage(Edition edition, std::vector<FileFormat>& table, FormatOptionRoutes routes,
                           QWidget* parent)
    : QWidget(parent), edition_(edition), table_(table), routes_(std::move(routes)) {
  CacheScreenDpi();
  for (const FileFormat& entry : table_) flags_.push_back(entry.browse);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("1080"));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setAllColumnsShowFocus(true);
  list_->setHeaderLabels({xlate_qstring("ids_filefmtcol0"), xlate_qstring("ids_format"),
                          xlate_qstring("ids_filefmtcol2"), xlate_qstring("ids_browse")});
  // Only the browse column scales with the screen: 48 pixels at 96 dpi, 96 at 192.
  const int widths[] = {90, 180, 80, MulDiv(48, ScreenDpiX, 96)};
  for (int c = 0; c < 4; ++c) list_->setColumnWidth(c, widths[c]);
  list_->headerItem()->setTextAlignment(kBrowseColumn, Qt::AlignCenter);
  // setItemDelegate takes no ownership; the list deletes the delegate as its parent.
  list_->setItemDelegate(new BrowseDelegate(*this, list_));
  for (const FileFormat& entry : table_) {
    list_->addTopLevelItem(new QTreeWidgetItem(
        {QString::fromStdString(entry.extension), QString::fromStdString(entry.first_text),
         QString::fromStdString(entry.second_text), QString()}));
  }
  options_ = new QPushButton(this);
  options_->setObjectName(QStringLiteral("1087"));
  options_->setEnabled(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(options_, 0, Qt::AlignRight);
  xlate_dialog(this, "IDD_FILEFMT");

  // Mouse presses arrive at the viewport, not the tree widget, and carry the viewport coordinates
  // that OnClick expects.
  list_->viewport()->installEventFilter(this);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CFilefmtPage::OnSelectionChanged);
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int column) { OnDoubleClick(list_->indexOfTopLevelItem(item), column); });
  connect(options_, &QPushButton::clicked, this, &CFilefmtPage::OnOptions);
}

bool CFilefmtPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    OnClick(static_cast<QMouseEvent*>(event)->position().toPoint());
  // The press is passed on after a toggle, so the list still selects the row.
  return QWidget::eventFilter(watched, event);
}

QSize CFilefmtPage::CheckBoxSize() const {
  const QStyle* style = QApplication::style();
  const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list_);
  const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, list_);
  return w > 0 && h > 0 ? QSize(w, h) : QSize(ScaleX(13), ScaleY(13));
}

void CFilefmtPage::OnClick(const QPoint& pos) {
  const QModelIndex index = list_->indexAt(pos);
  if (!index.isValid() || index.column() != kBrowseColumn) return;
  if (!BrowseCheckRect(list_->visualRect(index), CheckBoxSize(), ScreenDpiX).contains(pos)) return;
  uint32_t& flag = flags_[index.row()];
  // A nonzero flag of whatever value becomes 0, and 0 becomes 1; rows never clicked keep their
  // original number.
  flag = flag ? 0 : 1;
  list_->viewport()->update(list_->visualRect(index));
  emit Modified();
}

void CFilefmtPage::OnDoubleClick(int row, int column) {
  // Row -1 stands for an item not found in the list, and the browse column is left to the check
  // box.
  if (row >= 0 && column >= 0 && column < kBrowseColumn) OpenOptions(row);
}

void CFilefmtPage::OnSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  bool enable = false;
  // With no row or several rows selected there is no single format to open, so the button stays
  // disabled.
  if (selected.size() == 1) {
    const int row = list_->indexOfTopLevelItem(selected.front());
    enable = FormatHasOptions(edition_, table_[row].extension, routes_);
  }
  options_->setEnabled(enable);
}

void CFilefmtPage::OnOptions() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.size() == 1) OpenOptions(list_->indexOfTopLevelItem(selected.front()));
}

// Does not consult FormatHasOptions, so a double click can reach the generic route for a format
// that leaves the button disabled. An unset special route opens nothing rather than falling back
// to generic.
void CFilefmtPage::OpenOptions(int row) {
  if (row < 0 || row >= int(table_.size()) || table_[row].extension.empty()) return;
  const std::string lower = Lower(table_[row].extension);
  if (edition_ == Edition::kAstronomy && lower == "ser") {
    if (routes_.ser) routes_.ser(this);
  } else if (edition_ == Edition::kAstronomy && IsFits(lower)) {
    if (routes_.fits) routes_.fits(this, true, 12);
  } else if (edition_ == Edition::kStandard && lower == "raw") {
    if (routes_.raw) routes_.raw(this, true, 12);
  } else if (routes_.generic) {
    routes_.generic(OptionsFormatId(edition_, table_[row].extension, routes_), this, 1);
  }
}

bool CFilefmtPage::OnApply() {
  // Rows with an empty extension keep their table value even if their box was toggled.
  for (size_t i = 0; i < table_.size() && i < flags_.size(); ++i)
    if (!table_[i].extension.empty()) table_[i].browse = flags_[i];
  return true;
}

}  // namespace kestrix
