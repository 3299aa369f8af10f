/*
 * Checks the naming rules from the single helpers up to paths reserved on a real disk. The first
 * tests call the pure functions; the fixture's tests build namers over a temporary folder with a
 * fixed virtual clock, so that dates and names can be written out in full. Since every successful
 * naming leaves an empty file, tests that name several pictures in one folder use distinct names
 * or count on the numbering.
 */
#include "auto_save_path.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

#include "imaging/dib_fixtures.h"
#include "profile_store.h"
#include "rastio/iopt.h"
#include "rastio/rastio.h"
#include "win/virtual_clock.h"

namespace kestrix {
namespace {

// One-digit fields on purpose: hour 9, minute 5, second 3 and millisecond 7 show whether the
// leading zeros are written.
constexpr win::LocalTime kPictureTime{2026, 12, 16, 9, 5, 3, 7, 3};
// 2026-12-16 09:05:03 UTC.
constexpr int64_t kPictureTicks = 1'797'411'903LL * 10'000'000;

bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

TEST(AutoSaveNames, TimestampStyles) {
  const char* expected[] = {"261216090503",        "20261216090503",          "26-12-16-09-05-03",
                            "2026-12-16-09-05-03", "20261216090503007",       "2026-12-16-09-05-03-007",
                            "2026-12-16-09-05-03-007"};
  // Style 6 is the counter style, which this function does not know; it takes the default branch
  // and gives the same text as 5.
  for (int style = 0; style <= 6; ++style) EXPECT_EQ(FormatTimestampName(style, kPictureTime), expected[style]) << style;
}

TEST(AutoSaveNames, NumberedNamesAndCleaning) {
  EXPECT_EQ(MakeNumberedName("a.b", 2), "a(2).b");
  EXPECT_EQ(MakeNumberedName("abc", 2), "abc(2)");
  // Only the last dot counts, and the folder part is carried along unchanged.
  EXPECT_EQ(MakeNumberedName("/p/x.y.tif", 11), "/p/x.y(11).tif");
  EXPECT_EQ(CleanFileNamePart("  a<b>c:d\"e/f\\g|h?i*j  "), "abcdefghij");

  MemoryProfileStore profile;
  struct Case {
    const char* stored;
    const char* expected;
  } cases[] = {{nullptr, "tif"}, {"", "tif"}, {"  JPG  ", "jpg"}, {"Png extra", "png"}, {"   ", "tif"}};
  // The null case has to come first: it writes nothing, and the store keeps what later cases put
  // into it.
  for (const Case& c : cases) {
    if (c.stored) profile.WriteProfileString("titleext", "ext", c.stored);
    EXPECT_EQ(GetTitleExtSetting(profile, "ext", "tif"), c.expected) << (c.stored ? c.stored : "(none)");
  }
}

// Gives each test its own temporary folder and a clock set to the picture time, so runs neither
// see each other's files nor depend on today's date.
class AutoSavePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes the time zone, so that the local date worked out from the ticks is the same on every
    // machine.
    setenv("TZ", "UTC", 1);
    clock_->SetSystemTicks(kPictureTicks);
    folder_ = dir_.path().toStdString();
  }
  // The sub-folder rule stays at its default of 0, so files land directly in the folder unless a
  // test sets another.
  AutoSaveSettings Settings(Edition edition = Edition::kStandard) const {
    AutoSaveSettings s;
    s.edition = edition;
    s.base_folder = folder_;
    s.picture_ext = edition == Edition::kStandard ? "tif" : "png";
    s.name_style = 6;
    return s;
  }
  AutoSaveRequest Named(const char* name) const {
    AutoSaveRequest r;
    r.name = name;
    return r;
  }
  QTemporaryDir dir_;
  std::string folder_;
  win::VirtualClockScope clock_;
};

TEST_F(AutoSavePaths, ExistingNamesAreNumberedAndReserved) {
  AutoSaveNamer namer(Settings());
  // The temporary QFile creates a.tif and closes it at the end of the statement, leaving an empty
  // file in the way.
  QFile(QString::fromStdString(folder_ + "/a.tif")).open(QIODevice::WriteOnly);
  const AutoSavePath first = namer.BuildAutoSavePath(Named("a"));
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.path, folder_ + "/a(1).tif");
  EXPECT_TRUE(Exists(first.path)) << "the name was not reserved";
  // Nothing was saved in between; a(1).tif is passed over because the first call left it on the
  // disk.
  EXPECT_EQ(namer.BuildAutoSavePath(Named("a")).path, folder_ + "/a(2).tif");
}

TEST_F(AutoSavePaths, MemoryModeNumbersEvenAfterADelete) {
  AutoSaveNamer namer(Settings());
  AutoSaveRequest r = Named("x");
  r.unique_memory = true;
  const AutoSavePath first = namer.BuildAutoSavePath(r);
  EXPECT_EQ(first.path, folder_ + "/x.tif");
  // With the plain name free again, a search by files alone would return x.tif; the remembered
  // number has to prevent that.
  QFile::remove(QString::fromStdString(first.path));
  EXPECT_EQ(namer.BuildAutoSavePath(r).path, folder_ + "/x(1).tif");
  EXPECT_EQ(namer.BuildAutoSavePath(r).path, folder_ + "/x(2).tif");
  // Another name starts over.
  EXPECT_EQ(namer.BuildAutoSavePath(Named("y")).path, folder_ + "/y.tif");
}

TEST_F(AutoSavePaths, CounterStyleAndPrefix) {
  AutoSaveSettings s = Settings();
  s.prefix = "run-";
  AutoSaveNamer namer(s);
  // An empty request has no name, so the counter supplies it and the prefix goes in front.
  EXPECT_EQ(namer.BuildAutoSavePath({}).path, folder_ + "/run-0001.tif");
  EXPECT_EQ(namer.BuildAutoSavePath({}).path, folder_ + "/run-0002.tif");
  AutoSaveRequest numbered;
  numbered.number = 42;
  EXPECT_EQ(namer.BuildAutoSavePath(numbered).path, folder_ + "/run-0042.tif");
  // Two automatic names used 1 and 2, and the picture numbered 42 took nothing, so 3 is next.
  EXPECT_EQ(namer.NextPictureNumber(), 3u) << "a given number must not use up the counter";

  // The first namer took its own copy of the settings, so this change affects only the one built
  // below.
  s.name_style = 0;
  AutoSaveNamer stamped(s);
  AutoSaveRequest timed;
  timed.time = &kPictureTime;
  EXPECT_EQ(stamped.BuildAutoSavePath(timed).path, folder_ + "/run-261216090503.tif");
}

TEST_F(AutoSavePaths, ExtensionChoice) {
  // The namer fills in the library's default format options, so the library's option store is set
  // up before the first path is built.
  iopt_init("kestrix-test", "auto-save");
  // The description doubles as the file name, and since all differ no case gets a number. The
  // sizes 65,000 and 65,001 lie on either side of the JPEG limit, and the tft row shows a name
  // that has none.
  struct Case {
    const char* what;
    Edition edition;
    const char* ext;
    bool bmp_setting;
    uint32_t measurements;
    bool deep;
    bool raw;
    const char* expected;
  } cases[] = {
      {"plain", Edition::kStandard, "tif", false, 0, false, false, "tif"},
      {"deep jpg", Edition::kStandard, "jpg", false, 0, true, false, "tif"},
      {"deep png", Edition::kStandard, "png", false, 0, true, false, "png"},
      {"deep fit astro", Edition::kAstronomy, "fit", false, 0, true, false, "fit"},
      {"deep fit standard", Edition::kStandard, "fit", false, 0, true, false, "tif"},
      {"webp small block", Edition::kStandard, "webp", false, 1000, false, false, "jpg"},
      {"webp large block", Edition::kStandard, "webp", false, 65'001, false, false, "tif"},
      {"jpg large block", Edition::kStandard, "jpg", false, 70'000, false, false, "tif"},
      {"jpg small block", Edition::kStandard, "jpg", false, 65'000, false, false, "jpg"},
      {"bmp without setting", Edition::kStandard, "bmp", false, 10, false, false, "jpg"},
      {"bmp with setting", Edition::kStandard, "bmp", true, 10, false, false, "bmp"},
      {"webp astro", Edition::kAstronomy, "webp", false, 100'000, false, false, "png"},
      {"tft", Edition::kStandard, "tft", false, 100'000, false, false, "tft"},
      {"raw standard", Edition::kStandard, "tif", false, 0, false, true, "dng"},
      {"raw astro", Edition::kAstronomy, "png", false, 0, false, true, "fit"},
  };
  for (const Case& c : cases) {
    AutoSaveSettings s = Settings(c.edition);
    s.sub_folder = 0;
    s.picture_ext = c.ext;
    s.bmp_keeps_measurements = c.bmp_setting;
    AutoSaveNamer namer(s);
    AutoSaveRequest r = Named(c.what);
    r.measurement_size = c.measurements;
    r.deep_colour = c.deep;
    r.raw = c.raw;
    const AutoSavePath p = namer.BuildAutoSavePath(r);
    EXPECT_EQ(p.path, folder_ + "/" + c.what + "." + c.expected) << c.what;
  }
}

TEST_F(AutoSavePaths, FormatCodes) {
  iopt_init("kestrix-test", "auto-save");
  struct Case {
    Edition edition;
    const char* ext;
    uint32_t code;
  } cases[] = {{Edition::kAstronomy, "fit", 65}, {Edition::kAstronomy, "fits", 65}, {Edition::kStandard, "raw", 66},
               {Edition::kStandard, "fit", 0},   {Edition::kStandard, "tif", RASTIO_FMT_TIFF},
               {Edition::kAstronomy, "raw", 0},  {Edition::kStandard, "jpg", RASTIO_FMT_JPEG}};
  // A fresh name for each case, so that no path depends on an earlier one.
  int i = 0;
  for (const Case& c : cases) {
    AutoSaveSettings s = Settings(c.edition);
    s.sub_folder = 0;
    s.picture_ext = c.ext;
    AutoSaveNamer namer(s);
    const AutoSavePath p = namer.BuildAutoSavePath(Named(("f" + std::to_string(i++)).c_str()));
    uint32_t code = 0;
    // Copied byte by byte because the option block is a plain byte array; the code takes its first
    // four bytes.
    std::memcpy(&code, p.format_options, 4);
    EXPECT_EQ(code, c.code) << c.ext;
    if (c.code == RASTIO_FMT_TIFF || c.code == RASTIO_FMT_JPEG) {
      // Compares all 32 bytes, so the default options after the code are covered as well as the
      // code.
      EXPECT_EQ(0, std::memcmp(p.format_options, iopt_get_default(c.code), 32)) << c.ext;
    }
  }
}

TEST_F(AutoSavePaths, DateAndTargetFolders) {
  // The last two rows try to climb out of the folder: "../up" loses its slash and becomes the
  // plain name "..up", while ".." is no usable name and leaves just the date.
  struct Case {
    Edition edition;
    int rule;
    const char* target;
    const char* sub;
  } cases[] = {
      {Edition::kStandard, 0, "NA", ""},
      {Edition::kStandard, 1, "NA", "/20261216"},
      {Edition::kStandard, 2, "NA", "/2026/12/16"},
      {Edition::kAstronomy, 1, "M31", "/M31"},
      {Edition::kAstronomy, 1, "NA", ""},
      {Edition::kAstronomy, 3, "M31", "/2026/12/16"},
      {Edition::kAstronomy, 4, "M31", "/M31/20261216"},
      {Edition::kAstronomy, 7, "M31", "/2026/12/16/M31"},
      {Edition::kAstronomy, 6, "NA", "/20261216"},
      {Edition::kAstronomy, 1, "../up", "/..up"},
      {Edition::kAstronomy, 5, "..", "/2026/12/16"},
  };
  int i = 0;
  for (const Case& c : cases) {
    AutoSaveSettings s = Settings(c.edition);
    s.sub_folder = c.rule;
    s.target = c.target;
    AutoSaveNamer namer(s);
    const std::string name = "p" + std::to_string(i++);
    const AutoSavePath p = namer.BuildAutoSavePath(Named(name.c_str()));
    EXPECT_EQ(p.path, folder_ + c.sub + "/" + name + "." + s.picture_ext) << c.rule << " " << c.target;
    // The file can exist only if the namer also made the missing sub-folders.
    EXPECT_TRUE(Exists(p.path)) << p.path;
  }
}

TEST_F(AutoSavePaths, NamesStayInsideTheFolderAndLongPathsFail) {
  AutoSaveNamer namer(Settings());
  const AutoSavePath p = namer.BuildAutoSavePath(Named("../x/y"));
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.path, folder_ + "/..xy.tif");
  for (const char* dots : {"..", "."}) {
    // A new namer starts its counter at 1, so both rounds expect 0001. The file is removed after
    // each, or the second round would get 0001(1).
    AutoSaveNamer fresh(Settings());
    const AutoSavePath q = fresh.BuildAutoSavePath(Named(dots));
    EXPECT_EQ(q.path, folder_ + "/0001.tif") << dots;  // named automatically instead
    QFile::remove(QString::fromStdString(q.path));
  }

  // 252 letters and ".tif" make 256 bytes, one more than a file name may have.
  const AutoSavePath too_long_name = namer.BuildAutoSavePath(Named(std::string(252, 'n').c_str()));
  EXPECT_FALSE(too_long_name.ok);
  EXPECT_EQ(too_long_name.path, folder_ + "/" + std::string(252, 'n') + ".tif") << "named for the report";
  AutoSaveRequest deep;
  deep.folder = folder_ + "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
  // Every part has 200 bytes and is fine by itself, but 22 of them with their slashes come to
  // 4,422 bytes, over the limit of 4,095 for a whole path.
  for (int i = 0; i < 20; ++i) deep.folder += "/" + std::string(200, 'f');
  deep.name = "x";
  const AutoSavePath too_deep = namer.BuildAutoSavePath(deep);
  EXPECT_FALSE(too_deep.ok);
  // The folder alone is reported, because the call gives up before a file name is made.
  EXPECT_EQ(too_deep.path, deep.folder);
  // Neither failure may leave an empty file behind; the one remaining is from the first call.
  EXPECT_TRUE(QDir(QString::fromStdString(folder_)).entryList(QDir::Files | QDir::Hidden) == QStringList{"..xy.tif"});
}

}  // namespace
}  // namespace kestrix
