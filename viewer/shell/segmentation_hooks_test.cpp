// The image view's segmentation hooks as the program's start-up sets them: a real view
// segments, splits with its pen and gives its picture back, all through pixwork.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/dib_fixtures.h"
#include "pixwork/pixwork.h"
#include "pixwork_services.h"
#include "view/scope_view.h"
#include "view/view_mouse.h"
#include "view/view_services.h"

namespace kestrix {
namespace {

constexpr int kWidth = 120, kHeight = 60;

// Grey, with four red discs (radius 5) and a dumbbell: two such discs joined by a
// bridge three pixels high. Rows as displayed.
Dib DiscsPicture() {
  Dib d = fixtures::Rgb24Filled(kWidth, kHeight, 128, 128, 128);
  const auto red = [&](int x, int y) {
    const int stored = kHeight - 1 - y;
    fixtures::SetByte(d, x, stored, 0, 0);
    fixtures::SetByte(d, x, stored, 1, 0);
    fixtures::SetByte(d, x, stored, 2, 255);
  };
  const auto disc = [&](int cx, int cy) {
    for (int y = cy - 5; y <= cy + 5; ++y)
      for (int x = cx - 5; x <= cx + 5; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 25) red(x, y);
  };
  for (int i = 0; i < 4; ++i) disc(12 + 20 * i, 12);
  disc(20, 42);
  disc(50, 42);
  for (int y = 41; y <= 43; ++y)
    for (int x = 20; x <= 50; ++x) red(x, y);
  return d;
}

void Mouse(CScopeView& view, QEvent::Type type, QPoint p) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, QPointF(p), view.viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton, held, {});
  QApplication::sendEvent(view.viewport(), &event);
}

int ObjectCount(void* segmentation) {
  SegmObject* objects = nullptr;
  double total = 0;
  const int n = pxop_segm_result(segmentation, &total, &objects);
  std::free(objects);
  return n;
}

TEST(SegmentationHooks, AViewSegmentsSplitsWithItsPenAndGivesThePictureBack) {
  ViewServices services;
  services.imageInterp = 0;
  InstallSegmentationHooks(services);
  auto frame = std::make_unique<QWidget>();
  frame->setAttribute(Qt::WA_DontShowOnScreen);
  auto* view = new CScopeView(frame.get(), kImageKind, &services);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frame->resize(200, 150);
  view->resize(200, 150);
  frame->show();
  view->SetPicture(DiscsPicture());
  const std::vector<uint8_t> original(view->Picture().data(), view->Picture().data() + view->Picture().size());

  view->BeginSegmentation();
  ASSERT_NE(view->Segmentation(), 0);
  void* segmentation = reinterpret_cast<void*>(intptr_t(view->Segmentation()));
  // The start mark left the picture as it was.
  EXPECT_EQ(std::memcmp(view->Picture().data(), original.data(), original.size()), 0);

  // One RGB-range class on the red, as the counting dialog hands it.
  const SegmClassParam red{1, 0, 200, 255, 0, 50, 0, 50, 0, 0, nullptr};
  const SegmClassLimits limits{0, 255, 0, 0, 3.4028234663852886e38, 0, 3.4028234663852886e38, 0, 0, 0};
  ASSERT_EQ(pxop_segm_pro(segmentation, &view->MutablePicture().header(), 1, &red, &limits), 0);
  EXPECT_EQ(ObjectCount(segmentation), 5);

  // A stroke of the split pen down through the dumbbell's bridge at x 35.
  const RECT r = view->GetImageRect();
  const ViewPoint s = view->ScrollPosition();
  const auto at = [&](int x, int y) { return QPoint(r.left - s.x + x, r.top - s.y + y); };
  view->Mouse().SetSplitMode(true);
  Mouse(*view, QEvent::MouseButtonPress, at(35, 30));
  Mouse(*view, QEvent::MouseMove, at(35, 38));
  Mouse(*view, QEvent::MouseMove, at(35, 46));
  Mouse(*view, QEvent::MouseMove, at(35, 52));
  Mouse(*view, QEvent::MouseButtonRelease, at(35, 52));
  EXPECT_EQ(ObjectCount(segmentation), 6);

  ASSERT_EQ(pxop_segm_inimg(segmentation, &view->MutablePicture().header()), 0);
  view->EndSegmentation();
  EXPECT_EQ(view->Segmentation(), 0);
  EXPECT_EQ(std::memcmp(view->Picture().data(), original.data(), original.size()), 0);
}

TEST(SegmentationHooks, TheSplitPensLineIsDrawnBlackBottomUp) {
  ViewServices services;
  InstallSegmentationHooks(services);
  Dib d = fixtures::Rgb24Filled(8, 4, 200, 200, 200);
  services.mouseCounting.drawLine(d, {0, 0}, {7, 0});
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(fixtures::Byte(d, x, 0, 0), 0) << x;  // stored row 0 is the bottom row
    EXPECT_EQ(fixtures::Byte(d, x, 1, 0), 200) << x;
  }
}

}  // namespace
}  // namespace kestrix
