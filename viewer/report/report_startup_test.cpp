// The reports in the started program: the templates seeded at start-up, and a report of
// an image window's picture and measurements filled from a shipped template.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "app.h"
#include "image_frames.h"
#include "main_frame.h"
#include "open_documents.h"
#include "process_commands.h"
#include "imaging/dib_fixtures.h"
#include "layer.h"
#include "layer_container.h"
#include "office/package.h"
#include "point_object.h"
#include "report/report_folder.h"
#include "report/report_hooks.h"
#include "report/testing_report.h"
#include "startup_fixture.h"
#include "view/hand_on.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "view_connection.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Settings a test wants changed in env_ must be changed between this SetUp and its own RunStartup
// call, because SetUp only prepares env_ and starts nothing.
struct ReportStartupTest : StartupTest {
  void SetUp() override {
    StartupTest::SetUp();
    const QString mso = dir_.filePath(QStringLiteral("share/kestrix/mso"));
    QDir().mkpath(mso);
    // QFile::copy does not overwrite, so a name already present in the target would fail here. The
    // copies stand where an installed program keeps its templates, below the test's own folder.
    for (const QString& name : QDir(QString::fromUtf8(KX_SHIPPED_TEMPLATES)).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(QString::fromUtf8(KX_SHIPPED_TEMPLATES) + QLatin1Char('/') + name, mso + QLatin1Char('/') + name));
    // The instance's temporary folder, which the report's copies go below.
    env_.temp_root = dir_.filePath(QStringLiteral("tmp"));
    env_.runtime_dir = dir_.filePath(QStringLiteral("run"));
    QDir().mkpath(env_.temp_root);
    QDir().mkpath(env_.runtime_dir);
    // As the program's main sets it.
    env_.seed_report_templates = [program = env_.program_dir](const UserFilePlace& place) {
      // The program folder was copied into the closure when SetUp ran, so a test that changes
      // env_.program_dir afterwards has to set this hook again.
      SeedReportTemplates(program, place);
    };
  }
  // Folders are cut off and the names sorted, so a comparison does not depend on the order in
  // which the folder is listed. The sort goes by character code: "Kestrix.docx" comes before
  // "Kestrix.xlsx", and both before a name starting with M.
  static QStringList Names(const UserFilePlace& place) {
    QStringList names;
    for (const QString& path : ListAllTemplatePaths(place)) names << QFileInfo(path).fileName();
    names.sort();
    return names;
  }
};

TEST_F(ReportStartupTest, AnEmptyFolderReceivesTheShippedTemplatesOutsideTheAstronomyEdition) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  // The expected names have to be written in the sorted order that Names() returns.
  EXPECT_EQ(Names(state_.user_files),
            (QStringList{"Kestrix.docx", "Kestrix.xlsx", QString::fromUtf8("Maß & Zahl.docx")}));
  // The other tests write straight to data/Halvane/Kestrix below dir_, which reaches the program's
  // template folder only while this holds.
  EXPECT_EQ(state_.user_files.data_home, dir_.filePath(QStringLiteral("data")));
}

TEST_F(ReportStartupTest, TheAstronomyEditionInstallsNoTemplates) {
  WriteBranding("ascom=\"1\"");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  // An empty listing would prove little for a place that was never filled in, so the product name
  // is checked first.
  ASSERT_FALSE(state_.user_files.product.isEmpty());
  EXPECT_TRUE(ListAllTemplatePaths(state_.user_files).isEmpty());
}

TEST_F(ReportStartupTest, AFolderWithATemplateIsLeftAsItIs) {
  WriteBranding("");
  const QString folder = dir_.filePath(QStringLiteral("data/Halvane/Kestrix"));
  // The folder and its file have to exist before RunStartup, since the seeding decides during
  // start-up. The file has no bytes: its presence under a template's name is what counts.
  QDir().mkpath(folder);
  QFile mine(folder + QStringLiteral("/Mine.xlsx"));
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.close();
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  EXPECT_EQ(Names(state_.user_files), QStringList{"Mine.xlsx"});
}

// The program's hooks: a view's report is filled from the folder's template into a
// folder of this instance's own and handed to the launcher; the sheet gets its page.
TEST_F(ReportStartupTest, TheHooksFillTheTemplateIntoTheInstanceFolder) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  ASSERT_TRUE(state_.temp_folder && state_.temp_folder->IsValid());
  ViewServices hooks;
  // The hooks go in after RunStartup, which has filled state_ with the temporary folder they work
  // in. They are put in a local ViewServices, so the shared one stays untouched by this test.
  InstallReportHooks(state_, hooks, env_.program_dir);
  EXPECT_EQ(state_.more_pages.count(PrefsPage::Report), 1u);
  ASSERT_TRUE(hooks.handOn.generateReport);
  ASSERT_TRUE(hooks.handOn.generateViewsReport);

  // The launcher has to exist before the report is made: while it lives it takes over "file" URLs,
  // so the finished copy is recorded here and not opened on the desktop.
  testing::FileLauncher launcher;
  std::vector<Dib> pictures;
  pictures.push_back(fixtures::Rgb24Filled(16, 8, 0, 128, 255));
  hooks.handOn.generateReport(nullptr, pictures, QStringLiteral("Kestrix.docx"));
  ASSERT_EQ(launcher.urls.size(), 1u);
  const QString copy = launcher.urls[0].toLocalFile();
  // The added slash makes this a test for the folder itself: without it, a neighbour such as
  // "/tmp/a12" would pass for "/tmp/a1".
  EXPECT_TRUE(copy.startsWith(state_.temp_folder->Path() + QLatin1Char('/'))) << copy.toStdString();
  const office::Result<office::Package> package = office::Package::FromFile(copy);
  ASSERT_TRUE(package.ok()) << package.error.message.toStdString();
  EXPECT_TRUE(package.value.Check().ok());
  const QByteArray document = package.value.ReadPart(QStringLiteral("word/document.xml")).value;
  // The two checks belong together. An empty document would pass this one, and the next one, which
  // looks for the current year in place of the marker, would then fail.
  EXPECT_FALSE(document.contains("{{YYYY}}"));
  EXPECT_TRUE(document.contains(QByteArray::number(QDate::currentDate().year())));
  RunShutdown(&state_);
}

// A view's sheet holds the rows of its layers; a view the program has not announced
// still has its place, empty.
TEST_F(ReportStartupTest, EachViewGivesTheRowsOfItsLayers) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  ASSERT_TRUE(state_.measure_views);
  {
    // The inner block ends the frame and its view before RunShutdown takes down the state that
    // they and the measurements use.
    CScopeFrame frame(kImageKind, nullptr, &TheViewServices());
    CScopeView& view = *frame.View();
    ASSERT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), {}, 1, 1, QString(), false, 0), nullptr);
    CLayerContainer* container = state_.measure_views->Of(&view);
    ASSERT_NE(container, nullptr);
    container->AddLayer();
    // Counted with a layer but no points, so that rows a sheet has anyway are not taken for
    // points. With a baseline of 1, the two points below must bring the count to at least 3.
    const size_t empty = CollectReportSheets(state_, {&view}).at(0).rows.size();
    container->currentLayer->AddObject(std::make_unique<Point>(state_.measure, QPoint(5, 5)));
    container->currentLayer->AddObject(std::make_unique<Point>(state_.measure, QPoint(9, 9)));
    // The null entry must not shift or drop anything: sheets keep the positions of the views
    // passed in, so sheets[1] belongs to it.
    const std::vector<ReportSheet> sheets = CollectReportSheets(state_, {&view, nullptr});
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_GE(sheets[0].rows.size(), empty + 2) << "a row per point";
    EXPECT_TRUE(sheets[1].rows.empty());
  }
  RunShutdown(&state_);
}

// The main File menu's report entries in the started program with its report hooks:
// a shipped document under a name holding '&' and a shipped workbook as the templates.
struct FileMenuReportTest : ReportStartupTest {
  void SetUp() override {
    ReportStartupTest::SetUp();
    // The base fixture has just set the seeding hook. It is cleared before RunStartup so that the
    // folder holds exactly the two files copied below, which the menu test compares name by name.
    env_.seed_report_templates = {};
    // Has to be set before RunStartup, which receives env_; the tests below open image windows in
    // the main frame.
    env_.child_frames = ImageFrameFactory(&state_);
    WriteBranding("");
    ASSERT_TRUE(RunStartup(env_, &state_).proceed);
    // These hooks go into the shared view services, unlike the local ones of the test above, so
    // TearDown has to remove them.
    InstallReportHooks(state_, TheViewServices(), env_.program_dir);
    const QString folder = dir_.filePath(QStringLiteral("data/Halvane/Kestrix/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(KX_SHIPPED_TEMPLATES) + QStringLiteral("/Kestrix.docx"), folder + "Notes & Plates.docx"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(KX_SHIPPED_TEMPLATES) + QStringLiteral("/Kestrix.xlsx"), folder + "Counts.xlsx"));
  }
  void TearDown() override {
    // The program is shut down while its hooks are still in place, and they are emptied
    // afterwards. They were made from this fixture's state_, which ends with the test, so a later
    // test in the same process must not find them.
    RunShutdown(&state_);
    // The view services outlive the program: its report hooks go with it.
    TheViewServices().handOn.generateReport = {};
    TheViewServices().handOn.generateViewsReport = {};
    ReportStartupTest::TearDown();
  }
  QMenu* File() { return state_.main_frame->FileMenu(); }
  QAction* Current() { return state_.main_frame->Action(kCmdCurrentReport); }
  // The "Re&port" submenu as the File menu shows it, filled.
  QMenu* Templates() {
    // Emitting the signal by hand runs the menu's handlers without popping anything up. The File
    // menu comes first and the submenu second, as when a user opens them. The result is null when
    // there is no such submenu, so callers check it before use.
    Q_EMIT File()->aboutToShow();
    for (QAction* a : File()->actions())
      if (a->menu() && a->text() == QStringLiteral("Re&port")) {
        Q_EMIT a->menu()->aboutToShow();
        return a->menu();
      }
    return nullptr;
  }
  // The texts are returned raw, with the '&' of mnemonics and the doubled "&&" still in them.
  static QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* a : menu.actions()) texts << a->text();
    return texts;
  }
};

TEST_F(FileMenuReportTest, BothEntriesFollowMosaicInTheFileMenu) {
  const QList<QAction*> items = File()->actions();
  const qsizetype mosaic = items.indexOf(state_.main_frame->Action(kMosaicCmd));
  // indexOf gives -1 for an action that is not in the menu. The next check covers both following
  // entries: with Mosaic at 5, the menu needs at least 8 items.
  ASSERT_GE(mosaic, 0);
  ASSERT_LT(mosaic + 2, items.size());
  EXPECT_EQ(items[mosaic + 1], Current());
  EXPECT_EQ(Current()->text(), QStringLiteral("Current &Report..."));
  ASSERT_NE(items[mosaic + 2]->menu(), nullptr);
  EXPECT_EQ(items[mosaic + 2]->text(), QStringLiteral("Re&port"));
}

TEST_F(FileMenuReportTest, AnImageWindowEnablesBothAndTheSecondEntryReportsWithTheSecondTemplate) {
  ASSERT_TRUE(OpenDibAsNewImage(state_.main_frame.get(), fixtures::Rgb24Filled(32, 24, 10, 90, 200)));
  // Delivers the events left pending by opening the window before the menu's state is read.
  QCoreApplication::processEvents();
  QMenu* templates = Templates();
  ASSERT_NE(templates, nullptr);
  EXPECT_TRUE(Current()->isEnabled());
  EXPECT_TRUE(templates->menuAction()->isEnabled());
  // Documents first; a '&' of a name is shown, not taken as a mnemonic.
  EXPECT_EQ(Texts(*templates), (QStringList{"Notes && Plates.docx", "Counts.xlsx"}))
      << Texts(*templates).join(QStringLiteral(" | ")).toStdString();
  for (const QAction* entry : templates->actions()) EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();

  testing::FileLauncher launcher;
  // Entry 1 is "Counts.xlsx" by the list checked above, so the copy must be a workbook; a report
  // that ignored the chosen entry would show here.
  templates->actions().at(1)->trigger();
  ASSERT_EQ(launcher.urls.size(), 1u);
  const QString copy = launcher.urls[0].toLocalFile();
  EXPECT_TRUE(copy.endsWith(QStringLiteral(".xlsx"))) << copy.toStdString();
  const office::Result<office::Package> package = office::Package::FromFile(copy);
  ASSERT_TRUE(package.ok()) << package.error.message.toStdString();
  EXPECT_TRUE(package.value.ReadPart(QStringLiteral("xl/workbook.xml")).ok()) << "the workbook template was filled";

  // "Current &Report..." takes the same road, with the current template (the product's).
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(KX_SHIPPED_TEMPLATES) + QStringLiteral("/Kestrix.docx"),
                          dir_.filePath(QStringLiteral("data/Halvane/Kestrix/Kestrix.docx"))));
  Current()->trigger();
  // The same launcher is still recording, so the second report is urls[1]. Kestrix.docx was added
  // only after the submenu's list had been compared, where it would have been a third entry.
  ASSERT_EQ(launcher.urls.size(), 2u);
  EXPECT_TRUE(launcher.urls[1].toLocalFile().endsWith(QStringLiteral(".docx"))) << launcher.urls[1].toString().toStdString();
}

TEST_F(FileMenuReportTest, WithoutAnImageWindowBothAreDisabled) {
  QMenu* templates = Templates();
  ASSERT_NE(templates, nullptr);
  EXPECT_FALSE(Current()->isEnabled());
  EXPECT_FALSE(templates->menuAction()->isEnabled());
  testing::FileLauncher launcher;
  for (QAction* entry : templates->actions()) {
    EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
    // Triggering the entry regardless shows that no report gets out, beyond the entry merely being
    // shown as disabled.
    entry->trigger();
  }
  Current()->trigger();
  EXPECT_TRUE(launcher.urls.empty());
}

TEST_F(FileMenuReportTest, AnEmptyFolderListsOneDisabledNone) {
  ASSERT_TRUE(QDir(dir_.filePath(QStringLiteral("data/Halvane/Kestrix"))).removeRecursively());
  // With an image window open, the missing templates are what is left to disable the entry, not
  // the missing picture.
  ASSERT_TRUE(OpenDibAsNewImage(state_.main_frame.get(), fixtures::Rgb24Filled(32, 24, 10, 90, 200)));
  QCoreApplication::processEvents();
  QMenu* templates = Templates();
  ASSERT_NE(templates, nullptr);
  ASSERT_EQ(templates->actions().size(), 1);
  // Compared with the translated text, so the check does not depend on the language in use.
  EXPECT_EQ(templates->actions()[0]->text(), xlate_qstring("ids_none"));
  EXPECT_FALSE(templates->actions()[0]->isEnabled());
}

}  // namespace
}  // namespace kestrix
