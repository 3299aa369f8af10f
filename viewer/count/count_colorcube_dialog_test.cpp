// The colour-cube method dialog over a real view segmented by pixwork: clicks and
// moves go through the view's mouse handling to the dialog.
#include "count_colorcube_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "count_method_fixture.h"
#include "test_message_sink.h"
#include "up_down_control.h"
#include "xlate.h"

namespace kestrix {
namespace {

using namespace kestrix::testing;

// Grey with a patch of (5, 128, 250) and one of (200, 30, 30), each 5 x 5, so every
// sample window over their centres reads their colour.
Dib TwoPatches() {
  // Each patch is given as centre, reach and colour. Reach 2 around (40, 40) covers 38 to 42 both
  // ways, which is 25 pixels.
  return PatchPicture(kWidth, kHeight, {128, 128, 128}, {{40, 40, 2, 5, 128, 250}, {120, 90, 2, 200, 30, 30}});
}

// Opens the cube dialog through the automatic dialog's own commands, for a new class or for a row
// of the list. Both helpers may return null, which the tests check before they go on.
struct ColorCubeFixture : AutoFixture {
  explicit ColorCubeFixture(Dib picture = TwoPatches()) : AutoFixture(std::move(picture)) {}
  CCountColorCubeDlg* OpenNew() {
    dialog = Open();
    dialog->OnAddCommand(kCmdAddColorCube);
    CCountColorCubeDlg* cube = dialog->ColorCubeDialog();
    // Keeps the window off the screen while isVisible() still says true.
    if (cube) cube->setAttribute(Qt::WA_DontShowOnScreen);
    Settle();
    return cube;
  }
  CCountColorCubeDlg* OpenExisting(int row) {
    dialog = Open();
    dialog->List()->selectRow(row);
    dialog->OnEditClass();
    CCountColorCubeDlg* cube = dialog->ColorCubeDialog();
    if (cube) cube->setAttribute(Qt::WA_DontShowOnScreen);
    Settle();
    return cube;
  }
  CCountAutoDlg* dialog = nullptr;
};

// The class colour is green, not the red a new class starts with, so a test can tell that the
// dialog took over the colour of the class.
CountClass CubeClass(const char* name, std::vector<ColorCube> cubes) {
  CountClass c = MethodClass(name, MethodColorCube);
  c.param.cubes = std::move(cubes);
  c.color = 0x00FF00;
  return c;
}

TEST(CountColorCubeDlg, AClickAddsTheCubeAroundTheSampledColourAndOkTakesIt) {
  ColorCubeFixture f;
  CCountColorCubeDlg* cube = f.OpenNew();
  ASSERT_NE(cube, nullptr);
  EXPECT_TRUE(cube->isVisible());
  EXPECT_EQ(cube->tolerance, (std::array<int32_t, 3>{10, 10, 10}));
  EXPECT_FALSE(cube->OkButton()->isEnabled());
  EXPECT_TRUE(f.services.mouseCounting.colourPicking(f.view));
  EXPECT_TRUE(cube->IncludeButton()->isChecked());
  EXPECT_EQ(f.dialog->SampleWindow(), 1) << "3*3 without a stored window";

  ClickPicture(*f.view, 40, 40);
  ASSERT_EQ(cube->cubes.size(), 1u);
  // With tolerance 10, red 5 - 10 is held at 0 and blue 250 + 10 at 255; green 128 stays clear of
  // both ends and gives 118 to 138.
  EXPECT_EQ(cube->cubes[0], (ColorCube{{0, 15, 118, 138, 240, 255}, 0}));
  EXPECT_TRUE(cube->OkButton()->isEnabled());
  // A client position left of and above the view's corner, where there is no pixel to sample.
  ClickClient(*f.view, QPoint(-5, -5));
  EXPECT_EQ(cube->cubes.size(), 1u) << "outside the picture nothing is picked";

  cube->CategoryEdit()->setText(QStringLiteral("  blue  "));
  cube->OnOK();
  // Checked before Settle, so picking has to end inside OnOK and not later, when the dialog is
  // deleted.
  EXPECT_FALSE(f.services.mouseCounting.colourPicking(f.view)) << "picking ends with the window";
  Settle();
  ASSERT_EQ(f.Classes().size(), 1u);
  const CountClass& c = f.Classes()[0];
  // The blanks around the typed category are gone.
  EXPECT_EQ(c.name, QStringLiteral("blue"));
  EXPECT_EQ(c.param.method, MethodColorCube);
  EXPECT_EQ(c.param.enable, 1);
  EXPECT_EQ(c.param.range, ColorRange{});
  EXPECT_EQ(c.param.cubes, (std::vector<ColorCube>{{{0, 15, 118, 138, 240, 255}, 0}}));
  EXPECT_EQ(c.color, 0x0000FFu);
  EXPECT_EQ(c.extra, ReadNewClassDefaults(nullptr).options);
  EXPECT_EQ(f.dialog->ColorCubeDialog(), nullptr);
  EXPECT_EQ(f.profile.GetProfileInt("CountColorCubeDlg", "tr24", -1), 10);
  // The class ran: the patch is one object of 25 pixels.
  SegmObject* objects = nullptr;
  const int32_t n = pxop_segm_result(reinterpret_cast<void*>(intptr_t(f.view->Segmentation())), nullptr, &objects);
  ASSERT_EQ(n, 1);
  // 5 x 5 pixels, above the default lower area limit of 10, so the object is not dropped by the
  // new class's own options.
  EXPECT_EQ(objects[0].area, 25);
  // The library allocated the array, and the caller has to free it.
  std::free(objects);
}

TEST(CountColorCubeDlg, TheChannelRangeFollowsTheBitCount) {
  struct Case {
    int bits;
    int tolerance, maximum, digits;
    const char* key;
  };
  // The default tolerance grows with the channel range: 10 x 1, 10 x 4 and 10 x 256. The digits
  // are those of the maximum, five for 65535.
  for (const Case& c : {Case{24, 10, 255, 3, "tr24"}, Case{30, 40, 1023, 4, "tr30"},
                        Case{48, 2560, 65535, 5, "tr48"}}) {
    SCOPED_TRACE(c.bits);
    Dib picture = c.bits == 24 ? TwoPatches() : fixtures::Blank(kWidth, kHeight, c.bits);
    ColorCubeFixture f(std::move(picture));
    CCountColorCubeDlg* cube = f.OpenNew();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(DefaultColorCubeTolerance(c.bits), c.tolerance);
    EXPECT_EQ(cube->ChannelMax(), c.maximum);
    EXPECT_EQ(cube->tolerance, (std::array<int32_t, 3>{c.tolerance, c.tolerance, c.tolerance}));
    for (int k = 0; k < 3; ++k) {
      const NumberField& field = cube->Tolerance(k);
      EXPECT_EQ(field.edit->text(), QString::number(c.tolerance));
      EXPECT_EQ(field.edit->maxLength(), c.digits) << "every value the edit shows can be typed";
      EXPECT_EQ(field.spin->Maximum(), c.maximum);
      EXPECT_EQ(field.spin->Pos(), c.tolerance);
    }
    // The arrows reach the channel maximum and step the tolerance.
    cube->Tolerance(1).spin->SetPos(c.maximum - 1);
    // One below the maximum plus 5 would go past the end; the arrows stop at the maximum, for 48
    // bits at 65535.
    cube->Tolerance(1).spin->Step(5);
    EXPECT_EQ(cube->Tolerance(1).edit->text(), QString::number(c.maximum));
    EXPECT_EQ(cube->tolerance[1], c.maximum);
    // No cube has been picked, yet the tolerances are stored: OnOK writes them before it turns to
    // the class.
    cube->OnOK();
    Settle();
    // The red key still holds the default and the green key the maximum, so each channel is stored
    // under its own key.
    EXPECT_EQ(f.profile.GetProfileInt("CountColorCubeDlg", c.key, -1), c.tolerance);
    EXPECT_EQ(f.profile.GetProfileInt("CountColorCubeDlg", (QByteArray("tg") + QByteArray::number(c.bits)).constData(), -1),
              c.maximum);
  }
}

TEST(CountColorCubeDlg, StoredTolerancesAreHeldInRangeTypedOnesAreUsedAsTheyStand) {
  ColorCubeFixture f;
  // Stored before the dialog opens, because the tolerances are read while it is being built.
  f.profile.WriteProfileInt("CountColorCubeDlg", "tr24", 300);
  f.profile.WriteProfileInt("CountColorCubeDlg", "tg24", -4);
  CCountColorCubeDlg* cube = f.OpenNew();
  ASSERT_NE(cube, nullptr);
  // 300 is held at 255 and -4 at 0; nothing is stored for blue, so it gets the default of 10.
  EXPECT_EQ(cube->tolerance, (std::array<int32_t, 3>{255, 0, 10}));
  cube->Tolerance(2).edit->setText(QStringLiteral("999"));
  EXPECT_EQ(cube->tolerance[2], 999) << "no clamp on what is typed";
  EXPECT_EQ(cube->Tolerance(2).spin->Pos(), 255) << "the arrows stay in their range";
  ClickPicture(*f.view, 120, 90);
  ASSERT_EQ(cube->cubes.size(), 1u);
  // From (200, 30, 30): red with tolerance 255 covers the whole range, green with 0 takes just 30,
  // and blue with 999 is held to 0..255.
  EXPECT_EQ(cube->cubes[0], (ColorCube{{0, 255, 30, 30, 0, 255}, 0}));
  // What is not a number is refused in the field, which keeps its value.
  RecordingMessageSink boxes;
  // Clearing the field is a text change like typing and runs the check at once. The recording sink
  // takes the message, so no box waits for an answer.
  cube->Tolerance(0).edit->setText(QString());
  EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(xlate_string("ids_inputv"))});
  // Shows that the message really has a text; two empty strings would have passed the comparison
  // above.
  EXPECT_FALSE(boxes.texts.front().isEmpty());
  EXPECT_EQ(boxes.icons, std::vector<MessageIcon>{MessageIcon::Error});
  EXPECT_EQ(cube->tolerance[0], 255);
  EXPECT_TRUE(f.view->Interaction()) << "the view's flag is set again after the box";
}

TEST(CountColorCubeDlg, TheExcludeButtonPicksCubesThatTakeColoursOut) {
  ColorCubeFixture f;
  CCountColorCubeDlg* cube = f.OpenNew();
  ASSERT_NE(cube, nullptr);
  ClickPicture(*f.view, 40, 40);
  cube->ExcludeButton()->click();
  EXPECT_FALSE(cube->IncludeButton()->isChecked());
  EXPECT_TRUE(cube->ExcludeButton()->isChecked());
  EXPECT_TRUE(f.services.mouseCounting.colourPicking(f.view));
  // The colour already taken in is now picked again to be taken out.
  ClickPicture(*f.view, 40, 40);
  cube->IncludeButton()->click();
  ClickPicture(*f.view, 120, 90);
  ASSERT_EQ(cube->cubes.size(), 3u);
  EXPECT_EQ(cube->cubes[0].invert, 0);
  EXPECT_EQ(cube->cubes[1].invert, 1);
  EXPECT_EQ(cube->cubes[2].invert, 0);
  // The preview shows the class: the excluded patch is left as it is, the other drawn.
  const Dib& p = f.view->Picture();
  // Rows are stored from the bottom up, so picture row 40 is row kHeight - 1 - 40, and byte 2 of a
  // pixel is red. The patch keeps its red of 5 because the exclude cube outweighs the include cube
  // around the same colour.
  EXPECT_EQ(fixtures::Byte(p, 40, kHeight - 1 - 40, 2), 5);
  EXPECT_NE(fixtures::Byte(p, 120, kHeight - 1 - 90, 2), 200);
}

TEST(CountColorCubeDlg, OpeningShowsTheClassAndOkFollowsItsCubes) {
  ColorCubeFixture f;
  // Taken before any dialog is open, as the picture to compare the previews with.
  const std::vector<uint8_t> input = f.Pixels();
  f.Classes() = {CubeClass("none", {}), CubeClass("blue", {{{0, 15, 118, 138, 240, 255}, 0}})};
  CCountColorCubeDlg* cube = f.OpenExisting(0);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(f.Pixels(), input) << "no cubes: the picture unsegmented";
  EXPECT_FALSE(cube->OkButton()->isEnabled());
  cube->CategoryEdit()->setText(QStringLiteral("still none"));
  // A changed category is not enough while the class has no cube.
  EXPECT_FALSE(cube->OkButton()->isEnabled());
  cube->reject();
  Settle();

  cube = f.OpenExisting(1);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->CategoryEdit()->text(), QStringLiteral("blue"));
  EXPECT_EQ(cube->classColor, 0x00FF00u);
  EXPECT_TRUE(cube->OkButton()->isEnabled());
  EXPECT_NE(f.Pixels(), input) << "the class's cubes rendered";
  // Blended 1:1 with the class colour (the default outline style).
  EXPECT_EQ(fixtures::Byte(f.view->Picture(), 40, kHeight - 1 - 40, 1), (128 + 255 + 1) / 2);
  // Switched off by hand, so that the next check shows the category edit switching it on.
  cube->OkButton()->setEnabled(false);
  cube->CategoryEdit()->setText(QStringLiteral("blues"));
  EXPECT_TRUE(cube->OkButton()->isEnabled()) << "editing the category of a class with cubes";
  ClickPicture(*f.view, 120, 90);
  cube->OnOK();
  Settle();
  ASSERT_EQ(f.Classes().size(), 2u);
  EXPECT_EQ(f.Classes()[0].name, QStringLiteral("none"));
  EXPECT_EQ(f.Classes()[1].name, QStringLiteral("blues"));
  // One cube came with the class and one from the click at (120, 90).
  EXPECT_EQ(f.Classes()[1].param.cubes.size(), 2u) << "picking adds to the class's cubes";
}

TEST(CountColorCubeDlg, CancelAfterPickingKeepsTheListAndRestoresTheOutput) {
  ColorCubeFixture f;
  f.Classes() = {RangeClass("red", kRed)};
  CCountAutoDlg* d = f.Open();
  // A full run first, so that there is an earlier output for Cancel to bring back.
  d->PostResegment();
  Settle();
  const std::vector<uint8_t> lastRun = f.Pixels();
  const CountClassList before = f.Classes();
  d->OnAddCommand(kCmdAddColorCube);
  CCountColorCubeDlg* cube = d->ColorCubeDialog();
  ASSERT_NE(cube, nullptr);
  Settle();
  // Made after the dialog has opened, so that the work of opening it is not in the record.
  SegmentationRecord record;
  ClickPicture(*f.view, 40, 40);
  EXPECT_NE(f.Pixels(), lastRun) << "the preview is in the picture";
  // The cube dialog is still open, so the command for another method must do nothing.
  d->OnAddCommand(kCmdAddOtsuDark);
  EXPECT_EQ(d->OtsuDialog(), nullptr) << "one method dialog at a time";
  cube->reject();
  Settle();
  EXPECT_EQ(f.Classes(), before);
  EXPECT_EQ(f.Pixels(), lastRun);
  // The earlier result is drawn once more and not computed again, so no segmentation run appears
  // here.
  EXPECT_EQ(record.calls, std::vector<std::string>{"outimg"});
  EXPECT_EQ(d->ColorCubeDialog(), nullptr);
  EXPECT_FALSE(f.services.mouseCounting.colourPicking(f.view));
}

TEST(CountColorCubeDlg, TheReadoutShowsTheColourUnderTheMouse) {
  // A picture smaller than the view leaves room beside it.
  ColorCubeFixture f(PatchPicture(100, 80, {128, 128, 128}, {{40, 40, 2, 5, 128, 250}}));
  CCountColorCubeDlg* cube = f.OpenNew();
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->Readout()->text(), QStringLiteral("RGB:"));
  HoverClient(*f.view, ClientOf(*f.view, 40, 40));
  EXPECT_EQ(cube->Readout()->text(), QStringLiteral("RGB: 5, 128, 250"));
  // The 3 x 3 mean at the patch's corner: four of nine pixels are the patch's.
  HoverClient(*f.view, ClientOf(*f.view, 42, 42));
  // The patch ends at 42, so the window from 41 to 43 holds 2 x 2 of its pixels and five grey
  // ones. Red is (4 x 5 + 5 x 128) / 9 = 73 and blue (4 x 250 + 5 x 128) / 9 = 182, both cut to
  // whole numbers; green is 128 everywhere.
  EXPECT_EQ(cube->Readout()->text(), QStringLiteral("RGB: 73, 128, 182"));
  // Beyond the 100 x 80 picture but inside the view, so the readout goes back to its empty form.
  HoverClient(*f.view, ClientOf(*f.view, 150, 120));
  EXPECT_EQ(cube->Readout()->text(), QStringLiteral("RGB:"));
  // With the 1*1 window the corner pixel alone.
  cube->SampleBox()->setCurrentIndex(0);
  // setCurrentIndex does not send activated, so the signal is sent by hand as if the user had
  // chosen the entry.
  emit cube->SampleBox()->activated(0);
  EXPECT_EQ(f.dialog->SampleWindow(), 0);
  EXPECT_EQ(f.profile.GetProfileInt("CountColorCubeDlg", "average", -1), 0);
  HoverClient(*f.view, ClientOf(*f.view, 42, 42));
  EXPECT_EQ(cube->Readout()->text(), QStringLiteral("RGB: 5, 128, 250"));
  ClickPicture(*f.view, 43, 43);
  ASSERT_EQ(cube->cubes.size(), 1u);
  // (43, 43) is the first pixel past the patch: grey 128 - 10 = 118. A 3 x 3 window would take in
  // one patch pixel, with a mean of 114 and a lower bound of 104.
  EXPECT_EQ(cube->cubes[0].range.rmin, 118) << "sampled over one pixel of grey";
}

TEST(CountColorCubeDlg, TheStoredSampleWindowIsHeldToItsThreeEntries) {
  // 7 is held at the last entry and -3 at the first. The combo box and the automatic dialog have
  // to agree on the result.
  for (const auto& [stored, shown] : {std::pair{7, 2}, std::pair{-3, 0}, std::pair{1, 1}}) {
    ColorCubeFixture f;
    f.profile.WriteProfileInt("CountColorCubeDlg", "average", stored);
    CCountColorCubeDlg* cube = f.OpenNew();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->SampleBox()->currentIndex(), shown) << stored;
    EXPECT_EQ(f.dialog->SampleWindow(), shown) << stored;
  }
}

TEST(CountColorCubeDlg, TheAutomaticDialogOffersItAndAClosingOwnerCancelsIt) {
  ColorCubeFixture f;
  CCountAutoDlg* d = f.Open();
  // The menu's actions carry their command number as object name.
  QAction* add = d->AddMenu()->findChild<QAction*>(QString::number(kCmdAddColorCube));
  ASSERT_NE(add, nullptr);
  EXPECT_TRUE(add->isEnabled());
  add->trigger();
  // A QPointer, because the dialog is deleted when it closes and the test asks for it afterwards.
  QPointer<CCountColorCubeDlg> cube = d->ColorCubeDialog();
  ASSERT_FALSE(cube.isNull());
  Settle();
  // The translated caption has replaced the title set while the dialog was built.
  EXPECT_EQ(cube->windowTitle(), QString::fromUtf8(xlate_dialog_text("IDD_COUNT_COLORCUBE", "caption")));
  ClickPicture(*f.view, 40, 40);
  // Closes the automatic dialog while the cube dialog holds a pick. That pick must not become a
  // class, and the cube dialog must be gone with its picking switched off.
  d->reject();
  Settle();
  EXPECT_TRUE(cube.isNull());
  EXPECT_TRUE(f.Classes().empty());
  EXPECT_FALSE(f.services.mouseCounting.colourPicking(f.view));
}

}  // namespace
}  // namespace kestrix
