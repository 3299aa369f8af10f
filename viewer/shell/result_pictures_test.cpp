#include "result_pictures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVBoxLayout>

#include "imaging/dib_fixtures.h"
#include "main_frame.h"
#include "open_documents.h"
#include "tab_group_area.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// An image view as the results see it.
class FakeView : public QWidget, public ResultView {
 public:
  size_t picture_width = 0;
  bool lock_held_while_taking = false;
  std::mutex* lock = nullptr;
  double scale = -1;
  bool output = false, refresh = false;
  int comparisons = 0;
  void TakeCompositePicture(const Dib& picture) override {
    picture_width = picture.width();
    if (lock) {
      lock_held_while_taking = !lock->try_lock();
      if (!lock_held_while_taking) lock->unlock();
    }
  }
  void SetPixelScale(double s) override { scale = s; }
  void SetCompositeOutput(bool on) override { output = on; }
  void SetCompositeRefresh(bool on) override { refresh = on; }
  bool RefreshComparison() override {
    ++comparisons;
    return true;
  }
};

// An image frame holding its view; it takes the picture it is sent and notes 1147.
class FakeFrame : public QWidget {
 public:
  FakeFrame() : view(new FakeView) { (new QVBoxLayout(this))->addWidget(view); }
  FakeView* view;
  size_t picture_width = 0;
  bool captured = false;
  double pixel_scale = -1;
  QString path;
  int close_requests = 0;

 protected:
  void customEvent(QEvent* e) override {
    if (int(e->type()) == kPictureMessage) {
      auto* p = static_cast<NewFramePictureEvent*>(e);
      Dib mine = std::move(p->dib);
      picture_width = mine.width();
      captured = p->captured;
      pixel_scale = p->pixel_scale;
      path = p->path;
    }
    if (int(e->type()) == kCloseCompositeFrameMessage) ++close_requests;
  }
};

class ResultsTest : public ::testing::Test {
 protected:
  ResultsTest() : frame_(Branding{}, QStringLiteral("en"), {}) {
    frame_.SetChildFrameFactory([this](const QString&, int) -> QWidget* {
      if (refuse_) return nullptr;
      return new FakeFrame;
    });
    HandleResultMessages(&frame_);
  }
  FakeFrame* NewFrame() { return static_cast<FakeFrame*>(frame_.CreateChildFrame("CImageFrame", 130, false)); }
  FakeFrame* Active() { return static_cast<FakeFrame*>(frame_.TabGroups()->ActiveChild()); }
  CMainFrame frame_;
  bool refuse_ = false;
};

TEST_F(ResultsTest, StackingResultOpensANewActiveFrame) {
  NewFrame();
  StackingResultEvent result(fixtures::Rgb24Filled(7, 3, 1, 2, 3), 0.25, true);
  QCoreApplication::sendEvent(&frame_, &result);
  ASSERT_EQ(frame_.TabGroups()->ChildCount(), 2);
  EXPECT_EQ(Active()->picture_width, 7u);
  EXPECT_TRUE(Active()->captured);
  EXPECT_EQ(Active()->pixel_scale, 0.25);
  EXPECT_TRUE(Active()->path.isEmpty());
  // Without a frame the picture goes with the message (the leak check would see it).
  refuse_ = true;
  QCoreApplication::postEvent(&frame_, new StackingResultEvent(fixtures::Rgb24Filled(5, 5, 0, 0, 0), 1, false));
  QCoreApplication::sendPostedEvents(&frame_);
  EXPECT_EQ(frame_.TabGroups()->ChildCount(), 2);
}

TEST_F(ResultsTest, NewCompositeResultGoesToItsViewUnderTheLock) {
  FakeFrame* other = NewFrame();
  FakeFrame* target = NewFrame();
  std::mutex lock;
  target->view->lock = &lock;
  auto record = std::make_shared<CompositeRecord>();
  record->target = target->view;
  record->result = fixtures::Rgb24Filled(9, 2, 0, 0, 0);
  record->pixel_scale = 0.5;
  record->lock = &lock;
  QCoreApplication::postEvent(&frame_, new CompositeResultEvent(record, kCompositeNewResult));
  QCoreApplication::sendPostedEvents(&frame_);
  EXPECT_EQ(target->view->picture_width, 9u);
  EXPECT_TRUE(target->view->lock_held_while_taking);
  EXPECT_TRUE(lock.try_lock());
  lock.unlock();
  EXPECT_EQ(target->view->scale, 0.5);
  EXPECT_TRUE(target->view->output);
  EXPECT_EQ(other->view->picture_width, 0u);
  EXPECT_EQ(frame_.TabGroups()->ChildCount(), 2);
  EXPECT_TRUE(record->result);  // the record stays the worker's
}

TEST_F(ResultsTest, CompositeWithoutItsViewOpensACopyTitledComposite) {
  for (const bool with_lock : {true, false}) {
    std::mutex lock;
    CompositeRecord record;
    record.result = fixtures::Rgb24Filled(4, 4, 0, 0, 0);
    record.pixel_scale = 2.0;
    record.lock = with_lock ? &lock : nullptr;
    EXPECT_EQ(HandleCompositeResult(&frame_, record, kCompositeNewResult), 0);
    FakeFrame* made = Active();
    ASSERT_TRUE(made) << with_lock;
    EXPECT_EQ(made->picture_width, 4u);
    EXPECT_FALSE(made->captured);
    EXPECT_EQ(made->path, xlate_qstring("ids_comp"));
    // With a lock the scale goes with the picture, else to the view afterwards.
    EXPECT_EQ(made->pixel_scale, with_lock ? 2.0 : 0.0) << with_lock;
    EXPECT_EQ(made->view->scale, with_lock ? -1 : 2.0) << with_lock;
    EXPECT_TRUE(made->view->output);
    EXPECT_FALSE(made->view->refresh);
    EXPECT_EQ(record.target.data(), static_cast<QWidget*>(made->view));
    EXPECT_TRUE(record.result);
  }
  // A refused frame: nothing is marked, the target stays.
  refuse_ = true;
  CompositeRecord record;
  record.result = fixtures::Rgb24Filled(4, 4, 0, 0, 0);
  EXPECT_EQ(HandleCompositeResult(&frame_, record, kCompositeNewResult), 0);
  EXPECT_FALSE(record.target);
}

TEST_F(ResultsTest, CompositeActions) {
  FakeFrame* a = NewFrame();
  FakeFrame* b = NewFrame();
  a->view->output = b->view->output = true;
  CompositeRecord record;
  record.target = a->view;
  // A record without a picture answers -1 for a new result and for a copy; nothing opens.
  EXPECT_EQ(HandleCompositeResult(&frame_, record, kCompositeNewResult), -1);
  EXPECT_EQ(HandleCompositeResult(&frame_, record, kCompositeOpenCopy), -1);
  EXPECT_EQ(frame_.TabGroups()->ChildCount(), 2);

  EXPECT_EQ(HandleCompositeResult(&frame_, record, kCompositeCloseOutput), 0);
  EXPECT_FALSE(a->view->output);
  EXPECT_TRUE(a->view->refresh);
  EXPECT_EQ(a->close_requests, 1);
  EXPECT_TRUE(b->view->output);
  EXPECT_EQ(b->close_requests, 0);

  record.result = fixtures::Rgb24Filled(6, 1, 0, 0, 0);
  record.pixel_scale = 3;
  EXPECT_EQ(HandleCompositeResult(&frame_, record, kCompositeOpenCopy), 0);
  ASSERT_EQ(frame_.TabGroups()->ChildCount(), 3);
  EXPECT_EQ(Active()->picture_width, 6u);
  EXPECT_EQ(Active()->pixel_scale, 3.0);
  EXPECT_TRUE(Active()->path.isEmpty());
  EXPECT_FALSE(Active()->view->output);

  EXPECT_EQ(HandleCompositeResult(&frame_, record, kCompositeClearMarks), 0);
  for (const FakeFrame* f : {a, b, Active()}) {
    EXPECT_FALSE(f->view->output);
    EXPECT_TRUE(f->view->refresh);
  }
}

TEST_F(ResultsTest, OtherViewsRefreshTheirComparisons) {
  FakeFrame* a = NewFrame();
  FakeFrame* b = NewFrame();
  FakeFrame* c = NewFrame();
  RefreshOtherCompareViews(&frame_, b->view);
  EXPECT_EQ(a->view->comparisons, 1);
  EXPECT_EQ(b->view->comparisons, 0);
  EXPECT_EQ(c->view->comparisons, 1);
  EXPECT_EQ(OpenResultViews(&frame_), (std::vector<QWidget*>{a->view, b->view, c->view}));
  EXPECT_EQ(FrameOfView(&frame_, c->view), c);
}

}  // namespace
}  // namespace kestrix
