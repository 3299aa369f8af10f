// The line profile window over scripted profile callbacks: exports, the continuous
// log, the toolbar states, the tip, and what the user is told when a file cannot be
// written.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "geometry_commands.h"
#include "image_settings.h"
#include "modal_helper.h"
#include "office/xlsx_oracle.h"
#include "processing_hooks.h"
#include "profile_source.h"
#include "profile_store.h"
#include "profile_window.h"
#include "test_message_sink.h"
#include "toolbar_ex.h"
#include "view/view_services.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Drives the profile window end to end with its surroundings scripted. The installed callback
// supplies samples by view, the seams stand in for the save dialog, the desktop's file opener and
// the clock, and the sink collects what the user is told. A test sets scriptA, scriptB and
// nextPath, shows the window through Open, runs toolbar commands and then checks files, button
// states and messages. The window is one object for the whole program, so tests that need fresh
// state destroy it between cases, and the next Open makes a new one.
class ProfileWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    InstallProfileWindow(services, &settings, nullptr);
    // The callback, like the seams below, captures this fixture, so TearDown has to replace it
    // before the fixture goes.
    SetProfileCallback([this](QWidget* view, std::vector<COLORREF16>& out, int64_t* context) -> int32_t {
      ++calls;
      // Any view other than viewB gets scriptA.
      const Script& s = view == &viewB ? scriptB : scriptA;
      // Samples are appended whatever the answer is, so a test can pair an answer of 0 with
      // samples still present and see that the answer decides.
      out.insert(out.end(), s.samples.begin(), s.samples.end());
      *context = s.context;
      return s.answer;
    });
    ProfileWindowSeams seams;
    // Records what the window asked for, then answers with nextPath. An empty nextPath therefore
    // acts as Cancel.
    seams.savePath = [this](QWidget*, const QString& filter, const QString& suffix) {
      filters << filter;
      suffixes << suffix;
      return nextPath;
    };
    // Nothing is really opened. The recorded address is how a test learns where the spreadsheet
    // was written.
    seams.openUrl = [this](const QUrl& url) {
      opened.push_back(url);
      return openAnswer;
    };
    // A fixed time makes log records comparable byte for byte. The 12 milliseconds show that the
    // stamp pads to three digits: 20240305T07:08:09.012.
    seams.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 12)); };
    SetProfileWindowSeams(std::move(seams));
  }
  void TearDown() override {
    // The window goes first, while the settings, views and callback it uses still exist. Only then
    // are the callback, seams and hooks emptied, since they hold references into the fixture or
    // into a test's local variables.
    DestroyProfileWindow();
    SetProfileCallback({});
    SetProfileWindowSeams({});
    InstallProcessingHooks({});
  }

  // Shows the window on `view` and samples it, as the view's Profile command does.
  CProfileDlg& Open(QWidget* view, bool live) {
    // Showing comes first because it creates the window, and ProfileWindow() is null until then.
    // Setting the source does not sample it, so UpdateProfile must follow.
    ShowProfileWindow();
    CProfileDlg& w = *ProfileWindow();
    w.SetSourceView(view, live);
    w.UpdateProfile();
    return w;
  }
  QByteArray Read(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  }
  QString Path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

  struct Script {
    std::vector<COLORREF16> samples;
    // The callback's result: a positive value is the data's maximum, 0 means a line without
    // samples, and -1 means there is no line.
    int32_t answer = 255;
    // Goes into the log record's second line when it is not 0.
    int64_t context = 0;
  };
  Script scriptA{{{5, 5, 5}, {6, 6, 6}, {7, 7, 7}}, 255, 0};
  Script scriptB{{{100, 100, 100}, {101, 101, 101}}, 255, 0};
  int calls = 0;
  // Plain widgets are enough, because the window uses the source only as an identity that it hands
  // to the callback.
  QWidget viewA, viewB;
  QTemporaryDir folder;
  // Declared before settings, which keeps a pointer to it, so it is built first and destroyed
  // last.
  MemoryProfileStore profile;
  ImageSettings settings{&profile};
  ViewServices services;
  RecordingMessageSink sink;
  QString nextPath;
  QStringList filters, suffixes;
  std::vector<QUrl> opened;
  bool openAnswer = true;
};

TEST_F(ProfileWindowTest, GreyExportsWriteTruncatedLuminanceNeverAboveTheMaximum) {
  // The equal channels of 1 export as 0 because the luminance is cut, not rounded, when it falls
  // just short of 1. The values 200 and 65535 are both limited to the maximum of 100.
  scriptA.samples = {{1, 1, 1}, {3, 3, 3}, {200, 200, 200}, {65535, 65535, 65535}};
  scriptA.answer = 100;  // samples above the data's maximum still export at most 100
  CProfileDlg& w = Open(&viewA, false);
  nextPath = Path("grey.txt");
  w.RunCommand(CProfileDlg::kExportText);
  EXPECT_EQ(Read(nextPath), QByteArray("0\r\n3\r\n100\r\n100\r\n"));
  EXPECT_EQ(suffixes, QStringList{QStringLiteral("txt")});
  EXPECT_TRUE(filters.value(0).startsWith(QStringLiteral("Text Files (*.txt);;")));
  EXPECT_TRUE(sink.texts.isEmpty());
}

TEST_F(ProfileWindowTest, AColourProfileWritesTheChosenColumnsForEverySample) {
  // The middle sample alone makes the whole profile a colour one: the channel dialog appears, and
  // the grey samples are written with the same columns. The fourth column is the luminance, 18 for
  // (10, 20, 30).
  scriptA.samples = {{10, 10, 10}, {10, 20, 30}, {7, 7, 7}};  // one sample differs
  scriptA.answer = 255;
  CProfileDlg& w = Open(&viewA, false);
  const struct {
    std::array<bool, 4> keep;
    QByteArray text;
  } cases[] = {
      {{true, true, true, true}, "10\t10\t10\t10\r\n10\t20\t30\t18\r\n7\t7\t7\t7\r\n"},
      {{true, false, true, true}, "10\t10\t10\r\n10\t30\t18\r\n7\t7\t7\r\n"},
      {{false, false, false, true}, "10\r\n18\r\n7\r\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    nextPath = Path("colour.txt");
    bool asked = false;
    // Armed before the command runs, because the channel dialog is modal and the command does not
    // return until it closes.
    WhenModalOpens([&](QDialog* d) {
      auto* channels = qobject_cast<CChannelDlg*>(d);
      // An unexpected dialog is dismissed so the test cannot hang, and asked stays false to report
      // it.
      if (!channels) return d->reject();
      asked = true;
      for (int i = 0; i < 4; ++i) channels->Box(i)->setChecked(c.keep[size_t(i)]);
      channels->OkButton()->click();
    });
    w.RunCommand(CProfileDlg::kExportText);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Read(nextPath), c.text) << n++;
  }
  // Cancel in the channel dialog writes nothing and asks for no file.
  QFile::remove(nextPath);
  // Emptied so that the check below sees only file dialogs asked for after the channel dialog was
  // cancelled.
  filters.clear();
  WhenModalOpens([](QDialog* d) { d->reject(); });
  w.RunCommand(CProfileDlg::kExportText);
  EXPECT_FALSE(QFile::exists(nextPath));
  EXPECT_TRUE(filters.isEmpty());
}

TEST_F(ProfileWindowTest, TheLogButtonIsForLiveSourcesWithData) {
  const struct {
    bool live;
    // The third case is live and its script still supplies three samples, but the answer of 0
    // counts as no data and disables the button.
    int32_t answer;
    bool enabled;
  } cases[] = {{false, 255, false}, {true, 255, true}, {true, 0, false}};
  for (const auto& c : cases) {
    scriptA.answer = c.answer;
    CProfileDlg& w = Open(&viewA, c.live);
    QAction* log = w.Action(CProfileDlg::kLog);
    EXPECT_EQ(log->isEnabled(), c.enabled) << c.live << " " << c.answer;
    EXPECT_FALSE(log->isChecked());
    // These commands depend only on there being data; whether the source is live does not matter
    // to them.
    for (const int command : {CProfileDlg::kReset, CProfileDlg::kExportText, CProfileDlg::kExportSheet})
      EXPECT_EQ(w.Action(command)->isEnabled(), c.answer > 0) << command;
    if (c.enabled) {  // Cancel in the file dialog leaves the button unchecked
      nextPath.clear();
      log->trigger();
      EXPECT_FALSE(w.LogOpen());
      EXPECT_FALSE(log->isChecked());
    }
    DestroyProfileWindow();
  }
}

TEST_F(ProfileWindowTest, TheLogStaysWithItsViewWhileAnotherIsShown) {
  scriptA.context = 0;
  CProfileDlg& w = Open(&viewA, true);
  nextPath = Path("live.log");
  w.RunCommand(CProfileDlg::kLog);
  ASSERT_TRUE(w.LogOpen());
  EXPECT_EQ(w.LoggedView(), &viewA);
  QAction* log = w.Action(CProfileDlg::kLog);
  EXPECT_TRUE(log->isEnabled());
  EXPECT_TRUE(log->isChecked());
  // Starting the log writes a record at once, without waiting for the next update. It can be read
  // while the log is still open, so the record has already left the window's buffer.
  const QByteArray record = "20240305T07:08:09.012\r\n: 5,6,7\r\n";
  EXPECT_EQ(Read(nextPath), record);

  w.SetSourceView(&viewB, true);
  w.UpdateProfile();
  EXPECT_TRUE(w.LogOpen());
  EXPECT_EQ(w.LoggedView(), &viewA);
  // The button describes the source on show. With viewB as source it is disabled and unchecked,
  // although viewA's log stays open.
  EXPECT_FALSE(log->isEnabled());
  EXPECT_FALSE(log->isChecked());
  // RunCommand is called directly here, so the disabled button does not stand in the way and the
  // command itself has to leave the log alone.
  w.RunCommand(CProfileDlg::kLog);  // another view's log: nothing
  EXPECT_TRUE(w.LogOpen());
  EXPECT_EQ(Read(nextPath), record);

  w.SetSourceView(&viewA, true);
  w.UpdateProfile();
  // Exactly two records: one from starting the log and one from this update. Neither the update on
  // viewB nor the change of source added any.
  EXPECT_EQ(Read(nextPath), record + record);
  EXPECT_TRUE(log->isChecked());
  w.RunCommand(CProfileDlg::kLog);  // stops
  EXPECT_FALSE(w.LogOpen());
  w.UpdateProfile();
  EXPECT_EQ(Read(nextPath), record + record);
}

TEST_F(ProfileWindowTest, ALogRecordIsTheStampLineAndTheLuminanceLine) {
  const struct {
    // A context of 0 is left out of the line. Any other value follows a comma, before the colon.
    int64_t context;
    QByteArray second;
  } cases[] = {{0, ": 5,6,7\r\n"}, {1234567890123, ", 1234567890123: 5,6,7\r\n"}};
  for (const auto& c : cases) {
    scriptA.context = c.context;
    CProfileDlg& w = Open(&viewA, true);
    // Both cases use the same path, and the second expects only its own record, so starting a log
    // replaces what the file held.
    nextPath = Path("record.log");
    w.RunCommand(CProfileDlg::kLog);
    EXPECT_EQ(Read(nextPath), "20240305T07:08:09.012\r\n" + c.second);
    DestroyProfileWindow();
  }
}

TEST_F(ProfileWindowTest, HidingTheWindowClosesTheLog) {
  CProfileDlg& w = Open(&viewA, true);
  nextPath = Path("hide.log");
  w.RunCommand(CProfileDlg::kLog);
  ASSERT_TRUE(w.LogOpen());
  w.reject();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.LogOpen());
  EXPECT_EQ(w.LoggedView(), nullptr);
  ShowProfileWindow();
  // The source survives hiding, so this samples viewA again, but with the log closed nothing is
  // added to the file.
  w.UpdateProfile();
  EXPECT_EQ(Read(nextPath), QByteArray("20240305T07:08:09.012\r\n: 5,6,7\r\n"));
}

TEST_F(ProfileWindowTest, TheTipShowsAtMostOncePerShowing) {
  scriptA.answer = -1;
  CProfileDlg& w = Open(&viewA, false);
  w.UpdateProfile();
  w.UpdateProfile();
  // The tip is an event the window posts to itself, so it appears only once events are processed.
  // Three updates without a line have run by now, yet one message results.
  QCoreApplication::processEvents();
  EXPECT_EQ(sink.texts, QStringList{xlate_qstring("ids_lptips")});
  w.reject();
  ShowProfileWindow();
  w.SetSourceView(&viewA, false);
  w.UpdateProfile();
  w.UpdateProfile();
  QCoreApplication::processEvents();
  EXPECT_EQ(sink.texts.size(), 2);
  // A line found clears the tip for the rest of the showing.
  w.reject();
  ShowProfileWindow();
  scriptA.answer = 255;
  // Finding a line uses up this showing's tip, so the later answer of -1 adds no third message.
  w.UpdateProfile();
  scriptA.answer = -1;
  w.UpdateProfile();
  QCoreApplication::processEvents();
  EXPECT_EQ(sink.texts.size(), 2);
}

TEST_F(ProfileWindowTest, ALineWithoutSamplesClearsTheGraphAndNoLineKeepsIt) {
  CProfileDlg& w = Open(&viewA, false);
  ASSERT_TRUE(w.Graph().HasData());
  // No line (-1) leaves the last graph in place, whereas a line without samples (0) empties it and
  // disables the export.
  scriptA.answer = -1;
  w.UpdateProfile();
  EXPECT_TRUE(w.Graph().HasData());
  scriptA.answer = 0;
  scriptA.samples.clear();
  w.UpdateProfile();
  EXPECT_FALSE(w.Graph().HasData());
  EXPECT_FALSE(w.Action(CProfileDlg::kExportText)->isEnabled());
}

TEST_F(ProfileWindowTest, AProfileTooLongForTheGraphKeepsTheShownOneAndLogsNothing) {
  CProfileDlg& w = Open(&viewA, true);
  nextPath = Path("long.log");
  w.RunCommand(CProfileDlg::kLog);
  const QByteArray first = Read(nextPath);
  // One sample more than the graph accepts. The update is dropped as a whole: the old samples
  // stay, no record is written, and the log remains open for later updates.
  scriptA.samples.assign(size_t(kMaxGraphSamples) + 1, COLORREF16{1, 2, 3});
  w.UpdateProfile();
  std::vector<COLORREF16> shown;
  int maximum = 0;
  uint64_t context = 0;
  w.Graph().GetData(shown, maximum, context);
  EXPECT_EQ(shown, (std::vector<COLORREF16>{{5, 5, 5}, {6, 6, 6}, {7, 7, 7}}));
  EXPECT_EQ(Read(nextPath), first);
  EXPECT_TRUE(w.LogOpen());
}

TEST_F(ProfileWindowTest, FilesThatCannotBeWrittenAreReported) {
  // Unequal channels make this a colour profile, so the text export below first asks for channels;
  // accepting that dialog leads on to the file that cannot be opened.
  scriptA.samples = {{1, 2, 3}};
  CProfileDlg& w = Open(&viewA, true);
  const QString missing = Path("no/such/folder/graph.png");
  nextPath = missing;
  w.RunCommand(CProfileDlg::kSaveAs);
  ASSERT_EQ(sink.texts.size(), 1);
  EXPECT_TRUE(sink.texts[0].contains(missing));
  EXPECT_GT(sink.texts[0].size(), missing.size() + 1);  // the image library's reason first

  nextPath = Path("no/such/folder/samples.txt");
  WhenModalOpens([](QDialog* d) { d->accept(); });
  w.RunCommand(CProfileDlg::kExportText);
  ASSERT_EQ(sink.texts.size(), 2);
  EXPECT_EQ(sink.texts[1], xlate_qstring("ids_erropenfile") + QLatin1Char('\n') + nextPath);

  nextPath = Path("no/such/folder/live.log");
  w.RunCommand(CProfileDlg::kLog);
  EXPECT_FALSE(w.LogOpen());
  ASSERT_EQ(sink.texts.size(), 3);
  EXPECT_EQ(sink.texts[2], xlate_qstring("ids_erropenfile") + QLatin1Char('\n') + nextPath);

  // A log whose writes fail ends at the first record and says so once.
  nextPath = QStringLiteral("/dev/full");
  w.RunCommand(CProfileDlg::kLog);
  EXPECT_FALSE(w.LogOpen());
  // With the log already ended, this update must not repeat the message; the count stays at four.
  w.UpdateProfile();
  ASSERT_EQ(sink.texts.size(), 4);
  EXPECT_EQ(sink.texts[3], xlate_qstring("ids_erropenfile") + QLatin1Char('\n') + nextPath);
  EXPECT_FALSE(w.Action(CProfileDlg::kLog)->isChecked());

  openAnswer = false;
  w.RunCommand(CProfileDlg::kExportSheet);
  ASSERT_EQ(sink.texts.size(), 5);
  EXPECT_EQ(sink.texts[4], xlate_qstring("ids_noexcel"));
  // The spreadsheet is written before the desktop is asked to open it, so it exists even though
  // opening failed. It lies at a path of the window's choosing and is removed by hand.
  for (const QUrl& url : opened) QFile::remove(url.toLocalFile());
}

TEST_F(ProfileWindowTest, TheSavedPictureIsTheGraph) {
  CProfileDlg& w = Open(&viewA, false);
  for (const char* name : {"graph.png", "graph.bmp"}) {
    nextPath = Path(name);
    w.RunCommand(CProfileDlg::kSaveAs);
    QImage saved(nextPath);
    ASSERT_FALSE(saved.isNull()) << name;
    EXPECT_EQ(saved.size(), w.GraphControl()->size());
  }
  EXPECT_EQ(suffixes.value(0), QStringLiteral("png"));
  EXPECT_TRUE(filters.value(0).startsWith(QStringLiteral("PNG Files (*.png);;Bitmap Files (*.bmp);;")));
  EXPECT_TRUE(sink.texts.isEmpty());
}

TEST_F(ProfileWindowTest, TheSpreadsheetHoldsNumbersInColumnsAToDOrAAlone) {
  const struct {
    std::vector<COLORREF16> samples;
    std::vector<std::vector<double>> rows;
  } cases[] = {
      {{{10, 20, 30}, {1, 1, 1}}, {{10, 20, 30, 18}, {1, 1, 1, 0}}},
      {{{3, 3, 3}, {200, 200, 200}}, {{3}, {100}}},
  };
  scriptA.answer = 100;
  for (const auto& c : cases) {
    scriptA.samples = c.samples;
    CProfileDlg& w = Open(&viewA, false);
    opened.clear();
    w.RunCommand(CProfileDlg::kExportSheet);
    ASSERT_EQ(opened.size(), 1u);
    const QString path = opened[0].toLocalFile();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".xlsx")));
    const office::testing::OracleWorkbook book = office::testing::ReadWithOpenpyxl(path);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    size_t cells = 0;
    for (size_t r = 0; r < c.rows.size(); ++r)
      for (size_t col = 0; col < c.rows[r].size(); ++col) {
        // Rows count from 1 and columns from A, so r = 1 and col = 3 give Sheet1!D2.
        const QString name = QStringLiteral("Sheet1!%1%2").arg(QChar(char16_t(u'A' + col))).arg(r + 1);
        const auto it = book.cells.find(name);
        ASSERT_NE(it, book.cells.end()) << name.toStdString();
        // Cells must be stored as numbers, not as text that looks like numbers.
        EXPECT_EQ(it->second.type, QStringLiteral("n")) << name.toStdString();
        EXPECT_EQ(it->second.value.toDouble(), c.rows[r][col]) << name.toStdString();
        ++cells;
      }
    // With every expected cell found, equal counts rule out extra ones such as a heading row or
    // columns B to D for a grey profile.
    EXPECT_EQ(book.cells.size(), cells);
    QFile::remove(path);
    DestroyProfileWindow();
  }
  EXPECT_TRUE(sink.texts.isEmpty());
}

TEST_F(ProfileWindowTest, TheStatisticsSettingIsReadAtCreationAndWrittenOnToggle) {
  // Set before Open, because the flag is read only when the window is made.
  settings.WriteInt("Profile", "Stat", 0);
  CProfileDlg& w = Open(&viewA, false);
  EXPECT_FALSE(w.Graph().GetShowStats());
  EXPECT_FALSE(w.Action(CProfileDlg::kStatistics)->isChecked());
  w.RunCommand(CProfileDlg::kStatistics);
  // The toolbar refresh is posted, so the button's checked state is settled only after events run.
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.Graph().GetShowStats());
  EXPECT_TRUE(w.Action(CProfileDlg::kStatistics)->isChecked());
  // The default of -1 would show through if the toggle had not stored a value.
  EXPECT_EQ(settings.ReadInt("Profile", "Stat", -1), 1);
  DestroyProfileWindow();
  // A value of another type counts as missing: statistics shown.
  profile.WriteProfileString("pddll/Profile", "Stat", "no");
  EXPECT_TRUE(Open(&viewA, false).Graph().GetShowStats());
}

TEST_F(ProfileWindowTest, ZoomButtonsFollowTheGraph) {
  scriptA.samples.assign(1001, COLORREF16{9, 9, 9});
  CProfileDlg& w = Open(&viewA, false);
  w.resize(900, 500);
  QCoreApplication::processEvents();
  // Button states are taken from the graph, so they are refreshed once the new size has taken
  // effect.
  w.RefreshToolbar();
  EXPECT_TRUE(w.Action(CProfileDlg::kZoomInX)->isEnabled());
  EXPECT_FALSE(w.Action(CProfileDlg::kZoomOutX)->isEnabled());
  w.Action(CProfileDlg::kZoomInX)->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.Action(CProfileDlg::kZoomOutX)->isEnabled());
  // Zooming in X leaves the Y axis at full range, so there is nothing to zoom out of there.
  EXPECT_FALSE(w.Action(CProfileDlg::kZoomOutY)->isEnabled());
  w.Action(CProfileDlg::kReset)->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(w.Action(CProfileDlg::kZoomOutX)->isEnabled());
  EXPECT_EQ(w.Action(CProfileDlg::kZoomInX)->toolTip(), QStringLiteral("X ") + xlate_qstring("ids_zoomin"));
  EXPECT_EQ(w.Action(CProfileDlg::kZoomOutY)->toolTip(), QStringLiteral("Y ") + xlate_qstring("ids_zoomout"));
}

TEST_F(ProfileWindowTest, CopyAndCaptureHandOnTheGraphAsShown) {
  CProfileDlg& w = Open(&viewA, false);
  // The capture reads the graph from the screen, so the window must really be on display first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  std::vector<QSize> captured;
  ProcessingHooks hooks;
  hooks.openDibInNewFrame = [&captured](const Dib& picture) {
    captured.push_back(QSize(int(picture.width()), int(picture.height())));
    return true;
  };
  InstallProcessingHooks(std::move(hooks));
  w.RunCommand(CProfileDlg::kCapture);
  ASSERT_EQ(captured.size(), 1u);
  // A screen capture covers the placeholder's area. The fallback below draws the graph control
  // itself and so has that control's size.
  EXPECT_EQ(captured[0], w.GraphPlaceholder()->size());
  // Cleared so that the picture found afterwards can only come from the copy command.
  QApplication::clipboard()->clear();
  w.RunCommand(CProfileDlg::kCopy);
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_TRUE(mime->hasFormat(QStringLiteral("image/bmp")));
  // A screen that cannot be read (here: the window is not shown) still gives the graph.
  w.hide();
  w.RunCommand(CProfileDlg::kCapture);
  ASSERT_EQ(captured.size(), 2u);
  EXPECT_EQ(captured[1], w.GraphControl()->size());
}

}  // namespace
}  // namespace kestrix
