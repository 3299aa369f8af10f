#pragma once
// Latitude and longitude texts: a decimal number, optionally with a hemisphere letter,
// or degrees, minutes and seconds ("10.30.00", "45º30'00\"", "45º30.00'") with the
// letter before or after. Parsed in the C locale whatever the user's locale says.

#include <string_view>

namespace kestrix {

enum class Axis { Latitude, Longitude };

// True when the text was understood; `value` then holds degrees (south and west
// negative). A negative degrees value makes the whole coordinate negative.
bool ParseCoordinate(std::string_view text, double& value, Axis axis);

// N/n, S/s for a latitude, E/e, W/w for a longitude: true, negating a positive value for
// south and west; any other letter: false.
bool ApplyHemisphere(double& value, char letter, Axis axis);

}  // namespace kestrix
