#pragma once
// The enhancement page (smoothing and sharpening kernels, equalizations over the
// whole picture or a sliding window, median and rank) and the edge page (gradient
// and kernel edge filters) of the filter sheet. Both apply through the toolkit's
// dispatchers, DibEnhance and DibEdgeDetect, with the stored settings.
#include <QList>

#include "filter_sample.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QAbstractButton;

class CEnhancePage : public CSamplePage {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 517;
  static constexpr int kFlatten = 6;
  static constexpr int kEqualization = 4;
  static constexpr int kOptionGroupId = 1523;
  static constexpr int kFirstOptionId = 12288;  // 12288..12292, made by UpdateControls

  CEnhancePage(CFilterSheet& sheet, const Identity& identity);

  void UpdateControls() override;
  bool TakeControls() override;
  void ShowFields() override;
  int RunFilter(kestrix::Dib& picture) override;

  struct Fields {
    int local = 0;  // equalization over a sliding window
    int kind = 0;   // equalization kind 0..3
    int size = 0;   // size choice 0..2
    int passes = 1;
    int strength = 1;
    int filter = 0;
    int window = 128;
    int rank = 50;
  };
  const Fields& Values() const { return f_; }
  QButtonGroup* Filters() const { return filters_; }
  // The option buttons of the current filter (sizes, or the equalization kinds and
  // the local box), in id order.
  const QList<QAbstractButton*>& Options() const { return options_; }
  const EditControls& Strength() const { return strength_; }
  const EditControls& Passes() const { return passes_; }
  const EditControls& Window() const { return window_; }
  const EditControls& Rank() const { return rank_; }

 private:
  void FilterClicked(int position);
  void OptionClicked();

  Fields f_;
  QButtonGroup* filters_;
  QGroupBox* optionGroup_;
  QButtonGroup* optionButtons_ = nullptr;
  QList<QAbstractButton*> options_;
  EditControls strength_, passes_, window_, rank_;
};

class CEdgePage : public CSamplePage {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 518;

  CEdgePage(CFilterSheet& sheet, const Identity& identity);

  void UpdateControls() override;
  bool TakeControls() override;
  void ShowFields() override;
  int RunFilter(kestrix::Dib& picture) override;

  struct Fields {
    int passes = 1;
    int strength = 1;
    int filter = 0;
    int size = 0;
  };
  const Fields& Values() const { return f_; }
  QButtonGroup* Filters() const { return filters_; }
  QButtonGroup* Sizes() const { return sizes_; }
  const EditControls& Passes() const { return passes_; }
  const EditControls& Strength() const { return strength_; }

 private:
  Fields f_;
  QButtonGroup* filters_;
  QButtonGroup* sizes_;
  EditControls passes_, strength_;
};
