/*
 * Builds the tabbed trigger sheet from a context: TriggerSheetPages decides which pages belong to
 * the camera, BuildPage makes each widget, and pages that yield none get no tab. The registry of
 * builders is shared by the whole process and is read while a sheet is constructed, so a builder
 * has to be registered before that. OK stores the pages in tab order and closes the sheet only if
 * each one agrees.
 */
#include "capture/trigger_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "capture/capture_profile.h"
#include "capture/io_advanced_page.h"
#include "capture/io_control_page.h"
#include "capture/output_page.h"
#include "foundation/profile_store.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The function-local static is created on first use, so a builder can be registered even during
// static initialisation.
std::map<TriggerPage, TriggerPageBuilder>& Builders() {
  static std::map<TriggerPage, TriggerPageBuilder> builders;
  return builders;
}

QWidget* BuildPage(TriggerPage page, TriggerSheetContext& context, QWidget* parent) {
  // The sequence page is settled before the registry is consulted, so a builder registered for it
  // has no effect.
  if (page == TriggerPage::kSequence) {
    if (context.sequencer == nullptr || context.profile == nullptr) return nullptr;
    return new CSequencePage(context.camera, context.sequencer, *context.profile, context.sequenceServices, parent);
  }
  const auto it = Builders().find(page);
  // An entry may hold an empty function, left by registering nullptr; the built-in page is then
  // used if the context has what it needs.
  if (it != Builders().end() && it->second) return it->second(context, parent);
  if (page == TriggerPage::kOutput && context.capture != nullptr)
    return new COutputPage(*context.capture, context.captureFormat, context.systemError, parent);
  if (page == TriggerPage::kIoControl && context.camera != nullptr)
    return new CIoControlPage(*context.camera, context.ioLines, context.profile, parent);
  if (page == TriggerPage::kIoAdvanced && context.camera != nullptr) return new CIoAdvancedPage(context, parent);
  return nullptr;
}

}  // namespace

std::vector<TriggerPage> TriggerSheetPages(const TriggerSheetContext& c) {
  std::vector<TriggerPage> pages{TriggerPage::kOutput, TriggerPage::kSequence};
  if (c.ioLines != 0) pages.push_back(TriggerPage::kIoControl);
  if (c.mixedTrigger || c.io47 || c.uart) pages.push_back(TriggerPage::kIoAdvanced);
  return pages;
}

int TriggerSheetStartPage(const ProfileStore& profile) {
  return std::clamp(profile.GetProfileInt("IoControl", "Page", 0), 0, 1);
}

void RegisterTriggerPageBuilder(TriggerPage page, TriggerPageBuilder builder) { Builders()[page] = std::move(builder); }

void StoreTriggerSheetPage(const QWidget* page, ProfileStore& profile) {
  // QTabWidget puts its pages inside an inner stack, so the sheet is some levels above the page.
  // Without a sheet among the parents nothing is stored.
  for (const QWidget* w = page; w != nullptr; w = w->parentWidget()) {
    if (const auto* sheet = qobject_cast<const CTriggerSheet*>(w)) {
      profile.WriteProfileInt("IoControl", "Page", sheet->Tabs()->currentIndex());
      return;
    }
  }
}

CTriggerSheet::CTriggerSheet(TriggerSheetContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
  setWindowTitle(xlate_qstring("ids_options"));
  tabs_ = new QTabWidget(this);
  for (TriggerPage page : TriggerSheetPages(context_)) {
    if (QWidget* widget = BuildPage(page, context_, tabs_)) tabs_->addTab(widget, widget->windowTitle());
  }
  if (context_.profile != nullptr && tabs_->count() > 0) {
    // Pages may have been left out, so the index is limited again: with one tab, a stored 1 opens
    // tab 0.
    tabs_->setCurrentIndex(std::min(TriggerSheetStartPage(*context_.profile), tabs_->count() - 1));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CTriggerSheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CTriggerSheet::reject);
}

void CTriggerSheet::accept() {
  for (int i = 0; i < tabs_->count(); ++i) {
    QWidget* widget = tabs_->widget(i);
    bool applied = true;
    if (auto* sequence = qobject_cast<CSequencePage*>(widget))
      applied = sequence->OnApply();
    else if (auto* page = dynamic_cast<TriggerSheetPage*>(widget))
      applied = page->OnApply();
    if (!applied) {
      // The refusing page is brought to the front. Pages before it have already been applied, and
      // those after it are not asked.
      tabs_->setCurrentIndex(i);
      return;
    }
  }
  QDialog::accept();
}

}  // namespace kestrix
