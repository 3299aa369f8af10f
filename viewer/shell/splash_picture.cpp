/*
 * Turns a scrambled splash file into a packed bitmap and back. Loading reads the whole file,
 * splits off the key, unscrambles the rest and checks the BMP headers before anything is returned;
 * each failure gives an empty vector. Scrambling runs the same byte routine and puts the key in
 * front, without checking the picture.
 */
#include "splash_picture.h"

#include <QFile>

namespace kestrix {
namespace {

// The program's fixed 64-byte table (any constant serves; pictures are made with it).
constexpr std::array<uint8_t, 64> MakeTable() {
  // Filled at compile time from the top byte of each generator step. Changing a constant here
  // makes existing picture files unreadable.
  std::array<uint8_t, 64> t{};
  uint32_t x = 0x4B455354u;
  for (auto& b : t) {
    x = x * 1664525u + 1013904223u;
    b = uint8_t(x >> 24);
  }
  return t;
}
constexpr std::array<uint8_t, 64> kTable = MakeTable();

// XOR with a stream that depends only on key and position, so a second pass restores the data.
// Byte 300 uses table entry 44 and key byte 20, plus 1 + 300, which is 45 modulo 256.
std::vector<uint8_t> Unscramble(std::span<const uint8_t> key, std::span<const uint8_t> data) {
  std::vector<uint8_t> out(data.size());
  for (size_t i = 0; i < data.size(); ++i)
    out[i] = data[i] ^ uint8_t(kTable[i % 64] + key[i % kSplashKeyBytes] + (i >> 8) + i);
  return out;
}

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

std::vector<uint8_t> DecodeSplashPicture(std::span<const uint8_t> file) {
  if (file.size() < kSplashKeyBytes) return {};
  const std::vector<uint8_t> bmp = Unscramble(file.first(kSplashKeyBytes), file.subspan(kSplashKeyBytes));
  constexpr size_t kFileHeader = 14, kInfoHeader = 40;
  if (bmp.size() < kFileHeader + kInfoHeader) return {};
  const uint8_t* p = bmp.data();
  if (p[0] != 'B' || p[1] != 'M' || U32(p + 2) != bmp.size() || U16(p + 6) != 0 || U16(p + 8) != 0)
    return {};
  const uint8_t* info = p + kFileHeader;
  const int32_t width = int32_t(U32(info + 4));
  const int32_t height = int32_t(U32(info + 8));
  const uint16_t bits = U16(info + 14);
  if (U32(info) != kInfoHeader || bits < 16 || U32(info + 16) != 0) return {};
  // The rows must lie inside the file, from the pixel offset on: a picture whose
  // header promises more than the file holds is never drawn.
  if (width <= 0 || height == 0 || height == INT32_MIN) return {};
  // Rows are padded to whole 32-bit words: 300 pixels of 24 bits are 7200 bits, or 900 bytes.
  const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
  // Widened before the sign change; a negative height means rows stored top-down.
  const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
  const uint64_t offset = U32(p + 10);
  // The offset is compared with the size first, so the subtraction cannot wrap below zero.
  if (offset < kFileHeader + kInfoHeader || offset > bmp.size() || stride * rows > bmp.size() - offset)
    return {};
  return std::vector<uint8_t>(bmp.begin() + kFileHeader, bmp.end());
}

std::vector<uint8_t> ScrambleSplashPicture(std::span<const uint8_t> bmp,
                                           const std::array<uint8_t, kSplashKeyBytes>& key) {
  std::vector<uint8_t> file(key.begin(), key.end());
  const std::vector<uint8_t> body = Unscramble(key, bmp);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

std::vector<uint8_t> LoadSplashPicture(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.readAll();
  return DecodeSplashPicture(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
}

}  // namespace kestrix
