#pragma once
// The viewer's one proxy style over Fusion. Under the dark style it paints the
// controls that ThemeChildControl marked (check boxes, radio buttons, group
// boxes, combo boxes) in the theme colours; under every look it draws marked
// spin arrows on the theme background, and header texts of the scheme looks in
// the theme text colour. Bars are flat under the flat looks, and a status-bar
// progress is flat grey RGB(120, 120, 120) under the dark style.
#include <QProxyStyle>

// Dynamic property that marks a themed control.
inline constexpr char kThemedProperty[] = "kxThemed";

void MarkThemed(class QWidget* widget);
bool IsThemed(const class QWidget* widget);

class ThemedProxyStyle : public QProxyStyle {
  Q_OBJECT
 public:
  explicit ThemedProxyStyle(QStyle* base);

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

 private:
  void PaintDarkCheck(const QStyleOption* option, QPainter* painter, const QWidget* widget, bool radio) const;
  void PaintDarkGroupBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
  void PaintDarkCombo(const QStyleOptionComplex* option, QPainter* painter) const;
  void PaintDarkComboLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
};

// Text drawn as the dark look draws captions: enabled in the theme text colour;
// disabled first offset by (1, 1) in white (the button-highlight colour), then grey.
void DrawThemedText(QPainter* painter, const QRect& rect, int flags, const QString& text, bool enabled);
