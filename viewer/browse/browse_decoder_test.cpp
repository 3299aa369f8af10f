// The loader's decoder by edition, over real files: a SER file, FITS files written by
// the imaging core, a TFT and a PNG written by Rastio.
#include <gtest/gtest.h>

#include <cstring>

#include "browse_loader.h"
#include "browse_test_support.h"
#include "imaging/bayer_patterns.h"
#include "imaging/fits_files.h"
#include "imaging/ser_reader.h"
#include "ostrel.h"

namespace kestrix::browse {
namespace {

using testing::ScratchFolder;

TEST(BrowseDecoder, EachEditionReadsItsOwnFilesAndTheRestThroughTheImageLibrary) {
  BindDemosaic(&Ostrel_deBayerV2);  // as the program binds it at start-up
  const std::string folder = ScratchFolder("browse_decoder");
  // A one-frame grey SER file of 16 x 8, every sample 9.
  std::vector<uint8_t> ser(kSerHeaderSize, 0);
  std::memcpy(ser.data(), "LUCAM-RECORDER", 14);
  const uint32_t fields[] = {0, 0, 16, 8, 8, 1};  // mono, byte order, width, height, bits, frames
  std::memcpy(ser.data() + 18, fields, sizeof fields);
  ser.insert(ser.end(), 16 * 8, 9);
  testing::WriteBytes(folder + "night.SER", ser);
  Dib colour = fixtures::Blank(5, 3, 24);
  fixtures::Noise(colour, 4);
  ASSERT_EQ(SaveFitsImage(folder + "m31.fits", colour, {}, false), 0);
  std::filesystem::copy_file(folder + "m31.fits", folder + "m31.fit");
  ASSERT_TRUE(testing::WritePicture(folder + "plain.png", 7, 2));
  ASSERT_TRUE(testing::WritePicture(folder + "own.tft", 3, 3));

  struct Case {
    Edition edition;
    const char* name;
    int width;  // 0: nothing decoded
  };
  const Case cases[] = {
      {Edition::kAstronomy, "night.SER", 16}, {Edition::kAstronomy, "m31.fits", 5}, {Edition::kAstronomy, "m31.fit", 5},
      {Edition::kAstronomy, "plain.png", 7}, {Edition::kStandard, "m31.fits", 0},  {Edition::kStandard, "night.SER", 0},
      {Edition::kStandard, "own.tft", 3},    {Edition::kStandard, "plain.png", 7}, {Edition::kStandard, "absent.png", 0},
  };
  for (const Case& c : cases) {
    const Dib picture = EditionDecoder(c.edition)(folder + c.name);
    EXPECT_EQ(int(picture.empty() ? 0 : picture.width()), c.width)
        << c.name << (c.edition == Edition::kAstronomy ? " (astronomy)" : " (standard)");
  }
}

}  // namespace
}  // namespace kestrix::browse
