/*
 * Scales a fixed on-screen distance, or a zoom, by the screen's DPI and snaps it to a tidy step.
 * The overloads without `dpi_y` call CacheScreenDpi before they read ScreenDpiY.
 */
#include "ruler_steps.h"

#include <cmath>

#include "screen_dpi.h"

namespace kestrix {

RulerStep CalcRulerStep(int dpi_y, double ratio, double resolution, int a, int b, double factor) {
  RulerStep step;
  const double d = MulDiv(180, dpi_y, 96);
  double e = d * ratio / resolution * b / a;
  // A zero or non-finite ratio would never normalise; such a ruler gets the plain step.
  if (!std::isfinite(e) || e <= 0) return step;
  while (e >= 10) {
    e /= 10;
    ++step.exponent;
  }
  while (e < 1) {
    e *= 10;
    --step.exponent;
  }
  // Example: e 4.5 with exponent 1 gives value 2, so 20 units; with factor 4, e becomes 18, then
  // 1.8 with v 10, so value 10 and 100 units.
  double v = 1;
  if (factor > 1) {
    e *= factor;
    while (e > 10) {
      e /= 10;
      v *= 10;
    }
  }
  step.value = v * (e < 2 ? 1 : e < 5 ? 2 : 5);
  return step;
}

RulerStep CalcRulerStep(double ratio, double resolution, int a, int b, double factor) {
  CacheScreenDpi();
  return CalcRulerStep(ScreenDpiY, ratio, resolution, a, b, factor);
}

int CalcTickStep(int dpi_y, int a, int b) {
  struct Band {
    double up_to;
    int step;
  };
  static constexpr Band kBands[] = {{2, 500}, {4, 200}, {10, 100}, {50, 50}, {80, 20},
                                    {200, 10}, {400, 5}, {800, 2}};
  if (b == 0 || dpi_y <= 0) return 1;
  // Zoom percent at 96 DPI: a / b = 1 on a 192 DPI screen gives 50, which the inclusive band limit
  // turns into step 50.
  const double x = double(MulDiv(100, 96, dpi_y)) * a / b;
  for (const Band& band : kBands) {
    if (x <= band.up_to) return band.step;
  }
  return 1;
}

int CalcTickStep(int a, int b) {
  CacheScreenDpi();
  return CalcTickStep(ScreenDpiY, a, b);
}

}  // namespace kestrix
