// Manual counting's exports: the clipboard text, the workbook read back with openpyxl,
// the launcher, and the picture with the marks burnt in opened in a new window.
#include "manual_count_exports.h"

#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QGuiApplication>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

#include "imaging/dib_fixtures.h"
#include "manual_count_marks.h"
#include "office/xlsx_oracle.h"
#include "office/xlsx_workbook.h"
#include "profile_store.h"
#include "test_message_sink.h"
#include "view/export_options_dialog.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Classes named by `names` holding `counts` marks each.
ManualCountList Classes(std::vector<QString> names, std::vector<size_t> counts) {
  // `counts` needs an entry for every name, since the loop runs over `names` and indexes both.
  // Where the marks lie does not matter to a count, so those of class i share the point (i, i):
  // names {a, b} with counts {1, 3} give one mark at (0, 0) and three at (1, 1).
  ManualCountList list;
  for (size_t i = 0; i < names.size(); ++i) {
    ManualCountClass c;
    c.name = names[i];
    c.marks.assign(counts[i], ViewPoint{int(i), int(i)});
    list.push_back(std::move(c));
  }
  return list;
}

TEST(ManualCountClipboard, TheTextFollowsTheCountsAndTheTotal) {
  const QString head = xlate_qstring("ids_type") + '\t' + xlate_qstring("ids_count") + '\t' +
                       xlate_qstring("ids_perct") + QStringLiteral("\r\n");
  const QString total = xlate_qstring("ids_total");
  // The cases pin the text's edges: without marks a share is left empty but its tab stays, a total
  // comes only with two or more classes and at least one mark, and that last line has no line
  // break after it. Shares are rounded to two places: counts 1 and 2 make 33.33% and 66.67%.
  struct Case {
    const char* what;
    ManualCountList classes;
    QString text;
  } const cases[] = {
      {"one class without marks", Classes({QStringLiteral("a")}, {0}), head + QStringLiteral("a\t0\t\r\n")},
      {"two classes without marks", Classes({QStringLiteral("a"), QStringLiteral("b")}, {0, 0}),
       head + QStringLiteral("a\t0\t\r\nb\t0\t\r\n")},
      {"two classes with 1 and 3", Classes({QStringLiteral("a"), QStringLiteral("b")}, {1, 3}),
       head + QStringLiteral("a\t1\t25.00%\r\nb\t3\t75.00%\r\n") + total + QStringLiteral("\t4\t100%")},
      {"one class with marks: no total", Classes({QStringLiteral("a")}, {2}), head + QStringLiteral("a\t2\t100.00%\r\n")},
      {"an empty name", Classes({QString(), QStringLiteral("b")}, {1, 2}),
       head + xlate_qstring("ids_noname") + QStringLiteral("\t1\t33.33%\r\nb\t2\t66.67%\r\n") + total +
           QStringLiteral("\t3\t100%")},
  };
  for (const Case& c : cases) EXPECT_EQ(ManualCountClipboardText(c.classes), c.text) << c.what;

  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  CopyManualCountToClipboard({}, nullptr);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before")) << "no classes, nothing copied";
  CopyManualCountToClipboard(cases[2].classes, nullptr);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), cases[2].text);
}

// The blue byte of picture pixel (x, y) counted from the top.
uint8_t BlueAt(const Dib& d, int x, int y) {
  // A positive biHeight means the rows are stored bottom-up, so the row is mirrored: y = 1 in a
  // picture of 512 rows is stored row 512 - 1 - 1 = 510. A negative height stores them from the
  // top and y is used as it is.
  return fixtures::Byte(d, x, d.header().biHeight > 0 ? int(d.height()) - 1 - y : y, 0);
}

// Records the launcher's URLs for file URLs while it lives.
class FileLauncher : public QObject {
  Q_OBJECT
 public:
  // Qt calls the handler by its method name, which is why Open has to be a slot of a Q_OBJECT
  // class; renaming it means changing this string too. The handler is process-wide, so two
  // launchers must not overlap.
  FileLauncher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  // Taking the handler away again matters to later tests: ALauncherThatRefusesSaysSo counts on
  // file URLs having none.
  ~FileLauncher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  std::vector<QUrl> urls;
 public slots:
  void Open(const QUrl& url) { urls.push_back(url); }
};

struct ExportFixture : ::testing::Test {
  QTemporaryDir temp;
  ViewServices services;
  MemoryProfileStore profile;
  RecordingMessageSink messages;
  // Declared after `services`, `profile` and `messages`, hence destroyed before them: the frame
  // deletes the view, which was given the address of `services`.
  std::unique_ptr<QWidget> frame = std::make_unique<QWidget>();
  CScopeView* view = nullptr;
  struct Opened {
    Dib picture;
    CaptureInfo info;
    bool captured;
  };
  std::vector<Opened> opened;
  std::vector<std::pair<int, int>> drawn;  // size percentage and font weight of each drawing
  // Starts as true, so the false expected later can come only from a drawing that ran while the
  // view's updates were off.
  bool updatesDuringDraw = true;

  ExportFixture() {
    services.profile = &profile;
    // The hooks are looked up when an export runs, so a test can replace one after the view has
    // been made, as the tests for the missing folder and for the mark size do.
    services.handOn.instanceFolder = [this] { return temp.path(); };
    services.layerMenu.openPicture = [this](Dib picture, const CaptureInfo& info, bool captured, double) {
      opened.push_back({std::move(picture), info, captured});
      return true;
    };
    // The marks' drawing is the counting dialog's; here a white dot at (2, 1).
    services.layerMenu.drawCountMarks = [this](CScopeView* v, QPainter& painter, int size, int weight) {
      drawn.emplace_back(size, weight);
      updatesDuringDraw = v->Interaction();
      painter.fillRect(2, 1, 1, 1, Qt::white);
    };
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    view = new CScopeView(frame.get(), kImageKind, &services);
    // Black throughout, so a non-zero blue byte in the result was put there by the mark drawing;
    // the 512 rows set the base size of 50 % that the image test reckons with.
    view->SetPicture(fixtures::Rgb24Filled(8, 512, 0, 0, 0));
    view->Info().gain = 123;
  }
  // The runner is shared by all size dialogs and may hold a reference to a local of the test just
  // ended, such as `asked`, so it is emptied here.
  ~ExportFixture() override { ExportSizeDialog::Runner() = nullptr; }
};

TEST_F(ExportFixture, TheWorkbookHoldsTheCountsAsNumbersAndGoesToTheLauncher) {
  FileLauncher launcher;
  const ManualCountList classes = Classes({QStringLiteral("a"), QString(), QStringLiteral("c")}, {1, 0, 3});
  EXPECT_FALSE(ExportManualCountToSpreadsheet(*view, {}, nullptr));
  EXPECT_TRUE(launcher.urls.empty()) << "no classes, no workbook";
  ASSERT_TRUE(ExportManualCountToSpreadsheet(*view, classes, nullptr));
  ASSERT_EQ(launcher.urls.size(), 1u);
  const QString path = launcher.urls[0].toLocalFile();
  EXPECT_TRUE(path.startsWith(temp.path() + '/')) << path.toStdString();
  EXPECT_TRUE(messages.texts.isEmpty());
  const office::testing::OracleWorkbook read = office::testing::ReadWithOpenpyxl(path);
  ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
  // Each cell as type:value; the counts and shares are numbers (openpyxl's "n").
  std::map<QString, QString> cells;
  for (const auto& [name, cell] : read.cells)
    cells[name.section('!', 1)] = cell.type + ':' + cell.value.toVariant().toString();
  const auto text = [](const QString& t) { return QStringLiteral("s:") + t; };
  // Shares are stored as percentages and not as fractions: 1 of 4 marks is 25, 3 of 4 is 75. The
  // class without a name or marks still has its row, with 0 for both numbers, because other
  // classes have marks.
  const std::map<QString, QString> want = {
      {"A1", text(xlate_qstring("ids_type"))}, {"B1", text(xlate_qstring("ids_count"))},
      {"C1", text(xlate_qstring("ids_perct"))},
      {"A2", "s:a"},                           {"B2", "n:1"},  {"C2", "n:25"},
      {"A3", text(xlate_qstring("ids_noname"))}, {"B3", "n:0"}, {"C3", "n:0"},
      {"A4", "s:c"},                           {"B4", "n:3"},  {"C4", "n:75"},
      {"A5", text(xlate_qstring("ids_total"))}, {"B5", "n:4"}, {"C5", "n:100"},
  };
  EXPECT_EQ(cells, want) << "data from row 2, the total on row N + 2";

  // Without marks: no shares and no total row.
  ASSERT_TRUE(ExportManualCountToSpreadsheet(*view, Classes({QStringLiteral("a"), QStringLiteral("b")}, {0, 0}), nullptr));
  ASSERT_EQ(launcher.urls.size(), 2u);
  EXPECT_NE(launcher.urls[1], launcher.urls[0]) << "each export in a folder of its own";
  const office::testing::OracleWorkbook bare = office::testing::ReadWithOpenpyxl(launcher.urls[1].toLocalFile());
  EXPECT_EQ(bare.cells.size(), 3u + 4u);
  EXPECT_EQ(bare.cells.count(QStringLiteral("Sheet1!C2")), 0u);
}

TEST_F(ExportFixture, TheExportMenuRunsEachExportOnlyWithClasses) {
  QMenu menu;
  FillManualExportMenu(menu);
  ASSERT_EQ(menu.actions().size(), 3);
  EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Export to &Spreadsheet"));
  EXPECT_EQ(menu.actions()[0]->data().toInt(), kCmdManualExportSpreadsheet);
  EXPECT_EQ(menu.actions()[1]->data().toInt(), kCmdManualExportClipboard);
  EXPECT_EQ(menu.actions()[2]->text(), QStringLiteral("Export to &Image"));
  EXPECT_EQ(menu.actions()[2]->data().toInt(), kCmdManualExportImage);

  FileLauncher launcher;
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  for (const QAction* a : menu.actions()) EXPECT_FALSE(RunManualExportCommand(a->data().toInt(), *view, {}, nullptr));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_TRUE(launcher.urls.empty());
  EXPECT_TRUE(drawn.empty());

  const ManualCountList classes = Classes({QStringLiteral("a")}, {2});
  EXPECT_TRUE(RunManualExportCommand(kCmdManualExportClipboard, *view, classes, nullptr));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), ManualCountClipboardText(classes));
  EXPECT_TRUE(RunManualExportCommand(kCmdManualExportSpreadsheet, *view, classes, nullptr));
  EXPECT_EQ(launcher.urls.size(), 1u);
  ExportSizeDialog::Runner() = [](ExportSizeDialog& d) {
    d.accept();
    return int(QDialog::Accepted);
  };
  EXPECT_TRUE(RunManualExportCommand(kCmdManualExportImage, *view, classes, nullptr));
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_FALSE(RunManualExportCommand(31561, *view, classes, nullptr));
}

TEST_F(ExportFixture, ALauncherThatRefusesSaysSo) {
  // The offscreen desktop opens no file without a handler.
  EXPECT_FALSE(ExportManualCountToSpreadsheet(*view, Classes({QStringLiteral("a")}, {1}), nullptr));
  EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_noexcel")});
}

TEST_F(ExportFixture, WithoutATemporaryFolderTheWorkbookExportEndsSilently) {
  FileLauncher launcher;
  services.handOn.instanceFolder = [] { return QString(); };
  EXPECT_FALSE(ExportManualCountToSpreadsheet(*view, Classes({QStringLiteral("a")}, {1}), nullptr));
  // A folder that cannot be made: the instance folder is a file.
  const QString file = temp.filePath(QStringLiteral("plain"));
  // The unnamed QFile closes at the end of the statement and leaves an empty file behind, below
  // which no folder can be created.
  QFile(file).open(QIODevice::WriteOnly);
  services.handOn.instanceFolder = [file] { return file; };
  EXPECT_FALSE(ExportManualCountToSpreadsheet(*view, Classes({QStringLiteral("a")}, {1}), nullptr));
  EXPECT_TRUE(launcher.urls.empty());
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(ExportFixture, TheImageExportOpensTheRenderedPictureWithTheChosenSizeAndWeight) {
  EXPECT_FALSE(ExportManualCountToImage(*view, {}));
  EXPECT_TRUE(drawn.empty()) << "no classes, no picture";
  int asked = 0;
  // Called once per dialog: the first call cancels, the second sets 200 % and the third weight in
  // the list, which is expected to reach the drawing as 900.
  ExportSizeDialog::Runner() = [&asked](ExportSizeDialog& d) {
    ++asked;
    if (asked == 1) return int(QDialog::Rejected);
    d.Slider()->setValue(200);
    d.Weights()->setCurrentIndex(2);
    d.accept();
    return int(QDialog::Accepted);
  };
  const ManualCountList classes = Classes({QStringLiteral("a")}, {1});
  // The list of drawings is later compared with one single entry, which shows that this cancelled
  // run drew nothing either.
  EXPECT_FALSE(ExportManualCountToImage(*view, classes));
  EXPECT_TRUE(opened.empty()) << "Cancel opens nothing";
  ASSERT_TRUE(ExportManualCountToImage(*view, classes));
  ASSERT_EQ(opened.size(), 1u);
  // 512 rows: a base of 50 %, doubled; heavy numbers.
  EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{100, 900}}));
  EXPECT_FALSE(updatesDuringDraw) << "the view's updates are off while the export runs";
  EXPECT_TRUE(view->Interaction()) << "and on again after it";
  const Dib& out = opened[0].picture;
  ASSERT_EQ(out.width(), 8);
  ASSERT_EQ(out.height(), 512);
  EXPECT_EQ(BlueAt(out, 2, 1), 255) << "the marks burnt in";
  EXPECT_EQ(BlueAt(out, 3, 1), 0);
  EXPECT_EQ(opened[0].info.gain, 123u) << "the view's capture record goes along";
  EXPECT_FALSE(opened[0].captured);
  // The slider's own 200 is remembered, not the 100 that came out of it for this picture, so the
  // choice carries over to pictures of another height.
  EXPECT_EQ(profile.GetProfileInt("ManualCountExport", "zoom", 0), 200);
}

TEST_F(ExportFixture, TheExportDrawsTheMarksAtTheChosenSizeOnTheFullPicture) {
  // A 1024-row picture: a base of 100 %; at 200 % a size-3 square is 12 x 12.
  view->SetPicture(fixtures::Rgb24Filled(32, 1024, 0, 0, 0));
  // The class is made without marks because Classes would place them at (0, 0), where the square
  // would be cut by the picture's corner.
  ManualCountList classes = Classes({QStringLiteral("a")}, {0});
  classes[0].colour = 0x00FF0000;  // blue
  classes[0].marks = {{16, 20}};
  // Replaces the fixture's white dot with the real mark drawing. Zoom is 1:1 since the painter
  // works in picture pixels, and numbers are off so that no digit colours the pixels checked
  // below.
  services.layerMenu.drawCountMarks = [&classes](CScopeView*, QPainter& painter, int size, int weight) {
    DrawManualMarks(painter, classes, ZoomRatio{1, 1}, weight, size, false);
  };
  ExportSizeDialog::Runner() = [](ExportSizeDialog& d) {
    d.Slider()->setValue(200);
    d.accept();
    return int(QDialog::Accepted);
  };
  ASSERT_TRUE(ExportManualCountToImage(*view, classes));
  ASSERT_EQ(opened.size(), 1u);
  const Dib& out = opened[0].picture;
  // Half the side is 3 x 200 / 100 = 6 at 96 dpi, so the square round (16, 20) starts at (10, 14)
  // and, 12 pixels wide, ends at (21, 25).
  EXPECT_EQ(BlueAt(out, 10, 14), 255) << "the top-left corner 6 up and left";
  EXPECT_EQ(BlueAt(out, 21, 25), 255) << "the bottom-right corner";
  // One pixel beyond each of the four sides must still be black; a half size off by one would
  // colour one of these.
  EXPECT_EQ(BlueAt(out, 9, 14), 0);
  EXPECT_EQ(BlueAt(out, 22, 25), 0);
  EXPECT_EQ(BlueAt(out, 10, 13), 0);
  EXPECT_EQ(BlueAt(out, 21, 26), 0);
}

}  // namespace
}  // namespace kestrix

#include "manual_count_exports_test.moc"
