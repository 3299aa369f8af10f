/*
 * Checks that a measurement block saved with a picture comes back byte for byte, and what happens
 * where a format cannot hold it. The parameterized test saves and reopens one file per case, first
 * asking for the block and then not asking. The limit tests cover a block too large for JPEG,
 * formats that drop the block, and a TFT file read from memory.
 */
#include "rastio/rastio_test_support.h"

#include <numeric>

namespace {

using namespace rastio_test;

// Builds a repeatable pattern that shows shifted or swapped parts. The factor 131 is odd, so the
// low byte runs through 256 different values, and i / 251 adds one more every 251 bytes so that
// the pattern does not simply repeat: bytes 0, 1 and 2 are 0, 131 and 6, and byte 251 is 113 + 1 =
// 114.
std::vector<uint8_t> BlockOf(size_t size) {
  std::vector<uint8_t> b(size);
  for (size_t i = 0; i < size; ++i) b[i] = uint8_t(i * 131 + i / 251);
  return b;
}

struct BlockCase {
  const char* name;
  const char* ext;
  uint32_t tftForm;
  size_t size;
  bool withMetadata;
};

class MeasurementBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(MeasurementBlock, ComesBackByteForByte) {
  const BlockCase& c = GetParam();
  const auto dir = ScratchDir(std::string("block_") + c.name);
  const std::string path = (dir / (std::string("b.") + c.ext)).string();
  DibPtr pic = MakePicture(21, 9, 24, false, 3);
  std::vector<uint8_t> block = BlockOf(c.size);
  ImageInfo save{};
  save.tftForm = c.tftForm;
  save.tftRatio = 90;
  save.measurementBlock = block.data();
  save.measurementSize = uint32_t(block.size());
  if (c.withMetadata) {
    rastio::SetFieldText(save.cameraModel, "Model with block");
    save.imageIdFlag = 1;
  }
  ASSERT_NE(Rastio_Save(path.c_str(), pic.get(), &save), 0) << save.errorText;

  OwnedInfo back;
  back.info.measurementSize = 1;  // asks for the block
  OpenedDib dib(Rastio_Open(path.c_str(), &back.info));
  ASSERT_TRUE(dib) << back.info.errorText;
  // The request value 1 must have been replaced by the real size. In the 1-byte cases both are
  // equal, so there the pointer and content checks below carry the proof.
  ASSERT_EQ(back.info.measurementSize, block.size());
  ASSERT_NE(back.info.measurementBlock, nullptr);
  EXPECT_EQ(std::memcmp(back.info.measurementBlock, block.data(), block.size()), 0);
  if (c.withMetadata) {
    EXPECT_STREQ(back.info.cameraModel, "Model with block");
  }

  // Without the request the file's block is not handed out.
  OwnedInfo plain;
  OpenedDib again(Rastio_Open(path.c_str(), &plain.info));
  ASSERT_TRUE(again) << plain.info.errorText;
  EXPECT_EQ(plain.info.measurementBlock, nullptr);
  EXPECT_EQ(plain.info.measurementSize, 0u);
}

constexpr size_t kMiB = 1 << 20;
// 65000 bytes is the largest block JPEG takes; the limit test below uses one byte more. TFT form 2
// runs with 1 MiB, so that limit does not apply to it. The names become test names, which may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, MeasurementBlock,
    ::testing::Values(BlockCase{"jpeg_1", "jpg", 0, 1, false}, BlockCase{"jpeg_65000", "jpg", 0, 65000, true},
                      BlockCase{"png_1", "png", 0, 1, false}, BlockCase{"png_1mib", "png", 0, kMiB, true},
                      BlockCase{"tiff_1", "tif", 0, 1, true}, BlockCase{"tiff_1mib", "tif", 0, kMiB, true},
                      BlockCase{"tft0_1mib", "tft", 0, kMiB, false}, BlockCase{"tft1_1mib", "tft", 1, kMiB, false},
                      BlockCase{"tft2_1mib", "tft", 2, kMiB, false}, BlockCase{"tft1_1", "tft", 1, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeasurementBlockLimits, JpegRefusesABlockAboveOneSegmentAndWritesNothing) {
  const auto dir = ScratchDir("block_jpeg_limit");
  const std::string path = (dir / "big.jpg").string();
  DibPtr pic = MakePicture(21, 9, 24, false, 3);
  std::vector<uint8_t> block = BlockOf(65001);
  ImageInfo save{};
  save.measurementBlock = block.data();
  save.measurementSize = uint32_t(block.size());
  EXPECT_EQ(Rastio_Save(path.c_str(), pic.get(), &save), 0);
  EXPECT_GT(std::strlen(save.errorText), 0u);
  EXPECT_FALSE(std::filesystem::exists(path));
  // Looking at the whole folder also catches a leftover under another name than the target's.
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "no temporary file left";
}

TEST(MeasurementBlockLimits, FormatsWithoutAPlaceForItDropIt) {
  const auto dir = ScratchDir("block_dropped");
  DibPtr pic = MakePicture(21, 9, 24, false, 3);
  std::vector<uint8_t> block = BlockOf(300);
  for (const char* name : {"d.bmp", "d.webp"}) {
    const std::string path = (dir / name).string();
    ImageInfo save{};
    save.measurementBlock = block.data();
    save.measurementSize = uint32_t(block.size());
    ASSERT_NE(Rastio_Save(path.c_str(), pic.get(), &save), 0) << save.errorText;
    const Bytes file = ReadFile(path);
    // A run of 30 pattern bytes from inside the block is long enough not to turn up in the picture
    // data by chance. The save itself must still succeed, so dropping the block is no error.
    EXPECT_EQ(std::search(file.begin(), file.end(), block.begin() + 10, block.begin() + 40), file.end()) << name;
    OwnedInfo back;
    back.info.measurementSize = 1;
    OpenedDib dib(Rastio_Open(path.c_str(), &back.info));
    ASSERT_TRUE(dib) << back.info.errorText;
    EXPECT_EQ(back.info.measurementBlock, nullptr) << name;
  }
}

TEST(MeasurementBlockLimits, TftFromMemoryKeepsItsBlock) {
  // The JPEG form read from memory: no temporary file is involved anywhere.
  const auto dir = ScratchDir("block_tft_memory");
  const std::string path = (dir / "m.tft").string();
  DibPtr pic = MakePicture(21, 9, 24, false, 3);
  std::vector<uint8_t> block = BlockOf(5000);
  ImageInfo save{};
  save.tftForm = 2;
  save.tftRatio = 0;  // taken as quality 1
  save.measurementBlock = block.data();
  save.measurementSize = uint32_t(block.size());
  ASSERT_NE(Rastio_Save(path.c_str(), pic.get(), &save), 0) << save.errorText;
  const Bytes file = ReadFile(path);
  OwnedInfo back;
  back.info.measurementSize = 1;
  // No path is passed, so the format and the TFT form have to be recognised from the bytes alone.
  OpenedDib dib(Rastio_OpenMemory(file.data(), file.size(), &back.info));
  ASSERT_TRUE(dib) << back.info.errorText;
  EXPECT_EQ(back.info.FormatNumber(), RASTIO_FMT_TFT);
  EXPECT_EQ(back.info.tftForm, 2u);
  ASSERT_EQ(back.info.measurementSize, block.size());
  EXPECT_EQ(std::memcmp(back.info.measurementBlock, block.data(), block.size()), 0);
}

}  // namespace
