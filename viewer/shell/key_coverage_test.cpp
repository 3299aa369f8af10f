/*
 * Runs check_key_coverage twice over: once on the viewer's real sources and shipped tables, then
 * on a scratch tree that each fixture test shapes for itself. SetUp writes a small English table,
 * a test adds sources or overwrites a table, and Check() returns the faults as a list of messages.
 * An empty list means full coverage. The loop tests look for one expected message among the
 * faults, while the tests that assert a size also prove that nothing else is reported.
 */
#include "key_coverage.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_folder.h"

namespace {

// Puts each fault on its own line for the failure output; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const auto& f : faults) all += f + "\n";
  return all;
}

// The real tree: the viewer's sources against the shipped tables.
TEST(KeyCoverage, TheShippedEnglishTableCoversTheViewer) {
  const auto faults = kestrix::check_key_coverage(VIEWER_SOURCES, XLATE_TABLES, kestrix::composed_keys());
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The check itself, on a scratch tree: a source folder and a table folder.
class KeyCoverageCheck : public testing::Test {
 protected:
  void SetUp() override {
    // This table holds the deliberate gaps the tests rely on: "ids_blank" and control 1 of
    // IDD_BLANK exist but are empty. They count as faults only once a source uses them, which is
    // why CoveredSourcesPass can pass with both present.
    dir_.Write("en.json", R"({"code": "en",
      "strings": {"ids_camera": "Camera", "ids_zoom0": "Fit Width", "ids_zoom1": "Fit Height",
                  "ids_zoom2": "Fit", "ids_intminmax": "Between %d and %d.", "ids_blank": ""},
      "dialogs": {"IDD_NAME": {"caption": "Name", "1039": "Untitled"}, "IDD_BLANK": {"1": ""}},
      "menus": {"30235": "&Camera"}})");
    // Made here because some tests write no source and still scan "src". The extra level "sub"
    // makes every test depend on the scan going into subfolders.
    std::filesystem::create_directories(dir_.path() / "src" / "sub");
  }
  void Source(const std::string& name, const std::string& text) { dir_.Write("src/sub/" + name, text); }
  // The tables lie in the scratch root and the sources below it in "src", so the two arguments
  // differ.
  std::vector<std::string> Check() {
    return kestrix::check_key_coverage(dir_.path() / "src", dir_.path(), composed_);
  }

  ScratchFolder dir_{"key_coverage_test"};
  // Each entry pairs a format string found in sources with the values that fill it: "ids_zoom%u"
  // stands for ids_zoom0, ids_zoom1 and ids_zoom2. "ids_abbr%s" has no values, so it is a known
  // composed key that asks nothing of the table.
  std::vector<kestrix::ComposedKey> composed_ = {{"ids_zoom%u", {"0", "1", "2"}}, {"ids_abbr%s", {}}};
};

TEST_F(KeyCoverageCheck, CoveredSourcesPass) {
  Source("view.cpp", R"(auto a = xlate_string("ids_camera"); xlate_dialog(this, "IDD_NAME");
    auto z = QString::asprintf("ids_zoom%u", i); auto u = fmt("ids_abbr%s", key);)");
  Source("command_table.cpp", "constexpr Command kCommands[] = {{.id = 30235, .key = 1}};");
  Source("unused_test.cpp", R"(xlate_string("ids_only_in_a_test");)");  // tests are not scanned
  // The German table leaves out most of the English keys, and that is no fault: a translation may
  // be partial, but may not add to English.
  dir_.Write("de.json", R"({"code": "de", "strings": {"ids_intminmax": "Zwischen %d und %d."},
    "dialogs": {"IDD_NAME": {"1039": "Unbenannt"}}, "menus": {"30235": "&Kamera"}})");
  EXPECT_TRUE(Check().empty()) << Joined(Check());
}

TEST_F(KeyCoverageCheck, EachGapIsReported) {
  struct Case {
    const char* what;
    const char* file;
    const char* text;
    const char* fault;
  };
  // Each row writes one source file and names a part of the message it must cause. The file name
  // matters in the last two rows, since the command ids are looked for in the command table. There
  // 30235 has a menu text in en.json and 31107 has none.
  const Case cases[] = {
      {"unknown key", "scratch.cpp", R"(xlate_string("ids_unknown_key");)", "\"ids_unknown_key\" has no English text"},
      {"empty text", "scratch.h", R"(xlate_string("ids_blank");)", "\"ids_blank\" has no English text"},
      {"unknown template", "scratch.cpp", R"(xlate_dialog(d, "IDD_MISSING");)", "dialog \"IDD_MISSING\""},
      {"empty control text", "scratch.cpp", R"(xlate_dialog(d, "IDD_BLANK");)",
       "control 1 of \"IDD_BLANK\" has an empty English text"},
      {"composed key not in the table", "scratch.cpp", R"(fmt("ids_ps%hs", name);)",
       "\"ids_ps%hs\" composes keys"},
      {"command without a menu text", "command_table.cpp", "{.id = 30235}, {.id = 31107}",
       "command 31107 has no English menu text"},
      {"command table in another form", "command_table.h", "{30235, \"&Camera\"}",
       "command_table.h: no \".id = <number>\" rows found"},
  };
  for (const auto& c : cases) {
    Source(c.file, c.text);
    const auto faults = Check();
    EXPECT_NE(Joined(faults).find(c.fault), std::string::npos) << c.what << "\n" << Joined(faults);
    // Without the removal, the faults of this row would still be in the tree for the next ones,
    // and a later row could match for the wrong reason.
    std::filesystem::remove(dir_.path() / "src" / "sub" / c.file);
  }
}

TEST_F(KeyCoverageCheck, AComposedKeyNeedsEveryExpansion) {
  // Replaces the table from SetUp with one that lacks ids_zoom1, the middle one of the three
  // expansions. Exactly one fault must come back, naming both the missing key and the format it
  // came from.
  dir_.Write("en.json", R"({"code": "en", "strings": {"ids_zoom0": "Fit Width", "ids_zoom2": "Fit"}})");
  Source("view.cpp", R"(auto z = QString::asprintf("ids_zoom%u", i);)");
  const auto faults = Check();
  // ASSERT rather than EXPECT, because faults[0] below may not be read from an empty list.
  ASSERT_EQ(faults.size(), 1u) << Joined(faults);
  EXPECT_EQ(faults[0], "\"ids_zoom1\" (from \"ids_zoom%u\") has no English text");
}

TEST_F(KeyCoverageCheck, OtherTablesTranslateOnlyWhatEnglishHas) {
  struct Case {
    const char* what;
    const char* table;
    const char* fault;
  };
  // The specifier rows compare against the English "Between %d and %d.": "Bis %d." has one where
  // two are needed, and "%s bis %d." has the right count but a wrong type.
  const Case cases[] = {
      {"key not in English", R"({"code": "de", "strings": {"ids_gone": "Weg"}})", "de.json: \"ids_gone\" is not in English"},
      {"one specifier too few", R"({"code": "de", "strings": {"ids_intminmax": "Bis %d."}})",
       "de.json: \"ids_intminmax\" has other conversion specifiers"},
      {"%s for %d", R"({"code": "de", "strings": {"ids_intminmax": "%s bis %d."}})",
       "de.json: \"ids_intminmax\" has other conversion specifiers"},
      {"control not in English", R"({"code": "de", "dialogs": {"IDD_NAME": {"1041": "x"}}})",
       "de.json: control 1041 of IDD_NAME is not in English"},
      {"command not in English", R"({"code": "de", "menus": {"57664": "&Info"}})",
       "de.json: menu command 57664 is not in English"},
      {"broken table", R"({"code": "de", "strings": )", "de.json: the table is not valid JSON"},
  };
  for (const auto& c : cases) {
    // Overwrites the same de.json each round, so no row sees the table of the one before; en.json
    // stays as SetUp wrote it.
    dir_.Write("de.json", c.table);
    const auto faults = Check();
    EXPECT_NE(Joined(faults).find(c.fault), std::string::npos) << c.what << "\n" << Joined(faults);
  }
}

TEST_F(KeyCoverageCheck, AnUnreadableEnglishTableIsAFault) {
  // A lone brace is not valid JSON, and it must give one fault naming the file.
  dir_.Write("en.json", "{");
  const auto faults = Check();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("en.json"), std::string::npos);
}

}  // namespace
