/*
 * Feeds hand-made camera stills to VarnixStillPicture and checks which ones yield a Dib and what
 * that Dib holds. Header and Pattern supply the two inputs separately, so a header can claim more
 * than its data holds. JpegOf makes real JPEG bytes by saving a picture through Rastio and reading
 * the file back, which lets the decoding path run without a stored sample.
 */
#include "capture/varnix_still.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "rastio/dib_layout.h"
#include "rastio/rastio.h"

namespace kestrix {
namespace {

// Fields not set here, such as the image size and the number of colours used, stay zero, so the
// expected size follows from width, height and depth alone.
std::vector<uint8_t> Header(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biCompression = compression;
  std::vector<uint8_t> out(40);
  std::memcpy(out.data(), &h, 40);
  return out;
}

// The step of 13 is odd, so the byte values repeat only after 256 bytes: a copy that starts a few
// bytes off does not compare equal.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 13 + 1);
  return v;
}

TEST(VarnixStillPicture, UncompressedStillMustHoldEveryRow) {
  struct Case {
    const char* name;
    int32_t width, height;
    uint16_t bits;
    size_t dataBytes;
    bool accepted;
  };
  // 5 x 3 RGB24: rows of 16 bytes; 8 bits: 1024 bytes of colour table first.
  const Case cases[] = {
      {"exact rows", 5, 3, 24, 48, true},
      {"longer data", 5, 3, 24, 60, true},
      {"one byte short", 5, 3, 24, 47, false},
      {"8-bit with its table", 5, 3, 8, 1024 + 24, true},
      {"8-bit without the table", 5, 3, 8, 24, false},
      {"claims a huge picture", 100000, 100000, 24, 4096, false},
      {"claims rows past 32 bits", 65536, 65536, 24, 4096, false},
      {"no height", 5, 0, 24, 48, false},
      {"negative width", -5, 3, 24, 48, false},
      {"unknown depth", 5, 3, 7, 48, false},
  };
  // The boundary is 5 x 3 bytes = 15, padded to 16, times 3 rows = 48: 48 passes, 47 does not. At
  // 8 bits a row of 5 pads to 8, so 24 bytes of rows follow the 1024 of the table.
  for (const Case& c : cases) {
    const auto header = Header(c.width, c.height, c.bits);
    const auto data = Pattern(c.dataBytes);
    const Dib dib = VarnixStillPicture(header, data);
    EXPECT_EQ(bool(dib), c.accepted) << c.name;
    if (dib) {
      EXPECT_EQ(dib.width(), size_t(c.width)) << c.name;
      // Header and data side by side, unchanged.
      EXPECT_EQ(std::memcmp(dib.data(), header.data(), 40), 0) << c.name;
      // The length comes from the Dib, so for the 60-byte case the 12 surplus bytes take no part.
      EXPECT_EQ(std::memcmp(dib.data() + 40, data.data(), dib.size() - 40), 0) << c.name;
    }
  }
}

TEST(VarnixStillPicture, OtherCompressionsAndHeadersAreDropped) {
  // A 4 x 4 picture of 24 bits needs 48 bytes, so 64 are plenty and size cannot be what gets these
  // stills refused.
  const auto data = Pattern(64);
  EXPECT_FALSE(VarnixStillPicture(Header(4, 4, 24, 'M' | 'J' << 8 | 'P' << 16 | 'G' << 24), data));
  EXPECT_FALSE(VarnixStillPicture(Header(4, 4, 24, 1), data));  // RLE
  auto shortHeader = Header(4, 4, 24);
  shortHeader.pop_back();
  EXPECT_FALSE(VarnixStillPicture(shortHeader, data));
  auto bigHeader = Header(4, 4, 24);
  bigHeader[0] = 124;  // a header size the 40 bytes do not hold
  EXPECT_FALSE(VarnixStillPicture(bigHeader, data));
}

// Header and rows must lie in one block, because Rastio_Save gets only the header's address.
// Returns an empty vector when saving fails, which the caller asserts against.
std::vector<uint8_t> JpegOf(int width, int height) {
  const auto header = Header(width, height, 24);
  const auto rows = Pattern(size_t((width * 3 + 3) / 4 * 4) * size_t(height));
  std::vector<uint8_t> dib(header);
  dib.insert(dib.end(), rows.begin(), rows.end());
  const char* base = std::getenv("OSTREL_TEST_TMP");
  const auto dir = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) / "varnix_jpeg";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "still.jpg").string();
  if (Rastio_Save(path.c_str(), reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), nullptr) == 0) return {};
  std::vector<uint8_t> bytes(std::filesystem::file_size(path));
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

TEST(VarnixStillPicture, JpegStillsAreDecoded) {
  const auto jpeg = JpegOf(24, 16);
  ASSERT_FALSE(jpeg.empty());
  // The header's own size fields say nothing about a JPEG: the decoder's picture counts.
  const Dib dib = VarnixStillPicture(Header(1, 1, 24, kStillJpeg), jpeg);
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib.width(), 24u);
  EXPECT_EQ(dib.height(), 16u);
  EXPECT_EQ(dib.bitCount(), 24);
  auto broken = jpeg;
  // Twenty bytes still begin like a JPEG but leave no room for its tables and picture data.
  broken.resize(20);
  EXPECT_FALSE(VarnixStillPicture(Header(24, 16, 24, kStillJpeg), broken));
  EXPECT_FALSE(VarnixStillPicture(Header(24, 16, 24, kStillJpeg), {}));
}

}  // namespace
}  // namespace kestrix
