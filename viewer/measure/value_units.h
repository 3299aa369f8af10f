// Units appended to value texts, as the "DrawSize_Unit" and "DrawSize_Space" settings
// ask: the current length unit when calibrated, else the pixel unit.
#pragma once

#include <QString>

namespace kestrix {

struct MeasurementState;

void AppendLengthUnit(QString& text, bool calibrated, const MeasurementState& state);
// The length unit and the square marker.
void AppendAreaUnit(QString& text, bool calibrated, const MeasurementState& state);
// The symbol of the angle unit, without a space.
void AppendAngleUnit(QString& text, const MeasurementState& state);

}  // namespace kestrix
