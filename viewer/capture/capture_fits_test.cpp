#include "capture/capture_fits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/dib_fixtures.h"
#include "imaging/fits_oracle.h"
#include "capture/raw_frame_fixture.h"

namespace kestrix {
namespace {

using fits_test::ExpectVerified;
using fits_test::Folder;
using fits_test::ReadWithAstropy;

std::vector<uint8_t> RawFrame(const char* code, int32_t width, int32_t height, uint16_t bits) {
  std::vector<uint8_t> frame = testing::RawFrameRecord(width, height, bits, code);
  const size_t header = sizeof(BITMAPINFOHEADER);
  for (size_t i = header; i < frame.size(); ++i) frame[i] = uint8_t(i * 7);
  if (bits > 8) {
    for (size_t i = header + 1; i < frame.size(); i += 2) frame[i] &= uint8_t((1u << (bits - 8)) - 1);
  }
  return frame;
}

CaptureInfo Record() {
  CaptureInfo info;
  info.exposureNumerator = 250000;
  info.exposureDenominator = 1000000;
  info.gain = 300;
  std::strcpy(info.cameraModel, "SIM-M15D3");
  info.pixelWidth = 3.75f;
  info.binning = 2;
  return info;
}

// A store with every field enabled, so every keyword the record carries is written.
struct Store {
  Store() {
    store.BuildFieldTable();
    for (const auto& f : std::vector<MetadataField>(store.fields())) store.SetFieldEnabled(f.key, true);
  }
  MetadataStore store{Edition::kAstronomy};
};

TEST(WriteCaptureFits, BayerFramesAndPicturesPassTheVerifierWithTheirKeywords) {
  Store s;
  const CaptureFitsContext context{&s.store, {}};
  const std::string dir = Folder("capture_fits");
  const auto rggb = RawFrame("RGGB", 16, 12, 12);
  const auto gbrg = RawFrame("GBRG", 10, 7, 8);
  const Dib rgb = fixtures::Rgb24Filled(10, 6, 10, 20, 30);
  const Dib grey = fixtures::Grey8Filled(5, 4, 77);
  const std::vector<std::string> paths = {dir + "/rggb.fits", dir + "/gbrg.fit", dir + "/rgb.fits", dir + "/grey.fits"};
  ASSERT_TRUE(WriteCaptureFits(rggb, Record(), 0, 1, paths[0], context));
  ASSERT_TRUE(WriteCaptureFits(gbrg, Record(), 1, 0, paths[1], context));
  ASSERT_TRUE(WriteCaptureFits(rgb, Record(), 0, 1, paths[2], context));
  ASSERT_TRUE(WriteCaptureFits(grey, Record(), 2, 1, paths[3], context));
  ExpectVerified(paths);
  const auto oracle = ReadWithAstropy(paths);
  // The frame's last memory row is the top FITS row, so an even height starts with the
  // second pattern row. (The engine's code "GBRG" names the first-row pattern GR/BG.)
  EXPECT_EQ(oracle.at(paths[0]).Key("BAYERPAT"), "GBRG");
  EXPECT_EQ(oracle.at(paths[1]).Key("BAYERPAT"), "GRBG");
  for (const auto& p : paths) {
    SCOPED_TRACE(p);
    EXPECT_EQ(oracle.at(p).Key("EXPTIME"), "0.25");
    EXPECT_EQ(oracle.at(p).Key("GAIN"), "300");
    EXPECT_EQ(oracle.at(p).Key("INSTRUME"), "SIM-M15D3");
    EXPECT_EQ(oracle.at(p).Key("XBINNING"), "2");
  }
  EXPECT_EQ(oracle.at(paths[2]).Key("BAYERPAT"), "<none>");
}

TEST(WriteCaptureFits, ImageWriterNeedsAWholeExposure) {
  CaptureInfo info;
  info.exposureNumerator = 0;
  info.exposureDenominator = 1000;
  EXPECT_EQ(CaptureFitsMetadata(info, {}, true).exposure, 0.0);
  info.exposureNumerator = 5;
  info.exposureDenominator = 0;  // no unit: never divided by
  EXPECT_EQ(CaptureFitsMetadata(info, {}, true).exposure, 0.0);
  EXPECT_EQ(CaptureFitsMetadata(info, {}, false).exposure, 0.0);
  info.exposureDenominator = 1000;
  EXPECT_DOUBLE_EQ(CaptureFitsMetadata(info, {}, true).exposure, 0.005);
}

TEST(WriteCaptureFits, RefusesAFrameShorterThanItsHeaderClaims) {
  const std::string dir = Folder("capture_fits_short");
  auto frame = RawFrame("RGGB", 16, 12, 12);
  frame.resize(frame.size() - 2);
  EXPECT_FALSE(WriteCaptureFits(frame, Record(), 0, 1, dir + "/short.fits", {}));
  auto plain = RawFrame("RGGB", 16, 12, 12);
  std::memset(plain.data() + 16, 0, 4);  // no format code: not a raw frame
  EXPECT_FALSE(WriteCaptureFits(plain, Record(), 0, 1, dir + "/plain.fits", {}));
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
}  // namespace kestrix
