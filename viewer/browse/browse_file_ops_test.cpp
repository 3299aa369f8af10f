// The browser's file operations on real files in temporary folders: the clipboard's
// three formats, paste after copy and after cut, links, drops, our own transfers with
// their questions and failures, and deletion to the trash of a temporary home.
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "browse_file_ops.h"
#include "foundation/test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// A file that cannot be opened reads like an empty one, so the tests compare against contents that
// are not empty.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks at the entry itself, so a link whose target is gone still counts as a link.
bool IsLink(const QString& path) { return QFileInfo(path).isSymLink(); }

// Gives each test a source and a destination folder below one temporary root, which is removed
// with the fixture. Questions about existing names go to host_.ask and are answered from answers_;
// messages end up in boxes_.
class BrowseFileOps : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    src_ = root_.filePath(QStringLiteral("source folder"));
    dst_ = root_.filePath(QStringLiteral("destination"));
    ASSERT_TRUE(QDir().mkpath(src_));
    ASSERT_TRUE(QDir().mkpath(dst_));
    // The clipboard belongs to the whole process, so files from an earlier test could otherwise be
    // pasted here.
    QGuiApplication::clipboard()->clear();
    // Notes each question and uses up the scripted answers from the front. With none left it
    // cancels, so an unexpected question stops the transfer instead of replacing a file.
    host_.ask = [this](const QString& text) {
      questions_ << text;
      if (answers_.empty()) return Answer::kCancel;
      const Answer a = answers_.front();
      answers_.pop_front();
      return a;
    };
  }

  // Opening for writing empties an existing file, which lets the tests put old contents back. The
  // path is followed through a link, so writing to a link changes the file it points at.
  QString Write(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  QString In(const QString& folder, const QString& name) const { return folder + QLatin1Char('/') + name; }

  QTemporaryDir root_;
  QString src_, dst_;
  FileOpsHost host_;
  std::deque<Answer> answers_;
  QStringList questions_;
  RecordingMessageSink boxes_;
};

// Writes the effect value and the desktop payload as a seed of the clipboard fuzz
// target when KX_BROWSE_CLIPBOARD_SEEDS names a folder (run by hand).
void WriteFuzzSeed(const QMimeData& data, const char* name) {
  const QString folder = qEnvironmentVariable("KX_BROWSE_CLIPBOARD_SEEDS");
  if (folder.isEmpty()) return;
  QFile seed(QDir(folder).filePath(QString::fromUtf8(name)));
  ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
  // The four effect bytes come first, so the text part of a seed starts at offset 4.
  seed.write(data.data(QLatin1String(kPreferredDropEffectMime)) + data.data(QLatin1String(kGnomeCopiedFilesMime)));
}

TEST_F(BrowseFileOps, CopyAndCutPutTheThreeFormatsAndReadBack) {
  // The names hold a space, a '#' and accented letters, which all have to be escaped. A bare '#'
  // would begin a URL's fragment and cut the name off.
  const QStringList paths = {In(src_, QStringLiteral("a b#1.png")), In(src_, QStringLiteral("été.tif"))};
  // The effect is a 32-bit number with its low byte first: 05 00 00 00 is 5, copy (1) plus link
  // (4), and 02 00 00 00 is 2, move. The byte arrays need their length given, because the zeros
  // would end a C string.
  const struct {
    bool cut;
    QByteArray effect;
    QByteArray first;
    uint32_t bits;
    bool linkable;
  } cases[] = {{false, QByteArray("\x05\0\0\0", 4), "copy", 5, true}, {true, QByteArray("\x02\0\0\0", 4), "cut", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut ? "cut" : "copy");
    PutFilesOnClipboard(paths, c.cut);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray u0 = QUrl::fromLocalFile(paths[0]).toEncoded(), u1 = QUrl::fromLocalFile(paths[1]).toEncoded();
    EXPECT_EQ(u0, "file://" + QFile::encodeName(src_).replace(" ", "%20") + "/a%20b%231.png");
    // In the URI list each line ends in CR LF, the last one too. The desktop payload separates its
    // lines with a bare line feed and has none at the end.
    EXPECT_EQ(data->data(QLatin1String(kUriListMime)), u0 + "\r\n" + u1 + "\r\n");
    EXPECT_EQ(data->data(QLatin1String(kGnomeCopiedFilesMime)), c.first + "\n" + u0 + "\n" + u1);
    EXPECT_EQ(data->data(QLatin1String(kPreferredDropEffectMime)), c.effect);
    WriteFuzzSeed(*data, c.cut ? "cut_two" : "copy_two");

    const std::optional<ClipboardFiles> back = ReadClipboardFiles(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->files, paths);
    EXPECT_EQ(back->effect, c.bits);
    EXPECT_EQ(back->linkable, c.linkable);
    // "Paste &Shortcut" needs the link bit, which a cut does not give.
    const FileCommandState shown{.selected = 0, .folder_shown = true, .clipboard = data};
    EXPECT_EQ(BrowseFileCommandEnabled(kCmdBrowsePaste, shown), true);
    EXPECT_EQ(BrowseFileCommandEnabled(kCmdBrowsePasteShortcut, shown), c.linkable);
    // With no folder shown there is no place to paste into, whatever the clipboard holds.
    const FileCommandState computer{.selected = 0, .folder_shown = false, .clipboard = data};
    EXPECT_EQ(BrowseFileCommandEnabled(kCmdBrowsePaste, computer), false);
    EXPECT_EQ(BrowseFileCommandEnabled(kCmdBrowsePasteShortcut, computer), false);
  }
  PutFilesOnClipboard({}, false);
  EXPECT_TRUE(ReadClipboardFiles(QGuiApplication::clipboard()->mimeData())) << "an empty list leaves the clipboard";
}

// Copy, cut and delete need at least one selected item, properties exactly one.
TEST(BrowseFileCommands, SelectionRules) {
  const struct {
    int command;
    int selected;
    bool enabled;
  } cases[] = {
      {kCmdBrowseCopy, 0, false},       {kCmdBrowseCopy, 1, true},        {kCmdBrowseCut, 0, false},
      {kCmdBrowseCut, 3, true},         {kCmdBrowseDelete, 0, false},     {kCmdBrowseDelete, 2, true},
      {kCmdBrowseProperties, 0, false}, {kCmdBrowseProperties, 1, true}, {kCmdBrowseProperties, 2, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BrowseFileCommandEnabled(c.command, {.selected = c.selected, .folder_shown = true}), c.enabled)
        << c.command << " with " << c.selected;
  EXPECT_EQ(BrowseFileCommandEnabled(kCmdBrowsePaste, {.selected = 1, .folder_shown = true}), false) << "no clipboard";
  // A command that is none of the file commands gives no value, which is different from a disabled
  // one.
  EXPECT_FALSE(BrowseFileCommandEnabled(30244, {}).has_value());
}

// Payloads as file managers and other programs leave them.
TEST(BrowseClipboardPayloads, OtherProgramsDataIsReadOrIgnored) {
  const QByteArray a = "file:///data/a.png", b = "file:///data/b%20c.jpg";
  const QStringList both = {QStringLiteral("/data/a.png"), QStringLiteral("/data/b c.jpg")};
  // The effect comes from the first source that is valid: a private value of exactly four bytes,
  // then "cut" or "copy" as the first line of the desktop payload, and last a plain copy. So 5
  // wins over "cut" in one row, while the value of three bytes leaves "cut" in force. The has_
  // flags tell a format that is absent from one that is there but empty.
  const struct {
    const char* name;
    QByteArray uris, gnome, effect;
    bool has_uris, has_gnome, has_effect;
    QStringList files;
    uint32_t bits;
    bool linkable;
  } cases[] = {
      {"file manager cut", a + "\r\n" + b, "cut\n" + a + "\n" + b, {}, true, true, false, both, kEffectMoveBit, false},
      {"file manager copy", {}, "copy\n" + a + "\n" + b + "\n", {}, false, true, false, both, kEffectCopyBit, false},
      {"plain URI list copies", a + "\n" + b, {}, {}, true, false, false, both, kEffectCopyBit, false},
      {"unknown first line copies", a, "move\n" + a, {}, true, true, false, {both[0]}, kEffectCopyBit, false},
      {"private value first", a, "cut\n" + a, QByteArray("\x05\0\0\0", 4), true, true, true, {both[0]}, 5, true},
      {"short private value ignored", a, "cut\n" + a, QByteArray("\x05\0\0", 3), true, true, true, {both[0]},
       kEffectMoveBit, false},
      // Found by fuzzing: "///data/a.png" has no file URI, so a copy of it would be lost.
      {"extra slashes name the plain path", "file://///data/a.png\r\n", "cut\nfile://///data/a.png", {}, true, true,
       false, {both[0]}, kEffectMoveBit, false},
      {"remote and relative URIs only", "http://host/a.png\r\nfile:a.png\r\n", {}, {}, true, false, false, {}, 0, false},
      {"garbage", QByteArray("\xff\xfe\0\x01", 4), "\0\0\0", "xxxxxxxx", true, true, true, {}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QMimeData data;
    if (c.has_uris) data.setData(QLatin1String(kUriListMime), c.uris);
    if (c.has_gnome) data.setData(QLatin1String(kGnomeCopiedFilesMime), c.gnome);
    if (c.has_effect) data.setData(QLatin1String(kPreferredDropEffectMime), c.effect);
    const std::optional<ClipboardFiles> read = ReadClipboardFiles(&data);
    const FileCommandState state{.selected = 0, .folder_shown = true, .clipboard = &data};
    // Without a single local file there is nothing to read, and Paste has to be off as well. Web
    // addresses and the relative "file:a.png" fall under this.
    if (c.files.isEmpty()) {
      EXPECT_FALSE(read);
      EXPECT_EQ(BrowseFileCommandEnabled(kCmdBrowsePaste, state), false);
      continue;
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(read->files, c.files);
    EXPECT_EQ(read->effect, c.bits);
    EXPECT_EQ(read->linkable, c.linkable);
    // Only a private value can carry the link bit; the other two sources never offer "Paste
    // Shortcut" in these rows.
    EXPECT_EQ(BrowseFileCommandEnabled(kCmdBrowsePasteShortcut, state), c.linkable);
  }
  // The first line has to match as a whole: "copyx" is refused although it begins with "copy".
  EXPECT_FALSE(ReadGnomeCopiedFiles("copyx\nfile:///a"));
  // A lone "cut" without a line feed is a valid payload with an empty list, not an error.
  EXPECT_EQ(ReadGnomeCopiedFiles("cut")->files, QStringList());
  // The low byte comes first, so 04 03 02 01 reads as 0x01020304.
  EXPECT_EQ(ReadPreferredDropEffect(QByteArray("\x04\x03\x02\x01", 4)), 0x01020304u);
  // Five bytes are refused even though they are all zero; the length has to be exactly four.
  EXPECT_FALSE(ReadPreferredDropEffect(QByteArray(5, '\0')));
}

TEST_F(BrowseFileOps, PasteAfterCutMovesTheFilesAndEmptiesTheClipboard) {
  const QString a = Write(src_, QStringLiteral("a.png"), "AAAA"), b = Write(src_, QStringLiteral("b.png"), "BB");
  PutFilesOnClipboard({a, b}, true);
  const FileCommandState state{.selected = 0, .folder_shown = true, .clipboard = QGuiApplication::clipboard()->mimeData()};
  EXPECT_EQ(BrowseFileCommandEnabled(kCmdBrowsePasteShortcut, state), false);
  // This refused paste must leave the clipboard alone, because the real paste below still needs
  // the cut files from it.
  EXPECT_TRUE(PasteFiles(dst_, true, host_).made.isEmpty()) << "no links after a cut";

  const TransferOutcome moved = PasteFiles(dst_, false, host_);
  EXPECT_TRUE(moved.Succeeded());
  EXPECT_EQ(moved.made, (QStringList{In(dst_, QStringLiteral("a.png")), In(dst_, QStringLiteral("b.png"))}));
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_FALSE(QFile::exists(b));
  EXPECT_EQ(ReadAll(In(dst_, QStringLiteral("a.png"))), "AAAA");
  // After the move the old paths lead nowhere, so a second paste would only fail on them.
  EXPECT_FALSE(ReadClipboardFiles(QGuiApplication::clipboard()->mimeData())) << "the clipboard was emptied";
  EXPECT_TRUE(boxes_.texts.isEmpty());
  EXPECT_TRUE(questions_.isEmpty());
}

TEST_F(BrowseFileOps, PasteAfterCopyCopiesWithTheTimesAndKeepsTheClipboard) {
  // 3 MiB and three bytes make 3145731 bytes, so a copy in blocks ends with a short one, and "end"
  // shows whether that arrived.
  const QString a = Write(src_, QStringLiteral("a.png"), QByteArray(3 << 20, 'x') + "end");
  ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0640), 0);
  // The first entry is the access time, the second the modification time. They are set after the
  // contents are written, since writing would renew the modification time. Only the whole seconds,
  // 1200000000, are compared below.
  const struct timespec old[2] = {{1000000000, 0}, {1200000000, 500}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(a).constData(), old, 0), 0);
  PutFilesOnClipboard({a}, false);

  EXPECT_TRUE(PasteFiles(dst_, false, host_).Succeeded());
  const QString copy = In(dst_, QStringLiteral("a.png"));
  EXPECT_EQ(ReadAll(copy), ReadAll(a));
  struct stat s {};
  ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &s), 0);
  EXPECT_EQ(s.st_mtim.tv_sec, 1200000000);
  // The mask drops the file type and keeps the permission bits. 0640 was set by hand, so a copy
  // made with the usual default of 0644 would show.
  EXPECT_EQ(s.st_mode & 07777, 0640u);
  EXPECT_TRUE(ReadClipboardFiles(QGuiApplication::clipboard()->mimeData()));
}

TEST_F(BrowseFileOps, AnExistingNameAsksYesNoOrCancel) {
  const QString a = Write(src_, QStringLiteral("a.png"), "new a"), b = Write(src_, QStringLiteral("b.png"), "new b"),
                c = Write(src_, QStringLiteral("c.png"), "new c");
  // The scripted answer is for a.png; b.png gets a Yes if its question comes. So No keeps "old a"
  // but still brings "new b", and Cancel leaves both old.
  const struct {
    Answer answer;
    QByteArray a_after, b_after;
    bool cancelled;
  } cases[] = {
      {Answer::kYes, "new a", "new b", false},
      {Answer::kNo, "old a", "new b", false},
      {Answer::kCancel, "old a", "old b", true},
  };
  for (const auto& c_ : cases) {
    SCOPED_TRACE(int(c_.answer));
    // Puts the old contents back, since the round before may have replaced them. c.png is removed,
    // so it meets no existing name and asks nothing.
    Write(dst_, QStringLiteral("a.png"), "old a");
    Write(dst_, QStringLiteral("b.png"), "old b");
    QFile::remove(In(dst_, QStringLiteral("c.png")));
    questions_.clear();
    // Assigned afresh for each round, because a cancelled one leaves its second answer unused.
    answers_ = {c_.answer, Answer::kYes};
    const TransferOutcome out = TransferFiles({a, b, c}, dst_, TransferEffect::kCopy, host_);
    EXPECT_EQ(out.cancelled, c_.cancelled);
    EXPECT_EQ(ReadAll(In(dst_, QStringLiteral("a.png"))), c_.a_after);
    EXPECT_EQ(ReadAll(In(dst_, QStringLiteral("b.png"))), c_.b_after);
    // Cancel stops before the files after it; c.png has no question of its own.
    EXPECT_EQ(QFile::exists(In(dst_, QStringLiteral("c.png"))), !c_.cancelled);
    ASSERT_GE(questions_.size(), 1);
    EXPECT_EQ(questions_[0], xlate_qformat("ids_browseoverwrite", QStringLiteral("a.png")));
    // Yes and No each lead on to the question for b.png, which makes two; Cancel ends after the
    // first.
    EXPECT_EQ(questions_.size(), c_.cancelled ? 1 : 2);
    EXPECT_EQ(ReadAll(a), "new a") << "copies keep their sources";
  }
  EXPECT_TRUE(boxes_.texts.isEmpty());
}

TEST_F(BrowseFileOps, FailuresAreNamedInOneMessageAndTheRestIsDone) {
  const QString a = Write(src_, QStringLiteral("a.png"), "a");
  const QString missing = In(src_, QStringLiteral("gone.png"));
  const QString own = Write(dst_, QStringLiteral("own.png"), "own");
  // A folder given as a source is refused like a missing file; only files are transferred.
  QDir().mkpath(In(src_, QStringLiteral("folder")));
  // Of the four sources only a.png can be copied: one does not exist, one already lies in the
  // destination and one is a folder. The failure at the front must not keep a.png from being
  // copied.
  const TransferOutcome out =
      TransferFiles({missing, a, own, In(src_, QStringLiteral("folder"))}, dst_, TransferEffect::kCopy, host_);
  EXPECT_EQ(out.made, QStringList{In(dst_, QStringLiteral("a.png"))});
  ASSERT_EQ(out.failed.size(), 3);
  // Three failures, but a single box that names them all.
  ASSERT_EQ(boxes_.texts.size(), 1);
  EXPECT_EQ(boxes_.icons[0], MessageIcon::Warning);
  for (const QString& name : {missing, own, In(src_, QStringLiteral("folder"))})
    EXPECT_TRUE(boxes_.texts[0].contains(name)) << name.toStdString() << " in " << boxes_.texts[0].toStdString();
  // A file copied onto itself would be lost: it is refused without a question.
  EXPECT_TRUE(boxes_.texts[0].contains(xlate_qstring("ids_browsesamefile")));
  EXPECT_EQ(ReadAll(own), "own");
  EXPECT_TRUE(questions_.isEmpty());
}

// A rename that answers EXDEV stands for a destination on another file system.
TEST_F(BrowseFileOps, AMoveAcrossFileSystemsRemovesTheSourceOnlyAfterACompleteCopy) {
  std::vector<std::string> removed;
  // The replaced calls return the error number itself, with 0 for success, and do not go through
  // errno.
  host_.calls.rename = [](const std::string&, const std::string&) { return EXDEV; };
  // Still removes the file, but notes the path, so the test can tell what was removed through the
  // host.
  host_.calls.remove = [&](const std::string& path) {
    removed.push_back(path);
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
  };
  const QString a = Write(src_, QStringLiteral("a.png"), "picture a");
  TransferOutcome out = TransferFiles({a}, dst_, TransferEffect::kMove, host_);
  EXPECT_TRUE(out.Succeeded());
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_EQ(ReadAll(In(dst_, QStringLiteral("a.png"))), "picture a");
  // Only the source is removed through this call, and once; the new copy is not touched by it.
  EXPECT_EQ(removed, std::vector<std::string>{QFile::encodeName(a).toStdString()});

  // The copy fails (the destination folder is gone): nothing is removed.
  removed.clear();
  const QString b = Write(src_, QStringLiteral("b.png"), "picture b");
  // The rename still answers EXDEV, so the move turns to copying, which cannot create a file in a
  // folder that does not exist.
  out = TransferFiles({b}, In(root_.path(), QStringLiteral("no such folder")), TransferEffect::kMove, host_);
  EXPECT_TRUE(removed.empty());
  EXPECT_EQ(ReadAll(b), "picture b");
  ASSERT_EQ(out.failed.size(), 1);
  EXPECT_TRUE(out.failed[0].contains(b));

  // The source cannot be removed after the copy: reported, and it stays.
  host_.calls.remove = [](const std::string&) { return EACCES; };
  // The failed move before has left its message; without this the count of one below would not be
  // this run's.
  boxes_.texts.clear();
  out = TransferFiles({b}, dst_, TransferEffect::kMove, host_);
  EXPECT_EQ(ReadAll(b), "picture b");
  // The finished copy is kept although the move is reported as failed, so the picture now lies in
  // both folders.
  EXPECT_EQ(ReadAll(In(dst_, QStringLiteral("b.png"))), "picture b");
  ASSERT_EQ(boxes_.texts.size(), 1);
  EXPECT_TRUE(boxes_.texts[0].contains(b));
  EXPECT_TRUE(boxes_.texts[0].contains(xlate_qformat("ids_browsesourcestays", QString::fromLocal8Bit(strerror(EACCES)))));
}

TEST_F(BrowseFileOps, PasteShortcutMakesLinksNamedLikeTheSource) {
  const QString a = Write(src_, QStringLiteral("a.png"), "a"), b = Write(src_, QStringLiteral("b.png"), "b");
  PutFilesOnClipboard({a, b}, false);
  // A copy leaves the clipboard filled, so each paste in this test takes the same two files from
  // it.
  TransferOutcome out = PasteFiles(dst_, true, host_);
  EXPECT_TRUE(out.Succeeded());
  for (const QString& name : {QStringLiteral("a.png"), QStringLiteral("b.png")}) {
    EXPECT_TRUE(IsLink(In(dst_, name)));
    // The links hold the full path of their source, so they do not depend on the folder they lie
    // in.
    EXPECT_EQ(QFileInfo(In(dst_, name)).symLinkTarget(), In(src_, name));
  }
  EXPECT_TRUE(questions_.isEmpty());

  // Existing names: No skips, Yes replaces, Cancel stops.
  QFile::remove(In(dst_, QStringLiteral("a.png")));
  // The links have to go before the old files are written: Write follows a link and would
  // overwrite the picture in the source folder.
  QFile::remove(In(dst_, QStringLiteral("b.png")));
  Write(dst_, QStringLiteral("a.png"), "other a");
  Write(dst_, QStringLiteral("b.png"), "other b");
  answers_ = {Answer::kNo, Answer::kYes};
  out = PasteFiles(dst_, true, host_);
  EXPECT_EQ(questions_, (QStringList{xlate_qformat("ids_browseshutcut", QStringLiteral("a.png")),
                                     xlate_qformat("ids_browseshutcut", QStringLiteral("b.png"))}));
  EXPECT_FALSE(IsLink(In(dst_, QStringLiteral("a.png"))));
  EXPECT_EQ(ReadAll(In(dst_, QStringLiteral("a.png"))), "other a");
  EXPECT_TRUE(IsLink(In(dst_, QStringLiteral("b.png"))));
  // Reads through the new link, so the bytes are those of the source, not "other b".
  EXPECT_EQ(ReadAll(In(dst_, QStringLiteral("b.png"))), "b");

  // b.png is a link again after the Yes, so it is removed before a plain file takes its name.
  QFile::remove(In(dst_, QStringLiteral("b.png")));
  Write(dst_, QStringLiteral("b.png"), "other b");
  // a.png is still the plain file kept by the No above, so it asks first, and the Cancel there
  // ends the paste before b.png.
  answers_ = {Answer::kCancel};
  out = PasteFiles(dst_, true, host_);
  EXPECT_TRUE(out.cancelled);
  EXPECT_EQ(ReadAll(In(dst_, QStringLiteral("b.png"))), "other b");

  // Into the sources' own folder the name is the source itself: refused, kept.
  questions_.clear();
  // Each link would get the path of the very file it points at, and replacing that file would lose
  // the picture.
  out = PasteFiles(src_, true, host_);
  EXPECT_EQ(out.failed.size(), 2);
  EXPECT_TRUE(questions_.isEmpty());
  EXPECT_FALSE(IsLink(a));
  EXPECT_EQ(ReadAll(a), "a");
}

// A link item copied, moved or linked back into the folder of the file it points at
// would replace that file by a link to itself: refused, the picture stays.
TEST_F(BrowseFileOps, ALinkIsNeverPutInPlaceOfItsOwnTarget) {
  const QString picture = Write(dst_, QStringLiteral("a.png"), "picture");
  // The link has the same name as its target in the other folder, so a transfer to dst_ arrives
  // exactly at the target's own path.
  const QString link = In(src_, QStringLiteral("a.png"));
  ASSERT_TRUE(QFile::link(picture, link));
  // A Yes lies ready for each effect. If a question were asked, the replacement would go ahead and
  // the checks on the picture would fail.
  answers_ = {Answer::kYes, Answer::kYes, Answer::kYes};
  for (const TransferEffect effect : {TransferEffect::kCopy, TransferEffect::kMove, TransferEffect::kLink}) {
    SCOPED_TRACE(int(effect));
    const TransferOutcome out = TransferFiles({link}, dst_, effect, host_);
    EXPECT_EQ(out.failed.size(), 1);
    EXPECT_TRUE(out.failed[0].contains(xlate_qstring("ids_browsesamefile")));
    EXPECT_FALSE(IsLink(picture));
    EXPECT_EQ(ReadAll(picture), "picture");
    // Holds for the move as well: a refused move leaves its source where it was.
    EXPECT_TRUE(IsLink(link));
  }
  EXPECT_TRUE(questions_.isEmpty());
}

TEST(BrowseDrops, EffectOfADragOverTheView) {
  QMimeData files;
  files.setData(QLatin1String(kUriListMime), "file:///data/a.png\r\n");
  QMimeData remote;
  remote.setData(QLatin1String(kUriListMime), "https://example.org/a.png\r\n");
  const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier,
                              shift = Qt::ShiftModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  // Alt, or Ctrl with Shift, makes links wherever the drag began. Files from another place are
  // otherwise moved, or copied with Ctrl. Files from this view already lie in the shown folder, so
  // moving or copying them there does nothing.
  const struct {
    bool from_this_view;
    Qt::KeyboardModifiers keys;
    Qt::DropAction action;
  } cases[] = {
      {true, none, Qt::IgnoreAction},   {true, ctrl, Qt::IgnoreAction}, {true, shift, Qt::IgnoreAction},
      {true, alt, Qt::LinkAction},      {true, ctrlShift, Qt::LinkAction},
      {false, none, Qt::MoveAction},    {false, shift, Qt::MoveAction}, {false, ctrl, Qt::CopyAction},
      {false, alt, Qt::LinkAction},     {false, ctrlShift, Qt::LinkAction},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BrowseDropAction(&files, true, c.from_this_view, c.keys), c.action)
        << "own " << c.from_this_view << " keys " << int(c.keys);
    EXPECT_EQ(BrowseDropAction(&files, false, c.from_this_view, c.keys), Qt::IgnoreAction) << "no folder shown";
    // A web address gives no local file, so it is refused with the same keys that accept a.png.
    EXPECT_EQ(BrowseDropAction(&remote, true, c.from_this_view, c.keys), Qt::IgnoreAction) << "no local file";
  }
  EXPECT_EQ(BrowseDropAction(nullptr, true, false, none), Qt::IgnoreAction);
}

TEST_F(BrowseFileOps, ADropPostsItsFilesAndTheHandlerTransfersThem) {
  const QString a = Write(src_, QStringLiteral("a.png"), "a");
  QMimeData data;
  data.setData(QLatin1String(kUriListMime), QUrl::fromLocalFile(a).toEncoded() + "\r\n");
  // No event is made when the drop has no action or, as in the next case, its data names no local
  // file.
  EXPECT_EQ(MakeBrowseDrop(&data, dst_, Qt::IgnoreAction), nullptr);
  QMimeData other;
  other.setData(QLatin1String(kUriListMime), "not a url at all \x01\r\n");
  EXPECT_EQ(MakeBrowseDrop(&other, dst_, Qt::CopyAction), nullptr);

  // The move comes last because it takes the source away, and the two rows before it need a.png in
  // place.
  const struct {
    Qt::DropAction action;
    bool link, source_stays;
  } cases[] = {{Qt::LinkAction, true, true}, {Qt::CopyAction, false, true}, {Qt::MoveAction, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.action));
    // Clears the way for the next row, so that no question about an existing name comes up. If
    // a.png is the link from the first row, only the link goes and its target stays.
    QFile::remove(In(dst_, QStringLiteral("a.png")));
    // The event carries the files, folder and action out of the drop. Here it goes straight to the
    // handler instead of through the event queue.
    std::unique_ptr<BrowseDropEvent> drop = MakeBrowseDrop(&data, dst_, c.action);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(int(drop->type()), kBrowseDropMessage);
    EXPECT_EQ(drop->files, QStringList{a});
    EXPECT_TRUE(HandleBrowseDrop(*drop, host_).Succeeded());
    EXPECT_EQ(IsLink(In(dst_, QStringLiteral("a.png"))), c.link);
    EXPECT_EQ(QFile::exists(a), c.source_stays);
  }
}

// The trash of a temporary home: Qt finds the home's trash below the data location.
class BrowseDelete : public BrowseFileOps {
 protected:
  // The base makes root_, so it runs first. The old values are saved before the variables change,
  // and the trash path is asked for only after that, so it follows the new ones.
  void SetUp() override {
    BrowseFileOps::SetUp();
    home_ = root_.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home_));
    savedHome_ = qgetenv("HOME");
    savedData_ = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(home_));
    // XDG_DATA_HOME goes before HOME when the data folder is looked up. A value left from the
    // session would lead to the user's own trash even with a new HOME.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_ + QStringLiteral("/.local/share")));
    trash_ = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    // Stops before anything is deleted if the trash does not lie below the temporary home.
    ASSERT_TRUE(trash_.startsWith(home_)) << trash_.toStdString();
    // A desktop session has its data folder; Qt makes only the trash below it.
    ASSERT_TRUE(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
  }
  void TearDown() override {
    qputenv("HOME", savedHome_);
    // A null value means that the variable was not set at all. It is removed again then, because
    // an empty variable is not the same as none.
    if (savedData_.isNull())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", savedData_);
  }
  QString home_, trash_;
  QByteArray savedHome_, savedData_;
};

TEST_F(BrowseDelete, DeleteMovesToTheTrashAndShiftDeleteRemovesAfterAYes) {
  const QString a = Write(src_, QStringLiteral("a.png"), "a"), b = Write(src_, QStringLiteral("b.png"), "b");
  DeleteOutcome out = DeleteFiles({a, b}, false, host_);
  EXPECT_EQ(out.gone, (QStringList{a, b}));
  EXPECT_TRUE(out.failed.isEmpty());
  EXPECT_FALSE(QFile::exists(a));
  // The trash keeps the file itself below "files" and a note of where it came from below "info",
  // under the same name with ".trashinfo" added.
  EXPECT_EQ(ReadAll(trash_ + QStringLiteral("/files/a.png")), "a");
  EXPECT_TRUE(QFile::exists(trash_ + QStringLiteral("/info/b.png.trashinfo")));
  EXPECT_TRUE(boxes_.texts.isEmpty()) << "no question for the trash";

  const QString c = Write(src_, QStringLiteral("c.png"), "c"), d = Write(src_, QStringLiteral("d.png"), "d");
  // The recording sink now answers No. The command stops as a whole, and c.png is still there.
  boxes_.answerYes = false;
  out = DeleteFiles({c, d}, true, host_);
  EXPECT_TRUE(out.aborted);
  EXPECT_TRUE(QFile::exists(c));
  ASSERT_EQ(boxes_.texts.size(), 1);
  // Two files are asked about by their number, a single one further down by its name.
  EXPECT_EQ(boxes_.texts[0], xlate_qformat("ids_browsedeletemany", 2));
  EXPECT_EQ(boxes_.icons[0], MessageIcon::Question);

  boxes_.answerYes = true;
  boxes_.texts.clear();
  out = DeleteFiles({c}, true, host_);
  EXPECT_EQ(boxes_.texts, QStringList{xlate_qformat("ids_browsedeleteone", QStringLiteral("c.png"))});
  EXPECT_EQ(out.gone, QStringList{c});
  EXPECT_FALSE(QFile::exists(c));
  // Deleting for good must not leave the file in the trash either.
  EXPECT_FALSE(QFile::exists(trash_ + QStringLiteral("/files/c.png")));

  // A file that is already gone is named in one message and leaves the list too; the
  // others are deleted.
  boxes_.texts.clear();
  out = DeleteFiles({In(src_, QStringLiteral("gone.png")), d}, false, host_);
  // `gone` lists what is to leave the view, so the missing file is in it although it also counts
  // as failed.
  EXPECT_EQ(out.gone, (QStringList{In(src_, QStringLiteral("gone.png")), d}));
  EXPECT_FALSE(QFile::exists(d));
  ASSERT_EQ(out.failed.size(), 1);
  ASSERT_EQ(boxes_.texts.size(), 1);
  EXPECT_TRUE(boxes_.texts[0].contains(QStringLiteral("gone.png")));
}

// A link item is deleted as the link: its picture stays.
TEST_F(BrowseDelete, DeletingALinkKeepsItsTarget) {
  const QString a = Write(src_, QStringLiteral("a.png"), "a");
  const QString link = In(dst_, QStringLiteral("a.png"));
  ASSERT_TRUE(QFile::link(a, link));
  EXPECT_EQ(DeleteFiles({link}, false, host_).gone, QStringList{link});
  // Asks for the link itself; QFile::exists would follow it and answer for the target.
  EXPECT_FALSE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadAll(a), "a");
  // What lies in the trash is the link, not a copy of the picture it pointed at.
  EXPECT_TRUE(QFileInfo(trash_ + QStringLiteral("/files/a.png")).isSymLink());
  EXPECT_TRUE(boxes_.texts.isEmpty());
}

// "explore": the folder goes to the desktop's handler of file URLs.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  // Qt calls this by its name, given as text to setUrlHandler, so it has to stay a slot called
  // Open.
  void Open(const QUrl& url) { opened << url; }
};

TEST(BrowseExplore, TheFolderOpensInTheFileManager) {
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");
  EXPECT_TRUE(ExploreFolder(QStringLiteral("/data/a folder")));
  // The handler holds for the whole process and points at the local recorder, so it has to be
  // taken back before the test ends.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/data/a folder"))});
}

}  // namespace
}  // namespace kestrix

#include "browse_file_ops_test.moc"
