/*
 * Tests reading, writing, loading and looking up kernels with small hand-made lists. Tests of the
 * files use the KernelFiles fixture, which gives each one a fresh temporary folder, settings kept
 * in memory and a sink whose texts show what the user was told; its OpenPage repeats the page's
 * order of calls. Tests that can do without these stand under KernelRecords. Some expected bytes
 * come from stored files rather than from KernelFileBytes, so an error made alike in reader and
 * writer still shows.
 */
#include "kernel_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_paths.h"
#include "image_settings.h"
#include "imaging/dib_filters.h"
#include "imaging/dib_fixtures.h"
#include "imaging/dib_morphology.h"
#include "profile_store.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

// Failures show the record, not its bytes.
void PrintTo(const KernelRecord& k, std::ostream* os) {
  *os << '"' << k.name.toStdString() << "\" " << k.width << 'x' << k.height << " at (" << k.anchorX << ','
      << k.anchorY << ") boost " << k.boost << ':';
  // A failing record may have fewer values than points; the missing ones print as 0, as the writer
  // stores them.
  for (size_t i = 0; i < k.points.size(); ++i)
    *os << " (" << k.points[i].dx << ',' << k.points[i].dy << ")=" << (i < k.values.size() ? k.values[i] : 0);
}

namespace {

using kestrix::KernelPoint;

// The files of the round trips, written independently of the writer (they also seed
// the file reader's fuzz target):
//   older_layout.dat            three elements without the marker, CP1252 names
//                               "Café 3x3", "Grüße 2x2", "Maß €1";
//   older_layout_rewritten.dat  the same in the marker layout with UTF-16 names;
//   own_kernels.dat             records of our own, see OwnKernels().
QByteArray TestFile(const char* name) {
  QFile file(QString::fromUtf8(KX_KERNEL_TEST_DIR) + QLatin1Char('/') + QLatin1String(name));
  // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A file that is not
  // there gives an empty array, and the caller's comparison fails as well.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

// The span borrows the array's bytes, so a temporary array is good only within the one expression
// that reads it.
std::span<const uint8_t> Bytes(const QByteArray& b) {
  return {reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())};
}

// Takes the name before the values, as the file stores them; the struct has them the other way
// round, so the initialiser swaps them.
KernelRecord Record(int32_t w, int32_t h, int32_t ax, int32_t ay, int32_t boost, std::vector<KernelPoint> points,
                    QString name, std::vector<int32_t> values) {
  return {w, h, ax, ay, boost, std::move(points), std::move(values), std::move(name)};
}

// Edge cases in SortKernelList's order, so a load, which sorts, gives the same list back. They
// include an empty name without points, dy at both ends of a 1 x 9 box anchored in its last row,
// two opposite corners of a 9 x 9 box, the smallest and largest 32-bit values, and a name of three
// characters that takes four UTF-16 units.
KernelList OwnKernels() {
  return {
      Record(1, 1, 0, 0, 0, {}, QString(), {}),
      // (0, 0) twice: both values count.
      Record(3, 3, 1, 1, 7, {{0, 0}, {1, 1}, {0, 0}, {-1, -1}}, QStringLiteral("repeat 3x3"), {2, -1, 3, -1}),
      Record(1, 9, 0, 8, -255, {{0, 0}, {0, 4}, {0, 8}}, QStringLiteral("tall 1x9"), {5, -6, 1}),
      Record(9, 9, 4, 4, 255, {{-4, 4}, {4, -4}}, QString::fromUtf8("σ \xF0\x9D\x9B\xBC"), {INT32_MIN, INT32_MAX}),
  };
}

QStringList Names(const KernelList& list) {
  QStringList names;
  for (const KernelRecord& k : list) names << k.name;
  return names;
}

class KernelFiles : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
  void Put(const char* name, const QByteArray& bytes) const {
    QFile file(Path(name));
    // A failure leaves only this helper; the test calling it goes on. The file is flushed and
    // closed when the helper returns, so the next read sees all its bytes.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  QByteArray Get(const char* name) const {
    QFile file(Path(name));
    // A missing file gives no bytes, so a comparison with expected contents fails instead of
    // stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QByteArray AsBytes(const KernelList& list) { return QByteArray::fromStdString(KernelFileBytes(list)); }
  // What the kernel page does each time it opens.
  void OpenPage(ImageSettings& s) {
    // The load has to come first: completing a first opening with lists still empty would write
    // empty files and then have them read back.
    LoadKernelFiles(s, dir.path(), lists, nullptr);
    if (IsFirstKernelOpen(s)) CompleteFirstKernelOpen(s, dir.path(), lists, nullptr);
  }
  // Puts the settings into the state after a first opening, so loads turn to the folder.
  void SetFilesRead() { settings.WriteInt("Share_Data", "FirstOpen", 0); }

  QTemporaryDir dir;
  MemoryProfileStore store;
  // Holds a pointer to the store, which must therefore be declared before it and destroyed after
  // it.
  ImageSettings settings{&store};
  KernelLists lists;
  RecordingMessageSink sink;
};

TEST_F(KernelFiles, AFreshInstallationListsTheBuiltInEntriesAndWritesThemOnce) {
  OpenPage(settings);
  EXPECT_EQ(Names(lists.elements),
            QStringList({"Circle 5x5", "Circle 7x7", "Colomn 1x3", "Cross 3x3", "Ring 3x3", "Ring 5x5", "Ring 7x7",
                         "Row 3x1", "Square 2x2"}));
  EXPECT_EQ(Names(lists.kernels),
            QStringList({"higauss 5x5",  "higauss 7x7",  "higauss 9x9",  "hipass 3x3",  "hipass 5x5",
                         "hipass 7x7",   "horzedge 3x3", "horzedge 5x5", "horzedge 7x7", "laplace 3x3",
                         "laplace 5x5",  "laplace 7x7",  "sculpt ",      "tophat 3x3",  "tophat 5x5",
                         "tophat 7x7",   "unsharp 3x3",  "unsharp 5x5",  "unsharp 7x7", "vertedge 3x3",
                         "vertedge 5x5", "vertedge 7x7", "well 3x3",     "well 5x5",    "well 7x7"}));
  for (const KernelRecord& k : lists.kernels) EXPECT_EQ(k.boost, k.name == "sculpt " ? 128 : 0) << k.name.toStdString();
  // Asks the store itself, with a default of -1, so an entry that was never written cannot pass
  // for 0. The store's section name has a prefix that the callers of ImageSettings do not give.
  EXPECT_EQ(store.GetProfileInt("pddll/Share_Data", "FirstOpen", -1), 0);
  const QByteArray elements = Get(kElementFileName), kernels = Get(kKernelFileName);
  // The marker -1, then the count, low byte first: 9 elements here and 0x19, that is 25, kernels
  // below.
  EXPECT_TRUE(elements.startsWith(QByteArray("\xFF\xFF\xFF\xFF\x09\x00\x00\x00", 8)));
  EXPECT_TRUE(kernels.startsWith(QByteArray("\xFF\xFF\xFF\xFF\x19\x00\x00\x00", 8)));
  EXPECT_TRUE(sink.texts.isEmpty());

  // From now on the files are the lists, and opening does not write them again.
  const KernelList own = OwnKernels();
  Put(kKernelFileName, AsBytes(own));
  OpenPage(settings);
  EXPECT_EQ(lists.kernels, own);
  EXPECT_EQ(Get(kElementFileName), elements);
  // Had the second opening saved the built-in lists again, these bytes would be gone.
  EXPECT_EQ(Get(kKernelFileName), AsBytes(own));
}

TEST_F(KernelFiles, WithoutSettingsEachOpeningStartsFromTheBuiltInListsAndWritesThem) {
  // No store stands behind these settings, so the 0 written at the end of an opening is not kept
  // and the second round is a first opening again.
  ImageSettings closed;
  for (int opening = 0; opening < 2; ++opening) {
    // Other contents are put in place before each opening, so the comparison below shows both that
    // they were not loaded and that they were overwritten.
    Put(kKernelFileName, AsBytes(OwnKernels()));
    OpenPage(closed);
    EXPECT_EQ(lists.elements.size(), 9u);
    ASSERT_EQ(lists.kernels.size(), 25u);
    KernelLists builtins;
    AddBuiltinKernels(builtins);
    EXPECT_EQ(Get(kKernelFileName), AsBytes(builtins.kernels)) << opening;
    EXPECT_EQ(Get(kElementFileName), AsBytes(builtins.elements)) << opening;
  }
}

TEST_F(KernelFiles, TheOlderLayoutLoadsItsCp1252NamesAndIsRewrittenWithTheMarker) {
  SetFilesRead();
  Put(kElementFileName, TestFile("older_layout.dat"));
  Put(kKernelFileName, TestFile("own_kernels.dat"));
  LoadKernelFiles(settings, dir.path(), lists, nullptr);
  // The euro sign is byte 0x80 in CP1252 but a control character in Latin-1, so the third name
  // tells the two decodings apart.
  EXPECT_EQ(Names(lists.elements), QStringList({QString::fromUtf8("Café 3x3"), QString::fromUtf8("Grüße 2x2"),
                                                QString::fromUtf8("Maß €1")}));
  ASSERT_EQ(lists.elements.size(), 3u);
  // The anchor is the top left cell, so the lower row has dy -1.
  EXPECT_EQ(lists.elements[1], Record(2, 2, 0, 0, 0, {{0, 0}, {1, 0}, {0, -1}, {1, -1}},
                                      QString::fromUtf8("Grüße 2x2"), {0, 0, 0, 0}));
  ASSERT_TRUE(SaveKernelFiles(dir.path(), lists, nullptr));
  EXPECT_EQ(Get(kElementFileName), TestFile("older_layout_rewritten.dat"));
  EXPECT_TRUE(sink.texts.isEmpty());
}

TEST_F(KernelFiles, RecordsRoundTripWithTheirOrderNamesEmptyRecordsAndRepeatedPoints) {
  const QByteArray own = TestFile("own_kernels.dat");
  const KernelFileRead read = ReadKernelFile(Bytes(own));
  EXPECT_TRUE(read.complete);
  EXPECT_EQ(read.records, OwnKernels());
  // Writing what was read gives the same bytes, so the reader drops or adjusts nothing on the way.
  EXPECT_EQ(AsBytes(read.records), own);

  SetFilesRead();
  KernelLists saved;
  AddBuiltinKernels(saved);
  // The returned list lives until the loop ends, so its records may be moved out.
  for (KernelRecord& k : OwnKernels()) saved.kernels.push_back(std::move(k));
  // A load sorts what it reads, so the list to compare with must be sorted too: "repeat 3x3" moves
  // between the laplace entries and "sculpt ".
  SortKernelList(saved.kernels);
  ASSERT_TRUE(SaveKernelFiles(dir.path(), saved, nullptr));
  LoadKernelFiles(settings, dir.path(), lists, nullptr);
  EXPECT_EQ(lists.elements, saved.elements);
  EXPECT_EQ(lists.kernels, saved.kernels);
  EXPECT_TRUE(sink.texts.isEmpty());
}

// A name is its units: a leading U+FEFF or U+FFFE is a character of the name, not a
// byte-order mark to drop (or to swap the rest by).
TEST(KernelRecords, NamesBeginningWithAByteOrderMarkRoundTrip) {
  KernelList records = OwnKernels();
  ASSERT_GE(records.size(), 2u);
  records[0].name = QString(QChar(0xFEFF)) + QStringLiteral("fx 3x3");
  records[1].name = QString(QChar(0xFFFE)) + QStringLiteral("Gr\u00fc\u00dfe");
  const QByteArray bytes = QByteArray::fromStdString(KernelFileBytes(records));
  const KernelFileRead back = ReadKernelFile(Bytes(bytes));
  EXPECT_TRUE(back.complete);
  EXPECT_EQ(back.records, records);
}

TEST_F(KernelFiles, AMissingFileFallsBackToTheBuiltInEntries) {
  SetFilesRead();
  // No element file: both lists are the built-in ones, whatever the kernel file holds.
  Put(kKernelFileName, AsBytes(OwnKernels()));
  LoadKernelFiles(settings, dir.path(), lists, nullptr);
  KernelLists builtins;
  AddBuiltinKernels(builtins);
  EXPECT_EQ(lists.elements, builtins.elements);
  EXPECT_EQ(lists.kernels, builtins.kernels);

  // No kernel file: the elements read stay, the built-in ones join them once, sorted
  // as the list box shows them; the kernels are the built-in ones.
  QFile::remove(Path(kKernelFileName));
  // Entry 3 is "Cross 3x3", which shares its name with a built-in element; "dot" does not.
  KernelList read = {builtins.elements[3], Record(1, 1, 0, 0, 0, {{0, 0}}, QStringLiteral("dot"), {0})};
  read[0].values = {1, 2, 3, 4, 5};  // the user's own "Cross 3x3" wins over the built-in one
  Put(kElementFileName, AsBytes(read));
  LoadKernelFiles(settings, dir.path(), lists, nullptr);
  // Ten names: the nine built-in ones and "dot", with "Cross 3x3" there once.
  EXPECT_EQ(Names(lists.elements), QStringList({"Circle 5x5", "Circle 7x7", "Colomn 1x3", "Cross 3x3", "dot",
                                                "Ring 3x3", "Ring 5x5", "Ring 7x7", "Row 3x1", "Square 2x2"}));
  // The name alone would not show whose entry stayed; the values 1 to 5 do.
  EXPECT_EQ(lists.elements[3], read[0]);
  EXPECT_EQ(lists.kernels, builtins.kernels);
  EXPECT_TRUE(sink.texts.isEmpty());
}

// A file of three records whose second is spoiled: a field set to a value, or the
// file cut at the offset.
struct Spoil {
  const char* what;
  size_t offset;  // from the start of the second record
  // Overwrites the four bytes at the offset; not used when the file is cut.
  int32_t value;
  bool cut = false;
};

TEST_F(KernelFiles, ABrokenRecordEndsTheReadingKeepsTheRecordsBeforeAndIsReportedOnce) {
  // The first and last records stay intact in the spoiled files, so what is kept shows where the
  // reading stopped.
  const KernelList three = {Record(3, 3, 1, 1, 0, {{-1, 1}, {1, -1}}, QStringLiteral("a"), {1, 2}),
                            Record(3, 3, 1, 1, 0, {{0, 0}, {1, 1}}, QStringLiteral("b"), {3, 4}),
                            Record(2, 1, 0, 0, 0, {{1, 0}}, QStringLiteral("c"), {5})};
  const std::string file = KernelFileBytes(three);
  // Marker and count take 8 bytes. The first record has 24 for its six numbers, 16 for two points,
  // 4 for the name length, 2 for "a" and 8 for two values, 54 in all, so the second starts at 62.
  const size_t second = 8 + (24 + 16 + 4 + 2 + 8);
  // Within a record the width is at 0, height 4, anchor x 8, anchor y 12, point count 16, the
  // points from 24 and, after two of them, the name length at 40. Offset 24 + 8 is the second
  // point's x: with a width of 3 and anchor x 1 the largest allowed is 1, so 2 is outside. The cut
  // at 30 leaves 6 of the 16 bytes of points.
  const Spoil cases[] = {
      {"a cut in the middle of the record", 30, 0, true},
      {"width 0", 0, 0},
      {"height 33", 4, 33},
      {"anchor x outside", 8, 3},
      {"anchor y negative", 12, -1},
      {"a point count beyond the file", 16, 1000},
      {"a negative point count", 16, -2},
      {"a point outside its box", 24 + 8, 2},
      {"a name length of 2^31", 24 + 16, INT32_MIN},
      {"a name length beyond the file", 24 + 16, 0x10000},
  };
  const auto spoiled = [&](const Spoil& c) {
    std::string bytes = file;
    // The copy uses the machine's own byte order, which is the file's on a little-endian machine.
    if (c.cut) bytes.resize(second + c.offset);
    else std::memcpy(&bytes[second + c.offset], &c.value, 4);
    return QByteArray::fromStdString(bytes);
  };
  SetFilesRead();
  for (const Spoil& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray bytes = spoiled(c);
    const KernelFileRead read = ReadKernelFile(Bytes(bytes));
    EXPECT_FALSE(read.complete);
    // The third record is whole but lies behind the broken one, so it is not taken.
    EXPECT_EQ(read.records, KernelList(three.begin(), three.begin() + 1));

    // Both files broken: one message names both.
    sink.texts.clear();
    Put(kElementFileName, bytes);
    Put(kKernelFileName, bytes);
    LoadKernelFiles(settings, dir.path(), lists, nullptr);
    EXPECT_EQ(lists.elements.size(), 1u);
    EXPECT_EQ(lists.kernels.size(), 1u);
    // Must hold before the first text is looked at, or the index would be out of range.
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_EQ(sink.texts[0],
              xlate_qstring("ids_errfileformat") + "\n" + Path(kElementFileName) + "\n" + Path(kKernelFileName));
  }

  // A count beyond the file's size reads the records there are, and says so.
  QByteArray counted = QByteArray::fromStdString(file);
  // Changes the low byte of the count from 3 to 127; the fourth record then finds no bytes left.
  counted[4] = char(0x7F);
  const KernelFileRead read = ReadKernelFile(Bytes(counted));
  EXPECT_FALSE(read.complete);
  EXPECT_EQ(read.records, three);
  // A negative count is an empty list; the older layout's names end at 255 bytes.
  EXPECT_TRUE(ReadKernelFile(Bytes(QByteArray("\xFE\xFF\xFF\xFF", 4))).records.empty());
  QByteArray older = TestFile("older_layout.dat");
  // The older layout has only the count before the first record, so after 24 bytes of numbers and
  // five points the name length is at 68. Its two low bytes become 00 01, which is 256, one more
  // than allowed.
  older[4 + 24 + 8 * 5] = char(0);
  older[4 + 24 + 8 * 5 + 1] = char(1);  // 256 bytes
  EXPECT_FALSE(ReadKernelFile(Bytes(older)).complete);
  EXPECT_TRUE(ReadKernelFile(Bytes(older)).records.empty());
}

TEST_F(KernelFiles, AFailedSaveKeepsTheOldFilesAndIsReported) {
  KernelLists old;
  AddBuiltinKernels(old);
  ASSERT_TRUE(SaveKernelFiles(dir.path(), old, nullptr));
  const QByteArray elements = Get(kElementFileName), kernels = Get(kKernelFileName);
  // Both lists are changed, so a write that got through to either file would show in the
  // comparisons below.
  KernelLists changed = old;
  changed.elements.pop_back();
  changed.kernels.clear();

  // A folder the user may not write to (root may write anywhere: the child gives up
  // its rights first).
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
  // Giving up root's rights cannot be taken back, so it happens in a child process and the test
  // itself keeps them.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, since after setuid the process may no longer change it. Exit code 2
    // tells a failure to drop the rights from a failed check, which is 1.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    sink.texts.clear();
    const bool saved = SaveKernelFiles(dir.path(), changed, nullptr);
    const QString expected =
        xlate_qstring("ids_erropenfile") + "\n" + Path(kElementFileName) + "\n" + Path(kKernelFileName);
    // Leaves without running destructors, so the child does not remove the temporary folder that
    // the parent goes on using.
    _exit(!saved && sink.texts == QStringList{expected} ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Restored before the checks that may end the test, so the folder can be removed again and the
  // last save can succeed.
  chmod(QFile::encodeName(dir.path()).constData(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must fail and say so once";
  EXPECT_EQ(Get(kElementFileName), elements);
  EXPECT_EQ(Get(kKernelFileName), kernels);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file remains";

  // The same lists are saved once the folder may be written to, so it was the folder and not the
  // data that stopped the first attempt.
  ASSERT_TRUE(SaveKernelFiles(dir.path(), changed, nullptr));
  // An empty list still makes a file of 8 bytes, the marker and a count of 0.
  EXPECT_EQ(Get(kKernelFileName), AsBytes({}));
}

TEST(KernelRecords, AViewLendsTheRecordToTheFiltersWithItsValuesAsStored) {
  // 1s are weights of 1 and a 0 takes part as a point with no weight.
  const KernelRecord ones = Record(3, 1, 1, 0, 0, {{-1, 0}, {0, 0}, {1, 0}}, QStringLiteral("ones"), {1, 1, 0});
  kestrix::Dib picture = kestrix::fixtures::Grey8({{10, 20, 90, 40}});
  const KernelView view(ones);
  EXPECT_STREQ(view->name, "ones");
  ASSERT_EQ(kestrix::DibConvolve(picture, *view, 1, 10), 1);
  // The weights add up to 2, so the inner pixels become (10 + 20) / 2 = 15 and (20 + 90) / 2 = 55;
  // the right neighbour counts with 0. The outer pixels keep 10 and 40.
  EXPECT_EQ(kestrix::fixtures::Pixels(picture), (std::vector<uint8_t>{10, 15, 55, 40}));
  ASSERT_EQ(kestrix::DibErodeGrey(picture, view->points, view->count, 1), 1);
  // Works on the convolved row 10, 15, 55, 40 and takes the smallest of three neighbours: min(10,
  // 15, 55) = 10 and min(15, 55, 40) = 15. The outer pixels stay again.
  EXPECT_EQ(kestrix::fixtures::Pixels(picture), (std::vector<uint8_t>{10, 10, 15, 40}));
}

TEST(KernelRecords, NamesAreFoundWholeIgnoringCaseAndSortedAsTheListBoxSortsThem) {
  KernelList list = {Record(1, 1, 0, 0, 0, {}, QStringLiteral("well 3x3"), {}),
                     Record(1, 1, 0, 0, 0, {}, QStringLiteral("Laplace 3x3"), {}),
                     Record(1, 1, 0, 0, 0, {}, QStringLiteral("lap"), {})};
  SortKernelList(list);
  // A name that begins another comes before it, and the capital L does not move "Laplace 3x3"
  // ahead.
  EXPECT_EQ(Names(list), QStringList({"lap", "Laplace 3x3", "well 3x3"}));
  EXPECT_EQ(FindKernel(list, QStringLiteral("LAPLACE 3x3")), 1);
  // "la" begins two of the names but is none of them, so it is not found.
  EXPECT_EQ(FindKernel(list, QStringLiteral("la")), -1);
  EXPECT_EQ(FindKernel(list, QStringLiteral("lap")), 0);
}

TEST(KernelRecords, TheFolderIsThePerUserOneOrElseTheProgramsFolder) {
  QTemporaryDir home;
  const kestrix::UserFilePlace place{home.path(), QStringLiteral("Co"), QStringLiteral("Prod")};
  EXPECT_EQ(KernelFileFolder(place, QStringLiteral("/opt/program")), home.path() + "/Co/Prod");
  // Asking for the folder is enough to create it.
  EXPECT_TRUE(QDir(home.path() + "/Co/Prod").exists());
  EXPECT_EQ(KernelFileFolder({QString(), QStringLiteral("Co"), QStringLiteral("Prod")}, QStringLiteral("/opt/program")),
            QStringLiteral("/opt/program"));
  // A data home that is a file cannot hold the folder.
  QFile blocker(home.path() + "/file");
  // Opening for writing creates the file, so the path below is taken by something that is no
  // folder.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  EXPECT_EQ(KernelFileFolder({blocker.fileName(), QStringLiteral("Co"), QStringLiteral("Prod")},
                             QStringLiteral("/opt/program")),
            QStringLiteral("/opt/program"));
}

TEST_F(KernelFiles, AFirstOpenValueThatIsNoIntegerCountsAsMissing) {
  // Stored as text, the "0" is not read as a number, so the default of 1 applies and the page
  // counts as not yet opened.
  store.WriteProfileString("pddll/Share_Data", "FirstOpen", "0");
  EXPECT_TRUE(IsFirstKernelOpen(settings));
  store.WriteProfileInt("pddll/Share_Data", "FirstOpen", 3);
  EXPECT_TRUE(IsFirstKernelOpen(settings));
  store.WriteProfileInt("pddll/Share_Data", "FirstOpen", 0);
  EXPECT_FALSE(IsFirstKernelOpen(settings));
}

}  // namespace
