// Which label items an object kind may show, and the small list helpers the labels
// and label keys use.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "label_presets.h"

namespace kestrix {

// The items (bit numbers of labelMix) of object kind 0..30, in menu order; empty for
// kinds without label items.
std::span<const uint8_t> GetLabelItemsForKind(int kind);
// Keeps only the bits of the kind's items; 0 stays 0.
uint64_t MaskLabelFlags(uint64_t labelMix, int kind);
// More than one item is shown (the name and the list items do not count; width and
// height alone count as two; each label key counts one).
bool IsMultiItemLabel(uint64_t labelMix, const std::vector<std::string>& keys);
// Byte for byte, with the same length.
bool StringListContains(std::string_view key, const std::vector<std::string>& list);
// The flag stored with the first equal key, 0 when the key is absent.
int FindNamedValue(std::string_view key, const std::vector<LabelItem>& list);

}  // namespace kestrix
