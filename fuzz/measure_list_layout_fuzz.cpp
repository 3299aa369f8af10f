// The measurement list's stored layout from three arbitrary binary values: never a
// crash; a layout it takes has the index and name columns first, no column twice, no
// gap, every custom column, widths within their limits, and saves and reads back the
// same.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include "column_layout.h"
#include "profile_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  if (size < 3) return 0;
  // The first three bytes give the lengths (in 4-byte entries) of the three values.
  size_t at = 3;
  std::optional<std::vector<uint8_t>> values[3];
  for (int i = 0; i < 3; ++i) {
    const size_t length = std::min<size_t>(size_t(data[i]) * 4 + (data[i] & 1), size - at);
    if (data[i] != 0xFF) values[i] = std::vector<uint8_t>(data + at, data + at + length);
    at += length;
  }
  CustomColumnList columns = std::vector<CustomColumnType>{{"c0", QStringLiteral("A"), false},
                                                           {"c1", QStringLiteral("B"), false}};
  if (data[0] & 2) columns.reset();
  MeasureListLayout layout;
  ResetMeasureListLayout(layout, 96);
  if (!ApplyStoredMeasureListLayout(layout, values[0], values[1], values[2], columns, 96)) return 0;
  const int n = layout.ColumnCount();
  if (!(layout.ids[0] == ColumnKey::BuiltIn(0)) || !(layout.ids[1] == ColumnKey::BuiltIn(1))) std::abort();
  std::set<ColumnKey> seen;
  for (int i = 0; i < n; ++i) {
    if (!seen.insert(layout.ids[size_t(i)]).second || layout.widths[size_t(i)] < 16 || layout.widths[size_t(i)] > 512)
      std::abort();
  }
  for (size_t i = size_t(n); i < kLayoutSlots; ++i) {
    if (!layout.ids[i].IsZero()) std::abort();
  }
  if (columns && (!seen.contains(ColumnKey::Custom("c0")) || !seen.contains(ColumnKey::Custom("c1")))) std::abort();
  MemoryProfileStore store;
  if (!SaveMeasureListLayout(store, layout, columns)) std::abort();
  MeasureListLayout again;
  ResetMeasureListLayout(again, 96);
  if (!LoadMeasureListLayout(store, again, columns, 96)) std::abort();
  for (int i = 0; i < n; ++i) {
    if (!(again.ids[size_t(i)] == layout.ids[size_t(i)]) || again.widths[size_t(i)] != layout.widths[size_t(i)])
      std::abort();
  }
  return 0;
}
