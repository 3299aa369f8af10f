// UTF-16 text the program stored (files, profile values, database texts) taken unit for
// unit: QString::fromUtf16 and fromStdU16String drop a leading U+FEFF as a byte-order mark
// (and a leading U+FFFE swaps the rest), so a name that begins with one changed on every
// load and save.
#pragma once

#include <QString>

#include <string_view>

inline QString QStringOfUnits(std::u16string_view units) {
  return QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(units.size()));
}
