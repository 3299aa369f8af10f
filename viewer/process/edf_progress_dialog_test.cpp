// The focus-stacking progress dialog over the real engine: image and file jobs on a
// small synthetic focus series end with the result at the main frame, failures of file
// jobs name the file, a cancelled job leaves the engine ready, a job above the
// engine's limit is refused before submission, and Enter never closes the dialog.
#include "edf_progress_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "edf_test_support.h"
#include "edf_wizard.h"
#include "foundation/modal_helper.h"
#include "foundation/profile_store.h"
#include "imaging/dib_fixtures.h"
#include "rastio/rastio.h"
#include "shell/frame_window_commands.h"
#include "shell/result_events.h"

namespace kestrix {
namespace {

using namespace fixtures;

constexpr int kWidth = 64, kHeight = 48;

// Stands for the main frame: keeps the results and outcomes posted to it.
class ResultSink : public QObject {
 public:
  bool event(QEvent* e) override {
    if (int(e->type()) == kStackingResultMessage) {
      auto* r = static_cast<StackingResultEvent*>(e);
      // The picture is moved out of the event, because Qt deletes a posted event once it is
      // delivered.
      results.push_back({std::move(r->dib), r->pixel_scale, r->captured});
      return true;
    }
    if (int(e->type()) == kFocusStackingOutcome) {
      auto* o = static_cast<FocusStackingOutcomeEvent*>(e);
      outcomes.push_back({o->code, o->file});
      return true;
    }
    return QObject::event(e);
  }
  struct Result {
    Dib dib;
    double resolution;
    bool temporary;
  };
  std::vector<Result> results;
  std::vector<std::pair<int, QString>> outcomes;
};

// Frame k of a focus series: one textured picture blurred by k % 3, the form the
// engine's own tests stack.
Dib FocusFrame(int k) {
  // The texture is made once and shared, so the frames differ only in their blur. Frame 3 would be
  // blurred like frame 0 again.
  static const edf_test::Rows sharp = edf_test::Texture(kWidth, kHeight, 21);
  const edf_test::Rows rows = edf_test::Blurred(sharp, kWidth, kHeight, k % 3);
  Dib dib = Rgb24Filled(kWidth, kHeight, 0, 0, 0);
  // The plain copy relies on both sides having the same row layout; 64 pixels of 3 bytes make 192,
  // a multiple of 4, so the rows need no padding.
  std::memcpy(DibGetBits(dib), rows.data(), rows.size());
  return dib;
}

class EdfProgress : public ::testing::Test {
 public:
  // Each test gets its own engine start and stop, so a job left over from one test cannot run into
  // the next.
  void SetUp() override { edf_engine_start(); }
  void TearDown() override { edf_engine_stop(); }

  static bool WaitClosed(QDialog& dialog) {
    // The wait has to process events, because the engine's messages reach the dialog as posted
    // events; a plain sleep would never let it close. It gives up after 20 seconds.
    return QTest::qWaitFor([&] { return !dialog.isVisible(); }, 20000);
  }
  std::string Dir() {
    // The process id in the name keeps test programs running at the same time out of each other's
    // files.
    const auto dir = std::filesystem::path(std::getenv("OSTREL_TEST_TMP") ? std::getenv("OSTREL_TEST_TMP") : "/tmp") /
                     ("edf_progress." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
  }
  std::string Write(const Dib& dib, const std::string& name) {
    const std::string path = Dir() + "/" + name;
    EXPECT_NE(Rastio_Save(path.c_str(), &dib.header(), nullptr), 0) << path;
    return path;
  }
  ResultSink frame;
};

TEST_F(EdfProgress, TheModeWordPacksAlignmentAndMethod) {
  const EdfOptions options{};
  // The dialog is never shown, so no job starts; the word for alignment 2 and method 1 is 2 * 256
  // + 1 = 513.
  CEDFProgessDlg dialog(BrowseItemsSnapshot{}, 1, 2, options, &frame);
  EXPECT_EQ(dialog.ModeWord(), 2 * 256 + 1);
}

TEST(EdfBrowsePaths, TheSelectedItemsOrEveryItemAndLinksForTheirTargets) {
  // The cases cover both sides of the two limits: more than one selected, and more than one item
  // in all. A link counts as its target whether it was selected or taken with the rest.
  const struct {
    const char* what;
    BrowseItemsSnapshot items;
    std::vector<std::string> paths;
  } cases[] = {
      {"two selected", {{"/a", "", true}, {"/b", "", false}, {"/c", "", true}}, {"/a", "/c"}},
      {"one selected takes all", {{"/a", "", true}, {"/b", "/t/b", false}}, {"/a", "/t/b"}},
      {"none selected takes all", {{"/a", "", false}, {"/b", "", false}, {"/c", "", false}}, {"/a", "/b", "/c"}},
      {"a single item is no job", {{"/a", "", true}}, {}},
      {"an empty browser", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CollectEdfPaths(c.items), c.paths) << c.what;
}

TEST_F(EdfProgress, AnImageJobHandsTheFusedPictureToTheMainFrame) {
  for (int mode : {1, 2}) {
    std::vector<Dib> frames;
    for (int k = 0; k < 3; ++k) frames.push_back(FocusFrame(k));
    // An unusual value set only on the first picture, so finding it in the result shows whose
    // header was used.
    frames[0].header().biXPelsPerMeter = 3780;
    EdfOptions options{};
    options.word[0] = 0;  // frame 0 is the reference
    CEDFProgessDlg dialog(mode, {&frames[0], &frames[1], &frames[2]}, 2, 0, options, true, 2500.0, &frame);
    EXPECT_TRUE(dialog.HasResult());
    dialog.show();
    // No wait is needed: the show event submits the job before show() returns.
    EXPECT_TRUE(dialog.Submitted());
    ASSERT_TRUE(WaitClosed(dialog)) << "mode " << mode;
    // The dialog can close while the result is still queued for the main frame, so the result gets
    // a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.results.empty(); }, 5000));
    const ResultSink::Result& r = frame.results.back();
    ASSERT_FALSE(r.dib.empty());
    EXPECT_EQ(r.dib.bitCount(), 24);
    EXPECT_EQ(int(r.dib.width()), kWidth);
    EXPECT_EQ(int(r.dib.height()), kHeight);
    EXPECT_EQ(r.dib.header().biXPelsPerMeter, 3780) << "the first picture's header";
    EXPECT_EQ(r.resolution, 2500.0);
    EXPECT_TRUE(r.temporary);
    EXPECT_FALSE(dialog.HasResult()) << "given up to the main frame";
    // Frame 0 is the sharp one: the fused picture is nearer to it than the most
    // blurred frame is.
    const auto off = [&](const Dib& picture) {
      // Mean absolute difference from frame 0 over byte 1 of each pixel. The result must come to
      // less than half of what the most blurred frame gives, so returning a blurred input
      // unchanged would fail.
      double sum = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) sum += std::abs(int(Byte(picture, x, y, 1)) - int(Byte(frames[0], x, y, 1)));
      return sum / (kWidth * kHeight);
    };
    EXPECT_LT(off(r.dib), off(frames[2]) / 2) << "mode " << mode;
    EXPECT_TRUE(frame.outcomes.empty());
    // Both modes share one sink; without this the second round would find the first round's
    // picture and not wait for its own.
    frame.results.clear();
  }
}

TEST_F(EdfProgress, CancelDuringAJobClosesAndTheEngineTakesTheNextJobAtOnce) {
  std::vector<Dib> big;
  // Many large frames, together with an alignment, make it likely that the engine is still busy
  // when Cancel is clicked.
  for (int k = 0; k < 24; ++k) big.push_back(Rgb24Filled(768, 576, uint8_t(k), 80, 120));
  std::vector<const Dib*> pointers;
  for (const Dib& d : big) pointers.push_back(&d);
  EdfOptions options{107, 125, 93, 0, 0, 10};
  CEDFProgessDlg slow(1, pointers, 0, 2, options, false, 0, &frame);
  slow.show();
  ASSERT_TRUE(slow.Submitted());
  // The button is found by its object name, the text of kCancel.
  slow.findChild<QPushButton*>("1216")->click();
  // The click returns only after reject() has made the engine idle and closed the dialog, so no
  // waiting is needed here.
  EXPECT_FALSE(slow.isVisible());
  // Delivers whatever is still queued, so that the two empty lists below mean nothing was sent,
  // not merely nothing received yet.
  QCoreApplication::processEvents();
  EXPECT_TRUE(frame.results.empty()) << "a cancelled job opens nothing";
  EXPECT_TRUE(frame.outcomes.empty()) << "image jobs close without a message";

  std::vector<Dib> frames;
  for (int k = 0; k < 2; ++k) frames.push_back(FocusFrame(k));
  // The engine is not restarted in between, so this job also shows that the cancel left nothing
  // behind that blocks it.
  CEDFProgessDlg next(1, {&frames[0], &frames[1]}, 2, 0, EdfOptions{}, false, 0, &frame);
  next.show();
  ASSERT_TRUE(WaitClosed(next));
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame.results.size() == 1; }, 5000));
}

TEST_F(EdfProgress, AFileJobEndsWithThePictureOrNamesTheFileItCouldNotOpen) {
  const std::string a = Write(FocusFrame(0), "f0.tif");
  const std::string c = Write(FocusFrame(1), "f2.tif");
  const std::string missing = Dir() + "/gone/f1.tif";
  {
    // The middle item is a link whose target is gone.
    const BrowseItemsSnapshot items = {{a, "", false}, {Dir() + "/f1.lnk", missing, false}, {c, "", false}};
    CEDFProgessDlg dialog(items, 2, 0, EdfOptions{}, &frame);
    EXPECT_EQ(dialog.Paths(), (std::vector<std::string>{a, missing, c}));
    dialog.show();
    ASSERT_TRUE(WaitClosed(dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.outcomes.empty(); }, 5000));
    // The failed file has index 1, and the name reported is the link's target, not the link,
    // because paths_ holds targets.
    EXPECT_EQ(frame.outcomes.back(), (std::pair<int, QString>{kEdfOpenFailed, QString::fromStdString(missing)}));
    EXPECT_TRUE(frame.results.empty());
  }
  {
    // Both items are selected here, so this goes through the selected branch, while the job above
    // took all items with none selected.
    CEDFProgessDlg dialog(BrowseItemsSnapshot{{a, "", true}, {c, "", true}}, 2, 0, EdfOptions{}, &frame);
    dialog.show();
    ASSERT_TRUE(WaitClosed(dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.results.empty(); }, 5000));
    EXPECT_EQ(frame.results.back().dib.bitCount(), 24);
    EXPECT_EQ(int(frame.results.back().dib.width()), kWidth);
    // The file constructor takes neither a resolution nor a captured flag, so the members'
    // defaults of 0 and false arrive.
    EXPECT_EQ(frame.results.back().resolution, 0.0);
    EXPECT_FALSE(frame.results.back().temporary);
  }
}

TEST_F(EdfProgress, AJobAboveTheEnginesLimitIsRefusedBeforeSubmission) {
  const Dib picture = Rgb24Filled(4, 4, 1, 2, 3);
  // The same small picture 513 times, one more than the limit; only the count matters, as the job
  // is refused before any pixel is used.
  std::vector<const Dib*> pointers(kEdfMaxFrames + 1, &picture);
  CEDFProgessDlg images(1, pointers, 2, 0, EdfOptions{}, false, 0, &frame);
  images.show();
  EXPECT_FALSE(images.Submitted());
  // The refusal happens inside the show event, so the dialog is already closed when show()
  // returns.
  EXPECT_FALSE(images.isVisible());
  // The path need not exist, since no file is opened for a refused job.
  BrowseItemsSnapshot items(kEdfMaxFrames + 1, BrowseItem{"/nowhere/x.tif", "", false});
  CEDFProgessDlg files(items, 2, 0, EdfOptions{}, &frame);
  files.show();
  EXPECT_FALSE(files.Submitted());
  // Both refusals were only posted; this delivers them to the sink, in the order in which they
  // were posted.
  QCoreApplication::processEvents();
  EXPECT_EQ(frame.outcomes, (std::vector<std::pair<int, QString>>{{kEdfTooManyFrames, {}}, {kEdfTooManyFrames, {}}}));
  // 512 is still a job.
  pointers.pop_back();
  // Submit refuses only counts above the limit, so exactly 512 goes through. Waiting for the
  // dialog to close lets the job finish before the pictures it reads are gone.
  CEDFProgessDlg limit(1, pointers, 2, 0, EdfOptions{}, false, 0, &frame);
  limit.show();
  EXPECT_TRUE(limit.Submitted());
  ASSERT_TRUE(WaitClosed(limit));
}

TEST_F(EdfProgress, EnterDoesNothingAndEscapeCancels) {
  // An empty first picture leaves result_ unallocated, which gives a dialog that stays open with
  // no job to race against the key presses.
  const Dib empty;
  // Without a result buffer nothing is submitted and the dialog waits at 0 %.
  CEDFProgessDlg dialog(1, {&empty, &empty}, 2, 0, EdfOptions{}, false, 0, &frame);
  dialog.show();
  EXPECT_FALSE(dialog.Submitted());
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    QTest::keyClick(&dialog, key);
    EXPECT_TRUE(dialog.isVisible()) << key;
  }
  // Escape arrives at reject(), which skips the engine's cancel here because nothing was
  // submitted.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(EdfProgress, TheCommandRunsTheWizardThenTheJobOnTheChosenImages) {
  std::vector<Dib> frames;
  for (int k = 0; k < 3; ++k) frames.push_back(FocusFrame(k));
  MemoryProfileStore profile;
  profile.WriteProfileInt("EDF", "Method", 2);
  std::vector<ImageListEntry> entries;
  for (int k = 0; k < 3; ++k) entries.push_back({0, QString("f%1.tif").arg(k), &frames[size_t(k)], 1000.0});
  // Set up before the call, because RunEdfSheet blocks in the wizard and then in the progress
  // dialog, and returns only once both are closed.
  WhenModalOpens([](QDialog* d) {
    auto* sheet = qobject_cast<CEdfPropertySheet*>(d);
    ASSERT_NE(sheet, nullptr);
    sheet->SelectPage()->Picker()->Add(true);
    sheet->next();
    sheet->next();
    sheet->button(QWizard::FinishButton)->click();
  });
  RunEdfSheet(nullptr, profile, entries, true, 1000.0, &frame);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.results.empty(); }, 5000));
  EXPECT_EQ(frame.results.back().resolution, 1000.0);
  // The captured flag passed to RunEdfSheet comes out as the result's temporary flag.
  EXPECT_TRUE(frame.results.back().temporary);
  EXPECT_EQ(frame.results.back().dib.bitCount(), 24);

  // A cancelled wizard starts no job.
  WhenModalOpens([](QDialog* d) { d->reject(); });
  RunEdfSheet(nullptr, profile, entries, true, 1000.0, &frame);
  QCoreApplication::processEvents();
  // The count is still 1 from the first run; the events were processed first, so a second picture
  // would have shown up.
  EXPECT_EQ(frame.results.size(), 1u);
}

}  // namespace
}  // namespace kestrix
