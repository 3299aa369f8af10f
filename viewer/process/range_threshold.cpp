/*
 * Runs the range and binary commands, each as a modal dialog with a histogram plot, markers to
 * drag and number edits, previewing on the picture itself. The plot control holds the current
 * levels. Drags and typed numbers both end up there, are copied into the shared edit data and
 * reach the picture through that data's callbacks, which the two commands at the end supply. Each
 * preview starts from the saved picture, so changes do not pile up. When a control writes a level
 * back into an edit it blocks signals, or the text would return as a new change.
 */
#include "range_threshold.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "adjust_command_state.h"
#include "imaging/dib.h"
#include "imaging/dib_histogram.h"
#include "imaging/dib_tone.h"
#include "imaging/picture_clipboard.h"
#include "screen_dpi.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace {

// The templates' dialog units at the dialog font's 6 x 13 base units.
QRect DialogRect(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

// The validator only limits the text to three digits, so an empty text and numbers up to 999 still
// get through; the change handlers deal with both. The edit owns its validator.
QLineEdit* LevelEdit(int id, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::number(id));
  edit->setMaxLength(3);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
  return edit;
}

QPushButton* PushButton(int id, const char* text, const QRect& place, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::number(id));
  button->setGeometry(place);
  // An auto-default button would become the default when focused and take the Enter key away from
  // OK.
  button->setAutoDefault(false);
  return button;
}

// Frame, face, axes and curves of both plots: one histogram (kind 1, in red) or
// four (kind 4) scaled together. The plot box when markers belong on it; none for a
// kind that shows nothing or four empty histograms.
std::optional<PlotBox> PaintPlot(QPainter& painter, const QWidget& control, int kind,
                                 const LevelHistograms* histograms, const QFont& font) {
  if ((kind != 1 && kind != 4) || !histograms) return std::nullopt;
  const QRect r = control.rect();
  painter.fillRect(r, Qt::black);
  // The inset face leaves a one-pixel black frame from the fill before it.
  painter.fillRect(r.adjusted(1, 1, -1, -1), control.palette().color(QPalette::Button));
  // A grey picture has counts only in histogram 0; for kind 4 the maximum is taken over all four,
  // so the curves share one scale.
  unsigned largest = LargestCount((*histograms)[0]);
  if (kind == 4)
    for (const auto& h : *histograms) largest = std::max(largest, LargestCount(h));
  // Frame and face are already painted here. An empty histogram of kind 1 goes on instead and gets
  // a flat line.
  if (kind == 4 && largest == 0) return std::nullopt;
  const PlotBox plot = PlotBoxOf(control.size());
  DrawHistogramAxes(painter, largest, plot, font);
  if (kind == 1) {
    DrawHistogramCurve(painter, plot, largest, (*histograms)[0], Qt::red);
  } else {
    const QColor colours[4] = {Qt::black, Qt::red, Qt::green, Qt::blue};
    // Drawn in order, so where curves meet the later colour covers the earlier one.
    for (size_t i = 0; i < 4; ++i) DrawHistogramCurve(painter, plot, largest, (*histograms)[i], colours[i]);
  }
  return plot;
}

bool Near(int x, int markerX) { return std::abs(x - markerX) <= ScaleX(4); }

// A text that exceeds the buffer is cut, not overrun. A format with a single number simply leaves
// `b` unused: printf ignores surplus arguments.
std::string StepName(const char* key, const char* format, int a, int b = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, xlate_string(key), a, b);
  return text;
}

}  // namespace

// Direct-colour pictures do not count as grey even if every pixel is, because they have no
// palette.
bool IsGreyPalettePicture(const kestrix::Dib& picture) {
  return picture && kestrix::DibPaletteCount(picture) != 0 && !kestrix::IsColorImage(&picture);
}

// Slot 0 receives the grey counts and slots 1 to 3 the colour counts, which stay zero for a grey
// picture. If the copy fails, all four are zero, which the plot can handle.
LevelHistograms PictureHistograms(const kestrix::Dib& picture, bool grey) {
  LevelHistograms histograms{};
  // The routine takes a picture it may change: the grey count turns it grey, so the
  // colour counts come first, all on one copy.
  kestrix::Dib copy = picture.clone();
  if (!copy) return histograms;
  if (!grey)
    for (int kind = 1; kind <= 3; ++kind) kestrix::DibHistogram(copy, histograms[size_t(kind)].data(), kind);
  kestrix::DibHistogram(copy, histograms[0].data(), 4);
  return histograms;
}

int PlotBox::LevelAt(int x) const {
  const double step = Step();
  // Written as a negation so that it also catches NaN; a control narrower than its margins has no
  // usable step.
  if (!(step > 0)) return 0;
  return std::clamp(int((x - left) / step), 0, 255);
}

// The left margin holds the count labels, the bottom one the ticks, level labels and marker ends.
// Unscaled, a 360 x 121 control gives a plot from 72 to 344 across and from 6 to 101 down.
PlotBox PlotBoxOf(QSize size) {
  return PlotBox{ScaleX(72), ScaleY(6), size.width() - ScaleX(16), size.height() - ScaleY(20)};
}

unsigned LargestCount(const std::array<int32_t, 256>& counts) {
  unsigned largest = 0;
  // The cast reads a count with its top bit set as a large number, not a negative one; the curve
  // drawing uses the same cast, so both agree.
  for (int32_t c : counts) largest = std::max(largest, unsigned(c));
  return largest;
}

QFont PlotLabelFont() {
  QFont font = QApplication::font("QMenu");
  // Eight points in pixels: 8 x 96 / 72 rounds to 11 at 96 dpi. Qt refuses a pixel size of zero,
  // hence the lower limit.
  font.setPixelSize(std::max(1, MulDiv(8, ScreenDpiY, 72)));
  font.setWeight(QFont::Thin);
  return font;
}

void DrawHistogramAxes(QPainter& painter, unsigned largest, const PlotBox& plot, const QFont& font) {
  painter.setPen(QPen(Qt::black, 0));
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int labelHeight = metrics.height();
  const int tick = ScaleX(6);
  const int quarter = (plot.bottom - plot.top) / 4;
  // The last tick uses the bottom itself, since the quarter is rounded down: a height of 95 gives
  // 23, and four of those would stop 3 pixels short.
  const int ticks[5] = {plot.top, plot.top + quarter, plot.top + 2 * quarter, plot.top + 3 * quarter, plot.bottom};
  for (int y : ticks) painter.drawLine(plot.left - tick, y, plot.left - 1, y);
  const QString labels[3] = {QString::number(largest), QString::number(largest / 2), QStringLiteral("0")};
  const int labelTicks[3] = {ticks[0], ticks[2], ticks[4]};
  const int boxLeft = plot.left - ScaleX(72), boxRight = plot.left - ScaleX(6);
  // Each label box is centred on its tick and ends where the tick begins. A QRect made from two
  // points includes both, hence the subtracted ones.
  for (int i = 0; i < 3; ++i)
    painter.drawText(QRect(QPoint(boxLeft, labelTicks[i] - labelHeight / 2), QPoint(boxRight - 1, labelTicks[i] - labelHeight / 2 + labelHeight - 1)),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, labels[i]);
  // Ticks stand every 50 levels, but only every second one gets a number.
  for (int level = 0; level <= 250; level += 50) {
    const int x = plot.LevelX(level);
    painter.drawLine(x, plot.bottom, x, plot.bottom + ScaleY(6) - 1);
  }
  // One width, that of a three-digit label, serves all the boxes, so each number is centred under
  // its tick.
  const int width = metrics.horizontalAdvance(QStringLiteral("100"));
  for (int level : {0, 100, 200}) {
    const int x = plot.LevelX(level);
    painter.drawText(QRect(x - width / 2, plot.bottom + ScaleY(6), width, ScaleY(14)),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, QString::number(level));
  }
}

void DrawHistogramCurve(QPainter& painter, const PlotBox& plot, unsigned largest,
                        const std::array<int32_t, 256>& counts, const QColor& colour) {
  painter.setPen(QPen(colour, 0));
  // Avoids dividing by zero below and shows an empty histogram as a line along the axis.
  if (largest == 0) {
    painter.drawLine(plot.left, plot.bottom, plot.right, plot.bottom);
    return;
  }
  QPolygon line(256);
  // 256 points have 255 gaps between them, which puts level 0 at the left side and level 255 at
  // the right.
  const double dx = (plot.right - plot.left) / 255.0;
  const double dy = double(plot.bottom - plot.top) / largest;
  // Screen y grows downwards, so the height is subtracted from the bottom; the largest count
  // reaches the top.
  for (int i = 0; i < 256; ++i)
    line[i] = QPoint(plot.left + int(dx * i), plot.bottom - int(dy * unsigned(counts[size_t(i)])));
  painter.drawPolyline(line);
}

void DrawLevelMarker(QPainter& painter, const PlotBox& plot, int level) {
  // The green line lies two pixels left of the level and the blue one, three further on, one pixel
  // right of it, so the level stays visible between them.
  const int x = plot.left + int(level * plot.Step()) - 2;
  const int bottom = plot.bottom + ScaleY(16) - 1;
  painter.setPen(QPen(Qt::green, 0));
  painter.drawLine(x, plot.top, x, bottom);
  painter.setPen(QPen(Qt::blue, 0));
  painter.drawLine(x + 3, plot.top, x + 3, bottom);
}

CLevelSpin::CLevelSpin(QLineEdit* buddy, QWidget* parent) : QWidget(parent), buddy_(buddy) {
  auto* up = new QToolButton(this);
  auto* down = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  connect(up, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
  // The buddy's position is read here once, so the edit must be placed before its spin is created,
  // and both need the same parent.
  setGeometry(buddy->geometry().right() + 1, buddy->y(), ScaleX(14), buddy->height());
  up->setGeometry(0, 0, width(), height() / 2);
  // The lower button takes what the division leaves: a height of 19 splits into 9 and 10.
  down->setGeometry(0, height() / 2, width(), height() - height() / 2);
}

// Signals stay on here, so the new text travels through the edit's change handler to the control
// and the preview. Empty text counts as 0: up gives 1, and down stays at 0.
void CLevelSpin::Step(int steps) {
  bool ok = false;
  const int value = buddy_->text().toInt(&ok);
  buddy_->setText(QString::number(std::clamp((ok ? value : 0) + steps, 0, 255)));
}

// Without mouse tracking, moves would arrive only with a button held and the cursor could not
// change over the markers.
CRangeCtrl::CRangeCtrl(QWidget* parent) : QWidget(parent), font_(PlotLabelFont()) { setMouseTracking(true); }

// The pointers are borrowed and must outlive their use here; null data or edits are tolerated.
void CRangeCtrl::Bind(RangeEditData* data, QLineEdit* lowEdit, QLineEdit* highEdit) {
  data_ = data;
  lowEdit_ = lowEdit;
  highEdit_ = highEdit;
}

// Clamps each bound but does not put them in order, and neither previews nor touches the edits;
// callers do that themselves where they want it.
void CRangeCtrl::SetBounds(int low, int high) {
  low_ = std::clamp(low, 0, 255);
  high_ = std::clamp(high, 0, 255);
  update();
}

void CRangeCtrl::Paint(QPainter& painter) const {
  const auto plot = PaintPlot(painter, *this, kind_, data_ ? &data_->histograms : nullptr, font_);
  if (!plot) return;
  DrawLevelMarker(painter, *plot, low_);
  DrawLevelMarker(painter, *plot, HighMarkerLevel());
}

void CRangeCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

void CRangeCtrl::UpdateCursor(int x) {
  const PlotBox plot = PlotBoxOf(size());
  // The markers are tested before the band between them, so the resize cursor wins close to a
  // marker. The band test takes the smaller and larger bound, because the two may be out of order.
  if (Near(x, plot.LevelX(low_)) || Near(x, plot.LevelX(HighMarkerLevel())))
    setCursor(Qt::SizeHorCursor);
  else if (x > plot.LevelX(std::min(low_, high_)) && x < plot.LevelX(std::max(low_, high_)))
    setCursor(Qt::SizeAllCursor);
  else
    setCursor(Qt::ArrowCursor);
}

void CRangeCtrl::mousePressEvent(QMouseEvent* event) {
  // A press during a drag is ignored, so it cannot change what is being dragged.
  if ((kind_ != 1 && kind_ != 4) || event->button() != Qt::LeftButton || drag_ != 0) return;
  const int x = event->position().toPoint().x();
  const PlotBox plot = PlotBoxOf(size());
  // `drag_` is 1 for the low marker, 2 for the high one and 3 for the band. With both markers in
  // one place the low one is taken, and Track hands over to the high one if the pointer moves
  // right.
  if (Near(x, plot.LevelX(low_))) {
    drag_ = 1;
    return;
  }
  if (Near(x, plot.LevelX(HighMarkerLevel()))) {
    drag_ = 2;
    return;
  }
  // The band test and the drag that follows rely on low being the smaller.
  if (low_ > high_) std::swap(low_, high_);
  if (x > plot.LevelX(low_) && x < plot.LevelX(high_)) {
    drag_ = 3;
    // The drag measures from these starting values, not from the last move, so rounding does not
    // add up.
    dragStartX_ = x;
    dragLow_ = low_;
    dragHigh_ = high_;
  }
}

void CRangeCtrl::Track(int x) {
  const PlotBox plot = PlotBoxOf(size());
  const double step = plot.Step();
  const int oldLow = low_, oldHigh = high_;
  if (drag_ == 3) {
    // Where the pointer confinement would stop the band at either end.
    x = std::clamp(x, dragStartX_ - int(dragLow_ * step) - 1, dragStartX_ + int((256 - dragHigh_) * step) + 1);
    // Whole levels only, cut towards zero: at 2 pixels a level, a move of 11 pixels shifts the
    // band by 5.
    const int shift = step > 0 ? int((x - dragStartX_) / step) : 0;
    low_ = std::clamp(dragLow_ + shift, 0, 255);
    high_ = std::clamp(dragHigh_ + shift, 0, 255);
  } else {
    // A pointer outside the plot counts as being on its nearer edge.
    const int v = plot.LevelAt(std::clamp(x, plot.left, plot.right));
    if (drag_ == 1) {
      // Dragging past the other marker exchanges roles and keeps low at or below high. With 50 and
      // 100, moving the low marker to 120 gives 100 and 120, and the drag goes on as the high
      // marker under the pointer.
      if (v > high_) {
        low_ = high_;
        high_ = v;
        drag_ = 2;
      } else {
        low_ = v;
      }
    } else if (v < low_) {
      // The mirrored case; the old low bound must move to high before it is overwritten.
      high_ = low_;
      low_ = v;
      drag_ = 1;
    } else {
      high_ = v;
    }
  }
  // Several pixels can share one level, and moves within it would only repeat the preview.
  if (low_ == oldLow && high_ == oldHigh) return;
  update();
  NotifyRangeChanged();
  UpdateRangeEdits();
}

void CRangeCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (kind_ != 1 && kind_ != 4) return;
  const int x = event->position().toPoint().x();
  if (drag_ == 0)
    UpdateCursor(x);
  else
    Track(x);
}

void CRangeCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) drag_ = 0;
}

void CRangeCtrl::UpdateRangeEdits() {
  for (auto [edit, value] : {std::pair{lowEdit_, low_}, std::pair{highEdit_, high_}}) {
    if (!edit) continue;
    // Blocks the edit until the end of this pass, so that EditChanged does not take the written
    // number for typing.
    const QSignalBlocker quiet(edit);
    edit->setText(QString::number(value));
  }
}

void CRangeCtrl::NotifyRangeChanged() {
  if (!data_) return;
  // The callback sees the bounds only through the data, so they are stored before it runs.
  data_->low = low_;
  data_->high = high_;
  if (data_->change) data_->change(*data_);
}

void CRangeCtrl::SetRangeBound(int which, int value) {
  int& bound = which == 0 ? low_ : high_;
  // An unchanged number, such as "07" after "7", causes no preview.
  if (bound == value) return;
  bound = value;
  if (low_ > high_) {
    std::swap(low_, high_);
    UpdateRangeEdits();
  }
  update();
  NotifyRangeChanged();
}

CThresholdCtrl::CThresholdCtrl(QWidget* parent) : QWidget(parent), font_(PlotLabelFont()) { setMouseTracking(true); }

void CThresholdCtrl::Bind(ThresholdEditData* data, QLineEdit* edit) {
  data_ = data;
  edit_ = edit;
}

// Only moves the marker; storing the value in the data and applying it is left to the caller.
void CThresholdCtrl::SetThreshold(int threshold) {
  threshold_ = std::clamp(threshold, 0, 255);
  update();
}

void CThresholdCtrl::UpdateThresholdEdit() {
  if (!edit_) return;
  const QSignalBlocker quiet(edit_);
  edit_->setText(QString::number(threshold_));
}

void CThresholdCtrl::Paint(QPainter& painter) const {
  const auto plot = PaintPlot(painter, *this, kind_, data_ ? &data_->histograms : nullptr, font_);
  if (plot) DrawLevelMarker(painter, *plot, threshold_);
}

void CThresholdCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

void CThresholdCtrl::mousePressEvent(QMouseEvent* event) {
  if ((kind_ != 1 && kind_ != 4) || event->button() != Qt::LeftButton) return;
  // A press away from the marker does nothing: the threshold does not jump to the pointer.
  if (Near(event->position().toPoint().x(), PlotBoxOf(size()).LevelX(threshold_))) dragging_ = true;
}

void CThresholdCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (kind_ != 1 && kind_ != 4) return;
  const PlotBox plot = PlotBoxOf(size());
  const int x = event->position().toPoint().x();
  if (!dragging_) {
    setCursor(Near(x, plot.LevelX(threshold_)) ? Qt::SizeHorCursor : Qt::ArrowCursor);
    return;
  }
  const int v = plot.LevelAt(std::clamp(x, plot.left, plot.right));
  // Moves within one level do not run the preview again.
  if (v == threshold_) return;
  threshold_ = v;
  update();
  if (data_) {
    // Stored first because `apply` reads the threshold from the data.
    data_->threshold = v;
    if (data_->apply) data_->apply(*data_);
  }
  UpdateThresholdEdit();
}

void CThresholdCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

CRangeDlg::CRangeDlg(RangeEditData& data, QWidget* parent) : CResizableDialog(parent), data_(data) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Range"));
  resize(DialogRect(0, 0, 347, 89).size());
  control_ = new CRangeCtrl(this);
  control_->setObjectName(QStringLiteral("1098"));
  control_->setGeometry(DialogRect(7, 7, 240, 75));
  // The edits get their geometry before the spins below are built, as each spin places itself
  // beside its edit.
  lowEdit_ = LevelEdit(1009, this);
  lowEdit_->setGeometry(DialogRect(254, 7, 30, 12));
  highEdit_ = LevelEdit(1017, this);
  highEdit_->setGeometry(DialogRect(254, 23, 30, 12));
  (new CLevelSpin(lowEdit_, this))->setObjectName(QStringLiteral("1163"));
  (new CLevelSpin(highEdit_, this))->setObjectName(QStringLiteral("1282"));
  QPushButton* update = PushButton(1038, "Update", DialogRect(254, 42, 42, 14), this);
  QPushButton* reset = PushButton(1019, "Reset", DialogRect(254, 62, 42, 14), this);
  QPushButton* ok = PushButton(1, "OK", DialogRect(300, 7, 42, 14), this);
  QPushButton* cancel = PushButton(2, "Cancel", DialogRect(300, 23, 42, 14), this);
  QPushButton* bestFit = PushButton(1073, "Best Fit", DialogRect(300, 42, 42, 14), this);
  QPushButton* invert = PushButton(1083, "Invert", DialogRect(300, 62, 42, 14), this);
  ok->setDefault(true);
  xlate_dialog(this, kTemplateName);

  // A button whose callback was not supplied is hidden.
  bestFit->setVisible(bool(data_.bestFit));
  invert->setVisible(bool(data_.invert));
  // Binding comes first because writing the edits needs them, and the signals are connected only
  // after that, so the opening values cause no preview.
  control_->Bind(&data_, lowEdit_, highEdit_);
  control_->SetBounds(data_.low, data_.high);
  control_->UpdateRangeEdits();
  control_->SetKind(data_.grey ? 1 : 4);
  connect(lowEdit_, &QLineEdit::textChanged, this, [this] { EditChanged(0); });
  connect(highEdit_, &QLineEdit::textChanged, this, [this] { EditChanged(1); });
  connect(update, &QPushButton::clicked, this, [this] {
    if (data_.update) data_.update(data_);
  });
  connect(reset, &QPushButton::clicked, this, &CRangeDlg::Reset);
  connect(bestFit, &QPushButton::clicked, this, &CRangeDlg::BestFit);
  connect(invert, &QPushButton::clicked, this, [this] {
    if (data_.invert) data_.invert(data_);
  });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The plot grows with the dialog; the edits and buttons keep their places.
  AnchorControl(control_, {0, 0}, QPoint(100, 100));
  FixInitialLayout();
  initialised_ = true;
}

QPushButton* CRangeDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

void CRangeDlg::EditChanged(int which) {
  if (!initialised_) return;
  QLineEdit* edit = which == 0 ? lowEdit_ : highEdit_;
  // Empty text is a stage of typing; the previous bound stays in force until a digit arrives.
  if (edit->text().isEmpty()) return;
  const int value = edit->text().toInt();
  // Three digits allow up to 999. The edit then goes back to the bound still in use, without
  // signalling.
  if (value > 255) {
    const QSignalBlocker quiet(edit);
    edit->setText(QString::number(which == 0 ? control_->Low() : control_->High()));
    return;
  }
  control_->SetRangeBound(which, value);
}

void CRangeDlg::Reset() {
  // At the full range already, there is nothing to preview.
  if (control_->Low() == 0 && control_->High() == 255) return;
  control_->SetBounds(0, 255);
  control_->UpdateRangeEdits();
  control_->NotifyRangeChanged();
}

void CRangeDlg::BestFit() {
  // The callback leaves its bounds in the data, and the control takes them from there afterwards.
  if (data_.bestFit) data_.bestFit(data_);
  control_->SetBounds(data_.low, data_.high);
  control_->UpdateRangeEdits();
}

void CRangeDlg::accept() {
  // The control has the last word, since its bounds can change without a notification.
  data_.low = control_->Low();
  data_.high = control_->High();
  CResizableDialog::accept();
}

CThresholdDlg::CThresholdDlg(ThresholdEditData& data, QWidget* parent) : QDialog(parent), data_(data) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Binary"));
  setMinimumSize(550, 160);
  resize(DialogRect(0, 0, 399, 97).size().expandedTo(minimumSize()));
  edit_ = LevelEdit(1009, this);
  edit_->setGeometry(DialogRect(7, 5, 30, 12));
  (new CLevelSpin(edit_, this))->setObjectName(QStringLiteral("1149"));
  QPushButton* bestFit = PushButton(1073, "Best Fit", DialogRect(56, 4, 50, 14), this);
  QPushButton* ok = PushButton(1, "OK", DialogRect(290, 4, 50, 14), this);
  QPushButton* cancel = PushButton(2, "Cancel", DialogRect(344, 4, 50, 14), this);
  ok->setDefault(true);
  control_ = new CThresholdCtrl(this);
  control_->setObjectName(QStringLiteral("1098"));
  // Only the corner counts here; the size follows from the dialog in FitThresholdControl.
  control_->move(DialogRect(7, 22, 0, 0).topLeft());
  xlate_dialog(this, kTemplateName);

  bestFit->setVisible(bool(data_.automatic));
  control_->Bind(&data_, edit_);
  FitThresholdControl();
  control_->SetThreshold(data_.threshold);
  control_->UpdateThresholdEdit();
  control_->SetKind(data_.grey ? 1 : 4);
  connect(edit_, &QLineEdit::textChanged, this, &CThresholdDlg::EditChanged);
  connect(bestFit, &QPushButton::clicked, this, &CThresholdDlg::BestFit);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // From here on resize events may reach the control, which does not exist during the first part
  // of the constructor.
  initialised_ = true;
  // The dialog opens on the automatic threshold, already previewed.
  if (data_.automatic) BestFit();
}

QPushButton* CThresholdDlg::Button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

void CThresholdDlg::FitThresholdControl() {
  const QPoint corner = control_->pos();
  // Four pixels stay free at the right and bottom. Both corners belong to the rectangle: a width
  // of 550 puts the last column at 545.
  control_->setGeometry(QRect(corner, QPoint(width() - 1 - 4, height() - 1 - 4)));
}

void CThresholdDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A minimised dialog does not resize the plot, which keeps its size for when the dialog returns.
  if (initialised_ && !isMinimized()) FitThresholdControl();
}

void CThresholdDlg::EditChanged() {
  if (!initialised_ || edit_->text().isEmpty()) return;
  const int value = edit_->text().toInt();
  if (value > 255) {
    control_->UpdateThresholdEdit();
    return;
  }
  // Retyping the current level, or adding a leading zero, does not preview again.
  if (value == control_->Threshold()) return;
  control_->SetThreshold(value);
  // SetThreshold leaves the data alone, so it is updated here before `apply` reads it.
  data_.threshold = value;
  if (data_.apply) data_.apply(data_);
}

void CThresholdDlg::BestFit() {
  // The callback stores the threshold it finds in the data; without one the control is just set
  // again from the value there.
  if (data_.automatic) data_.automatic(data_);
  control_->SetThreshold(data_.threshold);
  control_->UpdateThresholdEdit();
}

void CThresholdDlg::accept() {
  data_.threshold = control_->Threshold();
  QDialog::accept();
}

// Gives 0 without opening a dialog when the slot is empty or the command cannot begin. The
// callbacks hold `state` by reference, which works because it is declared before the dialog and
// outlives it.
int AdjustRangeOnImage(kestrix::Dib& slot, void* view, const PictureRefresh& refresh, QWidget* owner) {
  AdjustCommandState state;
  if (!slot || !state.Begin(slot, view, refresh)) return 0;
  RangeEditData data;
  data.picture = &slot;
  data.grey = IsGreyPalettePicture(slot) ? 1 : 0;
  // Counted once, before any preview, so the plot keeps showing the original picture's levels.
  data.histograms = PictureHistograms(slot, data.grey != 0);
  data.change = [&state](RangeEditData& d) {
    // The range has to meet the original levels: applied to the previous preview, it would stretch
    // them a second time.
    state.RestoreSaved();
    kestrix::DibApplyRange(*d.picture, &d.low, &d.high);
    state.RefreshView();
  };
  data.bestFit = [&state](RangeEditData& d) {
    // The bounds are measured on the restored picture, not on one already stretched by a preview.
    state.RestoreSaved();
    kestrix::DibAutoRangeBounds(*d.picture, &d.low, &d.high);
    state.RefreshView();
  };
  data.invert = [&state](RangeEditData& d) {
    state.RestoreSaved();
    kestrix::DibInvert(*d.picture);
    state.RefreshView();
  };
  CRangeDlg dialog(data, owner);
  const bool ok = dialog.exec() == QDialog::Accepted;
  // Done for OK as well as Cancel: the final range is then applied exactly once, whatever the
  // previews left in the slot.
  state.RestoreSaved();
  // A picture the range cannot change gets no undo step: nothing was applied.
  if (ok && kestrix::DibApplyRange(slot, &data.low, &data.high)) {
    state.RefreshView();
    // Bounds of 10 and 200 give a step named with the translated text followed by ": 10 200".
    state.Record(StepName("ids_pdrange", "%s: %d %d", data.low, data.high));
  } else {
    state.RefreshView();
  }
  return state.Result();
}

int BinarizeViewImage(kestrix::Dib& slot, void* view, const PictureRefresh& refresh, QWidget* owner) {
  AdjustCommandState state;
  if (!slot || !state.Begin(slot, view, refresh)) return 0;
  ThresholdEditData data;
  data.slot = &slot;
  data.grey = IsGreyPalettePicture(slot) ? 1 : 0;
  data.histograms = PictureHistograms(slot, data.grey != 0);
  // Whether the picture shows a binarisation: a refused form or a preview skipped for
  // want of memory leaves the picture as it was, and OK then records nothing.
  bool binary = false;
  const auto preview = [&state, &binary](ThresholdEditData& d) {
    // Cloned into a local first, so a failed copy leaves both the slot and `binary` as the last
    // preview set them.
    kestrix::Dib fresh = state.Saved().clone();
    if (!fresh) return;
    *d.slot = std::move(fresh);
    // The result of the latest conversion decides at the end whether OK has anything to record.
    binary = kestrix::DibToBinary(*d.slot, d.threshold);
    state.RefreshView();
  };
  data.apply = preview;
  // Takes its own copy of `preview`, but the captured references still lead to the same `state`
  // and `binary`.
  data.automatic = [&state, preview](ThresholdEditData& d) {
    // Searches the saved picture, because the slot may already hold just two levels from an
    // earlier preview.
    d.threshold = kestrix::DibFindThreshold(state.Saved());
    preview(d);
  };
  CThresholdDlg dialog(data, owner);
  // Nothing is applied again on OK, since the slot already shows the picture at the chosen
  // threshold. OK without a binarisation goes the same way as Cancel.
  if (dialog.exec() == QDialog::Accepted && binary) {
    state.Record(StepName("ids_pdbinary", "%s: %d", data.threshold));
  } else {
    state.RevertToCurrentStep();
  }
  return state.Result();
}
