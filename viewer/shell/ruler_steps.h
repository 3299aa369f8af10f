// Tidy step values for rulers and scale bars: a ruler's labelled step in units and the
// tick spacing for a zoom. Both depend on the screen's vertical DPI.
#pragma once

namespace kestrix {

struct RulerStep {
  int exponent = 0;  // decimal exponent: the step in units is value x 10^exponent
  double value = 1;  // 1, 2 or 5, times a power of ten when factor > 1
};

// The step that keeps about 180 logical pixels between labels. `ratio` is the unit's
// ratio from the units table, `resolution` the calibration, a / b the zoom and
// `factor` a widening factor (1 for a plain ruler). `dpi_y` is the vertical DPI.
RulerStep CalcRulerStep(int dpi_y, double ratio, double resolution, int a, int b, double factor);
// Same with the cached screen DPI.
RulerStep CalcRulerStep(double ratio, double resolution, int a, int b, double factor);

// Pixels between ticks for zoom a / b: 500 for the smallest pictures down to 1.
int CalcTickStep(int dpi_y, int a, int b);
int CalcTickStep(int a, int b);

}  // namespace kestrix
