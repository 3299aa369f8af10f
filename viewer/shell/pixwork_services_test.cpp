// The stitching and HDR commands on open images through the real pixwork services,
// with fake stitching sheet and HDR dialog and the program's own progress dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "app.h"
#include "main_frame.h"
#include "open_image_views.h"
#include "picture_frame_fixture.h"
#include "pixwork/dib_view.h"
#include "pixwork/live/live_edf.h"
#include "pixwork/live_stitch.h"
#include "pixwork/pixwork.h"
#include "pixwork/pixwork_test_pictures.h"
#include "pixwork_services.h"
#include "process_commands.h"
#include "recording_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// An open image view holding a picture.
class PictureView : public QWidget, public ProcessableView {
 public:
  PictureView(QString title, Dib picture, double resolution)
      : title_(std::move(title)), picture_(std::move(picture)), lpp_(resolution) {}
  QString Title() const override { return title_; }
  const Dib* Picture() const override { return &picture_; }
  double Resolution() const override { return lpp_; }
  bool Captured() const override { return true; }

 private:
  QString title_;
  Dib picture_;
  double lpp_;
};

// TakePicture sees each event first and consumes message 1141; the rest go on to QWidget.
class KeptFrame : public QWidget, public PictureKeeper {
 protected:
  bool event(QEvent* e) override { return TakePicture(e) || QWidget::event(e); }
};

// A 24-bit Dib of a top-down BGR picture.
Dib DibOf(const cv::Mat& picture) {
  const BITMAPINFOHEADER h = dib_layout::MakeHeader(picture.cols, picture.rows, 24);
  const dib_layout::Layout l = dib_layout::LayoutOf(h);
  Dib d = Dib::allocate(size_t(l.blockSize));
  // Clears the padding at the row ends, which the row copies below don't write: 909 pixels fill
  // 2727 bytes of a 2728-byte row.
  std::memset(d.data(), 0, size_t(l.blockSize));
  std::memcpy(d.data(), &h, sizeof h);
  // Rows are stored bottom-up, so the order is reversed: in an 80-row picture, row 0 lands in
  // stored row 79.
  for (int y = 0; y < picture.rows; ++y) {
    std::memcpy(d.data() + l.pixelOffset + uint64_t(picture.rows - 1 - y) * l.stride, picture.ptr(y),
                size_t(picture.cols) * 3);
  }
  return d;
}

class PixworkServices : public ::testing::Test {
 protected:
  PixworkServices() : frame_(Branding{}, QStringLiteral("en"), {}) {
    frame_.SetChildFrameFactory([this](const QString&, int) -> QWidget* {
      auto* f = new KeptFrame;
      made_.push_back(f);
      return f;
    });
  }
  // views_ is declared after list_ and so destroyed before it; unregistering here keeps the list
  // from holding pointers to dead views.
  ~PixworkServices() override {
    for (auto& v : views_) list_.UnregisterView(v.get());
  }
  void Add(Dib picture, double lpp) {
    // The number is the count before the push, so titles run /p/0.tif, /p/1.tif and so on.
    views_.push_back(std::make_unique<PictureView>(QStringLiteral("/p/%1.tif").arg(views_.size()), std::move(picture), lpp));
    list_.RegisterView(views_.back().get(), kImageViewType);
  }
  // Three crops of a 2000 x 800 scene, each overlapping the next by 40 %.
  void AddCrops(double lpp) {
    const cv::Mat scene = pixwork_test::Scene(2000, 800, 31);
    const int w = 909;
    // The crops cover columns 0-908, 545-1453 and 1091-1999, so neighbours share 364 and 363
    // columns.
    for (int x : {0, 545, 1091}) Add(DibOf(scene(cv::Rect(x, 0, w, 800)).clone()), lpp);
  }
  void Flush() {
    // Several rounds, so that events posted while handling earlier ones are delivered too.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // The sheet and the HDR dialog are replaced by functions that choose every candidate in list
  // order; the stitch, the fusion and the progress dialog are the real ones.
  ProcessServices Services() {
    ProcessServices s;
    s.stitch_sheet = [](QWidget*, const std::vector<OpenImageEntry>& candidates) {
      StitchChoice choice;
      for (size_t i = 0; i < candidates.size(); ++i) choice.order.push_back(i);
      choice.options.direction = 2;
      choice.options.seam_finder = 1;
      return std::optional<StitchChoice>(choice);
    };
    s.stitch = PixworkStitch;
    s.run_progress = [this](QWidget* owner, const std::shared_ptr<StitchImageContext>& job) {
      // Counts the end of each job, so the tests can check that it comes exactly once, after a
      // finished stitch and after a cancelled one.
      job->on_destroyed = [this] { ++deletions_; };
      return RunStitchProgress(owner, job);
    };
    s.hdr_dialog = [](QWidget*, const std::vector<OpenImageEntry>& candidates) {
      std::vector<size_t> all;
      for (size_t i = 0; i < candidates.size(); ++i) all.push_back(i);
      return all;
    };
    s.hdr = PixworkHdr;
    return s;
  }

  CMainFrame frame_;
  OpenImageViews list_;
  std::vector<std::unique_ptr<PictureView>> views_;
  std::vector<KeptFrame*> made_;
  RecordingMessageSink sink_;
  std::atomic<int> deletions_{0};
};

TEST_F(PixworkServices, StitchingOpenCropsOpensThePanorama) {
  AddCrops(0.25);
  ProcessCommands commands(&frame_, &list_, Services());
  commands.OnStitch();
  Flush();
  ASSERT_EQ(made_.size(), 1u);
  ASSERT_TRUE(made_[0]->picture);
  // Wider than one 909-pixel crop, so the pictures were really joined and not just one of them
  // returned.
  EXPECT_GT(made_[0]->picture.width(), 909u);
  EXPECT_EQ(made_[0]->picture.bitCount(), 24);
  EXPECT_EQ(made_[0]->pixel_scale, 0.25);
  EXPECT_TRUE(sink_.shown.empty());
  EXPECT_EQ(deletions_, 1);

  // The same stitch called directly gives a picture of the same size.
  std::vector<const BITMAPINFOHEADER*> crops;
  for (const auto& v : views_) crops.push_back(reinterpret_cast<const BITMAPINFOHEADER*>(v->Picture()->data()));
  // Seam finder 1 and direction 2 repeat the fake sheet's choice, and the other numbers have to
  // match the options it leaves at their defaults. Progress, context and cancel flag are null
  // here.
  Dib direct = Dib::adopt(pxop_stitch(0, 0, 1, 0, 0, 30, 50, 50, 50, crops.data(), 3, 2, nullptr, nullptr, nullptr));
  ASSERT_TRUE(direct);
  EXPECT_EQ(made_[0]->picture.width(), direct.width());
  EXPECT_EQ(made_[0]->picture.height(), direct.height());
}

TEST_F(PixworkServices, CancelInTheProgressDialogEndsTheStitchQuietly) {
  AddCrops(0);
  ProcessCommands commands(&frame_, &list_, Services());
  // Armed before OnStitch, because the dialog is modal and has to be rejected from inside its own
  // event loop.
  QTimer::singleShot(30, [] {
    if (QWidget* dialog = QApplication::activeModalWidget()) QMetaObject::invokeMethod(dialog, "reject");
  });
  commands.OnStitch();
  Flush();
  EXPECT_TRUE(made_.empty());
  EXPECT_TRUE(sink_.shown.empty());
  EXPECT_EQ(deletions_, 1);
}

TEST_F(PixworkServices, HdrOpensTheMergedPictureOrSaysItFailed) {
  const cv::Mat scene = pixwork_test::Scene(120, 80, 31);
  for (const double gain : {0.4, 1.0, 2.0}) {
    cv::Mat exposure;
    // convertTo saturates, so at gain 2.0 a value of 200 becomes 255 and bright detail is lost, as
    // in a real overexposure.
    scene.convertTo(exposure, CV_8UC3, gain);
    // Only the first picture gets 0.5, so the scale of the result shows whose calibration was
    // used.
    Add(DibOf(exposure), views_.empty() ? 0.5 : 0.125);
  }
  ProcessCommands commands(&frame_, &list_, Services());
  commands.OnHdr();
  // Nothing is flushed first: the frame and its picture must be there when OnHdr returns.
  ASSERT_EQ(made_.size(), 1u);
  ASSERT_TRUE(made_[0]->picture);
  EXPECT_EQ(made_[0]->picture.width(), 120u);
  EXPECT_EQ(made_[0]->picture.height(), 80u);
  EXPECT_EQ(made_[0]->pixel_scale, 0.5) << "the first picture's calibration";

  // The list must forget the old views before clear() destroys them.
  for (auto& v : views_) list_.UnregisterView(v.get());
  views_.clear();
  Add(DibOf(scene), 0);
  // 100 columns against 120: pictures of unequal size make the fusion fail, which must show one
  // message and open no further frame.
  Add(DibOf(scene(cv::Rect(0, 0, 100, 80)).clone()), 0);
  commands.OnHdr();
  EXPECT_EQ(made_.size(), 1u);
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].text, xlate_qstring("ids_hdrfail"));
}

TEST(PixworkStart, StartUpFillsTheStitchAndFocusFeedsAndTheShutDownHookInPlace) {
  AppState state;
  // A placeholder in both feeds, so the comparisons below prove that start-up replaced them.
  state.pixwork_feeds.stitchFeed = [](void*, void*, int32_t, int32_t, int32_t, int32_t) {};
  state.pixwork_feeds.edfFeed = state.pixwork_feeds.stitchFeed;
  int updater_shutdowns = 0;
  state.shutdown.release_outside_libraries = [&] { ++updater_shutdowns; };
  StartPixwork(state);
  EXPECT_EQ(state.pixwork_feeds.stitchFeed, &StitchPushFrame);
  EXPECT_EQ(state.pixwork_feeds.edfFeed, &EdfPushFrame);
  ASSERT_TRUE(state.shutdown.release_outside_libraries);
  state.shutdown.release_outside_libraries();
  // One call reaches the hook set above once, so start-up has neither dropped nor doubled it.
  EXPECT_EQ(updater_shutdowns, 1);
}

}  // namespace
}  // namespace kestrix
