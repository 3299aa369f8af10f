// The questions asked before a save (can this picture be written in that format, does
// the format keep the capture metadata) and the format list, each checked against
// what a real save and open do.
#include "rastio/rastio_test_support.h"

#include <set>
#include <vector>

namespace {

using namespace rastio_test;

struct SaveCase {
  uint32_t format;
  int width, height;
  uint16_t bitCount;
  uint32_t blockSize;
};

std::string CaseName(const SaveCase& c) {
  return "format " + std::to_string(c.format) + ", " + std::to_string(c.width) + " x " + std::to_string(c.height) +
         " at " + std::to_string(c.bitCount) + " bits, block " + std::to_string(c.blockSize);
}

// Crosses 10 formats, 7 bit counts and 3 block sizes into 210 cases, then adds 8 long, thin
// pictures. Pairs that cannot be written belong in the list too: a refusal has to agree with the
// real save just as an acceptance does.
std::vector<SaveCase> SaveCases() {
  std::vector<SaveCase> cases;
  // 32 x 24: the raw decoder does not open DNG files with a side under 22 pixels.
  const uint32_t formats[] = {RASTIO_FMT_BMP,  RASTIO_FMT_JPEG, RASTIO_FMT_PNG,        RASTIO_FMT_TIFF,
                              RASTIO_FMT_WEBP, RASTIO_FMT_DNG,  RASTIO_FMT_TFT,        RASTIO_FMT_CAMERA_RAW,
                              RASTIO_FMT_NONE, 19};
  const uint16_t bitCounts[] = {1, 4, 8, 24, 32, 36, 48};
  const uint32_t blocks[] = {0, 300, 70000};  // none, small, above what a JPEG segment holds
  for (uint32_t f : formats) {
    for (uint16_t bc : bitCounts) {
      for (uint32_t b : blocks) cases.push_back({f, 32, 24, bc, b});
    }
  }
  // The encoders' side limits, each just inside and just outside.
  cases.push_back({RASTIO_FMT_JPEG, 65500, 1, 24, 0});
  cases.push_back({RASTIO_FMT_JPEG, 65501, 1, 24, 0});
  cases.push_back({RASTIO_FMT_JPEG, 1, 65501, 8, 0});
  cases.push_back({RASTIO_FMT_WEBP, 16383, 1, 24, 0});
  cases.push_back({RASTIO_FMT_WEBP, 16384, 1, 24, 0});
  cases.push_back({RASTIO_FMT_WEBP, 1, 16384, 24, 0});
  cases.push_back({RASTIO_FMT_PNG, 1000000, 1, 8, 0});
  cases.push_back({RASTIO_FMT_PNG, 1000001, 1, 8, 0});
  return cases;
}

// The fallback serves numbers the look-up does not know, such as RASTIO_FMT_NONE, so those cases
// still have a path to hand to Rastio_Save.
std::string ExtensionOf(uint32_t format) {
  const RASTIO_FMTINFO* f = Rastio_GetFmtInfo(format);
  return f ? f->extension : "xyz";
}

TEST(RastioCanSave, EveryAnswerAgreesWithARealSaveAndTheBlockSurvivesOnlyWhereTheFormatCarriesIt) {
  const auto dir = ScratchDir("rastio_can_save");
  int index = 0;
  for (const SaveCase& c : SaveCases()) {
    SCOPED_TRACE(CaseName(c));
    // With a band of one row a 32 x 24 picture is mostly fade, while a picture one pixel high is
    // all marker row and so never reaches MakePicture's division by height minus band, which would
    // be zero.
    DibPtr dib = MakePicture(c.width, c.height, c.bitCount, false, 1);
    std::vector<uint8_t> block(c.blockSize);
    // Steps of 7 run through all 256 byte values before repeating (3, 10, 17, up to 255 at index
    // 36, then 6), so a shifted or zeroed byte shows in the comparison.
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7 + 3);

    ImageInfo ask{};
    ask.SetFormatNumber(c.format);
    // Only the size is filled in, not the block pointer, so the answer has to come from the size
    // alone.
    ask.measurementSize = c.blockSize;
    const int can = Rastio_CanSave(dib.get(), &ask);

    ImageInfo save{};
    save.SetFormatNumber(c.format);
    save.measurementBlock = block.empty() ? nullptr : block.data();
    save.measurementSize = c.blockSize;
    const std::string path = (dir / ("p" + std::to_string(index++) + "." + ExtensionOf(c.format))).string();
    const int saved = Rastio_Save(path.c_str(), dib.get(), &save);
    // Fails in both directions: a yes whose save fails, and a no whose save succeeds.
    EXPECT_EQ(can != 0, saved != 0) << save.errorText;
    if (!saved) continue;

    OwnedInfo back;
    // After the open the same field holds the real byte count. OwnedInfo frees the returned block,
    // also when an ASSERT leaves the test early.
    back.info.measurementSize = 1;  // asks for the file's block
    BITMAPINFOHEADER* read = Rastio_Open(path.c_str(), &back.info);
    ASSERT_NE(read, nullptr) << back.info.errorText;
    EXPECT_EQ(read->biWidth, c.width);
    EXPECT_EQ(read->biHeight, c.height);
    Rastio_Free(read);
    const RASTIO_FMTINFO* fmt = Rastio_GetFmtInfo(c.format);
    // Without the flag, or with an empty block, the pointer must still be null after the open.
    const bool carries = fmt && (fmt->flags & RASTIO_FMTF_MEASUREMENT) && c.blockSize > 0;
    if (carries) {
      ASSERT_EQ(back.info.measurementSize, c.blockSize);
      ASSERT_NE(back.info.measurementBlock, nullptr);
      EXPECT_EQ(std::memcmp(back.info.measurementBlock, block.data(), block.size()), 0);
    } else {
      EXPECT_EQ(back.info.measurementBlock, nullptr);
    }
    std::filesystem::remove(path);
  }
  std::filesystem::remove_all(dir);
}

TEST(RastioCanSave, RefusesWhatNoWriterTakes) {
  ImageInfo options{};
  options.SetFormatNumber(RASTIO_FMT_PNG);
  EXPECT_EQ(Rastio_CanSave(nullptr, &options), 0);

  DibPtr dib = MakePicture(8, 8, 32);
  EXPECT_EQ(Rastio_CanSave(dib.get(), nullptr), 0);
  // Shows that the picture itself can be saved, so the TFT and camera raw refusals below come from
  // the format.
  EXPECT_NE(Rastio_CanSave(dib.get(), &options), 0);
  options.SetFormatNumber(RASTIO_FMT_TFT);
  EXPECT_EQ(Rastio_CanSave(dib.get(), &options), 0);  // TFT holds 1, 4, 8 and 24 bits only
  options.SetFormatNumber(RASTIO_FMT_CAMERA_RAW);
  EXPECT_EQ(Rastio_CanSave(dib.get(), &options), 0);
  options.SetFormatNumber(RASTIO_FMT_JPEG);
  options.measurementSize = 65001;
  EXPECT_EQ(Rastio_CanSave(dib.get(), &options), 0);

  // A header no layout accepts: a 7-bit picture.
  options.SetFormatNumber(RASTIO_FMT_BMP);
  // The options are reused from the JPEG question, whose 65001 bytes could otherwise be the reason
  // for this refusal.
  options.measurementSize = 0;
  // Copies the header alone, with no palette or pixels behind it, so the refusal must rest on the
  // header fields.
  BITMAPINFOHEADER bad = *dib;
  bad.biBitCount = 7;
  EXPECT_EQ(Rastio_CanSave(&bad, &options), 0);
}

TEST(RastioSupportExif, TrueExactlyWhereASavedFileGivesTheCaptureDataBack) {
  const auto dir = ScratchDir("rastio_support_exif");
  DibPtr dib = MakePicture(32, 24, 24);
  for (const RASTIO_FMTINFO* f = Rastio_FmtInfo(); f->format != RASTIO_FMT_NONE; ++f) {
    SCOPED_TRACE(f->displayName);
    ImageInfo save{};
    save.SetFormatNumber(f->format);
    save.exposureNumerator = 4000;
    save.exposureDenominator = 1000000;
    rastio::SetFieldText(save.cameraModel, "Model X");
    rastio::SetFieldText(save.dateTaken, "2024-03-05T21:07:09");
    const std::string path = (dir / (std::string("m.") + f->extension)).string();
    if (!Rastio_Save(path.c_str(), dib.get(), &save)) {
      EXPECT_EQ(Rastio_SupportExif(f->format), 0) << "a format that cannot be written carries nothing";
      continue;
    }
    OwnedInfo back;
    BITMAPINFOHEADER* read = Rastio_Open(path.c_str(), &back.info);
    ASSERT_NE(read, nullptr) << back.info.errorText;
    Rastio_Free(read);
    // The exposure is compared by cross-multiplying, so a reduced fraction still counts as the
    // same: 1/250 read back for 4000/1000000 gives 1 * 1000000 == 250 * 4000. The products are
    // 64-bit so that large terms do not wrap.
    const bool carried = rastio::FieldText(back.info.cameraModel) == "Model X" &&
                         rastio::FieldText(back.info.dateTaken) == "2024-03-05T21:07:09" &&
                         back.info.exposureNumerator * uint64_t(1000000) == back.info.exposureDenominator * uint64_t(4000);
    EXPECT_EQ(Rastio_SupportExif(f->format) != 0, carried);
  }
  EXPECT_EQ(Rastio_SupportExif(RASTIO_FMT_NONE), 0);
  EXPECT_EQ(Rastio_SupportExif(19), 0);
  std::filesystem::remove_all(dir);
}

TEST(RastioFmtInfo, TheTableEndsWithFormatZeroAndAgreesWithTheLookUpEntryByEntry) {
  std::set<uint32_t> listed;
  // Declared outside the loop because the checks after it look at the end entry on which it stops.
  const RASTIO_FMTINFO* f = Rastio_FmtInfo();
  for (; f->format != RASTIO_FMT_NONE; ++f) {
    // Compares addresses: the look-up must return the table's own entry, not a copy.
    EXPECT_EQ(Rastio_GetFmtInfo(f->format), f);
    EXPECT_TRUE(listed.insert(f->format).second) << "format " << f->format << " listed twice";
    ASSERT_NE(f->extension, nullptr);
    // Also fails if two formats share an extension, since one extension can lead back to only one
    // number.
    EXPECT_EQ(Rastio_GetExtFmt(f->extension), f->format);
  }
  EXPECT_EQ(f->extension, nullptr);
  EXPECT_EQ(Rastio_GetFmtInfo(RASTIO_FMT_NONE), nullptr);
  for (uint32_t n = 1; n <= 19; ++n) {
    EXPECT_EQ(Rastio_GetFmtInfo(n) != nullptr, listed.count(n) == 1) << "format " << n;
  }
  EXPECT_EQ(std::string(Rastio_GetFmtInfo(2)->displayName), "JPEG");
}

}  // namespace
