#pragma once
// The sample area of the filter pages (control 1068): a copy of the rectangle of the
// picture at the sample origin, as large as the area allows, filtered with the page's
// stored settings and drawn at the area's top-left corner. The copy is made and freed
// for every repaint, so only the visible rectangle is ever filtered. A left-button
// drag moves the origin once, on release, so the picture moves with the mouse.
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

#include "filter_sheet.h"
#include "imaging/dib.h"

class CFilterSample : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kControlId = 1068;
  // The filter of the page's stored settings on the copy.
  using Filter = std::function<int(kestrix::Dib& copy)>;

  // `picture` is the view's picture slot (a conversion may replace the picture in it).
  CFilterSample(const kestrix::Dib& picture, Filter filter, QWidget* parent = nullptr);

  // The origin in picture pixels from the top-left corner.
  QPoint Origin() const { return origin_; }
  void ResetOrigin();
  // The smaller of the picture's and the area's sizes.
  QSize SampleSize() const;
  // What the area shows: the filtered copy (1-, 4-, 8- and 24-bit pictures; only 8 and
  // 24 bits are filtered); empty when no copy can be made and the area stays unpainted.
  kestrix::Dib SampleCopy() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const kestrix::Dib& picture_;
  Filter filter_;
  QPoint origin_;
  QPoint pressAt_;  // screen coordinates
  bool dragging_ = false;
};

// A page with a sample area: the sample shows the page's filter with the stored
// settings, so every setting change takes the controls, saves and repaints it.
class CSamplePage : public CFilterPage {
  Q_OBJECT
 public:
  CSamplePage(CFilterSheet& sheet, const Identity& identity);
  CFilterSample* Sample() const { return sample_; }
  // The sample starts at the top-left corner whenever the page is shown.
  void OnSetActive() override;

 protected:
  // A filter, option or size button, or an edit that was left: the controls into the
  // fields, the controls updated when `update` is set, the settings saved, the sample
  // repainted.
  void SettingChanged(bool update);
  // Connects the edit's leaving to SettingChanged without an update of the controls.
  void SaveOnLeaving(const EditControls& controls);

 private:
  CFilterSample* sample_;
};
