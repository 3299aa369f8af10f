/*
 * Writes synthetic raw frames and pictures to FITS files and reads them back through an outside
 * verifier and Astropy, so the writers are not judged by their own reader. The helpers supply
 * frames with a known byte pattern, a filled capture record and a store with its fields enabled.
 * The later tests replace the save dialog with lambdas that choose a path, cancel, or name a
 * folder that does not exist, and count the calls of the failure callback.
 */
#include "capture/capture_fits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "imaging/dib_fixtures.h"
#include "imaging/fits_oracle.h"
#include "capture/raw_frame_fixture.h"

namespace kestrix {
namespace {

using fits_test::ExpectVerified;
using fits_test::Folder;
using fits_test::ReadWithAstropy;

// Builds header and samples, then overwrites the samples with a repeating pattern, so that
// neighbouring samples differ and a shifted or swapped read would show.
std::vector<uint8_t> RawFrame(const char* code, int32_t width, int32_t height, uint16_t bits) {
  std::vector<uint8_t> frame = testing::RawFrameRecord(width, height, bits, code);
  const size_t header = sizeof(BITMAPINFOHEADER);
  for (size_t i = header; i < frame.size(); ++i) frame[i] = uint8_t(i * 7);
  if (bits > 8) {
    // Samples are stored low byte first, so the odd offsets hold the high bytes. At 12 bits the
    // mask is 0x0F, which keeps each sample at or below 4095.
    for (size_t i = header + 1; i < frame.size(); i += 2) frame[i] &= uint8_t((1u << (bits - 8)) - 1);
  }
  return frame;
}

CaptureInfo Record() {
  CaptureInfo info;
  // 250000 / 1000000 of a second, read back below as EXPTIME 0.25.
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
    // Loops over a copy, so that enabling a field in the store cannot disturb the iteration.
    for (const auto& f : std::vector<MetadataField>(store.fields())) store.SetFieldEnabled(f.key, true);
  }
  // Members are initialised before the constructor body runs, so the store is ready there although
  // it is declared below it.
  MetadataStore store{Edition::kAstronomy};
};

TEST(WriteCaptureFits, BayerFramesAndPicturesPassTheVerifierWithTheirKeywords) {
  Store s;
  // The context holds just a pointer to the store, so `s` has to live until the last write.
  const CaptureFitsContext context{&s.store, {}};
  const std::string dir = Folder("capture_fits");
  // The two frames differ in depth, Bayer order and in even against odd height; an odd height
  // would expose a writer that flips the rows and so shifts the pattern.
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
  // The frame's first memory row is the top of the picture and the first FITS row,
  // whatever the height. (The engine's code "GBRG" names the first-row pattern GR/BG.)
  EXPECT_EQ(oracle.at(paths[0]).Key("BAYERPAT"), "RGGB");
  EXPECT_EQ(oracle.at(paths[1]).Key("BAYERPAT"), "GRBG");
  for (const auto& p : paths) {
    SCOPED_TRACE(p);
    EXPECT_EQ(oracle.at(p).Key("EXPTIME"), "0.25");
    EXPECT_EQ(oracle.at(p).Key("GAIN"), "300");
    EXPECT_EQ(oracle.at(p).Key("INSTRUME"), "SIM-M15D3");
    EXPECT_EQ(oracle.at(p).Key("XBINNING"), "2");
  }
  // A finished picture has no colour mosaic, so the keyword must be absent.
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
  // The raw rule is looser than the image rule, but it too must give 0 for a zero denominator.
  EXPECT_EQ(CaptureFitsMetadata(info, {}, false).exposure, 0.0);
  info.exposureDenominator = 1000;
  EXPECT_DOUBLE_EQ(CaptureFitsMetadata(info, {}, true).exposure, 0.005);
}

TEST(WriteCaptureFits, RefusesAFrameShorterThanItsHeaderClaims) {
  const std::string dir = Folder("capture_fits_short");
  auto frame = RawFrame("RGGB", 16, 12, 12);
  // Takes away one 16-bit sample: 382 bytes remain where the header calls for 384.
  frame.resize(frame.size() - 2);
  EXPECT_FALSE(WriteCaptureFits(frame, Record(), 0, 1, dir + "/short.fits", {}));
  auto plain = RawFrame("RGGB", 16, 12, 12);
  // Byte 16 of a BITMAPINFOHEADER is biCompression, the field that carries the Bayer order.
  std::memset(plain.data() + 16, 0, 4);  // no format code: not a raw frame
  EXPECT_FALSE(WriteCaptureFits(plain, Record(), 0, 1, dir + "/plain.fits", {}));
  // Both refusals must come before the output is opened, so not even an empty file is left behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

// Finds the largest 16-bit sample, low byte first, in the ".raw" file next to the FITS file. That
// file must exist already, which is why the callers run ReadWithAstropy before this.
uint16_t LargestSample(const std::string& fitsPath) {
  const fits_test::Bytes data = fits_test::ReadAll(fitsPath + ".raw");
  uint16_t top = 0;
  for (size_t i = 0; i + 1 < data.size(); i += 2) top = std::max<uint16_t>(top, uint16_t(data[i] | data[i + 1] << 8));
  return top;
}

// Without a dialog the capture goes to its path uncompressed with the stored stretch;
// with one, where and as the dialog says.
TEST(SaveCaptureFits, WritesToThePathOrWhereTheDialogSays) {
  const std::string dir = Folder("save_capture_fits");
  const auto frame = RawFrame("RGGB", 16, 12, 12);
  // Worked out from the frame itself, as the expected value for both the stretched and the plain
  // file.
  uint16_t largest = 0;
  for (size_t i = sizeof(BITMAPINFOHEADER); i + 1 < frame.size(); i += 2)
    largest = std::max<uint16_t>(largest, uint16_t(frame[i] | frame[i + 1] << 8));
  int failures = 0;
  const auto failed = [&failures] { ++failures; };
  const std::string stretched = dir + "/stretched.fits", plain = dir + "/plain.fits";
  // A null callback selects the direct path. The still refers to the frame's bytes without owning
  // them, so `frame` must outlive the call.
  ASSERT_TRUE(SaveCaptureFits({frame, nullptr}, Record(), nullptr, stretched, 1, {}, failed));
  ASSERT_TRUE(SaveCaptureFits({frame, nullptr}, Record(), nullptr, plain, 0, {}, failed));

  std::vector<int> offered;
  const std::string chosen = dir + "/chosen.fit";
  const FitsSaveAsk ask = [&](int bits) -> std::optional<FitsSaveChoice> {
    offered.push_back(bits);
    // The path differs from the one passed to SaveCaptureFits, which shows that the dialog's
    // answer replaces it.
    return FitsSaveChoice{chosen, {0, 0}};
  };
  const Dib deep = fixtures::Blank(6, 4, 48);
  ASSERT_TRUE(SaveCaptureFits({{}, &deep}, Record(), ask, dir + "/unused.fits", 1, {}, failed));
  EXPECT_EQ(offered, std::vector<int>{16});
  EXPECT_FALSE(std::filesystem::exists(dir + "/unused.fits"));
  EXPECT_EQ(failures, 0);

  const std::vector<std::string> written = {stretched, plain, chosen};
  ExpectVerified(written);
  const auto oracle = ReadWithAstropy(written);
  // The stretch moves 12-bit samples up by 4 bits to fill 16, so 0x0ABC becomes 0xABC0; without it
  // the values stay as captured.
  EXPECT_EQ(LargestSample(stretched), largest << 4);
  EXPECT_EQ(LargestSample(plain), largest);
  // A colour picture is stored as three planes, which adds a third axis to width and height.
  EXPECT_EQ(oracle.at(chosen).Key("NAXIS"), "3");
}

TEST(SaveCaptureFits, TheDialogsDepthCancelAndFailure) {
  const auto frame = RawFrame("RGGB", 16, 12, 12);
  const Dib rgb = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  // 42 bits per pixel is 14 for each of the three channels.
  const Dib deep = fixtures::Blank(4, 4, 42);
  EXPECT_EQ(CaptureFitsDialogBits({frame, nullptr}), 12);
  EXPECT_EQ(CaptureFitsDialogBits({{}, &rgb}), 8);
  EXPECT_EQ(CaptureFitsDialogBits({{}, &deep}), 14);

  int failures = 0;
  const auto failed = [&failures] { ++failures; };
  const std::string dir = Folder("save_capture_fits_cancel");
  const FitsSaveAsk cancel = [](int) { return std::optional<FitsSaveChoice>(); };
  EXPECT_FALSE(SaveCaptureFits({frame, nullptr}, Record(), cancel, dir + "/x.fits", 1, {}, failed));
  EXPECT_EQ(failures, 0) << "a cancelled dialog is no failure";
  // The parent folder is missing and must not be created, so the write fails after the dialog has
  // been answered.
  const FitsSaveAsk nowhere = [&](int) {
    return std::optional<FitsSaveChoice>(FitsSaveChoice{dir + "/missing/x.fits", {0, 1}});
  };
  EXPECT_FALSE(SaveCaptureFits({frame, nullptr}, Record(), nowhere, dir + "/x.fits", 1, {}, failed));
  EXPECT_EQ(failures, 1);
  // Also shows that a failed write does not fall back to the path the caller passed.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
}  // namespace kestrix
