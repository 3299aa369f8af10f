// The measure table reader on arbitrary bytes behind the table's GUID: never a crash,
// a refused table leaves the contents it was given as they were, and an accepted one
// is written and read again to the same lists and layout.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "measure_table_file.h"

using namespace kestrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(kMeasureTableFile.guid.data()), kMeasureTableFile.guid.size());
  bytes.append(reinterpret_cast<const char*>(data), size);
  const auto span_of = [](const std::string& s) { return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };

  MeasureTableContents sentinel;
  sentinel.columns = std::vector<CustomColumnType>{{"sentinel", QStringLiteral("Sentinel"), true}};
  MeasureTableContents first = sentinel;
  if (!ReadMeasureTable(span_of(bytes), 96, &first).ok) {
    if (!(first == sentinel)) std::abort();
    return 0;
  }
  const std::string again = MeasureTableBytes(first.user_types, first.columns, first.rows, first.calculations,
                                              first.column_presets, first.layout);
  MeasureTableContents second;
  if (!ReadMeasureTable(span_of(again), 96, &second).ok || !(second == first)) std::abort();
  return 0;
}
