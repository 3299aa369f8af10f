#include "preferences_sheet.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaMethod>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "main_frame_menus.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr std::array kPageInfo{
    PrefsPageInfo{PrefsPage::QuickSave, 1260, "ids_quicksave", true},
    PrefsPageInfo{PrefsPage::QuickRecord, 1482, "ids_quickrecord", true},
    PrefsPageInfo{PrefsPage::Record, 1383, "ids_record", true},
    PrefsPageInfo{PrefsPage::Autoastro, 1386, "ids_autocapture", true},
    PrefsPageInfo{PrefsPage::BatchRecord, 1385, "ids_batchrecord", true},
    PrefsPageInfo{PrefsPage::Filefmt, 181, "ids_file", true},
    PrefsPageInfo{PrefsPage::Report, 1575, "ids_report", true},
    PrefsPageInfo{PrefsPage::Grid, 218, "ids_grids", true},
    PrefsPageInfo{PrefsPage::Target, 1387, "ids_target", false},
    PrefsPageInfo{PrefsPage::MarkerTxt, 1356, "ids_video", true},
    PrefsPageInfo{PrefsPage::Capture, 413, "ids_capture", true},
    PrefsPageInfo{PrefsPage::Metadata, 1551, "ids_meta", false},
    PrefsPageInfo{PrefsPage::Misc, 321, "ids_misc", true},
};

constexpr std::array kStandardOrder{
    PrefsPage::QuickSave, PrefsPage::QuickRecord, PrefsPage::Filefmt, PrefsPage::Report,
    PrefsPage::Grid, PrefsPage::Capture, PrefsPage::Metadata, PrefsPage::Misc,
};
constexpr std::array kAstronomyOrder{
    PrefsPage::Record, PrefsPage::BatchRecord, PrefsPage::Autoastro, PrefsPage::Filefmt,
    PrefsPage::Target, PrefsPage::Grid, PrefsPage::MarkerTxt, PrefsPage::Metadata, PrefsPage::Misc,
};

constexpr int kMinimumTitleWidth = 64;
constexpr int kNavigationMargin = 20;
constexpr int kRowPadding = 12;
constexpr int kApplyButtonId = 12321;
constexpr int kHelpButtonId = 9;

// Shown for a page whose owner has not registered it: its title only.
HostedPage TitleOnlyPage(const QString& title, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(title, page));
  layout->addStretch();
  return {page, [] { return true; }};
}

// The width that shows every item of a view whole, expanded or not: per column the
// widest item (a tree's first column with its indentation), plus the frame and room
// for a vertical scroll bar. Views report a stock size hint whatever they hold.
int ItemsWidth(const QAbstractItemView& view) {
  const QAbstractItemModel* model = view.model();
  if (!model) return 0;
  const auto* tree = qobject_cast<const QTreeView*>(&view);
  std::vector<int> columns(size_t(std::max(0, model->columnCount())), 0);
  const auto walk = [&](const auto& self, const QModelIndex& parent, int depth) -> void {
    for (int row = 0; row < model->rowCount(parent); ++row) {
      for (int column = 0; column < int(columns.size()); ++column) {
        const QModelIndex index = model->index(row, column, parent);
        int width = view.sizeHintForIndex(index).width();
        if (const QWidget* editor = view.indexWidget(index)) width = std::max(width, editor->sizeHint().width());
        if (tree && column == 0) width += (depth + (tree->rootIsDecorated() ? 1 : 0)) * tree->indentation();
        columns[size_t(column)] = std::max(columns[size_t(column)], width);
      }
      if (tree) self(self, model->index(row, 0, parent), depth + 1);
    }
  };
  walk(walk, view.rootIndex(), 0);
  int width = 0;
  for (int column = 0; column < int(columns.size()); ++column)
    if (!tree || !tree->isColumnHidden(column)) width += columns[size_t(column)];
  return width + 2 * view.frameWidth() + view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
}

// A page's size hint, wide enough for the items of its views.
QSize PageFit(const QWidget& page) {
  QSize fit = page.sizeHint().expandedTo(page.minimumSizeHint());
  int extra = 0;
  for (const QAbstractItemView* view : page.findChildren<QAbstractItemView*>())
    extra = std::max(extra, ItemsWidth(*view) - view->sizeHint().width());
  fit.rwidth() += extra;
  return fit;
}

}  // namespace

const PrefsPageInfo& PrefsPageInfoOf(PrefsPage page) {
  return *std::find_if(kPageInfo.begin(), kPageInfo.end(),
                       [page](const PrefsPageInfo& info) { return info.page == page; });
}

std::span<const PrefsPage> PreferencesPageOrder(Edition edition) {
  if (edition == Edition::kAstronomy) return kAstronomyOrder;
  return kStandardOrder;
}

int PreferencesPageIndex(Edition edition, PrefsPage page) {
  const auto order = PreferencesPageOrder(edition);
  const auto it = std::find(order.begin(), order.end(), page);
  return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

int NavigationWidth(int widestTitle, int dpiY) {
  return std::max(widestTitle, kMinimumTitleWidth) + MulDiv(8, dpiY, 96) + kNavigationMargin;
}

int NavigationGrowth(int listClientHeight, int pageCount, int textHeight) {
  return std::max(0, pageCount * (textHeight + kRowPadding) - listClientHeight);
}

CPreferencesSheet::CPreferencesSheet(QWidget* parent, Edition edition, const PageRegistry& registry,
                                     int initialPage)
    : QDialog(parent), edition_(edition) {
  setWindowTitle(xlate_qstring("ids_preferences"));
  CacheScreenDpi();
  navigation_ = new QListWidget(this);
  stack_ = new QStackedWidget(this);
  stack_->setObjectName(QStringLiteral("12320"));

  const QFontMetrics metrics(QApplication::font());
  int widest = 0;
  for (PrefsPage id : PreferencesPageOrder(edition)) {
    const PrefsPageInfo& info = PrefsPageInfoOf(id);
    const QString title = xlate_qstring(info.titleKey);
    if (info.widensNavigation) widest = std::max(widest, metrics.horizontalAdvance(title));
    const auto found = registry.find(id);
    HostedPage page = found != registry.end() ? found->second(stack_) : TitleOnlyPage(title, stack_);
    if (page.widget->metaObject()->indexOfSignal("Modified()") >= 0)
      connect(page.widget, SIGNAL(Modified()), this, SLOT(SetModified()));
    stack_->addWidget(page.widget);
    navigation_->addItem(title);
    pages_.push_back(std::move(page));
  }
  navigation_->setFixedWidth(NavigationWidth(widest, ScreenDpiY));
  connect(navigation_, &QListWidget::currentRowChanged, this, [this](int row) {
    const int from = stack_->currentIndex();
    if (from >= 0 && from != row && pages_[size_t(from)].leave && !pages_[size_t(from)].leave()) {
      const QSignalBlocker keep(navigation_);
      navigation_->setCurrentRow(from);
      return;
    }
    stack_->setCurrentIndex(row);
  });

  // Help opens the program's help document through the main window's command; without
  // one (or outside the main window) there is no Help button.
  QAction* help = parent ? parent->findChild<QAction*>(QString::number(kCmdHelpContents), Qt::FindDirectChildrenOnly)
                         : nullptr;
  if (help && !help->isEnabled()) help = nullptr;
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply |
                                           (help ? QDialogButtonBox::Help : QDialogButtonBox::NoButton),
                                       this);
  if (help) {
    QPushButton* button = buttons->button(QDialogButtonBox::Help);
    button->setObjectName(QString::number(kHelpButtonId));
    connect(button, &QPushButton::clicked, help, &QAction::trigger);
  }
  apply_ = buttons->button(QDialogButtonBox::Apply);
  apply_->setObjectName(QString::number(kApplyButtonId));
  apply_->setEnabled(false);
  connect(apply_, &QPushButton::clicked, this, [this] {
    if (ApplyAll()) apply_->setEnabled(false);
  });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (ApplyAll()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(navigation_);
  top->addWidget(stack_, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top, 1);
  outer->addWidget(buttons);

  navigation_->setCurrentRow(std::clamp(initialPage, 0, PageCount() - 1));
}

int CPreferencesSheet::PageCount() const { return static_cast<int>(pages_.size()); }
int CPreferencesSheet::ActivePage() const { return stack_->currentIndex(); }
QWidget* CPreferencesSheet::Page(int index) const { return stack_->widget(index); }
QString CPreferencesSheet::PageTitle(int index) const { return navigation_->item(index)->text(); }

void CPreferencesSheet::SetModified() { apply_->setEnabled(true); }

bool CPreferencesSheet::ApplyAll() {
  for (int i = 0; i < PageCount(); ++i) {
    if (pages_[i].apply && !pages_[i].apply()) {
      navigation_->setCurrentRow(i);
      return false;
    }
  }
  return true;
}

void CPreferencesSheet::setVisible(bool visible) {
  if (visible && !grown_) GrowNavigationToFit();
  QDialog::setVisible(visible);
}

void CPreferencesSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (fit_pages_) FitLargestPage();
}

// Runs while the sheet is being shown, before its window appears: each page is shown
// once so that what it builds on its first showing counts, then the sheet grows until
// the largest page shows whole at the current font and DPI, as far as the screen allows.
void CPreferencesSheet::FitLargestPage() {
  fit_pages_ = false;
  const int current = stack_->currentIndex();
  for (int i = 0; i < PageCount(); ++i) stack_->setCurrentIndex(i);
  stack_->setCurrentIndex(current);
  const QSize lacking = (LargestPageFit() - stack_->size()).expandedTo(QSize(0, 0));
  QSize wanted = size() + lacking;
  if (const QScreen* screen = this->screen()) wanted = wanted.boundedTo(screen->availableGeometry().size());
  wanted = wanted.expandedTo(size());
  if (wanted == size()) return;
  resize(wanted);
  layout()->setGeometry(rect());
}

QSize CPreferencesSheet::LargestPageFit() const {
  QSize largest;
  for (int i = 0; i < PageCount(); ++i) largest = largest.expandedTo(PageFit(*Page(i)));
  return largest;
}

// Every title row stays visible: a short list makes the sheet taller by what it lacks
// instead of scrolling. Done once, before the first showing, on the size the sheet is
// about to be shown with, so that no window system size change undoes it.
void CPreferencesSheet::GrowNavigationToFit() {
  grown_ = true;
  fit_pages_ = !testAttribute(Qt::WA_Resized);
  if (fit_pages_) adjustSize();
  layout()->activate();
  // Places the children for this size even when the layout was activated at another.
  layout()->setGeometry(rect());
  const int textHeight = QFontMetrics(QApplication::font()).height();
  const int growth = NavigationGrowth(navigation_->contentsRect().height(), PageCount(), textHeight);
  if (growth == 0) return;
  navigation_->setMinimumHeight(navigation_->height() + growth);
  resize(width(), height() + growth);
  layout()->setGeometry(rect());
}

}  // namespace kestrix
