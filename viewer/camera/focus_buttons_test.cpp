// The step buttons of the focus dialogs, held on the virtual clock, and the value
// buttons: what they send while held and how they look.
#include "focus_buttons.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "win/virtual_clock.h"

namespace kestrix::camera {
namespace {

// One millisecond in the nanoseconds the clock counts, the same factor Arm uses for its due time.
constexpr uint64_t kMs = 1'000'000;

TEST(RepeatPeriod, FollowsTheKeyboardRateWithAFallback) {
  // The division truncates, so a rate of 30 gives 1000 / 30 = 33. A rate of 5000 would give 0 and
  // is raised to 1, and rates of 0 or below take the 250 ms fallback before any division.
  const std::pair<int, int> cases[] = {{30, 33}, {25, 40}, {1, 1000}, {0, 250}, {-4, 250}, {5000, 1}};
  for (const auto& [rate, period] : cases) EXPECT_EQ(RepeatPeriodMs(rate), period) << rate;
}

// A step button on a dialog whose handler counts commands and, as the focus
// dialogs do, accelerates (or not, as the lens dialog).
class RepeatButtonTest : public ::testing::Test {
 protected:
  // The dialog is the button's parent and deletes it, so button_ stays a plain pointer.
  void SetUp() override {
    dialog_.resize(100, 60);
    button_ = new CRepeatButton(QStringLiteral("+"), &dialog_);
    button_->setGeometry(10, 10, 40, 24);
    // A due repeat arms the slow delay first and then emits clicked, so Accelerate called from
    // here replaces that delay. On a release, Stop has already run when clicked arrives, and
    // Accelerate returns without arming anything.
    QObject::connect(button_, &QPushButton::clicked, &dialog_, [this] {
      ++commands_;
      if (accelerate_) button_->Accelerate();
    });
    dialog_.show();
  }
  // The point is the centre of the 40 x 24 button, so a release there counts as a click.
  void Press() { QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(20, 12)); }
  void Release() { QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(20, 12)); }
  // Moves time on by `ms` in steps of one millisecond, as the timer would look.
  void Hold(uint64_t ms) {
    // RunDueTimer gives at most one command per call and sets the next due time from the current
    // time. One jump of many periods would therefore yield a single command, while steps of one
    // millisecond meet each due time exactly.
    for (uint64_t i = 0; i < ms; ++i) {
      clock_->Advance(kMs);
      button_->RunDueTimer();
    }
  }
  // Read from the same style hint as the button uses, so the expected counts fit whatever rate the
  // platform reports.
  static int Period() { return RepeatPeriodMs(QGuiApplication::styleHints()->keyboardAutoRepeatRate()); }

  // Declared before dialog_, so the virtual clock is in place before the widgets exist and
  // outlasts them.
  win::VirtualClockScope clock_;
  QWidget dialog_;
  CRepeatButton* button_ = nullptr;
  int commands_ = 0;
  bool accelerate_ = true;
};

TEST_F(RepeatButtonTest, AClickGivesOneCommand) {
  Press();
  Release();
  EXPECT_EQ(commands_, 1);
  // Three times the default delay of 1000 ms, so a repeat left armed by the release would show
  // here.
  Hold(3000);
  EXPECT_EQ(commands_, 1);
  EXPECT_FALSE(button_->Repeating());
}

TEST_F(RepeatButtonTest, HeldItRepeatsAfterTheDelayThenAtTheKeyboardPeriod) {
  button_->SetRepeatDelay(1000);
  Press();
  // The due time is the press plus 1000 ms and RunDueTimer waits while the clock is below it, so
  // 999 ms gives nothing and the next millisecond fires.
  Hold(999);
  EXPECT_EQ(commands_, 0);
  Hold(1);
  EXPECT_EQ(commands_, 1);  // the first repeat, at 1000 ms
  // The handler accelerated on the first repeat, so the next one is due one keyboard period later
  // and not after another 1000 ms.
  Hold(Period() - 1);
  EXPECT_EQ(commands_, 1);
  Hold(1);
  EXPECT_EQ(commands_, 2);
  // Each repeat arms the slow delay again, so these three come on time just because the handler
  // accelerates at each command.
  Hold(uint64_t(Period()) * 3);
  EXPECT_EQ(commands_, 5);
  Release();
  EXPECT_EQ(commands_, 6);  // the release is the click itself
  Hold(2000);
  EXPECT_EQ(commands_, 6);
}

// With no call to Accelerate, the delay armed before each command stands, and the repeats stay 250
// ms apart.
TEST_F(RepeatButtonTest, WithoutAccelerationTheDelayStaysThePeriod) {
  accelerate_ = false;
  button_->SetRepeatDelay(250);
  Press();
  Hold(1000);
  EXPECT_EQ(commands_, 4);  // at 250, 500, 750 and 1000 ms
  Hold(249);
  EXPECT_EQ(commands_, 4);
  Hold(1);
  EXPECT_EQ(commands_, 5);
}

TEST_F(RepeatButtonTest, AccelerateOutsideAPressDoesNothing) {
  button_->Accelerate();
  EXPECT_FALSE(button_->Repeating());
  // click() emits pressed, released and clicked within one call, so the repeat is armed and
  // stopped again before the handler runs.
  button_->click();  // a keyboard or programmatic click: one command, no repeats
  Hold(2000);
  EXPECT_EQ(commands_, 1);
}

TEST_F(RepeatButtonTest, LeavingWhilePressedDisablingOrHidingStopsTheRepeats) {
  // The point lies outside the button while the left button is still reported as held. Qt then
  // raises the button and emits released without clicked, which reaches Stop.
  const auto moveOut = [this] {
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 200), button_->mapToGlobal(QPointF(200, 200)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button_, &move);
  };
  const auto disable = [this] { button_->setEnabled(false); };
  // Hiding the dialog hides its child too, so the button stops through its own hideEvent.
  const auto hide = [this] { dialog_.hide(); };
  for (const auto& stop : {std::function<void()>(moveOut), std::function<void()>(disable), std::function<void()>(hide)}) {
    commands_ = 0;
    // Undoes what the previous way of stopping left behind, a disabled button or a hidden dialog.
    button_->setEnabled(true);
    dialog_.show();
    Press();
    Hold(1000);
    // Shows that the button was really repeating; without this the checks after the stop would
    // prove nothing.
    ASSERT_EQ(commands_, 1);
    stop();
    Hold(3000);
    EXPECT_EQ(commands_, 1);
    EXPECT_FALSE(button_->Repeating());
    // Ends the press before the next round, outside the button so that it adds no click.
    QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(200, 200));
  }
}

// The value button on a dialog with a background of its own.
class AfButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_.resize(240, 40);
    dialog_.setAutoFillBackground(true);
    QPalette palette = dialog_.palette();
    palette.setColor(QPalette::Window, kBackground);
    palette.setColor(QPalette::WindowText, Qt::white);
    dialog_.setPalette(palette);
    dialog_.show();
  }
  // Looks at columns from up to but not including to, over the full height. A pixel that differs
  // at all from the background counts, so the soft edges of letters do too.
  static bool Inked(const QImage& image, int from, int to) {
    for (int x = from; x < to; ++x)
      for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) != kBackground) return true;
    return false;
  }
  // The dialog owns the button, so a test may make several at the same place; each grab renders
  // just the button it is called on.
  CAfButton* Make(Qt::Alignment alignment, const char* text) {
    auto* button = new CAfButton(alignment, &dialog_);
    button->setGeometry(10, 5, 200, 24);
    button->setText(QString::fromUtf8(text));
    button->show();
    return button;
  }
  static inline const QColor kBackground{0x20, 0x40, 0x60};
  QWidget dialog_;
};

TEST_F(AfButtonTest, AnEmptyTextPaintsOnlyTheBackground) {
  const QImage image = Make(Qt::AlignRight, "")->grab().toImage();
  EXPECT_FALSE(Inked(image, 0, image.width()));
}

TEST_F(AfButtonTest, TheTextSitsWhereTheOwnerAlignsIt) {
  struct Case {
    Qt::Alignment alignment;
    bool left, right;
  };
  // The text is short against the 200 wide button, so an aligned text marks one outer third and
  // leaves the other blank.
  for (const Case& c : {Case{Qt::AlignLeft, true, false}, Case{Qt::AlignRight, false, true}}) {
    const QImage image = Make(c.alignment, "12.50mm")->grab().toImage();
    EXPECT_EQ(Inked(image, 0, image.width() / 3), c.left) << int(c.alignment);
    EXPECT_EQ(Inked(image, image.width() * 2 / 3, image.width()), c.right) << int(c.alignment);
  }
  const QImage centred = Make(Qt::AlignHCenter, "1.0X")->grab().toImage();
  EXPECT_FALSE(Inked(centred, 0, centred.width() / 3));
  EXPECT_TRUE(Inked(centred, centred.width() / 3, centred.width() * 2 / 3));
}

TEST_F(AfButtonTest, ShowsAtMostFifteenCharacters) {
  // Both texts share their first fifteen characters and their left edge, so equal images mean the
  // other three leave no trace.
  const QImage longer = Make(Qt::AlignLeft, "123456789012345678")->grab().toImage();
  const QImage fifteen = Make(Qt::AlignLeft, "123456789012345")->grab().toImage();
  EXPECT_EQ(longer, fifteen);
}

TEST_F(AfButtonTest, IsAPushButtonOnlyUnderTheMouse) {
  CAfButton* button = Make(Qt::AlignLeft, "500");
  const QImage flat = button->grab().toImage();
  // The enter and leave events are sent directly, so the result does not depend on where the real
  // pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(15, 10), QPointF(15, 10));
  QApplication::sendEvent(button, &enter);
  EXPECT_TRUE(button->Hovered());
  EXPECT_NE(button->grab().toImage().pixelColor(1, button->height() / 2), kBackground);  // a button's frame
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  EXPECT_FALSE(button->Hovered());
  // After the leave the picture must match the first one pixel for pixel, with nothing of the
  // hover state left.
  EXPECT_EQ(button->grab().toImage(), flat);
}

}  // namespace
}  // namespace kestrix::camera
