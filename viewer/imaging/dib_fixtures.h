#pragma once
// Builders of small pictures for tests, fuzz seeds and benchmarks.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "imaging/dib.h"

namespace kestrix::fixtures {

// A zeroed picture of the given form (colour table zero too).
Dib Blank(int width, int height, int bitCount);
// An 8-bit picture with the grey-ramp table whose stored rows are `rows`
// (row 0 = first stored row).
Dib Grey8(const std::vector<std::vector<uint8_t>>& rows);
// A w x h 8-bit grey picture filled with `value`.
Dib Grey8Filled(int width, int height, uint8_t value);
// A w x h 24-bit picture filled with (blue, green, red).
Dib Rgb24Filled(int width, int height, uint8_t blue, uint8_t green, uint8_t red);

// Pixel access by (column, stored row).
uint8_t Byte(const Dib& dib, int x, int y, int channel = 0);
void SetByte(Dib& dib, int x, int y, int channel, uint8_t value);
unsigned Index(const Dib& dib, int x, int y);
void SetIndex(Dib& dib, int x, int y, unsigned index);
uint16_t Sample(const Dib& dib, int x, int y, int channel);
void SetSample(Dib& dib, int x, int y, int channel, uint16_t value);
void SetColour(Dib& dib, unsigned index, uint8_t blue, uint8_t green, uint8_t red);
void GreyRamp(Dib& dib);

// The stored rows (without padding) as bytes, for comparing pictures.
std::vector<uint8_t> Pixels(const Dib& dib);
// Fills the pixel rows with a deterministic pseudo-random pattern.
void Noise(Dib& dib, uint32_t seed);

// Empties the shared picture block pool and leaves in it one block of `bytes` bytes,
// every byte 0xA5: the next large Dib of that size starts with it. Its address.
const void* DirtyPooledBlock(size_t bytes);

}  // namespace kestrix::fixtures
