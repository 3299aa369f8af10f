// The dye list format: its readers' stop rules, names and encodings, and the writer.
#include "dye_list.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

// Has no line end after it, as in the files the writer produces.
constexpr char kTerminator[] = "-1\t-1\t-1\t-1\t-1";

// Takes emission before excitation, as on the line. DyeRecord has them the other way round, so the
// initialisers in the writer tests below start with excitation.
std::string Record(int emission, int excitation, int r, int g, int b, const std::string& name) {
  return std::to_string(emission) + "\t" + std::to_string(excitation) + "\t" + std::to_string(r) + "\t" +
         std::to_string(g) + "\t" + std::to_string(b) + "\t" + name + "\r\n";
}

// Keeps the entries in reading order, so comparing the result checks order and count as well.
std::vector<std::string> Names(const DyeFile& f) {
  std::vector<std::string> out;
  for (const DyeEntry& e : f.entries) out.push_back(e.name);
  return out;
}

TEST(DyeListFormat, ReadsHeaderRecordsAndTerminator) {
  // The second record has blue 16 to show the packing: 255, 0, 16 becomes 0x1000FF, with red in
  // the low byte.
  const DyeFile f = ParseDyeList("Dyes of the lab\r\n" + Record(520, 495, 0, 255, 0, "FITC") +
                                     Record(647, 546, 255, 0, 16, "Texas Red") + kTerminator,
                                 DyeStopRule::kWavelengthRange);
  EXPECT_EQ(f.header, "Dyes of the lab");
  ASSERT_EQ(f.entries.size(), 2u);
  // Emission comes first on the line, excitation second.
  EXPECT_EQ(f.entries[0].record.emission, 520);
  EXPECT_EQ(f.entries[0].record.excitation, 495);
  EXPECT_EQ(f.entries[0].record.colour, 0x00FF00u);
  EXPECT_EQ(f.entries[1].record.colour, 0x1000FFu);
  EXPECT_EQ(Names(f), (std::vector<std::string>{"FITC", "Texas Red"}));
  // A terminator right after the header is a valid list without dyes.
  EXPECT_TRUE(ParseDyeList(std::string("head\r\n") + kTerminator, DyeStopRule::kWavelengthRange).entries.empty());
}

// A bad line ends the reading instead of being skipped. Wavelengths outside 300..800 stop only the
// range rule, while -1 in a number field stops both rules, and so does text where a number
// belongs.
TEST(DyeListFormat, StopRulesOfTheThreeReaders) {
  struct Case {
    std::string line;
    bool rangeReadersStop;   // the dye list dialog and the dye names
    bool minusOneReaderStops;  // the colour selection
  };
  const Case cases[] = {
      {Record(500, 400, 1, 2, 3, "ok"), false, false},
      {Record(299, 400, 1, 2, 3, "short"), true, false},
      {Record(500, 801, 1, 2, 3, "long"), true, false},
      {Record(-1, 400, 1, 2, 3, "none"), true, true},
      {Record(500, -1, 1, 2, 3, "none"), true, true},
      {Record(500, 400, -1, 2, 3, "red -1"), true, true},
      {Record(500, 400, 1, 2, -1, "blue -1"), true, true},
      {Record(500, 400, 256, 2, 3, "red wraps"), false, false},
      {"500\t400\t1\t2\tx\r\n", true, true},
  };
  for (const Case& c : cases) {
    // The valid "after" line is what tells stopping from skipping: a reader that merely skipped
    // the bad line would return it, and the list would not be empty.
    const std::string text = "h\r\n" + c.line + Record(500, 400, 9, 9, 9, "after") + kTerminator;
    EXPECT_EQ(ParseDyeList(text, DyeStopRule::kWavelengthRange).entries.empty(), c.rangeReadersStop) << c.line;
    EXPECT_EQ(ParseDyeList(text, DyeStopRule::kMinusOne).entries.empty(), c.minusOneReaderStops) << c.line;
  }
  // 256 keeps 0 in its low 8 bits, so the numbers 256, 2, 3 pack to 0x030200.
  EXPECT_EQ(ParseDyeList("h\r\n" + Record(500, 400, 256, 2, 3, "x") + kTerminator, DyeStopRule::kMinusOne)
                .entries[0]
                .record.colour,
            0x030200u)
      << "the low 8 bits of each number";
}

TEST(DyeListFormat, NamesLoseOnlyTheirLineFeed) {
  // The file ends right after the name, with neither line feed nor terminator, and the dye still
  // counts.
  const DyeFile single = ParseDyeList("h\r\n500\t400\t1\t2\t3\tX", DyeStopRule::kWavelengthRange);
  EXPECT_EQ(Names(single), std::vector<std::string>{"X"});
  // Mended: a longer name at the end of a file without a line feed keeps its last
  // character too.
  const DyeFile longer = ParseDyeList("h\r\n500\t400\t1\t2\t3\tCy5", DyeStopRule::kWavelengthRange);
  EXPECT_EQ(Names(longer), std::vector<std::string>{"Cy5"});
  // Bare line feeds: no character of the name may be lost where a carriage return would have
  // stood.
  const DyeFile unix = ParseDyeList("h\n500\t400\t1\t2\t3\tCy5\n" + std::string(kTerminator), DyeStopRule::kMinusOne);
  EXPECT_EQ(Names(unix), std::vector<std::string>{"Cy5"});
}

TEST(DyeListFormat, Cp1252AndUtf8FilesReadTheSameNames) {
  // The byte E9 is é in Windows-1252. Followed by a carriage return it is not valid UTF-8, while
  // the second text has the same letter as C3 A9. Both must come out as the UTF-8 form.
  const std::string cp1252 = "h\r\n500\t400\t1\t2\t3\tAlexa caf\xE9\r\n" + std::string(kTerminator);
  const std::string utf8 = "h\r\n500\t400\t1\t2\t3\tAlexa caf\xC3\xA9\r\n" + std::string(kTerminator);
  EXPECT_EQ(Names(ParseDyeList(cp1252, DyeStopRule::kWavelengthRange)), std::vector<std::string>{"Alexa caf\xC3\xA9"});
  EXPECT_EQ(Names(ParseDyeList(utf8, DyeStopRule::kWavelengthRange)), std::vector<std::string>{"Alexa caf\xC3\xA9"});
}

TEST(DyeListWriter, WritesAHeaderWhenNoneWasReadAndReadsBack) {
  // The initialiser gives excitation, emission and colour, so 495, 520 is written as 520, then
  // 495.
  const std::vector<DyeEntry> entries = {{{495, 520, 0x00FF00}, "FITC"}, {{546, 647, 0x0000FF}, "Cy3"}};
  const std::string text = FormatDyeList("", entries);
  EXPECT_EQ(text, "Dye list\r\n520\t495\t0\t255\t0\tFITC\r\n647\t546\t255\t0\t0\tCy3\r\n-1\t-1\t-1\t-1\t-1");
  const DyeFile back = ParseDyeList(text, DyeStopRule::kWavelengthRange);
  // The readers take the first line as the header, so without a header line FITC would be
  // swallowed and only Cy3 would come back.
  EXPECT_EQ(Names(back), (std::vector<std::string>{"FITC", "Cy3"})) << "mended: no record taken for the header";
  EXPECT_EQ(FormatDyeList("Mine", {}), "Mine\r\n-1\t-1\t-1\t-1\t-1");
}

// A name longer than the readers take in one go would leave its rest to be read as the next line,
// which would end the list before "next".
TEST(DyeListWriter, CutsOverLongNamesAtACharacterSoEveryLineReadsBack) {
  std::string longName;
  for (int i = 0; i < 120; ++i) longName += "\xC3\xA9";  // 240 bytes
  const std::vector<DyeEntry> entries = {{{400, 500, 1}, longName}, {{410, 510, 2}, "next"}};
  const DyeFile back = ParseDyeList(FormatDyeList("h", entries), DyeStopRule::kWavelengthRange);
  ASSERT_EQ(back.entries.size(), 2u) << "the dye after the long name survives";
  // 198 bytes are 99 whole two-byte characters, so the cut does not split one.
  EXPECT_EQ(back.entries[0].name, longName.substr(0, 198));
  EXPECT_EQ(back.entries[1].name, "next");
}

// First only the installed file exists and supplies the name; then a user file is added and
// replaces it as the source.
TEST(DyeNames, TheFirstDyeOfAColourWinsAndTheUserCopyComesFirst) {
  QTemporaryDir dir;
  const std::string user = dir.filePath("user.dye").toStdString();
  const std::string installed = dir.filePath("installed.dye").toStdString();
  std::ofstream(installed) << "h\r\n" << Record(500, 400, 1, 0, 0, "Installed") << kTerminator;
  SetDyeListFiles(user, installed);
  DyeNameMap names;
  LoadDyeNames(names);
  EXPECT_EQ(names.at(0x000001), "Installed");
  std::ofstream(user) << "h\r\n"
                      << Record(500, 400, 0, 0, 255, "First") << Record(510, 410, 0, 0, 255, "Second") << kTerminator;
  names.clear();
  // An entry under a colour neither file uses shows that LoadDyeNames adds to the map. The two
  // entries at the end are this one and "First"; "Second" has the same colour and does not
  // displace it.
  names[0x000009] = "kept";
  LoadDyeNames(names);
  EXPECT_EQ(names.size(), 2u) << "not cleared first, the installed copy not read";
  EXPECT_EQ(names.at(0xFF0000), "First");
  // Done before dir goes out of scope and removes the files, so that later tests do not inherit
  // these paths.
  SetDyeListFiles("", "");
}

}  // namespace
