// The browser's batch commands: which files they take and when they are enabled, and,
// in the started program with its real image windows, stitching and HDR of picture
// files through the progress dialog and the main frame's 1156 and 1159, the
// focus-stacking wizard in browse mode, and the colour composite in selection order.
#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QWizard>
#include <gtest/gtest.h>

#include <atomic>

#include "app.h"
#include "browse_file_ops_batch.h"
#include "composite_dialog.h"
#include "edf_engine.h"
#include "edf_progress_dialog.h"
#include "edf_wizard.h"
#include "image_frames.h"
#include "imaging/dib_fixtures.h"
#include "main_frame.h"
#include "modal_helper.h"
#include "pixwork/pixwork_test_pictures.h"
#include "rastio/rastio.h"
#include "recording_message_sink.h"
#include "startup_fixture.h"
#include "tab_group_area.h"
#include "view/scope_view.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Builds a listing entry without a file behind it. Zero bits stand for a picture whose format is
// not known yet, so `done` turns false with them; the default of 24 bits and 64 x 48 makes an
// entry that fits a composite.
BatchItem Item(const char* path, bool selected = false, int bits = 24) {
  BatchItem item;
  item.path = QString::fromUtf8(path);
  item.selected = selected;
  item.bit_count = bits;
  item.done = bits != 0;
  item.width = 64;
  item.height = 48;
  return item;
}

// A single selected item counts like no selection, so "one selected" expects both paths. The link
// stands for its target when it is taken, and drops out like any unselected item once two others
// are selected.
TEST(BrowseBatchRules, TheSourceSetIsEveryItemBelowTwoSelectedElseTheSelection) {
  BatchItem link = Item("/f/b.png");
  link.link_target = QStringLiteral("/elsewhere/b.tif");
  const struct {
    const char* what;
    std::vector<BatchItem> items;
    QStringList paths;
  } cases[] = {
      {"none selected", {Item("/f/a.png"), link, Item("/f/c.png")}, {"/f/a.png", "/elsewhere/b.tif", "/f/c.png"}},
      {"one selected", {Item("/f/a.png"), Item("/f/c.png", true)}, {"/f/a.png", "/f/c.png"}},
      {"two selected", {Item("/f/a.png", true), link, Item("/f/c.png", true)}, {"/f/a.png", "/f/c.png"}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(BatchSourceSet(c.items), c.paths) << c.what;
}

// Enabling is stricter than the source set: with one of three items selected, BatchSourceSet still
// gives all three, yet stitching is off. HDR shares the stitch column. In these rows focus
// stacking is on only where the items that count are 24-bit, and the composite needs a selection
// of loaded pictures of one size.
TEST(BrowseBatchRules, EnableRules) {
  auto sized = [](BatchItem i, int w, int h) {
    i.width = w;
    i.height = h;
    return i;
  };
  // Bit depth alone does not decide about 8-bit pictures: grey ones can be a colour channel,
  // coloured ones cannot.
  auto grey = [](BatchItem i) {
    i.grey = true;
    return i;
  };
  // Clears `done` but keeps the bit count, so the row tests the flag apart from an unknown format.
  // Only the composite waits for it.
  auto loading = [](BatchItem i) {
    i.done = false;
    return i;
  };
  const struct {
    const char* what;
    std::vector<BatchItem> items;
    bool stitch, edf, composite;
  } cases[] = {
      {"one item", {Item("/a")}, false, false, false},
      {"two listed, none selected", {Item("/a"), Item("/b")}, true, true, false},
      {"exactly one selected", {Item("/a", true), Item("/b"), Item("/c")}, false, false, true},
      {"two selected", {Item("/a", true), Item("/b"), Item("/c", true)}, true, true, true},
      {"a selected bit count not known yet", {Item("/a", true), Item("/b", true, 0)}, true, false, false},
      {"an unselected 8-bit item does not matter", {Item("/a", true), Item("/b", false, 8), Item("/c", true)}, true,
       true, true},
      {"none selected and one item not known yet", {Item("/a"), Item("/b", false, 0)}, true, false, false},
      {"selected items of two sizes", {Item("/a", true), sized(Item("/b", true), 64, 40)}, true, true, false},
      {"a selected thumbnail still loading", {Item("/a", true), loading(Item("/b", true))}, true, true, false},
      {"grey 8-bit and 48-bit channels", {grey(Item("/a", true, 8)), Item("/b", true, 48)}, true, false, true},
      {"8-bit colour is no channel", {Item("/a", true, 8), Item("/b", true)}, true, false, false},
      {"16-bit is no channel", {Item("/a", true, 16)}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BatchCommandEnabled(kCmdBrowseStitch, c.items, false), c.stitch);
    EXPECT_EQ(BatchCommandEnabled(kCmdBrowseHdr, c.items, false), c.stitch);
    EXPECT_EQ(BatchCommandEnabled(kCmdBrowseEdf, c.items, false), c.edf);
    EXPECT_EQ(BatchCommandEnabled(kCmdBrowseComposite, c.items, false), c.composite);
    EXPECT_EQ(BatchCommandEnabled(kCmdBrowseComposite, c.items, true), false) << "a composite dialog is open";
  }
  // A command that is none of the batch commands gives no value rather than false, so "not mine"
  // and "disabled" stay apart.
  EXPECT_FALSE(BatchCommandEnabled(57634, {}, false).has_value());
}

// A 24-bit picture of a part of a scene.
Dib Crop(const cv::Mat& scene, const cv::Rect& part) {
  // `part` has to lie inside the scene, because at() does not check its bounds in a release build.
  // Rect(300, 0, 500, 400) of an 800-wide scene ends exactly at column 799.
  Dib d = fixtures::Rgb24Filled(part.width, part.height, 0, 0, 0);
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x) {
      // at() takes the row first, so the y offset leads. With part.x = 300, pixel x = 10 comes
      // from column 310.
      const cv::Vec3b bgr = scene.at<cv::Vec3b>(part.y + y, part.x + x);
      // The channels are in blue, green, red order, as in a 24-bit DIB, so channel c becomes byte
      // c without a swap.
      for (int c = 0; c < 3; ++c) fixtures::SetByte(d, x, y, c, bgr[c]);
    }
  return d;
}

class ProgramBrowseBatch : public StartupTest {
 protected:
  // The frame factory goes into env_ before RunStartup receives it. The job receiver and the
  // services take the main frame and the profile out of state_, so they follow the start. A fatal
  // failure here makes gtest skip the test body but still run TearDown.
  void SetUp() override {
    StartupTest::SetUp();
    ASSERT_TRUE(files_.isValid());
    WriteBranding("", "");
    env_.child_frames = ImageFrameFactory(&state_);
    ASSERT_TRUE(RunStartup(env_, &state_).proceed);
    InstallBrowseJobReceiver(Frame());
    services_.owner = Frame();
    services_.frame = Frame();
    services_.profile = state_.profile;
    // Wraps the real progress dialog only to count destroyed jobs. The hook is set before the
    // dialog gets the job, so that no end of a job can be missed.
    services_.run_progress = [this](QWidget* owner, const std::shared_ptr<FileJobContext>& job) {
      job->on_destroyed = [this] { ++deletions_; };
      return RunFileJobProgress(owner, job);
    };
  }
  // The program shuts down first, while the surroundings that the base fixture set up still stand.
  void TearDown() override {
    RunShutdown(&state_);
    StartupTest::TearDown();
  }
  CMainFrame* Frame() { return state_.main_frame.get(); }
  std::vector<QWidget*> Windows() { return Frame()->TabGroups()->Children(); }
  CScopeView* ViewOf(QWidget* window) { return window ? window->findChild<CScopeView*>() : nullptr; }
  // Rastio_Save answers 0 on failure. That is only recorded, and the path is returned all the
  // same.
  QString Write(const char* name, const Dib& picture) {
    const QString path = files_.filePath(QString::fromUtf8(name));
    EXPECT_NE(Rastio_Save(QFile::encodeName(path).constData(), &picture.header(), nullptr), 0) << name;
    return path;
  }
  // The entry claims 24 bits and 64 x 48 whatever the file holds, or even when there is no file. A
  // grey, smaller or missing picture therefore comes to light only when the command reads the
  // files.
  static BatchItem At(const QString& path, bool selected = false, uint32_t order = 0) {
    BatchItem item;
    item.path = path;
    item.selected = selected;
    item.selection_order = order;
    item.bit_count = 24;
    item.done = true;
    item.width = 64;
    item.height = 48;
    return item;
  }
  // Waits for exactly one destroyed job, so a test that runs several jobs has to set deletions_
  // back to 0 before each of them.
  bool JobGone() {
    return WaitFor([this] { return deletions_ == 1; });
  }

  QTemporaryDir files_;
  BrowseBatchServices services_;
  // Atomic, so that the count holds whichever thread releases the last reference to a job.
  std::atomic<int> deletions_{0};
  RecordingMessageSink boxes_;
};

TEST_F(ProgramBrowseBatch, AStitchOfFilesEndsInANewImageWindow) {
  // The crops cover columns 0 to 499 and 300 to 799 and so share 200 columns, the overlap by which
  // the two can be matched.
  const cv::Mat scene = pixwork_test::Scene(800, 400, 17);
  const QString left = Write("left.png", Crop(scene, cv::Rect(0, 0, 500, 400)));
  const QString grey = Write("grey.bmp", fixtures::Grey8Filled(500, 400, 9));
  const QString right = Write("right.png", Crop(scene, cv::Rect(300, 0, 500, 400)));
  // Takes the place of the options wizard, so the run needs no input. The stitch service itself is
  // not replaced in this test.
  services_.stitch_sheet = [](QWidget*) {
    StitchOptions options;
    options.direction = 2;
    options.seam_finder = 1;
    return std::optional<StitchOptions>(options);
  };
  // None selected: every listed file; the grey one and a missing one are left out.
  RunBrowseStitch(services_, {At(left), At(grey), At(files_.filePath(QStringLiteral("gone.png"))), At(right)});
  ASSERT_TRUE(JobGone());
  ASSERT_EQ(Windows().size(), 1u);
  CScopeView* view = ViewOf(Windows()[0]);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->HasImage());
  // Wider than either 500-pixel input means that the two were really joined. The exact width is
  // left open, as it depends on the matching and warping.
  EXPECT_GT(view->Picture().width(), 500u);
  EXPECT_EQ(view->Picture().bitCount(), 24);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(ProgramBrowseBatch, TheWizardsValuesAndTheFilesReachTheStitchInOrder) {
  // Each file has its own width, which serves as its name in the stub below: 50 and 40 mean c,
  // then b. A 35 would show that the selected grey file had slipped through.
  const QString a = Write("a.png", fixtures::Rgb24Filled(30, 20, 1, 2, 3));
  const QString skipped = Write("skipped.bmp", fixtures::Grey8Filled(35, 20, 9));
  const QString b = Write("b.tif", fixtures::Rgb24Filled(40, 20, 1, 2, 3));
  const QString c = Write("c.bmp", fixtures::Rgb24Filled(50, 20, 1, 2, 3));
  // Apart from the two ones, the values all differ, so a field that ends up in another's place
  // shows in the comparison.
  const StitchOptions chosen{.direction = 1, .match_confidence = 11, .confidence_threshold = 22, .match_strength = 33,
                             .blend_strength = 44, .warp_type = 5, .feature = 0, .seam_finder = 3,
                             .exposure_compensation = 2, .bundle_adjustment = 1};
  services_.stitch_sheet = [&](QWidget*) { return std::optional<StitchOptions>(chosen); };
  StitchOptions seen{};
  std::vector<unsigned> widths;
  // Stands in for the stitching and notes what reaches it. The locals it refers to are read only
  // after JobGone. The empty Dib it returns counts as a failed stitch, which brings up the message
  // checked at the end.
  services_.stitch = [&](const StitchOptions& o, std::vector<Dib>& copies, const std::function<void(int)>&,
                         const std::function<bool()>&) {
    seen = o;
    for (const Dib& d : copies) widths.push_back(d.width());
    return Dib();
  };
  // Two selected of five: only those, in list order.
  RunBrowseStitch(services_, {At(c, true), At(skipped, true), At(a), At(b, true), At(a)});
  ASSERT_TRUE(JobGone());
  EXPECT_EQ(widths, (std::vector<unsigned>{50, 40}));
  EXPECT_EQ(std::tie(seen.direction, seen.match_confidence, seen.confidence_threshold, seen.match_strength,
                     seen.blend_strength, seen.warp_type, seen.feature, seen.seam_finder, seen.exposure_compensation,
                     seen.bundle_adjustment),
            std::make_tuple(1, 11, 22, 33, 44, 5, 0, 3, 2, 1));
  // No picture came back: the stitch failed and says so.
  ASSERT_TRUE(WaitFor([this] { return !boxes_.shown.empty(); }));
  EXPECT_EQ(boxes_.shown[0].text, xlate_qstring("ids_stitchfail"));
  EXPECT_TRUE(Windows().empty());
}

TEST_F(ProgramBrowseBatch, ACancelledStitchShowsNothing) {
  const QString a = Write("a.png", fixtures::Rgb24Filled(30, 20, 1, 2, 3));
  const QString b = Write("b.png", fixtures::Rgb24Filled(30, 20, 1, 2, 3));
  // The wizard cancelled: no job.
  services_.stitch_sheet = [](QWidget*) { return std::optional<StitchOptions>(); };
  RunBrowseStitch(services_, {At(a), At(b)});
  // No wait is needed: without options no job is made, so the count is still 0 when the call
  // returns.
  EXPECT_EQ(deletions_, 0);

  // The progress dialog cancelled while the stitch runs.
  services_.stitch_sheet = [](QWidget*) { return std::optional<StitchOptions>(StitchOptions{}); };
  // Runs until it is cancelled, so the job can end only through the rejected progress dialog. The
  // short sleep keeps the loop from spinning at full speed.
  services_.stitch = [](const StitchOptions&, std::vector<Dib>&, const std::function<void(int)>& progress,
                        const std::function<bool()>& cancelled) {
    while (!cancelled()) {
      progress(10);
      QThread::msleep(1);
    }
    return Dib();
  };
  // Has to be armed before the run, which opens the dialog that is to be rejected.
  WhenModalOpens([](QDialog* d) { d->reject(); });
  RunBrowseStitch(services_, {At(a), At(b)});
  ASSERT_TRUE(JobGone());
  // Delivers what is still queued, so that a late window or message would be there to fail the two
  // checks.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Windows().empty());
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(ProgramBrowseBatch, HdrOfFilesOpensTheMergeOrNamesItsTwoErrors) {
  const cv::Mat scene = pixwork_test::Scene(64, 48, 31);
  QStringList exposures;
  for (const double gain : {0.4, 1.0, 2.0}) {
    cv::Mat exposure;
    // convertTo rounds and clips to 0..255: a value of 200 becomes 80, 200 and 255 for the three
    // gains, like a dark, a normal and an overexposed shot.
    scene.convertTo(exposure, CV_8UC3, gain);
    // The size is read before the new path is appended, so the files are named e0.png, e1.png and
    // e2.png.
    exposures << Write(QStringLiteral("e%1.png").arg(exposures.size()).toUtf8().constData(),
                       Crop(exposure, cv::Rect(0, 0, 64, 48)));
  }
  // At() still claims 64 x 48 for this 64 x 40 file, so the mismatch can be found only from the
  // pictures themselves.
  const QString smaller = Write("smaller.png", fixtures::Rgb24Filled(64, 40, 1, 2, 3));
  const QString grey = Write("grey.bmp", fixtures::Grey8Filled(64, 48, 9));
  const struct {
    const char* what;
    QStringList paths;
    const char* message;  // null: a new window
  } cases[] = {
      {"three exposures", exposures, nullptr},
      {"two sizes", {exposures[0], smaller, exposures[1]}, "ids_imagesizemismatch"},
      {"a grey picture", {exposures[0], grey, exposures[1]}, "ids_hdrfail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter and the recorded messages are shared by all rows and start afresh for each.
    // Windows stay open from row to row, so their number is compared with the one before the run.
    deletions_ = 0;
    boxes_.shown.clear();
    const size_t windows = Windows().size();
    std::vector<BatchItem> items;
    for (const QString& p : c.paths) items.push_back(At(p));
    RunBrowseHdr(services_, items);
    ASSERT_TRUE(JobGone());
    QCoreApplication::processEvents();
    if (c.message) {
      ASSERT_EQ(boxes_.shown.size(), 1u);
      EXPECT_EQ(boxes_.shown[0].text, xlate_qstring(c.message));
      // Two empty texts would compare equal, so this makes sure that the table really has the
      // message.
      EXPECT_FALSE(boxes_.shown[0].text.isEmpty());
      EXPECT_EQ(Windows().size(), windows);
      continue;
    }
    EXPECT_TRUE(boxes_.shown.empty());
    ASSERT_EQ(Windows().size(), windows + 1);
    CScopeView* view = ViewOf(Windows().back());
    ASSERT_TRUE(view && view->HasImage());
    EXPECT_EQ(view->Picture().width(), 64u);
    EXPECT_EQ(view->Picture().height(), 48u);
  }
}

TEST_F(ProgramBrowseBatch, TheFocusStackingWizardInBrowseModeTakesTheSelectedItemsInDisplayOrder) {
  // The engine has to run before the wizard starts its work, and it is stopped only after the
  // command has returned.
  edf_engine_start();
  const QString a = Write("a.png", fixtures::Rgb24Filled(30, 20, 1, 2, 3));
  const QString b = Write("b.png", fixtures::Rgb24Filled(30, 20, 1, 2, 3));
  const QString c = Write("c.png", fixtures::Rgb24Filled(30, 20, 1, 2, 3));
  // link.png is never created; only its target b.png exists, and that is the path expected in the
  // list. The selection orders 3, 1, 2 would give b, a, c, while the expected c, b, a is the order
  // of display.
  BatchItem link = At(files_.filePath(QStringLiteral("link.png")), true, 1);
  link.link_target = b;
  int mode = -1;
  std::vector<std::string> paths;
  // Two dialogs open one after the other. The handler for the progress dialog is armed inside the
  // wizard's handler, before the click on Finish brings it up, and it takes the paths before it
  // rejects the dialog.
  WhenModalOpens([&](QDialog* d) {
    auto* sheet = qobject_cast<CEdfPropertySheet*>(d);
    if (!sheet) return d->reject();
    mode = sheet->mode;
    WhenModalOpens([&](QDialog* progress) {
      if (auto* p = qobject_cast<CEDFProgessDlg*>(progress)) paths = p->Paths();
      progress->reject();
    });
    while (sheet->nextId() != -1) sheet->next();
    // The loop above stops on the last page, where nextId() is -1 and Finish is the way on.
    sheet->button(QWizard::FinishButton)->click();
  });
  RunBrowseEdf(services_, {At(c, true, 3), At(a), link, At(a, true, 2)});
  edf_engine_stop();
  // The start value -1 would mean that the wizard never opened.
  EXPECT_EQ(mode, 0);
  const auto local = [](const QString& p) { return QFile::encodeName(p).toStdString(); };
  EXPECT_EQ(paths, (std::vector<std::string>{local(c), local(b), local(a)}));
}

TEST_F(ProgramBrowseBatch, CompositeChannelsFollowTheSelectionOrder) {
  // The fill bytes come in blue, green, red order, so 0, 0, 200 is a red picture.
  const QString red = Write("red.png", fixtures::Rgb24Filled(64, 48, 0, 0, 200));
  const QString green = Write("green.png", fixtures::Rgb24Filled(64, 48, 0, 200, 0));
  const QString blue = Write("blue.png", fixtures::Rgb24Filled(64, 48, 200, 0, 0));
  // Listed red, green, blue; selected blue first, then red, then green.
  RunBrowseComposite(services_, {At(red, true, 2), At(green, true, 3), At(blue, true, 1)});
  QCoreApplication::processEvents();
  EXPECT_EQ(Windows().size(), 3u);
  composite::CDialogColorComposite* dialog = nullptr;
  // Looks through all composite dialogs below the frame and keeps the last one that has a window
  // and is not live.
  for (auto* d : Frame()->findChildren<composite::CDialogColorComposite*>())
    if (!d->Live() && d->HasWindow()) dialog = d;
  ASSERT_NE(dialog, nullptr);
  QStringList order;
  for (const composite::CompositeChannel& channel : dialog->Scene().channels)
    order << QString::fromStdString(channel.name);
  EXPECT_EQ(order, (QStringList{"blue.png", "red.png", "green.png"}));

  // A second run while the dialog is open does nothing.
  RunBrowseComposite(services_, {At(red, true, 1), At(green, true, 2)});
  // Red and green would have brought the number to five if the second run had opened its sources.
  EXPECT_EQ(Windows().size(), 3u);
  // The dialog has to be gone before the next run, which would otherwise do nothing, as just
  // shown.
  dialog->close();
  QCoreApplication::processEvents();

  // A source that is gone is reported and ends the command; the windows opened stay.
  const QString gone = files_.filePath(QStringLiteral("gone.png"));
  RunBrowseComposite(services_, {At(red, true, 1), At(gone, true, 2)});
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_TRUE(boxes_.shown[0].text.contains(gone));
}

}  // namespace
}  // namespace kestrix
