/*
 * Exercises the table parser on in-memory text and the file reader on real files. The parsing
 * tests pass bytes straight to parse_table and look at the ok, table and error of its result. The
 * file tests write through the TableFileTest fixture first, so they also cover the file name and
 * the size bound. Refusals are matched by a fragment of the error text, so rewording a message can
 * fail a test even though the input is still refused.
 */
#include "language_table.h"

#include <gtest/gtest.h>

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using xlate::parse_table;

TEST(LanguageTable, ReadsEveryPart) {
  const auto r = parse_table(R"({"code": "de", "name": "German", "native": "Deutsch",
    "strings": {"ids_camera": "Kamera"},
    "dialogs": {"IDD_NAME": {"caption": "Name", "1039": "Unbenannt"}},
    "menus": {"57664": "&Info..."}})");
  // Stops the test on failure, because the at() lookups below would throw on keys that were never
  // read.
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.table.code, "de");
  EXPECT_EQ(r.table.name, "German");
  EXPECT_EQ(r.table.native, "Deutsch");
  EXPECT_EQ(r.table.strings.at("ids_camera"), "Kamera");
  // The caption sits in the same inner map as the control ids, so both are looked up alike.
  EXPECT_EQ(r.table.dialogs.at("IDD_NAME").at("1039"), "Unbenannt");
  EXPECT_EQ(r.table.dialogs.at("IDD_NAME").at("caption"), "Name");
  EXPECT_EQ(r.table.menus.at("57664"), "&Info...");
}

TEST(LanguageTable, OnlyTheCodeIsRequired) {
  const auto r = parse_table(R"({"code": "pl"})");
  ASSERT_TRUE(r.ok) << r.error;
  // Without a "name" the code doubles as the display name, while a missing "native" just stays
  // empty.
  EXPECT_EQ(r.table.name, "pl");
  EXPECT_EQ(r.table.native, "");
  EXPECT_TRUE(r.table.strings.empty());
}

TEST(LanguageTable, RefusesMalformedTablesWithAReason) {
  // Each row pairs an input with a fragment its error must contain, so a refusal for some other
  // reason fails the row. A missing or non-string code only has to mention "code", while a string
  // of the wrong shape must give the "must be" message.
  const std::pair<const char*, const char*> cases[] = {
      {"", "not valid JSON"},
      {R"({"code": "de", "strings": {"ids_a": "A")", "not valid JSON"},  // truncated
      {"{\"code\": \"de\", \"name\": \"\xff\"}", "not valid JSON"},           // not UTF-8
      {R"(["de"])", "not a JSON object"},
      {R"({"name": "German"})", "\"code\""},
      {R"({"code": 7})", "\"code\""},
      {R"({"code": ""})", "\"code\" must be"},
      {R"({"code": "abcdefghijklmnop"})", "\"code\" must be"},  // 16 characters
      {R"({"code": "../en"})", "\"code\" must be"},
      {R"({"code": "de", "name": 1})", "\"name\""},
      {R"({"code": "de", "native": null})", "\"native\""},
      {R"({"code": "de", "strings": {"ids_a": 1}})", "\"strings\""},
      {R"({"code": "de", "strings": ["ids_a"]})", "\"strings\""},
      {R"({"code": "de", "menus": {"57664": {"x": "y"}}})", "\"menus\""},
      {R"({"code": "de", "dialogs": {"IDD_NAME": "Name"}})", "dialog \"IDD_NAME\""},
      {R"({"code": "de", "dialogs": {"IDD_NAME": {"1039": false}}})", "dialog \"IDD_NAME\""},
      {R"({"code": "de", "dialogs": []})", "\"dialogs\""},
  };
  for (const auto& [bytes, reason] : cases) {
    const auto r = parse_table(bytes);
    EXPECT_FALSE(r.ok) << bytes;
    EXPECT_NE(r.error.find(reason), std::string::npos) << bytes << " -> " << r.error;
  }
}

TEST(LanguageTable, CodesAreShortPlainNames) {
  EXPECT_TRUE(xlate::is_valid_code("en"));
  EXPECT_TRUE(xlate::is_valid_code("hant"));
  EXPECT_TRUE(xlate::is_valid_code("pt-BR_x_123456"));
  EXPECT_TRUE(xlate::is_valid_code("abcdefghijklmno"));  // 15
  EXPECT_FALSE(xlate::is_valid_code("abcdefghijklmnop"));
  EXPECT_FALSE(xlate::is_valid_code(""));
  // A dot is outside the allowed letters, digits, '_' and '-', so a whole file name does not pass
  // as a code.
  EXPECT_FALSE(xlate::is_valid_code("de.json"));
  EXPECT_FALSE(xlate::is_valid_code("d e"));
}

// googletest builds a new fixture object for each TEST_F, so each test gets its own folder and the
// destructor of dir_ removes it. ScratchFolder asks for the running test's name, which exists by
// the time the fixture is built.
class TableFileTest : public testing::Test {
 protected:
  fs::path Write(const char* name, const std::string& bytes) { return dir_.Write(name, bytes); }
  ScratchFolder dir_{"language_table_test"};
};

TEST_F(TableFileTest, ReadsAFileWhoseCodeIsItsName) {
  const auto r = xlate::read_table_file(Write("de.json", R"({"code": "de", "strings": {"a": "b"}})"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.table.strings.at("a"), "b");
}

TEST_F(TableFileTest, RefusesACodeOtherThanTheFileName) {
  // Both codes are valid by themselves; only the mismatch with the stem "de" causes the refusal.
  const auto r = xlate::read_table_file(Write("de.json", R"({"code": "en"})"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("differs from the file name"), std::string::npos) << r.error;
}

TEST_F(TableFileTest, RefusesAFileOverTheBoundWithoutParsingIt) {
  // Valid JSON, just too big: the bound alone refuses it.
  std::string big = R"({"code": "de", "strings": {"ids_a": ")";
  // The value alone is as long as the bound, so the JSON around it puts the file over.
  big.append(xlate::kMaxTableBytes, 'x');
  big += "\"}}";
  const auto r = xlate::read_table_file(Write("de.json", big));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("4 MiB"), std::string::npos) << r.error;
  // parse_table applies the bound as well, so it also holds for bytes that never came from a file.
  EXPECT_FALSE(parse_table(big).ok);
}

TEST_F(TableFileTest, AFileAtTheBoundIsRead) {
  std::string head = R"({"code": "de", "strings": {"ids_a": ")";
  const std::string tail = "\"}}";
  // The head is 37 bytes and the tail 3, so the filler is the bound minus 40 and the file lands
  // exactly on it. With the test above, this fixes the bound as inclusive.
  std::string bytes = head + std::string(xlate::kMaxTableBytes - head.size() - tail.size(), 'x') + tail;
  ASSERT_EQ(bytes.size(), xlate::kMaxTableBytes);
  const auto r = xlate::read_table_file(Write("de.json", bytes));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.table.strings.at("ids_a").size(), xlate::kMaxTableBytes - head.size() - tail.size());
}

TEST_F(TableFileTest, AMissingFileIsRefused) {
  const auto r = xlate::read_table_file(dir_.path() / "xx.json");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("cannot be read"), std::string::npos);
}

}  // namespace
