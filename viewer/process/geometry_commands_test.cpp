// Rotation, image size, quantization and the channel choice: their dialogs' rules,
// their settings, and the commands on a real view with their undo steps.
#include "geometry_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "adjust_dialogs.h"
#include "image_settings.h"
#include "imaging/dib_fixtures.h"
#include "imaging/dib_geometry.h"
#include "modal_helper.h"
#include "picture_view_fixture.h"
#include "test_message_sink.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// The seed defaults to 5, so calls that give just size and depth share one seed. Palette depths
// get their ramp before the noise goes in.
Dib Noisy(int width, int height, int bits, uint32_t seed = 5) {
  Dib dib = fixtures::Blank(width, height, bits);
  if (bits <= 8) fixtures::GreyRamp(dib);
  fixtures::Noise(dib, seed);
  return dib;
}

// The format must use up two strings and nothing else, as in "%s: 90%s". The text is cut at 199
// characters.
std::string Format(const char* format, const char* a, const char* b) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Each row stores a number and reads it back through the reader named in the row. Numbers past
// either end land on the nearest allowed one: quality 7 reads as 1 and -3 as 0, method 9 reads as
// 4 and -1 as 0.
TEST(GeometrySettings, StoredValuesReadWithinTheirRanges) {
  struct Case {
    const char* tool;
    const char* name;
    int stored;
    int (*read)(const ImageSettings&);
    int expected;
  };
  const Case cases[] = {
      {kRotateTool, "Quality", 1, ReadRotateQuality, 1},      {kRotateTool, "Quality", 7, ReadRotateQuality, 1},
      {kRotateTool, "Quality", -3, ReadRotateQuality, 0},     {kImageScaleTool, "Method", 3, ReadScaleMethod, 3},
      {kImageScaleTool, "Method", 9, ReadScaleMethod, 4},     {kImageScaleTool, "Method", -1, ReadScaleMethod, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tool << " " << c.stored);
    // A fresh store for each row, so a number left by an earlier row can't answer for this one.
    MemoryProfileStore store;
    ImageSettings settings(&store);
    store.WriteProfileInt(ImageSettings::ToolSection(c.tool), c.name, c.stored);
    EXPECT_EQ(c.read(settings), c.expected);
    // The default 99 is none of the stored numbers, so a vanished entry would show up here as well
    // as a corrected one.
    EXPECT_EQ(store.GetProfileInt(ImageSettings::ToolSection(c.tool), c.name, 99), c.stored) << "never written back";
  }
  MemoryProfileStore store;
  ImageSettings settings(&store);
  // Both strings spell numbers that would be in range. The expected 0 therefore comes from the
  // kind of the entry and not from a limit.
  store.WriteProfileString("pddll/Rotate", "Quality", "1");
  store.WriteProfileString("pddll/ImageScale", "Method", "2");
  EXPECT_EQ(ReadRotateQuality(settings), 0) << "another kind";
  EXPECT_EQ(ReadScaleMethod(settings), 0);
}

// A quarter turn prints its angle bare, while a free rotation prints two decimals: 90 gives "90"
// in the first and "90.00" in the second. The sense of the turn shows in the text before the
// colon, not as a sign on the number.
TEST(GeometryStepNames, QuarterTurnsFreeAnglesSizesAndDepths) {
  const char* degree = xlate_string("ids_anglesym1");
  char size[200];
  std::snprintf(size, sizeof size, "%s: 640 %s 480", xlate_string("ids_pdimagescale"), xlate_string("ids_mul"));
  const std::pair<std::string, std::string> cases[] = {
      {QuarterTurnStepName(90), Format("%s: 90%s", xlate_string("ids_rotate"), degree)},
      {QuarterTurnStepName(270), Format("%s: 270%s", xlate_string("ids_rotate"), degree)},
      {FreeRotationStepName(12.345, 1), Format("%s: 12.35%s", xlate_string("ids_pdrotatecw"), degree)},
      {FreeRotationStepName(90, -1), Format("%s: 90.00%s", xlate_string("ids_pdrotateccw"), degree)},
      {ImageSizeStepName(640, 480), size},
      {QuantizeStepName(8), "Colour quantization: 8 bits"},
  };
  for (const auto& [made, expected] : cases) EXPECT_EQ(made, expected);
  // The rows above look up the same language text on both sides, so an empty text would pass
  // unnoticed there. This line catches it for the anticlockwise name.
  EXPECT_NE(std::string(xlate_string("ids_pdrotateccw")), "");
}

// The settings work on the store and each dialog keeps a reference to the settings, so the store
// must be declared first and the dialogs live inside the tests.
class RotateDialog : public ::testing::Test {
 protected:
  MemoryProfileStore store;
  ImageSettings settings{&store};
  RecordingMessageSink messages;
};

// The button named 1171 is clockwise and 1176 anticlockwise. The store is empty here: the quality
// shown comes from the constructor's argument.
TEST_F(RotateDialog, StartsClockwiseWithTheStoredQualityAndOkDisabled) {
  CRotateDlg dialog(settings, 1);
  EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("1171"))->isChecked());
  auto* quality = dialog.findChild<QComboBox*>(QStringLiteral("1051"));
  ASSERT_EQ(quality->count(), 2);
  EXPECT_EQ(quality->itemText(0), xlate_qstring("ids_bilinear"));
  EXPECT_EQ(quality->currentIndex(), 1);
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  // A click on a direction is enough to enable OK, even though no angle has been typed yet.
  dialog.findChild<QRadioButton*>(QStringLiteral("1176"))->click();
  EXPECT_EQ(dialog.Direction(), -1);
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  dialog.findChild<QRadioButton*>(QStringLiteral("1171"))->click();
  EXPECT_EQ(dialog.Direction(), 1);
}

TEST_F(RotateDialog, OkTakesADecimalAngleAndStoresTheQuality) {
  CRotateDlg dialog(settings, 0);
  dialog.findChild<QComboBox*>(QStringLiteral("1051"))->setCurrentIndex(1);
  dialog.AngleEdit()->setText(QStringLiteral("x12"));
  // Calling accept() directly bypasses the state of the OK button, so the check of the typed text
  // is what gets tested.
  dialog.accept();
  // Rejected is 0, which is also the result of a dialog that has not finished. The message counted
  // next is what proves the refusal.
  EXPECT_EQ(dialog.result(), QDialog::Rejected) << "stays open";
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_EQ(messages.texts[0], xlate_qstring("ids_inputv"));
  // The default -1 stands for a missing entry: the refused OK must return before it stores the
  // quality 1 chosen above.
  EXPECT_EQ(store.GetProfileInt("pddll/Rotate", "Quality", -1), -1) << "nothing stored yet";
  dialog.AngleEdit()->setText(QStringLiteral("12.5"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(dialog.Angle(), 12.5);
  EXPECT_EQ(store.GetProfileInt("pddll/Rotate", "Quality", -1), 1);
}

// Settings built without a store must still serve both dialogs from opening to OK. The readers
// fall back to 0, and storing on OK must neither fail nor open the settings.
TEST_F(RotateDialog, ClosedSettingsReadTheDefaultsAndWriteNothing) {
  ImageSettings closed;
  EXPECT_EQ(ReadRotateQuality(closed), 0);
  EXPECT_EQ(ReadScaleMethod(closed), 0);
  CRotateDlg rotate(closed, ReadRotateQuality(closed));
  rotate.AngleEdit()->setText(QStringLiteral("30"));
  rotate.accept();
  EXPECT_EQ(rotate.result(), QDialog::Accepted);
  CScaleDlg scale(closed, 40, 30, ReadScaleMethod(closed));
  // The constraint starts on, so the height follows to 15 and both sizes are in range for OK.
  scale.WidthEdit()->setText(QStringLiteral("20"));
  scale.accept();
  EXPECT_EQ(scale.result(), QDialog::Accepted);
  EXPECT_FALSE(closed.IsOpen());
}

// The dialog is a member and holds a reference to the settings, so it must stay declared after
// them. The 400 by 300 picture gives a 4:3 ratio, which the expected numbers in the tests rest on.
class ScaleDialog : public ::testing::Test {
 protected:
  MemoryProfileStore store;
  ImageSettings settings{&store};
  RecordingMessageSink messages;
  CScaleDlg dialog{settings, 400, 300, 2};
};

TEST_F(ScaleDialog, StartsWithThePictureSizeTheMethodsAndOkDisabled) {
  EXPECT_EQ(dialog.WidthEdit()->text(), QStringLiteral("400"));
  EXPECT_EQ(dialog.HeightEdit()->text(), QStringLiteral("300"));
  // Five characters still allow 99999, so the box alone does not enforce the limit of 65534.
  EXPECT_EQ(dialog.WidthEdit()->maxLength(), 5);
  EXPECT_TRUE(dialog.ConstrainBox()->isChecked());
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  QComboBox* methods = dialog.MethodBox();
  ASSERT_EQ(methods->count(), 5);
  EXPECT_EQ(methods->itemText(0),
            xlate_qstring("ids_auto") + QStringLiteral(" (") + xlate_qstring("ids_default") + QStringLiteral(")"));
  EXPECT_EQ(methods->itemText(4), xlate_qstring("ids_interplanczos"));
  // The item data must equal the index, as the method is stored and passed on by number.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(methods->itemData(i).toInt(), i);
  EXPECT_EQ(methods->currentIndex(), 2);
}

// Traces one dialog through both directions of the constraint. Width 100 gives 100 * 300 / 400 =
// 75, and height 150 gives 200. The dialog writes into the other box itself, so that write must
// not set off a calculation back.
TEST_F(ScaleDialog, ConstrainedSizesFollowEachOther) {
  dialog.WidthEdit()->setText(QStringLiteral("100"));
  EXPECT_EQ(dialog.HeightEdit()->text(), QStringLiteral("75"));
  EXPECT_EQ(dialog.Height(), 75);
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  dialog.HeightEdit()->setText(QStringLiteral("150"));
  EXPECT_EQ(dialog.WidthEdit()->text(), QStringLiteral("200"));
  dialog.ConstrainBox()->click();  // off: the boxes go their own ways
  EXPECT_FALSE(dialog.Constrain());
  dialog.WidthEdit()->setText(QStringLiteral("333"));
  EXPECT_EQ(dialog.HeightEdit()->text(), QStringLiteral("150"));
  dialog.ConstrainBox()->click();  // on again: the height from the width
  // 333 * 300 / 400 is 249.75, and the fraction is dropped rather than rounded.
  EXPECT_EQ(dialog.HeightEdit()->text(), QStringLiteral("249"));
  EXPECT_EQ(dialog.Height(), 249);
  // The button named 1019 puts the picture's size back. With nothing left to change, OK goes off.
  dialog.findChild<QPushButton*>(QStringLiteral("1019"))->click();
  EXPECT_EQ(dialog.WidthEdit()->text(), QStringLiteral("400"));
  EXPECT_EQ(dialog.HeightEdit()->text(), QStringLiteral("300"));
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  // Back to the picture's size by typing: OK goes off again.
  dialog.WidthEdit()->setText(QStringLiteral("401"));
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  dialog.WidthEdit()->setText(QStringLiteral("400"));
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
}

// The box named 1006 holds the width and 1545 the height. In the row with two zeros the height
// gets the focus, because it is checked first. An empty box counts as a bad size.
TEST_F(ScaleDialog, SizesOutsideOneTo65534AreRefused) {
  struct Case {
    const char* width;
    const char* height;
    bool accepted;
    const char* focused;  // the box that gets the focus when refused
  };
  const Case cases[] = {
      {"0", "300", false, "1006"},     {"400", "0", false, "1545"},       {"65535", "300", false, "1006"},
      {"400", "65535", false, "1545"}, {"", "300", false, "1006"},        {"0", "0", false, "1545"},
      {"65534", "300", true, nullptr}, {"1", "65534", true, nullptr},
  };
  // With the constraint on, typing the height would rewrite the width, and the rows would not be
  // tested as written.
  dialog.ConstrainBox()->click();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    messages.texts.clear();
    // Clears the result and shows the dialog again for each row, since an accepted row leaves it
    // closed with Accepted as its result.
    dialog.setResult(0);
    dialog.show();
    dialog.WidthEdit()->setText(QString::fromLatin1(c.width));
    dialog.HeightEdit()->setText(QString::fromLatin1(c.height));
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(messages.texts.isEmpty());
      // The method is the 2 given to the constructor, and -1 would mean that OK had stored
      // nothing.
      EXPECT_EQ(store.GetProfileInt("pddll/ImageScale", "Method", -1), 2);
    } else {
      ASSERT_EQ(messages.texts.size(), 1);
      EXPECT_EQ(messages.texts[0], xlate_qstring("ids_pdinvalidheight"));
      // With no focus widget the name is empty and the comparison fails cleanly, instead of
      // reading through a null pointer.
      EXPECT_EQ(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(),
                QString::fromLatin1(c.focused));
    }
  }
}

// 99999 * 60000 is 5,999,940,000, more than a 32-bit int holds, so the derived height must be
// limited before it becomes one. Both sides are then above 65534, yet OK gives a single message.
TEST(ScaleDialogThin, AConstrainedSideBeyondAnyBoxIsShownAtTheBoxesLimitAndRefused) {
  MemoryProfileStore store;
  ImageSettings settings(&store);
  RecordingMessageSink messages;
  CScaleDlg dialog(settings, 1, 60000, 0);
  dialog.WidthEdit()->setText(QStringLiteral("99999"));  // 6e9 high
  EXPECT_EQ(dialog.HeightEdit()->text(), QStringLiteral("99999"));
  dialog.accept();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(messages.texts.size(), 1);
}

TEST(ChannelDialog, OkIsEnabledOnlyWhileABoxIsChecked) {
  CChannelDlg dialog;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(dialog.Box(i)->isChecked());
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  // Clears red, green and blue. Brightness alone still keeps OK enabled.
  for (int i = 0; i < 3; ++i) dialog.Box(i)->click();
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  dialog.Box(3)->click();
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  dialog.Box(2)->click();  // blue
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  dialog.accept();
  // The order is red, green, blue, brightness, the same as that of the boxes. The choice is read
  // after accept().
  EXPECT_EQ(dialog.Channels(), (std::array<bool, 4>{false, false, true, false}));
  EXPECT_EQ(dialog.Box(2)->objectName(), QStringLiteral("1172"));
}

// The expected picture is built step by step with the toolkit routines. For 24 the reduction from
// 48 bits is the whole job; 8 and 1 need a second conversion on top.
TEST(Quantize, DeepPicturesBecome24BitFirstAndOnlyThen) {
  for (const int target : {24, 8, 1}) {
    SCOPED_TRACE(target);
    Dib deep = Noisy(9, 7, 48);
    Dib expected = Dib48To24(deep);
    ASSERT_TRUE(expected);
    if (target != 24) {
      ASSERT_TRUE(DibConvertBitCount(expected, target));
    }
    ASSERT_TRUE(QuantizePicture(deep, target));
    EXPECT_EQ(deep.bitCount(), target);
    EXPECT_EQ(fixtures::Pixels(deep), fixtures::Pixels(expected));
  }
  // A picture that is already 24-bit must go straight to the quantizer, so the result has to match
  // that single conversion.
  Dib rgb = Noisy(9, 7, 24);
  Dib expected = rgb.clone();
  ASSERT_TRUE(DibConvertBitCount(expected, 8));
  ASSERT_TRUE(QuantizePicture(rgb, 8));
  EXPECT_EQ(fixtures::Pixels(rgb), fixtures::Pixels(expected));
}

TEST(Quantize, ARefusedConversionLeavesThePictureAsItWas) {
  Dib odd = Noisy(9, 7, 32);  // the quantizer takes 1, 4, 8 and 24 bits
  // The pixels are copied before the call, because a failure halfway could already have altered
  // the picture in place.
  const std::vector<uint8_t> before = fixtures::Pixels(odd);
  EXPECT_FALSE(QuantizePicture(odd, 8));
  EXPECT_EQ(odd.bitCount(), 32);
  EXPECT_EQ(fixtures::Pixels(odd), before);
}

// The commands on a real view, with the program's settings.
class GeometryCommands : public PictureViewTest {
 protected:
  // The commands take their settings through a global pointer, which is set here to the fixture's
  // own member.
  void SetUp() override {
    PictureViewTest::SetUp();
    SetPictureDialogSettings(&settings);
  }
  void TearDown() override {
    // The pointer must be cleared while the settings still exist, else it would outlive the
    // fixture.
    SetPictureDialogSettings(nullptr);
    PictureViewTest::TearDown();
  }
  // Runs `command` with `act` on its dialog.
  template <class Dialog>
  bool Run(int command, std::function<void(Dialog&)> act) {
    // Stays false when no dialog of the expected type came up. The tests assert the answer, since
    // the checks inside `act` would otherwise be skipped without a trace.
    bool seen = false;
    // Must be set before the command runs, as the command returns only once its dialog has closed.
    // For the same reason `act` has to end with accept() or reject(), and capturing locals by
    // reference is fine.
    WhenModalOpens([&](QDialog* d) {
      auto* dialog = qobject_cast<Dialog*>(d);
      // Any other dialog is closed at once, so the test fails through `seen` instead of waiting
      // for input.
      if (!dialog) return d->reject();
      seen = true;
      act(*dialog);
    });
    RunImageCommand(*view, command);
    return seen;
  }
  ImageSettings settings{&profile};
  RecordingMessageSink messages;
};

TEST_F(GeometryCommands, AQuarterTurnRotatesAtOnceAndNamesItsStep) {
  CScopeView& v = Open(Noisy(10, 6, 24));
  // Cloned before the command, which replaces the view's picture.
  Dib expected = v.Picture().clone();
  ASSERT_TRUE(DibRotate(expected, 90, 3));
  EXPECT_EQ(RotateViewImage(v.MutablePicture(), &v, 90, settings, nullptr), 1);
  EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(expected));
  // The picture was 10 by 6, so a quarter turn makes the height the new width.
  EXPECT_EQ(v.Picture().width(), 6u);
  EXPECT_EQ(StepNames().back(), QuarterTurnStepName(90));
  Dib none;
  // An empty picture answers 0 even for an angle that needs no dialog.
  EXPECT_EQ(RotateViewImage(none, &v, 90, settings, nullptr), 0);
}

// An angle of 90 typed into the dialog still counts as a free rotation: it uses the chosen quality
// and gets the name with decimals. Direction -1 makes it -90 for the rotation routine, and the
// clockwise clone proves that the sign matters.
TEST_F(GeometryCommands, AnAnticlockwiseFreeRotationTurnsTheOtherWay) {
  CScopeView& v = Open(Noisy(11, 6, 24));
  Dib expected = v.Picture().clone();
  ASSERT_TRUE(DibRotate(expected, -90, 1));
  Dib clockwise = v.Picture().clone();
  ASSERT_TRUE(DibRotate(clockwise, 90, 1));
  // Written before the command runs, so the dialog opens with quality 1.
  profile.WriteProfileInt("pddll/Rotate", "Quality", 1);
  ASSERT_TRUE(Run<CRotateDlg>(30899, [](CRotateDlg& d) {
    EXPECT_EQ(d.Quality(), 1);
    d.AngleEdit()->setText(QStringLiteral("90"));
    d.findChild<QRadioButton*>(QStringLiteral("1176"))->click();
    d.accept();
  }));
  EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(expected));
  EXPECT_NE(fixtures::Pixels(v.Picture()), fixtures::Pixels(clockwise));
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", FreeRotationStepName(90, -1)}));
  EXPECT_TRUE(v.Flags() & CScopeView::kPictureModified);
}

TEST_F(GeometryCommands, AWholeNumberOfTurnsRecordsNothing) {
  CScopeView& v = Open(Noisy(11, 6, 24));
  const std::vector<uint8_t> before = fixtures::Pixels(v.Picture());
  // 360.004 is within a hundredth of a degree of a full turn and counts as one; -720 is two turns
  // back and 0 is none.
  for (const char* angle : {"360.004", "-720", "0"}) {
    SCOPED_TRACE(angle);
    ASSERT_TRUE(Run<CRotateDlg>(30899, [angle](CRotateDlg& d) {
      d.AngleEdit()->setText(QString::fromLatin1(angle));
      d.findChild<QRadioButton*>(QStringLiteral("1171"))->click();
      d.accept();
    }));
    EXPECT_EQ(fixtures::Pixels(v.Picture()), before);
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open"}));
  }
  EXPECT_EQ(profile.GetProfileInt("pddll/Rotate", "Quality", -1), 0) << "OK stored the quality all the same";
}

TEST_F(GeometryCommands, ImageSizeScalesWithTheAutomaticMethodAndNamesTheSize) {
  CScopeView& v = Open(Noisy(40, 30, 24));
  Dib automatic = v.Picture().clone();
  // The dialog's method 0 must reach the scaling routine as -1. Passing 0 straight through would
  // select another method, which is why the two results are first shown to differ.
  ASSERT_TRUE(DibScale(automatic, 25, 18, -1));
  Dib nearest = v.Picture().clone();
  ASSERT_TRUE(DibScale(nearest, 25, 18, 0));
  ASSERT_NE(fixtures::Pixels(automatic), fixtures::Pixels(nearest)) << "the fixture tells the two apart";
  ASSERT_TRUE(Run<CScaleDlg>(30903, [](CScaleDlg& d) {
    EXPECT_EQ(d.Method(), 0);
    // 25 by 18 is not exactly 4:3, so the constraint is switched off to let both numbers stand as
    // typed.
    d.ConstrainBox()->click();
    d.WidthEdit()->setText(QStringLiteral("25"));
    d.HeightEdit()->setText(QStringLiteral("18"));
    d.accept();
  }));
  EXPECT_EQ(v.Picture().width(), 25u);
  EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(automatic));
  EXPECT_EQ(StepNames().back(), ImageSizeStepName(25, 18));
  EXPECT_EQ(profile.GetProfileInt("pddll/ImageScale", "Method", -1), 0);
}

// Covers two ways to change nothing: OK with the size left at 40 by 30, and a new width that is
// then cancelled. Neither may add a step after "Open".
TEST_F(GeometryCommands, TheSameSizeOrCancelChangesNothing) {
  CScopeView& v = Open(Noisy(40, 30, 24));
  const std::vector<uint8_t> before = fixtures::Pixels(v.Picture());
  ASSERT_TRUE(Run<CScaleDlg>(30903, [](CScaleDlg& d) {
    d.OnConstrain();  // enables OK with the size unchanged
    d.accept();
  }));
  ASSERT_TRUE(Run<CScaleDlg>(30903, [](CScaleDlg& d) {
    d.WidthEdit()->setText(QStringLiteral("20"));
    d.reject();
  }));
  EXPECT_EQ(fixtures::Pixels(v.Picture()), before);
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open"}));
}

// The button named 1196 stands for 24 bits and 1210 for 8. The dialog must open on the picture's
// present depth, and the choice must show in both the pixels and the step name.
TEST_F(GeometryCommands, QuantizeOffersThePicturesDepthAndRecordsTheChosenOne) {
  CScopeView& v = Open(Noisy(12, 8, 24));
  Dib expected = v.Picture().clone();
  ASSERT_TRUE(DibConvertBitCount(expected, 8));
  ASSERT_TRUE(Run<CClrQuantDlg>(30882, [](CClrQuantDlg& d) {
    EXPECT_EQ(d.BitCount(), 24);
    EXPECT_TRUE(d.Button(1196)->isChecked());
    d.Button(1210)->click();
    d.accept();
  }));
  EXPECT_EQ(v.Picture().bitCount(), 8);
  EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(expected));
  EXPECT_EQ(StepNames().back(), QuantizeStepName(8));
  // An 8-bit picture opens on "8 bits"; Cancel records nothing.
  ASSERT_TRUE(Run<CClrQuantDlg>(30882, [](CClrQuantDlg& d) {
    EXPECT_TRUE(d.Button(1210)->isChecked());
    d.reject();
  }));
  // The two steps are the opening and the one accepted quantization.
  EXPECT_EQ(StepNames().size(), 2u);
}

}  // namespace
}  // namespace kestrix
