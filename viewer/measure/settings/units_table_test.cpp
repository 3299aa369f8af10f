/*
 * Checks how the units table is loaded from disk and saved back, using file images assembled byte
 * by byte in this file. A test lists units, turns them into a complete image with its digest,
 * stores that in a temporary folder and loads it through the fixture. It then examines the table,
 * the two stored settings and the report of refused or unwritten files. Built-in units take table
 * places 0 to 9 and user units follow from 10, so the indexes in the expectations depend on that
 * order.
 */
#include "units_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "settings_test_support.h"

namespace kestrix {
namespace {

using settings_test::ReadAll;
using settings_test::WriteAll;

// A units file as the format describes it, built without the code under test.
struct FileUnit {
  int32_t kind = 0;
  int32_t in_use = 0;
  double ratio = 0;
  std::u16string name;
  std::u16string key;
};

// Shifting the unsigned form gives negative values their two's complement bytes: -3 becomes FD FF
// FF FF.
void Le32(std::string& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
}

// A record is always 176 bytes: two 4-byte integers, the 8 bytes of the ratio, 64 two-byte units
// of name and 16 of key, all with the low byte first.
std::string Record(const FileUnit& u) {
  std::string r;
  Le32(r, u.kind);
  Le32(r, u.in_use);
  const uint64_t bits = std::bit_cast<uint64_t>(u.ratio);
  for (int i = 0; i < 8; ++i) r.push_back(char((bits >> (8 * i)) & 0xFF));
  // Short texts are filled up with zeros. A text as long as its field leaves no room for a
  // terminating zero, which the test of cut texts relies on.
  const auto text = [&r](const std::u16string& s, size_t units) {
    for (size_t i = 0; i < units; ++i) {
      const char16_t c = i < s.size() ? s[i] : u'\0';
      r.push_back(char(c & 0xFF));
      r.push_back(char(c >> 8));
    }
  };
  text(u.name, 64);
  text(u.key, 16);
  return r;
}

// The length 39 takes in the 38 visible characters and the closing zero. Without it the string
// would stop at the brace and all later offsets in the file would shift.
const std::string kTag2("{D67AA8E2-D559-4B75-9C1B-D03F58D42DE7}", 39);
const std::string kTag1("{064E3698-563A-4457-AB34-2A4B85014F4B}", 39);

// The tag stands before each record and before both trailing integers, but the digest covers only
// what follows the tags. Records that pad the list are all zero, hence not in use. A version 2
// image has 24 * 215 + 2 * 43 + 16 = 5,262 bytes.
std::string UnitsFile(bool v1, std::vector<FileUnit> units, int32_t angle, int32_t current) {
  const std::string& tag = v1 ? kTag1 : kTag2;
  units.resize(v1 ? 12 : 24);
  std::string out, covered;
  for (const FileUnit& u : units) {
    const std::string r = Record(u);
    out += tag + r;
    covered += r;
  }
  for (const int32_t v : {angle, current}) {
    std::string b;
    Le32(b, v);
    out += tag + b;
    covered += b;
  }
  const Md5Digest d = md5_of(covered);
  out.append(reinterpret_cast<const char*>(d.data()), d.size());
  return out;
}

// The ten built-in units as the English table names them.
std::vector<FileUnit> BuiltIns() {
  // The position in this list is the index in the loaded table. Ratios count units per metre, so
  // an inch has 1 / 0.0254, about 39.37; the pixel carries -1 instead.
  return {{1, 1, -1.0, u"Pixel", u"px"},         {1, 1, 1, u"Meter", u"m"},
          {1, 1, 100, u"Centimeter", u"cm"},     {1, 1, 1000, u"Millimeter", u"mm"},
          {1, 1, 1e6, u"Micrometer", u"um"},     {1, 1, 1e9, u"Nanometer", u"nm"},
          {1, 1, 1e12, u"Picometer", u"pm"},     {1, 1, 1 / 0.0254, u"Inch", u"in"},
          {1, 1, 1000 / 0.0254, u"Mil", u"mil"}, {1, 1, 1e10, u"Angstrom", u"ang"}};
}

// Kind 0 marks a user unit, where the built-in ones have 1. A furlong is 201.168 m, so its ratio
// is the reciprocal.
const FileUnit kFurlong{0, 1, 1 / 201.168, u"Furlong", u"fur"};
const FileUnit kLeague{0, 1, 1 / 4828.032, u"League", u"lea"};

// GoogleTest makes a new fixture for each test, so each starts with an empty folder, a fresh table
// and an empty report.
class UnitsFileTest : public ::testing::Test {
 protected:
  QString Path() const { return dir_.filePath(QStringLiteral("kestrix.unit")); }
  void Load(const std::string& bytes) {
    WriteAll(Path(), bytes);
    LoadUnitsFile(units_, Path(), &report_);
  }
  QTemporaryDir dir_;
  UnitSettings units_;
  SettingsFileReport report_;
};

TEST_F(UnitsFileTest, WithoutAFileTheTenBuiltInUnitsArePixelsAndDegrees) {
  LoadUnitsFile(units_, Path(), &report_);
  EXPECT_EQ(units_.DefinedCount(), 10);
  EXPECT_EQ(units_.CurrentUnit, 0);
  EXPECT_EQ(units_.AngleUnit, 1);
  // A file that does not exist is no refusal; the defaults apply without a report entry.
  EXPECT_TRUE(report_.refused.empty());
  const std::vector<FileUnit> expected = BuiltIns();
  for (int i = 0; i < 10; ++i) {
    const UnitEntry& e = units_.table[size_t(i)];
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.ratio, expected[size_t(i)].ratio) << i;
    EXPECT_EQ(e.name, QString::fromStdU16String(expected[size_t(i)].name)) << i;
    EXPECT_EQ(e.key, QString::fromStdU16String(expected[size_t(i)].key)) << i;
  }
  // The table has a symbol for micrometres; none for millimetres, whose key serves.
  EXPECT_EQ(units_.table[4].Symbol(), QStringLiteral("\u00b5m"));
  EXPECT_EQ(units_.table[3].abbreviation, QStringLiteral("mm"));
  // Place 10 is the first after the built-in units, and a free place holds ratio -1.
  EXPECT_EQ(units_.table[10].inUse, 0);
  EXPECT_EQ(units_.table[10].ratio, -1.0);
}

TEST_F(UnitsFileTest, AVersionOneFileLoadsItsUserUnitsAndIsWrittenBackAsVersionTwo) {
  std::vector<FileUnit> v1 = BuiltIns();
  v1.push_back(kFurlong);
  v1.push_back(kLeague);
  // Ten built-in and two user units fill all 12 records of a version 1 file, and the current unit
  // is the last of them.
  Load(UnitsFile(true, v1, 2, 11));
  ASSERT_TRUE(report_.refused.empty());
  EXPECT_EQ(units_.table[10].name, QStringLiteral("Furlong"));
  // The file stores one short text per unit, and for a user unit it becomes both the abbreviation
  // and the key.
  EXPECT_EQ(units_.table[10].abbreviation, QStringLiteral("fur"));
  EXPECT_EQ(units_.table[11].name, QStringLiteral("League"));
  EXPECT_EQ(units_.table[11].key, QStringLiteral("lea"));
  EXPECT_EQ(units_.AngleUnit, 2);
  EXPECT_EQ(units_.CurrentUnit, 11);

  ASSERT_TRUE(SaveUnitsFile(units_, Path(), &report_));
  std::vector<FileUnit> v2 = v1;
  // Free records are written with ratio -1. The padding in UnitsFile would put 0 there and the
  // comparison of bytes would fail, so the list is brought to 24 entries beforehand.
  v2.resize(24, FileUnit{0, 0, -1.0, u"", u""});
  const std::string expected = UnitsFile(false, v2, 2, 11);
  const std::string written = ReadAll(Path());
  EXPECT_EQ(written.size(), 5262u);
  EXPECT_EQ(written, expected);
}

TEST_F(UnitsFileTest, ADamagedFileDropsEveryUserUnitAndIsKeptAside) {
  std::vector<FileUnit> units = BuiltIns();
  units.push_back(kFurlong);
  const std::string good = UnitsFile(false, units, 0, 10);
  struct Damage {
    const char* where;
    size_t offset;
    const char* reason;
  };
  // A record spans 215 bytes, 39 of tag and 176 of data, so 24 of them end at 5,160. The angle
  // value comes after its tag at 5,199 and the current unit at 5,203 + 39 = 5,242. Offset 39 + 9
  // within record 10 is the second byte of the ratio. Damage to data shows in the digest, damage
  // to a tag is reported as the wrong kind.
  const Damage damages[] = {
      {"in a user unit's ratio", 10 * 215 + 39 + 9, "digest mismatch"},
      {"in the angle unit", 5199, "digest mismatch"},
      {"in the current unit", 5242, "digest mismatch"},
      {"in a record's version text", 3 * 215 + 5, "wrong file kind"},
      {"in the angle unit's version text", 5160 + 10, "wrong file kind"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.where);
    std::string bad = good;
    // One flipped bit leaves the length as it was, so the size of the file cannot give the damage
    // away.
    bad[d.offset] = char(bad[d.offset] ^ 0x04);
    // Table and report start afresh, so the defaults and the single refusal below come from this
    // case alone.
    units_ = UnitSettings{};
    report_ = {};
    Load(bad);
    EXPECT_EQ(units_.DefinedCount(), 10);
    EXPECT_EQ(units_.table[10].inUse, 0);
    EXPECT_EQ(units_.AngleUnit, 1);
    EXPECT_EQ(units_.CurrentUnit, 0);
    ASSERT_EQ(report_.refused.size(), 1u);
    EXPECT_EQ(report_.refused[0].reason, QString::fromLatin1(d.reason));
    EXPECT_EQ(report_.refused[0].kept_as, Path() + QStringLiteral(".bad"));
    // The name of the kept copy is the same in each round, so a copy from the round before has to
    // be replaced by the present one.
    EXPECT_EQ(ReadAll(Path() + QStringLiteral(".bad")), bad);
    EXPECT_FALSE(QFile::exists(Path()));
    EXPECT_TRUE(RefusedSettingsFilesText(report_).contains(QString::fromLatin1(d.reason)));
  }
}

TEST_F(UnitsFileTest, StoredSettingsAreClampedToTheTable) {
  struct Case {
    int32_t stored_current, stored_angle, current, angle;
  };
  // Thirteen units are defined, so the highest current unit is 12: a stored 20 becomes 12 and an
  // angle of 7 becomes 2. Negative values become 0, and 12 itself is still allowed.
  const Case cases[] = {{20, 7, 12, 2}, {-3, -1, 0, 0}, {12, 0, 12, 0}};
  std::vector<FileUnit> units = BuiltIns();
  units.insert(units.end(), {kFurlong, kLeague, FileUnit{0, 1, 2, u"Half", u"h"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored_current);
    units_ = UnitSettings{};
    Load(UnitsFile(false, units, c.stored_angle, c.stored_current));
    EXPECT_EQ(units_.DefinedCount(), 13);
    EXPECT_EQ(units_.CurrentUnit, c.current);
    EXPECT_EQ(units_.AngleUnit, c.angle);
  }
}

TEST_F(UnitsFileTest, UnacceptableUserRecordsAreSkippedAndTextsCut) {
  std::vector<FileUnit> units = BuiltIns();
  const std::u16string long_name(64, u'n'), long_symbol(16, u's');
  // Only the furlong and the last unit are accepted. The others fail by a ratio of 0, a ratio of
  // 1e40, an empty name, a built-in kind and a cleared in-use mark. The accepted ones close up to
  // places 10 and 11, and a ratio as small as 1e-36 is still taken.
  units.insert(units.end(), {FileUnit{0, 1, 0, u"Zero", u"z"}, kFurlong, FileUnit{0, 1, 1e40, u"Huge", u"h"},
                             FileUnit{0, 1, 5, u"", u"e"}, FileUnit{1, 1, 5, u"Builtin", u"b"},
                             FileUnit{0, 0, 5, u"Free", u"f"}, FileUnit{0, 1, 1e-36, long_name, long_symbol}});
  Load(UnitsFile(false, units, 1, 0));
  ASSERT_TRUE(report_.refused.empty());
  EXPECT_EQ(units_.DefinedCount(), 12);
  EXPECT_EQ(units_.table[10].name, QStringLiteral("Furlong"));
  // The name fills its field of 64 and the symbol its 16; one unit of each is given up, leaving 63
  // and 15.
  EXPECT_EQ(units_.table[11].name, QString(63, QLatin1Char('n')));
  EXPECT_EQ(units_.table[11].abbreviation, QString(15, QLatin1Char('s')));
  EXPECT_EQ(units_.table[11].key, QString(15, QLatin1Char('s')));
}

TEST_F(UnitsFileTest, AFailedSaveKeepsThePreviousFile) {
  LoadUnitsFile(units_, Path(), &report_);
  ASSERT_TRUE(SaveUnitsFile(units_, Path(), &report_));
  const std::string before = ReadAll(Path());
  units_.table[10] = UnitEntry{.kind = 0, .inUse = 1, .ratio = 3, .name = QStringLiteral("Yard-ish"),
                               .abbreviation = QStringLiteral("yi"), .key = QStringLiteral("yi")};

  // The whole file needs 5,262 bytes, so a limit of 4,096 stops the save. No report is passed,
  // which leaves the single unwritten entry expected below to the blocked folder.
  EXPECT_EQ(settings_test::RunWithFileSizeLimit(4096, [&] { return !SaveUnitsFile(units_, Path(), nullptr); }), 0)
      << "the save must fail";
  EXPECT_EQ(ReadAll(Path()), before);

  // A folder that cannot be written to (the tests may run as root, so it is a file
  // standing where the folder should be): reported, nothing made.
  const QString blocked = dir_.filePath(QStringLiteral("blocked"));
  WriteAll(blocked, "not a folder");
  const QString inside = blocked + QStringLiteral("/kestrix.unit");
  EXPECT_FALSE(SaveUnitsFile(units_, inside, &report_));
  EXPECT_EQ(ReadAll(blocked), "not a folder");
  ASSERT_EQ(report_.unwritten.size(), 1u);
  EXPECT_TRUE(UnwrittenSettingsFilesText(report_).contains(inside));
}

}  // namespace
}  // namespace kestrix
