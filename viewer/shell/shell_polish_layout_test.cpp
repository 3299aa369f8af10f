// Layout as a new user meets it: the about box's rows hold their whole texts at any
// font and DPI, the bottom panes open with room for their content and keep the size
// a layout gave them, and the open dialog starts on every supported picture with its
// file columns as wide as what they show.
#include <QAbstractItemView>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <optional>

#include "about_box.h"
#include "app.h"
#include "embedded_file_dialog.h"
#include "main_frame.h"
#include "open_dlg.h"
#include "open_documents.h"
#include "open_image_dialog.h"
#include "profile_store.h"
#include "qt_test_print.h"

namespace kestrix {
namespace {

// ---- About box ----

constexpr int kTextRows[] = {1141, 1192, 1177, 1202, 1182, 1055, 1327};

AboutInputs LongBrandInputs() {
  AboutInputs in;
  in.branding.app = "Kestrix";
  in.branding.company = "Halvane Scientific Instruments International";
  in.branding.url = "https://example.org/";
  in.branding.display = "www.halvane-scientific-instruments.example.org";
  in.branding.tel = "+1 555 0100";
  in.branding.email = "customer.support@halvane-scientific-instruments.example.org";
  in.version = "4.12.27893.20250304";
  in.language = "en";
  in.rightsNotice = RightsNotice(in.branding.company, 2026);
  in.buildDate = QStringLiteral("Dec 17 2026");
  in.buildTime = QStringLiteral("09:00:00");
  in.readyUpdateVersion = [] { return std::string("4.13.1.0"); };
  return in;
}

// The application font for one scope: the dialog takes its font when it is made.
class AppFontScope {
 public:
  explicit AppFontScope(const QFont& font) : saved_(QApplication::font()) { QApplication::setFont(font); }
  ~AppFontScope() { QApplication::setFont(saved_); }

 private:
  QFont saved_;
};

void ExpectRowsShowTheirWholeTexts(const CAboutDlg& dlg) {
  const QRect inside(QPoint(0, 0), dlg.size());
  std::vector<const QWidget*> shown;
  for (const int id : kTextRows) {
    const auto* row = qobject_cast<const QLabel*>(dlg.Control(id));
    ASSERT_NE(row, nullptr) << id;
    if (row->isHidden()) continue;
    SCOPED_TRACE(row->text().toStdString());
    EXPECT_GE(row->width(), row->fontMetrics().horizontalAdvance(row->text())) << id;
    EXPECT_GE(row->width(), row->sizeHint().width()) << id;
    EXPECT_GE(row->height(), row->fontMetrics().height()) << id;
    shown.push_back(row);
  }
  const auto* link = qobject_cast<const QPushButton*>(dlg.Control(1138));
  ASSERT_NE(link, nullptr);
  EXPECT_GE(link->width(), link->fontMetrics().horizontalAdvance(link->text()));
  EXPECT_GE(link->height(), link->fontMetrics().height());
  shown.push_back(link);
  for (const int id : {1, 1092}) {
    const QWidget* button = dlg.Control(id);
    ASSERT_FALSE(button->isHidden()) << id;
    shown.push_back(button);
  }
  // Nothing is clipped by the dialog's edge or drawn over by another control.
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_TRUE(inside.contains(shown[i]->geometry())) << shown[i]->objectName().toStdString();
    for (size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
          << shown[i]->objectName().toStdString() << " and " << shown[j]->objectName().toStdString();
  }
}

// On the screen this process has, with the font the program gets and a larger one;
// `KX_EXPECTED_DPI` makes sure a re-run on another screen really got that screen.
TEST(AboutBoxRows, HoldTheirWholeTextsOnThisScreen) {
  if (const QByteArray dpi = qgetenv("KX_EXPECTED_DPI"); !dpi.isEmpty()) {
    ASSERT_EQ(QApplication::primaryScreen()->logicalDotsPerInchY(), dpi.toDouble());
  }
  QFont larger = QApplication::font();
  larger.setPointSizeF(larger.pointSizeF() * 1.5);
  for (const QFont& font : {QApplication::font(), larger}) {
    SCOPED_TRACE(font.toString().toStdString());
    const AppFontScope scope(font);
    CAboutDlg plain([] {
      AboutInputs in = LongBrandInputs();
      in.branding.company = "Halvane";
      in.rightsNotice = RightsNotice("Halvane", 2026);
      return in;
    }());
    ExpectRowsShowTheirWholeTexts(plain);
    CAboutDlg long_texts(LongBrandInputs());
    ExpectRowsShowTheirWholeTexts(long_texts);
    EXPECT_GT(long_texts.width(), plain.width()) << "the dialog grows with its texts";
  }
}

// The same test in a process whose offscreen screen has 96 or 144 logical DPI (Qt's
// own scaling off, so the fonts really grow in pixels).
TEST(AboutBoxRows, HoldTheirWholeTextsAt96And144Dpi) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    const QString config = dir.filePath(QStringLiteral("screen%1.json").arg(dpi));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"screens":[{"name":"s","x":0,"y":0,"width":1920,"height":1080,)"
                              R"("logicalDpi":%1,"logicalBaseDpi":96,"dpr":1}]})")
                   .arg(dpi)
                   .toUtf8());
    file.close();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    env.insert(QStringLiteral("KX_EXPECTED_DPI"), QString::number(dpi));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=AboutBoxRows.HoldTheirWholeTextsOnThisScreen")});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test."))) << output.toStdString();
  }
}

// ---- Bottom panes ----

// Content that asks for a size, as a histogram or a result list does.
class SizedContent : public QWidget {
 public:
  explicit SizedContent(QSize least) : least_(least) {}
  QSize minimumSizeHint() const override { return least_; }
  QSize sizeHint() const override { return least_; }

 private:
  QSize least_;
};

constexpr int kToggleOf[][2] = {{kHistogramPane, 31451}, {kCountPane, 31671}};

int ToggleCommand(int pane) {
  for (const auto& [id, command] : kToggleOf)
    if (id == pane) return command;
  return 0;
}

class BottomPanes : public ::testing::Test {
 protected:
  static std::unique_ptr<CMainFrame> Frame(bool first_run) {
    Branding b;
    b.product = QStringLiteral("Kestrix");
    auto frame = std::make_unique<CMainFrame>(b, QStringLiteral("en"),
                                              MainFrameOptions{Edition::kStandard, QString(), first_run});
    frame->resize(kDefaultWidth, kDefaultHeight);
    return frame;
  }
  static QDockWidget* Pane(const CMainFrame& frame, int id) {
    return frame.findChild<QDockWidget*>(QString::number(id));
  }
  // Shows or hides a pane from the View menu and lets the layout settle.
  static void Toggle(CMainFrame& frame, int pane) {
    frame.Action(ToggleCommand(pane))->trigger();
    Settle(frame);
  }
  // The docks animate into place on the wall clock, so a fixed pause is too short on a
  // busy machine: wait until no pane or content moves over three event-loop rounds.
  static void Settle(const CMainFrame& frame) {
    const auto geometries = [&frame] {
      QList<QRect> all;
      for (const QDockWidget* dock : frame.findChildren<QDockWidget*>()) {
        all << dock->geometry();
        if (dock->widget() != nullptr) all << dock->widget()->geometry();
      }
      return all;
    };
    QList<QRect> last = geometries();
    int unchanged = 0;
    QElapsedTimer waited;
    waited.start();
    while (unchanged < 3 && waited.elapsed() < 5000) {
      QTest::qWait(20);
      const QList<QRect> now = geometries();
      unchanged = now == last ? unchanged + 1 : 0;
      last = now;
    }
  }
};

TEST_F(BottomPanes, OpenFromTheViewMenuWithRoomForTheirContent) {
  struct Case {
    const char* name;
    std::optional<QSize> content;  // none: the empty content the frame starts with
    int first, second;
  };
  const Case cases[] = {
      {"empty, histogram first", std::nullopt, kHistogramPane, kCountPane},
      {"empty, count first", std::nullopt, kCountPane, kHistogramPane},
      {"sized, histogram first", QSize(260, 220), kHistogramPane, kCountPane},
      {"sized, count first", QSize(260, 220), kCountPane, kHistogramPane},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto frame = Frame(true);
    if (c.content)
      for (const int id : {kHistogramPane, kCountPane}) Pane(*frame, id)->setWidget(new SizedContent(*c.content));
    frame->show();
    Settle(*frame);
    for (const int id : {c.first, c.second}) {
      ASSERT_TRUE(Pane(*frame, id)->isHidden()) << "a first run starts with the bottom panes put away";
      Toggle(*frame, id);
    }
    for (const int id : {kHistogramPane, kCountPane}) {
      const QDockWidget* pane = Pane(*frame, id);
      SCOPED_TRACE(pane->windowTitle().toStdString());
      ASSERT_TRUE(pane->isVisible());
      const QWidget* content = pane->widget();
      const int line = pane->fontMetrics().height();
      EXPECT_GE(content->height(), content->minimumSizeHint().height());
      EXPECT_GE(content->width(), content->minimumSizeHint().width());
      EXPECT_GE(content->height(), 3 * line) << "more than a title bar";
      EXPECT_LE(pane->height(), frame->height() / 2) << "the documents keep most of the window";
      // The title bar holds the whole title beside its buttons.
      EXPECT_GE(pane->width(), pane->fontMetrics().horizontalAdvance(pane->windowTitle()) + 2 * line);
    }
  }
}

TEST_F(BottomPanes, KeepTheSizeALayoutGaveThem) {
  auto frame = Frame(true);
  frame->show();
  Settle(*frame);
  Toggle(*frame, kHistogramPane);
  QDockWidget* histogram = Pane(*frame, kHistogramPane);
  const int line = histogram->fontMetrics().height();
  // The user makes it smaller, though still with room for something.
  const int chosen = histogram->height() - 2 * line;
  ASSERT_GT(chosen - histogram->widget()->y(), 3 * line);
  frame->resizeDocks({histogram}, {chosen}, Qt::Vertical);
  Settle(*frame);
  ASSERT_EQ(histogram->height(), chosen);
  Toggle(*frame, kHistogramPane);
  Toggle(*frame, kHistogramPane);
  EXPECT_EQ(histogram->height(), chosen) << "hidden and shown again";
  const QByteArray saved = frame->saveState();
  frame.reset();

  // The next start restores that layout.
  auto next = Frame(false);
  ASSERT_TRUE(next->restoreState(saved));
  next->show();
  Settle(*next);
  ASSERT_TRUE(Pane(*next, kHistogramPane)->isVisible());
  EXPECT_EQ(Pane(*next, kHistogramPane)->height(), chosen) << "restored";
  // The count pane was never shown: it still gets room, and the histogram keeps its height.
  Toggle(*next, kCountPane);
  EXPECT_GE(Pane(*next, kCountPane)->widget()->height(), 3 * line);
  EXPECT_EQ(Pane(*next, kHistogramPane)->height(), chosen);
}

// ---- Open dialog ----

struct OpenDialogStart {
  QString filter;
  QStringList listed;
  std::vector<std::pair<int, int>> columns;  // section width, width its contents and title need
};

TEST(OpenImageDialog, StartsOnAllSupportedFilesWithColumnsFittingTheirContents) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QStringList names{"a_fairly_long_picture_file_name_0001.png", "b_second_picture_with_a_long_name.tif",
                          "c.bmp", "notes.txt"};
  for (const QString& name : names) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  MemoryProfileStore profile;
  OpenDialogStart seen;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<COpenDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // Whatever is seen, the dialog closes so that the run goes on.
    const std::unique_ptr<COpenDlg, void (*)(COpenDlg*)> close(dialog, [](COpenDlg* d) { d->reject(); });
    EmbeddedFileDialog* files = dialog->FileDialog();
    seen.filter = files->selectedNameFilter();
    auto* tree = files->findChild<QTreeView*>(QStringLiteral("treeView"));
    QHeaderView* header = tree->header();
    // Columns as narrow as a stale saved state may leave them.
    for (int c = 0; c < header->count(); ++c) header->resizeSection(c, header->minimumSectionSize());
    dialog->SetDirectory(dir.path());
    const auto listed = [&] {
      QStringList out;
      const QModelIndex root = tree->rootIndex();
      for (int row = 0; row < tree->model()->rowCount(root); ++row)
        out << tree->model()->index(row, 0, root).data().toString();
      out.sort();
      return out;
    };
    const auto columns = [&] {
      std::vector<std::pair<int, int>> out;
      for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c))
          out.emplace_back(header->sectionSize(c), std::max(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c),
                                                            header->sectionSizeHint(c)));
      return out;
    };
    const auto fitted = [&] {
      for (const auto& [width, needed] : columns())
        if (width < needed) return false;
      return true;
    };
    // The folder's entries arrive from a worker, late on a busy machine; the wait ends
    // as soon as they are listed and fitted.
    (void)QTest::qWaitFor([&] { return listed().size() >= 3 && fitted(); }, 30000);
    seen.listed = listed();
    seen.columns = columns();
  });
  const QStringList chosen =
      RunOpenImageDialog(nullptr, false, profile, OpenFilterForQt(BuildOpenFilter(Edition::kStandard)));
  EXPECT_TRUE(chosen.isEmpty());
  EXPECT_TRUE(seen.filter.startsWith(QLatin1String("All Supported Files ("))) << seen.filter.toStdString();
  EXPECT_EQ(seen.listed, (QStringList{names[0], names[1], names[2]}));
  ASSERT_EQ(seen.columns.size(), 4u);
  for (size_t c = 0; c < seen.columns.size(); ++c)
    EXPECT_GE(seen.columns[c].first, seen.columns[c].second) << "column " << c;
}

}  // namespace
}  // namespace kestrix
