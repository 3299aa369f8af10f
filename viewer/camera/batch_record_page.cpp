/*
 * Builds a page of two number fields, fills them from the profile and writes them back when the
 * page is applied. Values come in through ReadBatchRecordValues, live as text in the edits while
 * the user types, and go out through ReadNumberField, which checks them against the limits the
 * spins also use. The preferences sheet gets the page and its apply step from the factory stored
 * in the registry.
 */
#include "batch_record_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "capture/naming_controls.h"
#include "capture/recording.h"
#include "foundation/profile_store.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr int kCountMin = 2;
constexpr int kCountMax = 10000;
// In seconds, so the longest wait is ten hours.
constexpr int kIntervalMax = 36000;

}  // namespace

CBatchRecordDlg::CBatchRecordDlg(ProfileStore& profile, QWidget* parent) : QWidget(parent), profile_(profile) {
  // The recording's own reading, so the page shows what a batch would use.
  const BatchRecordValues values = ReadBatchRecordValues(profile_);
  count_ = Control<QLineEdit>(this, 1086);
  count_spin_ = AttachSpin(count_, 1498, kCountMin, kCountMax);
  interval_ = Control<QLineEdit>(this, 1089);
  interval_spin_ = AttachSpin(interval_, 1114, 0, kIntervalMax);

  auto* grid = new QGridLayout(this);
  grid->addWidget(StaticLabel(this, "static_number"), 0, 0);
  grid->addWidget(count_, 0, 1);
  grid->addWidget(count_spin_, 0, 2, Qt::AlignLeft);
  grid->addWidget(StaticLabel(this, "static_interval"), 1, 0);
  grid->addWidget(interval_, 1, 1);
  grid->addWidget(interval_spin_, 1, 2, Qt::AlignLeft);
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(2, 1);
  xlate_dialog(this, "IDD_BATCHRECORD");
  setWindowTitle(xlate_qstring("ids_batchrecord"));

  count_->setText(QString::number(uint32_t(values.count)));
  interval_->setText(QString::number(values.interval));
  // Connected after the texts are set: setText emits textChanged, so opening the page would
  // otherwise already report a change.
  connect(count_, &QLineEdit::textChanged, this, &CBatchRecordDlg::Modified);
  connect(interval_, &QLineEdit::textChanged, this, &CBatchRecordDlg::Modified);
}

bool CBatchRecordDlg::OnApply() {
  // Whole 64-bit numbers, so a count past 32 bits is out of range rather than wrapped.
  int count = 0;
  int interval = 0;
  if (!ReadNumberField(this, count_, count_->text(), kCountMin, kCountMax, &count)) return false;
  if (!ReadNumberField(this, interval_, interval_->text(), 0, kIntervalMax, &interval)) return false;
  // Writing starts once both fields have passed, so a count of 40 beside an interval of 36001
  // leaves the stored count alone.
  profile_.WriteProfileInt("BatchRecord", "Number", count);
  profile_.WriteProfileInt("BatchRecord", "Inteval", interval);
  return true;
}

void AddBatchRecordPage(PageRegistry& registry, ProfileStore& profile) {
  registry[PrefsPage::BatchRecord] = [&profile](QWidget* parent) {
    auto* page = new CBatchRecordDlg(profile, parent);
    // The callback keeps a bare pointer to the page, so it may run only while the page exists.
    return HostedPage(page, [page] { return page->OnApply(); });
  };
}

}  // namespace kestrix
