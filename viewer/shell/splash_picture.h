// The splash picture file: a 28-byte key, then a BMP file scrambled with the key and a
// fixed table of the program. Decoding answers the packed bitmap (everything after
// the 14-byte file header) or nothing when the file is not a picture we can draw.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrix {

inline constexpr size_t kSplashKeyBytes = 28;

// The packed bitmap, or empty: short file, not "BM", size field not the clear length,
// reserved words not zero, information header not 40 bytes, fewer than 16 bits, any
// compression, or rows that do not fit the bytes.
std::vector<uint8_t> DecodeSplashPicture(std::span<const uint8_t> file);

// The file for a BMP under a key (the same scrambling both ways).
std::vector<uint8_t> ScrambleSplashPicture(std::span<const uint8_t> bmp,
                                           const std::array<uint8_t, kSplashKeyBytes>& key);

// Reads and decodes the file; empty when it cannot be read.
std::vector<uint8_t> LoadSplashPicture(const QString& path);

}  // namespace kestrix
