/*
 * Answers from one table what a measurement type is called and where it stands in the list offered
 * to users. The table is indexed directly by type number, and the offered list is derived from its
 * place column at compile time. Static assertions stop the build when a row is out of order or a
 * place stays empty.
 */
#include "measure_types.h"

#include <algorithm>
#include <array>

#include "xlate_qt.h"

namespace kestrix {

namespace {

struct TypeRow {
  int32_t type;
  const char* key;     // null: no display name
  const char* detail;  // shown in brackets after the key's text, or null
  int place;           // 1..38 in the offered list, 0 when not offered
};

// A row's position must equal its type number, because GetMeasureTypeName indexes without
// searching. A new type needs a row at the end and a larger kMeasureTypeCount.
constexpr std::array<TypeRow, kMeasureTypeCount> kTypes = {{
    {0, nullptr, nullptr, 0},
    {1, nullptr, nullptr, 0},
    {2, "ids_point", nullptr, 1},
    {3, "ids_angle3p", nullptr, 2},
    {4, "ids_angle4p", nullptr, 3},
    {5, "ids_line", nullptr, 4},
    {6, "ids_rect2p", nullptr, 11},
    {7, "ids_ellipse2p", nullptr, 13},
    {8, "ids_polygon", "ids_multicon", 16},
    {9, nullptr, nullptr, 0},  // text
    {10, "ids_line2", nullptr, 19},
    {11, "ids_vertical4p", nullptr, 21},
    {12, "ids_arc", nullptr, 23},
    {13, "ids_circle1", nullptr, 24},
    {14, "ids_circle2", nullptr, 25},
    {15, "ids_circle3", nullptr, 26},
    {16, "ids_annulus2", nullptr, 27},
    {17, "ids_annulus3", nullptr, 28},
    {18, "ids_vertical3p", nullptr, 22},
    {19, "ids_vline", nullptr, 5},
    {20, "ids_hline", nullptr, 6},
    {21, "ids_twocircle3p", nullptr, 29},
    {22, "ids_twocircle2p", nullptr, 30},
    {23, "ids_line4", nullptr, 20},
    {24, "ids_curve", "ids_randomcon", 31},
    {25, "ids_curve", "ids_multicon", 32},
    {26, nullptr, nullptr, 0},  // arrow
    {27, "ids_line3p", nullptr, 7},
    {28, "ids_vline3p", nullptr, 8},
    {29, "ids_hline3p", nullptr, 9},
    {30, "ids_linemulti", nullptr, 10},
    {31, "ids_ellipse5p", nullptr, 15},
    {32, "ids_ellipse3p", nullptr, 14},
    {33, "ids_rect3p", nullptr, 12},
    {34, "ids_polygon", "ids_randomcon", 17},
    {35, "ids_pdegree", nullptr, 33},
    {36, "ids_chollowness", nullptr, 34},
    {37, "ids_phollowness", nullptr, 35},
    {38, "ids_fratio", nullptr, 36},
    {39, nullptr, nullptr, 0},
    {40, "ids_line3", nullptr, 18},
    {41, nullptr, nullptr, 0},
    {42, "ids_ncr", "ids_multicon", 37},
    {43, "ids_ncr", "ids_randomcon", 38},
    {44, nullptr, nullptr, 0},  // a user measurement type
    {45, nullptr, nullptr, 0},  // scale bar
}};

// Also catches a missing row: the array would be filled up with zeroed rows, whose type 0 does not
// match their index.
constexpr bool RowsInNumberOrder() {
  for (size_t i = 0; i < kTypes.size(); ++i) {
    if (kTypes[i].type != int32_t(i)) return false;
  }
  return true;
}
static_assert(RowsInNumberOrder());

// Places count from 1 and indexes from 0, so type 5 with place 4 lands in offered[3]. A place
// above 38 would index past the array, which does not compile in a constant expression.
constexpr std::array<int32_t, kOfferedTypeCount> OfferedInPlaceOrder() {
  std::array<int32_t, kOfferedTypeCount> offered{};
  for (const TypeRow& row : kTypes) {
    if (row.place > 0) offered[size_t(row.place - 1)] = row.type;
  }
  return offered;
}
constexpr std::array<int32_t, kOfferedTypeCount> kOffered = OfferedInPlaceOrder();
// Zero can only mean an unfilled slot, since type 0 itself is not offered.
static_assert(std::count(kOffered.begin(), kOffered.end(), 0) == 0, "every place is taken once");

}  // namespace

QString GetMeasureTypeName(int type) {
  if (type < 0 || type >= kMeasureTypeCount) return {};
  const TypeRow& row = kTypes[size_t(type)];
  if (row.key == nullptr) return {};
  if (row.detail == nullptr) return xlate_qstring(row.key);
  // The two-argument arg replaces both markers in one pass, so a percent marker inside a
  // translated text is not substituted again.
  return QStringLiteral("%1 (%2)").arg(xlate_qstring(row.key), xlate_qstring(row.detail));
}

// The span refers to a constant with static storage, so callers may keep it.
std::span<const int32_t> OfferedMeasureTypes() { return kOffered; }

}  // namespace kestrix
