#include "rastio/tiff_codec.h"

#include "rastio/memory_tiff.h"
#include "rastio/rastio_test_support.h"

namespace {

using namespace rastio_test;
using rastio::TiffCompression;

// Compressed pictures of many strips are encoded in bands on several threads: the file
// must be the one a single thread writes, byte for byte, for every form the writer
// stores, with bands of uneven length and a short last strip, and must read back as
// the picture. Each picture has enough strips for every thread to get a band.
TEST(TiffWriter, BandsOnThreadsWriteTheSingleThreadsBytes) {
  struct Case {
    const char* name;
    uint16_t bitCount;
    bool grey;
    TiffCompression compression;
    int width, height;
    unsigned threads;
  };
  const Case cases[] = {
      // 291-byte rows: 28 rows a strip; 50 strips, the last of 5 rows, in 3 bands.
      {"24-bit, LZW", 24, false, TiffCompression::Lzw, 97, 28 * 49 + 5, 3},
      // Samples shifted up to 16 bits on the way, 27 rows a strip, the last of one row.
      {"36-bit, deflate", 36, false, TiffCompression::Deflate, 50, 27 * 40 + 1, 2},
      {"grey 8-bit, LZW", 8, true, TiffCompression::Lzw, 200, 40 * 35, 2},
      {"4-bit palette, deflate", 4, false, TiffCompression::Deflate, 301, 54 * 33, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DibPtr picture = MakePicture(c.width, c.height, c.bitCount, c.grey);
    const Bytes single = rastio::WriteTiff(picture.get(), c.compression, {}, 1);
    const Bytes banded = rastio::WriteTiff(picture.get(), c.compression, {}, c.threads);
    {
      auto m = rastio::MemoryTiff::OpenForReading(banded);
      ASSERT_GE(TIFFNumberOfStrips(m->tiff()), 16u * c.threads);
    }
    EXPECT_TRUE(single == banded);
    const rastio::TiffPicture back = rastio::ReadTiff(banded, c.bitCount == 36 ? 12 : 0, false);
    ASSERT_TRUE(back.dib);
    EXPECT_EQ(back.dib->biBitCount, c.bitCount);
    EXPECT_EQ(DifferentPixels(back.dib.get(), picture.get()), 0u);
  }
}

}  // namespace
