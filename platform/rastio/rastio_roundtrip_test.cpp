/*
 * Saves generated pictures with Rastio_Save, reopens them with Rastio_Open and checks that size,
 * depth, row order and pixels survive. The first test runs once for each row of a case table,
 * which gives the save options, the depth expected back and how strictly to compare. The second
 * sweeps picture forms against file extensions with a zeroed record, and also checks that saving
 * leaves the caller's bitmap alone. Both rely on MakePicture drawing a bright band at the top, red
 * in colour pictures, to reveal a flipped result.
 */
#include "rastio/rastio_test_support.h"

#include <functional>

namespace {

using namespace rastio_test;

// Exact also wants palette and indices unchanged for palette sources; SameColours allows another
// depth; Psnr sets a floor for lossy formats; MarkerOnly adds nothing to the band checks made for
// each case.
enum class Compare { Exact, SameColours, Psnr, MarkerOnly };

struct Case {
  const char* name;
  const char* ext;
  uint16_t bitCount;
  bool grey;
  uint32_t format;              // format number put in the record (0: by extension)
  // Format options count only when the record's format number is the format being written;
  // otherwise the save uses the built-in defaults. A case that sets one therefore sets format as
  // well. The TFT fields apply either way, so those cases leave format at 0.
  std::function<void(ImageInfo&)> options;
  uint16_t reopenedBitCount;
  Compare compare;
  double minPsnr = 0;
};

void Tiff(ImageInfo& i, uint8_t compression) { i.formatOptions[9] = compression; }

// Depth can change on the way: a 32-bit picture is written to BMP as 24 bits, an 8-bit palette PNG
// comes back as 24, and DNG comes back as 48. The local static is built on first use, so it is
// ready when the tests are registered.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"bmp1", "bmp", 1, false, 0, {}, 1, Compare::Exact},
      {"bmp4", "bmp", 4, false, 0, {}, 4, Compare::Exact},
      {"bmp8", "bmp", 8, false, 0, {}, 8, Compare::Exact},
      {"bmp24", "bmp", 24, false, 0, {}, 24, Compare::Exact},
      {"bmp32", "bmp", 32, false, 0, {}, 24, Compare::SameColours},
      {"jpeg24", "jpg", 24, false, 2, [](ImageInfo& i) { i.SetQuality(95); }, 24, Compare::Psnr, 40},
      {"jpeg_grey", "jpg", 8, true, 2, [](ImageInfo& i) { i.SetQuality(95); }, 8, Compare::Psnr, 40},
      {"png8_grey", "png", 8, true, 0, {}, 8, Compare::Exact},
      {"png8_palette", "png", 8, false, 0, {}, 24, Compare::SameColours},
      {"png24", "png", 24, false, 0, {}, 24, Compare::Exact},
      {"png30", "png", 30, false, 0, {}, 30, Compare::Exact},
      {"png36", "png", 36, false, 0, {}, 36, Compare::Exact},
      {"png48", "png", 48, false, 3, [](ImageInfo& i) { i.formatOptions[8] = 9; }, 48, Compare::Exact},
      {"tiff8_none", "tif", 8, false, 4, [](ImageInfo& i) { Tiff(i, 0); }, 8, Compare::Exact},
      {"tiff8_lzw", "tif", 8, false, 4, [](ImageInfo& i) { Tiff(i, 1); }, 8, Compare::Exact},
      {"tiff8_deflate", "tif", 8, false, 4, [](ImageInfo& i) { Tiff(i, 2); }, 8, Compare::Exact},
      {"tiff8_grey", "tif", 8, true, 0, {}, 8, Compare::Exact},
      {"tiff24_none", "tif", 24, false, 4, [](ImageInfo& i) { Tiff(i, 0); }, 24, Compare::Exact},
      {"tiff24_lzw", "tif", 24, false, 4, [](ImageInfo& i) { Tiff(i, 1); }, 24, Compare::Exact},
      {"tiff24_deflate", "tif", 24, false, 4, [](ImageInfo& i) { Tiff(i, 2); }, 24, Compare::Exact},
      {"tiff36_none", "tif", 36, false, 4, [](ImageInfo& i) { Tiff(i, 0); }, 36, Compare::Exact},
      {"tiff36_lzw", "tif", 36, false, 4, [](ImageInfo& i) { Tiff(i, 1); }, 36, Compare::Exact},
      {"tiff36_deflate", "tif", 36, false, 4, [](ImageInfo& i) { Tiff(i, 2); }, 36, Compare::Exact},
      {"tiff48_none", "tiff", 48, false, 4, [](ImageInfo& i) { Tiff(i, 0); }, 48, Compare::Exact},
      {"tiff48_lzw", "tiff", 48, false, 4, [](ImageInfo& i) { Tiff(i, 1); }, 48, Compare::Exact},
      {"tiff48_deflate", "tiff", 48, false, 4, [](ImageInfo& i) { Tiff(i, 2); }, 48, Compare::Exact},
      {"webp_lossless", "webp", 24, false, 5, [](ImageInfo& i) { i.formatOptions[11] = 1; }, 24, Compare::Exact},
      {"webp_lossy", "webp", 24, false, 5, [](ImageInfo& i) { i.SetQuality(90); }, 24, Compare::Psnr, 30},
      {"dng24", "dng", 24, false, 0, {}, 48, Compare::MarkerOnly},
      {"dng48", "dng", 48, false, 0, {}, 48, Compare::MarkerOnly},
      {"tft0_24", "tft", 24, false, 0, [](ImageInfo& i) { i.tftForm = 0; }, 24, Compare::Exact},
      {"tft0_4", "tft", 4, false, 0, [](ImageInfo& i) { i.tftForm = 0; }, 4, Compare::Exact},
      {"tft1_24", "tft", 24, false, 0, [](ImageInfo& i) { i.tftForm = 1; }, 24, Compare::Exact},
      {"tft1_8", "tft", 8, false, 0, [](ImageInfo& i) { i.tftForm = 1; }, 8, Compare::Exact},
      {"tft2_24", "tft", 24, false, 0, [](ImageInfo& i) { i.tftForm = 2; i.tftRatio = 100; }, 24, Compare::Psnr, 35},
  };
  return cases;
}

class RoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(RoundTrip, ReopensWithTheSameGeometryFormAndOrder) {
  const Case& c = GetParam();
  const auto dir = ScratchDir(std::string("roundtrip_") + c.name);
  const std::string path = (dir / (std::string("picture.") + c.ext)).string();
  // The odd width forces row padding: 67 pixels of 24 bits take 201 bytes and a stride of 204.
  // Unequal sides would also show swapped dimensions.
  constexpr int kWidth = 67, kHeight = 48;
  DibPtr source = MakePicture(kWidth, kHeight, c.bitCount, c.grey);

  ImageInfo save{};
  save.SetFormatNumber(c.format);
  if (c.options) c.options(save);
  ASSERT_NE(Rastio_Save(path.c_str(), source.get(), &save), 0) << save.errorText;

  OwnedInfo opened;
  OpenedDib back(Rastio_Open(path.c_str(), &opened.info));
  ASSERT_TRUE(back) << opened.info.errorText;
  EXPECT_EQ(opened.info.FormatNumber(), Rastio_GetExtFmt(path.c_str()));
  EXPECT_EQ(back->biWidth, kWidth);
  EXPECT_EQ(back->biHeight, kHeight);
  // Stops here on a mismatch, as the sample limit and the palette comparison below assume this
  // depth.
  ASSERT_EQ(back->biBitCount, c.reopenedBitCount);
  EXPECT_EQ(back->biSize, 40u);
  EXPECT_EQ(back->biSizeImage, dib_layout::Stride(kWidth, c.reopenedBitCount) * kHeight);

  // Bottom-up: the picture's top band is the last stored rows.
  DibView v(back.get());
  const double max = dib_layout::DeepSampleMax(c.reopenedBitCount);
  // Row 0 is the first stored row, so the top of the picture is row 47. Samples run blue, green,
  // red, and index 2 is red.
  const auto top = v.Bgr(kWidth / 2, kHeight - 1);
  const auto bottom = v.Bgr(kWidth / 2, 0);
  EXPECT_GE(top[2], 0.75 * max) << "last stored row is the top row";
  // In grey pictures the three samples are equal, so a low green cannot go with a high red. For
  // the same reason the bottom row check below holds for them whatever the order.
  if (!c.grey) {
    EXPECT_LE(top[1], 0.25 * max);
  }
  EXPECT_FALSE(bottom[2] >= 0.75 * max && bottom[1] <= 0.25 * max && bottom[0] <= 0.25 * max)
      << "the first stored row must not be the top band";

  // Looks at every sample, because samples left scaled to a wider range would pass the lower bound
  // above and still exceed what the depth allows.
  if (dib_layout::IsDeepBitCount(c.reopenedBitCount)) {
    unsigned hi = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (unsigned s : v.Bgr(x, y)) hi = std::max(hi, s);
    EXPECT_LE(hi, unsigned(max));
  }

  switch (c.compare) {
    case Compare::Exact:
      EXPECT_EQ(DifferentPixels(source.get(), back.get()), 0u);
      // Equal colours could still hide a reordered palette, so table and indices are compared as
      // bytes. Source and result have the same depth in these cases, so one size fits both.
      if (dib_layout::IsPaletteBitCount(c.bitCount)) {
        EXPECT_EQ(std::memcmp(rastio::PaletteOf(source.get()), rastio::PaletteOf(back.get()),
                              dib_layout::ColourTableBytes(c.bitCount)), 0) << "palette kept";
        EXPECT_EQ(std::memcmp(DibView(source.get()).row(0), v.row(0), size_t(v.l.pixelBytes)), 0) << "indices kept";
      }
      break;
    case Compare::SameColours:
      EXPECT_EQ(DifferentPixels(source.get(), back.get()), 0u);
      break;
    case Compare::Psnr:
      EXPECT_GE(Psnr(source.get(), back.get()), c.minPsnr);
      break;
    case Compare::MarkerOnly:
      break;
  }
}

// GoogleTest needs unique names made of letters, digits and underscores, so the case names must
// keep to that.
INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Every form the viewer holds saves in every writable format (TFT takes the forms its
// reader knows) and reopens the right way up. LibRaw reads no raw picture below 22
// pixels a side, hence the size.
TEST(EveryForm, SavesInEveryFormatAndReopensUpright) {
  const auto dir = ScratchDir("every_form");
  struct Form {
    uint16_t bitCount;
    bool grey;
  };
  constexpr Form kForms[] = {{1, false}, {4, false}, {8, true}, {8, false}, {24, false},
                             {32, false}, {30, false}, {36, false}, {48, false}};
  constexpr const char* kExts[] = {"bmp", "jpg", "png", "tif", "webp", "dng", "tft"};
  for (const Form& f : kForms) {
    DibPtr pic = MakePicture(24, 22, f.bitCount, f.grey, 4);
    for (const char* ext : kExts) {
      const std::string what = std::to_string(f.bitCount) + (f.grey ? " grey " : " ") + ext;
      // The g keeps the two 8-bit forms apart: 8g.png is grey and 8.png has a palette.
      const std::string path = (dir / (std::to_string(f.bitCount) + (f.grey ? "g." : ".") + ext)).string();
      ImageInfo save{};
      // TFT takes 1, 4, 8 and 24 bits, so the 30, 32, 36 and 48-bit forms must be refused, with
      // the depth named in the error text.
      const bool tftRefuses = std::string(ext) == "tft" && !(f.bitCount <= 8 || f.bitCount == 24);
      const auto before = dib_layout::LayoutOf(*pic).blockSize;
      const std::vector<uint8_t> original(reinterpret_cast<uint8_t*>(pic.get()),
                                          reinterpret_cast<uint8_t*>(pic.get()) + before);
      const int saved = Rastio_Save(path.c_str(), pic.get(), &save);
      EXPECT_EQ(std::memcmp(original.data(), pic.get(), before), 0) << what << ": saving changed the caller's picture";
      if (tftRefuses) {
        EXPECT_EQ(saved, 0) << what;
        EXPECT_NE(std::string(save.errorText).find(std::to_string(f.bitCount)), std::string::npos) << save.errorText;
        continue;
      }
      ASSERT_NE(saved, 0) << what << ": " << save.errorText;
      OwnedInfo back;
      OpenedDib dib(Rastio_Open(path.c_str(), &back.info));
      ASSERT_TRUE(dib) << what << ": " << back.info.errorText;
      EXPECT_EQ(dib->biWidth, 24) << what;
      EXPECT_EQ(dib->biHeight, 22) << what;
      // Taken from the depth that came back, which may differ from the one saved. Of the 22 rows,
      // 21 is the last stored and so the top.
      const double max = dib_layout::DeepSampleMax(dib->biBitCount);
      EXPECT_GE(DibView(dib.get()).Bgr(12, 21)[2], 0.7 * max) << what << " top row is the last stored row";
    }
  }
}

}  // namespace
