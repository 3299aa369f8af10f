// The started program's image views as the main frame's window commands reach them:
// losing the activation ends a drag, and Batch Save saves the modified views with
// files in place, each as its own save would.
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app.h"
#include "batch_save_command.h"
#include "foundation/test_message_sink.h"
#include "image_frames.h"
#include "imaging/dib_fixtures.h"
#include "open_documents.h"
#include "result_pictures.h"
#include "startup_fixture.h"
#include "tab_group_area.h"
#include "view/composite_dyeing.h"
#include "view/crop_resolution.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

// Runs the program's start-up with real image frames and finds the views through the main frame,
// as a user's action would reach them. Each test calls Start first and ends with RunShutdown on
// the same state.
class ProgramViews : public StartupTest {
 protected:
  void Start() {
    WriteBranding("", "");
    // The factory has to be in place before RunStartup, which is handed env_ and builds the frame
    // from it.
    env_.child_frames = ImageFrameFactory(&state_);
    ASSERT_TRUE(RunStartup(env_, &state_).proceed);
    QCoreApplication::processEvents();
  }
  // Gives null when no child is active or the active one holds no CScopeView, so tests check the
  // result before using it.
  CScopeView* ActiveView() {
    QWidget* child = state_.main_frame->TabGroups()->ActiveChild();
    return child ? child->findChild<CScopeView*>() : nullptr;
  }
  // Relies on a newly opened document becoming the active child: what it returns is the active
  // view after the pending events have run.
  CScopeView* Open(const QString& path) {
    if (!OpenDocumentFile(state_.main_frame.get(), path)) return nullptr;
    QCoreApplication::processEvents();
    return ActiveView();
  }
};

TEST_F(ProgramViews, LosingTheActivationEndsADragOfAnImageView) {
  Start();
  ASSERT_TRUE(OpenDibAsNewImage(state_.main_frame.get(), fixtures::Rgb24Filled(100, 80, 0, 0, 0)));
  QCoreApplication::processEvents();
  CScopeView* view = ActiveView();
  ASSERT_NE(view, nullptr);
  // In this mode a press starts a selection drag that captures the mouse, which is the state the
  // deactivation has to end.
  view->SetMouseMode(CScopeView::kMouseModeImageSelect);
  const RECT r = view->GetImageRect();
  // Positions are offset from the picture's own rectangle, so press and move both fall inside the
  // 100 x 80 picture wherever the view places it.
  view->Mouse().LButtonDown(0, {r.left + 5, r.top + 5});
  view->Mouse().HandleMouseMove(true, 0, {r.left + 30, r.top + 20});
  ASSERT_TRUE(view->Mouse().Captured());
  QEvent deactivate(QEvent::WindowDeactivate);
  // sendEvent delivers at once and does not take ownership, so the event can live on the stack and
  // the capture can be checked on the next line.
  QCoreApplication::sendEvent(state_.main_frame.get(), &deactivate);
  EXPECT_FALSE(view->Mouse().Captured());
  RunShutdown(&state_);
}

TEST_F(ProgramViews, BatchSaveSavesModifiedViewsInPlaceAndADeclinedReplaceKeepsItsFlags) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString paths[] = {dir.filePath(QStringLiteral("a.png")), dir.filePath(QStringLiteral("b c.png")),
                           dir.filePath(QStringLiteral("calibrated.png"))};
  // The files must exist on disk before they are opened, since a batch save in place needs views
  // that have a path. One name contains a blank on purpose.
  for (const QString& p : paths) {
    QImage grey(16, 12, QImage::Format_RGB888);
    grey.fill(QColor(40, 40, 40));
    ASSERT_TRUE(grey.save(p));
  }
  Start();
  RecordingMessageSink boxes;  // answers No to the replace question
  CScopeView* views[3];
  for (int i = 0; i < 3; ++i) {
    views[i] = Open(paths[i]);
    ASSERT_NE(views[i], nullptr) << paths[i].toStdString();
    ASSERT_TRUE(views[i]->HasFile());
  }
  // Two pictures changed; the third calibrated, so its save carries the measurement
  // block and asks before it replaces the file.
  for (CScopeView* v : {views[0], views[1]}) {
    Dib& picture = v->MutablePicture();
    // Row 0 of the bitmap is the bottom row and byte 2 of a pixel is its red, which is why the
    // saved file is later read at y = 11 of 12 and tested for red 200.
    for (int x = 0; x < 16; ++x) fixtures::SetByte(picture, x, 0, 2, 200);
    v->SetModified(true);
  }
  // Setting the resolution raises the modified flag by itself; no SetModified call is needed as
  // for the other two.
  SetViewResolution(*views[2], 2.5e5);
  ASSERT_NE(views[2]->Flags() & CScopeView::kPictureModified, 0u);

  QAction* batch = state_.main_frame->Action(kBatchSaveCmd);
  // Command states are refreshed on this signal. Without it the action could still be disabled,
  // and trigger() does nothing on a disabled action.
  emit state_.main_frame->CommandStatesDue();
  ASSERT_TRUE(batch->isEnabled());
  batch->trigger();

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(views[i]->Flags() & CScopeView::kPictureModified, 0u);
    EXPECT_EQ(views[i]->Path(), paths[i]) << "saved in place";
    // Loaded afresh from the disk, so this tests the written file and not the picture in memory.
    const QImage saved(paths[i]);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(qRed(saved.pixel(3, 11)), 200) << "the bottom row as changed";
  }
  // One question for three views: the two plain pictures were replaced without asking, and the
  // calibrated one did ask.
  ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(boxes.texts[0].contains(paths[2])) << boxes.texts[0].toStdString();
  EXPECT_NE(views[2]->Flags() & CScopeView::kPictureModified, 0u) << "declined: still modified";
  EXPECT_EQ(QImage(paths[2]).pixel(0, 0), QColor(40, 40, 40).rgb()) << "the file as it was";
  RunShutdown(&state_);
}

TEST_F(ProgramViews, AColourCompositeResultLandsInItsTargetView) {
  Start();
  ASSERT_TRUE(OpenDibAsNewImage(state_.main_frame.get(), fixtures::Rgb24Filled(20, 10, 0, 0, 0)));
  QCoreApplication::processEvents();
  CScopeView* view = ActiveView();
  ASSERT_NE(view, nullptr);
  auto record = std::make_shared<CompositeRecord>();
  // The mutex belongs to the test and the record merely points to it, so it has to outlive the
  // handling of both events.
  std::mutex lock;
  record->lock = &lock;
  record->target = view;
  record->result = fixtures::Rgb24Filled(20, 10, 30, 60, 90);
  record->pixel_scale = 4e5;
  // postEvent takes ownership, hence the heap event; nothing happens until processEvents delivers
  // it.
  QCoreApplication::postEvent(state_.main_frame.get(), new CompositeResultEvent(record, kCompositeNewResult));
  QCoreApplication::processEvents();
  EXPECT_EQ(fixtures::Pixels(view->Picture()), fixtures::Pixels(record->result));
  EXPECT_EQ(view->Resolution(), 4e5);
  EXPECT_TRUE(view->CompositeOutput());
  // A successful try_lock leaves the mutex held here, so it is unlocked again below; a held mutex
  // must not be destroyed.
  EXPECT_TRUE(lock.try_lock()) << "the lock is given back";
  lock.unlock();

  // Closing the output clears the marks; the refresh mark goes up instead.
  QCoreApplication::postEvent(state_.main_frame.get(), new CompositeResultEvent(record, kCompositeClearMarks));
  QCoreApplication::processEvents();
  EXPECT_FALSE(view->CompositeOutput());
  EXPECT_TRUE(view->CompositeRefresh());
  RunShutdown(&state_);
}

TEST_F(ProgramViews, ColourCompositeTakesTheOpenPicturesOfTheActiveOnesSize) {
  Start();
  // The odd one out: 800 x 600 differs from the active picture's 1024 x 768 and must not be handed
  // over.
  ASSERT_TRUE(OpenDibAsNewImage(state_.main_frame.get(), fixtures::Grey8Filled(800, 600, 5)));
  CScopeView* big[3];
  // A reference to the array's pointer, so the assignment in the loop fills big in the order of
  // opening.
  for (CScopeView*& v : big) {
    ASSERT_TRUE(OpenDibAsNewImage(state_.main_frame.get(), fixtures::Grey8Filled(1024, 768, 9)));
    QCoreApplication::processEvents();
    v = ActiveView();
    ASSERT_NE(v, nullptr);
  }
  ViewServices& services = TheViewServices();
  std::vector<CompositeChannel> handed;
  // Stands in for the composite window and records the channels. It captures a local by reference
  // in a shared service, so it is removed again before the test ends.
  services.composite.openImage = [&handed](const std::vector<CompositeChannel>& channels) {
    handed = channels;
    return true;
  };
  QAction* composite = state_.main_frame->Action(kCmdColourComposite);
  emit state_.main_frame->CommandStatesDue();
  ASSERT_TRUE(composite->isEnabled());
  composite->trigger();
  ASSERT_EQ(handed.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(handed[i].view, big[i]);
    EXPECT_TRUE(CompositeBusy(*big[i]));
  }
  emit state_.main_frame->CommandStatesDue();
  EXPECT_FALSE(composite->isEnabled()) << "the active picture is held by the composite";
  for (CScopeView* v : big) ReleaseCompositeChannel(*v);
  services.composite.openImage = nullptr;
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix
