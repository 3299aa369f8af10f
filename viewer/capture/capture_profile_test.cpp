/*
 * Checks folder resolution, naming and settings of CaptureProfile on real files below the
 * fixture's Root(), and then the record paths that BuildRecordFilePath makes from it. The expected
 * names rely on the program clock reading 2026-12-16 09:05:03. Values belonging to the start-up
 * table are either written to profile_ before Make, or set in startup_ after it. RecordNamingTest
 * builds on the first fixture and prepares the "Record" section for its tests.
 */
#include "capture_profile.h"
#include "capture_naming_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "profile_store.h"
#include "record_naming.h"
#include "shell/auto_save_path.h"
#include "shell/settings_table.h"
#include "win/virtual_clock.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

class CaptureProfileTest : public CaptureNamingFixture {};

TEST_F(CaptureProfileTest, EmptyPathGivesTheProductFolderInDocumentsCreated) {
  CaptureProfile& p = Make(Edition::kStandard);
  std::string path;
  // Asking without `create` must give the path and leave the disk alone, which the exists check
  // below confirms before the second call makes the folder.
  ASSERT_TRUE(p.GetProfileFolder("Auto", false, &path));
  EXPECT_EQ(path, Docs() + "/Kestrix");
  EXPECT_FALSE(fs::exists(path));
  ASSERT_TRUE(p.GetProfileFolder("Auto", true, &path));
  EXPECT_TRUE(fs::is_directory(path));

  // No new Make is needed: GetProfileFolder reads "Path" from the store on every call.
  profile_.WriteProfileString("Auto", "Path", Root() + "/stored");
  ASSERT_TRUE(p.GetProfileFolder("Auto", true, &path));
  EXPECT_EQ(path, Root() + "/stored");
  EXPECT_TRUE(fs::is_directory(path));
  // A stored folder that cannot be made.
  Touch(root_ / "file");
  // A folder cannot be made below a plain file, whatever rights the test runs with.
  profile_.WriteProfileString("Auto", "Path", Root() + "/file/sub");
  EXPECT_FALSE(p.GetProfileFolder("Auto", true, &path));
}

TEST_F(CaptureProfileTest, TypedFoldersResolveUnderTheEditionsBase) {
  profile_.WriteProfileString("Auto", "Path", Root() + "/auto");
  profile_.WriteProfileString("Autoastro", "Path", Root() + "/astro");
  // The rows cover trimmed blanks, a trailing slash, dot parts that cancel out, and an absolute
  // path that ignores the base.
  struct Case {
    Edition edition;
    const char* typed;
    std::string expected;
  } cases[] = {
      {Edition::kStandard, "  night  ", Root() + "/auto/night"},
      {Edition::kAstronomy, "night/m42/", Root() + "/astro/night/m42"},
      {Edition::kStandard, "a/../b/./c", Root() + "/auto/b/c"},
      {Edition::kStandard, "/abs//x/", "/abs/x"},
  };
  for (const Case& c : cases) {
    // The object is made anew for each row because the edition decides between the "Auto" and
    // "Autoastro" bases. Only resolving is tested, so "/abs/x" is not created.
    const FolderCheck check = Make(c.edition).ResolveCaptureFolder(c.typed);
    EXPECT_TRUE(check.ok) << c.typed;
    EXPECT_EQ(check.path, c.expected) << c.typed;
  }
  // Blanks are trimmed to nothing, so validation ends in ResolveCaptureFolder and never reaches
  // the step that creates folders.
  const FolderCheck empty = Make(Edition::kStandard).ValidateCaptureFolder("   ");
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.error_key, "ids_invaliddir");
}

TEST_F(CaptureProfileTest, FoldersThatCannotBeWrittenAreRefused) {
  CaptureProfile& p = Make(Edition::kStandard);
  const FolderCheck made = p.ValidateCaptureFolder(Root() + "/new/deeper");
  EXPECT_TRUE(made.ok);
  EXPECT_TRUE(fs::is_directory(Root() + "/new/deeper"));

  fs::create_directories(root_ / "ro");
  // Read and search rights without write: the folder can be entered, but nothing can be created in
  // it.
  fs::permissions(root_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  // A privileged user such as root can write in spite of the mode, and the refusals below would
  // then not occur.
  if (access((root_ / "ro").c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore modes";
  // The two paths reach the same message by different ways: "ro" exists and fails the access()
  // check, while "ro/inside" already fails when it is to be created.
  for (const std::string& folder : {Root() + "/ro", Root() + "/ro/inside"}) {
    const FolderCheck check = p.ValidateCaptureFolder(folder);
    EXPECT_FALSE(check.ok) << folder;
    EXPECT_EQ(check.error_key, "ids_writabledir") << folder;
  }
  // Not a matter of rights: the system error for the shell's box.
  Touch(root_ / "plain");
  const FolderCheck other = p.ValidateCaptureFolder(Root() + "/plain/sub");
  EXPECT_FALSE(other.ok);
  EXPECT_TRUE(other.error_key.empty());
  // Only a non-zero number is required, so the test does not depend on which errno the system
  // reports.
  EXPECT_NE(other.system_error, 0);
  // Gives the owner full rights again, so the restricted mode does not outlast the test.
  fs::permissions(root_ / "ro", fs::perms::owner_all);
}

TEST_F(CaptureProfileTest, NamePartsAndFileTypes) {
  EXPECT_TRUE(IsValidNamePart("M42 night-1"));
  // One name for each character in kForbiddenNameChars; a character added there needs an entry
  // here.
  for (const char* bad : {"a:b", "a<b", "a>b", "a\"b", "a/b", "a\\b", "a|b", "a?b", "a*b"}) {
    EXPECT_FALSE(IsValidNamePart(bad)) << bad;
  }
  EXPECT_EQ(KeepFirstWord("tif (TIFF)"), "tif");
  EXPECT_EQ(KeepFirstWord(" tif"), " tif");
  EXPECT_EQ(FileTypeCode("fit (FITS)", Edition::kAstronomy), kFileTypeFits);
  EXPECT_EQ(FileTypeCode(".raw (RAW)", Edition::kStandard), kFileTypeRaw);
  // The same entry means the raw file only in the standard edition; in the astronomy edition it
  // counts as unknown.
  EXPECT_EQ(FileTypeCode("raw (RAW)", Edition::kAstronomy), 0);
  EXPECT_EQ(FileTypeCode("", Edition::kStandard), 0);
  // This code comes from the image library, so the test asks only that there is one and does not
  // fix its value.
  EXPECT_GT(FileTypeCode("tif (TIFF)", Edition::kStandard), 0);
}

TEST_F(CaptureProfileTest, AstronomySubFoldersFollowTheTarget) {
  CaptureProfile& p = Make(Edition::kAstronomy);
  // A target of "NA" adds no folder level: style 1 gives "/b" for it but "/b/M42" for a real
  // target. Style 9 lies outside 0..7 and adds nothing.
  struct Case {
    const char* target;
    int style;
    const char* expected;
  } cases[] = {
      {"NA", 0, "/b"},          {"NA", 1, "/b"},
      {"NA", 5, "/b/2026/12/16"}, {"NA", 6, "/b/20261216"},
      {"M42", 1, "/b/M42"},     {"M42", 4, "/b/M42/20261216"},
      {"M42", 5, "/b/M42/2026/12/16"}, {"M42", 7, "/b/2026/12/16/M42"},
      {"M42", 9, "/b"},
  };
  for (const Case& c : cases) {
    // Changed on the same object, which shows that the target is read at each call and not kept
    // from construction.
    startup_.target = c.target;
    EXPECT_EQ(p.AppendAstroSubfolder("/b", c.style), c.expected) << c.target << " " << c.style;
  }
  // The target is still "M42" from the last row, yet it does not appear: the date styles ignore
  // it.
  EXPECT_EQ(p.AppendDateSubfolder("/b", 2), "/b/2026/12/16");
  EXPECT_EQ(p.AppendDateSubfolder("/b", 1), "/b/20261216");
}

TEST_F(CaptureProfileTest, StoredValuesReadWithTheirClamps) {
  struct Case {
    const char* value;
    int stored;
    // A pointer to member lets one loop check four different fields.
    int TimeLapseSettings::*field;
    int expected;
  } cases[] = {
      {"Slot", 0, &TimeLapseSettings::slot, 1},           {"Slot", 100000, &TimeLapseSettings::slot, 86400},
      {"Times", -3, &TimeLapseSettings::times, 1},        {"Times", 100000, &TimeLapseSettings::times, 99999},
      {"Quality", 24, &TimeLapseSettings::quality, 25},   {"Quality", 101, &TimeLapseSettings::quality, 100},
      {"FrameRate", 0, &TimeLapseSettings::frame_rate, 1}, {"FrameRate", 31, &TimeLapseSettings::frame_rate, 30},
  };
  for (const Case& c : cases) {
    // A fresh store for each row keeps the value of one case from reaching the next.
    MemoryProfileStore p;
    p.WriteProfileInt("Auto", c.value, c.stored);
    EXPECT_EQ(ReadTimeLapseSettings(p).*c.field, c.expected) << c.value << " " << c.stored;
  }
  MemoryProfileStore empty;
  const TimeLapseSettings defaults = ReadTimeLapseSettings(empty);
  EXPECT_EQ(defaults.slot, 6);
  EXPECT_EQ(defaults.times, 100);
  EXPECT_TRUE(defaults.limit);

  // The record block comes from the start-up table: "Ext" 5 reads as MP4, and
  // "Format" 6 survives a restart.
  profile_.WriteProfileInt("Record", "Ext", 5);
  profile_.WriteProfileInt("Record", "Format", 6);
  // Make has to follow the two writes above, as the record block comes from start-up values and
  // not from the profile at call time.
  const RecordSettings record = Make(Edition::kAstronomy).GetRecordDefaults();
  EXPECT_EQ(record.file_kind, 2);
  EXPECT_EQ(record.name_format, 6);
  // "Record" has no "Path" here, so the folder falls back to the product's folder in the documents
  // folder.
  EXPECT_EQ(record.folder, Docs() + "/Kestrix");
}

TEST_F(CaptureProfileTest, AutoSaveNamingStoresByFileTypeCode) {
  CaptureProfile& p = Make(Edition::kStandard);
  // Starts from known values that differ from everything set below, so a value left alone can be
  // told from one that was stored.
  naming_->SetSettings([] {
    AutoSaveSettings s;
    s.picture_ext = "tif";
    s.raw_ext = "dng";
    s.prefix = "old";
    return s;
  }());
  // Code 0 discards "png" while format 3 is still taken over; the missing prefix leaves "old" in
  // place.
  p.SetAutoSaveNaming(0, 3, std::string("png"), std::nullopt);
  EXPECT_EQ(naming_->settings().picture_ext, "tif");
  EXPECT_EQ(naming_->settings().prefix, "old");
  EXPECT_EQ(naming_->settings().name_style, 3);
  // An empty string is a given prefix and clears the old one, unlike nullopt above. "RAW" also
  // checks the change to lower case.
  p.SetAutoSaveNaming(kFileTypeRaw, 6, std::string("RAW"), std::string(""));
  EXPECT_EQ(naming_->settings().raw_ext, "raw");
  EXPECT_EQ(naming_->settings().prefix, "");
  // FileTypeCode must know "png" for this to work: a result of 0 would leave "tif" unchanged.
  p.SetAutoSaveNaming(FileTypeCode("png", Edition::kStandard), 6, std::string("png"), std::nullopt);
  EXPECT_EQ(naming_->settings().picture_ext, "png");
  EXPECT_EQ(startup_.default_ext, "png");
  // The misc page's quick-save type is the same extension.
  EXPECT_EQ(p.QuickSaveType(), "png");
  // Only the first word of the entry is stored.
  p.SetQuickSaveType("jpg (JPEG)");
  EXPECT_EQ(naming_->settings().picture_ext, "jpg");
}

// The naming is changed while save workers name files: every name is made from one
// whole settings value (prefix and extension always belong together).
TEST_F(CaptureProfileTest, NamingChangedWhileWorkersNameFiles) {
  CaptureProfile& p = Make(Edition::kStandard);
  AutoSaveSettings start = naming_->settings();
  start.base_folder = Root();
  start.prefix = "a";
  start.picture_ext = "png";
  start.name_style = 6;
  // Has to happen before the workers start; a name built from the fixture's own settings would
  // match neither pair and be counted as mixed.
  naming_->SetSettings(start);
  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 3; ++w) {
    workers.emplace_back([&] {
      while (!stop) {
        const std::string name = fs::path(naming_->BuildAutoSavePath({}).path).filename().string();
        const bool a = name.front() == 'a' && name.ends_with(".png");
        const bool b = name.front() == 'b' && name.ends_with(".jpg");
        // Workers only count, and the check is made once on the main thread after they have ended.
        if (!a && !b) ++mixed;
      }
    });
  }
  // Only this thread changes the settings, so reading them, altering the copy and setting it loses
  // no update. Even rounds set "a" with "png", odd ones "b" with "jpg".
  for (int i = 0; i < 200; ++i) {
    AutoSaveSettings s = naming_->settings();
    const bool odd = i % 2 == 1;
    s.prefix = odd ? "b" : "a";
    s.picture_ext = odd ? "jpg" : "png";
    naming_->SetSettings(s);
  }
  stop = true;
  // The workers use the locals of this test by reference, so they must be joined before it returns
  // and before the count is read.
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(mixed, 0);
  (void)p;
}

TEST_F(CaptureProfileTest, SampleLines) {
  CaptureProfile& p = Make(Edition::kStandard);
  SampleLineInput in;
  in.folder = "  /pics ";
  in.style = 1;
  in.name_format = 6;
  in.prefix = " M42 ";
  in.extension = "tif";
  // Folder and prefix lose their outer blanks, style 1 adds "20261216", and without a start value
  // the number is 1, so "M42" and "0001" join to "M420001".
  EXPECT_EQ(p.BuildSampleLine(in).text, "/pics/20261216/M420001.tif");
  in.sequence_start = 17;
  in.prefix = "";
  in.style = 0;
  // Style 0 adds no sub-folder and the empty prefix leaves just the padded number.
  EXPECT_EQ(p.BuildSampleLine(in).text, "/pics/0017.tif");
  in.name_format = 3;
  // The start value 17 is still set but has no effect, since formats below 6 are built from the
  // time.
  EXPECT_EQ(p.BuildSampleLine(in).text, "/pics/2026-12-16-09-05-03.tif");
  in.prefix = "x:y";
  const SampleLine refused = p.BuildSampleLine(in);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error_key, "ids_filenr");
  // The prefix is still the refused "x:y". The key stays empty because the format is checked
  // before the prefix.
  in.name_format = -1;
  EXPECT_FALSE(p.BuildSampleLine(in).ok);
  EXPECT_TRUE(p.BuildSampleLine(in).error_key.empty());
}

TEST_F(CaptureProfileTest, SequenceNumberingRestartsAtTheStoredStart) {
  profile_.WriteProfileInt("Sequence", "SeqStart", 40);
  CaptureProfile& p = Make(Edition::kStandard);
  // The first number is the stored start itself, as the counter moves on only after handing it
  // out.
  EXPECT_EQ(p.NextSequenceNumber(), 40u);
  EXPECT_EQ(p.NextSequenceNumber(), 41u);
  p.RestartSequenceNumbering();
  EXPECT_EQ(p.NextSequenceNumber(), 40u);
}

class RecordNamingTest : public CaptureProfileTest {
 protected:
  // Writes the section before Make so that the start-up values pick it up. Subdir 0 keeps the
  // files directly in "rec", where Rec() expects them. Format 6 gives counter names, format 3 a
  // time stamp.
  CaptureProfile& Astro(int format, const char* prefix = "") {
    profile_.WriteProfileString("Record", "Path", Root() + "/rec");
    profile_.WriteProfileInt("Record", "Subdir", 0);
    profile_.WriteProfileInt("Record", "Format", format);
    profile_.WriteProfileString("Record", "Title", prefix);
    return Make(Edition::kAstronomy);
  }
  std::string Rec(const std::string& name) const { return Root() + "/rec/" + name; }
};

TEST_F(RecordNamingTest, CounterSkipsTakenNames) {
  CaptureProfile& p = Astro(6);
  fs::create_directories(root_ / "rec");
  Touch(root_ / "rec/0001.ser");
  Touch(root_ / "rec/0002.ser");
  // Numbers 1 and 2 are used up by the files above, so the first free name is 0003.
  const auto first = BuildRecordFilePath(p, true, {});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path, Rec("0003.ser"));
  // The counter only grows, even when the file was never made.
  EXPECT_EQ(BuildRecordFilePath(p, true, {})->path, Rec("0004.ser"));

  startup_.record_title = "m42";
  startup_.record_ext = 1;
  // The count goes on at 5 although neither prefix nor extension has been used before. In counter
  // names a '-' separates the title from the number.
  EXPECT_EQ(BuildRecordFilePath(p, true, {})->path, Rec("m42-0005.avi"));
}

TEST_F(RecordNamingTest, RenamePromptAndNumberedSuffixes) {
  CaptureProfile& p = Astro(6);
  startup_.record_rename = true;
  std::string offered;
  // Keeps the name it was offered and returns it unchanged, like a user who simply confirms.
  const auto accept = [&](const std::string& name) -> std::optional<std::string> {
    offered = name;
    return name;
  };
  EXPECT_EQ(BuildRecordFilePath(p, true, accept)->path, Rec("0001.ser"));
  // The prompt gets the bare name, without folder or extension.
  EXPECT_EQ(offered, "0001");

  Touch(root_ / "rec/jupiter.ser");
  Touch(root_ / "rec/jupiter(1).ser");
  const auto typed = [](const std::string&) -> std::optional<std::string> { return "jupiter"; };
  // "jupiter" and "jupiter(1)" are taken, so the suffix rises to the first free number.
  EXPECT_EQ(BuildRecordFilePath(p, true, typed)->path, Rec("jupiter(2).ser"));
  // A typed name never leaves the folder.
  const auto escape = [](const std::string&) -> std::optional<std::string> { return "../../x"; };
  // The slashes are removed and the dots stay, which turns "../../x" into the plain file name
  // "....x".
  EXPECT_EQ(BuildRecordFilePath(p, true, escape)->path, Rec("....x.ser"));
  const auto cancel = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
  // A cancelled prompt gives no path at all; it does not fall back to the offered name.
  EXPECT_FALSE(BuildRecordFilePath(p, true, cancel));
  // Renaming not allowed by the caller: no prompt.
  EXPECT_TRUE(BuildRecordFilePath(p, false, cancel));
}

TEST_F(RecordNamingTest, TimeStampNamesAndLimits) {
  CaptureProfile& p = Astro(3, "sat");
  startup_.b_limit_time = true;
  startup_.limit_time = 120;
  startup_.limit_frame = 500;
  auto first = BuildRecordFilePath(p, true, {});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path, Rec("sat2026-12-16-09-05-03.ser"));
  EXPECT_EQ(first->time_limit, 120);
  // The stored 500 is not passed on because the frame limit is off; 0 stands for no limit, while
  // the time limit that is on arrives as 120.
  EXPECT_EQ(first->frame_limit, 0);
  Touch(first->path);
  Touch(Rec("sat2026-12-16-09-05-03(1).ser"));
  // The clock still shows the same second, so a repeated time stamp needs a suffix, and (1) is
  // already taken.
  EXPECT_EQ(BuildRecordFilePath(p, true, {})->path, Rec("sat2026-12-16-09-05-03(2).ser"));

  startup_.record_rename = true;
  const auto typed = [](const std::string& offered) -> std::optional<std::string> { return offered + "b"; };
  // The prompt offered the plain time-stamp name without "(2)". With "b" added the name is free,
  // so no suffix follows.
  EXPECT_EQ(BuildRecordFilePath(p, true, typed)->path, Rec("sat2026-12-16-09-05-03b.ser"));
}

TEST_F(RecordNamingTest, RecordFolderTakesItsSubFolder) {
  CaptureProfile& p = Astro(6);
  startup_.record_subdir = 4;
  startup_.target = "M 31";
  const std::string folder = p.GetRecordFolder();
  // Style 4 puts the target above the date, and the blank in "M 31" is kept in the folder name.
  EXPECT_EQ(folder, Root() + "/rec/M 31/20261216");
  EXPECT_TRUE(fs::is_directory(folder));
  // The recording goes to the same folder that GetRecordFolder returned.
  EXPECT_EQ(BuildRecordFilePath(p, true, {})->path, folder + "/0001.ser");
  startup_.autoastro_subdir = 2;
  profile_.WriteProfileString("Autoastro", "Path", Root() + "/astro");
  // Style 2 uses the date alone, so the target "M 31" does not show in this path.
  EXPECT_EQ(p.GetAstroCaptureFolder(), Root() + "/astro/20261216");
  EXPECT_TRUE(fs::is_directory(Root() + "/astro/20261216"));
}

}  // namespace
}  // namespace kestrix
