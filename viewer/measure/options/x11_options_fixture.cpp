// Writes the per-user calculation file the measurement options X11 test starts the
// program with: two calculations that fill built-in sheet columns of rectangles and
// circles, through the program's own writer.
//   x11_options_fixture <jlu path>
#include <cstdio>

#include <QString>

#include "custom_sheet_lists.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <jlu path>\n", argv[0]);
    return 2;
  }
  kestrix::CustomCalculation area;
  area.guid = "{6B1D9C1E-52A7-4C57-9E0B-3C1A2D4E5F60}";
  area.code = "return 1";
  area.column = 3;
  area.objectType = 6;
  kestrix::CustomCalculation perimeter = area;
  perimeter.guid = "{6B1D9C1E-52A7-4C57-9E0B-3C1A2D4E5F61}";
  perimeter.column = 4;
  perimeter.objectType = 13;
  const kestrix::CustomCalculationList list = std::vector<kestrix::CustomCalculation>{area, perimeter};
  if (!kestrix::SaveLuaScriptFile(list, QString::fromLocal8Bit(argv[1]), nullptr)) {
    std::fprintf(stderr, "could not write the calculations\n");
    return 1;
  }
  return 0;
}
