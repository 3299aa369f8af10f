// The histogram method dialog over a real view segmented by pixwork: the picture's
// histogram in the graph, the bounds typed, stepped and dragged, the preview.
#include "count_histogram_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "count_method_fixture.h"
#include "up_down_control.h"
#include "xlate.h"

namespace kestrix {
namespace {

using namespace kestrix::testing;

// Dark grey (20, 20, 20) with a 5 x 5 patch of (250, 128, 30): the highest levels are
// R 250, G 128, B 30.
Dib OnePatch(int width = kWidth, int height = kHeight) {
  // The patch is centred on (40, 40) and reaches 2 pixels to each side, which gives the 25 pixels
  // the tests count.
  return PatchPicture(width, height, {20, 20, 20}, {{40, 40, 2, 250, 128, 30}});
}

// Opens the counting dialog and, through it, the histogram dialog, as the program's own commands
// do. The helpers return null if no histogram dialog came up, which the tests check before using
// it.
struct HistogramFixture : AutoFixture {
  explicit HistogramFixture(Dib picture = OnePatch()) : AutoFixture(std::move(picture)) {}
  CCountHistogramDlg* OpenNew(bool rgb = true) {
    dialog = Open();
    dialog->OnAddCommand(rgb ? kCmdAddRgbHistogram : kCmdAddHsvHistogram);
    return Shown();
  }
  CCountHistogramDlg* OpenExisting(int row) {
    dialog = Open();
    dialog->List()->selectRow(row);
    dialog->OnEditClass();
    return Shown();
  }
  CCountHistogramDlg* Shown() {
    CCountHistogramDlg* h = dialog->HistogramDialog();
    // The attribute has to be set before the dialog is shown, so it comes ahead of Settle(), which
    // lets the pending events run.
    if (h) h->setAttribute(Qt::WA_DontShowOnScreen);
    Settle();
    return h;
  }
  CCountAutoDlg* dialog = nullptr;
};

// Setting the text changes no bound; the key press is what makes the edit report it to the dialog.
void TypeAndReturn(QLineEdit* edit, const char* text) {
  edit->setText(QString::fromLatin1(text));
  QTest::keyClick(edit, Qt::Key_Return);
}

// Selecting an index from code does not emit activated, which the dialog listens to, so the signal
// is sent by hand.
void ChooseChannel(CCountHistogramDlg* h, int channel) {
  h->ChannelBox()->setCurrentIndex(channel);
  emit h->ChannelBox()->activated(channel);
}

TEST(CountHistogramDlg, TheRangeFollowsTheBitCountAndANewClassEndsAtTheHighestLevels) {
  struct Case {
    int bits, bins, maximum, digits;
    std::array<uint16_t, 3> high;  // blue, green, red
  };
  // The expected bounds are in dialog order, the reverse of the picture's red, green, blue: the
  // 24-bit patch (250, 128, 30) gives {30, 128, 250}.
  for (const Case& c : {Case{24, 256, 255, 3, {30, 128, 250}}, Case{48, 65536, 65535, 5, {1000, 30000, 40000}}}) {
    SCOPED_TRACE(c.bits);
    HistogramFixture f(c.bits == 24 ? OnePatch() : Deep48Filled(kWidth, kHeight, 40000, 30000, 1000));
    CCountHistogramDlg* h = f.OpenNew();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->maxValue, c.maximum);
    EXPECT_EQ(h->Graph()->bins(), c.bins);
    for (const NumberField* field : {&h->LowerField(), &h->UpperField()}) {
      EXPECT_EQ(field->edit->maxLength(), c.digits);
      EXPECT_EQ(field->spin->Maximum(), c.maximum);
    }
    EXPECT_EQ(h->low, (std::array<uint16_t, 3>{0, 0, 0}));
    EXPECT_EQ(h->high, c.high);
    EXPECT_TRUE(h->OkButton()->isEnabled()) << "writing the category enables OK";
    EXPECT_TRUE(h->Graph()->interactive);
    EXPECT_EQ(h->Graph()->channel, 0);
    // With nothing stored the dialog opens on channel 0, so the upper edit shows blue: 30 for the
    // 24-bit picture and 1000 for the 48-bit one.
    EXPECT_EQ(h->UpperField().edit->text(), QString::number(c.high[0]));
  }
}

TEST(CountHistogramDlg, TheLibrarysFirstChannelIsDialogChannelTwo) {
  for (bool rgb : {true, false}) {
    SCOPED_TRACE(rgb ? "RGB" : "HSV");
    HistogramFixture f;
    CCountHistogramDlg* h = f.OpenNew(rgb);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ChannelBox()->count(), 3);
    EXPECT_EQ(h->ChannelBox()->itemText(2), QString::fromUtf8(xlate_string(rgb ? "ids_red" : "ids_counthisv")));
    EXPECT_EQ(h->ChannelBox()->itemText(0), QString::fromUtf8(xlate_string(rgb ? "ids_blue" : "ids_hue")));
    // R (or V = max(R, G, B)) is 250 on the patch's 25 pixels: the graph's red block.
    EXPECT_EQ(h->Graph()->Bins(2)[250], 25.0f);
    // The pixels outside the patch are grey with 20 in each channel, so both red and the HSV value
    // are 20 there.
    EXPECT_EQ(h->Graph()->Bins(2)[20], float(kWidth * kHeight - 25));
    EXPECT_EQ(h->Graph()->Bins(3)[20], 0.0f) << "the grey block stays empty";
    EXPECT_EQ(h->high[2], 250);
    // Bounds on dialog channel 2 alone select the patch.
    ChooseChannel(h, 2);
    // A lower bound of 200 shuts out the background at 20 and keeps the patch at 250; the other
    // two channels still reach from 0 to their highest level and exclude nothing.
    TypeAndReturn(h->LowerField().edit, "200");
    const SegmParam p = h->BuildSegmParam();
    EXPECT_EQ(p.method, rgb ? MethodRgbHistogram : MethodHsvHistogram);
    EXPECT_EQ(p.range.rmin, 200);
    EXPECT_EQ(p.range.rmax, 250);
    EXPECT_EQ(p.range.bmin, 0);
    EXPECT_EQ(p.range.bmax, h->high[0]);
    h->OnOK();
    Settle();
    ASSERT_EQ(f.Classes().size(), 1u);
    // The class stored by OnOK() must equal the parameters last previewed, so the result is what
    // the user saw.
    EXPECT_EQ(f.Classes()[0].param, p);
    SegmObject* objects = nullptr;
    const int32_t n = pxop_segm_result(reinterpret_cast<void*>(intptr_t(f.view->Segmentation())), nullptr, &objects);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(objects[0].area, 25);
    // The library hands the object array over to the caller, who has to release it with free().
    std::free(objects);
  }
}

TEST(CountHistogramDlg, TypedBoundsAreHeldInRangeAndKeptInOrder) {
  HistogramFixture f;
  CCountHistogramDlg* h = f.OpenNew();
  ASSERT_NE(h, nullptr);
  ChooseChannel(h, 1);
  TypeAndReturn(h->UpperField().edit, "200");
  EXPECT_EQ(h->high[1], 200);
  // 300 is first held to 255, which lies above the upper bound of 200. The two change places, so
  // the range becomes 200 to 255.
  TypeAndReturn(h->LowerField().edit, "300");
  EXPECT_EQ(h->low[1], 200);
  EXPECT_EQ(h->high[1], 255);
  EXPECT_EQ(h->LowerField().edit->text(), QStringLiteral("200"));
  EXPECT_EQ(h->UpperField().edit->text(), QStringLiteral("255"));
  // The mirror case: 7 is below the lower bound of 200, so it becomes the lower bound and 200 the
  // upper.
  TypeAndReturn(h->UpperField().edit, "7");
  EXPECT_EQ(h->low[1], 7);
  EXPECT_EQ(h->high[1], 200);
  // The same bound again changes nothing, OK included.
  h->OkButton()->setEnabled(false);
  const std::vector<uint8_t> shown = f.Pixels();
  // OK was disabled by hand above, so it would turn on again if either the repeated 200 or the
  // unreadable "abc" counted as a change.
  TypeAndReturn(h->UpperField().edit, "200");
  TypeAndReturn(h->LowerField().edit, "abc");
  EXPECT_FALSE(h->OkButton()->isEnabled());
  EXPECT_EQ(h->low[1], 7);
  EXPECT_EQ(h->high[1], 200);
  EXPECT_EQ(f.Pixels(), shown);
  // An arrow step applies at once.
  h->LowerField().spin->Step(1);
  EXPECT_EQ(h->low[1], 8);
  EXPECT_TRUE(h->OkButton()->isEnabled());
  EXPECT_EQ(h->low[0], 0) << "other channels keep theirs";
}

TEST(CountHistogramDlg, SwitchingTheChannelShowsItsBoundsAndRendersThemUnchanged) {
  HistogramFixture f;
  // The range lists red, green and blue as pairs of minimum and maximum. The dialog splits it into
  // lower and upper arrays and turns the order round, hence {10, 100, 200} and {40, 150, 255}
  // below.
  f.Classes() = {RangeClass("patch", {200, 255, 100, 150, 10, 40})};
  CCountHistogramDlg* h = f.OpenExisting(0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->low, (std::array<uint16_t, 3>{10, 100, 200}));
  EXPECT_EQ(h->high, (std::array<uint16_t, 3>{40, 150, 255}));
  const std::vector<uint8_t> preview = f.Pixels();
  EXPECT_NE(preview, fixtures::Pixels(OnePatch())) << "the class is shown";
  for (int channel : {2, 1, 0}) {
    ChooseChannel(h, channel);
    EXPECT_EQ(h->Graph()->channel, channel);
    EXPECT_EQ(h->LowerField().edit->text(), QString::number(h->low[size_t(channel)]));
    EXPECT_EQ(h->UpperField().edit->text(), QString::number(h->high[size_t(channel)]));
    EXPECT_EQ(f.profile.GetProfileInt("CountHistogramDlg", "RgbChannel", -1), channel);
    // Each rendering uses the bounds of all three channels, so a change of the selected one must
    // leave the picture as it was.
    EXPECT_EQ(f.Pixels(), preview);
  }
  EXPECT_EQ(h->low, (std::array<uint16_t, 3>{10, 100, 200}));
  EXPECT_EQ(h->high, (std::array<uint16_t, 3>{40, 150, 255}));
  h->CategoryEdit()->setText(QStringLiteral("patches"));
  h->OnOK();
  Settle();
  ASSERT_EQ(f.Classes().size(), 1u);
  EXPECT_EQ(f.Classes()[0].name, QStringLiteral("patches"));
  // The range comes back in its original order and values, which shows that splitting and joining
  // it are exact inverses.
  EXPECT_EQ(f.Classes()[0].param.range, (ColorRange{200, 255, 100, 150, 10, 40}));
  EXPECT_EQ(f.Classes()[0].param.method, MethodRgbHistogram);
}

TEST(CountHistogramDlg, TheStoredChannelIsHeldToTheThreeChannelsOfItsForm) {
  struct Case {
    bool rgb;
    int rgbStored, hsvStored, shown;
  };
  // The first two cases hold 7 to 2 and -1 to 0. In the third the HSV dialog must show its own
  // stored 1 and take no notice of the 2 stored for RGB.
  for (const Case& c : {Case{true, 7, 0, 2}, Case{true, -1, 2, 0}, Case{false, 2, 1, 1}}) {
    HistogramFixture f;
    f.profile.WriteProfileInt("CountHistogramDlg", "RgbChannel", c.rgbStored);
    f.profile.WriteProfileInt("CountHistogramDlg", "HsvChannel", c.hsvStored);
    CCountHistogramDlg* h = f.OpenNew(c.rgb);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Graph()->channel, c.shown) << c.rgbStored;
    EXPECT_EQ(h->ChannelBox()->currentIndex(), c.shown) << c.rgbStored;
  }
}

TEST(CountHistogramDlg, ADroppedMarkerSetsTheBoundAndRenders) {
  HistogramFixture f;
  CCountHistogramDlg* h = f.OpenNew();
  ASSERT_NE(h, nullptr);
  h->Graph()->showAll = false;
  ChooseChannel(h, 2);
  h->OkButton()->setEnabled(false);
  const std::vector<uint8_t> before = f.Pixels();
  CHistogramGraph* graph = h->Graph();
  const QRect g = graph->GraphRect();
  ASSERT_GT(g.width(), 100);
  // The low marker sits at the left end; it is dropped at level 200.
  const QPoint from(g.left() + 1, g.center().y());
  // The division rounds up so that the pixel does not fall short of level 200. At a width of 300
  // and a maximum of 255 it gives 236, which stands for level 200.6; 235 would stand for 199.75.
  const int x = g.left() + (200 * g.width() + graph->max() - 1) / graph->max();
  QTest::mousePress(graph, Qt::LeftButton, {}, from);
  // The event is built by hand so that it carries the left button as held down, which marks it as
  // part of a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(x, g.center().y()), graph->mapToGlobal(QPointF(x, g.center().y())),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(graph, &move);
  QTest::mouseRelease(graph, Qt::LeftButton, {}, QPoint(x, g.center().y()));
  EXPECT_EQ(h->low[2], 200);
  EXPECT_EQ(h->high[2], 250);
  EXPECT_EQ(h->LowerField().edit->text(), QStringLiteral("200"));
  EXPECT_TRUE(h->OkButton()->isEnabled());
  EXPECT_NE(f.Pixels(), before) << "rendered with the new bound";
  // Bounds handed back unchanged do nothing.
  h->OkButton()->setEnabled(false);
  // The arrays need no initial values: the first three entries are filled by GetLevelRange(), and
  // SetLevelRange() reads no others.
  uint16_t low[4], high[4];
  h->GetLevelRange(low, high);
  h->SetLevelRange(low, high);
  EXPECT_FALSE(h->OkButton()->isEnabled());
}

TEST(CountHistogramDlg, ShowAllAndTheScaleAreStoredOnOkOnly) {
  // The first pass cancels and the second confirms, with the same changes made in both.
  for (bool ok : {false, true}) {
    HistogramFixture f;
    CCountHistogramDlg* h = f.OpenNew();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->Graph()->showAll) << "shown all by default";
    EXPECT_FALSE(h->Graph()->linear) << "logarithmic by default";
    EXPECT_TRUE(h->ShowAllBox()->isChecked());
    EXPECT_EQ(h->ScaleBox()->currentIndex(), 1);
    h->ShowAllBox()->click();
    h->ScaleBox()->setCurrentIndex(0);
    emit h->ScaleBox()->activated(0);
    EXPECT_FALSE(h->Graph()->showAll);
    EXPECT_TRUE(h->Graph()->linear);
    // The fallback -1 shows that the keys do not exist yet, although both settings already act on
    // the graph.
    EXPECT_EQ(f.profile.GetProfileInt("CountHistogramDlg", "ShowAll", -1), -1);
    EXPECT_EQ(f.profile.GetProfileInt("CountHistogramDlg", "Log", -1), -1);
    if (ok) {
      h->OnOK();
    } else {
      h->reject();
    }
    Settle();
    // Both keys end up 0 after OK, "ShowAll" because the box was cleared and "Log" because the
    // scale is linear.
    EXPECT_EQ(f.profile.GetProfileInt("CountHistogramDlg", "ShowAll", -1), ok ? 0 : -1);
    EXPECT_EQ(f.profile.GetProfileInt("CountHistogramDlg", "Log", -1), ok ? 0 : -1);
    EXPECT_EQ(f.Classes().size(), ok ? 1u : 0u);
  }
  HistogramFixture f;
  // With zeros stored beforehand the dialog must open in the opposite of its default state, which
  // shows that both keys are read back.
  f.profile.WriteProfileInt("CountHistogramDlg", "ShowAll", 0);
  f.profile.WriteProfileInt("CountHistogramDlg", "Log", 0);
  CCountHistogramDlg* h = f.OpenNew();
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(h->ShowAllBox()->isChecked());
  EXPECT_TRUE(h->Graph()->linear);
  EXPECT_EQ(h->ScaleBox()->currentIndex(), 0);
}

TEST(CountHistogramDlg, TheReadoutShowsTheValuesInTheDialogsForm) {
  for (bool rgb : {true, false}) {
    HistogramFixture f(OnePatch(100, 80));
    CCountHistogramDlg* h = f.OpenNew(rgb);
    ASSERT_NE(h, nullptr);
    const QString form = rgb ? QStringLiteral("RGB: ") : QStringLiteral("HSV: ");
    EXPECT_EQ(h->Readout()->text(), form);
    HoverClient(*f.view, ClientOf(*f.view, 40, 40));
    // HSV in the library's order V, S, H: V 250, S (250 - 30) x 255 / 250, H 26.4 deg.
    EXPECT_EQ(h->Readout()->text(), form + (rgb ? QStringLiteral("250, 128, 30") : QStringLiteral("250, 224, 19")));
    // A negative first value is how the owner reports that there is no pixel under the cursor; the
    // prefix must remain.
    f.dialog->ShowPixelColor(-1, -1, -1);
    EXPECT_EQ(h->Readout()->text(), form);
    EXPECT_FALSE(f.services.mouseCounting.colourPicking(f.view)) << "clicks pick nothing here";
    // Clicking the patch must leave the lower bounds at 0, since bounds are set here by number or
    // marker and not by sampling the picture.
    ClickPicture(*f.view, 40, 40);
    EXPECT_EQ(h->low, (std::array<uint16_t, 3>{0, 0, 0}));
  }
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

using namespace kestrix::testing;

// The library refuses to start a segmentation of the view.
TEST(CountMethodDialogsWithoutSegmentation, KeepTheirStateAndLeaveThePictureAlone) {
  HistogramFixture f;
  // A handle of 0 stands for the refusal. It is put in place before the dialog opens, because
  // OnInitDialog() is where the segmentation is started.
  f.services.counting.segmentationInit = [](const Dib&) { return int64_t(0); };
  const std::vector<uint8_t> input = f.Pixels();
  CCountHistogramDlg* h = f.OpenNew();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(f.view->Segmentation(), 0);
  // Without a histogram the highest levels are unknown, so the upper bounds keep the full range
  // set by the constructor.
  EXPECT_EQ(h->high, (std::array<uint16_t, 3>{255, 255, 255})) << "the bounds stay open";
  EXPECT_EQ(h->Graph()->Bins(2)[20], 0.0f) << "the histogram stays empty";
  // Bounds can still be edited and are kept in the dialog, while the picture must stay pixel for
  // pixel the same.
  TypeAndReturn(h->LowerField().edit, "100");
  EXPECT_EQ(h->low[0], 100);
  EXPECT_EQ(f.Pixels(), input);
  // The histogram dialog is closed and the events are run before the next method dialog is opened
  // from the same owner.
  h->reject();
  Settle();

  f.dialog->OnAddCommand(kCmdAddColorCube);
  CCountColorCubeDlg* cube = f.dialog->ColorCubeDialog();
  ASSERT_NE(cube, nullptr);
  cube->setAttribute(Qt::WA_DontShowOnScreen);
  Settle();
  ClickPicture(*f.view, 40, 40);
  EXPECT_TRUE(cube->cubes.empty()) << "nothing to sample the click with";
  cube->PickColor({250, 128, 30});
  // The recorded cube reaches 10 levels to each side of the picked colour and stops at 255: 250
  // gives 240 to 255, 128 gives 118 to 138 and 30 gives 20 to 40.
  EXPECT_EQ(cube->cubes, (std::vector<ColorCube>{{{240, 255, 118, 138, 20, 40}, 0}})) << "a pick is still recorded";
  EXPECT_TRUE(cube->OkButton()->isEnabled());
  EXPECT_EQ(f.Pixels(), input);
}

}  // namespace
}  // namespace kestrix
