#pragma once
// The hue strip of the dye and colour dialogs and their flat colour swatch button.
// The HSL arithmetic (single-precision floats, as the dialogs' slider positions were
// found with) is plain code; the two widgets only paint it.
#include <QLabel>
#include <QPushButton>

#include <array>
#include <cstdint>

// A colour 0x00BBGGRR.
using HueColour = uint32_t;

// Hue in degrees, saturation and lightness in 0..1.
struct HslColour {
  float h = 0;
  float s = 0;
  float l = 0;
};

HslColour ColorRefToHsl(HueColour colour);
HueColour HslToColorRef(float h, float s, float l);
// One channel of an HSL colour, 0..255, from the two lightness bounds.
int HslChannel(float m1, float m2, float hue);

using HueSpectrum = std::array<int32_t, 360>;
// The 360 colours of the strip starting at the hue of `baseColour`.
HueSpectrum SpectrumFrom(HueColour baseColour);
// The index of the spectrum entry nearest `colour` in RGB distance, the lowest on ties.
int FindNearestHue(const HueSpectrum& spectrum, HueColour colour);
// The spectrum entry a pixel column of a strip `width` pixels wide paints.
int StripColumnHue(int x, int width);

// The strip: one column per pixel, each in the spectrum entry of its column, so a strip
// narrower than 360 pixels skips hues and a wider one repeats them.
class CGradient : public QLabel {
 public:
  explicit CGradient(QWidget* parent = nullptr);

  // The dialogs keep pure red, so the strip runs through every saturated hue from red.
  HueColour baseColour = 0x0000FF;

  void GetSpectrum(int32_t out[360]) const;
  HueSpectrum Spectrum() const { return SpectrumFrom(baseColour); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

int FindNearestHue(const CGradient& owner, HueColour colour);

// A push button showing a flat colour inside its frame; checked shows the button face.
class CExtraColorButton : public QPushButton {
 public:
  explicit CExtraColorButton(QWidget* parent = nullptr);

  // Owners set the colour and repaint.
  HueColour colour = 0xC0C0C0;
  bool checked = false;

  void SetColour(HueColour c) {
    colour = c;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
};
