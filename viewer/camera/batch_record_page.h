// The "Batch Record" page of the preferences sheet: how many videos a batch recording
// makes and how many seconds it waits between them. The recording reads both values
// when it starts.
#pragma once

#include <QWidget>

#include <cstdint>

#include "shell/preferences_sheet.h"

class ProfileStore;
class QLineEdit;
class QSpinBox;

namespace kestrix {

class CBatchRecordDlg : public QWidget {
  Q_OBJECT
 public:
  // Starts from "BatchRecord" "Number" and "Inteval" within their ranges.
  CBatchRecordDlg(ProfileStore& profile, QWidget* parent = nullptr);

  // False (nothing stored, the message shown, the focus on the edit) when either
  // number is refused.
  bool OnApply();

  QLineEdit* Count() const { return count_; }
  QLineEdit* Interval() const { return interval_; }
  QSpinBox* CountSpin() const { return count_spin_; }
  QSpinBox* IntervalSpin() const { return interval_spin_; }

 signals:
  void Modified();

 private:
  ProfileStore& profile_;
  QLineEdit* count_;
  QLineEdit* interval_;
  QSpinBox* count_spin_;
  QSpinBox* interval_spin_;
};

// The page's factory for `PrefsPage::BatchRecord`; `profile` outlives the registry.
void AddBatchRecordPage(PageRegistry& registry, ProfileStore& profile);

}  // namespace kestrix
