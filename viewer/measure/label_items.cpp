/*
 * Decides which values a label may show for an object's kind, from a constant table indexed by
 * that kind. An item's number is also its bit position in labelMix, so a table row can be turned
 * into a mask, and the multi-item count walks the same bits. A new item number above 23 would also
 * need the loop limit of that count raised.
 */
#include "label_items.h"

#include <algorithm>
#include <array>

namespace kestrix {

namespace {

// The array has room for the longest row, six items; count tells how many are real, since the
// unused entries are 0.
struct KindItems {
  std::array<uint8_t, 6> items;
  uint8_t count;
};

// The row's length is taken from the number of arguments, and more than six do not compile.
template <typename... T>
constexpr KindItems Items(T... items) {
  return {{uint8_t(items)...}, uint8_t(sizeof...(items))};
}

// Indexed by object kind 0..30; kinds 4, 7, 15 and 24 show nothing.
constexpr std::array<KindItems, 31> kItemsByKind = {{
    Items(11, 1),                  // 0 point
    Items(11, 8),                  // 1 angle
    Items(11, 2),                  // 2 line
    Items(11, 9, 3, 10, 19),       // 3 rectangle
    Items(),                       // 4
    Items(11, 9, 3, 5, 12, 19),    // 5 ellipse
    Items(11, 9, 3, 19),           // 6 polygon
    Items(),                       // 7 text
    Items(11, 4),                  // 8
    Items(11, 2),                  // 9
    Items(11, 9, 3, 7, 6, 19),     // 10 circle
    Items(11, 2, 7, 6, 8),         // 11 arc
    Items(11, 9, 3, 7, 6, 19),     // 12 annulus
    Items(11, 4, 19),              // 13 two circles
    Items(11, 4),                  // 14
    Items(),                       // 15 scale bar
    Items(11, 2),                  // 16 freehand curve
    Items(11, 14, 13, 15),         // 17 multi-point curve
    Items(11),                     // 18 arrow
    Items(11, 14, 13, 15),         // 19 multi-segment line
    Items(11, 16),                 // 20
    Items(11, 17),                 // 21 circle hollowness
    Items(11, 17),                 // 22 polygon hollowness
    Items(11, 18),                 // 23
    Items(),                       // 24
    Items(11, 21, 22, 20),         // 25
    Items(11, 9, 3, 19),           // 26 freehand polygon
    Items(11, 4),                  // 27
    Items(11, 2, 21, 22, 20),      // 28
    Items(11, 23),                 // 29 NCR
    Items(11, 23),                 // 30 NCR freehand
}};

}  // namespace

// A kind outside the table gives the same empty span as a kind with an empty row. Otherwise the
// span points into the constant table and stays valid.
std::span<const uint8_t> GetLabelItemsForKind(int kind) {
  if (kind < 0 || size_t(kind) >= kItemsByKind.size()) return {};
  const KindItems& k = kItemsByKind[size_t(kind)];
  return {k.items.data(), k.count};
}

// Kind 0 lists items 11 and 1, so its mask is 0x800 | 0x2 = 0x802. An unknown kind has no items
// and clears every bit.
uint64_t MaskLabelFlags(uint64_t labelMix, int kind) {
  if (labelMix == 0) return 0;
  uint64_t allowed = 0;
  for (const uint8_t item : GetLabelItemsForKind(kind)) allowed |= uint64_t(1) << item;
  return labelMix & allowed;
}

bool IsMultiItemLabel(uint64_t labelMix, const std::vector<std::string>& keys) {
  int count = 0;
  for (int bit = 1; bit <= 23; ++bit) {
    if (bit == 11 || bit == 13 || bit == 20 || (labelMix & (uint64_t(1) << bit)) == 0) continue;
    if (bit == 10) return true;  // width and height are two lines of their own
    if (++count >= 2) return true;
  }
  // The loop returns at the second value, so count is 0 or 1 here: one value and one key make two.
  return count + keys.size() >= 2;
}

bool StringListContains(std::string_view key, const std::vector<std::string>& list) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// The first equal key decides, whatever later duplicates hold. The answer 0 does not tell a
// disabled entry from an absent one.
int FindNamedValue(std::string_view key, const std::vector<LabelItem>& list) {
  for (const LabelItem& item : list) {
    if (item.guid == key) return item.enable ? 1 : 0;
  }
  return 0;
}

}  // namespace kestrix
