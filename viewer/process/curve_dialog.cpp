/*
 * Lets the user shape tone curves for four channels and applies them to a picture. Mouse input in
 * CCurve3Ctrl edits the CurveEditData that control and dialog share by reference: points in mode
 * 0, pencil tables in mode 1. NotifyChanged turns the points into tables and calls `changed`,
 * through which AdjustCurvesOnImage previews the result. Two vertical scales are in play: rows
 * count down from the top, values up from the bottom, and value = 255 - row. Each channel's points
 * keep ascending columns and number at least two, which inserting, dragging and moving the ends
 * rely on.
 */
#include "curve_dialog.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

#include "adjust_command_state.h"
#include "curve_raster.h"
#include "imaging/dib.h"
#include "imaging/dib_tone.h"
#include "screen_dpi.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace {

// The DPI the mouse positions are mapped back with, the one ScaleY draws with.
int CurveDpi() {
  CacheScreenDpi();
  return ScreenDpiY > 0 ? ScreenDpiY : 96;
}

void Identity(std::array<uint32_t, 256>& table) {
  for (uint32_t i = 0; i < 256; ++i) table[i] = i;
}

const QColor kChannelPens[] = {Qt::black, Qt::red, QColor(0, 128, 0), Qt::blue};

}  // namespace

CurveEditData::CurveEditData(kestrix::Dib* p) : picture(p), grey(IsGreyForCurves(p)) {
  for (size_t c = 0; c < 4; ++c) {
    Identity(pencil[c]);
    Identity(spline[c]);
    points[c] = {{0, 0}, {255, 255}};
  }
}

// A missing or empty picture counts as grey, one without a palette as colour. A single palette
// entry such as (10, 10, 11) is enough to make a picture colour.
bool IsGreyForCurves(const kestrix::Dib* picture) {
  if (!picture || picture->empty()) return true;
  const uint16_t count = kestrix::DibPaletteCount(*picture);
  if (count == 0) return false;
  const RGBQUAD* colours = kestrix::DibColours(*picture);
  return std::all_of(colours, colours + count,
                     [](const RGBQUAD& c) { return c.rgbRed == c.rgbGreen && c.rgbGreen == c.rgbBlue; });
}

// Fills `rows` with one screen row per column, 0 at the top; a caller that needs values flips
// them. When the rasterizer fails, `rows` stays as it was.
bool CurveChannelRows(const std::vector<CurveEditPoint>& points, std::array<uint32_t, 256>& rows) {
  std::vector<CurvePoint> raster(points.size());
  for (size_t i = 0; i < points.size(); ++i) raster[i] = {double(points[i].column), double(255 - points[i].value)};
  if (!RasterizeCurve(raster.data(), int(raster.size()))) return false;
  const std::span<const ChainPoint> chain = CurrentCurveChain().points;
  std::array<int64_t, 256> sum{};
  std::array<int32_t, 256> count{};
  const auto clamp = [](int32_t v) { return std::clamp(v, 0, 255); };
  for (const ChainPoint& p : chain) {
    // A steep stretch puts several chain points in one column, which then takes their mean: rows
    // 10, 11 and 13 give 34 / 3 = 11.
    sum[size_t(clamp(p.x))] += clamp(p.y);
    ++count[size_t(clamp(p.x))];
  }
  const int c0 = clamp(chain.front().x), c1 = clamp(chain.back().x);
  const uint32_t firstRow = uint32_t(clamp(chain.front().y)), lastRow = uint32_t(clamp(chain.back().y));
  for (int x = c0; x <= c1; ++x) {
    // Column c0 holds at least the first chain point, so the search goes back no further than
    // that. If column 10 has mean 200 and columns 11 and 12 have no points, both take 200.
    int from = x;
    while (from >= 0 && count[size_t(from)] == 0) --from;  // the nearest lower column with chain points
    rows[size_t(x)] = from < 0 ? firstRow : uint32_t(sum[size_t(from)] / count[size_t(from)]);
  }
  // Beyond its ends the curve runs level: a chain that starts at column 20, row 255 gives row 255
  // to columns 0 to 19, which is value 0 once flipped.
  for (int x = 0; x < c0; ++x) rows[size_t(x)] = firstRow;
  for (int x = c1 + 1; x < 256; ++x) rows[size_t(x)] = lastRow;
  return true;
}

CCurve3Ctrl::CCurve3Ctrl(CurveEditData& data, QWidget* parent) : QWidget(parent), data_(data), grid_(data.grid) {
  setObjectName(QString::number(kId));
}

// Undoes the drawing scale, so stored columns and values don't depend on the screen: at 144 DPI,
// pixel 150 becomes 100.
int CCurve3Ctrl::ToLogical(int pixels) const { return MulDiv(pixels, 96, CurveDpi()); }

bool CCurve3Ctrl::BuildChannelTable() {
  return CurveChannelRows(Points(), data_.spline[size_t(data_.channel)]);
}

// Pencil strokes edit their tables directly, so mode 1 has nothing to build. Otherwise each
// channel is made current for a moment, because BuildChannelTable works on data_.channel; the real
// one is put back afterwards, on failure too. BuildChannelTable leaves rows, which are flipped
// here into values: row 55 becomes 200. A channel that fails keeps its old table unflipped and
// ends the loop.
bool CCurve3Ctrl::BuildTables() {
  if (data_.mode == 1) return true;
  const int current = data_.channel;
  bool built = true;
  for (int c = 0; c < 4 && built; ++c) {
    data_.channel = c;
    built = BuildChannelTable();
    if (built)
      for (uint32_t& entry : data_.spline[size_t(c)]) entry = 255 - entry;
  }
  data_.channel = current;
  return built;
}

void CCurve3Ctrl::NotifyChanged() {
  if (data_.changed && BuildTables()) data_.changed(data_);
}

// Finds the first point within 4 columns: column 104 hits a point at 100, column 105 does not.
// True means that the column is taken, not that a point was grabbed: with the value 5 or more away
// selected_ becomes -1, and a press there neither adds nor grabs a point. On false, selected_
// keeps its value.
bool CCurve3Ctrl::HitTestPoint(int column, int value) {
  for (size_t i = 0; i < Points().size(); ++i) {
    const CurveEditPoint& p = Points()[i];
    if (std::abs(p.column - column) >= 5) continue;
    selected_ = std::abs(p.value - value) < 5 ? int(i) : -1;
    return true;
  }
  return false;
}

void CCurve3Ctrl::AddOrMovePoint(int column, int value) {
  // The press maps one column left of the drag's mapping, and a pixel of the border
  // lies outside the plot: kept within the table.
  column = std::clamp(column, 0, 255);
  value = std::clamp(value, 0, 255);
  std::vector<CurveEditPoint>& points = Points();
  if (!HitTestPoint(column, value)) {
    // Beyond an end, the end point itself moves and no point is added. endMoved_ carries the
    // change to LeftButtonUp.
    if (column < points.front().column) {
      points.front() = {column, value};
      endMoved_ = true;
    } else if (column > points.back().column) {
      points.back() = {column, value};
      endMoved_ = true;
    } else {
      // Inserting before the first point with a larger column keeps the columns ascending. The new
      // point is selected, so the same press can go on to drag it.
      const auto after = std::find_if(points.begin(), points.end(),
                                      [column](const CurveEditPoint& p) { return p.column > column; });
      selected_ = int(points.insert(after, {column, value}) - points.begin());
    }
  }
  update();
}

// Holds the selected point between its neighbours, so the order survives. With the next point at
// 150, column 141 is accepted, while 142 is within 8 and removes the point; dragging on to 200
// clamps to 150 and removes it too. After a removal nothing is selected, so the rest of the drag
// has no effect.
void CCurve3Ctrl::DragPoint(int column, int value) {
  std::vector<CurveEditPoint>& points = Points();
  if (selected_ < 0 || selected_ >= int(points.size())) return;
  const size_t i = size_t(selected_);
  column = std::clamp(column, 0, 255);
  value = std::clamp(value, 0, 255);
  if (i > 0) column = std::max(column, points[i - 1].column);
  if (i + 1 < points.size()) column = std::min(column, points[i + 1].column);
  for (size_t k = 0; k < points.size(); ++k)
    if (k != i && std::abs(points[k].column - column) <= 8) {
      // Too close to a neighbour: the point goes (with only two it stays put).
      DeleteSelectedPoint();
      return;
    }
  points[i] = {column, value};
  update();
}

// Needs three points, so that two remain as the curve's ends. It notifies by itself because the
// selection is gone afterwards, and LeftButtonUp would not report the change.
void CCurve3Ctrl::DeleteSelectedPoint() {
  std::vector<CurveEditPoint>& points = Points();
  if (data_.mode != 0 || selected_ < 0 || selected_ >= int(points.size()) || points.size() < 3) return;
  points.erase(points.begin() + selected_);
  selected_ = -1;
  update();
  NotifyChanged();
}

void CCurve3Ctrl::LeftButtonDown(QPoint at) {
  const int column = ToLogical(at.x()) - 1;
  dragging_ = true;
  if (data_.mode == 1) {
    // The press only marks where the stroke starts; the table changes with the first move.
    // lastPencil_ holds a row, not a value.
    lastPencil_ = {std::clamp(column, 0, 255), std::clamp(ToLogical(at.y()), 0, 255)};
    return;
  }
  AddOrMovePoint(column, 255 - ToLogical(at.y()));
}

void CCurve3Ctrl::MouseMoveWithLeftButton(QPoint at) {
  if (!dragging_) return;
  const int column = ToLogical(at.x()), row = ToLogical(at.y());
  if (data_.mode == 0) {
    DragPoint(column, 255 - row);
    return;
  }
  const QPoint now(std::clamp(column, 0, 255), std::clamp(row, 0, 255));
  std::array<uint32_t, 256>& curve = data_.pencil[size_t(data_.channel)];
  if (now.x() == lastPencil_.x()) {
    curve[size_t(now.x())] = uint32_t(255 - now.y());
  } else {
    // A fast stroke skips columns: they follow the straight line the stroke drew.
    const int from = std::min(now.x(), lastPencil_.x()), to = std::max(now.x(), lastPencil_.x());
    // The equal-column case above keeps this from dividing by zero. From (10, 100) to (14, 110)
    // the slope is 2.5, so column 11 gets floor(102.5 + 0.5) = row 103, stored as value 152.
    // Leftward strokes work alike, since x is measured from the last position.
    const double slope = double(now.y() - lastPencil_.y()) / (now.x() - lastPencil_.x());
    for (int x = from; x <= to; ++x) {
      const int row = int(std::floor(lastPencil_.y() + slope * (x - lastPencil_.x()) + 0.5));
      curve[size_t(x)] = uint32_t(255 - std::clamp(row, 0, 255));
    }
  }
  lastPencil_ = now;
  update();
}

void CCurve3Ctrl::LeftButtonUp() {
  if (!dragging_) return;
  dragging_ = false;
  // A click beyond an end moved that end without selecting it: the curve changed, so
  // the preview follows it too.
  if (selected_ >= 0 || data_.mode == 1 || endMoved_) NotifyChanged();
  selected_ = -1;
  endMoved_ = false;
}

void CCurve3Ctrl::RightButtonUp(QPoint at) {
  if (data_.mode != 0) return;
  // Both conditions count: a column match with the value too far off returns true but selects
  // nothing.
  if (HitTestPoint(ToLogical(at.x()) - 1, 255 - ToLogical(at.y())) && selected_ >= 0) DeleteSelectedPoint();
}

void CCurve3Ctrl::Draw(QPainter& painter, const QRect& rect) const {
  painter.save();
  painter.fillRect(rect, palette().color(QPalette::Button));
  painter.setPen(Qt::black);
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  if (grid_) {
    painter.setPen(QColor(128, 128, 128));
    for (int k = 1; k <= 7; ++k) {
      const int x = rect.left() + k * (rect.width() / 8), y = rect.top() + k * (rect.height() / 8);
      painter.drawLine(x, rect.top(), x, rect.bottom());
      painter.drawLine(rect.left(), y, rect.right(), y);
    }
  }
  const QRect plot = rect.adjusted(2, 2, -2, -2);
  const int channel = data_.channel;
  painter.setPen(kChannelPens[channel]);
  QPolygon line;
  if (data_.mode == 0) {
    const int handle = ScaleY(2);
    for (const CurveEditPoint& p : data_.points[size_t(channel)]) {
      const QPoint at(plot.left() + ScaleY(p.column), plot.top() + ScaleY(255 - p.value));
      painter.drawRect(QRect(at - QPoint(handle, handle), at + QPoint(handle, handle)));
    }
    std::array<uint32_t, 256> rows{};
    // Drawn from rows of its own, so painting never touches the tables in use.
    if (CurveChannelRows(data_.points[size_t(channel)], rows))
      for (int x = 0; x < 256; ++x) line << QPoint(plot.left() + ScaleY(x), plot.top() + ScaleY(int(rows[size_t(x)])));
  } else {
    // Pencil tables hold values, so they are measured up from the bottom, unlike the spline's
    // rows. In a control 260 pixels high at 96 DPI, value 0 lands on y 257 and 255 on y 2, just
    // where the spline puts them.
    for (int x = 0; x < 256; ++x)
      line << QPoint(plot.left() + ScaleY(x),
                     plot.bottom() + 1 - ScaleY(int(data_.pencil[size_t(channel)][size_t(x)])) - 1);
  }
  painter.drawPolyline(line);
  painter.restore();
}

void CCurve3Ctrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Draw(painter, rect());
}

void CCurve3Ctrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) LeftButtonDown(event->position().toPoint());
}

void CCurve3Ctrl::mouseMoveEvent(QMouseEvent* event) {
  // Qt keeps sending moves to the pressed widget outside it; the mapping clamps them
  // to the plot, as the confined cursor did.
  if (event->buttons() & Qt::LeftButton) MouseMoveWithLeftButton(event->position().toPoint());
}

void CCurve3Ctrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) LeftButtonUp();
  if (event->button() == Qt::RightButton) RightButtonUp(event->position().toPoint());
}

CCurveButton::CCurveButton(Face face, QColor colour, QWidget* parent)
    : QAbstractButton(parent), face_(face), colour_(colour) {
  setCheckable(true);
}

void CCurveButton::Draw(QPainter& painter, const QRect& rect) const {
  QStyleOptionButton option;
  option.initFrom(this);
  option.rect = rect;
  option.state |= isChecked() || isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (face_ == kColour) {
    painter.fillRect(rect.adjusted(3, 3, -3, -3), colour_);
  } else {
    // The mode glyphs: a smooth curve through three handles, or a pencil stroke.
    const QRectF glyph(rect.center().x() - ScaleY(8) + 0.5, rect.center().y() - ScaleY(8) + 0.5, ScaleY(16), ScaleY(16));
    painter.setPen(QPen(Qt::black, 1.2));
    if (face_ == kSplineGlyph) {
      QPainterPath path(glyph.bottomLeft());
      path.cubicTo(glyph.left() + glyph.width() * 0.6, glyph.bottom(), glyph.left() + glyph.width() * 0.4,
                   glyph.top(), glyph.topRight().x(), glyph.top());
      painter.drawPath(path);
      painter.drawRect(QRectF(glyph.center() - QPointF(1.5, 1.5), QSizeF(3, 3)));
    } else {
      painter.drawLine(glyph.bottomLeft() + QPointF(2, -2), glyph.topRight() + QPointF(-2, 2));
      painter.drawLine(glyph.bottomLeft() + QPointF(2, -2), glyph.bottomLeft() + QPointF(1, -1));
      painter.drawPolyline(QPolygonF({glyph.bottomLeft() + QPointF(0, -4), glyph.bottomLeft() + QPointF(4, 0)}));
    }
  }
  painter.restore();
}

void CCurveButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Draw(painter, rect());
}

CCurve3Dlg::CCurve3Dlg(CurveEditData& data, QWidget* parent) : QDialog(parent), data_(data) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Curve"));
  curve_ = new CCurve3Ctrl(data, this);
  grid_ = new QCheckBox(QStringLiteral("Grid"), this);
  grid_->setObjectName(QStringLiteral("1135"));
  const QColor colours[] = {Qt::white, Qt::red, Qt::green, Qt::blue};
  for (size_t c = 0; c < channels_.size(); ++c) {
    channels_[c] = new CCurveButton(CCurveButton::kColour, colours[c], this);
    channels_[c]->setObjectName(QString::number(kChannelIds[c]));
    connect(channels_[c], &QAbstractButton::clicked, this, [this, c] { OnChannel(int(c)); });
  }
  modes_[0] = new CCurveButton(CCurveButton::kSplineGlyph, {}, this);
  modes_[0]->setObjectName(QString::number(kSplineId));
  modes_[1] = new CCurveButton(CCurveButton::kPencilGlyph, {}, this);
  modes_[1]->setObjectName(QString::number(kPencilId));
  for (int m = 0; m < 2; ++m) connect(modes_[size_t(m)], &QAbstractButton::clicked, this, [this, m] { OnMode(m); });
  const auto button = [this](int id, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    return b;
  };
  reset_ = button(1019, "Reset");
  apply_ = button(1191, "Apply");
  ok_ = button(1401, "OK");
  cancel_ = button(1403, "Cancel");
  ok_->setDefault(true);
  connect(grid_, &QAbstractButton::clicked, this, &CCurve3Dlg::OnGrid);
  connect(reset_, &QAbstractButton::clicked, this, &CCurve3Dlg::OnReset);
  connect(apply_, &QAbstractButton::clicked, this, &CCurve3Dlg::OnApply);
  connect(ok_, &QAbstractButton::clicked, this, &CCurve3Dlg::accept);
  connect(cancel_, &QAbstractButton::clicked, this, &CCurve3Dlg::reject);

  apply_->setVisible(bool(data_.apply));
  curve_->SetGrid(data_.grid);
  xlate_dialog(this, kTemplateName);
  grid_->setChecked(data_.grid);
  CheckButtons();
  LayoutControls();
}

void CCurve3Dlg::LayoutControls() {
  const QPoint origin(ScaleY(10), ScaleY(10));
  // The 256 columns plus the 2 pixels that Draw leaves free on each side of the plot.
  const int side = ScaleY(256 + 4);
  curve_->setGeometry(QRect(origin, QSize(side, side)));
  const int below = origin.y() + side + ScaleY(4);
  grid_->adjustSize();
  grid_->move(origin.x(), below);
  int x = origin.x() + grid_->width() + ScaleY(12);
  for (CCurveButton* b : channels_) {
    b->setGeometry(x, below, ScaleY(16), ScaleY(16));
    x += ScaleY(16);
  }
  const int right = origin.x() + side;
  modes_[1]->setGeometry(right - ScaleY(20), below, ScaleY(20), ScaleY(20));
  modes_[0]->setGeometry(right - ScaleY(40), below, ScaleY(20), ScaleY(20));
  const QSize size = ok_->sizeHint();
  int y = origin.y();
  // A hidden Apply button keeps its slot, so OK and Cancel stand in the same places either way.
  for (QPushButton* b : {reset_, apply_, ok_, cancel_}) {
    b->setGeometry(QRect(QPoint(right + ScaleY(6), y), size));
    y += size.height() + ScaleY(6);
  }
  setFixedSize(right + ScaleY(6) + size.width() + ScaleY(8), origin.y() + side + ScaleY(4 + 20 + 8));
}

// A click toggles a checkable button by itself, so pressing the active one would release it.
// Setting all of them from the data undoes that.
void CCurve3Dlg::CheckButtons() {
  for (size_t c = 0; c < channels_.size(); ++c) channels_[c]->setChecked(int(c) == data_.channel);
  for (size_t m = 0; m < modes_.size(); ++m) modes_[m]->setChecked(int(m) == data_.mode);
}

// For a grey picture the channel stays: CheckButtons takes the click back, and nothing is redrawn
// or reported.
void CCurve3Dlg::OnChannel(int channel) {
  if (!data_.grey) data_.channel = channel;
  CheckButtons();
  if (data_.grey) return;
  for (CCurveButton* b : channels_) b->update();
  curve_->update();
  curve_->NotifyChanged();
}

void CCurve3Dlg::OnMode(int mode) {
  data_.mode = mode;
  CheckButtons();
  for (CCurveButton* b : modes_) b->update();
  curve_->update();
  curve_->NotifyChanged();
}

void CCurve3Dlg::OnGrid() {
  data_.grid = !data_.grid;
  curve_->SetGrid(data_.grid);
  grid_->setChecked(data_.grid);
  curve_->update();
}

// Resets all four channels, but not the points when in pencil mode, so a return to mode 0 brings
// the earlier spline back. In spline mode the tables follow when NotifyChanged rebuilds them from
// the points.
void CCurve3Dlg::OnReset() {
  for (size_t c = 0; c < 4; ++c) {
    if (data_.mode == 0) {
      data_.points[c] = {{0, 0}, {255, 255}};
    } else {
      Identity(data_.pencil[c]);
      Identity(data_.spline[c]);
    }
  }
  curve_->update();
  curve_->NotifyChanged();
}

void CCurve3Dlg::OnApply() {
  if (data_.apply && curve_->BuildTables()) data_.apply(data_);
}

void CCurve3Dlg::accept() {
  // NotifyChanged builds tables only when `changed` is set, so they are built here for the caller,
  // who reads them once the dialog has closed.
  curve_->BuildTables();
  QDialog::accept();
}

namespace {

// Starts from the saved picture each time, so successive previews don't pile up: with a curve
// taking 100 to 120, a second pass over the result would map the 120 again.
void ApplyTables(AdjustCommandState& state, const CurveEditData& data) {
  state.RestoreSaved();
  kestrix::DibApplyCurve(state.Picture(), data.Tables()[0].data());
  state.RefreshView();
}

}  // namespace

// Previews each change on the picture itself while the dialog is open. `changed` only shows the
// result, whereas `apply` also records it and leaves the dialog open for more. Returns 0 without
// showing the dialog when the command state cannot begin.
int AdjustCurvesOnImage(kestrix::Dib& slot, void* view, const std::function<void(void* view)>& refresh,
                        QWidget* owner) {
  AdjustCommandState state;
  if (!state.Begin(slot, view, refresh)) return 0;
  CurveEditData data(&slot);
  data.changed = [&state](CurveEditData& d) { ApplyTables(state, d); };
  data.apply = [&state](CurveEditData& d) {
    ApplyTables(state, d);
    state.Record(xlate_string("ids_pdcurve"));
  };
  CCurve3Dlg dialog(data, owner);
  if (dialog.exec() == QDialog::Accepted) {
    // Applied again because an untouched curve has triggered no preview; OK records a step in that
    // case too.
    ApplyTables(state, data);
    state.Record(xlate_string("ids_pdcurve"));
  } else {
    state.RevertToCurrentStep();
  }
  return state.Result();
}
