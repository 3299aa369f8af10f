// The measurement list's columns: which exist, in which order, how wide and whether
// shown. Built-in columns and the user's custom columns share 128 slots; a custom
// column is named by its GUID text (ColumnKey), never by an address.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "custom_sheet_lists.h"

class ProfileStore;

namespace kestrix {

inline constexpr int kBuiltInColumnCount = 27;  // types 0..26
inline constexpr size_t kLayoutSlots = 128;
inline constexpr uint32_t kCustomColumnBit = 0x80000000u;

// A column id: a built-in column type, or a custom column by its GUID text.
struct ColumnKey {
  int32_t builtin = 0;  // used when `custom` is empty
  std::string custom;

  static ColumnKey BuiltIn(int32_t type) { return {type, {}}; }
  static ColumnKey Custom(std::string guid) { return {0, std::move(guid)}; }
  bool IsCustom() const { return !custom.empty(); }
  // The empty slot (and slot 0's index column) have id 0.
  bool IsZero() const { return custom.empty() && builtin == 0; }
  friend bool operator==(const ColumnKey&, const ColumnKey&) = default;
  friend auto operator<=>(const ColumnKey&, const ColumnKey&) = default;
};

struct MeasureListLayout {
  std::array<uint32_t, kLayoutSlots> widths{};
  std::array<uint32_t, kLayoutSlots> visible{};
  std::array<QString, kLayoutSlots> titles;
  std::array<ColumnKey, kLayoutSlots> ids;
  // Slots 0..n-1 are in use: n is the first slot after slot 0 whose id is zero.
  int ColumnCount() const;
  friend bool operator==(const MeasureListLayout&, const MeasureListLayout&) = default;
};

const char* BuiltInColumnTitleKey(int type);

// The factory layout at `dpi`: types 0..26, 96 px at 96 dpi, 0-12 shown.
void ResetMeasureListLayout(MeasureListLayout& layout, int dpi);
// Start-up: every custom column whose `shown` flag is set goes into the next free
// slots, shown and 96 px wide at 96 dpi.
void AppendShownCustomColumns(MeasureListLayout& layout, const CustomColumnList& columns, int dpi);

// Checks a stored order (ids as stored) with its widths and flags and fills `layout`
// when it passes; false (layout untouched) otherwise.
bool ApplyMeasureListLayout(MeasureListLayout& layout, std::span<const uint32_t, kLayoutSlots> order,
                            std::span<const uint32_t, kLayoutSlots> widths,
                            std::span<const uint32_t, kLayoutSlots> visible, const CustomColumnList& columns,
                            int dpi);
// Applies the three stored values (absent, or binary of any size) over `layout`.
bool ApplyStoredMeasureListLayout(MeasureListLayout& layout, const std::optional<std::vector<uint8_t>>& order,
                                  const std::optional<std::vector<uint8_t>>& visible,
                                  const std::optional<std::vector<uint8_t>>& widths, const CustomColumnList& columns,
                                  int dpi);
// Reads the layout from the "layerdll" section; true when the stored one was taken.
bool LoadMeasureListLayout(const ProfileStore& store, MeasureListLayout& layout, const CustomColumnList& columns,
                           int dpi);
// Titles from the language table or the custom column's name; a custom column's
// `shown` flag follows its slot's visible flag.
void ResolveMeasureListTitles(MeasureListLayout& layout, CustomColumnList& columns);
// The three stored values; false when a write failed.
bool SaveMeasureListLayout(ProfileStore& store, const MeasureListLayout& layout, const CustomColumnList& columns);

}  // namespace kestrix
