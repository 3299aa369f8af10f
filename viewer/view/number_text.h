#pragma once
// Numbers typed into the view's dialogs: the whole trimmed text must be the number,
// read in the C locale (a leading '+' allowed, as the C readers take it).

#include <QString>

namespace kestrix {

// Null when read; "ids_inputv" when the text is not a number alone, "ids_outofrange"
// when the number cannot be held.
const char* ReadWholeNumber(const QString& text, double& value);
const char* ReadWholeNumber(const QString& text, long long& value);

}  // namespace kestrix
