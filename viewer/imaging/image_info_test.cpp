/*
 * Checks the copies between CaptureInfo and ImageInfo in both directions, by field value and by
 * raw byte. The target block is first filled with one known byte; after a copy, each byte outside
 * the listed ranges must still hold that filler, which catches a write to a field that should be
 * left alone. One fully populated capture serves as the source for most tests. The remaining cases
 * cover null sources, the round trip and a text without a terminator.
 */
#include "imaging/image_info.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace kestrix {
namespace {

// The record's bytes up to its last field (the tail padding is not compared).
constexpr size_t kCaptureBytes = offsetof(CaptureInfo, monoFlag) + 1;

// Gives each field a value, so that a field missing from a copy shows up. The strings are written
// with strcpy, which leaves the bytes after each terminator as the constructor set them.
CaptureInfo FullCapture() {
  CaptureInfo c;
  c.exposureNumerator = 12345;
  c.exposureDenominator = 1000000;
  c.gain = 300;
  c.binning = 2;
  c.pixelWidth = 2.4f;
  c.pixelHeight = 3.75f;
  c.latitude = -45500000;
  c.longitude = 10250000;
  c.timeStamp = 0x1122334455667788ull;
  c.frameNumber = 77;
  c.imageIdFlag = 1;
  std::strcpy(c.dateTaken, "2026-12-16T09:05:03");
  std::strcpy(c.dateDigitized, "2026-12-16T09:05:04");
  std::strcpy(c.cameraModel, "Model X");
  std::strcpy(c.serialNumber, "0000ABCD");
  std::strcpy(c.copyright, "(c) someone");
  // The literal is split because the c of the next part is a hex digit and would be read as part
  // of the escape.
  std::strcpy(c.observer, "Gl\xc3\xbc" "ck");
  std::strcpy(c.comment, "a comment");
  std::strcpy(c.description, "a description");
  std::strcpy(c.sensorTemperature, "-10.5");
  // This text has no counterpart in ImageInfo; it is set to show that it does not travel.
  std::strcpy(c.targetTemperature, "-20.0");
  std::strcpy(c.object, "M42");
  std::strcpy(c.imageType, "Light");
  c.monoFlag = 1;
  return c;
}

// An ImageInfo whose every byte is a known filler, so untouched bytes can be checked.
ImageInfo Filled(uint8_t byte) {
  ImageInfo info;
  std::memset(&info, byte, sizeof info);
  return info;
}

std::vector<uint8_t> InfoBytes(const ImageInfo& info) {
  const auto* p = reinterpret_cast<const uint8_t*>(&info);
  return {p, p + sizeof info};
}

// Byte ranges [from, to) that a copy may change.
struct Range {
  size_t from, to;
};
// Byte offsets inside ImageInfo, with the end excluded: byte 1722 may change in a basic copy and
// byte 1723 may not. Moving a field in that record means changing these tables too.
constexpr Range kBasicRanges[] = {{32, 48}, {60, 1209}, {1722, 1723}};
constexpr Range kExtendedRanges[] = {{1764, 1772}, {1784, 2208}};

// The lists arrive as bare pointers without their lengths, so sizes must hold one count per list
// in the same order. With the basic list, 1208 is inside the range 60 to 1209 and 1209 is outside.
bool InAny(size_t at, std::initializer_list<const Range*> lists, std::initializer_list<size_t> sizes) {
  auto size = sizes.begin();
  for (const Range* list : lists) {
    for (size_t i = 0; i < *size; ++i) {
      if (at >= list[i].from && at < list[i].to) return true;
    }
    ++size;
  }
  return false;
}

TEST(ImageInfoCopies, NullSourceChangesNothing) {
  ImageInfo info = Filled(0xA5);
  const auto before = InfoBytes(info);
  CopyCaptureInfoToImageInfoBasic(info, nullptr);
  CopyCaptureInfoToImageInfo(info, nullptr);
  EXPECT_EQ(InfoBytes(info), before);

  CaptureInfo capture = FullCapture();
  const CaptureInfo copy = capture;
  CopyImageInfoToCaptureInfoBasic(capture, nullptr);
  CopyImageInfoToCaptureInfo(capture, nullptr);
  // The raw compare stops after monoFlag, because padding at the end of the record has no defined
  // content.
  EXPECT_EQ(std::memcmp(&capture, &copy, kCaptureBytes), 0);
}

TEST(ImageInfoCopies, FullCopyPlacesEveryFieldAndKeepsTheLibraryBytes) {
  ImageInfo info = Filled(0xA5);
  const CaptureInfo c = FullCapture();
  CopyCaptureInfoToImageInfo(info, &c);

  EXPECT_EQ(info.exposureNumerator, 12345u);
  EXPECT_EQ(info.exposureDenominator, 1000000u);
  EXPECT_EQ(info.latitude, -45500000);
  EXPECT_EQ(info.longitude, 10250000);
  EXPECT_EQ(info.TimeStamp(), 0x1122334455667788ull);
  EXPECT_EQ(info.frameNumber, 77u);
  EXPECT_EQ(info.imageIdFlag, 1);
  EXPECT_STREQ(info.dateTaken, "2026-12-16T09:05:03");
  EXPECT_STREQ(info.dateDigitized, "2026-12-16T09:05:04");
  EXPECT_STREQ(info.cameraModel, "Model X");
  EXPECT_STREQ(info.serialNumber, "0000ABCD");
  EXPECT_STREQ(info.copyright, "(c) someone");
  EXPECT_STREQ(info.observer, "Gl\xc3\xbc" "ck");
  EXPECT_STREQ(info.comment, "a comment");
  EXPECT_STREQ(info.description, "a description");
  EXPECT_EQ(info.monoFlag, 1);
  EXPECT_EQ(info.gain, 300u);
  EXPECT_EQ(info.binning, 2);
  EXPECT_FLOAT_EQ(info.pixelWidth, 2.4f);
  EXPECT_FLOAT_EQ(info.pixelHeight, 3.75f);
  EXPECT_STREQ(info.object, "M42");
  EXPECT_STREQ(info.imageType, "Light");
  // The target temperature has no place: byte 1792 holds the sensor's, and the rest of
  // that field is not overwritten with the target's text.
  EXPECT_STREQ(info.sensorTemperature, "-10.5");
  EXPECT_EQ(std::strstr(reinterpret_cast<const char*>(&info), "-20.0"), nullptr);

  // Format options, measurement block, TFT options, resolution and library bytes stay.
  const auto after = InfoBytes(info);
  // Scans the whole block, so a stray write is reported with its exact offset.
  for (size_t at = 0; at < sizeof info; ++at) {
    if (!InAny(at, {kBasicRanges, kExtendedRanges}, {std::size(kBasicRanges), std::size(kExtendedRanges)})) {
      ASSERT_EQ(after[at], 0xA5) << "byte " << at;
    }
  }
  EXPECT_EQ(after[1209], 0xA5);
  EXPECT_EQ(after[1723], 0xA5);
  EXPECT_EQ(after[1776], 0xA5);  // resolution
}

TEST(ImageInfoCopies, BasicCopyLeavesTheExtendedFieldsAlone) {
  ImageInfo info = Filled(0x5A);
  const CaptureInfo c = FullCapture();
  CopyCaptureInfoToImageInfoBasic(info, &c);
  EXPECT_STREQ(info.observer, "Gl\xc3\xbc" "ck");
  EXPECT_EQ(info.monoFlag, 1);
  const auto after = InfoBytes(info);
  for (size_t at = 0; at < sizeof info; ++at) {
    if (!InAny(at, {kBasicRanges}, {std::size(kBasicRanges)})) {
      ASSERT_EQ(after[at], 0x5A) << "byte " << at;
    }
  }

  // And back: a basic reverse copy leaves the capture's extended fields as they were.
  CaptureInfo back;
  // Values that differ from those in FullCapture, so an extended field copied by mistake would be
  // noticed.
  back.gain = 9;
  back.binning = 3;
  std::strcpy(back.object, "keep");
  std::strcpy(back.sensorTemperature, "1.0");
  CopyImageInfoToCaptureInfoBasic(back, &info);
  EXPECT_EQ(back.gain, 9u);
  EXPECT_EQ(back.binning, 3);
  EXPECT_STREQ(back.object, "keep");
  EXPECT_STREQ(back.sensorTemperature, "1.0");
  EXPECT_EQ(back.timeStamp, c.timeStamp);
  EXPECT_STREQ(back.description, "a description");
}

TEST(ImageInfoCopies, FullRoundTripRestoresTheCapture) {
  ImageInfo info{};
  CaptureInfo c = FullCapture();
  CopyCaptureInfoToImageInfo(info, &c);
  CaptureInfo back;
  CopyImageInfoToCaptureInfo(back, &info);
  // Cleared in the original because the returned record never receives it.
  std::memset(c.targetTemperature, 0, sizeof c.targetTemperature);  // not carried
  // The compare includes the bytes after each terminator, which the copies do not write. It
  // therefore relies on both records starting out with the same content there.
  EXPECT_EQ(std::memcmp(&back, &c, kCaptureBytes), 0);
}

TEST(ImageInfoCopies, UnterminatedSourceTextStaysInsideItsField) {
  ImageInfo info = Filled(0);
  // The whole field is filled, so the copy has to stop at the field's size and not at a zero byte.
  std::memset(info.cameraModel, 'M', sizeof info.cameraModel);  // no terminator
  CaptureInfo back;
  CopyImageInfoToCaptureInfoBasic(back, &info);
  // The last byte of the target is kept for the terminator, so a full field loses its final
  // character.
  EXPECT_EQ(std::strlen(back.cameraModel), sizeof back.cameraModel - 1);
  EXPECT_EQ(back.serialNumber[0], '\0');
}

}  // namespace
}  // namespace kestrix
