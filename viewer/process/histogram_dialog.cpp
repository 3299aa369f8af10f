/*
 * Counts a picture's pixels by level into four histograms and runs a modal dialog that draws one
 * of them and reads it out. The dialog counts once, on construction, into data held by its graph,
 * and keeps the pixel total for the shares. The graph passes its mouse positions to the dialog,
 * which turns them into levels and fills the labels. Graph and strip ask the dialog for the
 * channel each time they paint, so a change of channel needs only a repaint. Selections are summed
 * from the cumulative sums, which must be finished after the counts.
 */
#include "histogram_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "imaging/dib.h"
#include "imaging/dib_pixels.h"
#include "xlate_qt.h"

namespace {

// The template's dialog units at the dialog font's 6 x 13 base units.
QRect Dlu(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

// A sunken frame around `r` (shadow top-left, highlight bottom-right) with the face
// colour inside.
void SunkenFrame(QPainter& painter, const QWidget& widget) {
  const QRect r = widget.rect();
  const QPalette& palette = widget.palette();
  // The fill leaves out the outer pixel on each side, the same inset that Inner() takes in both
  // widgets. The two must change together, or bars would run over the frame.
  painter.fillRect(r.adjusted(1, 1, -1, -1), palette.color(QPalette::Button));
  painter.setPen(QPen(palette.color(QPalette::Dark), 0));
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  // The light lines come last, so they take the two corners they share with the dark ones, bottom
  // left and top right.
  painter.setPen(QPen(palette.color(QPalette::Light), 0));
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

QString PercentText(double share) { return QString::asprintf("%.2f %%", share); }

}  // namespace

int HistogramLuminosity(uint8_t red, uint8_t green, uint8_t blue) {
  // The weights add up to 1, so the result stays in 0..255 and can index the counts. The cast
  // drops the fraction, and a sum that falls just short of a whole number lands one level lower:
  // grey 107 counts as 106.
  return int(0.36 * red + 0.53 * green + 0.11 * blue);
}

void ComputeHistograms(HistogramData& data, const kestrix::Dib& picture) {
  // Clears whatever an earlier picture left, since the loop below only adds.
  data = HistogramData{};
  // A null picture, or one with neither a palette nor 24 bits, skips the counting but still
  // reaches FinishHistograms, so its sums and largest counts are 0.
  if (picture && (kestrix::DibPaletteCount(picture) != 0 || picture.bitCount() == 24)) {
    HistogramData::Counts& red = data.counts[0];
    HistogramData::Counts& green = data.counts[1];
    HistogramData::Counts& blue = data.counts[2];
    HistogramData::Counts& luminosity = data.counts[3];
    // The colour bytes come in the order blue, green, red, so red is at index 2.
    kestrix::pixels::ForEachPixelColour(picture, [&](const uint8_t* bgr, size_t, size_t) {
      ++red[bgr[2]];
      ++green[bgr[1]];
      ++blue[bgr[0]];
      ++luminosity[size_t(HistogramLuminosity(bgr[2], bgr[1], bgr[0]))];
    });
  }
  FinishHistograms(data);
}

// Everything is worked out anew from the counts, so it can be called again after they change. With
// 8 pixels at level 40, 2 at 120 and 4 at 200, the cumulative sum is 8 from level 40, 10 from 120
// and 14 from 200, and the largest count is 8.
void FinishHistograms(HistogramData& data) {
  for (size_t c = 0; c < 4; ++c) {
    int64_t sum = 0;
    data.largest[c] = 0;
    for (size_t v = 0; v < 256; ++v) {
      sum += data.counts[c][v];
      data.cumulative[c][v] = sum;
      data.largest[c] = std::max(data.largest[c], data.counts[c][v]);
    }
  }
}

int64_t SelectionCount(const HistogramData& data, int channel, int lower, int upper) {
  const size_t c = size_t(HistogramIndex(channel));
  lower = std::clamp(lower, 0, 255);
  upper = std::clamp(upper, 0, 255);
  // The cumulative sum at `lower` already includes that level, so its own count is added back.
  // This avoids reading entry lower - 1, which does not exist at level 0. With the counts 8 at 40
  // and 2 at 120, the range 40..120 gives 10 + 8 - 8 = 10. It needs lower <= upper, which
  // ExtendSelection keeps.
  return data.cumulative[c][size_t(upper)] + data.counts[c][size_t(lower)] - data.cumulative[c][size_t(lower)];
}

double PixelShare(int64_t count, int64_t pixels) {
  return pixels > 0 ? double(count) * 100.0 / double(pixels) : 0.0;
}

int ReadoutLevel(int x, int width) {
  if (width <= 0) return 0;
  // x may equal `width`, and only then does the result reach 255: of 300 columns, 299 gives 254.15
  // and reads 254.
  return int(double(std::clamp(x, 0, width)) / width * 255);
}

int ColumnLevel(int column, int width) {
  if (width <= 0) return 0;
  // Scaling by 256 gives the levels equal shares of the width: column 150 of 300 is level 128. The
  // clamp keeps a column at or beyond `width` from indexing past level 255.
  return std::clamp(int(double(column) / width * 256), 0, 255);
}

CHisGraph::CHisGraph(CHisDlg* dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
  setMouseTracking(true);  // the read-out follows the mouse without a button
  // The template's cursor image is not given; the cross marks the column read.
  setCursor(Qt::CrossCursor);
}

QRect CHisGraph::Inner() const { return rect().adjusted(1, 1, -1, -1); }

void CHisGraph::Paint(QPainter& painter) const {
  SunkenFrame(painter, *this);
  const QRect inner = Inner();
  const int w = inner.width(), h = inner.height();
  const size_t c = size_t(HistogramIndex(dialog_->Channel()));
  const int64_t largest = data_.largest[c];
  // With no counts in the channel there is no bar to draw, and the division below would be by
  // zero.
  if (largest > 0) {
    painter.setPen(QPen(Qt::black, 0));
    // Bars stand inside the frame: column i at the inner area's column i.
    for (int i = 0; i < w; ++i) {
      // The product is formed in 64 bits before the division, so large counts keep their
      // precision. The largest count gives a bar of exactly h, and a bar that rounds down to 0 is
      // left out.
      const int64_t bar = data_.counts[c][size_t(ColumnLevel(i, w))] * h / largest;
      if (bar <= 0) continue;
      const int x = inner.left() + i;
      // drawLine includes both end points, hence the + 1: a bar of 1 is the bottom pixel alone,
      // and a bar of h ends on the top row.
      painter.drawLine(x, inner.bottom(), x, inner.bottom() - int(bar) + 1);
    }
  }
  if (dragging_) {
    // The columns one level takes up, at least 1. A press without a move thus still shows a band,
    // 2 columns wide when w is 600.
    const int level = std::max(1, w / 256);
    const int left = std::min(pressX_, lastX_);
    const int right = std::max(pressX_ + level - 1, lastX_);
    // The difference from white is 255 minus each colour component, which inverts what is already
    // drawn, so the band must come after the bars.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.fillRect(QRect(QPoint(left, inner.top()), QPoint(right, inner.bottom())) & inner, Qt::white);
    // The painter belongs to the caller, so its normal mode is put back.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
}

void CHisGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

void CHisGraph::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  pressX_ = lastX_ = event->position().toPoint().x();
  dialog_->StartSelection(pressX_);
  update();
}

void CHisGraph::mouseMoveEvent(QMouseEvent* event) {
  event->accept();  // the dialog's own move empties the read-outs
  const int x = event->position().toPoint().x();
  if (!dragging_) {
    dialog_->ShowLevelAt(x);
    return;
  }
  lastX_ = x;
  // During a drag Qt keeps sending moves from outside the widget, so x can be negative or beyond
  // the width. ReadoutLevel clamps it, and Paint cuts the band to the inner area.
  dialog_->ExtendSelection(x);
  update();
}

void CHisGraph::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  dialog_->EndSelection();
  update();
}

CRefGraph::CRefGraph(CHisDlg* dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {}

QRect CRefGraph::Inner() const { return rect().adjusted(1, 1, -1, -1); }

void CRefGraph::Paint(QPainter& painter) const {
  SunkenFrame(painter, *this);
  const QRect inner = Inner();
  const int w = inner.width();
  const int channel = dialog_->Channel();
  for (int i = 0; i < w; ++i) {
    // Uses the scale of 256 that the bars have, so strip and graph line up while their inner
    // widths are equal. With w at 0 the loop does not run, and nothing is divided by it.
    const int v = int(int64_t(i) * 256 / w) & 255;
    const QColor colour = channel == 1   ? QColor(v, 0, 0)
                          : channel == 2 ? QColor(0, v, 0)
                          : channel == 3 ? QColor(0, 0, v)
                                         : QColor(v, v, v);
    painter.setPen(QPen(colour, 0));
    painter.drawLine(inner.left() + i, inner.top(), inner.left() + i, inner.bottom());
  }
}

void CRefGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

CHisDlg::CHisDlg(const kestrix::Dib& picture, QWidget* parent) : CResizableDialog(parent) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Histogram"));
  resize(Dlu(0, 0, 217, 139).size());
  setMouseTracking(true);

  auto* group = new QGroupBox(QStringLiteral("Channel"), this);
  group->setGeometry(Dlu(7, 10, 203, 90));
  combo_ = new QComboBox(this);
  combo_->setObjectName(QString::number(kChannelComboId));
  combo_->setGeometry(Dlu(50, 4, 90, 12));
  graph_ = new CHisGraph(this, this);
  graph_->setObjectName(QString::number(kGraphId));
  graph_->setGeometry(Dlu(11, 22, 194, 60));
  strip_ = new CRefGraph(this, this);
  strip_->setObjectName(QString::number(kStripId));
  strip_->setGeometry(Dlu(11, 86, 194, 7));

  // `value` points at the dialog's member, so the loop below both creates each label and stores it
  // where the read-outs find it.
  struct Row {
    int labelId;
    const char* label;
    int valueId;
    QLabel** value;
    int x, y;
  };
  const Row rows[] = {{1141, "Level:", kLevelId, &level_, 7, 106},
                      {1177, "Count:", kCountId, &count_, 7, 120},
                      {1145, "Pixels:", kPixelsId, &pixelsText_, 112, 106},
                      {1182, "Percentile:", kPercentileId, &percentile_, 112, 120}};
  std::vector<QWidget*> bottomLeft;
  for (const Row& row : rows) {
    auto* label = new QLabel(QString::fromLatin1(row.label), this);
    label->setObjectName(QString::number(row.labelId));
    label->setGeometry(Dlu(row.x, row.y, 40, 10));
    auto* value = new QLabel(this);
    value->setObjectName(QString::number(row.valueId));
    value->setGeometry(Dlu(row.x + 42, row.y, 56, 10));
    *row.value = value;
    bottomLeft.push_back(label);
    bottomLeft.push_back(value);
  }
  xlate_dialog(this, kTemplateName);

  ComputeHistograms(graph_->Data(), picture);
  // Widened before the multiplication, so the product cannot overflow an int. It counts the pixels
  // of uncounted formats too.
  pixels_ = picture ? int64_t(picture.width()) * int64_t(picture.height()) : 0;
  pixelsText_->setText(QString::number(pixels_));
  // The order of the entries is the channel numbering 0 to 3, because the combo's index goes to
  // SetChannel unchanged.
  for (const char* key : {"ids_pdluminosity", "ids_red", "ids_green", "ids_blue"})
    combo_->addItem(xlate_qstring(key));
  combo_->setCurrentIndex(0);
  // Connected after the list is filled, so adding the entries does not call SetChannel.
  connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) { SetChannel(index); });

  AnchorControl(group, {0, 0}, QPoint(100, 100));
  AnchorControl(graph_, {0, 0}, QPoint(100, 100));
  AnchorControl(combo_, {0, 0}, QPoint(100, 0));
  AnchorControl(strip_, {0, 100}, QPoint(100, 100));
  for (QWidget* w : bottomLeft) AnchorControl(w, {0, 100});
  FixInitialLayout();
}

QLabel* CHisDlg::Readout(int id) const {
  switch (id) {
    case kLevelId: return level_;
    case kCountId: return count_;
    case kPixelsId: return pixelsText_;
    case kPercentileId: return percentile_;
    default: return nullptr;
  }
}

void CHisDlg::SetChannel(int channel) {
  channel_ = std::clamp(channel, 0, 3);
  // Setting the index signals back into this method. channel_ is already stored, so the second
  // pass finds both equal and stops there.
  if (combo_->currentIndex() != channel_) combo_->setCurrentIndex(channel_);
  graph_->update();
  strip_->update();
}

void CHisDlg::ShowLevelAt(int x) {
  const int level = ReadoutLevel(x, graph_->Inner().width());
  const size_t c = size_t(HistogramIndex(channel_));
  level_->setText(QString::number(level));
  count_->setText(QString::number(graph_->Data().counts[c][size_t(level)]));
  // The share is that of all pixels up to and including this level, not of the level alone.
  percentile_->setText(PercentText(PixelShare(graph_->Data().cumulative[c][size_t(level)], pixels_)));
}

void CHisDlg::StartSelection(int x) {
  anchor_ = lower_ = upper_ = ReadoutLevel(x, graph_->Inner().width());
  selected_ = graph_->Data().counts[size_t(HistogramIndex(channel_))][size_t(anchor_)];
  share_ = PixelShare(selected_, pixels_);
  ShowSelection();
}

void CHisDlg::ExtendSelection(int x) {
  const int level = ReadoutLevel(x, graph_->Inner().width());
  // Just one end moves, and the other keeps its last value, so lower_ <= anchor_ <= upper_ holds.
  // From anchor 100, a drag to 130 and then to 30 selects 30..130.
  if (level < anchor_)
    lower_ = level;
  else
    upper_ = level;
  selected_ = SelectionCount(graph_->Data(), channel_, lower_, upper_);
  share_ = PixelShare(selected_, pixels_);
  ShowSelection();
}

// Only the labels are emptied. The selected range, its count and its share keep their last values.
void CHisDlg::EndSelection() { ClearReadouts(); }

void CHisDlg::ClearReadouts() {
  level_->clear();
  count_->clear();
  percentile_->clear();
}

void CHisDlg::ShowSelection() {
  level_->setText(QStringLiteral("%1...%2").arg(lower_).arg(upper_));
  percentile_->setText(PercentText(share_));
  count_->setText(QString::number(selected_));
}

void CHisDlg::mouseMoveEvent(QMouseEvent*) { ClearReadouts(); }

void ShowHistogramDialog(const kestrix::Dib& picture, QWidget* owner) {
  CHisDlg dialog(picture, owner);
  dialog.exec();
}
