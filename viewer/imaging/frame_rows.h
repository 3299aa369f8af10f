#pragma once
// Row order and byte order of raw frames read from files.
#include <cstddef>
#include <cstdint>

namespace kestrix {

class ByteSource;

// Reverses the order of `rows` rows of `rowBytes` bytes in place.
void FlipRows(uint8_t* data, size_t rowBytes, size_t rows) noexcept;
// Swaps the two bytes of every 16-bit sample of `bytes` bytes (an odd last byte stays).
void SwapBytePairs(uint8_t* data, size_t bytes) noexcept;
// Reads `rows` rows stored top row first at `offset` so that the first one lands last
// (bottom-up, as pictures keep their rows): the read itself turns the frame over.
bool ReadRowsBottomUp(ByteSource& source, uint64_t offset, uint8_t* data, size_t rowBytes,
                      size_t rows);

}  // namespace kestrix
