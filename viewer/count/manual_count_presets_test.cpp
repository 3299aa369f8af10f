// Manual counting presets: the stored form and its checks, the reader's bounds on
// hostile counts and values, the Preset menu, saving, management and the files.
#include "manual_count_presets.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "md5_digest.h"
#include "modal_helper.h"
#include "name_dlg.h"
#include "test_message_sink.h"
#include "xlate.h"

namespace kestrix {
namespace {

// Three presets that the tests rely on by position: the first holds a class at the top of both
// ranges (size 7, shape 6) and a non-ASCII name, the second an ampersand and a class without a
// name, the third neither name nor classes.
std::vector<CountManualSaveV2> SamplePresets() {
  return {
      {u"Cells", {{u"live", 0x0000FF00, 3, 0}, {u"dead \u00e9", 0x000000FF, 7, 6}}},
      {u"R&D", {{u"", 0x00C0A8, 1, 2}}},
      {u"", {}},
  };
}

// Puts the digest of bytes 32.. into bytes 16..31, as a writer would.
void Redigest(std::vector<uint8_t>& blob) {
  // The blob must hold at least 32 bytes, as the subtraction would wrap below that. Bytes 0 to 31
  // are not digested, so a changed magic leaves the digest valid.
  const Md5Digest d = md5_of(std::string_view(reinterpret_cast<const char*>(blob.data()) + 32, blob.size() - 32));
  std::copy(d.begin(), d.end(), blob.begin() + 16);
}

// Lowest byte first: 0x00123456 is appended as 56 34 12 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// The length counts 16-bit units, not bytes, so "old" takes 4 + 3 * 2 = 10 bytes.
void PutText(std::vector<uint8_t>& out, std::u16string_view text) {
  PutU32(out, uint32_t(text.size()));
  for (char16_t c : text) {
    out.push_back(uint8_t(c));
    out.push_back(uint8_t(c >> 8));
  }
}

// A blob written by hand: `magic`, the digest, then `body` from offset 32.
std::vector<uint8_t> BlobOf(const std::array<uint8_t, 16>& magic, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> blob(magic.begin(), magic.end());
  // Zeros hold the place of the digest so that the body starts at offset 32; Redigest then
  // overwrites them.
  blob.resize(32, 0);
  blob.insert(blob.end(), body.begin(), body.end());
  Redigest(blob);
  return blob;
}

TEST(ManualPresets, TheEmptyListIsTheMagicTheDigestOfACountOfZeroAndTheCount) {
  const std::vector<uint8_t> blob = SerializeManualPresets({});
  ASSERT_EQ(blob.size(), 36u);
  EXPECT_TRUE(std::equal(kManualPresetMagic.begin(), kManualPresetMagic.end(), blob.begin()));
  // The length is given because a view made from the literal alone would end at its first zero
  // byte and digest nothing.
  const Md5Digest zero = md5_of(std::string_view("\0\0\0\0", 4));
  EXPECT_TRUE(std::equal(zero.begin(), zero.end(), blob.begin() + 16));
  EXPECT_EQ(std::vector<uint8_t>(blob.begin() + 32, blob.end()), std::vector<uint8_t>(4, 0));
  EXPECT_TRUE(ParseManualPresets(blob).empty());
}

TEST(ManualPresets, TheWrittenFormReadsBackAsWritten) {
  const std::vector<uint8_t> blob = SerializeManualPresets(SamplePresets());
  EXPECT_EQ(ParseManualPresets(blob), SamplePresets());
  // The first class record as stored: colour, size, shape, name length, name.
  const std::vector<uint8_t> first(blob.begin() + 36 + 4 + 10 + 4, blob.begin() + 36 + 4 + 10 + 4 + 10);
  // The record starts at 54: 36 header bytes, 4 of name length, 10 for the five units of "Cells"
  // and 4 of class count. Colour 0x0000FF00 is stored lowest byte first, and the last four bytes
  // are the length of "live".
  EXPECT_EQ(first, (std::vector<uint8_t>{0x00, 0xFF, 0x00, 0x00, 3, 0, 4, 0, 0, 0}));
}

TEST(ManualPresets, TheOlderFormLoadsAsSmallSquaresAndIsWrittenAgainInTheNewOne) {
  // Written by hand because the serializer only produces the newer form.
  std::vector<uint8_t> body;
  PutU32(body, 1);
  PutText(body, u"old");
  PutU32(body, 2);
  // An older record is the colour followed by the name, with no size or shape bytes between them.
  for (std::u16string_view name : {u"a", u"bc"}) {
    PutU32(body, 0x00123456);
    PutText(body, name);
  }
  MemoryProfileStore profile;
  profile.WriteProfileBinary("CountManual", "save", BlobOf(kManualPresetMagicV1, body));
  std::vector<CountManualSaveV2> list;
  LoadManualPresets(&profile, list);
  // The size and shape that the older records lack come out as 3 and 0, the defaults of
  // ManualCountClassDef.
  const std::vector<CountManualSaveV2> want = {{u"old", {{u"a", 0x00123456, 3, 0}, {u"bc", 0x00123456, 3, 0}}}};
  EXPECT_EQ(list, want);
  const std::vector<uint8_t> again = SerializeManualPresets(list);
  EXPECT_TRUE(std::equal(kManualPresetMagic.begin(), kManualPresetMagic.end(), again.begin()));
  EXPECT_EQ(ParseManualPresets(again), want);
}

TEST(ManualPresets, AnyChangedByteOfTheBodyEmptiesTheLoadedList) {
  const std::vector<uint8_t> good = SerializeManualPresets(SamplePresets());
  // Starts at 32, the first digested byte, and so covers the preset count as well as the records.
  for (size_t at = 32; at < good.size(); ++at) {
    SCOPED_TRACE(at);
    std::vector<uint8_t> bad = good;
    bad[at] ^= 0x41;
    MemoryProfileStore profile;
    profile.WriteProfileBinary("CountManual", "save", bad);
    // The list starts filled, so finding it empty shows that a refused value replaces what was
    // held.
    std::vector<CountManualSaveV2> list = SamplePresets();
    LoadManualPresets(&profile, list);
    EXPECT_TRUE(list.empty());
  }
  // A wrong magic, a short blob, a changed digest: no presets.
  std::vector<uint8_t> magic = good;
  // The digest does not cover the magic and still matches here, so only the comparison of the
  // magic can refuse this blob.
  magic[3] ^= 1;
  std::vector<uint8_t> digest = good;
  // Byte 20 lies inside the digest at 16 to 31; the body it describes is unchanged.
  digest[20] ^= 1;
  for (const std::vector<uint8_t>& bad : {magic, digest, std::vector<uint8_t>(good.begin(), good.begin() + 35)})
    EXPECT_TRUE(ParseManualPresets(bad).empty());
  // A value of 32 bytes or fewer is no list: the one held stays.
  MemoryProfileStore profile;
  // Exactly 32 bytes is the longest value that counts as no list; from 33 on the value is parsed
  // and its result replaces the list.
  profile.WriteProfileBinary("CountManual", "save", std::vector<uint8_t>(good.begin(), good.begin() + 32));
  std::vector<CountManualSaveV2> kept = SamplePresets();
  LoadManualPresets(&profile, kept);
  EXPECT_EQ(kept, SamplePresets());
}

TEST(ManualPresets, CountsBeyondTheBytesReadOnlyTheWholePresets) {
  // Four billion presets stored, two held: the two read, nothing sized by the count.
  std::vector<uint8_t> blob = SerializeManualPresets({SamplePresets()[0], SamplePresets()[1]});
  // Bytes 32 to 35 are the preset count. The digest is renewed afterwards, as the blob would
  // otherwise be refused before its count is read.
  blob[32] = blob[33] = blob[34] = blob[35] = 0xFF;
  Redigest(blob);
  EXPECT_EQ(ParseManualPresets(blob), (std::vector<CountManualSaveV2>{SamplePresets()[0], SamplePresets()[1]}));

  // A class count of four billion in a preset: that preset is dropped, those before kept.
  std::vector<uint8_t> body;
  // Two presets are announced: "whole" with no classes, and "huge", whose class count goes far
  // beyond the bytes that follow.
  PutU32(body, 2);
  PutText(body, u"whole");
  PutU32(body, 0);
  PutText(body, u"huge");
  PutU32(body, 0xFFFFFFFF);
  // One complete class record follows, so the reader gets through a class of "huge" before the
  // bytes run out and must still drop the entire preset.
  PutU32(body, 0x00FF0000);
  body.insert(body.end(), {3, 0});
  PutText(body, u"x");
  EXPECT_EQ(ParseManualPresets(BlobOf(kManualPresetMagic, body)), (std::vector<CountManualSaveV2>{{u"whole", {}}}));

  // A blob cut anywhere reads as the presets complete before the cut.
  const std::vector<CountManualSaveV2> all = SamplePresets();
  const std::vector<uint8_t> full = SerializeManualPresets(all);
  // The shortest cut is the bare header, which still announces three presets; the longest lacks
  // one byte.
  for (size_t length = 36; length < full.size(); ++length) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> cut(full.begin(), full.begin() + length);
    Redigest(cut);
    const std::vector<CountManualSaveV2> read = ParseManualPresets(cut);
    // The last sample preset takes 8 bytes, a name length and a class count that are both zero, so
    // losing even one byte leaves it incomplete.
    ASSERT_LT(read.size(), all.size());
    EXPECT_TRUE(std::equal(read.begin(), read.end(), all.begin()));
    // What was read must fit in the bytes that were there: written again, header included, it may
    // not be longer than the cut.
    EXPECT_LE(SerializeManualPresets(read).size(), length);
  }
}

TEST(ManualPresets, SizesAndShapesOutOfRangeAreClampedAsTheEditorClampsThem) {
  // The stored size and shape with the values expected after reading. They are clamped
  // independently: 0 and 7 become 1 and 6, while 4 and 5 lie in range and stay.
  struct Case {
    uint8_t size, shape, wantSize, wantShape;
  } const cases[] = {{200, 0, 7, 0}, {0, 7, 1, 6}, {255, 255, 7, 6}, {4, 5, 4, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.size));
    std::vector<uint8_t> blob = SerializeManualPresets({{u"p", {{u"c", 1, 3, 0}}}});
    // Header 36, name length 4, the one unit of "p" 2, class count 4 and colour 4 put the size
    // byte at 50 and the shape byte at 51.
    const size_t sizeAt = 36 + 4 + 2 + 4 + 4;
    blob[sizeAt] = c.size;
    blob[sizeAt + 1] = c.shape;
    Redigest(blob);
    const std::vector<CountManualSaveV2> read = ParseManualPresets(blob);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].classes.at(0).size, c.wantSize);
    EXPECT_EQ(read[0].classes.at(0).shape, c.wantShape);
  }
}

TEST(ManualPresets, TheMenuListsTheFirstThirtyTwoPresetsAsWritten) {
  std::vector<CountManualSaveV2> list = SamplePresets();
  QMenu menu;
  FillManualPresetMenu(menu, list, false);
  // Save, Management and the separator come first, so preset i sits at index 3 + i and "R&D" at
  // index 4.
  ASSERT_EQ(menu.actions().size(), 6);
  EXPECT_FALSE(menu.actions()[0]->isEnabled()) << "nothing to save without classes";
  EXPECT_EQ(menu.actions()[0]->data().toInt(), kCmdPresetSave);
  EXPECT_TRUE(menu.actions()[1]->isEnabled());
  // A single ampersand in a menu text marks a shortcut letter and is not drawn; doubled, it shows
  // as one.
  EXPECT_EQ(menu.actions()[4]->text(), QStringLiteral("R&&D")) << "the ampersand shows";
  EXPECT_EQ(menu.actions()[4]->data().toInt(), 31530);
  // Forty more make 43 presets, eleven more than the menu has items for.
  for (int i = 0; i < 40; ++i) list.push_back({u"p" + std::u16string(1, char16_t(u'A' + i)), {}});
  // Filling the same menu again must replace its items: 35 are expected, not 35 on top of the
  // earlier six.
  FillManualPresetMenu(menu, list, true);
  ASSERT_EQ(menu.actions().size(), 3 + 32);
  EXPECT_TRUE(menu.actions()[0]->isEnabled());
  EXPECT_EQ(menu.actions().back()->data().toInt(), kCmdPresetManage - 1) << "no item reaches Management's id";
}

TEST(ManualPresets, LoadingAPresetReplacesEveryClassAndMarkByItsDefinitions) {
  // Three classes against the two of the preset, so a load that only overwrote entries would leave
  // one too many.
  ManualCountList classes(3);
  classes[0].name = QStringLiteral("kept?");
  classes[0].marks = {{1, 2}, {3, 4}};
  classes[2].marks = {{5, 6}};
  LoadManualPreset(classes, SamplePresets()[0]);
  ASSERT_EQ(classes.size(), 2u);
  for (const ManualCountClass& c : classes) EXPECT_TRUE(c.marks.empty());
  EXPECT_EQ(classes[1].name, QStringLiteral("dead \u00e9"));
  EXPECT_EQ(classes[1].colour, 0x000000FFu);
  EXPECT_EQ(classes[1].size, 7);
  EXPECT_EQ(classes[1].shape, kMarkDiamond);
  // Saving takes the definitions back without the marks.
  classes[0].marks = {{7, 7}};
  EXPECT_EQ(ManualClassDefsOf(classes), SamplePresets()[0].classes);
}

// Shared setup for the tests that touch files or dialogs. The file chooser is replaced by one that
// returns `chosen`, so a test sets that path before it imports or exports and then compares
// `messages.texts` with what it expects.
struct ManualPresetFiles : ::testing::Test {
  QTemporaryDir temp;
  MemoryProfileStore profile;
  RecordingMessageSink messages;
  QString chosen;
  // The expected messages are looked up by their string ids, so the tests do not depend on the
  // wording.
  const QString format = QString::fromUtf8(xlate_string("ids_errfileformat"));
  const QString open = QString::fromUtf8(xlate_string("ids_erropenfile"));
  ManualPresetFiles() {
    TheCountPresetFileChooser() = [this](QWidget*, bool, const QString&) { return chosen; };
  }
  // The chooser installed by the constructor captures `this`; it is taken out here so that no call
  // can reach a destroyed fixture.
  ~ManualPresetFiles() override { TheCountPresetFileChooser() = CountPresetFileChooser(); }
  // Returns the path of a new file in the temporary directory. The local QFile closes on return,
  // so the bytes are written out before the path is used.
  QString Write(const char* name, const std::vector<uint8_t>& bytes) {
    const QString path = temp.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
  }
};

TEST_F(ManualPresetFiles, SavingAppendsTheClassesUnderTheEnteredNameUntilThirtyTwo) {
  std::vector<CountManualSaveV2> list;
  const std::vector<ManualCountClassDef> classes = {{u"a", 5, 2, 1}};
  EXPECT_FALSE(SaveManualPreset(nullptr, nullptr, &profile, list, ManualCountList{})) << "no classes, nothing to save";
  // Registered before the call, because SaveManualPreset does not return until its name dialog is
  // closed.
  WhenModalOpens([](QDialog* d) {
    auto* dialog = qobject_cast<CNameDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    // The blanks around the name are there to be trimmed: the preset is expected as "mine".
    dialog->Edit()->setText(QStringLiteral("  mine "));
    dialog->accept();
  });
  ASSERT_TRUE(SaveManualPreset(nullptr, nullptr, &profile, list, classes));
  const std::vector<CountManualSaveV2> want = {{u"mine", classes}};
  EXPECT_EQ(list, want);
  std::vector<CountManualSaveV2> stored;
  LoadManualPresets(&profile, stored);
  EXPECT_EQ(stored, want);

  // The saved preset and 31 empty ones reach the limit exactly.
  list.resize(32);
  bool asked = false;
  WhenModalOpens([&asked](QDialog* d) {
    asked = true;
    d->reject();
  });
  EXPECT_FALSE(SaveManualPreset(nullptr, nullptr, &profile, list, classes));
  // Runs events still pending, so that work queued during the call is done before the flag is
  // read.
  QCoreApplication::processEvents();
  EXPECT_FALSE(asked) << "a full list asks for no name";
  EXPECT_EQ(list.size(), 32u);
}

TEST_F(ManualPresetFiles, ExportThenImportCarriesTheListThroughACmpstFile) {
  // Stored before the dialog is built, since the dialog works on a copy of the profile's list.
  StoreManualPresets(&profile, SamplePresets());
  CCountManualPresetDlg from(&profile, nullptr);
  from.InitList();
  chosen = temp.filePath(QStringLiteral("classes.cmpst"));
  from.ExportPresets();
  QFile file(chosen);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const std::vector<uint8_t> blob = SerializeManualPresets(SamplePresets());
  // The file is the extension as six 16-bit units, low byte first and without a terminator, then
  // the blob exactly as the profile holds it. The length 12 is explicit because of the zero bytes.
  EXPECT_EQ(bytes, QByteArray(".\0c\0m\0p\0s\0t\0", 12) + QByteArray(reinterpret_cast<const char*>(blob.data()),
                                                                         qsizetype(blob.size())));
  // A second, empty profile, so the presets found later can only have come from the file.
  MemoryProfileStore other;
  CCountManualPresetDlg to(&other, nullptr);
  to.InitList();
  to.ImportPresets();
  EXPECT_TRUE(messages.texts.isEmpty());
  EXPECT_EQ(to.Presets(), SamplePresets());
  EXPECT_EQ(to.List()->rowCount(), 3);
  // The import changed only the dialog's own list; OK is what writes it to the profile.
  to.OnOK();
  std::vector<CountManualSaveV2> stored;
  LoadManualPresets(&other, stored);
  EXPECT_EQ(stored, SamplePresets());
}

TEST_F(ManualPresetFiles, RefusedFilesSayWhyOrNothingAndKeepTheWorkingList) {
  const std::vector<uint8_t> tag = {'.', 0, 'c', 0, 'm', 0, 'p', 0, 's', 0, 't', 0};
  // Takes the blob by value and puts the 12 tag bytes in front of it.
  auto file = [&tag](std::vector<uint8_t> blob) {
    blob.insert(blob.begin(), tag.begin(), tag.end());
    return blob;
  };
  std::vector<uint8_t> changed = file(SerializeManualPresets(SamplePresets()));
  // The last byte belongs to the body, so the tag and magic stay right and only the digest check
  // fails.
  changed.back() ^= 1;
  const std::vector<uint8_t> empty = file(SerializeManualPresets({}));
  std::vector<uint8_t> otherTag = file(SerializeManualPresets(SamplePresets()));
  // Index 2 is the low byte of "c", so the content says ".xmpst" while the file name still ends in
  // ".cmpst": the tag inside decides.
  otherTag[2] = 'x';
  // One refused file with the messages it should raise. The 28-byte file holds the 12 tag bytes
  // and the 16-byte magic but no digest, and is turned down without a message.
  struct Case {
    const char* what;
    QString path;
    QStringList messages;
  } const cases[] = {
      {"another extension", Write("a.cmpst", otherTag), {format}},
      {"a digest that does not match", Write("b.cmpst", changed), {format}},
      {"an empty list", Write("c.cmpst", empty), {format}},
      {"no file", temp.filePath(QStringLiteral("missing.cmpst")), {open}},
      {"28 bytes", Write("d.cmpst", std::vector<uint8_t>(empty.begin(), empty.begin() + 28)), {}},
  };
  // A single preset that differs from the files' three, so a list replaced or extended by mistake
  // shows in both the presets and the row count.
  const std::vector<CountManualSaveV2> before = {SamplePresets()[1]};
  StoreManualPresets(&profile, before);
  CCountManualPresetDlg dialog(&profile, nullptr);
  dialog.InitList();
  for (const Case& c : cases) {
    // The sink collects texts across imports, so it is emptied for each case.
    messages.texts.clear();
    chosen = c.path;
    dialog.ImportPresets();
    EXPECT_EQ(messages.texts, c.messages) << c.what;
    EXPECT_EQ(dialog.Presets(), before) << c.what;
    EXPECT_EQ(dialog.List()->rowCount(), 1) << c.what;
  }
}

TEST_F(ManualPresetFiles, ManagementStoresItsListOnOkAndTheCallerReloadsIt) {
  StoreManualPresets(&profile, SamplePresets());
  // Differs from what the profile holds, so a reload after Cancel would be noticed.
  std::vector<CountManualSaveV2> list = {{u"stale", {}}};
  WhenModalOpens([](QDialog* d) { d->reject(); });
  EXPECT_FALSE(ManageManualPresets(nullptr, nullptr, &profile, list));
  EXPECT_EQ(list, (std::vector<CountManualSaveV2>{{u"stale", {}}})) << "Cancel changes nothing";
  WhenModalOpens([](QDialog* d) {
    auto* dialog = qobject_cast<CCountManualPresetDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    while (dialog->List()->rowCount() > 0) {
      // Rows move up after each removal, so row 0 is selected anew until the table is empty.
      dialog->List()->selectRow(0);
      dialog->RemovePreset();
    }
    dialog->accept();
  });
  EXPECT_TRUE(ManageManualPresets(nullptr, nullptr, &profile, list));
  EXPECT_TRUE(list.empty());
  // The value is the 36-byte header rather than nothing. Being longer than 32 bytes, it loads as
  // an empty list instead of leaving the caller's old one in place.
  EXPECT_EQ(profile.GetProfileBinary("CountManual", "save"), SerializeManualPresets({}))
      << "an emptied list is stored too";
}

}  // namespace
}  // namespace kestrix
