// The grid preset file: round trips, the layout byte by byte, hostile and damaged
// files, version 1 conversion and a write cut short.
#include "view/grid_presets_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "md5_digest.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

// The span borrows the string's memory. A temporary string passed in lives until the end of the
// full expression, long enough for a parse call written around it, but a span stored in a variable
// would outlive it.
std::span<const uint8_t> Bytes(const std::string& s) {
  return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// One preset has lines placed by pixel position, the other a divided line whose spacing is a
// length. The second name holds characters outside ASCII, so a reader or writer that treated names
// as single bytes would not match.
GridPresetList TwoPresets() {
  return {
      {u"Cross", {{GridLine::kVertical, 320, 0}, {0, 240, 0}}},
      {u"\u00c4 every 50 \u00b5m", {{GridLine::kDivided | GridLine::kByLength, 0, 50e-6}}},
  };
}

// Builds a file by hand from its fields, with a correct digest.
struct FileBuilder {
  std::string body;
  // Appends the value's own memory, so the bytes stand in the order of the machine running the
  // test.
  void U32(uint32_t v) { body.append(reinterpret_cast<const char*>(&v), 4); }
  // The count is in UTF-16 units, not bytes: "Cross" writes 5 and then 10 bytes, with no
  // terminator.
  void Name(std::u16string_view name) {
    U32(uint32_t(name.size()));
    body.append(reinterpret_cast<const char*>(name.data()), name.size() * 2);
  }
  // The digest covers the body alone. The same body can therefore go under either identifier and
  // still carry a matching digest, so such files differ only in their first 16 bytes.
  std::string File(const uint8_t (&id)[16]) const {
    std::string out(reinterpret_cast<const char*>(id), 16);
    out += body;
    const Md5Digest d = md5_of(body);
    out.append(reinterpret_cast<const char*>(d.data()), 16);
    return out;
  }
};

// {291994E9-6310-4565-9990-2361484C99CA} and {1E5B05C6-9276-4905-BE75-ADC1F4E84913}
// in Microsoft binary order, written out.
constexpr uint8_t kV2Id[16] = {0xE9, 0x94, 0x19, 0x29, 0x10, 0x63, 0x65, 0x45,
                               0x99, 0x90, 0x23, 0x61, 0x48, 0x4C, 0x99, 0xCA};
// The first three GUID fields are stored low byte first and the last eight bytes as written:
// 1E5B05C6 becomes C6 05 5B 1E, while BE75 stays BE 75.
constexpr uint8_t kV1Id[16] = {0xC6, 0x05, 0x5B, 0x1E, 0x76, 0x92, 0x05, 0x49,
                               0xBE, 0x75, 0xAD, 0xC1, 0xF4, 0xE8, 0x49, 0x13};

class GridPresetFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder,
    // which TearDown deletes whole.
    dir_ = fs::temp_directory_path() / ("grid_presets_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  void Put(const std::string& path, const std::string& bytes) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test opens the file.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  fs::path dir_;
};

TEST(GridPresetBytes, LayoutIsIdentifierCountRecordsDigest) {
  FileBuilder b;
  b.U32(2);
  b.Name(u"Cross");
  b.U32(2);
  const GridLine lines[] = {{GridLine::kVertical, 320, 0}, {0, 240, 0}};
  // Both records follow each other without a separator; the count of 2 written before them is what
  // marks where they end.
  b.body.append(reinterpret_cast<const char*>(lines), sizeof lines);
  b.Name(u"\u00c4 every 50 \u00b5m");
  b.U32(1);
  const GridLine divided{GridLine::kDivided | GridLine::kByLength, 0, 50e-6};
  b.body.append(reinterpret_cast<const char*>(&divided), sizeof divided);
  EXPECT_EQ(SerializeGridPresets(TwoPresets()), b.File(kV2Id));
}

TEST(GridPresetBytes, EmptyListIsIdentifierZeroCountAndItsDigest) {
  const std::string bytes = SerializeGridPresets({});
  // 16 bytes of identifier, 4 of count and 16 of digest make 36.
  ASSERT_EQ(bytes.size(), 36u);
  EXPECT_EQ(std::memcmp(bytes.data(), kV2Id, 16), 0);
  EXPECT_EQ(bytes.substr(16, 4), std::string(4, '\0'));
  // The digest is that of the four zero bytes of the count, not that of an empty input.
  const Md5Digest d = md5_of(std::string(4, '\0'));
  EXPECT_EQ(bytes.substr(20), std::string(reinterpret_cast<const char*>(d.data()), 16));
}

TEST(GridPresetBytes, RoundTripKeepsNamesAndEveryField) {
  GridPresetList read;
  ASSERT_EQ(ParseGridPresetsV2(Bytes(SerializeGridPresets(TwoPresets())), read), kGridFileOk);
  EXPECT_EQ(read, TwoPresets());
}

TEST(GridPresetBytes, UnnamedPresetWithoutLines) {
  FileBuilder b;
  b.U32(1);
  b.Name(u"");
  b.U32(0);
  GridPresetList read;
  ASSERT_EQ(ParseGridPresetsV2(Bytes(b.File(kV2Id)), read), kGridFileOk);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(read[0].name.empty());
  EXPECT_TRUE(read[0].lines.empty());
}

TEST(GridPresetBytes, AnyChangedByteAfterTheIdentifierMakesTheFileInvalid) {
  const std::string good = SerializeGridPresets(TwoPresets());
  const GridPresetList before{{u"kept", {}}};
  // A flipped bit in a name still leaves a well-formed record, so it is the digest that has to
  // catch it. The flips also run through the digest's own 16 bytes.
  for (size_t i = 16; i < good.size(); ++i) {
    std::string bad = good;
    bad[i] = char(bad[i] ^ 0x01);
    // Refilled for each byte, so a failed parse that touched the list shows up at the byte that
    // caused it.
    GridPresetList list = before;
    EXPECT_EQ(ParseGridPresetsV2(Bytes(bad), list), kGridFileInvalid) << "byte " << i;
    EXPECT_EQ(list, before) << "byte " << i;
  }
}

TEST(GridPresetBytes, TruncatedAndHostileCountsAreRefusedWithoutHugeAllocations) {
  const std::string good = SerializeGridPresets(TwoPresets());
  GridPresetList list;
  // Starts with an empty input and stops one byte short of the whole file.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_EQ(ParseGridPresetsV2(Bytes(good.substr(0, n)), list), kGridFileInvalid) << n;
  // Counts near 2^32 with a matching digest: refused by the bytes that are left.
  struct Case {
    const char* what;
    FileBuilder file;
  };
  FileBuilder presets, name, lines;
  presets.U32(0xFFFFFFFFu);
  name.U32(1);
  // 0x7FFFFFFF units would need 0xFFFFFFFE bytes, so the size check has to hold up for products
  // close to the 32-bit limit.
  name.U32(0x7FFFFFFFu);
  lines.U32(1);
  lines.Name(u"x");
  lines.U32(0x10000000u);
  for (const Case& c : {Case{"presets", presets}, Case{"name", name}, Case{"lines", lines}})
    EXPECT_EQ(ParseGridPresetsV2(Bytes(c.file.File(kV2Id)), list), kGridFileInvalid) << c.what;
  // Bytes after the last preset are not the digest.
  FileBuilder trailing;
  // The builder digests the stray 7 together with the count of zero, so the last 16 bytes match
  // everything before them. What refuses the file is the four bytes that belong to no record.
  trailing.U32(0);
  trailing.U32(7);
  EXPECT_EQ(ParseGridPresetsV2(Bytes(trailing.File(kV2Id)), list), kGridFileInvalid);
}

TEST(GridPresetBytes, VersionOneIsReadOnlyByItsOwnReader) {
  const std::string v2 = SerializeGridPresets(TwoPresets());
  GridPresetList list;
  EXPECT_EQ(ParseGridPresetsV1(Bytes(v2), list), kGridFileInvalid);
  EXPECT_TRUE(list.empty());
}

TEST_F(GridPresetFiles, WriteThenLoad) {
  const std::string path = Path("presets.grid");
  ASSERT_EQ(WriteGridPresets(path, TwoPresets()), kGridFileOk);
  GridPresetList list;
  EXPECT_EQ(LoadGridPresets(path, list), kGridFileOk);
  EXPECT_EQ(list, TwoPresets());
  // The single-version readers leave the list alone on failure, whereas LoadGridPresets empties
  // it.
  EXPECT_EQ(ReadGridPresetsV1(path, list), kGridFileInvalid);
  EXPECT_EQ(list, TwoPresets()) << "a failed read keeps the caller's list";
}

TEST_F(GridPresetFiles, VersionOneLoadsWithZeroLengthsAndIsWrittenBackAsVersionTwo) {
  FileBuilder b;
  b.U32(1);
  b.Name(u"old");
  b.U32(2);
  // A version 1 line is two 32-bit integers, kind and position, with no length; loading fills the
  // length with 0.
  const int32_t lines[] = {1, 100, 0, 50};  // vertical at 100, horizontal at 50
  b.body.append(reinterpret_cast<const char*>(lines), sizeof lines);
  const std::string path = Path("old.grid");
  Put(path, b.File(kV1Id));
  // The stale entry shows that loading replaces the list instead of adding to it.
  GridPresetList list{{u"stale", {}}};
  ASSERT_EQ(LoadGridPresets(path, list), kGridFileOk);
  const GridPresetList expected{{u"old", {{GridLine::kVertical, 100, 0}, {0, 50, 0}}}};
  EXPECT_EQ(list, expected);
  ASSERT_EQ(WriteGridPresets(path, list), kGridFileOk);
  GridPresetList v2;
  // Read with the version 2 reader, because LoadGridPresets takes both versions and would not show
  // which one was written.
  EXPECT_EQ(ReadGridPresetsV2(path, v2), kGridFileOk);
  EXPECT_EQ(v2, expected);
}

TEST_F(GridPresetFiles, MissingDamagedAndOversizedFilesLeaveAnEmptyList) {
  GridPresetList list = TwoPresets();
  EXPECT_EQ(LoadGridPresets(Path("missing.grid"), list), kGridFileCannotOpen);
  EXPECT_TRUE(list.empty());
  std::string damaged = SerializeGridPresets(TwoPresets());
  damaged.back() = char(damaged.back() ^ 0x80);
  Put(Path("damaged.grid"), damaged);
  list = TwoPresets();
  EXPECT_EQ(LoadGridPresets(Path("damaged.grid"), list), kGridFileInvalid);
  EXPECT_TRUE(list.empty());
  fs::resize_file(Path("damaged.grid"), kMaxGridFileBytes + 1);
  list = TwoPresets();
  EXPECT_EQ(LoadGridPresets(Path("damaged.grid"), list), kGridFileInvalid);
  EXPECT_TRUE(list.empty());
}

TEST_F(GridPresetFiles, UncreatableFileIsReported) {
  EXPECT_EQ(WriteGridPresets(Path("no/such/folder/x.grid"), TwoPresets()), kGridFileCannotOpen);
}

// A write cut short (the file-size limit stands in for a full disk) leaves the
// previous file whole and is reported as a failure.
TEST_F(GridPresetFiles, InterruptedWriteKeepsThePreviousFile) {
  const std::string path = Path("keep.grid");
  ASSERT_EQ(WriteGridPresets(path, TwoPresets()), kGridFileOk);
  // The size limit is set in a child process, since a lowered hard limit cannot be raised again
  // without privileges and would bind the tests that follow.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process at the limit. Ignored, it lets the write fail with
    // an error that WriteGridPresets can report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Each preset takes 4 + 400 + 4 bytes, so the file would need 16 + 4 + 20 * 408 + 16 = 8196
    // bytes, far over the limit of 1000.
    GridPresetList many(20, GridPresetRecord{std::u16string(200, u'n'), {}});
    // The exit status carries the result to the parent, where a failed expectation in the child
    // would not count. _exit skips the exit handlers and buffers inherited from the parent.
    _exit(WriteGridPresets(path, many) == kGridFileCannotOpen ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut write was reported as done";
  GridPresetList list;
  EXPECT_EQ(LoadGridPresets(path, list), kGridFileOk);
  EXPECT_EQ(list, TwoPresets());
}

}  // namespace
}  // namespace kestrix
