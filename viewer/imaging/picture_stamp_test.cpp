#include "imaging/dib_fixtures.h"
#include "imaging/dib_stamp.h"
#include "imaging/packed_dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kestrix {
namespace {

TEST(PackedDib, BitFieldsAndPalettesBecome24Bit) {
  // 32 bits with BI_BITFIELDS masks red 0xFF0000, green 0xFF00, blue 0xFF, 5 x 3.
  BITMAPINFOHEADER h = dib_layout::MakeHeader(5, 3, 32);
  h.biCompression = BI_BITFIELDS;
  std::vector<uint8_t> packed(40 + 12 + 5 * 3 * 4);
  std::memcpy(packed.data(), &h, 40);
  const uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
  std::memcpy(packed.data() + 40, masks, 12);
  for (size_t i = 0; i < 15; ++i) {
    const uint32_t px = 0x00102030u + uint32_t(i);  // red 0x10, green 0x20, blue 0x30 + i
    std::memcpy(packed.data() + 52 + 4 * i, &px, 4);
  }
  const Dib d = DibFromPackedDib(packed.data(), packed.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(d.bitCount(), 24);
  EXPECT_EQ(d.width(), 5u);
  EXPECT_EQ(d.height(), 3u);
  EXPECT_EQ(fixtures::Byte(d, 4, 2, 0), 0x30 + 14);
  EXPECT_EQ(fixtures::Byte(d, 4, 2, 1), 0x20);
  EXPECT_EQ(fixtures::Byte(d, 4, 2, 2), 0x10);

  // An 8-bit grey picture: the packed form is exactly the Dib block.
  Dib grey = fixtures::Grey8Filled(6, 4, 77);
  const Dib g = DibFromPackedDib(grey.data(), grey.size());
  ASSERT_TRUE(g);
  EXPECT_EQ(g.bitCount(), 24);
  EXPECT_EQ(fixtures::Byte(g, 5, 3, 1), 77);

  // Cut short, or a header claiming more than the bytes: empty.
  EXPECT_FALSE(DibFromPackedDib(packed.data(), 45));
  EXPECT_FALSE(DibFromPackedDib(packed.data(), 30));
  EXPECT_FALSE(DibFromPackedDib(nullptr, 0));
}

// A w x h mask with every pixel marked.
struct FullMask {
  std::vector<uint8_t> bytes;
  StampMask mask;
  FullMask(int w, int h) : bytes(size_t(w * h), 255), mask{bytes.data(), w, h, size_t(w)} {}
};

TEST(DibStamp, ClipsAtTheCornerWithoutWrapping) {
  Dib d = fixtures::Rgb24Filled(10, 8, 0, 0, 0);
  FullMask m(6, 4);
  DibStampMask(d, m.mask, 1, 0, 0x0000FF, false);  // columns -2..3, rows -2..1
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool in = x <= 3 && y <= 1;
      EXPECT_EQ(fixtures::Byte(d, x, y, 2), in ? 255 : 0) << x << "," << y;
      EXPECT_EQ(fixtures::Byte(d, x, y, 0), 0) << x << "," << y;
    }
  }
  // Wholly outside: nothing.
  Dib e = fixtures::Rgb24Filled(10, 8, 0, 0, 0);
  DibStampMask(e, m.mask, -20, 50, 0xFFFFFF, false);
  EXPECT_EQ(fixtures::Pixels(e), fixtures::Pixels(fixtures::Rgb24Filled(10, 8, 0, 0, 0)));
}

TEST(DibStamp, XorAndDeepScaling) {
  Dib d = fixtures::Rgb24Filled(4, 4, 0x0F, 0xF0, 0x55);
  std::vector<uint8_t> bytes = {255, 0, 254, 255};  // 2 x 2: only bytes of 255 mark
  const StampMask mask{bytes.data(), 2, 2, 2};
  DibStampMask(d, mask, 1, 1, 0x123456, true);  // colour ignored: white XOR
  EXPECT_EQ(fixtures::Byte(d, 0, 0, 0), 0xF0);
  EXPECT_EQ(fixtures::Byte(d, 0, 0, 1), 0x0F);
  EXPECT_EQ(fixtures::Byte(d, 0, 0, 2), 0xAA);
  EXPECT_EQ(fixtures::Byte(d, 1, 0, 0), 0x0F);  // 0: unmarked
  EXPECT_EQ(fixtures::Byte(d, 0, 1, 0), 0x0F);  // 254: unmarked
  EXPECT_EQ(fixtures::Byte(d, 1, 1, 2), 0xAA);

  Dib deep = fixtures::Blank(4, 4, 36);
  DibStampMask(deep, mask, 1, 1, 0x0080FF, false);  // red 0xFF, green 0x80, blue 0
  EXPECT_EQ(fixtures::Sample(deep, 0, 0, 2), 0xFF << 4);
  EXPECT_EQ(fixtures::Sample(deep, 0, 0, 1), 0x80 << 4);
  EXPECT_EQ(fixtures::Sample(deep, 0, 0, 0), 0);

  Dib palette = fixtures::Grey8Filled(4, 4, 9);
  const auto before = fixtures::Pixels(palette);
  DibStampMask(palette, mask, 1, 1, 0xFFFFFF, false);
  EXPECT_EQ(fixtures::Pixels(palette), before);
}

}  // namespace
}  // namespace kestrix
