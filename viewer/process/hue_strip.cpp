/*
 * Converts colours between 0x00BBGGRR and HSL, builds the strip's 360 entries and paints the strip
 * and the swatch. A base colour goes through ColorRefToHsl, then each degree through HslToColorRef
 * and HslChannel; painting and the nearest-hue search both read the resulting entries. The strip
 * caches no spectrum, so a changed baseColour counts from the next paint or query.
 */
#include "hue_strip.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace {

QColor ToQColour(HueColour c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace

HslColour ColorRefToHsl(HueColour colour) {
  const int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
  const int M = std::max({r, g, b}), m = std::min({r, g, b});
  HslColour out;
  out.l = float(M + m) / 510.0f;
  // Grey leaves hue and saturation at 0. Returning here also keeps zero divisors out of the lines
  // below: M + m is 0 only for black, 510 - M - m only for white.
  if (M == m) return out;
  const float span = float(M - m);
  out.s = out.l <= 0.5f ? span / float(M + m) : span / float(510 - M - m);
  const float dR = float(M - r) / span, dG = float(M - g) / span, dB = float(M - b) / span;
  // Later hits replace earlier ones: yellow (R = G = M) takes the green formula.
  if (r == M) out.h = (6.0f + dB - dG) * 60.0f;
  if (g == M) out.h = (2.0f + dR - dB) * 60.0f;
  if (b == M) out.h = (4.0f + dG - dR) * 60.0f;
  // Orange 0x0080FF gives (6 + 1 - 0.498) * 60, about 390, and wraps to 30; pure red gives exactly
  // 360 and stays there.
  if (out.h > 360.0f) out.h -= 360.0f;
  return out;
}

int HslChannel(float m1, float m2, float x) {
  // A single turn is enough for the h + 120 and h - 120 of a hue in 0..360.
  if (x > 360.0f) {
    x -= 360.0f;
  } else if (x < 0.0f) {
    x += 360.0f;
  }
  float v;
  if (x < 60.0f) {
    v = m1 + (m2 - m1) * x / 60.0f;
  } else if (x < 180.0f) {
    v = m2;
  } else if (x < 240.0f) {
    v = m1 + (m2 - m1) * (240.0f - x) / 60.0f;
  } else {
    v = m1;
  }
  return int(v * 255.0f);
}

HueColour HslToColorRef(float h, float s, float l) {
  if (s == 0.0f) {
    const HueColour grey = HueColour(int(l * 255.0f)) & 0xFF;
    return grey | grey << 8 | grey << 16;
  }
  const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
  const float m1 = 2.0f * l - m2;
  const auto channel = [&](float hue) { return HueColour(HslChannel(m1, m2, hue)) & 0xFF; };
  // Yellow, hue 60 with s = 1 and l = 0.5, has m1 = 0 and m2 = 1: red looks up 180 and green 60,
  // both giving 255, while blue looks up -60, wrapped to 300, and gives 0.
  return channel(h + 120.0f) | channel(h) << 8 | channel(h - 120.0f) << 16;
}

HueSpectrum SpectrumFrom(HueColour baseColour) {
  HslColour base = ColorRefToHsl(baseColour);
  base.h = std::min(base.h, 360.0f);
  base.s = std::min(base.s, 1.0f);
  base.l = std::min(base.l, 1.0f);
  HueSpectrum out{};
  for (int i = 0; i < 360; ++i) {
    // A red base has hue 360, so entry 0 wraps to hue 0. A grey base has saturation 0 and fills
    // the whole spectrum with one grey.
    float hue = float(i) + std::max(base.h, 0.0f);
    while (hue >= 360.0f) hue -= 360.0f;
    while (hue < 0.0f) hue += 360.0f;
    out[size_t(i)] = int32_t(HslToColorRef(hue, std::max(base.s, 0.0f), std::max(base.l, 0.0f)));
  }
  return out;
}

int FindNearestHue(const HueSpectrum& spectrum, HueColour colour) {
  int best = 0;
  double bestDistance = 0;
  for (int i = 0; i < 360; ++i) {
    const auto entry = HueColour(spectrum[size_t(i)]);
    double d = 0;
    for (int shift : {0, 8, 16}) {
      const double delta = double(int((entry >> shift) & 0xFF) - int((colour >> shift) & 0xFF));
      d += delta * delta;
    }
    if (i == 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// The 64-bit product keeps a large x from overflowing, and the cap holds columns past the width to
// the last entry. At width 180, column 1 gives 360 / 180 = 2.
int StripColumnHue(int x, int width) { return width <= 0 ? 0 : std::min(int(int64_t(x) * 360 / width), 359); }

CGradient::CGradient(QWidget* parent) : QLabel(parent) {}

void CGradient::GetSpectrum(int32_t out[360]) const {
  const HueSpectrum s = Spectrum();
  std::copy(s.begin(), s.end(), out);
}

void CGradient::paintEvent(QPaintEvent*) {
  const QRect r = rect();
  if (r.isEmpty()) return;
  const HueSpectrum spectrum = Spectrum();
  QPainter painter(this);
  for (int x = 0; x < r.width(); ++x) {
    painter.setPen(ToQColour(HueColour(spectrum[size_t(StripColumnHue(x, r.width()))])));
    painter.drawLine(x, r.top(), x, r.bottom());
  }
}

int FindNearestHue(const CGradient& owner, HueColour colour) { return FindNearestHue(owner.Spectrum(), colour); }

CExtraColorButton::CExtraColorButton(QWidget* parent) : QPushButton(parent) {}

void CExtraColorButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton frame;
  initStyleOption(&frame);
  frame.text.clear();
  if (isDown()) frame.state |= QStyle::State_Sunken;
  // This field is separate from Qt's isChecked(), so initStyleOption does not know of it and the
  // state is set by hand.
  if (checked) frame.state |= QStyle::State_On;
  painter.drawControl(QStyle::CE_PushButtonBevel, frame);
  const QColor fill = checked ? palette().color(QPalette::Button) : ToQColour(colour);
  painter.fillRect(rect().adjusted(3, 3, -3, -3), fill);
}
