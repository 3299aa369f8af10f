// The calibration dialog: the resolution from a measured line, its error texts, and
// what OK stores for a new magnification and for the picture.
#include "view/calibrate_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "foundation/profile_store.h"
#include "imaging/dib_fixtures.h"
#include "test_message_sink.h"
#include "units_table.h"
#include "view/grey_calibration.h"
#include "view/live_geometry.h"
#include "view/live_area_send.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Runs the arithmetic without a dialog. Both the value and the key are compared, because a null
// key alone does not mean success: text that is not a number has no key either.
TEST(Calibration, ResolutionFromTheLine) {
  struct Case {
    const char* what;
    double pixels;
    const char* length;
    double ratio;
    double resolution;
    const char* error;
  };
  // The second row is 50 / 2.5 = 20, times 1e6 = 2e7. The two range rows aim at the float limits:
  // 100 / 1e-40 * 1000 is 1e45, above FLT_MAX, and 1 / 1e30 * 1e-10 is 1e-40, below FLT_MIN. Both
  // fit in a double, so only the explicit checks refuse them.
  const Case cases[] = {
      {"100 pixels over 1 mm", 100, "1", 1000, 100000, nullptr},
      {"50 pixels over 2.5 um", 50, "2.5", 1e6, 2e7, nullptr},
      {"length 0", 100, "0", 1000, -1, "ids_calibratedlgtoobig"},
      {"negative length", 100, "-1", 1000, -1, "ids_calibratedlgtoosmall"},
      {"no line yet", 0, "1", 1000, -1, "ids_calibratedlgtoobig"},
      {"not a number", 100, "1mm", 1000, -1, nullptr},
      {"beyond the float range", 100, "1e-40", 1000, -1, "ids_calibratedlgtoobig"},
      {"below the float range", 1, "1e30", 1e-10, -1, "ids_calibratedlgtoosmall"},
  };
  for (const Case& c : cases) {
    const CalibrationOutcome o = ComputeCalibration(c.pixels, QString::fromUtf8(c.length), c.ratio);
    EXPECT_DOUBLE_EQ(o.resolution, c.resolution) << c.what;
    // EXPECT_STREQ takes two null pointers as equal, which the rows without an error key depend
    // on.
    EXPECT_STREQ(o.errorKey, c.error) << c.what;
  }
  // A 3-4-5 triangle scaled by ten, so the expected length is exact.
  EXPECT_DOUBLE_EQ(MeasuredLength({0, 0, 30, 40}), 50);
  EXPECT_EQ(FormatCalibrationResult(50, QStringLiteral("x"), QStringLiteral("mm")),
            QStringLiteral("50.000 %1, 0.000 mm").arg(QString::fromUtf8(xlate_string("ids_calibratedlgpixels"))));
}

TEST(Calibration, DefaultLineAcrossWhatIsShown) {
  struct Case {
    const char* what;
    ViewPoint size;
    ZoomRatio zoom;
    ViewPoint scroll, client, topLeft;
    CalibrationLine line;
  };
  // In the zoomed-in row the picture is shown 200 by 100, still smaller than the client, so y is
  // (150 - 100) / 2 = 25 while x is 10 % and 90 % of 100. In the scrolled row x1 is (600 + 40) * 2
  // = 1280 and x2 is (600 + 360) * 2 = 1920.
  const Case cases[] = {
      // Centred in the client: the middle of the client less the picture's top, and
      // 10 % to 90 % of the picture.
      {"small and centred", {200, 100}, {1, 1}, {0, 0}, {400, 300}, {100, 100}, {20, 50, 180, 50}},
      {"small, zoomed in", {100, 50}, {2, 1}, {0, 0}, {400, 300}, {100, 100}, {10, 25, 90, 25}},
      // Larger than the client and scrolled: 10 % to 90 % of the client from the scroll
      // position, at half size twice as many picture pixels.
      {"large and scrolled", {4000, 3000}, {1, 2}, {600, 500}, {400, 300}, {0, 0}, {1280, 1300, 1920, 1300}},
  };
  for (const Case& c : cases) {
    const CalibrationLine l = DefaultCalibrationLine(c.size, c.zoom, c.scroll, c.client, c.topLeft);
    EXPECT_DOUBLE_EQ(l.x1, c.line.x1) << c.what;
    EXPECT_DOUBLE_EQ(l.y1, c.line.y1) << c.what;
    EXPECT_DOUBLE_EQ(l.x2, c.line.x2) << c.what;
    EXPECT_DOUBLE_EQ(l.y2, c.line.y2) << c.what;
  }
}

// Holds what a dialog needs: a picture of 200 by 100, a table with one entry and a profile in
// memory. Members are destroyed in reverse order, so the view goes before the services it points
// to.
class CalibrateDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    units.table[3].abbreviation = QStringLiteral("mm");
    // With unit 3 current the combo starts at index 2, whatever the profile says. Its ratio is
    // 1000 per metre, the factor behind the resolutions expected below.
    units.CurrentUnit = 3;
    view = std::make_unique<CScopeView>(nullptr, kImageKind, &services);
    view->SetPicture(fixtures::Rgb24Filled(200, 100, 0, 0, 0));
    // Entry 0 is taken, so a new magnification lands at index 1, and "10X" is there for the
    // duplicate check.
    table.Set(0, u"10X", 1e5, u"mm");
  }
  std::unique_ptr<CCalibrateDlg> Dialog(unsigned kind = kImageKind) {
    // Another kind replaces the fixture's view, so `view` means the new one from here on.
    if (kind != kImageKind) view = std::make_unique<CScopeView>(nullptr, kind, &services);
    auto d = std::make_unique<CCalibrateDlg>(view.get(), &table, -1, QString(), &units, 0, &profile);
    // A horizontal line of 110 - 10 = 100 pixels. No length is typed yet, so the result is still
    // empty and both buttons are disabled.
    d->SetMeasuredLine({10, 20, 110, 20});
    return d;
  }
  RecordingMessageSink boxes;
  MemoryProfileStore profile;
  UnitSettings units;
  ViewServices services{.imageInterp = 0};
  std::unique_ptr<CScopeView> view;
  MagnificationTable table;
};

TEST_F(CalibrateDialog, ShowsPixelsAndResultAndStoresANewMagnification) {
  auto d = Dialog();
  EXPECT_EQ(d->Unit()->currentIndex(), 2) << "the current unit, counted from unit 1";
  EXPECT_EQ(d->PixelField()->text(), QStringLiteral("100.000"));
  EXPECT_FALSE(d->OkButton()->isEnabled());
  d->Length()->setText(QStringLiteral("1"));
  // 100 pixels / 1 * 1000, printed without a fraction because the fixture passes 0 decimals.
  EXPECT_EQ(d->ResultField()->text(), QStringLiteral("100000"));
  EXPECT_FALSE(d->OkButton()->isEnabled()) << "no name yet";
  // Index 2 is stored as 3, since the profile counts units from 1.
  EXPECT_EQ(profile.GetProfileInt("Settings", "Man2DlgCombo", -1), 3);
  d->Name()->setEditText(QStringLiteral("10x"));
  EXPECT_TRUE(d->OkButton()->isEnabled());
  int stored = 0;
  d->magnificationStored = [&] { ++stored; };
  d->accept();
  // result() stays 0 as long as accept() returns early, which shows that the dialog was not
  // closed.
  EXPECT_EQ(d->result(), 0) << "10X exists already, in other letter case";
  ASSERT_EQ(boxes.texts.size(), 1);
  d->Name()->setEditText(QStringLiteral("40"));
  d->accept();
  EXPECT_EQ(d->result(), int(QDialog::Accepted));
  EXPECT_EQ(stored, 1);
  // Typed as "40" and stored in its normalised form.
  EXPECT_EQ(table.Name(1), u"40X");
  EXPECT_EQ(table.Unit(1), u"mm");
  EXPECT_EQ(table.records[1].resolution, 100000);
  EXPECT_EQ(table.current, 1);
  EXPECT_EQ(view->Resolution(), 100000) << "the picture takes the calibration";
}

TEST_F(CalibrateDialog, EndPointMenuIllustrationAndStoredStyle) {
  // Must be written before the dialog is made, as the constructor is what reads it.
  profile.WriteProfileInt("Settings", "EndPoint", 1);
  auto d = Dialog();
  EXPECT_EQ(CalibrationEndPointStyle(), 1) << "read when the dialog opens";
  EXPECT_FALSE(d->Illustration()->pixmap().isNull());
  ASSERT_EQ(d->EndPointButton()->menu(), d->EndPointMenu());
  const QList<QAction*> items = d->EndPointMenu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->objectName(), QStringLiteral("31194"));
  EXPECT_EQ(items[1]->objectName(), QStringLiteral("31195"));
  // Triggering goes through the menu's connection, so the command, the shared style and the
  // profile are all covered.
  items[0]->trigger();
  EXPECT_EQ(CalibrationEndPointStyle(), 0);
  EXPECT_EQ(profile.GetProfileInt("Settings", "EndPoint", -1), 0);
  // The menu shows the current style checked when it opens.
  emit d->EndPointMenu()->aboutToShow();
  // A triggered checkable action toggles by itself, so after a few choices the marks alone prove
  // little. The signal is emitted by hand to run the handler that sets them, without opening a
  // popup.
  EXPECT_TRUE(items[0]->isChecked());
  EXPECT_FALSE(items[1]->isChecked());
  items[1]->trigger();
  emit d->EndPointMenu()->aboutToShow();
  EXPECT_TRUE(items[1]->isChecked());
  EXPECT_EQ(profile.GetProfileInt("Settings", "EndPoint", -1), 1);
  // The style outlives the dialog and the fixture; left at 1 it would carry over into later tests
  // in the same process.
  SetCalibrationEndPointStyle(0);
}

// The line's ends painted on white: which pixels turn red or get inverted.
TEST(CalibrationEnds, GuidesOrHandleSquares) {
  // QRect made from two points includes both, so the picture covers columns 10 to 89 and rows 10
  // to 49, leaving a margin in which stray guide pixels would show.
  const QRect picture(QPoint(10, 10), QPoint(89, 49));
  const auto paint = [&](QPoint a, QPoint b, int style) {
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintCalibrationEnds(painter, a, b, picture, style, 5);
    // Painting is finished before the image is handed back, so no painter is still active on it
    // when its pixels are read.
    painter.end();
    return image;
  };
  // The comparison is exact, which works because the guides are drawn without antialiasing.
  const auto red = [](const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(255, 0, 0); };
  const auto count = [&](const QImage& image, auto inside) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += red(image, x, y) && inside(x, y);
    return n;
  };
  // A horizontal line: dotted verticals through both ends, top to bottom of the picture.
  QImage h = paint({20, 30}, {70, 30}, 1);
  // Each guide crosses 40 rows and is dotted, so only part of its pixels are red. The bound sits
  // well below that, so the test does not depend on where the dots start.
  EXPECT_GT(count(h, [](int x, int) { return x == 20; }), 10);
  EXPECT_GT(count(h, [](int x, int) { return x == 70; }), 10);
  EXPECT_EQ(count(h, [](int x, int) { return x != 20 && x != 70; }), 0);
  EXPECT_EQ(count(h, [&](int x, int y) { return !picture.contains(x, y); }), 0) << "within the picture";
  // A vertical line: horizontal guides.
  QImage v = paint({40, 15}, {40, 45}, 1);
  // The guide is 80 columns wide here, hence the higher bound than for the vertical ones.
  EXPECT_GT(count(v, [](int, int y) { return y == 15; }), 20);
  EXPECT_EQ(count(v, [](int, int y) { return y != 15 && y != 45; }), 0);
  // A slanted line: the perpendiculars through its ends, of slope -1 here.
  QImage d = paint({30, 20}, {50, 40}, 1);
  // The line runs down to the right at 45 degrees, so x + y is constant along each perpendicular:
  // 30 + 20 = 50 at one end and 50 + 40 = 90 at the other.
  EXPECT_GT(count(d, [](int x, int y) { return x + y == 50 || x + y == 90; }), 20);
  // One pixel of deviation is allowed for the rounding of a slanted line.
  EXPECT_EQ(count(d, [](int x, int y) { return std::abs(x + y - 50) > 1 && std::abs(x + y - 90) > 1; }), 0);
  // Plain ends: squares of side 11 inverted (white turns black), nothing red.
  QImage s = paint({20, 30}, {70, 30}, 0);
  EXPECT_EQ(count(s, [](int, int) { return true; }), 0);
  // A corner of the square around (20, 30), at 20 - 5 and 30 - 5. It is black only if inverted
  // exactly once; rows and columns that overlapped there would turn it white again.
  EXPECT_EQ(s.pixelColor(15, 25), QColor(0, 0, 0));
  EXPECT_EQ(s.pixelColor(25, 35), QColor(0, 0, 0));
  EXPECT_EQ(s.pixelColor(20, 30), QColor(255, 255, 255)) << "the square's inside is left";
  // The left side of the second square, 70 - 5, which shows that both ends are drawn.
  EXPECT_EQ(s.pixelColor(65, 30), QColor(0, 0, 0));
}

TEST_F(CalibrateDialog, ErrorsInTheResultFieldAndAFullTable) {
  auto d = Dialog();
  d->Length()->setText(QStringLiteral("0"));
  EXPECT_EQ(d->ResultField()->text(), QString::fromUtf8(xlate_string("ids_calibratedlgtoobig")));
  d->Length()->setText(QStringLiteral("-2"));
  EXPECT_EQ(d->ResultField()->text(), QString::fromUtf8(xlate_string("ids_calibratedlgtoosmall")));
  EXPECT_FALSE(d->ApplyButton()->isEnabled());
  // Starts at 1 because the fixture filled entry 0. The names repeat, as Set does not check for
  // duplicates; only accept() does.
  for (int i = 1; i < kMagnificationRecords; ++i) table.Set(i, u"M", 1, u"mm");
  ASSERT_EQ(table.Count(), kMagnificationRecords);
  d->Length()->setText(QStringLiteral("2"));
  // A name not in the table, so accept() gets past the duplicate check and reaches the test for a
  // full table.
  d->Name()->setEditText(QStringLiteral("63X"));
  d->accept();
  EXPECT_EQ(d->result(), int(QDialog::Accepted));
  EXPECT_EQ(table.Count(), kMagnificationRecords) << "no entry added";
  // 100 / 2 * 1000.
  EXPECT_EQ(view->Resolution(), 50000) << "the picture is still calibrated";
}

TEST_F(CalibrateDialog, ApplyOnImagesOnlyAndObjectives) {
  auto d = Dialog();
  d->Length()->setText(QStringLiteral("4"));
  d->OnApply();
  // 100 / 4 * 1000. No name was entered, which shows that Apply does not ask for one.
  EXPECT_EQ(view->Resolution(), 25000);
  EXPECT_EQ(d->result(), 0) << "Apply keeps the dialog open";
  auto live = Dialog(kVideoKind);
  // The dialog is never shown, so isVisible() would be false for any button. isVisibleTo() tells
  // whether the button was hidden on its own account.
  EXPECT_FALSE(live->ApplyButton()->isVisibleTo(live.get()));
  // An index of 0 or more switches to an objective: the name is fixed, and accept() skips the name
  // checks and the table and reports through objectiveCalibrated instead.
  CCalibrateDlg objective(view.get(), &table, 2, QStringLiteral("Obj 20X"), &units, 0, &profile);
  EXPECT_FALSE(objective.Name()->isEnabled());
  EXPECT_EQ(objective.Name()->currentText(), QStringLiteral("Obj 20X"));
  double got = 0;
  QString unit;
  objective.objectiveCalibrated = [&](double r, const QString& u) { got = r, unit = u; };
  // A vertical line, 300 pixels long; over 3 mm it gives 100000 again.
  objective.SetMeasuredLine({0, 0, 0, 300});
  objective.Length()->setText(QStringLiteral("3"));
  objective.accept();
  EXPECT_EQ(got, 100000);
  EXPECT_EQ(unit, QStringLiteral("mm"));
  EXPECT_EQ(table.Count(), 1) << "objectives add no magnification";
}

TEST_F(CalibrateDialog, TheViewOpensItWithADefaultLineAndForgetsItWhenClosed) {
  view->resize(400, 300);
  view->SetZoom(1, 1);
  // The view makes the dialog itself and hands it the default line, so this covers the path from
  // the menu command down to the pixel field.
  ASSERT_TRUE(view->OpenCalibrateDlg());
  CCalibrateDlg* dialog = view->CalibrationDialog();
  ASSERT_NE(dialog, nullptr);
  // The mouse code has its own open flag, which must follow the dialog both when it opens and when
  // it closes.
  EXPECT_TRUE(view->Mouse().CalibrationOpen());
  // The whole picture is shown: from 10 % to 90 % of its 200 pixels.
  EXPECT_EQ(dialog->PixelField()->text(), QStringLiteral("160.000"));
  EXPECT_FALSE(view->OpenCalibrateDlg()) << "one dialog per view";
  dialog->reject();
  // Deferred deletes wait for an event loop and none runs in a test, so they are sent by hand
  // before the pointers are checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view->CalibrationDialog(), nullptr);
  EXPECT_FALSE(view->Mouse().CalibrationOpen());
  // Zoomed out: asked first; No opens nothing.
  view->SetZoom(1, 2);
  // The recording sink answers the question with No.
  boxes.answerYes = false;
  EXPECT_FALSE(view->OpenCalibrateDlg());
  EXPECT_EQ(view->CalibrationDialog(), nullptr);
}

// Opening a calibration dialog or the grey read-out closes the other views' dialogs
// with their lines, except on a view busy with a modal dialog, or a dialog showing
// OK's own message.
TEST_F(CalibrateDialog, OpeningCalibrationOrTheGreyReadOutClosesTheViewsToolWindows) {
  view->resize(400, 300);
  view->SetZoom(1, 1);
  CScopeView other(nullptr, kImageKind, &services);
  other.SetPicture(fixtures::Rgb24Filled(120, 80, 0, 0, 0));
  other.resize(400, 300);
  other.SetZoom(1, 1);
  ASSERT_TRUE(view->OpenCalibrateDlg());
  // QPointer becomes null when its object is destroyed, so the test can see the deletion without
  // touching a dangling pointer.
  QPointer<CCalibrateDlg> first = view->CalibrationDialog();
  ASSERT_TRUE(other.OpenCalibrateDlg());
  EXPECT_TRUE(first.isNull());
  // The view must forget its closed dialog too, along with the line it was drawing.
  EXPECT_EQ(view->CalibrationDialog(), nullptr);
  EXPECT_FALSE(view->Mouse().CalibrationOpen());
  ASSERT_NE(other.CalibrationDialog(), nullptr);
  EXPECT_TRUE(other.Mouse().CalibrationOpen());

  // A view whose modal dialog runs keeps its tool windows.
  other.SetInteraction(false);
  // Opening from `view` would normally close the dialog of `other`; the interaction switched off
  // there is what keeps it.
  ASSERT_TRUE(view->OpenCalibrateDlg());
  EXPECT_NE(other.CalibrationDialog(), nullptr);
  EXPECT_TRUE(other.Mouse().CalibrationOpen());
  other.SetInteraction(true);

  // The grey read-out, turned on, closes them; turned off it closes nothing.
  ASSERT_TRUE(OnGreyCalibration(*view));
  EXPECT_EQ(other.CalibrationDialog(), nullptr);
  EXPECT_EQ(view->CalibrationDialog(), nullptr);
  ASSERT_TRUE(other.OpenCalibrateDlg());
  // The second call on the same view turns the read-out off again, so the dialog just opened has
  // to survive it.
  ASSERT_TRUE(OnGreyCalibration(*view));
  EXPECT_NE(other.CalibrationDialog(), nullptr);

  // While OK's message about the name is up, a closing elsewhere leaves the dialog.
  struct ClosingSink final : MessageBoxSink {
    void Show(QWidget*, const QString& text, MessageIcon) override {
      texts << text;
      // Asks for the closing from inside the message, the moment when accept() is still running
      // and its dialog must not be deleted.
      CloseViewToolDialogs();
    }
    bool AskYesNo(QWidget*, const QString&, MessageIcon) override { return false; }
    QStringList texts;
  } closing;
  // The sink is a local object, so the fixture's own sink is set again below, before this one goes
  // out of scope.
  SetMessageBoxSink(&closing);
  CCalibrateDlg* open = other.CalibrationDialog();
  open->Name()->setEditText(QString());  // a new magnification needs a name
  // A valid length leaves the missing name as the sole reason for the message.
  open->Length()->setText(QStringLiteral("1"));
  open->accept();
  SetMessageBoxSink(&boxes);
  EXPECT_EQ(closing.texts.size(), 1);
  EXPECT_EQ(other.CalibrationDialog(), open);
  // The flag is cleared once the message returns, so the next call closes the dialog as usual.
  EXPECT_FALSE(open->KeepOpen());
  CloseViewToolDialogs();
  EXPECT_EQ(other.CalibrationDialog(), nullptr);
}

TEST_F(CalibrateDialog, AViewClosedWithItsDialogOpenTakesTheDialogAlong) {
  ASSERT_TRUE(view->OpenCalibrateDlg());
  QPointer<CCalibrateDlg> dialog = view->CalibrationDialog();
  view.reset();
  // Null straight after the reset, with no deferred deletes sent: the dialog is destroyed together
  // with its view.
  EXPECT_TRUE(dialog.isNull());
}

// Each row spoils one property of a live picture that is otherwise at full size, and expects one
// message and no dialog.
TEST_F(CalibrateDialog, LiveVideoMustBeAtFullResolutionUnbinnedOrConfirmedWhenSmall) {
  struct Case {
    const char* what;
    uint32_t kind;  // 1 camera library, 3 engine device
    uint8_t level;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work on
    // the geometry passed in.
    void (*change)(LiveGeometry&);
    QString message;  // shown, or asked (answered "No") when `asked`
    bool asked;
  };
  // The texts are built with the same formatter the program uses, so the comparison holds in any
  // language. The current size comes first, then the full one.
  const auto max1 = xlate_qformat("ids_videocalibratemax1", 1000, 750, 2000, 1500);
  const Case cases[] = {
      {"binned 2", 1, 0, [](LiveGeometry& g) { g.engineBinX = 2; }, xlate_qformat("ids_calibratebin", 2), false},
      {"digital binning 3 by engine binning 2", 1, 0,
       [](LiveGeometry& g) {
         // The two binnings multiply: 3 * 2 gives the 6 in the message. Setting the vertical
         // engine binning alone is enough to count.
         g.digitalBin = 3;
         g.engineBinY = 2;
       },
       xlate_qformat("ids_calibratebin", 6), false},
      {"a reduced resolution", 1, 0,
       [](LiveGeometry& g) {
         g.ratioNum = 2;
         g.videoWidth = 1000;
         g.videoHeight = 750;
       },
       max1, false},
      {"a HIS device's smaller video", 3, 30,
       [](LiveGeometry& g) {
         // The ratio stays 1:1 here, so the smaller video is recognised by its size against the
         // sensor's.
         g.videoWidth = 1000;
         g.videoHeight = 750;
       },
       max1, false},
      {"zoomed to 50 %", 1, 0, [](LiveGeometry& g) { g.zoomPicture = 2; }, xlate_qformat("ids_videozoomint", 50), true},
  };
  for (const Case& c : cases) {
    // The geometry is shared by the whole program, so without a reset the change made by one row
    // would still be there in the next.
    ResetLiveGeometry();
    LiveGeometry& g = TheLiveGeometry();
    // The starting point: video as large as the sensor, with a ratio of 1:1, so that the message
    // comes from the row's own change.
    g.sensorWidth = g.videoWidth = 2000;
    g.sensorHeight = g.videoHeight = 1500;
    g.ratioNum = g.ratioDen = 1;
    c.change(g);
    // The callback holds a reference to the loop's case, so it is replaced on each round and
    // cleared after the loop.
    services.liveAreas.camera = [&c](const CScopeView*) {
      LiveAreaCamera camera;
      camera.kind = c.kind;
      camera.engineLevel = c.level;
      return camera;
    };
    boxes.texts.clear();
    boxes.answerYes = false;
    CScopeView live(nullptr, kVideoKind, &services);
    EXPECT_FALSE(live.OpenCalibrateDlg()) << c.what;
    EXPECT_EQ(live.CalibrationDialog(), nullptr) << c.what;
    ASSERT_EQ(boxes.texts.size(), 1) << c.what;
    EXPECT_EQ(boxes.texts[0], c.message) << c.what;
    // The icon is checked for plain messages only; the zoom row is a question, answered No above.
    if (!c.asked) {
      EXPECT_EQ(boxes.icons[0], MessageIcon::Information) << c.what;
    }
  }
  // Takes away the callback and the changed geometry, so that nothing of the last row stays
  // behind.
  services.liveAreas.camera = {};
  ResetLiveGeometry();
}

}  // namespace
}  // namespace kestrix
