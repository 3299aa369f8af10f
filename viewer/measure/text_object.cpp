/*
 * Implements a text box object: its drawing, its binary record, its editing dialog and its
 * property rows. The box is kept as two corners in picture pixels that may be in either order
 * while dragging; drawing sorts them after scaling to the view. Font, colour, alignment and text
 * pass through the record, where writing and size calculation must agree byte for byte and reading
 * also accepts an older layout. Edits from the dialog and the property rows change the same fields
 * and report a change only when a value differs.
 */
#include "text_object.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "draw_helpers.h"
#include "layer.h"
#include "layer_container.h"
#include "log_font_qt.h"
#include "measurement_module.h"
#include "name_dlg.h"
#include "object_record.h"
#include "property_rows.h"
#include "screen_dpi.h"
#include "win/text.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Font, colour, alignment and count: the fixed part of the tail.
constexpr uint32_t kTextTailBytes = 92 + 4 + 4 + 4;
// The older font form: the same 28 bytes of numbers and a 32-byte ANSI face name.
constexpr size_t kLogFontNumberBytes = 28;
constexpr size_t kAnsiFaceBytes = 32;
// Counts stored units including the terminator; a record claiming more is refused.
constexpr uint32_t kMaxCount = 8192;
// A stored height beyond any screen is drawn at this many pixels at most.
constexpr int kMaxDrawnHeight = 4096;

// Stops at the first NUL; without one, find returns npos and the whole view is converted.
QString FromCp1252(std::string_view bytes) {
  const size_t end = bytes.find('\0');
  return QString::fromStdString(win::Cp1252ToUtf8(bytes.substr(0, end)));
}

// Works in 64 bits so that the product of height, dpi and zoom does not overflow an int. The
// quotient is truncated toward zero.
int64_t MulDiv64(int64_t a, int64_t b, int64_t c) { return c != 0 ? a * b / c : 0; }

}  // namespace

Text::Text(const MeasurementState& settings) : Mobj(settings, 7) {}

// Starts as an empty box with both corners at the first point; TrackPoint then moves the second
// one.
Text::Text(const MeasurementState& settings, QPoint first)
    : Mobj(settings, 7, RectI{first.x(), first.y(), first.x(), first.y()}) {
  const TypeDefaults& t = settings.defaults[TypeKey::TEXT];
  bPen = int32_t(t.bPen);
  logpen.lopnStyle = t.penStyle;
  logpen.lopnWidthX = int32_t(t.penWidth);
  logpen.lopnColor = t.penColor;
  bBrush = int32_t(t.bBrush);
  logbrush = LOGBRUSH{0, t.brushColor, 0};
  font = t.logfont;
  color = t.color;
  format = std::clamp(int32_t(t.format), 0, 2);
}

// The mouse tools may still refer to this object, so they must drop it before it is gone.
Text::~Text() {
  if (LayerServices* services = Services()) services->tools.ForgetToolObject(this);
}

void Text::GetGeometry(ObjectGeometry& out) const {
  Mobj::GetGeometry(out);
  out.kind = 7;
  out.points = {QPoint(bounds.left, bounds.top), QPoint(bounds.right, bounds.bottom)};
}

void Text::TrackPoint(QPoint p, uint32_t keyFlags) {
  // An unmoved corner causes neither a repaint nor a change notice.
  if (p == QPoint(bounds.right, bounds.bottom)) return;
  bounds.right = p.x();
  bounds.bottom = p.y();
  Invalidate();
  OnGeometryChanged(IsTrackingEdit(keyFlags), true);
}

bool Text::GetCenter(double out[2]) const {
  const double s = PixelsPerUnit();
  // Averages the corners and converts to units: left 10 and right 30 at 2 pixels per unit give 10.
  out[0] = (double(bounds.left) + bounds.right) / (2 * s);
  out[1] = (double(bounds.top) + bounds.bottom) / (2 * s);
  return true;
}

// ---- Drawing.

QRect Text::ViewBox(const ViewMapping& m) const {
  const int l = ToInt(ScaleToView(bounds.left, m)), r = ToInt(ScaleToView(bounds.right, m));
  const int t = ToInt(ScaleToView(bounds.top, m)), b = ToInt(ScaleToView(bounds.bottom, m));
  // The right and bottom of this QRect are used as edges, so widths are taken as right() - left();
  // QRect::width() would be one larger.
  return QRect(QPoint(std::min(l, r), std::min(t, b)) + m.origin, QPoint(std::max(l, r), std::max(t, b)) + m.origin);
}

QRect Text::TextArea(const ViewMapping& m) const {
  // Keeps the text clear of the frame by the scaled pen width, but by at least 2 pixels.
  const int inset = std::max(2, ToInt(ScaleToView(logpen.lopnWidthX, m)));
  const QRect box = ViewBox(m);
  // Right and bottom as GDI keeps them: one past the box.
  return QRect(QPoint(box.left() + inset, box.top() + inset), QPoint(box.right() - inset, box.bottom() - inset));
}

void Text::Draw(QPainter& painter, const ViewMapping& m, int) {
  const QRect box = ViewBox(m);
  painter.save();
  if (bBrush != 0) FillRectD2D(painter, RectI{box.left(), box.top(), box.right(), box.bottom()}, logbrush.lbColor);
  if (bPen != 0) {
    if (const std::optional<QPen> pen = CreatePen(m)) {
      painter.setPen(*pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(QRectF(box.left(), box.top(), box.right() - box.left(), box.bottom() - box.top()));
    }
  }
  const QRect area = TextArea(m);
  if (!text.isEmpty() && area.right() > area.left() && area.bottom() > area.top()) {
    LogFontW drawn = font;
    // The stored height is in points: -12 at 96 dpi and zoom 2 gives -12 * 192 / 72 = -32 pixels.
    const int64_t height = MulDiv64(font.lfHeight, int64_t(ScreenDpiY) * m.numerator, int64_t(m.denominator) * 72);
    drawn.lfHeight = int32_t(std::clamp<int64_t>(height, -kMaxDrawnHeight, kMaxDrawnHeight));
    // A height of 0 in a LOGFONT asks for a default size, so text scaled down to nothing keeps one
    // pixel and its sign.
    if (drawn.lfHeight == 0) drawn.lfHeight = font.lfHeight < 0 ? -1 : 1;
    const Qt::Alignment align = format == 2 ? Qt::AlignRight : format == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
    painter.setFont(FontFromLogFont(drawn));
    painter.setPen(ToQColor(color));
    painter.setClipRect(QRect(area.left(), area.top(), area.right() - area.left(), area.bottom() - area.top()));
    painter.drawText(QRect(area.left(), area.top(), area.right() - area.left(), area.bottom() - area.top()),
                     int(align | Qt::AlignTop), text);
  }
  painter.restore();
}

// ---- Record.

uint32_t Text::GetRecordSize() const {
  // Must match what WriteRecord puts out. For "abc" the tail is 104 bytes plus 2 * (3 + 1) = 8 for
  // the units and their terminator.
  return GetBaseRecordSize() + kTextTailBytes + 2 * uint32_t(std::min<qsizetype>(text.size(), kMaxTextUnits) + 1);
}

bool Text::WriteRecord(RecordWriter& out, int dx, int dy) const {
  WriteBase(out, dx, dy);
  const qsizetype n = std::min<qsizetype>(text.size(), kMaxTextUnits);
  ByteCursor at = out.Block(kTextTailBytes + 2 * size_t(n + 1));
  at.Bytes(std::string_view(reinterpret_cast<const char*>(&font), sizeof font));
  at.U32(color);
  at.I32(format);
  // The count includes the terminator, so an empty text is stored as 1.
  at.U32(uint32_t(n + 1));
  const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
  for (qsizetype i = 0; i < n; ++i) {
    at.U8(uint8_t(units[i]));
    at.U8(uint8_t(units[i] >> 8));
  }
  at.U8(0);
  at.U8(0);
  return true;
}

// Text is assigned only after the last check, so a refused record leaves it empty, though other
// fields may already hold values read.
bool Text::ReadRecord(RecordReader& body, uint32_t recordSize, uint8_t version) {
  text.clear();
  if (!Mobj::ReadRecord(body, recordSize, version)) return false;
  std::string_view fontBytes;
  uint32_t count = 0;
  if (version < 3) {
    std::string_view face;
    if (!body.View(kLogFontNumberBytes, fontBytes) || !body.View(kAnsiFaceBytes, face)) return false;
    font = LogFontW{};
    // Only the leading numbers share a layout with LogFontW; the ANSI face name has to be
    // converted separately.
    std::memcpy(static_cast<void*>(&font), fontBytes.data(), kLogFontNumberBytes);
    SetLogFontFaceName(font, FromCp1252(face));
  } else {
    if (!body.View(sizeof font, fontBytes)) return false;
    std::memcpy(static_cast<void*>(&font), fontBytes.data(), sizeof font);
    // The face name comes from the record and may lack a terminator.
    font.lfFaceName[31] = 0;
  }
  if (!body.U32(color) || !body.I32(format) || !body.U32(count)) return false;
  format = std::clamp(format, 0, 2);
  if (count == 0 || count > kMaxCount) return false;
  std::string_view chars;
  // Before version 3 a character is one byte, afterwards two.
  if (!body.View(version < 3 ? count : 2 * size_t(count), chars)) return false;
  if (version < 3) {
    text = FromCp1252(chars);
  } else {
    qsizetype n = 0;
    std::u16string units(count, u'\0');
    while (n < qsizetype(count)) {
      const char16_t u = char16_t(uint8_t(chars[size_t(2 * n)]) | uint8_t(chars[size_t(2 * n + 1)]) << 8);
      if (u == 0) break;
      units[size_t(n++)] = u;
    }
    // Raw units: fromUtf16 would take a leading U+FEFF for a byte-order mark.
    text = QStringView(units.data(), n).toString();
  }
  text.truncate(kMaxTextUnits);
  return true;
}

// ---- The dialog.

std::function<int(CTextDlg&)>& CTextDlg::Runner() {
  // One runner serves the whole program and is returned by reference, so replacing it lets
  // EditInDialog run without a modal loop.
  static std::function<int(CTextDlg&)> runner = [](CTextDlg& d) { return d.DoModal(); };
  return runner;
}

CTextDlg::CTextDlg(const QString& initial, QWidget* parent) : MeasureDialog("IDD_TEXT", parent), text(initial) {
  setWindowTitle(QStringLiteral("Text"));
  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName(QStringLiteral("1048"));
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setMinimumSize(351, 104);  // 234 x 64 dialog units
  auto* body = new QVBoxLayout;
  body->addWidget(edit_);
  FinishLayout(body);
}

void CTextDlg::InitControls() {
  edit_->setPlainText(text);
  edit_->setFocus();
  edit_->moveCursor(QTextCursor::End);
  edit_->ensureCursorVisible();
}

// The edited text reaches `text` only here, so cancelling leaves the initial value.
void CTextDlg::accept() {
  text = edit_->toPlainText().left(kMaxTextUnits);
  MeasureDialog::accept();
}

// Returns true on OK even if nothing changed; only a real change repaints.
bool Text::EditInDialog() {
  const CLayerContainer* c = Container();
  CTextDlg dialog(text, c != nullptr ? c->view : nullptr);
  if (CTextDlg::Runner()(dialog) != IDOK) return false;
  if (dialog.text != text) {
    text = dialog.text;
    Invalidate();
  }
  return true;
}

// ---- Property rows.

bool Text::BuildProperties(CPropertySet& set, bool) {
  const TypeDefaults& d = Settings().defaults[TypeKey::TEXT];
  if (set.mode & CPropertySet::kAppearance) {
    // The row numbers 8 to 11 must match the cases in ApplyPropertyEdit.
    set.AddIntRow(11, bPen != 0 ? 1 : 0);
    AddStyleRows(set, d.penColor);
    AddFillRows(set, d.brushColor);
    set.AddFontRow(8, font);
    set.AddIntPairRow(9, int32_t(color), int32_t(d.color));
    set.AddIntRangeRow(10, format, 0, 2);
    set.AddTextRow(16, AbbreviateText(text, true));
  }
  if (set.mode & CPropertySet::kResults) {
    AddWidthRow(set);
    AddHeightRow(set);
  }
  if (set.mode & CPropertySet::kCoordinates) {
    set.AddCoordinateRow(xlate_qstring("ids_sheet7"), QPoint(bounds.left, bounds.top));
    set.AddCoordinateRow(xlate_qstring("ids_sheet8"), QPoint(bounds.right, bounds.bottom));
  }
  return true;
}

bool Text::ApplyPointEdit(int which, const CoordinateEntry& row) {
  // Only the two corners can be edited, numbered in the order of the coordinate rows.
  if (which != 0 && which != 1) return false;
  return Mobj::ApplyPointEdit(which, row);
}

bool Text::ApplyPropertyEdit(const CPropertyRow& row) {
  // The shared handlers go first, and the first to accept the row ends the edit.
  if (ApplyLabelItemsEdit(row) || ApplyLabelColourEdit(row) || ApplyStyleEdit(row) || ApplyFillEdit(row)) return true;
  bool changed = false;
  switch (row.kind) {
    case 8:
      changed = !(row.font == font);
      font = row.font;
      break;
    case 9:
      changed = color != uint32_t(row.value);
      color = uint32_t(row.value);
      break;
    case 10: {
      // Clamped before comparing, so entering 5 while the alignment is already 2 is no change.
      const int32_t v = std::clamp(row.value, 0, 2);
      changed = format != v;
      format = v;
      break;
    }
    case 11: {
      const int32_t v = row.value != 0 ? 1 : 0;
      changed = bPen != v;
      bPen = v;
      break;
    }
    default: return false;
  }
  return EndPropertyEdit(changed);
}

}  // namespace kestrix
