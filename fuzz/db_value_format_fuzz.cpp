// Cells as display text over arbitrary field values, as another client may have
// stored them: every kind formats without fault, a boolean shows one of its texts or
// nothing, and a file cell's name is reduced to a plain name before it names a file.
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "db_files.h"
#include "db_fuzz_input.h"
#include "db_records.h"

namespace {

constexpr int16_t kKinds[] = {kDbKindSmallInt, kDbKindInt32, kDbKindInt64, kDbKindText,  kDbKindFloat, kDbKindFixed,
                              kDbKindDate,     kDbKindDateTime, kDbKindBool, kDbKindFile, kDbKindBinary, 0};

DbField MakeField(uint8_t type, const uint8_t*& data, size_t& size) {
  switch (type % 7) {
    case 0: return std::monostate{};
    case 1: return Take<uint8_t>(data, size) % 2 == 1;
    case 2: return Take<int16_t>(data, size);
    case 3: return Take<int32_t>(data, size);
    case 4: return Take<double>(data, size);
    case 5: {
      const int64_t ms = Take<int64_t>(data, size) % (int64_t(400000) * 365 * 86400000);
      return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    default: return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int16_t kind = kKinds[data[0] % std::size(kKinds)];
  DbDisplayFormat format;
  format.decimals = int(int8_t(data[1]));
  format.date_format = int(int8_t(data[1] >> 1));
  const uint8_t type = data[2];
  data += 3;
  size -= 3;
  const DbField field = MakeField(type, data, size);
  const QString text = FormatDbValue(field, kind, format);
  if (kind == kDbKindBool && !text.isEmpty() && text != format.true_text && text != format.false_text) abort();
  if ((kind == kDbKindBinary || kind == 0) && !text.isEmpty()) abort();
  if (const std::optional<DbFileCell> cell = ParseDbFileCell(text)) {
    const QString name = SafeStoredFileName(cell->name);
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") || name.contains(u'/') ||
        name.contains(u'\\') || name.contains(QChar(u'\0')))
      abort();
  }
  return 0;
}
