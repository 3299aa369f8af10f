#pragma once
// The morphology page of the filter sheet: erosion, dilation, opening and closing
// with the toolkit's seven structuring elements, the top-hat and well kernels and
// the gradient in three sizes, and for 8-bit pictures the distance transform,
// thinning and watershed of the picture binarized at a threshold. It applies through
// the toolkit's dispatcher DibMorphology with the stored settings.
#include "filter_sample.h"

class QButtonGroup;

class CMorPage : public CSamplePage {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 511;
  // The first of the filters an 8-bit picture alone takes (Gradient..Watershed).
  static constexpr int kFirstGreyOnly = 6;

  CMorPage(CFilterSheet& sheet, const Identity& identity);

  void UpdateControls() override;
  bool TakeControls() override;
  void ShowFields() override;
  int RunFilter(kestrix::Dib& picture) override;

  struct Fields {
    int filter = 0;
    int threshold = 50;
    int element = 0;
    int passes = 1;
    int size = 0;
    int strength = 1;
  };
  const Fields& Values() const { return f_; }
  QButtonGroup* Filters() const { return filters_; }
  QButtonGroup* Elements() const { return elements_; }
  QButtonGroup* Sizes() const { return sizes_; }
  const EditControls& Threshold() const { return threshold_; }
  const EditControls& Passes() const { return passes_; }
  const EditControls& Strength() const { return strength_; }

 protected:
  // Enter inside the page sends the sheet's OK; here it does nothing.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Fields f_;
  QButtonGroup* filters_;
  QButtonGroup* elements_;
  QButtonGroup* sizes_;
  EditControls threshold_, passes_, strength_;
};
