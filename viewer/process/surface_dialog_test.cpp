// The 3D surface dialog's controls, switches and mouse (offscreen: no OpenGL, the
// model is what the controls change).
#include "surface_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

#include "image_settings.h"
#include "imaging/dib_fixtures.h"
#include "profile_store.h"
#include "surface_view.h"

namespace {

using kestrix::Dib;
namespace fx = kestrix::fixtures;

// Every dialog a test opens reads the same in-memory store through `settings`, so a switch written
// by one dialog is seen by the next one opened in that test. `profile` is declared before
// `settings` because `settings` is built from its address. The dialog keeps a reference to
// `settings`, and the fixture's members outlive the dialogs, which are locals of the test bodies.
class SurfaceDialog : public ::testing::Test {
 protected:
  // Returns a dialog in the state after its first paint: turn 10 and tilt -44. The drag tests
  // count from these numbers; without the BeginPaint call the model would not have them yet.
  std::unique_ptr<C3DDlg> Open() {
    auto dialog = std::make_unique<C3DDlg>(picture, settings);
    // The first paint applies the start angles; offscreen there is no context to
    // paint with.
    SurfaceModel& m = dialog->Surface()->Model();
    m.BeginPaint(dialog->Surface()->width(), dialog->Surface()->height());
    return dialog;
  }
  void Store(const char* name, int value) { profile.WriteProfileInt("pddll/3DDlg", name, value); }
  // The -1 default tells a switch that was never written from one stored as 0.
  int Stored(const char* name) { return settings.ReadInt("3DDlg", name, -1); }

  // Sends the event straight to the dialog and handles it before returning, so `at` is in dialog
  // coordinates and a child widget under the point does not take the event first.
  static void Mouse(C3DDlg& d, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    QMouseEvent event(type, QPointF(at), d.mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QCoreApplication::sendEvent(&d, &event);
  }
  // Reports no held button, even in the middle of a drag. Whether a move turns or pans therefore
  // rests on the drag state kept since the press, not on the event.
  static void Move(C3DDlg& d, QPoint at) { Mouse(d, QEvent::MouseMove, Qt::NoButton, at); }
  // The event position is fixed at (100, 100), but OnWheel receives just the delta. Whether the
  // pointer counts as over the surface is decided by the last Move, so a test must move first.
  static void Wheel(C3DDlg& d, int delta) {
    const QPointF at(100, 100);
    QWheelEvent event(at, d.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&d, &event);
  }

  Dib picture = fx::Rgb24Filled(256, 192, 30, 90, 150);
  MemoryProfileStore profile;
  ImageSettings settings{&profile};
};

TEST_F(SurfaceDialog, OpensFromTheStoredSwitches) {
  // The four pairs cover each combination, which shows that neither switch affects the other. The
  // store is shared, so each round overwrites both values before opening.
  const struct {
    int axis, light;
  } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const auto& c : cases) {
    Store("Axis", c.axis);
    Store("EnableLight", c.light);
    auto d = Open();
    const SurfaceModel& m = d->Surface()->Model();
    EXPECT_EQ(d->AxesShown()->isChecked(), c.axis == 1);
    EXPECT_EQ(m.settings.axesShown, c.axis == 1);
    EXPECT_EQ(m.settings.lighting, c.light == 1);
    EXPECT_EQ(d->LightingPage()->EnableLight()->isChecked(), c.light == 1);
    EXPECT_TRUE(d->RenderPage()->TrueColour()->isChecked());
    EXPECT_TRUE(m.settings.trueColour);
    for (int i = 0; i < CLightingDlg::kSliderCount; ++i)
      EXPECT_EQ(d->LightingPage()->Slider(i).slider->isEnabled(), c.light == 1) << "slider " << i;
    EXPECT_EQ(d->TiltSlider().slider->value(), -44);
    EXPECT_EQ(d->TurnSlider().value->text(), QStringLiteral("10"));
    EXPECT_EQ(d->Tabs()->currentIndex(), 0);
  }
  // A value that is not an integer counts as missing.
  profile.WriteProfileString("pddll/3DDlg", "EnableLight", "1");
  // The last round left EnableLight as the integer 1. The string takes its place, and the switch
  // falls back to off.
  EXPECT_FALSE(Open()->Surface()->Model().settings.lighting);
}

TEST_F(SurfaceDialog, DraggingStopsTheTiltAndTheTurnAtTheirLimits) {
  auto d = Open();
  const SurfaceModel& m = d->Surface()->Model();
  Mouse(*d, QEvent::MouseButtonPress, Qt::LeftButton, {300, 300});
  ASSERT_TRUE(m.leftDrag);
  // A drag changes the angles by one per pixel, against the pointer's direction: x falls by 10, so
  // turn goes from 10 to 20; y falls by 20, so tilt goes from -44 to -24.
  Move(*d, {290, 280});  // 10 left, 20 up
  EXPECT_EQ(m.turn, 20);
  EXPECT_EQ(m.tilt, -24);
  // Another 80 up would give -24 + 80 = 56, which is held at -10.
  Move(*d, {290, 200});
  EXPECT_EQ(m.tilt, -10) << "tilt stops at -10";
  Move(*d, {290, 450});
  Move(*d, {290, 300});
  Move(*d, {290, 480});
  EXPECT_EQ(m.tilt, -90) << "and at -90";
  // 270 to the left would take turn far past 90; the 620 back to the right then takes it past -90.
  // Both points must still lie over the surface, or the moves would be ignored.
  Move(*d, {20, 480});
  EXPECT_EQ(m.turn, 90);
  Move(*d, {640, 480});
  EXPECT_EQ(m.turn, -90) << "and at -90";
  // The sliders follow while dragging.
  EXPECT_EQ(d->TiltSlider().slider->value(), -90);
  EXPECT_EQ(d->TurnSlider().slider->value(), -90);
  EXPECT_EQ(d->TurnSlider().value->text(), QStringLiteral("-90"));
}

TEST_F(SurfaceDialog, AReleaseOutsideTheSurfaceLeavesTheDragOn) {
  auto d = Open();
  const SurfaceModel& m = d->Surface()->Model();
  Mouse(*d, QEvent::MouseButtonPress, Qt::LeftButton, {300, 300});
  Mouse(*d, QEvent::MouseButtonRelease, Qt::LeftButton, {620, 560});  // over the Close button
  EXPECT_TRUE(m.leftDrag);
  // This is the point of the press, so the step is zero and turn stays 10; the next 5 pixels left
  // make it 15. Had the ignored release become the last point, this move would have been a jump of
  // 320 pixels.
  Move(*d, {300, 300});
  Move(*d, {295, 300});
  EXPECT_EQ(m.turn, 15) << "moving inside keeps turning";
  Mouse(*d, QEvent::MouseButtonRelease, Qt::LeftButton, {295, 300});
  EXPECT_FALSE(m.leftDrag);
  Move(*d, {200, 300});
  EXPECT_EQ(m.turn, 15);

  // The right button pans the same way.
  Mouse(*d, QEvent::MouseButtonPress, Qt::RightButton, {100, 100});
  Move(*d, {130, 90});
  // Panning follows the pointer with its sign: 130 - 100 = 30 and 90 - 100 = -10.
  EXPECT_EQ(m.panX, 30);
  EXPECT_EQ(m.panY, -10);
  Mouse(*d, QEvent::MouseButtonRelease, Qt::RightButton, {130, 90});
  Move(*d, {200, 200});
  EXPECT_EQ(m.panX, 30);
  EXPECT_EQ(m.turn, 15) << "the right drag does not turn";
}

TEST_F(SurfaceDialog, WheelNotchesStepTheScale) {
  auto d = Open();
  // A narrower surface lowers the smallest scale (width / 16384) below the steps.
  d->Surface()->setGeometry(10, 10, 320, 240);
  const SurfaceModel& m = d->Surface()->Model();
  Wheel(*d, 120);
  EXPECT_EQ(m.settings.scale, 0.1f) << "nothing while the pointer was never over the surface";
  Move(*d, {100, 100});
  // Each row starts from the scale the row before left, so their order matters: 0.1, 0.2, 0.1,
  // 0.05, 0.025, 0.05, 0.075, 0.175. The way up does not retrace the way down, because the step
  // depends on both direction and current scale.
  const struct {
    int delta;
    float scale;
  } steps[] = {
      {120, 0.2f},   {-120, 0.1f},    // from the default 0.1: 0.1 a notch
      {-120, 0.05f}, {-120, 0.025f},  // at or below 0.1 backwards
      {120, 0.05f},  {120, 0.075f},   // at or below 0.05 forwards
      {120, 0.175f},                  // above 0.05 forwards: 0.1 again
  };
  for (const auto& s : steps) {
    Wheel(*d, s.delta);
    EXPECT_NEAR(m.settings.scale, s.scale, 1e-6) << "after " << s.delta;
  }
  d->Surface()->Model().settings.scale = 0.5f;
  Wheel(*d, -120);
  EXPECT_NEAR(m.settings.scale, 0.4f, 1e-6) << "above 0.1 backwards";
  // Never below width / 16384.
  for (int i = 0; i < 4; ++i) Wheel(*d, -120);
  // 320 / 16384 is about 0.0195. At this end the scale lands on the limit itself, unlike at 2.0,
  // where a notch that is too large changes nothing.
  EXPECT_NEAR(m.settings.scale, 320.0 / 16384, 1e-7);
  // Never above 2.0: a notch that would pass it leaves the scale.
  d->Surface()->Model().settings.scale = 1.95f;
  // 1.95 + 0.1 would be 2.05.
  Wheel(*d, 120);
  EXPECT_EQ(m.settings.scale, 1.95f);
  Wheel(*d, 0);  // a sideways wheel has no vertical delta
  EXPECT_EQ(m.settings.scale, 1.95f);
  Move(*d, {700, 300});  // outside the surface
  Wheel(*d, -120);
  EXPECT_EQ(m.settings.scale, 1.95f);
}

TEST_F(SurfaceDialog, UncheckingTrueColourTurnsLightingOffAndKeepsTheStoredSwitch) {
  Store("EnableLight", 1);
  auto d = Open();
  const SurfaceModel& m = d->Surface()->Model();
  CLightingDlg* lighting = d->LightingPage();
  ASSERT_TRUE(m.settings.lighting);
  // click() acts as the user would, so it runs the page's handler, which in turn switches the
  // lighting page off.
  d->RenderPage()->TrueColour()->click();
  EXPECT_FALSE(m.settings.trueColour);
  EXPECT_FALSE(m.settings.lighting);
  EXPECT_FALSE(lighting->EnableLight()->isChecked());
  EXPECT_FALSE(lighting->EnableLight()->isEnabled());
  for (int i = 0; i < CLightingDlg::kSliderCount; ++i) EXPECT_FALSE(lighting->Slider(i).slider->isEnabled());
  // Still 1 because lighting was turned off without going through OnEnableLight, which would have
  // stored 0.
  EXPECT_EQ(Stored("EnableLight"), 1);

  // Checking it again makes the light check box usable but does not bring lighting back; that
  // takes a click of its own.
  d->RenderPage()->TrueColour()->click();
  EXPECT_TRUE(lighting->EnableLight()->isEnabled());
  EXPECT_FALSE(m.settings.lighting);
  lighting->EnableLight()->click();
  EXPECT_TRUE(m.settings.lighting);
  lighting->EnableLight()->click();
  // The value was 1 both at the start and after the previous click, so this change to 0 is what
  // proves the write.
  EXPECT_EQ(Stored("EnableLight"), 0) << "its own check box writes it";
}

TEST_F(SurfaceDialog, ResetPutsTheDefaultsOnScreenWithoutWriting) {
  Store("Axis", 1);
  Store("EnableLight", 1);
  auto d = Open();
  SurfaceModel& m = d->Surface()->Model();
  // Moves each kind of control away from its default first, so that the checks after Reset cannot
  // pass by chance.
  d->TurnSlider().slider->setValue(70);
  EXPECT_EQ(m.turn, 70);
  d->RenderPage()->KindButton(kMeshTriangles)->click();
  d->LightingPage()->Slider(0).slider->setValue(40);
  d->ResetButton()->click();
  EXPECT_FALSE(d->AxesShown()->isChecked());
  EXPECT_FALSE(m.settings.axesShown);
  EXPECT_FALSE(m.settings.lighting);
  EXPECT_FALSE(d->LightingPage()->EnableLight()->isChecked());
  EXPECT_TRUE(d->RenderPage()->KindButton(kMeshQuads)->isChecked());
  EXPECT_FALSE(d->RenderPage()->KindButton(kMeshTriangles)->isChecked());
  EXPECT_EQ(d->LightingPage()->Slider(0).value->text(), QStringLiteral("1.00"));
  // The slider already shows the start angle while the model still holds 0. Code that reads the
  // turn between a reset and the next paint gets 0, not 10.
  EXPECT_EQ(d->TurnSlider().slider->value(), 10);
  EXPECT_EQ(m.turn, 0) << "the start angles come with the next paint";
  EXPECT_EQ(Stored("Axis"), 1);
  EXPECT_EQ(Stored("EnableLight"), 1);
  // The next opening starts from the stored switches again.
  auto again = Open();
  EXPECT_TRUE(again->Surface()->Model().settings.axesShown);
  EXPECT_TRUE(again->Surface()->Model().settings.lighting);
}

TEST_F(SurfaceDialog, ShownWritesTheAxisSwitch) {
  auto d = Open();
  d->AxesShown()->click();
  EXPECT_TRUE(d->Surface()->Model().settings.axesShown);
  EXPECT_EQ(Stored("Axis"), 1);
  d->AxesShown()->click();
  // A 0 here was really written, as a missing value would read as -1.
  EXPECT_EQ(Stored("Axis"), 0);
}

TEST_F(SurfaceDialog, TheExpandButtonShowsAndHidesTheSidePanel) {
  auto d = Open();
  EXPECT_FALSE(d->Expanded());
  EXPECT_EQ(d->width(), d->Tabs()->x()) << "collapsed, the window ends at the tab control";
  EXPECT_EQ(d->CollapsedWidth(), d->Tabs()->x());
  // Taken before the first click, since expanding may change the width but not the height.
  const int height = d->height();
  d->ExpandButton()->click();
  EXPECT_EQ(d->width(), d->ExpandedWidth());
  EXPECT_GE(d->width(), d->Tabs()->geometry().right());
  EXPECT_EQ(d->ExpandButton()->text(), QStringLiteral("<<"));
  EXPECT_EQ(d->height(), height);
  d->ExpandButton()->click();
  EXPECT_EQ(d->width(), d->CollapsedWidth());
  EXPECT_EQ(d->ExpandButton()->text(), QStringLiteral(">>"));
}

TEST_F(SurfaceDialog, RenderModeAndLightingControlsChangeTheSurface) {
  auto d = Open();
  SurfaceModel& m = d->Surface()->Model();
  CRenderModeDlg* render = d->RenderPage();
  render->KindButton(kMeshLineStrips)->click();
  EXPECT_EQ(m.settings.meshKind, kMeshLineStrips);
  // Line strips cannot be filled, so the flag is cleared and Polygon is disabled, but its check
  // mark stays. That is why choosing triangles below makes the surface filled again.
  EXPECT_FALSE(m.settings.filled);
  EXPECT_FALSE(render->Polygon()->isEnabled());
  EXPECT_FALSE(render->KindButton(kMeshQuads)->isChecked());
  render->KindButton(kMeshTriangles)->click();
  EXPECT_EQ(m.settings.meshKind, kMeshTriangles);
  EXPECT_TRUE(render->Polygon()->isEnabled());
  EXPECT_TRUE(m.settings.filled) << "filled follows Polygon again";
  EXPECT_FALSE(render->KindButton(kMeshLineStrips)->isChecked());
  render->Polygon()->click();
  EXPECT_FALSE(m.settings.filled);
  render->Horizontal().slider->setValue(3);
  render->Vertical().slider->setValue(7);
  EXPECT_EQ(m.settings.columnStep, 3);
  EXPECT_EQ(m.settings.rowStep, 7);
  EXPECT_EQ(render->Vertical().value->text(), QStringLiteral("7"));
  EXPECT_EQ(render->Horizontal().slider->maximum(), 10);

  CLightingDlg* lighting = d->LightingPage();
  // Lighting is off here and the sliders are disabled, which stops the user but not setValue: it
  // still signals the change. The ranges differ, so 50 of 100 and 25 of 50 both give 0.5.
  lighting->Slider(0).slider->setValue(50);  // ambient of 0..100
  lighting->Slider(1).slider->setValue(25);  // specular of 0..50
  lighting->Slider(2).slider->setValue(30);  // shininess
  EXPECT_FLOAT_EQ(m.settings.ambient, 0.5f);
  EXPECT_FLOAT_EQ(m.settings.specular, 0.5f);
  EXPECT_FLOAT_EQ(m.settings.shininess, 0.3f);
  EXPECT_EQ(lighting->Slider(1).value->text(), QStringLiteral("0.50"));
  const int peak = m.PeakLuminance();
  // The light's height starts at the picture's peak luminance, in the middle of a range that ends
  // at twice that peak. The X range ends at the picture's width, 256.
  EXPECT_EQ(lighting->Slider(4).slider->maximum(), 2 * peak);
  EXPECT_EQ(lighting->Slider(4).slider->value(), peak);
  EXPECT_EQ(lighting->Slider(3).slider->maximum(), 256);
  lighting->Slider(5).slider->setValue(17);
  EXPECT_EQ(m.light.z, 17);
  EXPECT_EQ(lighting->Slider(5).value->text(), QStringLiteral("17"));
}

TEST_F(SurfaceDialog, TheCommandOpensOnlyOnTwentyFourBitPictures) {
  const struct {
    int bits;
    bool opens;
  } cases[] = {{24, true}, {8, false}, {32, false}};
  for (const auto& c : cases) {
    const Dib shown = c.bits == 8 ? fx::Grey8Filled(16, 16, 9) : fx::Blank(16, 16, c.bits);
    bool opened = false;
    // Queued before the command because a modal dialog blocks the call below until it closes. The
    // timer fires inside the dialog's own event loop, notes what opened and closes it; without the
    // close the test would hang.
    QTimer::singleShot(0, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        opened = qobject_cast<QDialog*>(modal) != nullptr && modal->objectName() == QStringLiteral("558");
        modal->close();
      }
    });
    ShowSurfaceDialog(shown, settings, nullptr);
    // When no dialog opens, the timer is still pending at this point. It has to fire now, while
    // `opened`, which it captures by reference, is still alive.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, c.opens) << c.bits << " bits";
  }
}

}  // namespace
