/*
 * Draws selected controls in the theme's colours and leaves the others to the base style.
 * MarkThemed sets a property on a widget, and the draw overrides check it through IsThemed,
 * together with the current style, to choose between a painter of their own, the base style with a
 * changed palette, and the unchanged base style. Tool bars and the status-bar progress are chosen
 * by style alone, without the mark. A combo box is painted in two calls, frame and arrow first and
 * its text as a separate label, so the two painters have to agree on the geometry.
 */
#include "themed_proxy_style.h"

#include <QPainter>
#include <QStatusBar>
#include <algorithm>
#include <QStyleOption>
#include <QVariant>
#include <QWidget>

#include "control_metrics.h"
#include "mnemonic_text.h"
#include "screen_dpi.h"
#include "visual_style.h"

namespace {

const QColor kGreyText(128, 128, 128);
// The system's button-highlight colour, under the grey of disabled captions.
const QColor kButtonHighlight(255, 255, 255);
const QColor kStatusProgress(120, 120, 120);

bool FlatBars() {
  const int s = CurrentUIStyle();
  return s == 2 || s == 7 || s == 8 || IsSchemeStyle();
}

// The glyph size is read at a control's first dark paint and kept.
QSize CachedGlyphSize(const QWidget* widget) {
  static constexpr char kGlyph[] = "kxGlyphSize";
  // The widget is not null here: the dark check painter is reached only after IsThemed has
  // accepted it.
  const QVariant cached = widget->property(kGlyph);
  if (cached.isValid()) return cached.toSize();
  const QSize size = GetCheckBoxGlyphSize(widget);
  const_cast<QWidget*>(widget)->setProperty(kGlyph, size);
  return size;
}

}  // namespace

// Needs a real widget, whereas IsThemed accepts null and answers false.
void MarkThemed(QWidget* widget) {
  widget->setProperty(kThemedProperty, true);
  widget->update();
}

bool IsThemed(const QWidget* widget) { return widget && widget->property(kThemedProperty).toBool(); }

// Disabled text is drawn twice: a white copy one pixel right and down, then the grey text over it,
// which gives an engraved look. The order matters, as the white copy would otherwise cover the
// grey.
void DrawThemedText(QPainter* painter, const QRect& rect, int flags, const QString& text, bool enabled) {
  painter->save();
  if (enabled) {
    painter->setPen(ToQColor(GetThemeTextColor()));
    painter->drawText(rect, flags, text);
  } else {
    painter->setPen(kButtonHighlight);
    painter->drawText(rect.translated(1, 1), flags, text);
    painter->setPen(kGreyText);
    painter->drawText(rect, flags, text);
  }
  painter->restore();
}

ThemedProxyStyle::ThemedProxyStyle(QStyle* base) : QProxyStyle(base) {}

// The special cases are tried in turn and each returns once it has painted. The header and
// progress cases fall through to the base style when the option is not of the expected type.
void ThemedProxyStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
  const bool darkThemed = IsDarkStyle() && IsThemed(widget);
  if (darkThemed && (element == CE_CheckBox || element == CE_RadioButton)) {
    PaintDarkCheck(option, painter, widget, element == CE_RadioButton);
    return;
  }
  if (darkThemed && element == CE_ComboBoxLabel) {
    PaintDarkComboLabel(option, painter, widget);
    return;
  }
  if (element == CE_HeaderLabel && IsSchemeStyle() && IsThemed(widget)) {
    if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
      // The option is const and belongs to the caller, so the text colour is changed in a copy
      // that the base style then draws.
      QStyleOptionHeader copy = *header;
      copy.palette.setColor(QPalette::ButtonText, ToQColor(GetThemeTextColor()));
      QProxyStyle::drawControl(element, &copy, painter, widget);
      return;
    }
  }
  if (element == CE_ProgressBarContents && IsDarkStyle() && widget &&
      qobject_cast<const QStatusBar*>(widget->parentWidget())) {
    // A status-bar progress is one flat grey bar under the dark style.
    if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option); bar && bar->maximum > bar->minimum) {
      // The range is positive here, so the division is defined; a bar without a range goes to the
      // base style. The clamp turns a progress below the minimum, as after a reset, into an empty
      // bar. With a range of 0 to 200, progress 50 and a width of 300, the filled part is 75 wide.
      const double done = std::clamp(double(bar->progress - bar->minimum) / (bar->maximum - bar->minimum), 0.0, 1.0);
      QRect filled = option->rect;
      filled.setWidth(int(filled.width() * done));
      painter->fillRect(filled, kStatusProgress);
      return;
    }
  }
  if (element == CE_ToolBar && FlatBars()) {
    painter->fillRect(option->rect, ToQColor(GetThemeBackColor()));
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

// Group and combo boxes get their own painters only in the dark style, while a marked spin box
// gets the theme's button colour in every style. The combo painter leaves out the text, which
// arrives through drawControl as CE_ComboBoxLabel.
void ThemedProxyStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const {
  const bool darkThemed = IsDarkStyle() && IsThemed(widget);
  if (darkThemed && control == CC_GroupBox) {
    PaintDarkGroupBox(option, painter, widget);
    return;
  }
  if (darkThemed && control == CC_ComboBox) {
    PaintDarkCombo(option, painter);
    return;
  }
  if (control == CC_SpinBox && IsThemed(widget)) {
    if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
      QStyleOptionSpinBox copy = *spin;
      copy.palette.setColor(QPalette::Button, ToQColor(GetThemeBackColor()));
      QProxyStyle::drawComplexControl(control, &copy, painter, widget);
      return;
    }
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void ThemedProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
  if (element == PE_PanelToolBar && FlatBars()) {
    painter->fillRect(option->rect, ToQColor(GetThemeBackColor()));
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ThemedProxyStyle::PaintDarkCheck(const QStyleOption* option, QPainter* painter, const QWidget* widget,
                                      bool radio) const {
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (!button) return;
  const QRect r = option->rect;
  painter->fillRect(r, ToQColor(GetThemeBackColor()));
  const QSize glyph = CachedGlyphSize(widget);
  QStyleOptionButton g = *button;
  // The glyph sits at the left edge, centred vertically: in a row 24 high, a glyph of 13 starts 5
  // below the top.
  g.rect = QRect(r.left(), r.top() + (r.height() - glyph.height()) / 2, glyph.width(), glyph.height());
  // Hover, pressed and focus looks are dropped; the checked and enabled states stay.
  g.state &= ~(State_MouseOver | State_Sunken | State_HasFocus);
  QProxyStyle::drawPrimitive(radio ? PE_IndicatorRadioButton : PE_IndicatorCheckBox, &g, painter, widget);
  // The base style outlines the glyph in a shade of the window colour, which the dark
  // background swallows: an unchecked box or radio would not show. It gets a frame of
  // its own, greyer when disabled.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, radio);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(option->state & State_Enabled ? QColor(150, 150, 150) : QColor(96, 96, 96), 1));
  // Both frames stay inside the glyph. The ellipse is inset by half a pixel so that its pen covers
  // whole pixels, and drawRect reaches one pixel beyond a QRect's width and height, hence the -1.
  if (radio)
    painter->drawEllipse(QRectF(g.rect).adjusted(0.5, 0.5, -0.5, -0.5));
  else
    painter->drawRect(g.rect.adjusted(0, 0, -1, -1));
  painter->restore();
  // QRect::right() is the last pixel inside. For a row 100 wide from 0, a 13-wide glyph ends at
  // 12; with a gap of 1 the text starts at 14 and is 99 - 12 - 1 = 86 wide, ending at 99.
  const QRect text(g.rect.right() + 1 + ScaleX(1), r.top(), r.right() - g.rect.right() - ScaleX(1), r.height());
  const QString elided = option->fontMetrics.elidedText(button->text, Qt::ElideRight, text.width(),
                                                        Qt::TextShowMnemonic);
  DrawThemedText(painter, text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                 elided, option->state & State_Enabled);
}

void ThemedProxyStyle::PaintDarkGroupBox(const QStyleOptionComplex* option, QPainter* painter,
                                         const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (!box) return;
  const QString caption = box->text.left(63);
  const QFontMetrics metrics(widget ? widget->font() : painter->font());
  const int captionHeight = metrics.height();
  const QRect r = option->rect;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setBrush(Qt::NoBrush);
  // A pen of width 0 is cosmetic: it stays one pixel wide under any painter scaling.
  painter->setPen(QPen(ToQColor(GetThemeTextColor()), 0));
  // The top line runs through the middle of the caption. With a caption height of 16 and a box
  // height of 100, the frame starts at 8 and its height of 91 puts the bottom line on row 99, the
  // last one.
  painter->drawRect(QRect(r.left(), r.top() + captionHeight / 2, r.width() - 1, r.height() - captionHeight / 2 - 1));
  if (!caption.isEmpty()) {
    // Measured without the mnemonic markers, because TextShowMnemonic does not draw the
    // ampersands.
    const QRect text(r.left() + ScaleX(6), r.top(), metrics.horizontalAdvance(TextWithoutMnemonics(caption)),
                     captionHeight);
    // Blanks the frame line behind the caption, so it has to come after drawRect and before the
    // text.
    painter->fillRect(text, ToQColor(GetThemeBackColor()));
    painter->setPen(ToQColor(GetThemeTextColor()));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, caption);
  }
  painter->restore();
}

void ThemedProxyStyle::PaintDarkCombo(const QStyleOptionComplex* option, QPainter* painter) const {
  const bool enabled = option->state & State_Enabled;
  const QRect r = option->rect;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->fillRect(r, ToQColor(GetThemeBackColor()));
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(enabled ? ToQColor(GetThemeTextColor()) : kGreyText, 0));
  painter->drawRect(r.adjusted(0, 0, -1, -1));
  const QRect inner = r.adjusted(2, 2, -2, -2);
  // Below this inner width the arrow is left out; PaintDarkComboLabel uses the same limit for the
  // text.
  if (inner.width() >= 16) {
    const int side = inner.height();
    // A square at the right end: a combo of 100 × 24 has an inner area from x 2 to 97 and 20 high,
    // so the cell spans 78 to 97.
    const QRect cell(inner.right() - side + 1, inner.top(), side, side);
    // A down arrow of 7 × 4 pixels in the middle of the cell.
    const QPoint c = cell.center();
    const QPolygon arrow({QPoint(c.x() - 3, c.y() - 1), QPoint(c.x() + 3, c.y() - 1), QPoint(c.x(), c.y() + 2)});
    const QColor colour = enabled ? QColor(Qt::white) : kGreyText;
    painter->setPen(colour);
    painter->setBrush(colour);
    painter->drawPolygon(arrow);
  }
  painter->restore();
}

void ThemedProxyStyle::PaintDarkComboLabel(const QStyleOption* option, QPainter* painter, const QWidget*) const {
  const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
  if (!combo) return;
  const QRect inner = option->rect.adjusted(2, 2, -2, -2);
  if (inner.width() < 16) return;
  // Leaves the arrow's square free. For the same 100 × 24 combo the text starts at 4 and is 96 -
  // 20 - 2 = 74 wide, ending at 77, just before the cell. Longer text is clipped there, not
  // elided.
  const QRect text(inner.left() + 2, inner.top(), inner.width() - inner.height() - 2, inner.height());
  DrawThemedText(painter, text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, combo->currentText,
                 option->state & State_Enabled);
}
