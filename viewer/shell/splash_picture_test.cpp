/*
 * Makes small BMP files, scrambles them and checks what the decoder gives back. The refusal cases
 * spoil one clear picture at a time before scrambling, so the key and the scrambling stay correct
 * and only the header or size checks can refuse it.
 */
#include "splash_picture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "testdata/test_bitmaps.h"

namespace kestrix {
namespace {

using namespace kestrix::testing;

TEST(SplashPicture, ScrambledPictureDecodes) {
  const Bytes bmp = MakeBmp(300, 20);
  const Bytes file = ScrambleSplashPicture(bmp, kKey);
  EXPECT_NE(Bytes(file.begin() + 28, file.end()), bmp);  // really scrambled
  const Bytes packed = DecodeSplashPicture(file);
  // The 14 bytes of the file header are gone; the information header comes first.
  EXPECT_EQ(packed, Bytes(bmp.begin() + 14, bmp.end()));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kestrix.dis"));
  ASSERT_TRUE(WriteFile(path, file));
  EXPECT_EQ(LoadSplashPicture(path), packed);
  EXPECT_TRUE(LoadSplashPicture(dir.filePath(QStringLiteral("none.dis"))).empty());
}

TEST(SplashPicture, PicturesThatCannotBeDrawnGiveNone) {
  // Offsets in the cases count from the start of the clear BMP, so the height at 22 goes from 20
  // to 21, one row more than the file holds.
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
         // The size field is corrected after the cut, so the refusal must come from the row check.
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
  // 27 bytes are too few for the key; 28 hold a key with no picture behind it.
  EXPECT_TRUE(DecodeSplashPicture(Bytes(27, 0)).empty());
  EXPECT_TRUE(DecodeSplashPicture(Bytes(28, 0)).empty());
  // Top-down rows (negative height) are a picture too.
  EXPECT_FALSE(DecodeSplashPicture(ScrambleSplashPicture(MakeBmp(16, -4, 32), kKey)).empty());
}

}  // namespace
}  // namespace kestrix
