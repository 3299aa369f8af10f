/*
 * Runs SaveImageFile against real files in a temporary folder and checks what it leaves in `info`,
 * that the file opens again, and that a null picture answers 0.
 */
#include "save_image_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "imaging/dib_fixtures.h"
#include "imaging/metadata_store.h"
#include "profile_store.h"

namespace kestrix {
namespace {

TEST(SaveImageFile, AppliesTheCaptureChoices) {
  MetadataStore metadata(Edition::kStandard);
  metadata.BuildFieldTable();
  MemoryProfileStore profile;
  const Dib picture = fixtures::Rgb24Filled(8, 4, 10, 20, 30);
  QTemporaryDir dir;
  const std::string path = dir.filePath("s.tif").toStdString();
  // `stamp_after` and `mono_after` are the values expected in `info`: row one loses only the
  // stamp, row two keeps both, row three loses only the mono flag.
  struct Case {
    bool timestamp_on;
    int capture_mono;
    uint64_t stamp_after;
    uint8_t mono_after;
  } cases[] = {{false, 1, 0, 1}, {true, 1, 1234, 1}, {true, 0, 1234, 0}};
  for (const Case& c : cases) {
    metadata.SetFieldEnabled("timestamp", c.timestamp_on);
    profile.WriteProfileInt("Settings", "CaptureMono", c.capture_mono);
    // Built afresh for each case, because SaveImageFile clears fields in the record it is given.
    ImageInfo info{};
    info.SetTimeStamp(1234);
    info.monoFlag = 1;
    EXPECT_NE(SaveImageFile(path, &picture.header(), &info, true, metadata, profile), 0);
    EXPECT_EQ(info.TimeStamp(), c.stamp_after) << c.timestamp_on;
    EXPECT_EQ(info.monoFlag, c.mono_after) << c.capture_mono;
    BITMAPINFOHEADER* back = Rastio_Open(path.c_str(), nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->biWidth, 8);
    Rastio_Free(back);
  }
  EXPECT_EQ(SaveImageFile(path, nullptr, nullptr, false, metadata, profile), 0);
}

}  // namespace
}  // namespace kestrix
