/*
 * Checks the splash picture decoder, the splash window from creation to deletion, and what
 * AppInputFilter does with key and mouse events. The decoder tests build bitmap files in memory
 * and pass them on without their file header. The splash is shared by the whole program through
 * CSplashWnd::Current(), so one left open makes the next Create answer null. Closing only queues
 * the deletion and no event loop runs here, so SettleDeletes has to come between a close and the
 * check that Current() is null.
 */
#include "splash_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "app_input_filter.h"
#include "testdata/test_bitmaps.h"

namespace kestrix {
namespace {

using namespace kestrix::testing;

// Cuts off the 14-byte bitmap file header, so the result starts at the 40-byte header SplashImage
// expects; `bmp` must hold at least 14 bytes.
Bytes Packed(const Bytes& bmp) { return Bytes(bmp.begin() + 14, bmp.end()); }

// Runs the deletions that closing asked for.
void SettleDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Each row's pixels are one colour per row index, so row order shows.
TEST(SplashImage, RowsComeInPictureOrderForEveryDepth) {
  const struct {
    const char* name;
    uint16_t bits;
    int32_t height;  // negative: top-down rows
    uint8_t blue_of_first_row;
  } cases[] = {
      {"24 bits bottom-up", 24, 3, 2 * 40}, {"24 bits top-down", 24, -3, 0},
      {"32 bits bottom-up", 32, 3, 2 * 40}, {"32 bits top-down", 32, -3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Bitmap rows are padded to 4 bytes: 5 pixels take 15 bytes at 24 bits, so the stride is 16;
    // at 32 bits it is 20.
    const size_t stride = (5 * c.bits + 31) / 32 * 4;
    const Bytes bmp = MakeBmp(5, c.height, c.bits, [&](size_t at) {
      const size_t in_row = at % stride;
      // The stored rows 0, 1 and 2 get blue 0, 40 and 80. Bottom-up data stores the picture's top
      // row last, hence 80 is expected there and 0 for top-down data.
      const uint8_t row = uint8_t(at / stride * 40);
      return in_row % (c.bits / 8) == 0 ? row : uint8_t(0x11);  // blue = row, green/red 0x11
    });
    const QImage image = SplashImage(Packed(bmp));
    ASSERT_EQ(image.size(), QSize(5, 3));
    EXPECT_EQ(qBlue(image.pixel(4, 0)), c.blue_of_first_row);
    EXPECT_EQ(qRed(image.pixel(4, 0)), 0x11);
  }
  // 5-5-5: 0x7C00 is pure red.
  const QImage red = SplashImage(Packed(MakeBmp(2, 1, 16, [](size_t at) { return at % 2 ? 0x7C : 0x00; })));
  ASSERT_FALSE(red.isNull());
  // The bytes 0x00, 0x7C make the little-endian pixel 0x7C00; its five set red bits have to widen
  // to the full 255.
  EXPECT_EQ(red.pixel(1, 0), qRgb(255, 0, 0));
}

TEST(SplashImage, FormsThatCannotBeDrawnGiveNone) {
  EXPECT_TRUE(SplashImage(Packed(MakeBmp(4, 2, 48))).isNull());
  // One byte short of the 40-byte header.
  EXPECT_TRUE(SplashImage(Bytes(39, 0)).isNull());
  Bytes too_tall = Packed(MakeBmp(4, 2));
  // Offset 8 is the header's height field: it now claims 3 rows while the pixels are there for 2.
  Put32(too_tall, 8, 3);
  EXPECT_TRUE(SplashImage(too_tall).isNull());
}

TEST(SplashWindow, ShowsAtPictureSizeCentredAndOnlyOnce) {
  CSplashWnd* splash = CSplashWnd::Create(Packed(MakeBmp(300, 20)));
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(CSplashWnd::Current(), splash);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->size(), QSize(300, 20));
  EXPECT_EQ(splash->geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
  EXPECT_EQ(CSplashWnd::Create(Packed(MakeBmp(10, 10))), nullptr);
  EXPECT_EQ(splash->grab().toImage().pixel(0, 19), SplashImage(Packed(MakeBmp(300, 20))).pixel(0, 19));

  splash->StartCloseTimer();
  EXPECT_TRUE(splash->CloseTimer().isActive());
  EXPECT_EQ(splash->CloseTimer().interval(), 2000);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
  splash->OnCloseTimer();
  SettleDeletes();
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  // Checked only after the first splash is gone, so the null comes from the empty picture and not
  // from the one-at-a-time rule.
  EXPECT_EQ(CSplashWnd::Create({}), nullptr);
}

TEST(SplashWindow, ShownLongEnoughFromTwoSeconds) {
  // 1999 ms are too short; exactly 2000 ms are enough.
  EXPECT_FALSE(SplashShownLongEnough(1000, 2999));
  EXPECT_TRUE(SplashShownLongEnough(1000, 3000));
}

class KeyTarget : public QWidget {
 public:
  int keys = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class InputFilterTest : public ::testing::Test {
 protected:
  void SetUp() override { qApp->installEventFilter(&filter_); }
  void TearDown() override {
    qApp->removeEventFilter(&filter_);
    // Removes a splash that a failed assertion left behind, which would block Create in the next
    // test; deleting null does nothing.
    delete CSplashWnd::Current();
  }
  AppInputFilter filter_;
};

TEST_F(InputFilterTest, KeyPressClosesTheSplashAndStillReachesItsWindow) {
  ASSERT_NE(CSplashWnd::Create(Packed(MakeBmp(30, 20))), nullptr);
  KeyTarget target;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  // sendEvent passes through the application's event filters before the target, so the filter sees
  // the key first; keys == 1 shows that it let it through.
  QCoreApplication::sendEvent(&target, &press);
  EXPECT_EQ(target.keys, 1);
  SettleDeletes();
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST_F(InputFilterTest, ClickOnTheSplashClosesItAndGoesNoFurther) {
  CSplashWnd* splash = CSplashWnd::Create(Packed(MakeBmp(30, 20)));
  ASSERT_NE(splash, nullptr);
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // True from an event filter stops the event, so the splash itself never gets the click.
  EXPECT_TRUE(filter_.eventFilter(splash, &click));
  SettleDeletes();
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  // Without a splash a click passes.
  QWidget other;
  EXPECT_FALSE(filter_.eventFilter(&other, &click));
}

TEST_F(InputFilterTest, SpaceBarStateFollowsPressAndRelease) {
  QWidget target;
  const struct {
    QEvent::Type type;
    Qt::Key key;
    bool repeat;
    bool held_after;
  } steps[] = {
      {QEvent::KeyPress, Qt::Key_Space, false, true},
      {QEvent::KeyRelease, Qt::Key_Space, true, true},  // auto-repeat's release
      {QEvent::KeyPress, Qt::Key_Space, true, true},
      {QEvent::KeyRelease, Qt::Key_A, false, true},
      {QEvent::KeyRelease, Qt::Key_Space, false, false},
  };
  // The steps build on each other: the filter keeps its state from one to the next, and only a
  // space bar release that is no auto-repeat ends the hold.
  for (const auto& s : steps) {
    QKeyEvent e(s.type, s.key, Qt::NoModifier, QString(), s.repeat);
    QCoreApplication::sendEvent(&target, &e);
    EXPECT_EQ(filter_.SpaceBarHeld(), s.held_after);
  }
}

}  // namespace
}  // namespace kestrix
