/*
 * Turns a measurement list layout into three binary profile values and back, checking stored data
 * before it replaces a layout in use. A load reads the order, visible and width values, fills gaps
 * with defaults, validates the order and only then overwrites the caller's layout. Titles are not
 * stored: ResolveMeasureListTitles sets them afterwards and copies visible flags to the custom
 * column list. Custom columns are stored by their position in that list, so saving and loading
 * need the list in the same order.
 */
#include "column_layout.h"

#include <algorithm>
#include <set>

#include "measure_type_defaults.h"
#include "profile_store.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Indexed by built-in column type, so the order is fixed: type 6 gives ids_angle.
constexpr std::array<const char*, kBuiltInColumnCount> kTitleKeys = {
    "ids_index",  "ids_name",   "ids_sheet2",    "ids_sheet3",     "ids_sheet4",  "ids_sheet5",   "ids_angle",
    "ids_sheet7", "ids_sheet8", "ids_sheet9",    "ids_width",      "ids_height",  "ids_ecce",     "ids_avgang",
    "ids_avglength", "ids_starddev", "ids_radius", "ids_hollowness", "ids_pdegree", "ids_fratio", "ids_perimeter",
    "ids_ttllength", "ids_segts", "ids_edges",  "ids_meanintensity", "ids_ncr",   "ids_type",
};

// Entry counts accepted besides 128. A 52-byte value, for instance, holds 13 entries.
constexpr size_t kOlderEntryCounts[] = {13, 20, 24, 25, 26, 27};
constexpr char kOrderValue[] = "MeasureListOrder";
constexpr char kVisibleValue[] = "MeasureListVisible";
constexpr char kWidthValue[] = "MeasureListWidth";
constexpr int kDefaultWidth = 96, kMinWidth = 16, kMaxWidth = 512;

using Entries = std::array<uint32_t, kLayoutSlots>;

// A stored array: 128 entries, or one of the older shorter forms; else nothing.
bool ReadEntries(const std::optional<std::vector<uint8_t>>& value, Entries& out) {
  if (!value) return false;
  const size_t n = value->size() / 4;
  if (value->size() % 4 != 0 ||
      (n != kLayoutSlots && std::ranges::find(kOlderEntryCounts, n) == std::end(kOlderEntryCounts)))
    return false;
  // Entries past n keep what the caller put in `out`, so a 13-entry value overrides slots 0..12
  // and leaves the defaults from 13 on.
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = value->data() + 4 * i;
    // The low byte comes first: 01 00 00 80 gives 0x80000001.
    out[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  return true;
}

std::vector<uint8_t> EntryBytes(const Entries& entries) {
  std::vector<uint8_t> out;
  out.reserve(4 * kLayoutSlots);
  for (const uint32_t v : entries) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }
  return out;
}

}  // namespace

int MeasureListLayout::ColumnCount() const {
  // Slot 0 holds the index column, whose id is zero too, so the count starts at 1.
  int n = 1;
  while (n < int(kLayoutSlots) && !ids[size_t(n)].IsZero()) ++n;
  return n;
}

const char* BuiltInColumnTitleKey(int type) {
  return type >= 0 && type < kBuiltInColumnCount ? kTitleKeys[size_t(type)] : "";
}

void ResetMeasureListLayout(MeasureListLayout& layout, int dpi) {
  layout = MeasureListLayout{};
  for (int i = 0; i < kBuiltInColumnCount; ++i) {
    layout.ids[size_t(i)] = ColumnKey::BuiltIn(i);
    layout.widths[size_t(i)] = uint32_t(MulDiv(kDefaultWidth, dpi, 96));
    // Types 7 and 8 are visible here, while the default for a missing stored visible value hides
    // slots 7 and 8.
    layout.visible[size_t(i)] = i <= 12 ? 1 : 0;
  }
}

void AppendShownCustomColumns(MeasureListLayout& layout, const CustomColumnList& columns, int dpi) {
  if (!columns) return;
  size_t slot = size_t(layout.ColumnCount());
  for (const CustomColumnType& c : *columns) {
    if (!c.shown || slot >= kLayoutSlots) continue;
    layout.ids[slot] = ColumnKey::Custom(c.guid);
    layout.visible[slot] = 1;
    layout.widths[slot] = uint32_t(MulDiv(kDefaultWidth, dpi, 96));
    ++slot;
  }
}

bool ApplyMeasureListLayout(MeasureListLayout& layout, std::span<const uint32_t, kLayoutSlots> order,
                            std::span<const uint32_t, kLayoutSlots> widths,
                            std::span<const uint32_t, kLayoutSlots> visible, const CustomColumnList& columns,
                            int dpi) {
  if (order[0] != 0 || order[1] != 1) return false;
  const size_t custom_count = columns ? columns->size() : 0;
  std::set<uint32_t> seen;
  std::set<size_t> customs_placed;
  bool ended = false;
  for (size_t i = 1; i < kLayoutSlots; ++i) {
    const uint32_t id = order[i];
    // The first zero ends the columns. A later nonzero entry would leave a gap, and ColumnCount
    // would stop short of it.
    if (id == 0) {
      ended = true;
      continue;
    }
    if (ended || !seen.insert(id).second) return false;
    if (id & kCustomColumnBit) {
      // The low 31 bits are a position in `columns`: 0x80000001 is the second one. The high bit
      // keeps position 0 from reading as an empty slot.
      const size_t position = id & ~kCustomColumnBit;
      if (position >= custom_count) return false;
      customs_placed.insert(position);
    } else if (id >= uint32_t(kBuiltInColumnCount)) {
      return false;
    }
  }
  // Positions are distinct and in range here, so equal counts mean each custom column has a slot.
  // A list that has gained a column since the save therefore refuses the stored order.
  if (customs_placed.size() != custom_count) return false;

  MeasureListLayout filled;
  const uint32_t low = uint32_t(MulDiv(kMinWidth, dpi, 96)), high = uint32_t(MulDiv(kMaxWidth, dpi, 96));
  for (size_t i = 0; i < kLayoutSlots && (i == 0 || order[i] != 0); ++i) {
    const uint32_t id = order[i];
    filled.visible[i] = visible[i];
    // A zero width means not set. At 144 dpi the limits are 24 and 768 and the default is 144,
    // while the stored width itself is not rescaled.
    filled.widths[i] = widths[i] == 0 ? uint32_t(MulDiv(kDefaultWidth, dpi, 96)) : std::clamp(widths[i], low, high);
    filled.ids[i] = (id & kCustomColumnBit) ? ColumnKey::Custom((*columns)[id & ~kCustomColumnBit].guid)
                                             : ColumnKey::BuiltIn(int32_t(id));
  }
  // The new layout has empty titles, so ResolveMeasureListTitles must run after a successful call.
  layout = std::move(filled);
  return true;
}

bool ApplyStoredMeasureListLayout(MeasureListLayout& layout, const std::optional<std::vector<uint8_t>>& order,
                                  const std::optional<std::vector<uint8_t>>& visible,
                                  const std::optional<std::vector<uint8_t>>& widths, const CustomColumnList& columns,
                                  int dpi) {
  Entries o{}, v{}, w{};
  ReadEntries(order, o);
  // Zero entries in slots 1..26 take their own number. An absent order becomes 0..26, and a
  // 13-entry one gains types 13..26. If such a number is already used elsewhere, the duplicate
  // check refuses the order.
  for (uint32_t i = 1; i < uint32_t(kBuiltInColumnCount); ++i) {
    if (o[i] == 0) o[i] = i;
  }
  for (size_t i = 0; i < kLayoutSlots; ++i) v[i] = i <= 6 || (i >= 9 && i <= 12) ? 1 : 0;
  ReadEntries(visible, v);
  ReadEntries(widths, w);
  MeasureListLayout copy = layout;
  if (!ApplyMeasureListLayout(copy, o, w, v, columns, dpi)) return false;
  layout = std::move(copy);
  return true;
}

bool LoadMeasureListLayout(const ProfileStore& store, MeasureListLayout& layout, const CustomColumnList& columns,
                           int dpi) {
  return ApplyStoredMeasureListLayout(layout, store.GetProfileBinary(kMeasureSection, kOrderValue),
                                      store.GetProfileBinary(kMeasureSection, kVisibleValue),
                                      store.GetProfileBinary(kMeasureSection, kWidthValue), columns, dpi);
}

void ResolveMeasureListTitles(MeasureListLayout& layout, CustomColumnList& columns) {
  for (size_t i = 0; i < kLayoutSlots; ++i) {
    const ColumnKey& id = layout.ids[i];
    if (!id.IsCustom()) {
      // Slot 0 and an empty slot both have id zero; only slot 0 gets the index title.
      layout.titles[i] = i == 0 || !id.IsZero() ? xlate_qstring(BuiltInColumnTitleKey(id.builtin)) : QString();
      continue;
    }
    layout.titles[i].clear();
    if (!columns) continue;
    for (CustomColumnType& c : *columns) {
      if (c.guid != id.custom) continue;
      layout.titles[i] = c.name;
      c.shown = layout.visible[i] != 0;
      break;
    }
  }
}

bool SaveMeasureListLayout(ProfileStore& store, const MeasureListLayout& layout, const CustomColumnList& columns) {
  Entries order{};
  for (size_t i = 1; i < kLayoutSlots; ++i) {
    const ColumnKey& id = layout.ids[i];
    if (!id.IsCustom()) {
      order[i] = uint32_t(id.builtin);
      continue;
    }
    if (!columns) continue;
    const auto it = std::ranges::find_if(*columns, [&id](const CustomColumnType& c) { return c.guid == id.custom; });
    if (it != columns->end()) order[i] = kCustomColumnBit | uint32_t(it - columns->begin());
  }
  bool ok = store.WriteProfileBinary(kMeasureSection, kOrderValue, EntryBytes(order));
  // The write comes before `&& ok`, so a failed value does not stop the later ones from being
  // written.
  ok = store.WriteProfileBinary(kMeasureSection, kVisibleValue, EntryBytes(layout.visible)) && ok;
  ok = store.WriteProfileBinary(kMeasureSection, kWidthValue, EntryBytes(layout.widths)) && ok;
  return ok;
}

}  // namespace kestrix
