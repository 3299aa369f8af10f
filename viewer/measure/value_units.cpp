/*
 * Appends unit texts to a value string from the switches and unit numbers in the measurement
 * state; the area text is built on the length text.
 */
#include "value_units.h"

#include "measurement_module.h"
#include "xlate_qt.h"

namespace kestrix {

void AppendLengthUnit(QString& text, bool calibrated, const MeasurementState& state) {
  if (state.defaults.DrawSize_Unit == 0) return;
  if (state.defaults.DrawSize_Space != 0) text += QLatin1Char(' ');
  // Entry 0 is the pixel unit, so an uncalibrated value does not take the calibrated symbol.
  const int unit = calibrated ? state.units.CurrentUnit : 0;
  if (unit < 0 || unit >= kUnitCount) return;
  text += state.units.table[size_t(unit)].Symbol();
}

void AppendAreaUnit(QString& text, bool calibrated, const MeasurementState& state) {
  // Tested here too: AppendLengthUnit would return quietly and the square marker would still
  // follow.
  if (state.defaults.DrawSize_Unit == 0) return;
  AppendLengthUnit(text, calibrated, state);
  text += xlate_qstring("ids_square");
}

void AppendAngleUnit(QString& text, const MeasurementState& state) {
  if (state.defaults.DrawSize_Unit == 0) return;
  static const char* const kSymbols[] = {"ids_anglesym0", "ids_anglesym1", "ids_anglesym2"};
  const int unit = state.units.AngleUnit;
  if (unit < 0 || unit > 2) return;
  text += xlate_qstring(kSymbols[unit]);
}

}  // namespace kestrix
