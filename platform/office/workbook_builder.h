// Test side: small workbook templates built from their parts, so tests and fuzz seeds
// state exactly the worksheet, string and drawing XML a fill meets.
#pragma once

#include <string>
#include <vector>

#include "office/package_builder.h"

namespace office::testing {

struct WorkbookTemplate {
  // Per worksheet the XML inside <worksheet> after its <dimension>: <sheetData> and what
  // follows it. Sheets are named "S1", "S2", ...
  std::vector<std::string> sheets;
  std::string strings;  // the <si> items of the shared strings part; no part when empty
  int activeTab = 0;    // the tab the workbook opens on
  // The anchors of the first worksheet's drawing (prefixes xdr, a, r); no drawing when
  // empty. Its relationships "rId1" and "rId2" name media/image1.png and image2.png.
  std::string drawing;
  PartList extra;  // more parts, also ones that replace the above by name
};

// Cell formats of the styles part: 0 plain, 1 bold, 2 bold with two decimals, 3 a fill.
PartList XlsxParts(const WorkbookTemplate& book);

// The namespace declarations of a worksheet's root here.
extern const char kSheetNamespaces[];

}  // namespace office::testing
