/*
 * Checks the placeholder rules on small tables of cases, each compared with a result written out
 * by hand. The cell and table placeholder tests share the values from ThreeSheets, whose empty
 * middle sheet separates a sheet that exists from a row that exists. The other tests pass their
 * inputs directly. Loops put the case's text or name into the failure message, since the line
 * number alone would not tell which case failed.
 */
#include "office/report_values.h"

#include <gtest/gtest.h>

#include <map>

namespace office {
namespace {

QStringList Row(std::initializer_list<const char*> cells) {
  QStringList out;
  for (const char* c : cells) out << QString::fromUtf8(c);
  return out;
}

// Three sheets: two rows, none, one row; two reported columns.
ReportValues ThreeSheets() {
  // The second cell of sheet 1's last row holds markup characters, to show that CellPlaceholders
  // hands texts on unescaped.
  ReportValues v;
  v.titles = Row({"No.", "Length"});
  v.sheets = {{Row({"1", "10.5"}), Row({"2", "<&\"'>"})}, {}, {Row({"1", "7"})}};
  return v;
}

TEST(ReportValues, CellPlaceholdersNameEveryCellFromTheStartAndFromTheEnd) {
  const Replacements cells = CellPlaceholders(ThreeSheets());
  // The map folds equal names together, so equal sizes below prove that no name came twice.
  std::map<QString, QString> byName(cells.begin(), cells.end());
  EXPECT_EQ(cells.size(), byName.size()) << "no name twice";
  // Three rows of two cells, each cell under two names: 3 * 2 * 2 = 12.
  EXPECT_EQ(cells.size(), 12u);
  EXPECT_EQ(cells.front(), std::make_pair(QStringLiteral("{{MT.1.1.1}}"), QStringLiteral("1")));
  // The two forms of one cell stand next to each other, and -2 is the first of sheet 1's two rows.
  EXPECT_EQ(cells[1], std::make_pair(QStringLiteral("{{MT.1.-2.1}}"), QStringLiteral("1")));
  const std::pair<const char*, const char*> expected[] = {
      {"{{MT.1.-1.2}}", "<&\"'>"}, {"{{MT.1.2.2}}", "<&\"'>"}, {"{{MT.1.-2.2}}", "10.5"},
      {"{{MT.3.1.2}}", "7"},       {"{{MT.3.-1.1}}", "1"},
  };
  for (const auto& [name, text] : expected) EXPECT_EQ(byName[QString::fromUtf8(name)], QString::fromUtf8(text)) << name;
  // In turn: before the first row, after the last row, in the sheet without rows, beyond the last
  // column, and row 0, which neither way of counting produces.
  for (const char* absent : {"{{MT.1.-3.1}}", "{{MT.1.3.1}}", "{{MT.2.1.1}}", "{{MT.1.1.3}}", "{{MT.1.0.1}}"})
    EXPECT_FALSE(byName.contains(QString::fromUtf8(absent))) << absent;
  EXPECT_TRUE(CellPlaceholders(ReportValues{}).empty());
}

TEST(ReportValues, TablePlaceholdersAreWholeTextsNamingWhatExists) {
  const ReportValues v = ThreeSheets();
  // An empty `kind` means the text must not be recognised. The -1 defaults equal those of
  // TablePlaceholder, so the header and whole-table cases also check that no index is set.
  struct Case {
    const char* text;
    std::optional<TableKind> kind;
    int sheet = -1, row = -1;
  };
  const Case cases[] = {
      {"{{MH}}", TableKind::kHeader},
      {"{{MT}}", TableKind::kAll},
      {"{{MT.1}}", TableKind::kSheet, 0},
      {"{{MT.2}}", TableKind::kSheet, 1},  // a sheet without rows still has its number
      {"{{MT.3}}", TableKind::kSheet, 2},
      {"{{MT.1.2}}", TableKind::kRow, 0, 1},
      {"{{MT.3.1}}", TableKind::kRow, 2, 0},
      {"{{MT.4}}", std::nullopt},
      {"{{MT.0}}", std::nullopt},
      {"{{MT.01}}", std::nullopt},
      {"{{MT.1.3}}", std::nullopt},
      {"{{MT.2.1}}", std::nullopt},
      {"{{MT.1.-1}}", std::nullopt},
      {"{{MT.1.1.1}}", std::nullopt},
      {"{{MT.}}", std::nullopt},
      {"{{MT.1.}}", std::nullopt},
      {"{{MT.99999999999}}", std::nullopt},
      {" {{MT}}", std::nullopt},
      {"{{MT}} ", std::nullopt},
      {"{{mt}}", std::nullopt},
      {"{{MT", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = RecogniseTablePlaceholder(QString::fromUtf8(c.text), v);
    // Stops the test on a mismatch, so that neither optional is read below while empty.
    ASSERT_EQ(got.has_value(), c.kind.has_value()) << c.text;
    if (!got) continue;
    EXPECT_EQ(got->kind, *c.kind) << c.text;
    EXPECT_EQ(got->sheet, c.sheet) << c.text;
    EXPECT_EQ(got->row, c.row) << c.text;
  }
}

TEST(ReportValues, PictureTitlesGiveTheirNumber) {
  // 4294967295 is the largest 32-bit value and the next number must be refused, not wrapped to 0.
  // Leading zeros are accepted here, unlike in table placeholders.
  const std::pair<const char*, std::optional<unsigned>> cases[] = {
      {"{{IP}}", 0u},        {"{{IP0}}", 0u},       {"{{IP2}}", 2u},          {"{{IP007}}", 7u},
      {"{{IP4294967295}}", 4294967295u},            {"{{IP4294967296}}", std::nullopt},
      {"{{IP 2}}", std::nullopt}, {"{{IP-1}}", std::nullopt}, {"{{IP+1}}", std::nullopt},
      {"{{ip1}}", std::nullopt},  {"{{IP2", std::nullopt},    {"{{IP}}x", std::nullopt},
      {"{{IPx}}", std::nullopt},  {"", std::nullopt},         {"Picture 1", std::nullopt},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(PicturePlaceholderIndex(QString::fromUtf8(text)), number) << text;
}

TEST(ReportValues, PicturesAreAssignedByNumberOrInListOrder) {
  using Out = std::vector<std::optional<size_t>>;
  struct Case {
    const char* what;
    std::vector<unsigned> numbers;
    size_t images;
    Out expected;
  };
  // For {3, 1} with two images, number 3 means index 2, which does not exist, while number 1 still
  // gets index 0: a missing image does not shift the others.
  const Case cases[] = {
      {"numbered 2 and 1", {2, 1}, 2, {1, 0}},
      {"one unnumbered makes list order", {2, 0}, 2, {0, 1}},
      {"a number beyond the images", {3, 1}, 2, {std::nullopt, 0}},
      {"more placeholders than images", {0, 0, 0}, 2, {0, 1, std::nullopt}},
      {"no images", {1}, 0, {std::nullopt}},
      {"the same number twice", {1, 1}, 1, {0, 0}},
      {"none", {}, 3, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(AssignPictures(c.numbers, c.images), c.expected) << c.what;
}

TEST(ReportValues, ReplacingFindsPlaceholdersAcrossRunsAndKeepsTheFirstRun) {
  struct Case {
    const char* what;
    QStringList runs;
    Replacements replacements;
    QStringList expected;
  };
  // The order counts, as pairs are applied one after the other over the whole text.
  const Replacements year{{"{{YYYY}}", "2005"}, {"{{YY}}", "5"}};
  // Expected lists have as many runs as the input, emptied ones included. In "{{YY}}{{YYYY}}" the
  // longer form is replaced first, giving "{{YY}}2005", then the shorter one gives "52005"; the
  // second run's own match starts exactly at the run boundary and stays there.
  const Case cases[] = {
      {"split over three runs", {"Date: {", "{YY", "YY}} end"}, year, {"Date: 2005", "", " end"}},
      {"starts at a run boundary", {"a ", "{{YY}}", " b"}, year, {"a ", "5", " b"}},
      {"empty runs inside the match", {"{{", "", "YY}}"}, year, {"5", "", ""}},
      {"every occurrence, the longer form first", {"{{YY}}{{YYYY}}", "{{YY}}"}, year, {"52005", "5"}},
      {"case matters", {"{{mm}} {{MM}}"}, {{"{{mm}}", "03"}, {"{{MM}}", "09"}}, {"03 09"}},
      {"a value may hold a later placeholder", {"{{A}}"}, {{"{{A}}", "{{B}}"}, {"{{B}}", "x"}}, {"x"}},
      {"a value is not searched again", {"{{A}}"}, {{"{{A}}", "{{A}}{{A}}"}}, {"{{A}}{{A}}"}},
      {"an empty value", {"x{{A", "}}y"}, {{"{{A}}", ""}}, {"x", "y"}},
      {"markup stays plain text", {"{{T}}"}, {{"{{T}}", "<a & \"b\">"}}, {"<a & \"b\">"}},
  };
  for (const Case& c : cases) {
    // A copy, because ReplaceInRuns edits the list in place and the case is const.
    QStringList runs = c.runs;
    EXPECT_TRUE(ReplaceInRuns(runs, c.replacements)) << c.what;
    // The bars in the message show where the runs divide, which a plain join would hide.
    EXPECT_EQ(runs, c.expected) << c.what << ": " << runs.join('|').toStdString();
  }
  // The double brace gets this text past the early return, so all replacements are tried.
  // "{{YYY}}" matches neither the four-letter nor the two-letter form.
  QStringList untouched{"no {placeholder}", " {{YYY}} "};
  EXPECT_FALSE(ReplaceInRuns(untouched, year));
  // The outer parentheses keep the macro from taking the comma inside the braces as an argument
  // separator.
  EXPECT_EQ(untouched, (QStringList{"no {placeholder}", " {{YYY}} "}));
}

}  // namespace
}  // namespace office
