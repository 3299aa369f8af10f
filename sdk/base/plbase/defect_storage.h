// The defect-pixel tables a camera keeps in its device storage, and the serial number
// stored behind them.
//
// Storage: u32 L (record length, header included), '2', u32 U (decompressed length),
// then L - 9 bytes of bzip2; the 32-byte serial number follows at L. Decompressed:
// body version '2'/'3'/'4', u16 table count, then per table a u32 count and groups of
// (x high, y high, u16 n, n y low bytes, n x low bytes) with x = x high x 255 + x low;
// versions 3 and 4 add 13-byte and 7-byte entry parts. Every count is checked against
// the bytes that remain before anything is allocated: the storage is outside input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pipeline/pipeline.h"

namespace ostrel {

inline constexpr uint32_t kDefectCountLimit = 0xFFFFF;
inline constexpr size_t kDefectTableSlots = 32;

// One table into `list` (its entries calloc'ed, freed with std::free): the bytes
// consumed, or -1 for a bad or truncated table. `list` is left empty on -1.
int32_t PlbParseDefectList(CameraDefectList& list, const uint8_t* bytes, size_t left, char version);

// A decompressed body into lists[0 .. table_count - 1]. False (every list emptied)
// for a bad version, a table count other than `table_count` or a bad table.
// `bin_skip`: the model pairs tables 2r - 1 and 2r with resolution r.
bool ParseDefectBody(std::span<const uint8_t> body, uint32_t table_count, bool bin_skip,
                     CameraDefectList* lists);

// The record from its byte 4 ('2', U, body) of record length `record_length` out of
// `storage_length` bytes of storage: decompresses and parses it into `lists`.
bool PlbOnReadDefectV2(const uint8_t* record, uint32_t record_length, uint32_t storage_length,
                       uint32_t table_count, bool bin_skip, CameraDefectList* lists);

// 17 or 31 when the 32 bytes hold a valid serial number, else 0.
int32_t ValidateSN(const uint8_t* text);

// Frees the entries of lists[0 .. count - 1] and zeroes them.
void FreeDefectLists(CameraDefectList* lists, size_t count);

}  // namespace ostrel
