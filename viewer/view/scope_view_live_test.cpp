/*
 * Checks the live view's zoom, fit, layout and reset against a real view with a client of known
 * size. Live size and zoom sit in one geometry object shared by the whole program, so the fixture
 * resets it before and after each test and sets a 400 x 300 video. Tests change that geometry or
 * the fixture's services, call the view, then read back the scroll bars, the geometry and the
 * recorded zoom signals.
 */
#include <QScrollBar>
#include <gtest/gtest.h>

#include <vector>

#include "view/live_geometry.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

class LiveZoomViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetLiveGeometry();
    LiveGeometry& g = TheLiveGeometry();
    g.videoWidth = g.sensorWidth = 400;
    g.videoHeight = g.sensorHeight = 300;
  }
  void TearDown() override { ResetLiveGeometry(); }

  // A live view with a client of `w` x `h` and no scroll bars taking room.
  std::unique_ptr<CScopeView> MakeLiveView(int w, int h) {
    // The view keeps working with the fixture's services, so a test can set a callback before or
    // after this call.
    auto view = std::make_unique<CScopeView>(nullptr, kVideoKind, &services);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    view->resize(w, h);
    // `zooms` belongs to the fixture and outlives the view, which is local to a test body.
    QObject::connect(view.get(), &CScopeView::ZoomChanged, [this](int n, int d) { zooms.push_back({n, d}); });
    return view;
  }

  ViewServices services;
  std::vector<ZoomRatio> zooms;
};

TEST_F(LiveZoomViewTest, ZoomKeepsThePicturePointUnderTheCentre) {
  auto view = MakeLiveView(200, 100);
  view->UpdateLiveLayout();
  view->horizontalScrollBar()->setValue(100);
  view->verticalScrollBar()->setValue(100);
  // The centre shows picture point (200, 150); at 2:1 it is at (400, 300).
  view->SetLiveZoom(1, 2, false);
  const LiveGeometry& g = TheLiveGeometry();
  EXPECT_EQ(g.zoomPicture, 1);
  EXPECT_EQ(g.zoomView, 2);
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 800 - 200);
  EXPECT_EQ(view->horizontalScrollBar()->value(), 400 - 100);
  EXPECT_EQ(view->verticalScrollBar()->value(), 300 - 50);
  EXPECT_EQ(zooms, (std::vector<ZoomRatio>{{2, 1}}));
  EXPECT_EQ(view->Zoom(), (ZoomRatio{2, 1}));
}

TEST_F(LiveZoomViewTest, RequestsOutsideTheRangeAreClamped) {
  auto view = MakeLiveView(200, 100);
  view->SetLiveZoom(1, 100, false);
  EXPECT_EQ(TheLiveGeometry().zoomView, 16);
  EXPECT_EQ(TheLiveGeometry().zoomPicture, 1);
  view->SetLiveZoom(100, 1, false);
  EXPECT_EQ(TheLiveGeometry().zoomPicture, 20);
  EXPECT_EQ(TheLiveGeometry().zoomView, 1);
  // The view's zoom commands reach the live zoom.
  view->SetZoomPercent(50);
  // The pair is kept unreduced: 100:50 passes although 100:1 was cut to 20:1, so the limit is on
  // the ratio.
  EXPECT_EQ(TheLiveGeometry().zoomPicture, 100);
  EXPECT_EQ(TheLiveGeometry().zoomView, 50);
}

TEST_F(LiveZoomViewTest, FitTakesTheMainWindowFitAndLeavesTheScroll) {
  std::vector<std::pair<int, int>> asked;
  services.fitZoom = [&](int w, int h) {
    asked.push_back({w, h});
    return ZoomRatio{1, 2};
  };
  auto view = MakeLiveView(100, 80);
  view->UpdateLiveLayout();
  view->horizontalScrollBar()->setValue(30);
  view->FitLiveZoom();
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{400, 300}}));
  EXPECT_EQ(TheLiveGeometry().zoomPicture, 2);
  EXPECT_EQ(view->SavedLiveZoom().picture, 2);
  EXPECT_EQ(view->SavedLiveZoom().view, 1);
  // At 1:2 the picture is 200 wide in a client of 100, so the bar still reaches 100 and 30 stays
  // in range.
  EXPECT_EQ(view->horizontalScrollBar()->value(), 30);

  // A live size of 0 has nothing to fit.
  TheLiveGeometry().digitalBin = 15;
  // 20 pixels binned by 15 leave one whole pixel, and the live size rounds that down to 0.
  TheLiveGeometry().videoWidth = 20;
  view->FitLiveZoom();
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(LiveZoomViewTest, LayoutTakesTheBinnedCentreThirdAndResetDropsTheSelection) {
  LiveGeometry& g = TheLiveGeometry();
  g.videoWidth = 1000;
  g.videoHeight = 600;
  g.digitalBin = 3;  // 332 x 200 live pixels
  auto view = MakeLiveView(100, 100);
  view->UpdateLiveLayout();
  // 333 binned columns are cut to 332, so the thirds are taken from 332.
  const std::array<float, 4> want{332.0f / 3, 200.0f / 3, 332 - 332.0f / 3, 200 - 200.0f / 3};
  EXPECT_EQ(view->DefaultArea(), want);
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 332 - 100);

  int segmentations = 0;
  services.counting.updateSegmentationRoi = [&](CScopeView*) { ++segmentations; };
  view->ShowSelection(true);
  view->ResetLiveViewState();
  EXPECT_EQ(view->Flags() & CScopeView::kSelectionFlag, 0u);
  EXPECT_EQ(segmentations, 1);
}

}  // namespace
}  // namespace kestrix
