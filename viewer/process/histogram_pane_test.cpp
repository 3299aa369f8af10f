// The histogram pane: image histograms and their export, a camera attached and its
// callback following the pane's visibility and pause, the toolbar's states, and the
// options dialog.
#include "histogram_pane.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "image_settings.h"
#include "imaging/dib_fixtures.h"
#include "profile_store.h"
#include "test_message_sink.h"
#include "view/view_activation.h"
#include "xlate_qt.h"

namespace {

using kestrix::ComputeHistogramFeed;
using kestrix::HistogramFeed;
namespace fixtures = kestrix::fixtures;

// A camera whose answers the test chooses and whose histograms come from a thread
// of the test, as the camera's pipeline thread delivers them.
class ScriptedCamera : public HistogramCamera {
 public:
  // A negative optionResult fails every query; otherwise only the depth option is answered and any
  // other gets -1. The value is left untouched on failure.
  int32_t get_Option(uint32_t option, int32_t* value) override {
    if (option != kHistogramDeepOption || optionResult < 0)
      return optionResult < 0 ? optionResult : -1;
    *value = deep;
    return 0;
  }
  // Follows the convention AttachCamera relies on: 0 for monochrome, 1 for colour.
  int32_t get_MonoMode() override { return mono ? 0 : 1; }
  int32_t get_Chrome(int32_t* value) override {
    *value = chrome;
    return 0;
  }
  // Takes the same lock as Deliver, so a change of registration waits until a running callback has
  // returned.
  int32_t GetHistogramV2(Callback cb, void* ctx) override {
    std::lock_guard<std::mutex> lock(mutex);
    callback = cb;
    context = ctx;
    // Logs true for a registration and false for a removal, in the order they came.
    registrations.push_back(cb != nullptr);
    return 0;
  }
  // One histogram from a thread of its own, as the pipeline delivers it.
  void Deliver(int bits, bool monochrome, uint32_t value) {
    // The join below makes the delivery finish before Deliver goes on, so capturing by reference
    // is sound and the tests stay sequential although the callback runs on another thread.
    std::thread([&] {
      // Held during the callback too; the mutex is not recursive, so a callback that called
      // GetHistogramV2 or Registered on this thread would deadlock.
      std::lock_guard<std::mutex> lock(mutex);
      if (callback == nullptr) return;
      // Sized by the format: 8-bit colour makes 768 equal counts, 12-bit monochrome 4096. They
      // live only until the callback returns.
      const std::vector<uint32_t> counts(HistogramEntries(bits, monochrome), value);
      callback(counts.data(), uint32_t(bits) | (monochrome ? kHistogramMonoFlag : 0),
               uint32_t(counts.size()), context);
    }).join();
    // Runs what the callback posted to the main thread, so the test sees its effects on the next
    // line.
    QCoreApplication::processEvents();
  }
  bool Registered() {
    std::lock_guard<std::mutex> lock(mutex);
    return callback != nullptr;
  }

  int32_t optionResult = 0;
  int32_t deep = 0;
  bool mono = false;
  int32_t chrome = 0;
  // Guards callback, context and registrations, which the delivering thread and the test both
  // reach.
  std::mutex mutex;
  Callback callback = nullptr;
  void* context = nullptr;
  std::vector<bool> registrations;
};

class HistogramPaneTest : public testing::Test {
 protected:
  HistogramPaneTest() {
    pane.resize(400, 160);
    // Reads exportPath on each export, so a test can point it elsewhere later. An empty path would
    // act as a cancelled dialog.
    pane.SetExportPathChooser([this](QWidget*) { return exportPath; });
  }
  void ShowFeed(const HistogramFeed& feed) {
    pane.SetImageHistogram(uint8_t(feed.bits), feed.grey, feed.bins);
  }
  // Paints once, so a camera histogram queued for the control is shown.
  void Paint() {
    // Painting into an image takes the control through its drawing code without waiting for a real
    // paint event.
    QImage image(pane.Control()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    pane.Control()->Paint(painter);
  }
  QStringList ExportedLines() {
    QFile file(exportPath);
    // A file that is not there gives an empty list, so a missing export fails the callers' line
    // counts.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(text.endsWith("\r\n"));
    // Without dropping the last CR LF, split would add an empty line at the end and every count
    // would be one too high.
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
  }
  bool Enabled(int command) {
    QCoreApplication::processEvents();  // message 1177
    return pane.Action(command)->isEnabled();
  }

  // The order of these members matters: the pane uses the settings and they use the profile, and
  // destruction in reverse order takes the pane down first.
  MemoryProfileStore profile;
  ImageSettings settings{&profile};
  CHistogramPane pane{&settings};
  QTemporaryDir dir;
  QString exportPath = dir.filePath(QStringLiteral("histogram.txt"));
  RecordingMessageSink sink;
};

TEST_F(HistogramPaneTest, IsTheProgramsPane) {
  EXPECT_EQ(TheHistogramPane(), &pane);
}

TEST_F(HistogramPaneTest, AGreyColourPictureShowsAndExportsOneCountPerLine) {
  // Twelve pixels of value 7, of which one gets 9 in all three bytes: bin 7 holds 11 and bin 9
  // holds 1.
  kestrix::Dib picture = fixtures::Rgb24Filled(4, 3, 7, 7, 7);
  fixtures::SetByte(picture, 0, 0, 0, 9), fixtures::SetByte(picture, 0, 0, 1, 9),
      fixtures::SetByte(picture, 0, 0, 2, 9);
  ShowFeed(ComputeHistogramFeed(picture));
  EXPECT_TRUE(pane.Control()->Monochrome());
  // 256 and not 768: only the first of three equal channel blocks is kept.
  ASSERT_EQ(pane.Control()->ShownCounts().size(), 256u);
  pane.Action(CHistogramPane::kCmdExport)->trigger();
  const QStringList lines = ExportedLines();
  ASSERT_EQ(lines.size(), 256);
  EXPECT_EQ(lines[0], "0 0");
  EXPECT_EQ(lines[7], "7 11");
  EXPECT_EQ(lines[9], "9 1");
  EXPECT_EQ(lines[255], "255 0");
}

TEST_F(HistogramPaneTest, CountsShorterThanTheFormatAreNotShown) {
  const std::vector<uint32_t> shortCounts(700, 5);  // a colour 8-bit histogram needs 768
  pane.SetImageHistogram(8, false, shortCounts);
  const auto shown = pane.Control()->ShownCounts();
  // The format was still taken, so the control shows 768 bins, but all are zero because the 700
  // counts were refused.
  ASSERT_EQ(shown.size(), 768u);
  EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](uint32_t c) { return c == 0; }));
}

TEST_F(HistogramPaneTest, ExportsOneLinePerBinOfTheChannelDepth) {
  struct Case {
    int bitCount;
    int lines;
  };
  // The bins follow from the bits per channel: 24 / 3 = 8 gives 256, 48 / 3 = 16 gives 65536 and
  // 36 / 3 = 12 gives 4096.
  for (const Case c : {Case{24, 256}, Case{48, 65536}, Case{36, 4096}}) {
    kestrix::Dib picture = fixtures::Blank(3, 2, c.bitCount);
    if (c.bitCount == 24)
      fixtures::SetByte(picture, 1, 1, 2, 200);
    else
      fixtures::SetSample(picture, 1, 1, 2, uint16_t(c.lines - 1));
    ShowFeed(ComputeHistogramFeed(picture));
    pane.OnExport();
    const QStringList lines = ExportedLines();
    ASSERT_EQ(lines.size(), c.lines) << c.bitCount;
    // Of the 3 x 2 pixels one has a non-zero red, so bin 0 counts 5 reds but 6 greens and 6 blues.
    EXPECT_EQ(lines[0], "0 5 6 6") << c.bitCount;  // red, green, blue of bin 0
    const int top = c.bitCount == 24 ? 200 : c.lines - 1;
    EXPECT_EQ(lines[top], QString::asprintf("%d 1 0 0", top)) << c.bitCount;
  }
}

TEST_F(HistogramPaneTest, AnExportThatCannotBeWrittenSaysSo) {
  // OnExport returns early without a histogram, so one is needed to reach the failing write.
  ShowFeed(ComputeHistogramFeed(fixtures::Rgb24Filled(2, 2, 1, 2, 3)));
  // A folder the user may not write to (root may write anywhere: the child gives up
  // its rights first).
  const QString folder = dir.filePath(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
  exportPath = folder + QStringLiteral("/histogram.txt");
  // The rights are given up in a child because a process that has dropped them for good cannot
  // take them back for the tests that follow.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user id is given up, the process may no longer change its
    // group. Exit code 2 tells this failure from a wrong result, which is 1.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    sink.texts.clear();
    pane.OnExport();
    const QString expected = xlate_qstring("ids_erropenfile") + ": " + exportPath;
    // _exit skips destructors; otherwise the child's copy of the QTemporaryDir could delete the
    // folder the parent is still using.
    _exit(sink.texts == QStringList{expected} && !QFile::exists(exportPath) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Makes the folder writable again, after the child has finished.
  chmod(QFile::encodeName(folder).constData(), 0755);
  // False when a signal ended the child, in which case the exit code would mean nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the export must fail and say so once";
  // Without a histogram there is nothing to export and nothing is asked.
  pane.SetImageHistogram(0, false, {});
  exportPath = dir.filePath(QStringLiteral("none.txt"));
  pane.OnExport();
  EXPECT_FALSE(QFile::exists(exportPath));
}

TEST_F(HistogramPaneTest, ZoomButtonsStopAtTheLimitsAndNeedAHistogram) {
  const int zoomButtons[] = {CHistogramPane::kCmdZoomInX,   CHistogramPane::kCmdZoomOutX,
                             CHistogramPane::kCmdZoomInY,   CHistogramPane::kCmdZoomOutY,
                             CHistogramPane::kCmdResetZoom, CHistogramPane::kCmdExport,
                             CHistogramPane::kCmdPause};
  // No histogram has been set yet, so every command but the options must be off.
  for (const int command : zoomButtons) EXPECT_FALSE(Enabled(command)) << command;
  EXPECT_TRUE(Enabled(CHistogramPane::kCmdOptions));
  ShowFeed(ComputeHistogramFeed(fixtures::Rgb24Filled(2, 2, 1, 2, 3)));
  EXPECT_TRUE(Enabled(CHistogramPane::kCmdZoomInX));
  // Zoom starts at 100, its lower limit, so there is nothing to zoom out of.
  EXPECT_FALSE(Enabled(CHistogramPane::kCmdZoomOutX));
  EXPECT_TRUE(Enabled(CHistogramPane::kCmdResetZoom));
  // Goes on past the limit on purpose: the surplus triggers must change nothing.
  for (int i = 0; i < 12; ++i) pane.Action(CHistogramPane::kCmdZoomInX)->trigger();
  EXPECT_EQ(pane.Control()->horizontalZoom, CHistogramCtrl::kMaxZoom);
  EXPECT_FALSE(Enabled(CHistogramPane::kCmdZoomInX));
  EXPECT_TRUE(Enabled(CHistogramPane::kCmdZoomOutX));
  // The two axes have separate zooms, so reaching the horizontal limit leaves the vertical one
  // free.
  EXPECT_TRUE(Enabled(CHistogramPane::kCmdZoomInY));
  pane.Action(CHistogramPane::kCmdResetZoom)->trigger();
  EXPECT_EQ(pane.Control()->horizontalZoom, 100);
  EXPECT_TRUE(Enabled(CHistogramPane::kCmdZoomInX));
  EXPECT_FALSE(Enabled(CHistogramPane::kCmdZoomOutX));
}

TEST_F(HistogramPaneTest, TheCallbackFollowsVisibilityAndPause) {
  ScriptedCamera camera;
  camera.deep = 0;
  // Shown before attaching, so AttachCamera registers the callback at once.
  pane.show();
  pane.AttachCamera(&camera, CHistogramPane::kCameraMode);
  EXPECT_TRUE(camera.Registered());
  camera.Deliver(8, false, 4);  // the first histogram formats the control
  camera.Deliver(8, false, 4);
  // A delivered histogram waits in the control until it is painted; HasData is checked after that.
  Paint();
  ASSERT_TRUE(pane.Control()->HasData());
  pane.hide();
  // Both sides are checked: the camera has lost its callback and the pane's own gate is closed.
  EXPECT_FALSE(camera.Registered());
  EXPECT_FALSE(pane.Registered());
  pane.show();
  EXPECT_TRUE(camera.Registered());
  pane.Action(CHistogramPane::kCmdPause)->trigger();
  EXPECT_TRUE(pane.Paused());
  EXPECT_TRUE(pane.Action(CHistogramPane::kCmdPause)->isChecked());
  EXPECT_FALSE(camera.Registered());
  pane.hide();
  pane.show();
  EXPECT_FALSE(camera.Registered()) << "showing a paused pane leaves the callback off";
  // Pausing keeps the last histogram.
  EXPECT_TRUE(pane.Control()->HasData());
  pane.Action(CHistogramPane::kCmdPause)->trigger();
  EXPECT_TRUE(camera.Registered());
  // Detaching with the camera removes the callback; a stale call finds nothing.
  void* const oldContext = camera.context;
  HistogramCamera::Callback stale = camera.callback;
  pane.AttachCamera(&camera, 0);
  EXPECT_FALSE(camera.Registered());
  EXPECT_EQ(pane.Camera(), nullptr);
  const uint32_t counts[256] = {};
  // Calls the old callback directly, as a late call would. Its context must still be valid here,
  // with the gate turning the call away.
  stale(counts, 8, 256, oldContext);
  EXPECT_EQ(camera.registrations.back(), false);
}

TEST_F(HistogramPaneTest, AttachingReadsDepthAndChannelsAndLettingGoClears) {
  struct Case {
    int32_t deep;
    bool mono;
    int32_t chrome;
    int bits;
    bool monochrome;
  };
  // In order: no depth, a monochrome sensor, a colour camera with chrome on, and a colour camera
  // with chrome off. Only the last counts as colour.
  for (const Case c : {Case{0, false, 0, 0, false}, Case{1, true, 0, 1, true},
                       Case{1, false, 1, 1, true}, Case{1, false, 0, 1, false}}) {
    ScriptedCamera camera;
    camera.deep = c.deep, camera.mono = c.mono, camera.chrome = c.chrome;
    pane.AttachCamera(&camera, CHistogramPane::kCameraMode);
    EXPECT_EQ(pane.Control()->Bits(), c.bits);
    // Without a depth there is no format, so the channel count is not compared.
    if (c.bits != 0) {
      EXPECT_EQ(pane.Control()->Monochrome(), c.monochrome);
    }
    EXPECT_FALSE(camera.Registered()) << "a hidden pane registers nothing";
    // Another kind of source: the camera is let go without a call and the pane cleared.
    pane.AttachCamera(nullptr, 2);
    EXPECT_EQ(pane.Camera(), nullptr);
    EXPECT_EQ(pane.Control()->Bits(), 0);
  }
}

TEST_F(HistogramPaneTest, ACameraWithoutTheDepthOptionKeepsTheFormatUntilItsFirstHistogram) {
  // Gives the control an 8-bit format first, so that keeping it can be told from having none.
  ShowFeed(ComputeHistogramFeed(fixtures::Rgb24Filled(2, 2, 1, 2, 3)));
  // Stays attached to the end and is destroyed before the fixture's pane, so the pane's destructor
  // must manage without calling it.
  ScriptedCamera camera;
  // Negative as a signed number, which AttachCamera's test for >= 0 takes as no answer.
  camera.optionResult = int32_t(0x80004001u);
  pane.show();
  pane.AttachCamera(&camera, CHistogramPane::kCameraMode);
  EXPECT_EQ(pane.Control()->Bits(), 8);
  EXPECT_FALSE(pane.Control()->Queued());
  ASSERT_TRUE(camera.Registered()) << "the callback is registered all the same";
  camera.Deliver(12, true, 9);
  // The histogram's own format, 12-bit monochrome, has replaced the picture's 8-bit one.
  EXPECT_EQ(pane.Control()->Bits(), 12);
  EXPECT_TRUE(pane.Control()->Monochrome());
  EXPECT_TRUE(pane.Control()->Queued());
  camera.Deliver(12, true, 9);
  Paint();
  ASSERT_EQ(pane.Control()->ShownCounts().size(), 4096u);
  // 12 bits give 4096 bins, so 4095 is the last; its 9 shows that the whole block arrived.
  EXPECT_EQ(pane.Control()->ShownCounts()[4095], 9u);
}

TEST_F(HistogramPaneTest, OptionsDialogStoresTheAxisAndTheStatisticsLine) {
  CHistogramOptionDlg dialog(pane.Control(), &settings);
  EXPECT_EQ(dialog.AxisCombo()->count(), 2);
  EXPECT_EQ(dialog.AxisCombo()->currentIndex(), 1);  // logarithmic by default
  EXPECT_FALSE(dialog.VarCheck()->isChecked());
  dialog.AxisCombo()->setCurrentIndex(0);
  dialog.VarCheck()->setChecked(true);
  dialog.accept();
  EXPECT_TRUE(pane.Control()->linear);
  EXPECT_TRUE(pane.Control()->var);
  // The default of -1 differs from both stored values, so a missing entry cannot pass for one.
  EXPECT_EQ(profile.GetProfileInt("Histogram", "Linear", -1), 1);
  EXPECT_EQ(profile.GetProfileInt("Histogram", "Var", -1), 1);
  // A new control reads them; a value that is not an integer reads as the default.
  EXPECT_TRUE(CHistogramCtrl(&settings).linear);
  // Stored as a string, not an integer, so a new control falls back to no statistics line.
  profile.WriteProfileString("Histogram", "Var", "1");
  EXPECT_FALSE(CHistogramCtrl(&settings).var);
  CHistogramOptionDlg again(pane.Control(), &settings);
  EXPECT_EQ(again.AxisCombo()->currentIndex(), 0);
  // Still checked although the stored value is now unusable: the dialog takes its start from the
  // control's fields, not from the settings.
  EXPECT_TRUE(again.VarCheck()->isChecked());
}

}  // namespace
