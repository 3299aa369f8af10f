// The find-text, date and date-time filter parsers over arbitrary typed text: the
// condition carries every typed value as a bound parameter (one marker per value), a
// refusal is one of the three warnings, and parsed dates are canonical digits.
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "db_filter.h"

namespace {

constexpr int16_t kKinds[] = {kDbKindSmallInt, kDbKindInt32, kDbKindInt64, kDbKindText,
                              kDbKindFloat,    kDbKindFixed, kDbKindDate,  kDbKindDateTime};

std::vector<DbColumn> Columns() {
  std::vector<DbColumn> columns;
  AddFixedDbColumns(columns, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Images"));
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    DbColumn c;
    c.kind = kKinds[i];
    c.name = QStringLiteral("C%1").arg(i);
    columns.push_back(c);
  }
  return columns;
}

void CheckCanonical(const QStringList& values) {
  static const QRegularExpression canonical(QStringLiteral("^[0-9]{4,}-[0-9]{2,}-[0-9]{2,}( [0-9]{2,}:[0-9]{2,}:[0-9]{2,})?$"));
  if (values.size() > 2) abort();
  for (const QString& v : values)
    if (!canonical.match(v).hasMatch()) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::vector<DbColumn> columns = Columns();
  const uint8_t control = data[0];
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const int16_t kind = kKinds[control % std::size(kKinds)];
  const int date_format = (control >> 3) % 9;
  CheckCanonical(ParseDateFilter(text, date_format));
  CheckCanonical(ParseDateTimeFilterTexts(text, kind, date_format));

  DbFilterInput in;
  in.dialect = DbDialect((control >> 4) % 7);
  in.date_format = date_format;
  in.time = {QStringLiteral("2020-01-01 00:00:00"), QStringLiteral("2030-01-01 00:00:00")};
  in.find = MakeDbFind(columns[3 + control % std::size(kKinds)].name, text, kind, (control & 0x80) != 0);
  const auto result = BuildRecordFilter(in, columns);
  if (const auto* refusal = std::get_if<DbFilterRefusal>(&result)) {
    if (refusal->id != QStringLiteral("ids_inputv") && refusal->id != QStringLiteral("ids_integerinvalid") &&
        refusal->id != QStringLiteral("ids_intminmax"))
      abort();
    return 0;
  }
  const DbBoundSql& sql = std::get<DbBoundSql>(result);
  // Statement text is the program's own: no typed character reaches it, so its
  // markers are exactly the bound values.
  const std::string_view view = sql.sql.View();
  if (size_t(std::count(view.begin(), view.end(), '?')) != sql.values.size()) abort();
  return 0;
}
