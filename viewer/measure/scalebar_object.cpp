/*
 * Turns a length in metres, or a plain pixel count, into a bar in image pixels, then draws,
 * hit-tests, stores and edits it. GetBarPixels is the root: a result of 0 means no bar, and
 * layout, label and hit tests all give up on it. Draw has MakeLayout place everything upright, and
 * DrawUnrotated paints that, directly or onto a picture that is then turned. Painting also leaves
 * the measured text sizes in labelExtent and nameExtent, which the hit tests read, so these know
 * the texts only after a drawing. Pen and font are held as percentages and become pixels through
 * the picture's height.
 */
#include "scalebar_object.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "colorref.h"
#include "draw_helpers.h"
#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "object_record.h"
#include "scalebar_length.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The tail after the base record: seven fields, 4 + 4 + 4 + 8 + 4 + 4 + 4 = 32 bytes.
// GetRecordSize and the block in WriteRecord both rest on it, so a new field must change it too.
constexpr uint32_t kScalebarTailBytes = 32;
constexpr uint32_t kWeightFlags = Scalebar::kNormal | Scalebar::kBold | Scalebar::kHeavy;

// Percentages outside 25..400 mean nothing a user set: they read as 100.
int32_t Percent(int64_t v) { return v >= 25 && v <= 400 ? int32_t(v) : 100; }

// A weight other than 1 or 2 gives the normal flag, so exactly one weight bit comes back.
uint32_t WeightFlag(uint32_t weight) { return weight == 1 ? Scalebar::kBold : weight == 2 ? Scalebar::kHeavy : Scalebar::kNormal; }
// Bold wins if both bits are set, as in MakeLayout; no weight bit at all reads as 0, the same as
// kNormal.
int WeightOf(uint32_t flags) { return (flags & Scalebar::kBold) != 0 ? 1 : (flags & Scalebar::kHeavy) != 0 ? 2 : 0; }
// 0 is no ticks, 1 ticks on both sides, 2 ticks above only. kNoTicks wins over kTicksAbove.
int TickStyleOf(uint32_t flags) { return (flags & Scalebar::kNoTicks) != 0 ? 0 : (flags & Scalebar::kTicksAbove) != 0 ? 2 : 1; }

// Without a container the height is 0, which makes pen and font 0 pixels and old pixel sizes
// unconvertible.
int ImageHeight(const Mobj& o) {
  const CLayerContainer* c = o.Container();
  return c != nullptr ? c->imageRect.bottom - c->imageRect.top : 0;
}

RectI Unite(const RectI& a, const RectI& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Takes 64 bits so that callers can add half a bar length to a coordinate without overflow before
// the result is narrowed.
int ViewScale(int64_t v, const ViewMapping& m) { return ToInt(ScaleToView(v, m)); }

}  // namespace

// The bounds start with both corners on the anchor; the bar's extent comes from its length, not
// from the bounds.
Scalebar::Scalebar(const MeasurementState& settings, QPoint anchor)
    : Mobj(settings, 15, RectI{anchor.x(), anchor.y(), anchor.x(), anchor.y()}) {
  const TypeDefaults& d = settings.defaults[TypeKey::SCALEBAR];
  rotate = int32_t(std::min<uint32_t>(d.rotate, 3));
  // A default outside 25 to 400 becomes 100 instead of the nearer limit, unlike the rotation
  // above, which is capped at 3.
  fontsizePercent = Percent(d.fontsizePercent);
  color = d.color;
  bkcolor = d.bkcolor;
  flags = (d.bkmode != 0 ? kTransparent : 0) | (d.mag != 0 ? kShowName : 0) | WeightFlag(std::min<uint32_t>(d.fnWeight, 2)) |
          (d.hstyle == 0 ? kNoTicks : d.hstyle == 2 ? kTicksAbove : 0);
  // lopnWidthX holds a percentage here, not a width. Code that needs a width goes through
  // PenPixels or CreatePen.
  logpen = LOGPEN{0, Percent(d.widthPercent), 0, d.penColor};
  bComplete = true;
}

Scalebar::~Scalebar() {
  if (LayerServices* services = Services()) services->tools.ForgetToolObject(this);
}

void Scalebar::GetGeometry(ObjectGeometry& out) const {
  Mobj::GetGeometry(out);
  out.kind = 15;
  out.points = {Anchor()};
}

// ---- Sizes and texts.

int Scalebar::PenPixels() const { return MulDiv(8 * Percent(logpen.lopnWidthX), ImageHeight(*this), 102400); }
// 102400 is 100 percent times a height of 1024: at 100 percent a picture 1024 high gives 16 * 100
// * 1024 / 102400 = 16, one 512 high gives 8.
int Scalebar::FontPixels() const { return MulDiv(16 * Percent(fontsizePercent), ImageHeight(*this), 102400); }

// Pixel mode comes first, so a bar counted in pixels needs neither a length nor a resolution.
// Otherwise 0.0005 m at 2,000,000 pixels per metre gives 1000.
uint32_t Scalebar::GetBarPixels() const {
  if (PixelMode()) return uint32_t(pixelLength);
  const CLayerContainer* c = Container();
  const double resolution = c != nullptr ? c->resolution : 0;
  // Written as a negated "greater than" so that NaN, for which every comparison is false, also
  // ends here.
  if (!(length > kLengthEpsilon) || !(resolution > kLengthEpsilon)) return 0;
  // A stored length that is not finite or too long for a bar is no length.
  const double pixels = length * resolution + 0.5;
  // Must precede the cast below: converting a double that does not fit the integer type is
  // undefined behaviour.
  if (!std::isfinite(pixels) || pixels >= double(std::numeric_limits<int32_t>::max())) return 0;
  return uint32_t(int32_t(pixels));
}

// Half the pen is added on each side. A bar of 1000 pixels with pen 8 and its anchor at x 600
// reaches from 96 to 1104.
bool Scalebar::GetBarRect(RectI& out) const {
  const int64_t a = GetBarPixels();
  if (a == 0) return false;
  const int64_t q = PenPixels() / 2, x = bounds.left, y = bounds.top;
  const auto along = [&](int64_t c, int32_t& lo, int32_t& hi) {
    // The odd pixel goes to the far end: a length of 5 takes 2 before the anchor and 3 after it,
    // so no pixel is lost to the division.
    lo = ToInt(c - a / 2 - q);
    hi = ToInt(c + (a - a / 2) + q);
  };
  if (rotate == 1 || rotate == 3) {
    along(y, out.top, out.bottom);
    out.left = ToInt(x - q), out.right = ToInt(x + q);
  } else {
    along(x, out.left, out.right);
    out.top = ToInt(y - q), out.bottom = ToInt(y + q);
  }
  return true;
}

// The output is cleared first, so a caller that ignores the result gets an empty text, as
// BuildProperties relies on.
bool Scalebar::FormatLabel(QString& out) const {
  out.clear();
  const MeasurementState& s = Settings();
  const QString space = s.defaults.DrawSize_Space != 0 ? QStringLiteral(" ") : QString();
  if (PixelMode()) {
    out = QString::number(uint32_t(pixelLength)) + space + s.units.table[0].Symbol();
    return true;
  }
  const CLayerContainer* c = Container();
  const int unit = s.units.CurrentUnit;
  // The range of the unit is tested before it indexes the table. A unit whose ratio is not above
  // zero has no label even though the bar itself is drawn.
  if (c == nullptr || GetBarPixels() == 0 || unit < 0 || unit >= kUnitCount || !(s.units.table[size_t(unit)].ratio > 0)) {
    return false;
  }
  out = FormatLengthValue(length, -1, s) + space + s.units.table[size_t(unit)].Symbol();
  return true;
}

// Gives the value in the current unit, unrounded, unlike the label: 0.0005 m is 500 in
// micrometres.
bool Scalebar::GetLength(double* out) const {
  const MeasurementState& s = Settings();
  const CLayerContainer* c = Container();
  const bool calibrated = c != nullptr && c->IsCalibrated();
  if (PixelMode()) {
    // On a calibrated picture a bare pixel count is refused, as it would stand among lengths in
    // real units. The label still shows the pixels.
    if (calibrated) return false;
    *out = pixelLength;
    return true;
  }
  if (GetBarPixels() == 0) return false;
  // Unit 0 counts pixels, so it falls through to the bar's pixel length and needs no table ratio.
  if (s.units.CurrentUnit != 0) {
    if (!calibrated) return false;
    *out = s.units.table[size_t(s.units.CurrentUnit)].ratio * length;
    return true;
  }
  *out = GetBarPixels();
  return true;
}

// ---- Drawing.

struct Scalebar::Layout {
  int zx = 0, zy = 0;  // the zoomed anchor, origin included
  int p = 0, pz = 0;   // pen pixels, image and view
  int barLeft = 0, barRight = 0, barY = 0;
  QString label, name;
  std::optional<QFont> font;
  QRect labelBox, nameBox;  // empty when not shown
  QRect extent;             // everything drawn
};

// Computes every view coordinate of the upright bar; the rotation plays no part here. False means
// there is nothing to paint.
bool Scalebar::MakeLayout(const ViewMapping& m, Layout& out) const {
  const int64_t a = GetBarPixels();
  if (a == 0) return false;
  const CLayerContainer* c = Container();
  const int64_t x = bounds.left, y = bounds.top;
  const int mIm = Settings().handle_half_size;
  out.p = PenPixels();
  out.pz = ViewScale(out.p, m);
  out.zx = ViewScale(x, m) + m.origin.x();
  out.zy = ViewScale(y, m) + m.origin.y();
  out.barLeft = ViewScale(x - a / 2, m) + m.origin.x();
  // Taken from the left end plus the full length, so an odd length keeps its last pixel: for 5
  // pixels at x 10 the ends are 8 and 13.
  out.barRight = ViewScale(x - a / 2 + a, m) + m.origin.x();
  out.barY = out.zy;
  FormatLabel(out.label);
  const int fontPixels = FontPixels();
  // The font's image pixels are scaled like points, by dpi over 72, and by the zoom: 16 at 96 dpi
  // and 1:1 gives 21 view pixels.
  const int height = MulDiv(fontPixels, ScreenDpiY * m.numerator, m.denominator * 72);
  if (height > 0 && !out.label.isEmpty()) {
    const int weight = (flags & kBold) != 0 ? 700 : (flags & kHeavy) != 0 ? 900 : 400;
    out.font = CreateTextFormat(Settings().label_font.family(), -float(height), weight);
  }
  // The name uses the label's font, so without a label no name is shown either.
  if (out.font) {
    const QSize size = MeasureTextDWrite(out.label, out.font);
    const int bottom = ViewScale(y - out.p, m) + m.origin.y();
    out.labelBox = QRect(out.zx - size.width() / 2, bottom - size.height(), size.width(), size.height());
    if ((flags & kShowName) != 0 && c != nullptr && !c->calibrationName.isEmpty()) {
      out.name = c->calibrationName;
      const QSize n = MeasureTextDWrite(out.name, out.font);
      out.nameBox = QRect(out.zx - n.width() / 2, ViewScale(y + out.p, m) + m.origin.y(), n.width(), n.height());
    }
  }
  // The background: the bar's box, then the texts' boxes widened along the bar.
  const int widen = out.label.isEmpty() ? 0 : out.pz / 2;
  // The corner passed to QRect is inclusive, hence the - 1 on right and bottom. UnionRect
  // describes the same area in image pixels for the hit tests, so a change of margins belongs in
  // both.
  QRect box(QPoint(ViewScale(x - a / 2 - out.p / 2 - mIm, m) + m.origin.x() - widen,
                   ViewScale(y - mIm - out.p, m) + m.origin.y()),
            QPoint(ViewScale(x + (a - a / 2) + out.p / 2 + mIm, m) + m.origin.x() + widen - 1,
                   ViewScale(y + mIm + out.p, m) + m.origin.y() - 1));
  const int mz = ViewScale(mIm, m);
  if (!out.labelBox.isEmpty()) box |= out.labelBox.adjusted(-mz, 0, mz, 0);
  if (!out.nameBox.isEmpty()) box |= out.nameBox.adjusted(-mz, 0, mz, 0);
  out.extent = box;
  return box.width() >= 1 && box.height() >= 1;
}

void Scalebar::DrawUnrotated(QPainter& painter, const ViewMapping& m, const Layout& l) {
  const bool transparent = (flags & kTransparent) != 0;
  // QRect::right() and bottom() are the last pixels inside, while RectI ends one past them, hence
  // the + 1.
  if (!transparent) FillRectD2D(painter, RectI{l.extent.left(), l.extent.top(), l.extent.right() + 1, l.extent.bottom() + 1}, bkcolor);
  if (l.font) {
    painter.save();
    painter.setFont(*l.font);
    painter.setPen(ToQColor(color));
    constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextDontClip;
    if (!l.labelBox.isEmpty()) painter.drawText(l.labelBox, kTextFlags, l.label);
    if (!l.nameBox.isEmpty()) painter.drawText(l.nameBox, kTextFlags, l.name);
    painter.restore();
  }
  // Stored as upright sizes in view pixels whatever the rotation; LabelAndNameBoxes swaps width
  // and height itself.
  labelExtent = l.labelBox.size();
  nameExtent = l.nameBox.size();
  if (const std::optional<QPen> pen = CreatePen(m)) {
    painter.save();
    painter.setPen(*pen);
    painter.drawLine(QPoint(l.barLeft, l.barY), QPoint(l.barRight, l.barY));
    if ((flags & kNoTicks) == 0) {
      const int top = ViewScale(int64_t(bounds.top) - l.p, m) + m.origin.y();
      // With ticks above only, the tick stops at the bar's centre line; otherwise it goes as far
      // below as above.
      const int bottom = (flags & kTicksAbove) != 0 ? l.barY : ViewScale(int64_t(bounds.top) + l.p, m) + m.origin.y();
      // The ticks stand half the pen inside the ends, so that they end flush with the bar.
      const int inset = l.pz / 2;
      painter.drawLine(QPoint(l.barLeft + inset, top), QPoint(l.barLeft + inset, bottom));
      painter.drawLine(QPoint(l.barRight - inset, top), QPoint(l.barRight - inset, bottom));
    }
    painter.restore();
  }
}

void Scalebar::Draw(QPainter& painter, const ViewMapping& m, int) {
  Layout l;
  if (!MakeLayout(m, l)) {
    // Forgets the old text sizes, so that a bar no longer drawn leaves no text areas behind.
    labelExtent = nameExtent = QSize();
    return;
  }
  const int turns = std::clamp(rotate, 0, 3);
  if (turns == 0) {
    DrawUnrotated(painter, m, l);
    return;
  }
  // Drawn upright on a transparent picture, which is then turned by quarter turns
  // about the anchor: every pixel lands exactly where the turn puts it.
  const QRect e = l.extent;
  QImage upright(e.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents, so it must be cleared before anything is painted on it.
  upright.fill(Qt::transparent);
  {
    // The inner scope ends this painter before the picture is read for turning.
    QPainter p(&upright);
    p.setRenderHints(painter.renderHints());
    p.translate(-e.left(), -e.top());
    DrawUnrotated(p, m, l);
  }
  const QImage turned = upright.transformed(QTransform().rotate(90.0 * turns));
  const int zx = l.zx, zy = l.zy;
  const int right = e.left() + e.width(), bottom = e.top() + e.height();
  QPoint at;
  // The turned picture's top left corner is the image of a different upright corner each time. One
  // turn takes the bottom left: anchor (600, 500), left 90 and bottom 510 give (590, -10).
  if (turns == 1) at = QPoint(zx + zy - bottom, zy - zx + e.left());
  else if (turns == 2) at = QPoint(2 * zx - right, 2 * zy - bottom);
  else at = QPoint(zx - zy + e.top(), zx + zy - right);
  painter.drawImage(at, turned);
}

std::optional<QPen> Scalebar::CreatePen(const ViewMapping& m) const {
  // Works on a copy, so the percentage in logpen stays and only the copy carries the width in
  // pixels.
  LOGPEN pen = logpen;
  pen.lopnWidthX = PenPixels();
  return CreateScaledPen(pen, m);
}

// ---- Hit tests.

void Scalebar::LabelAndNameBoxes(RectI& label, RectI& name, bool& hasName) const {
  // The text sizes are view pixels of the last drawing and are brought back to image pixels here:
  // at a zoom of 2:1 a label 60 wide is 30.
  const ViewMapping m = CurrentMapping();
  const int w = MulDiv(labelExtent.width(), m.denominator, m.numerator);
  const int h = MulDiv(labelExtent.height(), m.denominator, m.numerator);
  const int nw = MulDiv(nameExtent.width(), m.denominator, m.numerator);
  const int nh = MulDiv(nameExtent.height(), m.denominator, m.numerator);
  const int x = bounds.left, y = bounds.top, p = PenPixels();
  // The flag is tested as well as the size, so a name switched off stops being hit before the next
  // drawing.
  hasName = (flags & kShowName) != 0 && !nameExtent.isEmpty();
  switch (rotate) {
    case 1:
      // One clockwise turn carries "above" to the right and "below" to the left, and the text's
      // width runs along y.
      label = {x + p, y - w / 2, x + p + h, y - w / 2 + w};
      name = {x - p - nh, y - nw / 2, x - p, y - nw / 2 + nw};
      break;
    case 2:
      label = {x - w / 2, y + p, x - w / 2 + w, y + p + h};
      name = {x - nw / 2, y - p - nh, x - nw / 2 + nw, y - p};
      break;
    case 3:
      label = {x - p - h, y - w / 2, x - p, y - w / 2 + w};
      name = {x + p, y - nw / 2, x + p + nh, y - nw / 2 + nw};
      break;
    default:
      label = {x - w / 2, y - p - h, x - w / 2 + w, y - p};
      name = {x - nw / 2, y + p, x - nw / 2 + nw, y + p + nh};
      break;
  }
}

// Needs a bar: without one the rectangle would lie around the origin, so both callers ask
// GetBarRect first.
RectI Scalebar::UnionRect() const {
  RectI bar{0, 0, 0, 0};
  GetBarRect(bar);
  // The bar's rectangle already holds half the pen, so this adds the other half and the handle
  // margin. With pen 8 and margin 3 the top is 4 + 7 = 11 above the anchor.
  const int grow = Settings().handle_half_size + PenPixels() / 2;
  RectI u{bar.left - grow, bar.top - grow, bar.right + grow, bar.bottom + grow};
  RectI label, name;
  bool hasName = false;
  LabelAndNameBoxes(label, name, hasName);
  const int mIm = Settings().handle_half_size;
  const bool across = rotate == 1 || rotate == 3;
  const auto widened = [&](RectI r) {
    if (across) r.top -= mIm, r.bottom += mIm;
    else r.left -= mIm, r.right += mIm;
    return r;
  };
  if (!labelExtent.isEmpty()) u = Unite(u, widened(label));
  if (hasName) u = Unite(u, widened(name));
  return u;
}

bool Scalebar::HitTest(QPoint p) const {
  RectI bar;
  if (!GetBarRect(bar)) return false;
  // A filled background is hit anywhere on it; a transparent bar only on the bar, the label or the
  // name.
  if ((flags & kTransparent) == 0) return HitTestBoxNoPen(UnionRect(), p);
  if (HitTestBox(bar, p)) return true;
  RectI label, name;
  bool hasName = false;
  LabelAndNameBoxes(label, name, hasName);
  if (!labelExtent.isEmpty() && HitTestBoxNoPen(label, p)) return true;
  return hasName && HitTestBoxNoPen(name, p);
}

bool Scalebar::IsInsideRect(const RectI& rect) const {
  RectI bar;
  if (!GetBarRect(bar)) return false;
  const RectI u = UnionRect();
  // The rectangle may come with its corners in either order, so they are sorted first.
  const int l = std::min(rect.left, rect.right), r = std::max(rect.left, rect.right);
  const int t = std::min(rect.top, rect.bottom), b = std::max(rect.top, rect.bottom);
  return u.left >= l && u.right <= r && u.top >= t && u.bottom <= b;
}

// ---- Record.

uint32_t Scalebar::GetRecordSize() const { return GetBaseRecordSize() + kScalebarTailBytes; }

// The order and widths here must match ReadRecord. The rotation comes last because records before
// version 7 end without it.
bool Scalebar::WriteRecord(RecordWriter& out, int dx, int dy) const {
  WriteBase(out, dx, dy);
  ByteCursor at = out.Block(kScalebarTailBytes);
  at.I32(fontsizePercent);
  at.U32(color);
  at.U32(bkcolor);
  uint64_t bits = 0;
  // The length is copied bit for bit, so reading it back gives exactly the same double.
  std::memcpy(&bits, &length, sizeof bits);
  at.U64(bits);
  at.I32(pixelLength);
  at.U32(flags);
  at.I32(rotate);
  return true;
}

// On false some fields may already hold new values. The container is needed for versions below 8,
// whose sizes are converted by the picture's height.
bool Scalebar::ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) {
  if (!Mobj::ReadRecord(body, recordSize, version)) return false;
  int32_t font = 0;
  uint64_t bits = 0;
  if (!body.I32(font) || !body.U32(color) || !body.U32(bkcolor) || !body.U64(bits) || !body.I32(pixelLength) ||
      !body.U32(flags)) {
    return false;
  }
  std::memcpy(&length, &bits, sizeof length);
  if (version >= 7) {
    int32_t turns = 0;
    if (!body.I32(turns)) return false;
    // An unknown rotation reads as upright; a record without one keeps the default set by the
    // constructor.
    rotate = turns >= 0 && turns <= 3 ? turns : 0;
  }
  if (version < 8) {
    // Pixel sizes of their time, turned into percentages of the picture's height.
    const int64_t h = ImageHeight(*this);
    // The inverse of PenPixels and FontPixels: a font of 32 pixels on a height of 1024 is 32 *
    // 102400 / (16 * 1024) = 200 percent. Results outside 25 to 400 become 100.
    const auto percent = [h](int64_t pixels, int64_t unit) {
      return h < 1 ? 100 : Percent(std::llround(double(pixels) * 102400.0 / double(unit * h)));
    };
    fontsizePercent = percent(font, 16);
    logpen.lopnWidthX = percent(logpen.lopnWidthX, 8);
  } else {
    fontsizePercent = Percent(font);
    logpen.lopnWidthX = Percent(logpen.lopnWidthX);
  }
  return true;
}

// ---- The dialogs and the rows.

bool Scalebar::EditInDialog() {
  const CLayerContainer* c = Container();
  QWidget* parent = c != nullptr ? c->view : nullptr;
  // The mode decides which dialog runs, so the dialog never switches a bar between length and
  // pixels.
  if (!PixelMode()) {
    CScalebarlenDlg dialog(Settings(), length, parent);
    if (CScalebarlenDlg::Runner()(dialog) != IDOK) return false;
    // OK without a change still returns true, but neither repaints nor notifies.
    if (dialog.length != length) {
      length = dialog.length;
      Invalidate();
      NotifyStyleChanged(kStyleChangedEvent);
    }
    return true;
  }
  CScalebarpxdlg dialog(pixelLength, parent);
  if (CScalebarpxdlg::Runner()(dialog) != IDOK) return false;
  if (dialog.pixelLength != pixelLength) {
    pixelLength = dialog.pixelLength;
    Invalidate();
    NotifyStyleChanged(kStyleChangedEvent);
  }
  return true;
}

// The row kinds are the numbers ApplyPropertyEdit switches on; kind 2, the pen colour, has no case
// there and goes to ApplyStyleEdit.
bool Scalebar::BuildProperties(CPropertySet& set, bool) {
  const TypeDefaults& d = Settings().defaults[TypeKey::SCALEBAR];
  if (set.mode & CPropertySet::kAppearance) {
    set.AddIntRangeRow(27, logpen.lopnWidthX, 25, 400);
    set.AddIntPairRow(2, int32_t(logpen.lopnColor), int32_t(d.penColor));
    set.AddIntRangeRow(18, fontsizePercent, 25, 400);
    set.AddIntRangeRow(22, WeightOf(flags), 0, 2);
    set.AddIntPairRow(9, int32_t(color), int32_t(d.color));
    set.AddIntRow(21, (flags & kTransparent) != 0 ? 1 : 0);
    set.AddIntPairRow(20, int32_t(bkcolor), int32_t(d.bkcolor));
    set.AddIntRow(39, (flags & kShowName) != 0 ? 1 : 0);
    set.AddIntRangeRow(26, rotate, 0, 3);
    set.AddIntRangeRow(32, TickStyleOf(flags), 0, 2);
    QString label;
    FormatLabel(label);
    set.AddTextRow(19, label);
  }
  if (set.mode & CPropertySet::kCoordinates) set.AddCoordinateRow(xlate_qstring("ids_sheet7"), Anchor());
  return true;
}

// The anchor is the single editable point. An unchanged point returns false and triggers nothing.
bool Scalebar::ApplyPointEdit(int which, const CoordinateEntry& row) {
  if (which != 0 || row.point == Anchor()) return false;
  bounds.left = row.point.x();
  bounds.top = row.point.y();
  Invalidate();
  OnGeometryChanged(false, true);
  return true;
}

bool Scalebar::ApplyPropertyEdit(const CPropertyRow& row) {
  // Compares before it assigns, so EndPropertyEdit learns whether the value really changed.
  const auto store = [this](auto& field, auto value) {
    const bool changed = field != value;
    field = value;
    return EndPropertyEdit(changed);
  };
  const auto flag = [&](uint32_t bit) { return store(flags, row.value != 0 ? (flags | bit) : (flags & ~bit)); };
  switch (row.kind) {
    case 9: return store(color, uint32_t(row.value));
    case 18: return store(fontsizePercent, Percent(row.value));
    case 20: return store(bkcolor, uint32_t(row.value));
    case 26: return store(rotate, std::clamp(row.value, 0, 3));
    case 27: return store(logpen.lopnWidthX, Percent(row.value));
    case 21: return flag(kTransparent);
    case 39: return flag(kShowName);
    case 22:
      // Flags without a weight bit read as 0 like kNormal. Leaving here keeps choosing "normal" on
      // such a bar from counting as a change.
      if (WeightOf(flags) == row.value) return true;
      return store(flags, (flags & ~kWeightFlags) | WeightFlag(uint32_t(row.value)));
    case 32: {
      const uint32_t ticks = row.value == 0 ? kNoTicks : row.value == 2 ? kTicksAbove : 0;
      // Both tick bits are cleared before one is set, so the two cannot end up together.
      return store(flags, (flags & ~(kNoTicks | kTicksAbove)) | ticks);
    }
    default: return ApplyStyleEdit(row);
  }
}

}  // namespace kestrix
