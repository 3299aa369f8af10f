// Arbitrary UTF-16 texts through the CSV field writer, read back by a small RFC 4180
// reader: every text a user can type must come back unchanged.
#include <QBuffer>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "csv_writer.h"

namespace {

// One field of `csv` (nothing after it): quoted fields undouble their quotes; an
// unquoted field may hold no comma, quote, CR or LF.
bool ReadField(const std::string& csv, std::string& out) {
  out.clear();
  if (csv.empty() || csv[0] != '"') {
    if (csv.find_first_of(",\"\r\n") != std::string::npos) return false;
    out = csv;
    return true;
  }
  size_t i = 1;
  while (i < csv.size()) {
    if (csv[i] == '"') {
      if (i + 1 < csv.size() && csv[i + 1] == '"') {
        out += '"';
        i += 2;
        continue;
      }
      return i + 1 == csv.size();  // the closing quote ends the field
    }
    out += csv[i++];
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!kestrix::WriteCsvFieldW(buffer, true, text)) std::abort();
  std::string field;
  if (!ReadField(buffer.data().toStdString(), field)) std::abort();
  // Unpaired surrogates cannot be written as UTF-8; compare with what UTF-8 keeps.
  if (QString::fromUtf8(field.data(), qsizetype(field.size())) != QString::fromUtf8(text.toUtf8())) std::abort();
  return 0;
}
