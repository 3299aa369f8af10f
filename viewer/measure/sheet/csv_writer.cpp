/*
 * Turns cell texts into CSV bytes and writes them to a QIODevice. One quoting rule serves single
 * fields and whole rows, and the bytes are first gathered in a string, so the device gets a
 * complete field or line in one write. Plain ASCII texts are copied straight across, while other
 * texts are converted to UTF-8, and on to CP1252 when asked, before they are quoted. Failed writes
 * come back to the caller as false.
 */
#include "csv_writer.h"

#include <QIODevice>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "win/text.h"

namespace kestrix {

namespace {

// QIODevice::write returns -1 on an error and may take fewer bytes than offered; both count as a
// failure here.
bool Write(QIODevice& file, const char* bytes, qint64 size) { return file.write(bytes, size) == size; }
bool Write(QIODevice& file, std::string_view bytes) { return Write(file, bytes.data(), qint64(bytes.size())); }

bool NeedsQuotes(std::string_view text) { return text.find_first_of(",\"\r\n") != std::string_view::npos; }

// The field's bytes, quoted when they must be, appended to `out`.
void AppendQuoted(std::string& out, std::string_view text) {
  if (!NeedsQuotes(text)) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    // An inner quote is written twice: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A text of ASCII characters only (numbers, most names) goes straight from its UTF-16
// form, the same in UTF-8 and in CP1252; false for any other text.
bool AppendAscii(std::string& out, const QString& text) {
  const auto* chars = reinterpret_cast<const char16_t*>(text.constData());
  const size_t n = size_t(text.size());
  size_t quotes = 0;
  bool special = false;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = chars[i];
    // Nothing has been appended to `out` yet, so the caller can still convert the text the long
    // way.
    if (c >= 0x80) return false;
    quotes += c == u'"' ? 1 : 0;
    special = special || c == u',' || c == u'"' || c == u'\r' || c == u'\n';
  }
  const size_t start = out.size();
  // The size is exact, as the loop below writes through a raw pointer: a",b has 4 characters, 1
  // quote and an outer pair, so 4 + 1 + 2 = 7 bytes.
  out.resize(start + n + quotes + (special ? 2 : 0));
  char* at = out.data() + start;
  if (special) *at++ = '"';
  for (size_t i = 0; i < n; ++i) {
    if (chars[i] == u'"') *at++ = '"';
    *at++ = char(chars[i]);
  }
  if (special) *at = '"';
  return true;
}

void AppendField(std::string& out, bool asUtf8, const QString& text) {
  if (AppendAscii(out, text)) return;
  const QByteArray utf8 = text.toUtf8();
  const std::string_view bytes(utf8.constData(), size_t(utf8.size()));
  if (asUtf8) {
    AppendQuoted(out, bytes);
  } else {
    // CP1252 keeps the ASCII quoting characters where they were.
    AppendQuoted(out, win::Utf8ToCp1252(bytes));
  }
}

bool WriteQuoted(QIODevice& file, std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return Write(file, out);
}

}  // namespace

bool WriteCsvFieldW(QIODevice& file, bool asUtf8, const QString& text) {
  std::string out;
  AppendField(out, asUtf8, text);
  return Write(file, out);
}

bool WriteCsvField(QIODevice& file, std::string_view text) { return WriteQuoted(file, text); }

bool WriteCsvFieldF(QIODevice& file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its argument list, so the writing pass needs its own copy.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return false;
  }
  // One byte more than `n` for the terminating null, which stays out of the field.
  std::vector<char> buffer(size_t(n) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, again);
  va_end(again);
  return WriteQuoted(file, std::string_view(buffer.data(), size_t(n)));
}

bool IsExportedColumn(const MeasureListLayout& table, size_t k, bool skip) {
  if (table.visible[k] == 0) return false;
  const ColumnKey& key = table.ids[k];
  // A zero key is accepted at position 0, but marks an unused slot anywhere else.
  if (key.IsZero() && k != 0) return false;
  return !(skip && !key.IsCustom() && (key.builtin == 0 || key.builtin == 1));
}

bool WriteCsvRows(QIODevice& file, const MeasureListLayout& table, std::span<const ObjectRow> rows, bool asUtf8,
                  bool skip) {
  std::vector<size_t> exported;
  for (size_t k = 0; k < ObjectRow::kCells; ++k) {
    if (IsExportedColumn(table, k, skip)) exported.push_back(k);
  }
  // A line is made whole, then written at once.
  std::string line;
  for (const ObjectRow& row : rows) {
    line.clear();
    for (size_t i = 0; i < exported.size(); ++i) {
      // The comma depends on the position and not on the text, so an empty cell keeps its place in
      // the line.
      if (i > 0) line += ',';
      const QString& cell = row.cells[exported[i]];
      if (!cell.isEmpty()) AppendField(line, asUtf8, cell);
    }
    line += "\r\n";
    // Lines written before the failure stay in the device.
    if (!Write(file, line)) return false;
  }
  return true;
}

}  // namespace kestrix
