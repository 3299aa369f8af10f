// Handing a picture on: the external program started with the saved file as one
// argument, the rename check, the database export through the instance's own
// temporary folder, Deep Copy, the report templates and the viewer candidates.
#include "view/hand_on.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "auto_save_path.h"
#include "foundation/test_message_sink.h"
#include "imaging/dib_fixtures.h"
#include "imaging/dib_mime.h"
#include "rastio/rastio.h"
#include "view/scope_view.h"
#include "view/view_save.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Views made by the tests keep a pointer to `services`, so a callback set or replaced after a view
// was built takes effect at its next command. The save callbacks write real files below a
// temporary folder and log each path and measurement size.
class HandOn : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    namer = std::make_unique<AutoSaveNamer>(
        AutoSaveSettings{.edition = Edition::kStandard, .base_folder = Folder("auto"), .prefix = "", .picture_ext = "png", .name_style = 6});
    // The road is built anew at each request and its callbacks use the fixture's members, so no
    // view may save after the fixture is gone.
    services.saving.road = [this](CScopeView*) { return Road(); };
    services.handOn.instanceFolder = [this] { return dir.filePath(QStringLiteral("instance")); };
    QDir().mkpath(dir.filePath(QStringLiteral("instance")));
  }
  ViewSaveRoad Road() {
    ViewSaveRoad road;
    SaveDibRoad& writer = road.quick.road;
    writer.extensions = {false, "tif", "png"};
    // Logs the path and the size of the measurement block, then really writes the file, so that
    // tests can check both the log and the bytes. A missing info counts as a block of size 0.
    writer.saveImage = [this](const std::string& path, const Dib& picture, ImageInfo* info) {
      written.push_back(path);
      blocks.push_back(info ? info->measurementSize : 0);
      return Rastio_Save(path.c_str(), &picture.header(), info);
    };
    writer.text = [](const char* key) { return std::string(key); };
    // The quick saves go to a folder whose name has a blank and a semicolon.
    road.quick.folderSetting = Folder("quick a;b");
    // Turns the namer's ok flag into an optional: a path that could not be built becomes an empty
    // result instead of an unusable string.
    road.quick.buildPath = [this](const AutoSaveRequest& r) -> std::optional<std::string> {
      const AutoSavePath p = namer->BuildAutoSavePath(r);
      return p.ok ? std::optional<std::string>(p.path) : std::nullopt;
    };
    return road;
  }
  std::string Folder(const char* name) { return dir.filePath(QString::fromUtf8(name)).toStdString(); }
  // A view with a picture but no file, as after a capture: the path passed is empty and the
  // picture counts as modified. Tests of saving, renaming and database keys start from this state.
  std::unique_ptr<CScopeView> Captured() {
    auto v = std::make_unique<CScopeView>(nullptr, kImageKind, &services);
    v->AttachImage(fixtures::Rgb24Filled(8, 6, 10, 20, 30), {}, 1, 1, QString(), true, 0);
    return v;
  }

  QTemporaryDir dir;
  ViewServices services{.imageInterp = 0};
  std::unique_ptr<AutoSaveNamer> namer;
  std::vector<std::string> written;
  std::vector<uint32_t> blocks;
};

TEST_F(HandOn, TheExternalProgramGetsTheQuickSavedFileAsOneArgument) {
  const auto view = Captured();
  EXPECT_EQ(HandOnCommandEnabled(*view, kCmdExternalApp), false) << "no external program";
  const QString record = dir.filePath(QStringLiteral("arguments.txt"));
  // The recording program inherits the environment and learns from this variable where to write,
  // so it must be set before the program is started.
  qputenv("KX_RECORD_ARGUMENTS", record.toLocal8Bit());
  services.handOn.externalProgram = [] { return QString::fromUtf8(KX_RECORD_ARGUMENTS_PROGRAM); };
  services.handOn.startProgram = StartProgramDetached;
  ASSERT_EQ(HandOnCommandEnabled(*view, kCmdExternalApp), true);
  ASSERT_FALSE(view->HasFile());
  ASSERT_TRUE(RunHandOnCommand(*view, kCmdExternalApp));
  ASSERT_TRUE(view->HasFile()) << "saved first";
  EXPECT_TRUE(view->Path().contains(QStringLiteral("quick a;b"))) << view->Path().toStdString();
  // The started program writes its arguments on its own time.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 30000));
  QFile file(record);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The path contains a blank and a semicolon. Split at either one, it would not come back as this
  // single line.
  EXPECT_EQ(QString::fromLocal8Bit(file.readAll()), view->Path() + QLatin1Char('\n'));
  // Programs started later in this process would otherwise inherit the variable.
  qunsetenv("KX_RECORD_ARGUMENTS");

  // SER views have no external program; live views follow their capture test.
  CScopeView ser(nullptr, kSerKind, &services);
  // A SER view is neither a picture kind nor a live kind, so it is refused although an external
  // program is now set.
  EXPECT_EQ(HandOnCommandEnabled(ser, kCmdExternalApp), false);
  CScopeView live(nullptr, kVideoKind, &services);
  EXPECT_EQ(HandOnCommandEnabled(live, kCmdExternalApp), false);
  // The second value is the one that the command's state looks at; without the callback the live
  // view was refused just above.
  services.saving.liveCapture = [](const CScopeView*) { return std::pair(true, true); };
  EXPECT_EQ(HandOnCommandEnabled(live, kCmdExternalApp), true);
}

TEST_F(HandOn, ALiveViewAsksForAStillOrHandsOnItsQuickSave) {
  std::vector<std::pair<QString, QStringList>> started;
  services.handOn.externalProgram = [] { return QStringLiteral("/opt/viewer"); };
  services.handOn.startProgram = [&](const QString& p, const QStringList& a) {
    started.emplace_back(p, a);
    return true;
  };
  bool still = true;
  // Captures `still` by reference, so the same callback first announces a still and later
  // declines.
  services.handOn.snapStillForExternal = [&](CScopeView*) { return still; };
  services.saving.liveCapture = [](const CScopeView*) { return std::pair(true, true); };
  // No file is written here. The path is only passed along as text, which is enough to check what
  // the program would receive.
  services.saving.liveQuickSave = [](CScopeView*, std::string* path) {
    *path = "/shots/frame 1;2.png";
    return true;
  };
  QStringList notices;
  services.handOn.quickSaveNotice = [&](CScopeView*, const QString& path) { notices << path; };
  CScopeView live(nullptr, kVideoKind, &services);
  RunHandOnCommand(live, kCmdExternalApp);
  // The callback returned true, so the command ended before the quick save and left the start of
  // the program to the still.
  EXPECT_TRUE(started.empty()) << "the still hands itself on when it arrives";
  still = false;
  RunHandOnCommand(live, kCmdExternalApp);
  // Two runs, one start: only the second one went on to the quick save.
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].first, QStringLiteral("/opt/viewer"));
  EXPECT_EQ(started[0].second, QStringList{QStringLiteral("/shots/frame 1;2.png")});
  EXPECT_EQ(notices, QStringList{QStringLiteral("/shots/frame 1;2.png")});
}

TEST_F(HandOn, RenameRefusesForbiddenCharactersAndOnlyUnsavedPicturesRename) {
  // Each of the nine forbidden characters is tried alone between two letters, so a gap in the list
  // shows up as the character itself.
  for (const char* bad : {"a<b", "a>b", "a:b", "a\"b", "a/b", "a\\b", "a|b", "a?b", "a*b"})
    EXPECT_FALSE(IsValidFileName(QString::fromLatin1(bad))) << bad;
  EXPECT_TRUE(IsValidFileName(QStringLiteral("slide 3; left.png")));

  // Has to exist before the dialog refuses a name, so that the message is recorded instead of
  // waiting for a click.
  RecordingMessageSink boxes;
  CFileNameDlg dialog(QStringLiteral("12"));
  dialog.OnInitDialog();
  dialog.Edit()->setText(QStringLiteral("cells:2"));
  dialog.accept();
  // A dialog's result is 0 until it is closed with another one, so a refused name leaves it there.
  EXPECT_EQ(dialog.result(), 0) << "the dialog stays open";
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_EQ(boxes.texts[0], xlate_qstring("ids_filenr"));
  dialog.Edit()->setText(QString(300, QLatin1Char('n')));
  dialog.accept();
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  // 300 characters were entered and 259 are kept, one less than the field size of 260.
  EXPECT_EQ(dialog.name.size(), kFileNameLength - 1);

  const auto view = Captured();
  const QString before = view->Name();
  // The first answer is the view's current path, which Rename treats as no change; the second run
  // gives a new name.
  std::optional<QString> answer = view->Path();
  RenameAsker() = [&](CScopeView*, const QString&) { return answer; };
  ASSERT_EQ(HandOnCommandEnabled(*view, kCmdRename), true);
  RunHandOnCommand(*view, kCmdRename);
  EXPECT_FALSE(view->UserNamed()) << "the unchanged name changes nothing";
  EXPECT_EQ(view->Name(), before);
  answer = QStringLiteral("cells left");
  RunHandOnCommand(*view, kCmdRename);
  EXPECT_TRUE(view->UserNamed());
  EXPECT_EQ(view->Name(), QStringLiteral("cells left"));
  // The asker is static and refers to this test's local `answer`, so it must not stay in place
  // after the test returns.
  RenameAsker() = nullptr;

  // A picture from a file: no rename, and a database key does not replace its own.
  const std::string path = Folder("opened.png");
  Dib picture = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  ImageInfo info{};
  ASSERT_NE(Rastio_Save(path.c_str(), &picture.header(), &info), 0);
  CScopeView opened(nullptr, kImageKind, &services);
  ASSERT_EQ(opened.OnOpenPath(QString::fromStdString(path)), 1);
  EXPECT_EQ(HandOnCommandEnabled(opened, kCmdRename), false);
  opened.SetDbRecordKeyValue(QStringLiteral("17"));
  // The direct setter stored 17 even on a view with a file, while SetDbRecordKey returns early for
  // such a view, so 99 never arrives.
  SetDbRecordKey(opened, QStringLiteral("99"));
  EXPECT_EQ(opened.DbRecordKey(), QStringLiteral("17"));
  // An unsaved picture takes the key, and is no longer modified.
  ASSERT_NE(view->Flags() & CScopeView::kPictureModified, 0u);
  SetDbRecordKey(*view, QStringLiteral("99"));
  EXPECT_EQ(view->DbRecordKey(), QStringLiteral("99"));
  EXPECT_EQ(view->Flags() & CScopeView::kPictureModified, 0u);
}

TEST_F(HandOn, TheDatabaseGetsAFileWrittenInAFolderOfItsOwn) {
  const auto view = Captured();
  EXPECT_EQ(HandOnCommandEnabled(*view, kCmdDbInsert), false) << "no database";
  bool connected = true;
  std::vector<DbInsertItem> inserted;
  services.handOn.databaseConnected = [&] { return connected; };
  // Runs after ExportForDatabase has returned, which is why the written file can already be
  // checked for its removal.
  services.handOn.insertImages = [&](std::vector<DbInsertItem>& items) {
    // The file is already gone, with its folder; the bytes travel.
    EXPECT_EQ(written.size(), 1u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(written.back())));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(QString::fromStdString(written.back())).path()));
    // Written through the reference, as a database would do; InsertIntoDatabase then copies this
    // key to the view.
    items[0].recordKey = QStringLiteral("42");
    // The vector belongs to InsertIntoDatabase and ends with it, so the test keeps a copy.
    inserted = items;
    return true;
  };
  ASSERT_EQ(HandOnCommandEnabled(*view, kCmdDbInsert), true);
  RunHandOnCommand(*view, kCmdDbInsert);
  ASSERT_EQ(inserted.size(), 1u);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(QString::fromStdString(written[0]).startsWith(dir.filePath(QStringLiteral("instance")) + QLatin1Char('/')))
      << written[0];
  EXPECT_EQ(blocks[0], 0u) << "no measurements and no calibration: no block";
  // A PNG file starts with the byte 0x89 and the letters PNG. The hex escape ends before the P,
  // which is no hex digit, so the literal is four bytes long.
  const QByteArray png("\x89PNG", 4);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(inserted[0].bytes.data()), 4), png);
  EXPECT_TRUE(inserted[0].fileName.isEmpty()) << "a picture without a file has no name";
  EXPECT_EQ(view->DbRecordKey(), QStringLiteral("42"));
  EXPECT_EQ(view->Flags() & CScopeView::kPictureModified, 0u);
  EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("instance"))).isEmpty()) << "nothing left behind";

  connected = false;
  EXPECT_EQ(HandOnCommandEnabled(*view, kCmdDbInsert), false);
  // With an empty instance folder, MakeTempFolderPath gives no path and the export stops before it
  // writes anything.
  services.handOn.instanceFolder = [] { return QString(); };
  DbInsertItem item;
  EXPECT_FALSE(ExportForDatabase(*view, item)) << "no folder of its own, no file";
  EXPECT_FALSE(MakeTempFolderPath(services).has_value());
}

TEST_F(HandOn, SaveWritesADatabasePictureBackUnderItsKey) {
  const auto view = Captured();
  bool connected = true, stored = true;
  std::vector<DbInsertItem> updates;
  services.handOn.databaseConnected = [&] { return connected; };
  // The callback logs the item before it returns `stored`, so a refused update is counted as well.
  services.handOn.updateImage = [&](const DbInsertItem& item) {
    updates.push_back(item);
    return stored;
  };
  SetDbRecordKey(*view, QStringLiteral("k1"));
  // SetDbRecordKey has just cleared the flag. Without setting it again, the check after the save
  // would hold even if the save cleared nothing.
  view->SetFlag(CScopeView::kPictureModified, true);
  EXPECT_EQ(SaveCommandEnabled(*view, kCmdSave), true);
  EXPECT_TRUE(view->Save());
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].recordKey, QStringLiteral("k1"));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(updates[0].bytes.data()), 4), QByteArray("\x89PNG", 4));
  EXPECT_EQ(view->Flags() & CScopeView::kPictureModified, 0u);
  EXPECT_TRUE(written.empty() || !QFile::exists(QString::fromStdString(written.back()))) << "no file left behind";

  // A failed write-back keeps the picture modified.
  stored = false;
  view->SetFlag(CScopeView::kPictureModified, true);
  EXPECT_FALSE(view->Save());
  // The second update did reach the callback and was refused there, so the flag below stays set
  // because of the refusal and not because nothing was tried.
  EXPECT_EQ(updates.size(), 2u);
  EXPECT_NE(view->Flags() & CScopeView::kPictureModified, 0u);
  // Disconnected, Save does not reach the database.
  connected = false;
  EXPECT_FALSE(SavesToDatabase(*view)) << "a picture without a file then saves with Save As";
}

TEST_F(HandOn, DeepCopyReportsAndCandidates) {
  const auto view = Captured();
  ASSERT_EQ(HandOnCommandEnabled(*view, kCmdDeepCopy), true);
  // Cleared first, so that a picture left on the clipboard from before cannot pass for the copied
  // one.
  QApplication::clipboard()->clear();
  RunHandOnCommand(*view, kCmdDeepCopy);
  const Dib pasted = DibFromClipboardBlock(ClipboardPackedDib(QApplication::clipboard()->mimeData()));
  ASSERT_FALSE(pasted.empty());
  EXPECT_EQ(pasted.width(), 8u);
  // The fixture was filled with 10, 20, 30, and index 2 is the third byte of the pixel.
  EXPECT_EQ(fixtures::Byte(pasted, 2, 2, 2), 30);
  CScopeView live(nullptr, kVideoKind, &services);
  EXPECT_EQ(HandOnCommandEnabled(live, kCmdDeepCopy), false) << "no engine to grab from";

  // The templates: the .docx files, then the .xlsx files.
  services.handOn.appDataFiles = [](const QString& pattern) {
    // "b.docx" comes before "a.docx" on purpose: ReportTemplates keeps the order it is given and
    // does not sort.
    return pattern == QLatin1String("*.docx") ? QStringList{QStringLiteral("b.docx"), QStringLiteral("a.docx")}
                                              : QStringList{QStringLiteral("c.xlsx")};
  };
  EXPECT_EQ(ReportTemplates(services),
            (QStringList{QStringLiteral("b.docx"), QStringLiteral("a.docx"), QStringLiteral("c.xlsx")}));
  EXPECT_EQ(HandOnCommandEnabled(*view, kCmdCurrentReport), false) << "no report engine";
  QStringList reported;
  services.handOn.generateReport = [&](CScopeView*, std::vector<Dib>& pictures, const QString& name) {
    EXPECT_EQ(pictures.size(), 1u);
    reported << name;
  };
  // Offset 2 is the third entry, c.xlsx, which shows that the numbering runs on from the .docx
  // files into the .xlsx files.
  RunHandOnCommand(*view, kCmdFirstReport + 2);
  RunHandOnCommand(*view, kCmdFirstReport + 3);  // past the list: nothing
  RunHandOnCommand(*view, kCmdCurrentReport);
  // Two reports from three commands: Current Report passes an empty template name, and the command
  // past the list added nothing.
  EXPECT_EQ(reported, (QStringList{QStringLiteral("c.xlsx"), QString()}));

  StackCandidate stack;
  CompareCandidate compare;
  EXPECT_TRUE(GetStackCandidate(*view, stack));
  // The same address, not equal pixels: the candidate refers to the view's picture.
  EXPECT_EQ(stack.picture, &view->Picture());
  CScopeView grey(nullptr, kImageKind, &services);
  grey.AttachImage(fixtures::Grey8Filled(4, 4, 1), {}, 1, 1, QString(), false, 0);
  EXPECT_FALSE(GetStackCandidate(grey, stack)) << "24-bit pictures only";
  // The same grey picture that stacking refuses is accepted for comparison, which has no rule on
  // bit depth.
  EXPECT_TRUE(GetCompareCandidate(grey, compare));
  EXPECT_TRUE(GetCompareCandidate(live, compare));
  EXPECT_TRUE(compare.live);
  EXPECT_EQ(compare.picture, nullptr);
  // A view of a picture kind needs a picture to be compared, whereas the live view above was
  // accepted without one.
  CScopeView empty(nullptr, kImageKind, &services);
  EXPECT_FALSE(GetCompareCandidate(empty, compare));
}

}  // namespace
}  // namespace kestrix
