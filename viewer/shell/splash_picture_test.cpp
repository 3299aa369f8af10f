#include "splash_picture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace kestrix {
namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// A BMP file: 14-byte file header, 40-byte information header, rows of 24-bit pixels.
Bytes MakeBmp(int32_t width, int32_t height, uint16_t bits = 24) {
  const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
  Bytes b(54 + stride * size_t(height < 0 ? -height : height), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, uint32_t(width));
  Put32(b, 22, uint32_t(height));
  Put16(b, 26, 1);
  Put16(b, 28, bits);
  for (size_t i = 54; i < b.size(); ++i) b[i] = uint8_t(i * 7);
  return b;
}

constexpr std::array<uint8_t, kSplashKeyBytes> kKey = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7,
                                                      9, 3, 2, 3, 8, 4, 6, 2, 6, 4, 3, 3, 8, 3};

TEST(SplashPicture, ScrambledPictureDecodes) {
  const Bytes bmp = MakeBmp(300, 20);
  const Bytes file = ScrambleSplashPicture(bmp, kKey);
  EXPECT_NE(Bytes(file.begin() + 28, file.end()), bmp);  // really scrambled
  const Bytes packed = DecodeSplashPicture(file);
  EXPECT_EQ(packed, Bytes(bmp.begin() + 14, bmp.end()));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kestrix.dis"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
  f.close();
  EXPECT_EQ(LoadSplashPicture(path), packed);
  EXPECT_TRUE(LoadSplashPicture(dir.filePath(QStringLiteral("none.dis"))).empty());
}

TEST(SplashPicture, PicturesThatCannotBeDrawnGiveNone) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> spoil;
  } cases[] = {
      {"not BM", [](Bytes& b) { b[1] = 'X'; }},
      {"size field", [](Bytes& b) { Put32(b, 2, uint32_t(b.size() + 1)); }},
      {"reserved word", [](Bytes& b) { Put16(b, 6, 1); }},
      {"other header size", [](Bytes& b) { Put32(b, 14, 108); }},
      {"8 bits", [](Bytes& b) { Put16(b, 28, 8); }},
      {"compressed", [](Bytes& b) { Put32(b, 30, 3); }},
      {"rows do not fit", [](Bytes& b) { Put32(b, 22, 21); }},
      {"width beyond the bytes", [](Bytes& b) { Put32(b, 18, 0x7FFFFFFF); }},
      {"zero width", [](Bytes& b) { Put32(b, 18, 0); }},
      {"pixel offset past the end", [](Bytes& b) { Put32(b, 10, uint32_t(b.size() + 10)); }},
      {"truncated", [](Bytes& b) {
         b.resize(b.size() - 1);
         Put32(b, 2, uint32_t(b.size()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bmp = MakeBmp(300, 20);
    c.spoil(bmp);
    EXPECT_TRUE(DecodeSplashPicture(ScrambleSplashPicture(bmp, kKey)).empty());
  }
  EXPECT_TRUE(DecodeSplashPicture(Bytes(27, 0)).empty());
  EXPECT_TRUE(DecodeSplashPicture(Bytes(28, 0)).empty());
  // Top-down rows (negative height) are a picture too.
  EXPECT_FALSE(DecodeSplashPicture(ScrambleSplashPicture(MakeBmp(16, -4, 32), kKey)).empty());
}

}  // namespace
}  // namespace kestrix
