// Writes the per-user calibration files the grids X11 test starts the program with:
// a magnification table of one current entry and a units file whose current unit is
// given, through the program's own writers.
//   x11_grids_fixture <magn path> <unit path> <name> <pixels per metre> <unit index>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "magnification_table.h"
#include "units_table.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <magn path> <unit path> <name> <pixels per metre> <unit index>\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const double resolution = std::strtod(argv[4], &end);
  const long unit = std::strtol(argv[5], nullptr, 10);
  if (*end != '\0' || !(resolution > 0) || unit < 0 || unit >= long(kestrix::kUnitCount)) {
    std::fprintf(stderr, "bad resolution or unit index\n");
    return 2;
  }
  kestrix::UnitSettings units;
  kestrix::FillBuiltInUnitTexts(units);
  units.CurrentUnit = int32_t(unit);
  kestrix::MagnificationTable table;
  const std::u16string name(argv[3], argv[3] + std::char_traits<char>::length(argv[3]));
  table.Set(0, name, resolution, units.table[size_t(unit)].abbreviation.toStdU16String());
  if (!kestrix::WriteMagnificationFile(table, 0, argv[1]) ||
      !kestrix::SaveUnitsFile(units, QString::fromLocal8Bit(argv[2]), nullptr)) {
    std::fprintf(stderr, "could not write the fixture files\n");
    return 1;
  }
  return 0;
}
