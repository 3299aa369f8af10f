/*
 * Checks what start-up reads from a profile and what shut-down writes back to it. The tests put
 * raw values into a MemoryProfileStore, read them through ReadStartupSettings or
 * BuildFileFormatTable, and compare the resulting fields with the clamped, defaulted or parsed
 * values expected. Most reads go through one helper, which fixes the arguments a test does not
 * care about; the raw layout tests pass their own parser instead. Each test builds its own store,
 * so their order does not matter.
 */
#include "settings_table.h"

#include <gtest/gtest.h>

#include "profile_store.h"

namespace kestrix {
namespace {

// An empty std::function, which would throw std::bad_function_call if it were called. It suits
// profiles with no "traw" block, since the parser is called for a long enough block only.
const RawLayoutParser kNoParser;

// Fixes the end-point default at 0, so a test of the other default has to call ReadStartupSettings
// itself.
StartupSettings ReadWith(const MemoryProfileStore& p, Edition e = Edition::kStandard) {
  return ReadStartupSettings(p, e, 0, kNoParser);
}

// One stored integer per row. A negative value does not always land on the lower bound: "Auto"
// "Subdir" -1 gives 2 and "AutoastroTimes" -5 gives 99999, while "MaxRecentFiles" -3 gives 0. For
// "LimitFrame", -1 gives 0 but a stored 0 gives 1, so the two must stay distinct.
TEST(SettingsTable, IntegerClamps) {
  struct Case {
    const char* section;
    const char* key;
    int stored;
    // A pointer to an int member lets one loop check many fields; bool and string fields do not
    // fit this table and are tested separately.
    int StartupSettings::*field;
    int expected;
    // Rows that leave this out run in the standard edition. "Db" "Decimal" 9 appears twice for
    // that reason: it clamps to 6 there, but stays at the default 2 in the astronomy edition.
    Edition edition = Edition::kStandard;
  } cases[] = {
      {"Settings", "FrontEnd", 1, &StartupSettings::front_end, 2},
      {"Settings", "FrontEnd", 5000, &StartupSettings::front_end, 1024},
      {"Settings", "BackEnd", 17, &StartupSettings::back_end, 17},
      {"Settings", "imageInterp", -2, &StartupSettings::image_interp, -1},
      {"Settings", "MaxRecentFiles", -3, &StartupSettings::max_recent_files, 0},
      {"Settings", "MaxRecentFiles", 40, &StartupSettings::max_recent_files, 16},
      {"Settings", "EndPoint", -1, &StartupSettings::end_point, 1},
      {"Auto", "Subdir", -1, &StartupSettings::auto_subdir, 2},
      {"Auto", "filenameFormat", 9, &StartupSettings::filename_format, 6},
      {"Autoastro", "AutoastroTimes", -5, &StartupSettings::autoastro_times, 99999, Edition::kAstronomy},
      {"Autoastro", "AutoastroTimes", 0, &StartupSettings::autoastro_times, 1, Edition::kAstronomy},
      {"Autoastro", "AutoastroInteval", 90000, &StartupSettings::autoastro_interval, 86400,
       Edition::kAstronomy},
      {"Record", "LimitFrame", -1, &StartupSettings::limit_frame, 0, Edition::kAstronomy},
      {"Record", "LimitFrame", 0, &StartupSettings::limit_frame, 1, Edition::kAstronomy},
      {"Record", "LimitFrame", 2000000, &StartupSettings::limit_frame, 1000000, Edition::kAstronomy},
      {"Record", "LimitTime", -1, &StartupSettings::limit_time, 0, Edition::kAstronomy},
      {"Record", "LimitTime", 0, &StartupSettings::limit_time, 1, Edition::kAstronomy},
      {"Record", "Subdir", -1, &StartupSettings::record_subdir, 7, Edition::kAstronomy},
      // The counter names (6) are a record name format too.
      {"Record", "Format", 6, &StartupSettings::record_format, 6, Edition::kAstronomy},
      {"Record", "Format", 9, &StartupSettings::record_format, 6, Edition::kAstronomy},
      {"Record", "Ext", 5, &StartupSettings::record_ext, 2, Edition::kAstronomy},
      // Astronomy-only values keep their defaults in the standard edition.
      {"Record", "LimitFrame", 5, &StartupSettings::limit_frame, 1000},
      {"Db", "Decimal", 9, &StartupSettings::db_decimal, 2, Edition::kAstronomy},
      {"Db", "Decimal", 9, &StartupSettings::db_decimal, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + std::to_string(c.stored));
    // The store is new for each row, so a value left by an earlier row cannot influence this one.
    MemoryProfileStore p;
    p.WriteProfileInt(c.section, c.key, c.stored);
    EXPECT_EQ(ReadWith(p, c.edition).*c.field, c.expected);
  }
}

// With nothing stored, the defaults alone decide, and some of them depend on the edition: the
// extension is "tif" or "png", the file name format 4 or 0.
TEST(SettingsTable, DefaultsByEdition) {
  MemoryProfileStore empty;
  const StartupSettings standard = ReadWith(empty);
  const StartupSettings astro = ReadWith(empty, Edition::kAstronomy);
  EXPECT_EQ(standard.default_ext, "tif");
  EXPECT_EQ(astro.default_ext, "png");
  EXPECT_EQ(standard.filename_format, 4);
  EXPECT_EQ(astro.filename_format, 0);
  EXPECT_EQ(standard.db_decimal_format, "%.2f");
  EXPECT_EQ(astro.target, "NA");
  // With no stored "EndPoint", the caller's default comes through unchanged.
  EXPECT_EQ(ReadStartupSettings(empty, Edition::kStandard, 1, kNoParser).end_point, 1);
}

TEST(SettingsTable, RgbGainIsNotReadInTheAstronomyEdition) {
  MemoryProfileStore p;
  p.WriteProfileInt("Settings", "RGBGain", 0);
  EXPECT_FALSE(ReadWith(p).rgb_gain);
  // The profile still holds 0 here, so the true value can come from the edition only.
  EXPECT_TRUE(ReadWith(p, Edition::kAstronomy).rgb_gain);
  p.WriteProfileInt("Settings", "RGBGain", 1);
  EXPECT_TRUE(ReadWith(p).rgb_gain);
}

// Sequence mode 1 depends on the other key: with "TriggerSeqNew" 0 it falls back to 0, with 1 it
// is kept. Mode 2 is kept even with "TriggerSeqNew" 0, and a stored -1 comes out as 2.
TEST(SettingsTable, TriggerSequenceAndSequenceMode) {
  struct Case {
    int trigger_seq_new, seq_mode;
    bool negated;
    int expected_mode;
  } cases[] = {{0, 1, true, 0}, {1, 1, false, 1}, {0, 2, true, 2}, {1, -1, false, 2}};
  for (const Case& c : cases) {
    MemoryProfileStore p;
    p.WriteProfileInt("Settings", "TriggerSeqNew", c.trigger_seq_new);
    p.WriteProfileInt("Auto", "seqmode", c.seq_mode);
    const StartupSettings s = ReadWith(p);
    EXPECT_EQ(s.trigger_seq_new_negated, c.negated);
    EXPECT_EQ(s.seq_mode, c.expected_mode);
  }
}

// An extension is lower-cased and cut at a blank that follows its letters, so "JPG X" gives "jpg",
// but a leading blank stays. Empty or all-blank text falls back to the edition's default.
TEST(SettingsTable, TextRules) {
  struct Case {
    const char* stored;
    const char* ext;
  } ext_cases[] = {{"JPG X", "jpg"}, {"", "tif"}, {"  ", "tif"}, {" png", " png"}, {"Tiff  ", "tiff"}};
  for (const Case& c : ext_cases) {
    SCOPED_TRACE(c.stored);
    MemoryProfileStore p;
    p.WriteProfileString("titleext", "ext", c.stored);
    EXPECT_EQ(ReadWith(p).default_ext, c.ext);
  }
  // Ten letters separated by the nine forbidden characters, then two blanks and a tab: the letters
  // alone remain.
  EXPECT_EQ(CleanTitleText("a<b>c:d\"e/f\\g|h?i*j  \t"), "abcdefghij");
  MemoryProfileStore p;
  // The colon and the trailing blank go, but the inner blank stays.
  p.WriteProfileString("Record", "Title", "M31: night ");
  // A stored empty target counts as none, so the default takes its place.
  p.WriteProfileString("Settings", "Target", "");
  const StartupSettings astro = ReadWith(p, Edition::kAstronomy);
  EXPECT_EQ(astro.record_title, "M31 night");
  EXPECT_EQ(astro.target, "NA");
}

// Two conditions guard the stored layout: the block must be longer than 16 bytes before the parser
// is called, and the parser must return exactly six entries. If either fails, the whole default
// layout is used.
TEST(SettingsTable, RawLayoutNeedsSixEntriesFromALongEnoughBlock) {
  const RawLayout six = {{{5, 2}, {4, 2}, {3, 4}, {2, 4}, {1, 1}, {0, 1}}};
  struct Case {
    size_t block_bytes;
    size_t entries;
    bool parsed;
  } cases[] = {{17, 6, true}, {16, 6, false}, {40, 5, false}, {40, 7, false}};
  for (const Case& c : cases) {
    MemoryProfileStore p;
    // The bytes themselves do not matter, because the parser below ignores its input; the length
    // is what is tested.
    p.WriteProfileBinary("Settings", "traw", std::vector<uint8_t>(c.block_bytes, 1));
    bool called = false;
    const RawLayoutParser parser = [&](std::span<const uint8_t>) {
      called = true;
      std::vector<RawHeaderEntry> out(six.begin(), six.end());
      // Cuts the six entries to five or pads them to seven, so the wrong count is the reason for
      // the refusal.
      out.resize(c.entries, RawHeaderEntry{9, 9});
      return out;
    };
    const StartupSettings s = ReadStartupSettings(p, Edition::kStandard, 0, parser);
    EXPECT_EQ(s.raw_layout, c.parsed ? six : DefaultRawLayout());
    // The parser also runs in the 40-byte rows; there its result is refused afterwards, not the
    // block beforehand.
    EXPECT_EQ(called, c.block_bytes > 16);
  }
  EXPECT_EQ(DefaultRawLayout()[5], (RawHeaderEntry{5, 0}));
}

// Joins the reader to the real serializer and parser, so a change of the block format on one side
// shows up here.
TEST(SettingsTable, StoredRawLayoutReadsThroughTheImagingParser) {
  RawLayout stored = DefaultRawLayout();
  stored[0].bytes = 2;
  stored[3].bytes = 4;
  MemoryProfileStore p;
  p.WriteProfileBinary("Settings", "traw", SerializeRawLayout(stored));
  const RawLayoutParser parser = [](std::span<const uint8_t> b) { return ParseRawLayout(b.data(), b.size()); };
  // Two entries differ from the default, so equality proves that the block was used and not the
  // fallback.
  EXPECT_EQ(ReadStartupSettings(p, Edition::kStandard, 0, parser).raw_layout, stored);
  std::vector<uint8_t> damaged = SerializeRawLayout(stored);
  damaged.back() ^= 1;  // the digest no longer matches
  p.WriteProfileBinary("Settings", "traw", damaged);
  EXPECT_EQ(ReadStartupSettings(p, Edition::kStandard, 0, parser).raw_layout, DefaultRawLayout());
}

// A false answer has two causes: "png" is in the table but switched off, while "nosuch" has no
// entry at all.
TEST(SettingsTable, FileFormatTable) {
  MemoryProfileStore p;
  p.WriteProfileInt("filefmt", "png", 0);
  const auto standard = BuildFileFormatTable(p, Edition::kStandard);
  const auto astro = BuildFileFormatTable(p, Edition::kAstronomy);
  // ASSERT ends the test here if the table is too short, before its first entry is indexed.
  ASSERT_GT(standard.size(), 4u);
  EXPECT_EQ(standard[0].extension, "raw");
  EXPECT_EQ(astro[0].extension, "ser");
  EXPECT_EQ(astro[1].extension, "fits");
  EXPECT_EQ(astro[2].extension, "fit");
  // Three entries of its own lead the astronomy table (ser, fits, fit) against one (raw) in the
  // standard table, which makes the difference of two.
  EXPECT_EQ(standard.size() + 2, astro.size());
  EXPECT_TRUE(IsFileFormatEnabled(standard, "TIF"));
  EXPECT_TRUE(IsFileFormatEnabled(standard, "tif"));
  EXPECT_FALSE(IsFileFormatEnabled(standard, "PNG"));
  EXPECT_FALSE(IsFileFormatEnabled(standard, "ser"));
  EXPECT_TRUE(IsFileFormatEnabled(astro, "Ser"));
  EXPECT_FALSE(IsFileFormatEnabled(standard, "nosuch"));
  for (const FileFormat& f : standard) EXPECT_FALSE(f.first_text.empty()) << f.extension;
}

// A round trip through one store: the changed settings and switches are written, then read afresh.
TEST(SettingsTable, WriteBack) {
  MemoryProfileStore p;
  auto formats = BuildFileFormatTable(p, Edition::kStandard);
  StartupSettings s = ReadWith(p);
  s.default_ext = "png";
  s.title_text = "slide";
  s.filename_format = 2;
  // The first entry of the standard table is "raw", the extension looked up at the end.
  formats[0].browse = 0;
  WriteBackSettings(p, s, formats);
  const StartupSettings again = ReadWith(p);
  EXPECT_EQ(again.default_ext, "png");
  EXPECT_EQ(again.title_text, "slide");
  EXPECT_EQ(again.filename_format, 2);
  // The table is rebuilt from the store, because the old vector would show the switch off even if
  // nothing had been written.
  EXPECT_FALSE(IsFileFormatEnabled(BuildFileFormatTable(p, Edition::kStandard), "raw"));
}

}  // namespace
}  // namespace kestrix
