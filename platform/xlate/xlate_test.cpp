/*
 * Loads language tables from a scratch folder and checks what the look-ups, the list and the
 * formatter then answer. A test changes files or locale variables first and calls Init afterwards,
 * as it is the load that picks the language and refuses damaged tables. German and English serve
 * as the two steps of a look-up: the chosen table, then the fallback.
 */
#include "xlate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "language_table.h"
#include "scratch_folder.h"
#include "xlate_format.h"

namespace {

namespace fs = std::filesystem;

// A language folder with the test tables (English, German, Polish without a native
// name), plus whatever a test writes; the locale variables are the test's.
class XlateTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"en.json", "de.json", "pl.json"})
      fs::copy_file(fs::path(XLATE_TESTDATA) / name, dir_.path() / name);
    // LC_ALL and LC_MESSAGES outrank LANG, so a value from the machine would decide the "auto"
    // tests. Both go, and LANG gets a neutral start.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C", 1);
  }
  void Write(const char* name, const std::string& bytes) { dir_.Write(name, bytes); }
  bool Init(const char* language) { return xlate_init(dir_.path().c_str(), language); }

  // Copies of the listed texts, so that lists compare by content and not by pointer. Building a
  // std::string needs a non-null pointer, so a table without a native name has to list it as "".
  struct Listed {
    std::string code, name, native;
    int available;
    bool operator==(const Listed&) const = default;
  };
  static std::vector<Listed> List() {
    std::vector<Listed> out;
    for (const XlateLanguage* l = xlate_list(); l->code != nullptr; ++l)
      out.push_back({l->code, l->name, l->native, l->available});
    return out;
  }

  ScratchFolder dir_{"xlate_test"};
};

TEST_F(XlateTest, LoadsTheNamedLanguage) {
  ASSERT_TRUE(Init("en"));
  EXPECT_STREQ(xlate_current(), "en");
  EXPECT_STREQ(xlate_string("ids_camera"), "Camera");
  ASSERT_TRUE(Init("de"));
  EXPECT_STREQ(xlate_current(), "de");
  EXPECT_STREQ(xlate_string("ids_camera"), "Kamera");
}

TEST_F(XlateTest, AutoFollowsTheUserLanguageWhenATableExists) {
  // Swedish has no table and "C" names no language, so both end at English; "pl_PL" shows that the
  // encoding part may be absent.
  const std::pair<const char*, const char*> cases[] = {
      {"de_DE.UTF-8", "de"}, {"sv_SE.UTF-8", "en"}, {"pl_PL", "pl"}, {"C", "en"}};
  for (const auto& [lang, expected] : cases) {
    setenv("LANG", lang, 1);
    ASSERT_TRUE(Init("auto"));
    EXPECT_STREQ(xlate_current(), expected) << lang;
  }
  setenv("LANG", "de_DE.UTF-8", 1);
  // The German table exists as well, so Polish can win only because LC_MESSAGES goes before LANG.
  setenv("LC_MESSAGES", "pl_PL.UTF-8", 1);
  Init("auto");
  EXPECT_STREQ(xlate_current(), "pl");
}

TEST_F(XlateTest, AnUnavailableLanguageSelectsEnglish) {
  Write("fr.json", R"({"code": "fr", "strings": )");
  // A language without a table, a table cut off in mid-JSON, an empty name and a name with a path
  // in it.
  for (const char* name : {"sv", "fr", "", "../de"}) {
    Init(name);
    EXPECT_STREQ(xlate_current(), "en") << name;
  }
}

TEST_F(XlateTest, MissingTextsComeFromEnglishThenAreEmpty) {
  Init("de");
  EXPECT_STREQ(xlate_string("ids_camera"), "Kamera");   // German
  EXPECT_STREQ(xlate_string("ids_folders"), "Folders");  // English only
  EXPECT_STREQ(xlate_string("ids_nowhere"), "");         // nowhere
  EXPECT_STREQ(xlate_string(nullptr), "");
  EXPECT_STREQ(xlate_menu_text("57664"), "&Info...");
  EXPECT_STREQ(xlate_menu_text("57667"), "&Help Contents");
  // A missing string is "", but a missing menu or dialog text is null, which lets a caller keep
  // the text it has.
  EXPECT_EQ(xlate_menu_text("1"), nullptr);
  EXPECT_STREQ(xlate_dialog_text("IDD_NAME", "1039"), "Unbenannt");
  EXPECT_STREQ(xlate_dialog_text("IDD_NAME", "1041"), "&Name:");
  EXPECT_EQ(xlate_dialog_text("IDD_NAME", "1050"), nullptr);
  EXPECT_EQ(xlate_dialog_text("IDD_OTHER", "1039"), nullptr);
}

TEST_F(XlateTest, AnEmptyTranslationShowsEnglish) {
  Write("de.json", R"({"code": "de", "strings": {"ids_camera": ""}, "menus": {"57664": ""},
    "dialogs": {"IDD_NAME": {"1039": ""}}})");
  Init("de");
  EXPECT_STREQ(xlate_string("ids_camera"), "Camera");
  EXPECT_STREQ(xlate_menu_text("57664"), "&About...");
  EXPECT_STREQ(xlate_dialog_text("IDD_NAME", "1039"), "Untitled");
}

TEST_F(XlateTest, TextsStayValidAfterAnotherInit) {
  Init("de");
  // The raw pointer is held across the next Init, so the table it points into has to outlive the
  // switch.
  const char* german = xlate_string("ids_camera");
  Init("en");
  EXPECT_STREQ(german, "Kamera");  // ASan would report a freed table
  EXPECT_STREQ(xlate_string("ids_camera"), "Camera");
}

TEST_F(XlateTest, ListsEveryTableWithItsNamesAndAvailability) {
  Write("ja.json", R"({"code": "ja", "name": "Japanese", "native": "日本語"})");
  Write("fr.json", R"({"code": "fr", "strings": )");  // truncated: listed, unavailable
  Write("readme.txt", "not a table");
  Write("abcdefghijklmnop.json", R"({"code": "abcdefghijklmnop"})");  // code too long: left out
  Write("x y.json", R"({"code": "x y"})");
  Init("auto");
  // Sorted by code, not in the order written. The broken fr.json shows its code as its name and
  // has availability 0; "x y" is left out, like the code that is too long.
  const std::vector<Listed> expected = {
      {"de", "German", "Deutsch", 1}, {"en", "English", "English", 1}, {"fr", "fr", "", 0},
      {"ja", "Japanese", "日本語", 1},   {"pl", "Polish", "", 1},
  };
  EXPECT_EQ(List(), expected);
  const auto messages = xlate_load_messages();
  std::string all;
  for (const auto& m : messages) all += m + "\n";
  EXPECT_NE(all.find("fr.json is not usable"), std::string::npos) << all;
  EXPECT_NE(all.find("abcdefghijklmnop.json is ignored"), std::string::npos) << all;
}

TEST_F(XlateTest, TruncatedOrOversizedTablesLeaveTheLanguageUnavailable) {
  std::string oversized = R"({"code": "de", "name": "German", "strings": {"ids_camera": ")";
  // The text alone fills the limit, so the whole file exceeds it while still being valid JSON:
  // only its size can be the reason for the refusal.
  oversized.append(xlate::kMaxTableBytes, 'K');
  oversized += "\"}}";
  std::ifstream in(fs::path(XLATE_TESTDATA) / "de.json", std::ios::binary);
  std::string truncated(std::istreambuf_iterator<char>(in), {});
  truncated.resize(truncated.size() / 2);
  for (const std::string* bytes : {&oversized, &truncated}) {
    Write("de.json", *bytes);
    // True although German fails: the result depends on English, as the test without en.json
    // shows.
    EXPECT_TRUE(Init("de"));
    EXPECT_STREQ(xlate_current(), "en");
    EXPECT_STREQ(xlate_string("ids_camera"), "Camera");
    // "de" sorts before "en" and "pl", so it is in front.
    EXPECT_EQ(List().front(), (Listed{"de", "de", "", 0}));
  }
}

TEST_F(XlateTest, WithoutEnglishEveryMissingTextIsEmpty) {
  fs::remove(dir_.path() / "en.json");
  EXPECT_FALSE(Init("auto"));
  EXPECT_STREQ(xlate_current(), "en");
  EXPECT_STREQ(xlate_string("ids_camera"), "");
  EXPECT_FALSE(xlate_init((dir_.path() / "missing").c_str(), "de"));
  EXPECT_STREQ(xlate_string("ids_camera"), "");
  // An empty list is still a list: its first entry is the end mark.
  EXPECT_EQ(xlate_list()->code, nullptr);
}

TEST_F(XlateTest, FormatsWithTheCurrentLanguage) {
  Init("de");
  EXPECT_EQ(xlate_format("ids_intminmax", 1, 10), "Bitte eine ganze Zahl zwischen 1 und 10 eingeben.");
  EXPECT_EQ(xlate_format("ids_imagesizenotsame", 640u, 480u, 800u, 600u),
            "Die Bildgröße 640 x 480 weicht von 800 x 600 ab.");
  EXPECT_EQ(xlate_format("ids_maxedf", 64), "At most 64 images can be stacked.");
}

TEST_F(XlateTest, ATranslatedFormatWithOtherSpecifiersIsRefusedAtLoad) {
  // English has two "%d". The rows differ from it in count, in type, by a "%n", or by numbering
  // the arguments, which is refused although both would still be integers.
  const std::pair<const char*, const char*> bad[] = {
      {"one %d too few", R"(Zahl bis %d.)"},
      {"one %s too many", R"(Zahl %d bis %d in %s.)"},
      {"%s for %d", R"(Zahl %s bis %d.)"},
      {"%n", R"(Zahl %d bis %d.%n)"},
      {"positional", R"(Zahl %2$d bis %1$d.)"},
  };
  for (const auto& [what, text] : bad) {
    Write("de.json", std::string(R"({"code": "de", "strings": {"ids_camera": "Kamera", "ids_intminmax": ")") +
                         text + "\"}}");
    Init("de");
    EXPECT_STREQ(xlate_string("ids_camera"), "Kamera") << what;  // the rest of the table stays
    // The refusal happens at load, so the plain look-up shows English as well, not only
    // xlate_format.
    EXPECT_STREQ(xlate_string("ids_intminmax"), "Please enter an integer between %d and %d.") << what;
    EXPECT_EQ(xlate_format("ids_intminmax", 1, 10), "Please enter an integer between 1 and 10.") << what;
    const auto messages = xlate_load_messages();
    ASSERT_EQ(messages.size(), 1u) << what;
    EXPECT_NE(messages[0].find("\"ids_intminmax\""), std::string::npos) << messages[0];
  }
}

TEST_F(XlateTest, FormattingNeverReadsArgumentsThatWereNotPassed) {
  Init("de");
  // Arguments of the wrong kind: neither German nor English fits, so the English
  // text comes back unformatted.
  EXPECT_EQ(xlate_format("ids_intminmax", "one", "ten"), "Please enter an integer between %d and %d.");
  EXPECT_EQ(xlate_format("ids_intminmax", 1), "Please enter an integer between %d and %d.");
  // "%d" takes an int, and a 64-bit argument is refused even though its value would fit.
  EXPECT_EQ(xlate_format("ids_intminmax", int64_t{1}, int64_t{2}), "Please enter an integer between %d and %d.");
  EXPECT_EQ(xlate_format("ids_nowhere", 1), "");
  EXPECT_EQ(xlate_format("ids_camera"), "Kamera");
  EXPECT_EQ(xlate_format("ids_stitch", std::string("x")), "Stitch");
}

}  // namespace
