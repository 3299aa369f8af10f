#pragma once
// FITS sample rows turned into Dib rows: one grey row into pixels of three equal
// samples, three planes into blue-green-red pixels. Samples are 8-bit or 16-bit;
// `flip` is XORed into every 16-bit sample on the way (0x8000 turns the raw signed
// samples of an unsigned image into its values, a cheaper step than cfitsio's own
// offset pass).

#include <cstddef>
#include <cstdint>

namespace kestrix {

// `w` grey samples of `sampleSize` bytes (1 or 2) from `samples` into `w` pixels at
// `row`. `samples` may be the last third of `row` itself (row + 2 * w * sampleSize):
// the row is filled from its start, so every sample is read before its bytes are
// written over. Otherwise the two must not overlap.
void SpreadGreyRow(uint8_t* row, const uint8_t* samples, size_t w, size_t sampleSize,
                   uint16_t flip) noexcept;

// `w` pixels at `row` from three planes of samples (red, green, blue), none of which
// overlaps the row.
void WeaveColourRow(uint8_t* row, const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                    size_t w, size_t sampleSize, uint16_t flip) noexcept;

// The samples of one channel (0 blue, 1 green, 2 red) of `w` pixels at `row` into
// `to`, which does not overlap the row: the writer's way back from pixels to a plane.
void TakeChannelRow(uint8_t* to, const uint8_t* row, size_t w, size_t sampleSize,
                    size_t channel) noexcept;

// XORs `flip` into `count` 16-bit samples in place.
void FlipSampleSigns(uint16_t* samples, size_t count, uint16_t flip) noexcept;

}  // namespace kestrix
