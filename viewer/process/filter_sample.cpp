/*
 * Draws a filtered excerpt of the picture and lets a drag choose which part it shows. A repaint
 * cuts the rectangle at the origin out of the picture and runs the page's filter on that copy, so
 * the picture itself stays unfiltered. The page half connects settings to the sample: a change is
 * taken from the controls, saved, and only then followed by a repaint, because the filter works
 * from the stored settings.
 */
#include "filter_sample.h"

#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "bitmap_preview.h"
#include "imaging/dib_geometry.h"
#include "num_edit.h"
#include "view/cursors.h"

using kestrix::Dib;

CFilterSample::CFilterSample(const Dib& picture, Filter filter, QWidget* parent)
    : QWidget(parent), picture_(picture), filter_(std::move(filter)) {
  setObjectName(QString::number(kControlId));
  // The program's move cursor, the one the view's calibration line shows.
  setCursor(kestrix::MakeViewCursor(kestrix::ViewCursor::kLineMove));
}

void CFilterSample::ResetOrigin() {
  origin_ = {};
  update();
}

// Each axis is limited on its own: a 1000 x 90 picture in a 160 x 120 area gives 160 x 90.
QSize CFilterSample::SampleSize() const {
  if (picture_.empty()) return {};
  return {std::min(int(picture_.width()), width()), std::min(int(picture_.height()), height())};
}

Dib CFilterSample::SampleCopy() const {
  const QSize size = SampleSize();
  if (size.isEmpty()) return {};
  Dib copy = kestrix::DibCopyRegion(picture_, origin_.x(), origin_.y(), size.width(), size.height());
  if (copy && (copy.bitCount() == 8 || copy.bitCount() == 24) && filter_) filter_(copy);
  return copy;
}

void CFilterSample::paintEvent(QPaintEvent*) {
  const Dib copy = SampleCopy();
  if (copy.empty()) return;
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), DibToQImage(copy));
}

void CFilterSample::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Qt grabs the mouse for the widget that took the press until the release.
  pressAt_ = event->globalPosition().toPoint();
  dragging_ = true;
}

void CFilterSample::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return QWidget::mouseReleaseEvent(event);
  dragging_ = false;
  if (picture_.empty()) return;
  const QSize size = SampleSize();
  const QPoint at = event->globalPosition().toPoint();
  const int dx = size.width() < int(picture_.width()) ? at.x() - pressAt_.x() : 0;
  const int dy = size.height() < int(picture_.height()) ? at.y() - pressAt_.y() : 0;
  if (dx == 0 && dy == 0) return;
  // The origin moves against the mouse: from x = 100, a drag of 30 to the right gives 70. A
  // 400-pixel-wide picture in a 160-pixel area allows 0 to 240; on an axis that fits, the upper
  // bound is 0.
  origin_.setX(std::clamp(origin_.x() - dx, 0, int(picture_.width()) - size.width()));
  origin_.setY(std::clamp(origin_.y() - dy, 0, int(picture_.height()) - size.height()));
  update();
}

// The lambda is only stored here. RunFilter is pure virtual in the base page, so it must not run
// before the derived page is constructed.
CSamplePage::CSamplePage(CFilterSheet& sheet, const Identity& identity)
    : CFilterPage(sheet, identity),
      sample_(new CFilterSample(sheet.Picture(), [this](Dib& copy) { return RunFilter(copy); }, this)) {
  sample_->setGeometry(380, 10, 160, 120);
}

void CSamplePage::OnSetActive() {
  sample_->ResetOrigin();
  CFilterPage::OnSetActive();
}

void CSamplePage::SettingChanged(bool update) {
  TakeControls();
  if (update) UpdateControls();
  SaveSettings();
  sample_->update();
}

void CSamplePage::SaveOnLeaving(const EditControls& controls) {
  connect(controls.edit, &QLineEdit::editingFinished, this, [this] { SettingChanged(false); });
}
