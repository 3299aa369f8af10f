/*
 * Builds the options sheet from five pages and keeps the caption list, the page stack and the page
 * records in step by a shared index. Choosing a caption leads to SetActivePage, which also marks
 * the page as visited; a page's Modified signal enables Apply. Apply and OK both go through
 * ApplyAll, which visits the marked pages in order and stops at the first refusal.
 */
#include "def_option_sheet.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "general_page.h"
#include "measure_list_page.h"
#include "object_page.h"
#include "unit_pages.h"
#include "xlate_qt.h"

namespace kestrix {

// An extent of 100 gives 128; anything up to 64 gives 92 and anything from 256 gives 284.
int OptionNavigationWidth(int widest_caption) { return std::clamp(widest_caption, 64, 256) + 8 + 20; }

CDefOptionSheet::CDefOptionSheet(MeasurementState& state, int initial_page, QWidget* parent)
    : QDialog(parent), state_(state) {
  setWindowTitle(xlate_qstring("ids_measurement"));
  navigation_ = new QListWidget(this);
  stack_ = new QStackedWidget(this);
  apply_ = new QPushButton(QStringLiteral("&Apply"), this);
  apply_->setObjectName(QStringLiteral("12321"));
  apply_->setEnabled(false);
  general_ = new CGeneralPage(state, stack_);
  units_ = new CUnitPage(state, stack_);
  angles_ = new CAunitPage(state, stack_);
  measure_list_ = new CMeasureListPage(state, stack_);
  objects_ = new CPropPage(state, stack_);
  // The order of these calls must match MeasurementOptionPage, whose values are used as page
  // indexes.
  AddPage(general_, [this] { return general_->OnApply(); });
  AddPage(units_, [this] { return units_->OnApply(); });
  AddPage(angles_, [this] { return angles_->OnApply(); });
  AddPage(measure_list_, [this] { return measure_list_->OnApply(); });
  AddPage(objects_, [this] { return objects_->OnApply(); });

  // Caption extents in the application's regular font, as the list shows them.
  const QFontMetrics metrics(QApplication::font());
  int widest = 0;
  for (const Page& p : pages_) widest = std::max(widest, metrics.horizontalAdvance(p.widget->windowTitle()));
  navigation_->setFixedWidth(OptionNavigationWidth(widest));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
  buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel, QDialogButtonBox::RejectRole);
  // A button with the apply role triggers neither accepted nor rejected of the box, hence its own
  // connection below.
  buttons->addButton(apply_, QDialogButtonBox::ApplyRole);
  auto* top = new QHBoxLayout;
  top->addWidget(navigation_);
  top->addWidget(stack_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDefOptionSheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDefOptionSheet::reject);
  connect(apply_, &QPushButton::clicked, this, [this] {
    // After a refusal the button stays enabled, as there are still changes to apply.
    if (ApplyAll()) apply_->setEnabled(false);
  });
  connect(navigation_, &QListWidget::currentRowChanged, this, &CDefOptionSheet::SetActivePage);
  // Must follow the AddPage calls, since the upper bound comes from the page count. Without the
  // clamp an index such as 9 would be ignored, and the stack would display page 0 without marking
  // it as shown, so its edits would not be applied.
  SetActivePage(std::clamp(initial_page, 0, PageCount() - 1));
}

void CDefOptionSheet::AddPage(QWidget* widget, std::function<bool()> apply) {
  navigation_->addItem(widget->windowTitle());
  stack_->addWidget(widget);
  pages_.push_back({widget, std::move(apply)});
  // Every page announces its changes by a Modified() signal.
  connect(widget, SIGNAL(Modified()), this, SLOT(SetModified()));
}

int CDefOptionSheet::PageCount() const { return int(pages_.size()); }
int CDefOptionSheet::ActivePage() const { return stack_->currentIndex(); }
QString CDefOptionSheet::PageCaption(int page) const { return navigation_->item(page)->text(); }

void CDefOptionSheet::SetActivePage(int page) {
  // The list reports row -1 when it has no current row.
  if (page < 0 || page >= PageCount()) return;
  // Never cleared again, so a page visited once takes part in every later ApplyAll.
  pages_[size_t(page)].shown = true;
  stack_->setCurrentIndex(page);
  // Setting the row would otherwise emit currentRowChanged and call this method a second time.
  const QSignalBlocker quiet(navigation_);
  navigation_->setCurrentRow(page);
}

void CDefOptionSheet::SetModified() { apply_->setEnabled(true); }

bool CDefOptionSheet::ApplyAll() {
  for (size_t i = 0; i < pages_.size(); ++i) {
    // Pages that were not shown are skipped without calling apply(). When a page refuses, the ones
    // before it have already been applied and stay so, and the later ones are not tried.
    if (!pages_[i].shown || pages_[i].apply()) continue;
    SetActivePage(int(i));
    return false;
  }
  return true;
}

void CDefOptionSheet::accept() {
  if (ApplyAll()) QDialog::accept();
}

void ShowMeasurementOptions(MeasurementState& state, int page, QWidget* parent) {
  CDefOptionSheet sheet(state, page, parent);
  // Redraws after any OK, whether or not a page changed something.
  if (sheet.exec() == QDialog::Accepted) RedrawAllMeasurements(state);
}

}  // namespace kestrix
