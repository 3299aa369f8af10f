/*
 * Saves small generated pictures with capture values in the record and checks the result from two
 * sides. The exiv2 program, run as a separate process, shows what other software reads in the
 * file, and Rastio_Open shows what comes back into the record. The helpers supply a filled record,
 * the byte ranges of it to compare, and exiv2's printed tags with a matcher for them. The exiv2
 * command must be on the search path, since printing and editing go through the shell.
 */
#include "rastio/rastio_test_support.h"

#include <cstdio>
#include <regex>

namespace {

using namespace rastio_test;
using rastio::SetFieldText;

// Coordinates are whole millionths of a degree, negative for south: -45500000 is 45.5 degrees,
// printed as 45deg 30' 0". The format number stays 0, so a save takes the format from the file
// name.
ImageInfo FullInfo() {
  ImageInfo i{};
  i.exposureNumerator = 4000;  // 4 ms: 1/250 s
  i.exposureDenominator = 1000000;
  i.latitude = -45500000;  // 45.5 S
  i.longitude = 12345678;
  i.SetTimeStamp(123456789012345ull);
  i.frameNumber = 77;
  i.imageIdFlag = 1;
  SetFieldText(i.dateTaken, "2024-03-05T21:07:09");
  SetFieldText(i.dateDigitized, "2024-03-05T21:07:10");
  SetFieldText(i.cameraModel, "Model X");
  SetFieldText(i.serialNumber, "SN0123");
  SetFieldText(i.copyright, "(c) Observatory");
  SetFieldText(i.observer, "Zo\xC3\xAB");
  SetFieldText(i.comment, "Seeing 2\xE2\x80\xB3, clear");
  SetFieldText(i.description, "Orion nebula");
  i.monoFlag = 1;
  i.pixelWidth = 3.75f;
  i.pixelHeight = 2.9f;
  i.resolution = 0.125;
  i.gain = 300;
  i.binning = 2;
  SetFieldText(i.sensorTemperature, "-10.5");
  SetFieldText(i.object, "M42");
  SetFieldText(i.imageType, "Light");
  return i;
}

// The bytes of the capture fields, the parts of the record a file carries.
struct Range {
  size_t from, to;
};
// Literal, half-open byte offsets into ImageInfo, so they must move with any change to its layout:
// {1722, 1723} is the single byte 1722. Bytes in the gaps, such as 72, are not compared.
constexpr Range kCaptureRanges[] = {
    {32, 48}, {60, 72}, {73, 1209}, {1722, 1723}, {1764, 1772}, {1776, 2208},
};

// The path goes to the shell in single quotes, so it must not contain one. Errors and the exit
// status are ignored: a tool that fails to run gives an empty string, so a test for an absent tag
// also needs proof that something was printed.
std::string Exiv2Print(const std::string& path) {
  std::string out;
  FILE* p = popen(("exiv2 -pa '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Matches one whole line of key, type, count and value. The value is a regular expression that
// must reach the end of the line, so 77 does not accept 770, and literal parentheses in it must be
// escaped.
bool HasLine(const std::string& print, const std::string& key, const std::string& value) {
  const std::regex line("(^|\\n)" + key + " +\\w+ +\\d+ +" + value + "(\\n|$)");
  return std::regex_search(print, line);
}

class Metadata : public ::testing::TestWithParam<const char*> {};

TEST_P(Metadata, StandardToolsSeeTheExifValuesAndOpenFillsTheRecordBack) {
  const auto dir = ScratchDir(std::string("metadata_") + GetParam());
  const std::string path = (dir / (std::string("m.") + GetParam())).string();
  DibPtr pic = MakePicture(32, 24, 24);
  ImageInfo save = FullInfo();
  ASSERT_NE(Rastio_Save(path.c_str(), pic.get(), &save), 0) << save.errorText;

  const std::string print = Exiv2Print(path);
  struct Expect {
    const char* key;
    const char* value;
  };
  // Values as exiv2 prints them, not as the record holds them: 4000/1000000 becomes 1/250 s, and
  // the dashes and T of the dates become colons and a space. The unique id is checked by its shape
  // only.
  const Expect expected[] = {
      {"Exif.Image.Model", "Model X"},
      {"Exif.Photo.BodySerialNumber", "SN0123"},
      {"Exif.Photo.ExposureTime", "1/250 s"},
      {"Exif.Photo.DateTimeOriginal", "2024:03:05 21:07:09"},
      {"Exif.Photo.DateTimeDigitized", "2024:03:05 21:07:10"},
      {"Exif.Image.Copyright", "\\(c\\) Observatory"},
      {"Exif.Image.Artist", "Zo\xC3\xAB"},
      {"Exif.Image.ImageDescription", "Orion nebula"},
      {"Exif.Photo.UserComment", "charset=Unicode Seeing 2\xE2\x80\xB3, clear"},
      {"Exif.GPSInfo.GPSLatitudeRef", "South"},
      {"Exif.GPSInfo.GPSLatitude", "45deg 30' 0\""},
      {"Exif.GPSInfo.GPSLongitudeRef", "East"},
      {"Exif.Photo.ImageUniqueID", "[0-9a-f]{32}"},
      {"Xmp.kxcap.Object", "M42"},
      {"Xmp.kxcap.FrameNumber", "77"},
  };
  for (const Expect& e : expected) EXPECT_TRUE(HasLine(print, e.key, e.value)) << e.key << " in\n" << print;

  OwnedInfo back;
  OpenedDib dib(Rastio_Open(path.c_str(), &back.info));
  ASSERT_TRUE(dib) << back.info.errorText;
  for (const Range& r : kCaptureRanges) {
    for (size_t at = r.from; at < r.to; ++at) {
      // The image id flag is a request, not a stored value.
      if (at == offsetof(ImageInfo, imageIdFlag)) continue;
      ASSERT_EQ(reinterpret_cast<const uint8_t*>(&back.info)[at], reinterpret_cast<const uint8_t*>(&save)[at])
          << "byte " << at;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Metadata, ::testing::Values("jpg", "png", "tif", "webp", "dng"));

TEST(MetadataRules, ImageIdIsWrittenOnlyWhenAskedAndFollowsThePixels) {
  const auto dir = ScratchDir("metadata_imageid");
  DibPtr pic = MakePicture(16, 16, 24);
  // Returns the id found in the saved file, or an empty string when there is none. The picture is
  // captured by reference, so a later pixel change reaches the next call.
  auto idOf = [&](uint8_t flag, const char* name) {
    const std::string path = (dir / name).string();
    ImageInfo save = FullInfo();
    save.imageIdFlag = flag;
    EXPECT_NE(Rastio_Save(path.c_str(), pic.get(), &save), 0) << save.errorText;
    const std::string print = Exiv2Print(path);
    std::smatch m;
    return std::regex_search(print, m, std::regex("Exif.Photo.ImageUniqueID +\\w+ +\\d+ +([0-9a-f]+)")) ? m[1].str()
                                                                                                    : std::string();
  };
  EXPECT_EQ(idOf(0, "no_id.jpg"), "");
  const std::string first = idOf(1, "id1.jpg");
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(idOf(1, "id2.png"), first) << "the id depends on the pixels, not the format";
  // Byte 5 of a 24-bit row is the third sample of pixel 1 (5 = 1 * 3 + 2). One flipped bit must be
  // enough, because the hash runs over the bitmap's rows and not over the lossy JPEG data. It
  // comes last, as the ids above need equal pixels.
  DibView(pic.get()).row(3)[5] ^= 1;
  EXPECT_NE(idOf(1, "id3.jpg"), first);
}

TEST(MetadataRules, PictureOnlyOpenReadsNeitherMetadataNorBlock) {
  const auto dir = ScratchDir("metadata_picture_only");
  const std::string path = (dir / "p.png").string();
  DibPtr pic = MakePicture(16, 16, 24);
  ImageInfo save = FullInfo();
  std::vector<uint8_t> block(100, 7);
  save.measurementBlock = block.data();
  save.measurementSize = uint32_t(block.size());
  ASSERT_NE(Rastio_Save(path.c_str(), pic.get(), &save), 0) << save.errorText;

  OwnedInfo back;
  back.info.formatOptions[10] = 1;
  back.info.measurementSize = 1;  // asks for the block; the open option overrides
  OpenedDib dib(Rastio_Open(path.c_str(), &back.info));
  ASSERT_TRUE(dib) << back.info.errorText;
  EXPECT_EQ(back.info.measurementBlock, nullptr);
  // OpenBytes reads the size as a request and then clears it, so 0 here means that no block was
  // delivered.
  EXPECT_EQ(back.info.measurementSize, 0u);
  for (const Range& r : kCaptureRanges)
    for (size_t at = r.from; at < r.to; ++at) ASSERT_EQ(reinterpret_cast<const uint8_t*>(&back.info)[at], 0) << at;
}

TEST(MetadataRules, EmptyTextsAndZeroNumbersAreNotWritten) {
  const auto dir = ScratchDir("metadata_empty");
  const std::string path = (dir / "e.jpg").string();
  DibPtr pic = MakePicture(16, 16, 24);
  ImageInfo save{};
  SetFieldText(save.cameraModel, "Only model");
  ASSERT_NE(Rastio_Save(path.c_str(), pic.get(), &save), 0) << save.errorText;
  const std::string print = Exiv2Print(path);
  // Proves that exiv2 ran and read the file; on an empty print the absence checks below would pass
  // for nothing.
  EXPECT_TRUE(HasLine(print, "Exif.Image.Model", "Only model")) << print;
  for (const char* absent : {"ExposureTime", "GPSLatitude", "Artist", "UserComment", "kxcap"}) {
    EXPECT_EQ(print.find(absent), std::string::npos) << absent << " in\n" << print;
  }
}

// Found by fuzzing: a file whose GPS rationals make no coordinate (signed, huge) must
// open with the coordinate left empty.
TEST(MetadataRules, ImpossibleCoordinatesAreIgnored) {
  const auto dir = ScratchDir("metadata_bad_gps");
  const std::string path = (dir / "g.jpg").string();
  DibPtr pic = MakePicture(16, 16, 24);
  ImageInfo save = FullInfo();
  ASSERT_NE(Rastio_Save(path.c_str(), pic.get(), &save), 0) << save.errorText;
  // Longitude becomes 4000000000 degrees, above the signed 32-bit maximum of 2147483647 even
  // before scaling to millionths. The edit must succeed, or the good coordinates would still be in
  // the file.
  const std::string edit = "exiv2 -M'set Exif.GPSInfo.GPSLatitude SRational -2000000000/3 0/1 0/1' -M'set "
                           "Exif.GPSInfo.GPSLongitude Rational 4000000000/1 0/1 0/1' '" + path + "' 2>/dev/null";
  ASSERT_EQ(std::system(edit.c_str()), 0);
  OwnedInfo back;
  OpenedDib dib(Rastio_Open(path.c_str(), &back.info));
  ASSERT_TRUE(dib) << back.info.errorText;
  EXPECT_EQ(back.info.latitude, 0);
  EXPECT_EQ(back.info.longitude, 0);
  EXPECT_STREQ(back.info.cameraModel, "Model X") << "the rest of the metadata still reads";
}

}  // namespace
