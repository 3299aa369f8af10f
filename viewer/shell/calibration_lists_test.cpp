/*
 * Writes calibration files with the real writers, or lays out older forms by hand, then damages,
 * cuts or resizes them and reads them back. The two readers fail differently: a bad magnification
 * file empties the table it is read into and sets the index to -1, while a bad target file leaves
 * the caller's names as they were. Other tests work in memory, on the current scale and name and
 * on ruler steps. Tests that need files share a fixture with a temporary folder.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "magnification_table.h"
#include "md5_digest.h"
#include "ruler_steps.h"
#include "target_list.h"

namespace kestrix {
namespace {

// A missing file gives an empty string and no error, so callers check the size.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes can be read back at once.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void AppendI32(std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// An older ".magn" form: records laid out by `put`, the index and the MD5 of both.
template <typename PutRecord>
std::string OldForm(int records, size_t record_size, int32_t index, PutRecord put) {
  // Zero filling gives a record that put leaves alone an empty name and a zero length. The whole
  // form takes records * record_size + 4 + 16 bytes.
  std::string out(size_t(records) * record_size, '\0');
  for (int i = 0; i < records; ++i) put(i, out.data() + size_t(i) * record_size);
  AppendI32(out, index);
  // Taken after the index is added and before the digest itself, so it covers both records and
  // index.
  const Md5Digest d = md5_of(out);
  out.append(reinterpret_cast<const char*>(d.data()), 16);
  return out;
}

// Copies no terminator; the zeroed record supplies it. With the length at byte 64, a name may have
// at most 31 units.
void PutWide(char* at, std::u16string_view text) { std::memcpy(at, text.data(), text.size() * 2); }

// The index is stored unchecked, so a test may pass one outside the three records.
MagnificationTable ThreeRecords(int current) {
  MagnificationTable t;
  t.Set(0, u"4x", 2.5, u"µm");
  t.Set(1, u"10x", 1.0, u"µm");
  t.Set(2, u"40x", 0.25, u"mm");
  t.current = current;
  return t;
}

class CalibrationFiles : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
  QTemporaryDir dir_;
};

TEST_F(CalibrationFiles, CurrentFormRoundTripsAndRefusesAnyDamage) {
  const std::string path = Path("k.magn");
  ASSERT_TRUE(WriteMagnificationFile(ThreeRecords(1), 1, path));
  const std::string bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), kMagnFileSize);

  MagnificationTable back;
  ReadMagnificationFile(back, path);
  EXPECT_EQ(back.Count(), 3);
  EXPECT_EQ(back.current, 1);
  EXPECT_EQ(back.Name(2), u"40x");
  EXPECT_EQ(back.Unit(0), u"µm");
  EXPECT_EQ(back.records[2].resolution, 0.25);

  // One flipped byte in the records, the index or the digest: nothing survives.
  for (size_t at : {size_t(10), size_t(106'497), kMagnFileSize - 1}) {
    std::string damaged = bytes;
    damaged[at] = char(damaged[at] ^ 0x01);
    WriteAll(path, damaged);
    // Filled beforehand, so that an empty table afterwards proves the reader cleared it.
    MagnificationTable t = ThreeRecords(1);
    ReadMagnificationFile(t, path);
    EXPECT_EQ(t.Count(), 0) << at;
    EXPECT_EQ(t.current, -1) << at;
  }
}

// With three records, 7 and 3 come back as 2, the last one, and -5 comes back as -1, which means
// no selection.
TEST_F(CalibrationFiles, StoredIndexIsBroughtInsideTheRecords) {
  struct Case {
    int stored, expected;
  } cases[] = {{7, 2}, {-5, -1}, {3, 2}, {0, 0}, {2, 2}};
  const std::string path = Path("i.magn");
  for (const Case& c : cases) {
    // The index written is the argument, not the table's own current, which is 0 here.
    ASSERT_TRUE(WriteMagnificationFile(ThreeRecords(0), c.stored, path));
    MagnificationTable t;
    ReadMagnificationFile(t, path);
    EXPECT_EQ(t.current, c.expected) << c.stored;
  }
}

TEST_F(CalibrationFiles, OlderFormsConvert) {
  const std::string path = Path("old.magn");
  // 72-byte records: doubles, every record converted, even after an empty name.
  WriteAll(path, OldForm(1024, 72, 1, [](int i, char* r) {
             if (i == 0 || i == 1 || i == 5) PutWide(r, i == 5 ? u"late" : u"2x");
             // Record 1 gets 0.5 * 2 = 1.0, the value checked below.
             const double v = 0.5 * (i + 1);
             std::memcpy(r + 64, &v, 8);
           }));
  ASSERT_EQ(ReadAll(path).size(), kMagnFileSizeDoubles);
  MagnificationTable t;
  ReadMagnificationFile(t, path);
  // Counting stops at the first empty name, record 2, although record 5 was converted too.
  EXPECT_EQ(t.Count(), 2);
  EXPECT_EQ(t.Name(5), u"late");
  EXPECT_EQ(t.records[1].resolution, 1.0);
  EXPECT_EQ(t.Unit(0), u"");
  EXPECT_EQ(t.current, 1);

  // 68-byte records: integer lengths, stop at the first empty name.
  WriteAll(path, OldForm(1024, 68, 0, [](int i, char* r) {
             // Only record 2 lacks a name, so reading on past it would show up in record 3.
             if (i != 2) PutWide(r, u"obj");
             const int32_t v = 3 + i;
             std::memcpy(r + 64, &v, 4);
           }));
  ASSERT_EQ(ReadAll(path).size(), kMagnFileSizeIntegers);
  // Reads into the table that still holds the previous form, so leftovers such as the name in
  // record 5 must not be counted.
  ReadMagnificationFile(t, path);
  EXPECT_EQ(t.Count(), 2);
  EXPECT_EQ(t.records[1].resolution, 4.0);
  EXPECT_EQ(t.Name(3), u"");  // beyond the first empty name nothing is taken

  // 36-byte records of CP1252 names: five names, "µ" (0xB5) included.
  WriteAll(path, OldForm(20, 36, 4, [](int i, char* r) {
             // Records 0 to 4 and 7 get names; 5 ends the list, so 7 must come back empty.
             if (i >= 5 && i != 7) return;
             const std::string name = "\xB5m " + std::to_string(i);
             std::memcpy(r, name.data(), name.size());
             const int32_t v = 10 * (i + 1);
             // The length follows a 32-byte name; record 4 holds 10 * 5 = 50.
             std::memcpy(r + 32, &v, 4);
           }));
  ASSERT_EQ(ReadAll(path).size(), kMagnFileSizeAnsi);
  ReadMagnificationFile(t, path);
  EXPECT_EQ(t.Count(), 5);
  EXPECT_EQ(t.Name(0), u"µm 0");
  EXPECT_EQ(t.records[4].resolution, 50.0);
  EXPECT_EQ(t.Unit(4), u"");
  EXPECT_EQ(t.Name(7), u"");
  EXPECT_EQ(t.current, 4);
}

TEST_F(CalibrationFiles, OtherSizesGiveTheEmptyTable) {
  const std::string path = Path("odd.magn");
  const std::string good = SerializeMagnificationFile(ThreeRecords(0), 0);
  // The smallest older form has 20 * 36 + 4 + 16 = 740 bytes, so 739 and 741 miss it by one on
  // either side, as the last two sizes miss the current form.
  for (size_t size : {size_t(0), size_t(739), size_t(741), kMagnFileSize - 1, kMagnFileSize + 1}) {
    std::string bytes = good;
    bytes.resize(size);
    WriteAll(path, bytes);
    MagnificationTable t = ThreeRecords(0);
    ReadMagnificationFile(t, path);
    EXPECT_EQ(t.Count(), 0) << size;
    EXPECT_EQ(t.current, -1) << size;
  }
  MagnificationTable t = ThreeRecords(0);
  // A missing file clears the table just as a bad one does.
  ReadMagnificationFile(t, Path("missing.magn"));
  EXPECT_EQ(t.Count(), 0);
}

// A write cut short (the file-size limit stands in for a full disk) leaves the
// previous file readable.
TEST_F(CalibrationFiles, InterruptedWriteKeepsThePreviousFile) {
  const std::string magn = Path("keep.magn");
  const std::string tgt = Path("keep.tgt");
  ASSERT_TRUE(WriteMagnificationFile(ThreeRecords(2), 2, magn));
  ASSERT_TRUE(WriteTargetFile(tgt, {u"M31", u"M42"}));
  // The limit is set in a child process because it would otherwise hold for the rest of the test
  // program.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process; ignored, the write fails with an error that the
    // writer can report.
    signal(SIGXFSZ, SIG_IGN);
    // Both files pass 1000 bytes: the magnification file has a fixed size far above that, and 200
    // names of 31 characters exceed it even at one byte each.
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    MagnificationTable other;
    other.Set(0, u"other", 9, u"");
    TargetNames many(200, u"a long name for the target list");
    const bool wrote = WriteMagnificationFile(other, 0, magn) || WriteTargetFile(tgt, many);
    // Leaves without running destructors, which would delete the temporary folder the parent still
    // needs.
    _exit(wrote ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut write was reported as done";
  MagnificationTable t;
  ReadMagnificationFile(t, magn);
  EXPECT_EQ(t.Count(), 3);
  EXPECT_EQ(t.current, 2);
  TargetNames names;
  EXPECT_TRUE(ReadTargetFile(tgt, &names));
  EXPECT_EQ(names, (TargetNames{u"M31", u"M42"}));
}

TEST(Calibration, CurrentScaleAndName) {
  MagnificationTable t = ThreeRecords(1);
  double scale = -1;
  std::u16string name;
  EXPECT_TRUE(GetPixelScale(t, nullptr, &scale));
  EXPECT_EQ(scale, 1.0);
  EXPECT_TRUE(GetCalibrationName(t, nullptr, &name));
  EXPECT_EQ(name, u"10x");
  // The scale 1.0 is multiplied by 1024 / 2048, giving 0.5. A zero in either size leaves the scale
  // unchanged, which also avoids dividing by zero.
  EXPECT_EQ(GetPixelScaleForSize(t, nullptr, 2048, 1024), 0.5);
  EXPECT_EQ(GetPixelScaleForSize(t, nullptr, 0, 1024), 1.0);
  EXPECT_EQ(GetPixelScaleForSize(t, nullptr, 1024, 0), 1.0);

  // An objective of length 0 leaves no calibration, yet still names it.
  const ObjectiveCalibration zero{u"Obj 20x", 0};
  EXPECT_FALSE(GetPixelScale(t, &zero, &scale));
  // The false result still overwrites the output, which held 1.0 before.
  EXPECT_EQ(scale, 0);
  EXPECT_EQ(GetPixelScaleForSize(t, &zero, 2048, 1024), 0);
  EXPECT_TRUE(GetCalibrationName(t, &zero, &name));
  EXPECT_EQ(name, u"Obj 20x");
  const ObjectiveCalibration set{u"Obj 40x", 0.125};
  // A given objective takes precedence over the table's current record, whose scale is 1.0.
  EXPECT_TRUE(GetPixelScale(t, &set, &scale));
  EXPECT_EQ(scale, 0.125);

  // Index 3 is the first record without a name, so it counts as unset like -1.
  for (int index : {-1, 3, 1024}) {
    t.current = index;
    EXPECT_TRUE(IsMagnificationUnset(t)) << index;
    EXPECT_FALSE(GetPixelScale(t, nullptr, &scale)) << index;
    EXPECT_FALSE(GetCalibrationName(t, nullptr, &name)) << index;
  }
  // Case is ignored, but the whole name must match.
  EXPECT_TRUE(MagnificationNameExists(t, u"40X"));
  EXPECT_FALSE(MagnificationNameExists(t, u"40"));
}

// The step grows as a / b shrinks, from 1 at 9/1 to 500 at 1/100, and as the dpi rises: at 1/1 it
// goes from 10 to 50 when 96 is doubled.
TEST(RulerSteps, TickSteps) {
  struct Case {
    int dpi, a, b, step;
  } cases[] = {{96, 1, 1, 10}, {96, 5, 1, 2}, {96, 1, 100, 500}, {96, 1, 2, 50},
               {96, 9, 1, 1},  {96, 4, 1, 5}, {192, 1, 1, 50},   {96, 1, 25, 200}};
  for (const Case& c : cases) EXPECT_EQ(CalcTickStep(c.dpi, c.a, c.b), c.step) << c.dpi << " " << c.a << "/" << c.b;
}

// The value is the largest of 1, 2 and 5 that does not exceed the leading figure. The exponent is
// settled before the factor is applied, so the row with factor 30 keeps 2 and its value grows to
// 50 instead.
TEST(RulerSteps, RulerSteps) {
  struct Case {
    int dpi;
    double ratio, resolution;
    int a, b;
    double factor;
    int exponent;
    double value;
  } cases[] = {
      {96, 1, 1, 1, 1, 1, 2, 1},        // 180 -> 1.8 x 10^2 -> 1
      {96, 1, 0.5, 1, 1, 1, 2, 2},      // 360 -> 3.6 -> 2
      {96, 1, 1, 1, 4, 1, 2, 5},        // 720 -> 7.2 -> 5
      {96, 1, 1000, 1, 1, 1, -1, 1},    // 0.18 -> 1.8 x 10^-1
      {96, 1, 1, 1, 1, 30, 2, 50},      // 1.8 x 30 = 54 -> 5.4, v 10 -> 50
      {192, 1, 1, 1, 1, 1, 2, 2},       // 360 logical pixels
  };
  for (const Case& c : cases) {
    const RulerStep s = CalcRulerStep(c.dpi, c.ratio, c.resolution, c.a, c.b, c.factor);
    EXPECT_EQ(s.exponent, c.exponent) << c.resolution << " " << c.factor;
    EXPECT_EQ(s.value, c.value) << c.resolution << " " << c.factor;
  }
  // A zero resolution or zoom must not loop for ever.
  EXPECT_EQ(CalcRulerStep(96, 1, 0, 1, 1, 1).value, 1);
  EXPECT_EQ(CalcRulerStep(96, 0, 1, 1, 1, 1).value, 1);
}

TEST_F(CalibrationFiles, TargetFileRoundTripAndRefusals) {
  const std::string path = Path("t.tgt");
  // An empty name in the middle must survive: here it does not end the list as it does in the
  // magnification table.
  const TargetNames names{u"M31", u"NGC 7000", u"", u"Ω Cen"};
  ASSERT_TRUE(WriteTargetFile(path, names));
  TargetNames back;
  ASSERT_TRUE(ReadTargetFile(path, &back));
  EXPECT_EQ(back, names);

  // Byte 28 lies in the first name: 16 bytes of identifier, 4 of count and 4 of that name's length
  // come before it.
  const std::string good = ReadAll(path);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"flipped name byte", [&] { std::string b = good; b[28] ^= 1; return b; }()},
      {"flipped digest", [&] { std::string b = good; b.back() ^= 1; return b; }()},
      {"other identifier", [&] { std::string b = good; b[0] ^= 1; return b; }()},
      {"cut short", good.substr(0, good.size() - 1)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    // Given a name in advance, to show that a refused file leaves the output untouched.
    TargetNames kept{u"kept"};
    EXPECT_FALSE(ParseTargetFile(std::span(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), &kept))
        << c.what;
    EXPECT_EQ(kept, TargetNames{u"kept"}) << c.what;
  }
}

// A count (or a length) claiming far more than the file holds is refused before any
// memory is taken for it; under ASan a 0xFFFFFFFF-element reserve would abort.
TEST(TargetFile, HugeCountsAreRefusedUnread) {
  std::string lying = SerializeTargetFile({});
  // An empty list is the identifier, a count of 0 and the digest: 16 + 4 + 16 bytes.
  ASSERT_EQ(lying.size(), 36u);
  std::memset(lying.data() + 16, 0xFF, 4);
  TargetNames names;
  EXPECT_FALSE(ParseTargetFile(std::span(reinterpret_cast<const uint8_t*>(lying.data()), lying.size()), &names));

  std::string long_name = SerializeTargetFile({u"ab"});
  // The first name's length starts at byte 20, right after the count.
  std::memset(long_name.data() + 20, 0xFF, 4);
  EXPECT_FALSE(
      ParseTargetFile(std::span(reinterpret_cast<const uint8_t*>(long_name.data()), long_name.size()), &names));
}

TEST_F(CalibrationFiles, TargetListWritesOnlyChanges) {
  const std::string path = Path("app.tgt");
  TargetList list(path);
  EXPECT_FALSE(list.LoadTargets());
  EXPECT_EQ(list.names(), DefaultTargetNames());
  // False means that nothing changed, and so nothing was written.
  EXPECT_FALSE(list.SetTargetList(DefaultTargetNames()));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path))) << "an unchanged list was written";
  const TargetNames mine{u"M1", u"M2"};
  EXPECT_TRUE(list.SetTargetList(mine));
  // A second list on the same path proves that the names reached the disk and not just the first
  // object.
  TargetList again(path);
  EXPECT_TRUE(again.LoadTargets());
  EXPECT_EQ(again.names(), mine);
  EXPECT_FALSE(again.SetTargetList({u"M1", u"M2"}));
  EXPECT_TRUE(again.SetTargetList({u"M2", u"M1"}));  // order counts
}

}  // namespace
}  // namespace kestrix
