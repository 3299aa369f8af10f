// The binary preset file: what the shared codec accepts, read from a file, with the
// file-level checks above it (open, length in 64 bits and its bound), the writer,
// and the messages of every refusal.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/plbase/preset_blob_test_writer.h"
#include "camera_preset_files.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

using ostrel::preset_testing::Blob;
using ostrel::preset_testing::kSizes;
using ostrel::preset_testing::PatternRecord;

// Each test gets its own temporary folder, removed with the fixture. Put's default name is the
// same on every call, so loops that call it overwrite one file and don't fill the folder.
class PresetFiles : public ::testing::Test {
 protected:
  QString Put(const std::vector<uint8_t>& bytes, const QString& name = QStringLiteral("p.pgt")) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    // The QFile closes, and so flushes, as it goes out of scope on return; the caller can open the
    // path at once and see all the bytes.
    return path;
  }
  static std::vector<uint8_t> Slurp(const QString& path) {
    QFile file(path);
    // An unopenable file gives an empty vector, which a comparison with a real image then reports
    // as a difference.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = file.readAll();
    return std::vector<uint8_t>(all.begin(), all.end());
  }
  // A list the readers must leave alone when they refuse.
  static std::vector<PresetRecord> Sentinel() {
    // The two records differ from each other and from zeroed ones, so a cleared, resized,
    // reordered or partly overwritten list no longer compares equal.
    std::vector<PresetRecord> list(2);
    list[0].fill(0x5A);
    list[1][0] = 'k';
    return list;
  }
  static std::vector<uint8_t> RecordOf(const char16_t* name) { return PatternRecord(512, name); }

  QTemporaryDir dir_;
};

TEST_F(PresetFiles, EmptyListIsA148ByteFileThatReadsBackEmpty) {
  const QString path = dir_.filePath(QStringLiteral("empty.pgt"));
  ASSERT_EQ(WritePresetFile(path, u"TestCam", {}), 0);
  // 148 is the frame without records: 16 leading bytes, 128 bytes of owner name (offsets 16 to
  // 143) and the 4-byte CRC.
  EXPECT_EQ(QFile(path).size(), 148);
  std::vector<PresetRecord> list = Sentinel();
  EXPECT_EQ(ReadPresetFile(path, u"TestCam", list), 0);
  EXPECT_TRUE(list.empty());
}

TEST_F(PresetFiles, RefusalsAnswerTheirCodeAndKeepTheList) {
  const std::vector<uint8_t> empty = Blob{}.Bytes();
  // One byte less and one more than the 148-byte empty file: 147 is shorter than the frame, and
  // 149 leaves a byte that is no whole record.
  std::vector<uint8_t> shorter(empty.begin(), empty.end() - 1);
  std::vector<uint8_t> longer = empty;
  longer.push_back(0);
  struct Case {
    const char* what;
    QString path;
    int32_t want;
  };
  const Case cases[] = {
      {"147 bytes", Put(shorter, "a.pgt"), ostrel::kPresetBadFormat},
      {"149 bytes", Put(longer, "b.pgt"), ostrel::kPresetBadFormat},
      {"no bytes", Put({}, "c.pgt"), ostrel::kPresetBadFormat},
      {"missing", dir_.filePath("missing.pgt"), kPresetCannotOpen},
      {"a folder", dir_.path(), kPresetCannotOpen},
  };
  for (const Case& c : cases) {
    std::vector<PresetRecord> list = Sentinel();
    EXPECT_EQ(ReadPresetFile(c.path, u"TestCam", list), c.want) << c.what;
    EXPECT_EQ(list, Sentinel()) << c.what;
  }
}

TEST_F(PresetFiles, AnyChangedByteBeforeTheCrcIsRefused) {
  Blob blob;
  blob.records = {RecordOf(u"one")};
  const std::vector<uint8_t> good = blob.Bytes();
  std::vector<PresetRecord> list;
  // The unchanged file must be accepted first; otherwise the refusals in the loop would prove
  // nothing about the changed byte.
  ASSERT_EQ(ReadPresetFile(Put(good), u"TestCam", list), 0);
  // The last index tested is size - 5, which leaves out the four CRC bytes at the end. Writing it
  // as at + 4 avoids a subtraction on an unsigned size.
  for (size_t at = 0; at + 4 < good.size(); ++at) {
    std::vector<uint8_t> bad = good;
    bad[at] ^= 0x01;
    list = Sentinel();
    const int32_t answer = ReadPresetFile(Put(bad), u"TestCam", list);
    // A changed owner name is another model's file; everything else a damaged one.
    if (at >= 16 && at < 144) {
      // Which owner code comes back depends on the part of the name that was hit, so only a
      // refusal is required.
      EXPECT_NE(answer, 0) << at;
    } else {
      EXPECT_EQ(answer, ostrel::kPresetBadFormat) << at;
    }
    ASSERT_EQ(list, Sentinel()) << at;
  }
}

TEST_F(PresetFiles, OwnerIsCheckedBeforeLengthAndCrc) {
  struct Case {
    std::u16string fileOwner;
    int32_t want;
  };
  // The reader asks for Cam(USB3.0). The first owner adds only a suffix after it, the second
  // differs only in the parentheses, and the third in the name before them, so each case reaches a
  // different owner code.
  const Case cases[] = {
      {u"Cam(USB3.0)@WBRGB", ostrel::kPresetOtherWbMode},
      {u"Cam(USB2.0)", ostrel::kPresetOtherUsbVariant},
      {u"Other(USB3.0)", ostrel::kPresetOtherProduct},
  };
  for (const Case& c : cases) {
    Blob blob;
    blob.name = c.fileOwner;
    blob.records = {RecordOf(u"one")};
    const std::vector<uint8_t> whole = blob.Bytes();
    std::vector<uint8_t> badCrc = whole;
    badCrc.back() ^= 0xFF;
    std::vector<uint8_t> badLength = whole;
    // Three zero bytes before the CRC leave a body that is not a whole number of records. This
    // image and the one with the broken CRC must still answer the owner's code, which shows that
    // the owner check comes first.
    badLength.insert(badLength.end() - 4, 3, 0);
    for (const std::vector<uint8_t>& bytes : {whole, badCrc, badLength}) {
      std::vector<PresetRecord> list = Sentinel();
      EXPECT_EQ(ReadPresetFile(Put(bytes), u"Cam(USB3.0)", list), c.want);
      EXPECT_EQ(list, Sentinel());
    }
  }
}

TEST_F(PresetFiles, EveryVersionReadsAsTheCodecReadsIt) {
  for (int v = 1; v <= 15; ++v) {
    Blob blob;
    blob.version = v;
    // Versions count from 1 and kSizes from 0, hence v - 1. Each version is written with its own
    // record size, so the reader has to convert the older ones.
    blob.records = {PatternRecord(kSizes[v - 1], u"first"), PatternRecord(kSizes[v - 1], u"second"),
                    PatternRecord(kSizes[v - 1], u"third")};
    const std::vector<uint8_t> bytes = blob.Bytes();
    std::vector<PresetRecord> viaCodec;
    ASSERT_EQ(ostrel::ReadPresetBlob(bytes, u"TestCam", viaCodec), 0) << v;
    std::vector<PresetRecord> viaFile;
    ASSERT_EQ(ReadPresetFile(Put(bytes), u"TestCam", viaFile), 0) << v;
    EXPECT_EQ(viaFile, viaCodec) << v;
    ASSERT_EQ(viaFile.size(), 3u);
    // The first byte of the second record is the 's' of "second". It would be a different byte if
    // the reader stepped through the file with the wrong record size for this version.
    EXPECT_EQ(viaFile[1][0], 's') << v;
  }
}

TEST_F(PresetFiles, RecordNameFillingItsFieldIsKept) {
  std::vector<uint8_t> record(512, 0);
  for (size_t i = 0; i < 256; i += 2) record[i] = 'N';  // 128 units, no terminator
  Blob blob;
  blob.records = {record};
  std::vector<PresetRecord> list;
  ASSERT_EQ(ReadPresetFile(Put(blob.Bytes()), u"TestCam", list), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(std::equal(record.begin(), record.begin() + 256, list[0].begin()));
}

// A file whose length is bigger than any stored list is refused from its length
// alone; one of 4 GiB + 148 bytes would wrap to a valid-looking 148 in 32 bits. Both
// files are sparse: nothing is read or allocated for them.
TEST_F(PresetFiles, FilesLongerThanTheBoundAreRefusedUnread) {
  const std::vector<uint8_t> empty = Blob{}.Bytes();
  // The first length is one byte past the bound, the second is 4294967444, whose low 32 bits are
  // 148.
  for (const qint64 length : {qint64(kPresetFileMaxBytes) + 1, (qint64(1) << 32) + 148}) {
    // Put truncates the file, so the second pass starts again from a valid 148-byte image and only
    // the resize makes it too long.
    const QString path = Put(empty, QStringLiteral("huge.pgt"));
    QFile file(path);
    ASSERT_TRUE(file.resize(length)) << length;
    std::vector<PresetRecord> list = Sentinel();
    EXPECT_EQ(ReadPresetFile(path, u"TestCam", list), ostrel::kPresetBadFormat) << length;
    EXPECT_EQ(list, Sentinel());
  }
  // The bound itself still holds the longest list a camera can store.
  const std::vector<PresetRecord> most(65535);
  const QString path = dir_.filePath(QStringLiteral("full.pgt"));
  // 65535 records give a file of exactly kPresetFileMaxBytes, and it must read back: the reader
  // may refuse lengths above the bound but not the bound itself.
  ASSERT_EQ(WritePresetFile(path, u"TestCam", most), 0);
  ASSERT_EQ(uint64_t(QFile(path).size()), kPresetFileMaxBytes);
  std::vector<PresetRecord> list;
  EXPECT_EQ(ReadPresetFile(path, u"TestCam", list), 0);
  EXPECT_EQ(list.size(), most.size());
}

TEST_F(PresetFiles, WrittenRecordsReadBackByteForByte) {
  std::vector<PresetRecord> records(3);
  for (size_t i = 0; i < records.size(); ++i) {
    // The names come out as "preset A", "preset B" and "preset C", so records swapped on the way
    // would be noticed.
    const std::vector<uint8_t> r = PatternRecord(512, std::u16string(u"preset ") + char16_t(u'A' + i));
    std::copy(r.begin(), r.end(), records[i].begin());
    // Keep the two bounded values in range so the reader leaves them.
    records[i][346] = records[i][347] = records[i][370] = records[i][371] = 0;
  }
  const QString path = dir_.filePath(QStringLiteral("three.pgt"));
  ASSERT_EQ(WritePresetFile(path, u"TestCam", records), 0);
  // Comparing with the codec's own image shows that the file layer adds and drops nothing, which
  // the round trip below could not show by itself.
  EXPECT_EQ(Slurp(path), ostrel::WritePresetBlob(records, u"TestCam"));
  std::vector<PresetRecord> back;
  ASSERT_EQ(ReadPresetFile(path, u"TestCam", back), 0);
  EXPECT_EQ(back, records);
}

TEST_F(PresetFiles, AFailedWriteAnswersOpenFileAndKeepsTheOldFile) {
  // The parent folders do not exist and the writer is not expected to create them.
  EXPECT_EQ(WritePresetFile(dir_.filePath(QStringLiteral("no/such/folder/p.pgt")), u"TestCam", {}),
            kPresetCannotOpen);
  // A folder in the way of the file: nothing replaces it.
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("taken.pgt")));
  EXPECT_EQ(WritePresetFile(dir_.filePath(QStringLiteral("taken.pgt")), u"TestCam", {}), kPresetCannotOpen);
  EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("taken.pgt"))).isDir());
}

TEST(PresetErrors, EachCodeShowsItsTextAsAWarning) {
  struct Case {
    int32_t code;
    const char* key;
  };
  // The codes are literal numbers, so a constant given another value fails here. The last four,
  // among them the out-of-memory code -1, have no key of their own and share the generic one.
  const Case cases[] = {
      {-2, "ids_errnullname"},   {-3, "ids_errsamename"}, {-4, "ids_erropenfile"},
      {-5, "ids_errfileformat"}, {-6, "ids_errmsgproduct"}, {-7, "ids_errusb"},
      {-8, "ids_errmode"},       {-1, "ids_errgeneric"},  {-9, "ids_errgeneric"},
      {1, "ids_errgeneric"},
  };
  for (const Case& c : cases) {
    // A new sink for each code makes the count of 1 below mean one box per call.
    RecordingMessageSink sink;
    ShowPresetError(nullptr, c.code);
    ASSERT_EQ(sink.texts.size(), 1) << c.code;
    // Checked before the comparison, which would also hold if both lookups gave an empty text.
    EXPECT_FALSE(sink.texts[0].isEmpty()) << c.key;
    EXPECT_EQ(sink.texts[0], xlate_qstring(c.key)) << c.code;
    EXPECT_EQ(sink.icons[0], MessageIcon::Warning);
  }
}

}  // namespace
}  // namespace kestrix::camera
