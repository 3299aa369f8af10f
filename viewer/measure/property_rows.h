// Texts of the property rows that every shape shares.
#pragma once

#include <QString>

namespace kestrix {

// "..." for an empty text, the text itself up to 4 characters, else its first
// character (a surrogate pair whole) and "...". `trim` removes outer white space.
QString AbbreviateText(const QString& text, bool trim);

}  // namespace kestrix
