/*
 * Checks the format table, the option defaults, deep pictures, format detection from memory, the
 * greyscale functions and the JPEG writer. Most tests save a generated picture, reopen it and
 * compare pixels or metadata; OpenCV serves as an independent reader and as the reference encoder.
 * Bitmaps keep their rows bottom-up while OpenCV counts from the top, so comparisons between the
 * two flip y.
 */
#include "rastio/rastio_test_support.h"
#include "rastio/cv_codec.h"
#include "rastio/dib_mat.h"
#include "rastio/jpeg_writer.h"
#include "rastio/save_options.h"

#include <opencv2/imgcodecs.hpp>

#include <set>

namespace {

using namespace rastio_test;

// Only the text after the last dot of the file name counts: the dot in the folder name dir.png is
// ignored and archive.tar.bmp is a BMP. A name without a dot is itself taken as an extension, so
// jpeg is known and noext is not.
TEST(FormatTable, ExtensionsMapToFormatsWithoutCase) {
  const struct {
    const char* in;
    uint32_t format;
  } cases[] = {{"X.JPG", RASTIO_FMT_JPEG}, {"a.tft", RASTIO_FMT_TFT},  {"a.fits", 0},
               {"dir.png/pic.Tiff", 4},    {"jpeg", 2},                {".webp", 5},
               {"photo.NEF", 17},          {"noext", 0},               {"", 0},
               {"a.", 0},                  {"archive.tar.bmp", 1},     {"x.dng", 6}};
  for (const auto& c : cases) EXPECT_EQ(Rastio_GetExtFmt(c.in), c.format) << c.in;
  EXPECT_EQ(Rastio_GetExtFmt(nullptr), 0u);
}

// Walks the extension table towards the records, then the format numbers back towards the
// extensions. The second half looks at numbers 0 to 19, so a format with a higher number needs a
// wider loop.
TEST(FormatTable, EveryExtensionHasARecordAndEveryRecordAnExtension) {
  std::set<uint32_t> withExtension;
  size_t n = 0;
  for (const RASTIO_EXTFMT* e = Rastio_ExtFmt(); e->extension != nullptr; ++e, ++n) {
    const RASTIO_FMTINFO* info = Rastio_GetFmtInfo(e->format);
    ASSERT_NE(info, nullptr) << e->extension;
    EXPECT_EQ(Rastio_GetExtFmt(e->extension), e->format) << e->extension;
    withExtension.insert(e->format);
  }
  // Keeps a nearly empty table from passing just because the loop above had little to check.
  EXPECT_GT(n, 10u);
  for (uint32_t f = 0; f <= 19; ++f) {
    const RASTIO_FMTINFO* info = Rastio_GetFmtInfo(f);
    if (!info) continue;
    EXPECT_EQ(info->format, f);
    EXPECT_TRUE(withExtension.count(f)) << f;
    EXPECT_GT(std::strlen(info->displayName), 0u);
    EXPECT_GT(std::strlen(info->description), 0u);
  }
}

TEST(FormatTable, RecordsCarryTheMeasurementFlagWhereTheBlockFits) {
  const struct {
    uint32_t format;
    bool exists;
    bool block;
  } cases[] = {{0, false, false}, {1, true, false}, {2, true, true},   {3, true, true},   {4, true, true},
               {5, true, false},  {6, true, false}, {7, false, false}, {16, true, true},  {17, true, false},
               {18, false, false}, {19, false, false}};
  for (const auto& c : cases) {
    const RASTIO_FMTINFO* info = Rastio_GetFmtInfo(c.format);
    // Comparing existence first means that a missing record stops the test instead of skipping the
    // flag check.
    ASSERT_EQ(info != nullptr, c.exists) << c.format;
    if (info) {
      EXPECT_EQ((info->flags & RASTIO_FMTF_MEASUREMENT) != 0, c.block) << c.format;
    }
  }
  EXPECT_STREQ(Rastio_GetFmtInfo(2)->displayName, "JPEG");
}

TEST(FormatOptions, DefaultsFollowTheDescriptions) {
  const struct {
    uint32_t format;
    size_t options;
  } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 0}, {16, 2}, {17, 0}};
  for (const auto& c : cases) EXPECT_EQ(rastio::OptionsOf(c.format).size(), c.options) << c.format;
  ImageInfo info{};
  rastio::ApplyBuiltInDefaults(RASTIO_FMT_JPEG, info);
  EXPECT_EQ(info.FormatNumber(), 2u);
  EXPECT_EQ(info.Quality(), 90u);
  // The same record is reused on purpose: each call has to set its own format's options whatever
  // the previous one left behind.
  rastio::ApplyBuiltInDefaults(RASTIO_FMT_PNG, info);
  EXPECT_EQ(info.PngLevel(), 3);
  rastio::ApplyBuiltInDefaults(RASTIO_FMT_TFT, info);
  EXPECT_EQ(info.tftForm, 1u);
  EXPECT_EQ(info.tftRatio, 100u);
  // An out-of-range stored value reads as the default.
  info.SetQuality(0);
  EXPECT_EQ(rastio::OptionValue(info, rastio::OptionsOf(RASTIO_FMT_JPEG)[0]), 90);
  EXPECT_EQ(info.formatOptions[10], 0) << "the open option is not an option of any format";
}

// 36-bit pictures are stored scaled to the full 16-bit range: other readers see a
// correctly exposed picture, and we get the same form back.
TEST(DeepForms, SignificantBitsSurviveWhileOtherReadersSeeFullRange) {
  const auto dir = ScratchDir("deep_forms");
  DibPtr pic = MakePicture(19, 11, 36, false, 4);
  // With and without other metadata: the significant bits must survive both ways.
  for (const char* name : {"d.png", "d.tif", "m.png", "m.tif"}) {
    const std::string path = (dir / name).string();
    ImageInfo save{};
    if (name[0] == 'm') rastio::SetFieldText(save.cameraModel, "Deep camera");
    ASSERT_NE(Rastio_Save(path.c_str(), pic.get(), &save), 0) << save.errorText;
    OwnedInfo info;
    OpenedDib back(Rastio_Open(path.c_str(), &info.info));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->biBitCount, 36) << name;
    EXPECT_STREQ(info.info.cameraModel, name[0] == 'm' ? "Deep camera" : "") << name;
    EXPECT_EQ(DifferentPixels(pic.get(), back.get()), 0u) << name;

    // IMREAD_UNCHANGED keeps the 16-bit samples and the channel count; the default mode would
    // reduce them to 8 bits.
    const cv::Mat seen = cv::imread(path, cv::IMREAD_UNCHANGED);
    ASSERT_EQ(seen.type(), CV_16UC3) << name;
    DibView v(pic.get());
    size_t wrong = 0;
    for (int y = 0; y < seen.rows; ++y)
      for (int x = 0; x < seen.cols; ++x) {
        const auto bgr = v.Bgr(x, seen.rows - 1 - y);
        const auto s = seen.at<cv::Vec3w>(y, x);
        // 36 bits per pixel are 12 per sample, and the factor 16 moves them to the top of a 16-bit
        // word: the largest value, 4095, becomes 65520. Our own reader must undo this, as the
        // pixel comparison above shows.
        for (int c = 0; c < 3; ++c) wrong += s[c] != bgr[size_t(c)] * 16;
      }
    EXPECT_EQ(wrong, 0u) << name;
  }
}

TEST(DeepForms, ThirtyTwoBitPicturesAreSavedOpaque) {
  const auto dir = ScratchDir("opaque");
  const std::string path = (dir / "o.png").string();
  DibPtr pic = MakePicture(9, 9, 32);
  ASSERT_NE(Rastio_Save(path.c_str(), pic.get(), nullptr), 0);
  const Bytes file = ReadFile(path);
  ASSERT_GT(file.size(), 26u);
  // After the 8-byte signature and the chunk's length and type, IHDR holds the width at 16, the
  // height at 20, the bit depth at 24 and the colour type at 25.
  EXPECT_EQ(file[25], 2) << "IHDR colour type: RGB without alpha";
  const cv::Mat seen = cv::imread(path, cv::IMREAD_UNCHANGED);
  EXPECT_EQ(seen.channels(), 3);
}

// In memory there is no extension: a plain TFT file is a BMP whose exact bitmap part is
// followed by the measurement block. Other BMPs stay BMPs, even with a wrong size field.
TEST(FormatDetection, PlainTftInMemoryIsToldFromBmp) {
  const auto dir = ScratchDir("detect_plain_tft");
  DibPtr pic = MakePicture(10, 6, 24, false, 2);
  std::vector<uint8_t> block(50, 9);
  ImageInfo save{};
  save.tftForm = 0;
  save.measurementBlock = block.data();
  save.measurementSize = uint32_t(block.size());
  ASSERT_NE(Rastio_Save((dir / "p.tft").c_str(), pic.get(), &save), 0) << save.errorText;
  ASSERT_NE(Rastio_Save((dir / "p.bmp").c_str(), pic.get(), nullptr), 0);

  struct Case {
    const char* what;
    Bytes bytes;
    uint32_t format;
    size_t block;
  };
  Bytes tft = ReadFile(dir / "p.tft");
  Bytes bmp = ReadFile(dir / "p.bmp");
  Bytes bmpWrongSize = bmp;
  // Byte 2 is the lowest byte of the file size field, so the flip changes the stated size by 16.
  // With 20 zero bytes appended, the stated size fits neither the bitmap nor the file, and the
  // tail must not be taken for a block.
  bmpWrongSize[2] ^= 0x10;
  bmpWrongSize.insert(bmpWrongSize.end(), 20, 0);
  const Case cases[] = {{"plain TFT", tft, RASTIO_FMT_TFT, 50},
                        {"BMP", bmp, RASTIO_FMT_BMP, 0},
                        {"BMP with a wrong size and trailing bytes", bmpWrongSize, RASTIO_FMT_BMP, 0}};
  for (const Case& c : cases) {
    OwnedInfo info;
    info.info.measurementSize = 1;
    OpenedDib dib(Rastio_OpenMemory(c.bytes.data(), c.bytes.size(), &info.info));
    ASSERT_TRUE(dib) << c.what << ": " << info.info.errorText;
    EXPECT_EQ(info.info.FormatNumber(), c.format) << c.what;
    EXPECT_EQ(info.info.measurementSize, c.block) << c.what;
    EXPECT_EQ(DifferentPixels(pic.get(), dib.get()), 0u) << c.what;
  }
}

// The check compares many samples at once: a single off-grey sample is found in every
// position of a pixel, in the blocks and in the tail of a row, while neighbouring grey
// pixels of different values stay grey.
TEST(Greyscale, CheckFindsOneOffSampleAnywhereInARow) {
  for (const uint16_t bitCount : {uint16_t(24), uint16_t(48)}) {
    const size_t sampleBytes = bitCount == 24 ? 1 : 2;
    for (const int width : {1, 7, 8, 9, 15, 16, 17, 33, 50}) {
      DibPtr pic = MakePicture(width, 2, bitCount, true, 1);
      DibView v(pic.get());
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x)
          for (size_t c = 0; c < 3; ++c) {
            // The three samples of a pixel get the same value while neighbours differ, so a check
            // that compared across pixels would report this picture as not grey. For 48 bits the
            // second byte varies with x too.
            uint8_t* sample = v.row(y) + (size_t(x) * 3 + c) * sampleBytes;
            sample[0] = uint8_t(x * 7 + y + 1);
            if (sampleBytes == 2) sample[1] = uint8_t(x);
          }
      ASSERT_EQ(rastio_checkgreyscale(pic.get()), 1) << bitCount << " width " << width;
      for (int x = 0; x < width; ++x)
        for (size_t c = 0; c < 3; ++c) {
          // Picks the sample's last byte, which for 48 bits is the high byte, so the flip changes
          // the value by 0x4000. Row 1 is the last row, so row 0 has to pass first. The flip is
          // undone after each check, leaving one wrong sample at a time.
          uint8_t* byte = v.row(1) + (size_t(x) * 3 + c) * sampleBytes + (sampleBytes - 1);
          *byte ^= 0x40;
          EXPECT_EQ(rastio_checkgreyscale(pic.get()), 0) << bitCount << " width " << width << " x " << x << " c " << c;
          *byte ^= 0x40;
        }
    }
  }
}

TEST(Greyscale, CheckAndConvertGiveOneSampleRecords) {
  struct Case {
    uint16_t bitCount;
    uint16_t recordBits;
    size_t sampleBytes;
  };
  // The record's bit count is a third of the picture's: 36 gives 12 and 48 gives 16, both held in
  // two-byte samples.
  for (const Case c : {Case{24, 8, 1}, Case{36, 12, 2}, Case{48, 16, 2}}) {
    DibPtr grey = MakePicture(5, 3, c.bitCount, true, 1);
    ASSERT_EQ(rastio_checkgreyscale(grey.get()), 1) << c.bitCount;
    BITMAPINFOHEADER* raw = rastio_convertgreyscale(grey.get(), 0);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->biWidth, 5);
    EXPECT_EQ(raw->biHeight, 3);
    EXPECT_EQ(raw->biBitCount, c.recordBits);
    // Rows unpadded, stored order kept: sample (x, y) is at y * width + x.
    const uint8_t* samples = reinterpret_cast<const uint8_t*>(raw) + 40;
    DibView v(grey.get());
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        unsigned s = samples[(size_t(y) * 5 + size_t(x)) * c.sampleBytes];
        if (c.sampleBytes == 2) s = rastio::ReadLe16(samples + (size_t(y) * 5 + size_t(x)) * 2);
        // The picture is grey, so the middle sample stands for all three.
        EXPECT_EQ(s, v.Bgr(x, y)[1]) << x << "," << y;
      }
    Rastio_Free(raw);

    // One pixel off grey and the check answers 0.
    uint8_t* p = v.row(2) + (c.bitCount == 24 ? 3 * 4 : 6 * 4);
    p[0] ^= 1;
    EXPECT_EQ(rastio_checkgreyscale(grey.get()), 0) << c.bitCount;
  }
  for (uint16_t other : {1, 4, 8, 32}) {
    // These pictures are requested as grey, so the refusal comes from their form and not from
    // their colours.
    DibPtr pic = MakePicture(5, 3, other, true, 1);
    EXPECT_EQ(rastio_checkgreyscale(pic.get()), 0) << other;
    EXPECT_EQ(rastio_convertgreyscale(pic.get(), 0), nullptr) << other;
  }
  EXPECT_EQ(rastio_checkgreyscale(nullptr), 0);
  EXPECT_EQ(rastio_convertgreyscale(nullptr, 0), nullptr);
}

}  // namespace

namespace {

// JPEG is written from the stored rows without a top-down copy: the file must be the
// one OpenCV's encoder makes of the top-down picture with the same quality, at sizes
// that end inside a block and inside a 4:2:0 macroblock, for colour and grey.
TEST(JpegWriter, WritesWhatOpenCvWritesOfTheTopDownPicture) {
  // JPEG works in 8 x 8 blocks and, with 4:2:0 colour, in 16 x 16 macroblocks. The sizes lie just
  // below, on and just above those edges, and 1 is the smallest picture possible.
  for (const bool grey : {false, true})
    for (const int width : {1, 2, 15, 16, 17, 33})
      for (const int height : {1, 9, 17}) {
        const rastio::DibPtr dib = MakePicture(width, height, grey ? 8 : 24, grey, height / 2);
        for (const int quality : {1, 90}) {
          const rastio::Bytes ours = rastio::WriteJpeg(dib.get(), quality);
          const rastio::Bytes peer = rastio::EncodeJpeg(rastio::ToEncodePicture(dib.get()), quality);
          ASSERT_EQ(ours, peer) << (grey ? "grey " : "colour ") << width << " x " << height << " q" << quality;
        }
      }
  // Noise at quality 100 makes a file larger than the writer's first buffer.
  const rastio::DibPtr noise = MakePicture(300, 200, 24);
  const auto l = dib_layout::LayoutOf(*noise);
  uint8_t* p = rastio::PixelsOf(noise.get(), l);
  uint32_t seed = 1;
  // A fixed start value gives the same noise on every run. The top byte of the state is used
  // because the low bits of such a generator repeat quickly; the first state, 1015568748, gives
  // 60.
  for (uint64_t i = 0; i < l.pixelBytes; ++i) p[i] = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  const rastio::Bytes big = rastio::WriteJpeg(noise.get(), 100);
  // Proves that the file really passed 64 KiB. Without this check, a smaller file would leave the
  // growing of the buffer untested.
  EXPECT_GT(big.size(), size_t(64) << 10);
  EXPECT_EQ(big, rastio::EncodeJpeg(rastio::ToEncodePicture(noise.get()), 100));
}

}  // namespace
