// The count result table's stored column shares ("Workspace" "CountResult%d") from
// arbitrary bytes: never a crash or a division by zero; the shares are finite and at
// least 0.001 (equal shares when the value is not usable), and every width lies
// between the minimum and the widest the table sets.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "count_statistics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  if (size < 3) return 0;
  // The first byte picks the view's column count, the next two the available width.
  constexpr int kCounts[] = {3, 7, 10};
  const int columns = kCounts[data[0] % 3];
  const int available = int(data[1]) | (int(data[2]) << 8);
  std::optional<std::vector<uint8_t>> stored;
  if (!(data[0] & 0x80)) stored = std::vector<uint8_t>(data + 3, data + size);
  const std::vector<double> ratios = ReadColumnRatios(stored, columns);
  if (ratios.size() != size_t(columns)) std::abort();
  const bool usable = stored && stored->size() == size_t(columns) * 8;
  for (const double r : ratios) {
    if (!std::isfinite(r) || r < 0.001) std::abort();
    if (!usable && r != 1.0 / columns) std::abort();
  }
  const std::vector<int> widths = ColumnWidthsFromRatios(ratios, available, 8);
  for (const int w : widths)
    if (w < 8 || w > (1 << 20)) std::abort();
  // What the table stores reads back as it was (shares whose sum is beyond doubles
  // are refused as a whole).
  double sum = 0;
  for (const double r : ratios) sum += r;
  if (std::isfinite(sum) && ReadColumnRatios(ColumnRatioBytes(ratios), columns) != ratios) std::abort();
  return 0;
}
