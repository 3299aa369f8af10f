// A camera's raw frame saved as DNG keeps the sensor's samples and its colour filter:
// read back by LibRaw, every sample and the colour of each cell are the frame's.
#include "rastio/rastio_test_support.h"

#include <libraw/libraw.h>

#include <cstring>
#include <vector>

namespace {

using namespace rastio_test;

uint32_t FourCc(const char* code) {
  return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
         uint32_t(uint8_t(code[3])) << 24;
}

// A raw frame as the capture engine grabs it: the header, then the samples top row
// first, each its position's own value within the depth.
std::vector<uint8_t> RawFrame(int width, int height, uint32_t code, int bits) {
  const size_t sample = bits > 8 ? 2 : 1;
  std::vector<uint8_t> frame(sizeof(BITMAPINFOHEADER) + size_t(width) * size_t(height) * sample);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = uint16_t(bits);
  h.biCompression = code;
  std::memcpy(frame.data(), &h, sizeof h);
  uint8_t* out = frame.data() + sizeof h;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t v = uint32_t(y * 131 + x * 7 + 3) % (1u << bits);
      const size_t at = (size_t(y) * size_t(width) + size_t(x)) * sample;
      out[at] = uint8_t(v);
      if (sample == 2) out[at + 1] = uint8_t(v >> 8);
    }
  return frame;
}

uint32_t SampleAt(const std::vector<uint8_t>& frame, int width, int x, int y, int bits) {
  const uint8_t* s = frame.data() + sizeof(BITMAPINFOHEADER);
  const size_t at = size_t(y) * size_t(width) + size_t(x);
  return bits > 8 ? uint32_t(s[2 * at] | s[2 * at + 1] << 8) : s[at];
}

struct RawCase {
  const char* code;
  int bits;
  // The colour LibRaw must see at (x 0, y 0), (1, 0), (0, 1), (1, 1): the camera names
  // the cell column by column.
  const char* cells;
};

TEST(RawFrameDng, KeepsTheSamplesAndTheColourFilterOfEveryLayout) {
  const RawCase cases[] = {
      {"RGGB", 12, "RGGB"}, {"GRBG", 8, "GBRG"}, {"GBRG", 16, "GRBG"}, {"BGGR", 10, "BGGR"}, {"YYYY", 12, nullptr},
  };
  const auto dir = ScratchDir("raw_frame_dng");
  constexpr int kWidth = 40, kHeight = 30;  // LibRaw opens no DNG with a side under 22
  for (const RawCase& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " at " + std::to_string(c.bits) + " bits");
    const std::vector<uint8_t> frame = RawFrame(kWidth, kHeight, FourCc(c.code), c.bits);
    const std::string path = (dir / (std::string(c.code) + ".dng")).string();
    ImageInfo info{};
    ASSERT_NE(Rastio_Save(path.c_str(), reinterpret_cast<const BITMAPINFOHEADER*>(frame.data()), &info), 0)
        << info.errorText;

    LibRaw raw(LIBRAW_OPTIONS_NONE);
    ASSERT_EQ(raw.open_file(path.c_str()), LIBRAW_SUCCESS);
    ASSERT_EQ(raw.unpack(), LIBRAW_SUCCESS);
    const auto& sizes = raw.imgdata.sizes;
    ASSERT_EQ(sizes.raw_width, kWidth);
    ASSERT_EQ(sizes.raw_height, kHeight);
    EXPECT_EQ(raw.imgdata.color.maximum, (1u << c.bits) - 1u);
    if (c.cells != nullptr) {
      ASSERT_NE(raw.imgdata.rawdata.raw_image, nullptr) << "not read as a colour filter array";
      for (int i = 0; i < 4; ++i) {
        const int x = i % 2, y = i / 2;
        EXPECT_EQ(raw.imgdata.idata.cdesc[raw.COLOR(y, x)], c.cells[i]) << "cell " << x << ", " << y;
      }
      const uint16_t* samples = raw.imgdata.rawdata.raw_image;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          ASSERT_EQ(samples[size_t(y) * sizes.raw_pitch / 2 + size_t(x)], SampleAt(frame, kWidth, x, y, c.bits))
              << x << ", " << y;
    } else {
      EXPECT_EQ(raw.imgdata.idata.colors, 1);
      ASSERT_NE(raw.imgdata.rawdata.raw_image, nullptr) << "not read as one sample a pixel";
      const uint16_t* samples = raw.imgdata.rawdata.raw_image;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          ASSERT_EQ(samples[size_t(y) * sizes.raw_pitch / 2 + size_t(x)], SampleAt(frame, kWidth, x, y, c.bits))
              << x << ", " << y;
    }
  }
}

}  // namespace
