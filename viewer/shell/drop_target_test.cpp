/*
 * Presses, moves and releases the mouse on a live view so that it starts a drag, then drops the
 * dragged data on the main frame and checks which commands come back. An id links the two ends:
 * the registry hands it out for a command callback, the drag payload carries it, and the drop on
 * the frame leads back to that callback. A separate test pins the byte layout of the payload.
 */
#include "drop_target.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <memory>
#include <vector>

#include "frame_open_handlers.h"
#include "main_frame.h"
#include "testing/engine_test_env.h"
#include "view/live_geometry.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

// A live view of a running engine handle whose drags the real main frame takes.
class LiveDrag : public vgrab::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetLiveGeometry();
    TheLiveGeometry().videoWidth = 64;
    TheLiveGeometry().videoHeight = 48;
    frame_ = std::make_unique<CMainFrame>(Branding{}, QStringLiteral("en"));
    FrameOpenServices services;
    services.live_views = &views_;
    new FrameOpenHandlers(frame_.get(), std::move(services));
    id_ = views_.Register([this](int command) { commands_.push_back(command); });

    vgrab::testing::Script script;
    script.width = 64;
    script.height = 48;
    HVgrab engine = Start(script);
    view_services_.live.engine = [engine](const CScopeView*) { return engine; };
    view_services_.liveMouse.dragData = [this](const CScopeView*, bool still) { return MakeLiveDragData(id_, still); };
    view_ = std::make_unique<CScopeView>(nullptr, kVideoKind, &view_services_);
    view_->setAttribute(Qt::WA_DontShowOnScreen);
    view_->show();
    view_->resize(100, 80);
    // Takes the place of the drag loop and owns the data, so a test can drop the same object
    // twice.
    view_->Mouse().dragRunner = [this](QMimeData* data) { dragged_.reset(data); };
  }
  void TearDown() override {
    // The view goes before the frame and the engine fixture, as its services still hand out the
    // engine handle.
    view_.reset();
    frame_.reset();
    ResetLiveGeometry();
    EngineTest::TearDown();
  }
  void Mouse(QEvent::Type type, QPoint p, Qt::KeyboardModifiers keys) {
    QMouseEvent e(type, QPointF(p), view_->viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton), keys);
    QApplication::sendEvent(view_->viewport(), &e);
  }
  void DragOut(Qt::KeyboardModifiers keys) {
    const RECT r = view_->GetImageRect();
    const QPoint at(r.left + 10, r.top + 10);
    Mouse(QEvent::MouseButtonPress, at, keys);
    // One pixel past Qt's threshold: with a start distance of 10 the pointer moves 11, which turns
    // the press into a drag.
    Mouse(QEvent::MouseMove, at + QPoint(QApplication::startDragDistance() + 1, 0), keys);
    Mouse(QEvent::MouseButtonRelease, at, keys);
  }
  void DropOnFrame(QMimeData* data) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame_.get(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame_.get(), &drop);
    // Runs what the drop has posted, since a command may arrive only after the drop event returns.
    QCoreApplication::processEvents();
  }

  // Declared before frame_, whose open handlers hold a pointer to it, so it outlives them.
  LiveViewRegistry views_;
  uint64_t id_ = 0;
  std::vector<int> commands_;
  std::unique_ptr<CMainFrame> frame_;
  ViewServices view_services_;
  std::unique_ptr<CScopeView> view_;
  std::unique_ptr<QMimeData> dragged_;
};

TEST_F(LiveDrag, ADroppedLiveDragPostsCaptureToItsViewUntilTheViewIsGone) {
  DragOut(Qt::ShiftModifier);
  ASSERT_TRUE(dragged_);
  const QByteArray payload = dragged_->data(QLatin1String(kPrivateDragMime));
  ASSERT_EQ(ReadPrivatePayload(payload), id_);
  ASSERT_GE(payload.size(), 12);
  // Assembles bytes 8 to 11 with the lowest first: 01 00 00 00 gives 1.
  EXPECT_EQ(uint8_t(payload[8]) | uint8_t(payload[9]) << 8 | uint8_t(payload[10]) << 16 | uint8_t(payload[11]) << 24,
            1u);  // a still can be grabbed, Shift held

  DropOnFrame(dragged_.get());
  EXPECT_EQ(commands_, std::vector<int>{kCaptureImageCmd});

  // The payload still carries the id, but no callback is registered for it now, so the list stays
  // at one command.
  views_.Unregister(id_);
  DropOnFrame(dragged_.get());
  EXPECT_EQ(commands_, std::vector<int>{kCaptureImageCmd});
}

TEST(PrivatePayload, TheStillFlagSitsAtOffsetEight) {
  for (const bool still : {false, true}) {
    // Eight different bytes, so a lost or swapped byte would change the id read back.
    const QByteArray p = MakePrivatePayload(0x0102030405060708ull, still);
    EXPECT_EQ(ReadPrivatePayload(p), 0x0102030405060708ull);
    EXPECT_EQ(p.mid(8, 4), QByteArray::fromHex(still ? "01000000" : "00000000"));
  }
}

}  // namespace
}  // namespace kestrix
