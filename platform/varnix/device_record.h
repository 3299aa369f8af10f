// The 1672-byte device record and the bounded reads of it. Callers hand records back
// (Varnix_get_Size_ById, Varnix_get_Codec) from their own copies, so every read is
// bounded by the record's own counts and its fixed arrays, never by trust.
#pragma once

#include "varnix.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace varnix {

// Copies `text` into a fixed narrow field, cut to fit and NUL-terminated.
template <size_t N>
void PutText(char (&field)[N], std::string_view text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < n; ++i) field[i] = text[i];
  for (size_t i = n; i < N; ++i) field[i] = '\0';
}

// The record's size `index` (VARNIX_E_INVALIDARG past its count or the array).
int32_t RecordSize(const VarnixDeviceInfo& info, int32_t index, uint32_t* width, uint32_t* height);
// Copies up to `capacity` codes and answers how many (the count, bounded by the array).
int32_t RecordCodecs(const VarnixDeviceInfo& info, uint32_t* codes, size_t capacity);

}  // namespace varnix
