/*
 * Moves the sliders and presses the buttons of the adjustment dialogs, then compares the picture's
 * bytes with the imaging functions applied directly to a copy of the undo step. The fixture owns
 * the working picture, the undo step and two counters. A dialog is built on the picture itself,
 * gets back to the step through the installed hook, and reports to the view through the refresh
 * callback. A preview is expected to restore, adjust and refresh in that order, so bytes and
 * counters together show whether previews pile up, are skipped or run twice.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "adjust_dialogs.h"
#include "picture_dialogs.h"
#include "imaging/dib.h"
#include "imaging/dib_fixtures.h"
#include "imaging/dib_tone.h"
#include "processing_hooks.h"

namespace kestrix {
namespace {

// The sizes are compared first because std::equal takes its length from the first picture and
// would read past the end of a shorter second one.
bool SameBytes(const Dib& a, const Dib& b) {
  return a.size() == b.size() && std::equal(a.data(), a.data() + a.size(), b.data());
}

// A view whose current undo step is the picture as the dialog found it, restored
// through the hooks the way the program's undo store does.
class AdjustPreview : public testing::Test {
 protected:
  void SetUp() override {
    // The fill settles just size and format; the loop below overwrites every channel. The last
    // pixel's third channel, for example, gets (7 * 32 + 5 * 5 + 2 * 60) % 256 = 369 % 256 = 113.
    picture_ = fixtures::Rgb24Filled(8, 6, 40, 90, 160);
    // Every level band a tone adjustment may treat differently: shadows to highlights.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        for (int channel = 0; channel < 3; ++channel)
          fixtures::SetByte(picture_, x, y, channel, uint8_t((x * 32 + y * 5 + channel * 60) % 256));
    // Taken after the pattern is written, so picture and step are equal until a dialog adjusts the
    // picture.
    step_ = picture_.clone();
    ProcessingHooks hooks;
    // Hands out a fresh clone at each call, so the step itself stays intact however many previews
    // follow.
    hooks.revertToCurrentUndoStep = [this](void* view) {
      EXPECT_EQ(view, View());
      ++restores_;
      picture_ = step_.clone();
      return 1;
    };
    InstallProcessingHooks(std::move(hooks));
  }
  // The installed hook captures this fixture, so empty hooks must replace it before the fixture is
  // destroyed.
  void TearDown() override { InstallProcessingHooks({}); }
  // The address of an int serves as the view handle; the callbacks here compare it and never look
  // behind it.
  void* View() { return &view_; }
  CAdjustPreviewDlg::Refresh Refresh() {
    return [this](void* view) {
      EXPECT_EQ(view, View());
      ++refreshes_;
    };
  }

  int view_ = 0;
  Dib picture_;
  Dib step_;
  int restores_ = 0;
  int refreshes_ = 0;
};

TEST_F(AdjustPreview, TrackbarsStartAsEachDialogDefines) {
  struct Bar {
    int id, text_id, minimum, maximum, tick, start;
    // The text beside the slider at the start. For gamma it is the position divided by ten, so 10
    // reads "1.0".
    const char* text;
  };
  struct Case {
    const char* what;
    // A factory rather than a dialog, so each one is built inside the loop on the current picture
    // and destroyed before the next.
    std::function<std::unique_ptr<CAdjustPreviewDlg>()> make;
    std::vector<Bar> bars;
  };
  const Case cases[] = {
      {"brightness/contrast", [&] { return std::make_unique<CAdjustBCDlg>(picture_, Refresh(), View()); },
       {{1389, 1405, -150, 150, 10, 0, "0"}, {1223, 1407, -200, 200, 10, 0, "0"}}},
      {"gamma", [&] { return std::make_unique<CAdjustGammaDlg>(picture_, Refresh(), View()); },
       {{1217, 1408, 1, 30, 1, 10, "1.0"}}},
      {"highlight/midtone/shadow", [&] { return std::make_unique<CAdjustHmsDlg>(picture_, Refresh(), View()); },
       {{1313, 1414, -100, 100, 10, 0, "0"}, {1320, 1415, -100, 100, 10, 0, "0"}, {1339, 1416, -100, 100, 10, 0, "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto dialog = c.make();
    for (size_t i = 0; i < c.bars.size(); ++i) {
      const Bar& b = c.bars[i];
      // Controls are looked up by object name, which is their numeric id in decimal.
      QSlider* slider = dialog->findChild<QSlider*>(QString::number(b.id));
      QLabel* text = dialog->findChild<QLabel*>(QString::number(b.text_id));
      ASSERT_NE(slider, nullptr);
      ASSERT_NE(text, nullptr);
      // The order of the bars in the table is also the index order of Slider() and Value().
      EXPECT_EQ(slider, dialog->Slider(int(i)));
      EXPECT_EQ(slider->minimum(), b.minimum);
      EXPECT_EQ(slider->maximum(), b.maximum);
      EXPECT_EQ(slider->tickInterval(), b.tick);
      EXPECT_EQ(slider->value(), b.start);
      EXPECT_EQ(dialog->Value(int(i)), b.start);
      EXPECT_EQ(text->text(), QString::fromLatin1(b.text));
    }
    EXPECT_FALSE(dialog->OkButton()->isEnabled());
  }
  // Building a dialog must neither restore nor adjust; a preview takes a slider move.
  EXPECT_EQ(restores_, 0);
  EXPECT_TRUE(SameBytes(picture_, step_));
}

TEST_F(AdjustPreview, BrightnessThereAndBackShowsTheUnadjustedPictureAndKeepsOk) {
  CAdjustBCDlg dialog(picture_, Refresh(), View());
  dialog.Slider(0)->setValue(50);
  EXPECT_EQ(dialog.ValueText(0)->text(), QStringLiteral("50"));
  EXPECT_FALSE(SameBytes(picture_, step_));
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  Dib brighter = step_.clone();
  // Contrast is left out, so the match also needs a contrast of 0 to leave the bytes alone.
  DibAdjustBrightness(brighter, 50);
  EXPECT_TRUE(SameBytes(picture_, brighter));
  dialog.Slider(0)->setValue(0);
  EXPECT_TRUE(SameBytes(picture_, step_)) << "restored before every application";
  // Returning to the start values does not disable OK again once a preview has run.
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  EXPECT_EQ(restores_, 2);
  EXPECT_EQ(refreshes_, 2);
}

TEST_F(AdjustPreview, TheThumbDraggedChangesNothingUntilReleased) {
  CAdjustBCDlg dialog(picture_, Refresh(), View());
  // Marks the thumb as held, so the two values set next count as steps of a drag.
  dialog.Slider(1)->setSliderDown(true);
  dialog.Slider(1)->setValue(-60);
  dialog.Slider(1)->setValue(-80);
  EXPECT_EQ(restores_, 0);
  EXPECT_TRUE(SameBytes(picture_, step_));
  EXPECT_EQ(dialog.ValueText(1)->text(), QStringLiteral("0"));
  // Letting go runs a single preview with the last value; -60 is never applied.
  dialog.Slider(1)->setSliderDown(false);
  EXPECT_EQ(restores_, 1);
  EXPECT_EQ(dialog.Contrast(), -80);
  Dib expected = step_.clone();
  // Both adjustments run in this order, with the untouched brightness bar contributing 0.
  DibAdjustBrightness(expected, 0);
  DibAdjustContrast(expected, -80);
  EXPECT_TRUE(SameBytes(picture_, expected));
  // A keyboard step applies at once.
  dialog.Slider(1)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // One step up from -80 gives -79, with its own restore and no release needed.
  EXPECT_EQ(restores_, 2);
  EXPECT_EQ(dialog.ValueText(1)->text(), QStringLiteral("-79"));
}

TEST_F(AdjustPreview, CancelAfterPreviewsLeavesThePictureAsItWas) {
  CAdjustHmsDlg dialog(picture_, Refresh(), View());
  dialog.Slider(0)->setValue(30);
  dialog.Slider(2)->setValue(-45);
  dialog.Slider(1)->setValue(12);
  EXPECT_FALSE(SameBytes(picture_, step_));
  dialog.reject();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(SameBytes(picture_, step_));
  // Three slider moves give three refreshes, and the restore on cancel gives the fourth.
  EXPECT_EQ(refreshes_, 4) << "the view shows the restored picture";
}

TEST_F(AdjustPreview, OkAppliesTheFinalValuesOnce) {
  CAdjustHmsDlg dialog(picture_, Refresh(), View());
  dialog.Slider(0)->setValue(30);
  dialog.Slider(2)->setValue(-45);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  Dib expected = step_.clone();
  // The arguments follow the slider order, with 0 for the middle bar that was not moved. Starting
  // from the step shows that accepting does not add the values on top of the last preview.
  DibAdjustHms(expected, 30, 0, -45);
  EXPECT_TRUE(SameBytes(picture_, expected));
  EXPECT_FALSE(SameBytes(picture_, step_));
}

TEST_F(AdjustPreview, GammaOneAndAHalfThenOneShowsTheUnadjustedPicture) {
  CAdjustGammaDlg dialog(picture_, Refresh(), View());
  dialog.Slider(0)->setValue(15);
  EXPECT_EQ(dialog.ValueText(0)->text(), QStringLiteral("1.5"));
  EXPECT_FALSE(SameBytes(picture_, step_));
  dialog.Slider(0)->setValue(10);
  EXPECT_EQ(dialog.ValueText(0)->text(), QStringLiteral("1.0"));
  EXPECT_TRUE(SameBytes(picture_, step_));
  EXPECT_EQ(refreshes_, 2) << "refreshed even when gamma 1.0 leaves the picture alone";
  // Gamma() returns the raw slider position in tenths, not the factor shown in the label.
  EXPECT_EQ(dialog.Gamma(), 10);
}

TEST_F(AdjustPreview, ColourModelsSetTheirTrackbarsAndLabels) {
  struct Model {
    int button;
    const char* labels[3];
    // Each range is symmetric, from minus this value to plus this value.
    int maxima[3];
    int ticks[3];
  };
  // A model's place in this array is the number Model() reports for it, so the rows cannot be
  // reordered freely.
  const Model models[] = {
      {1146, {"R", "G", "B"}, {100, 100, 100}, {10, 10, 10}},
      {1026, {"C", "M", "Y"}, {100, 100, 100}, {10, 10, 10}},
      {1159, {"H", "S", "I"}, {180, 275, 442}, {20, 20, 20}},
      {1165, {"H", "L", "S"}, {180, 100, 100}, {20, 10, 10}},
  };
  CAdjustColorDlg dialog(picture_, Refresh(), View());
  dialog.show();
  EXPECT_EQ(dialog.Model(), 0);
  EXPECT_TRUE(dialog.findChild<QAbstractButton*>(QStringLiteral("1146"))->isChecked());
  // From the last model to the first and back, so each switch starts from another.
  for (const int order : {3, 2, 1, 0, 2}) {
    const Model& m = models[order];
    SCOPED_TRACE(m.button);
    dialog.findChild<QAbstractButton*>(QString::number(m.button))->click();
    EXPECT_EQ(dialog.Model(), order);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(dialog.findChild<QLabel*>(QString::number(CAdjustColorDlg::kLabelIds[size_t(i)]))->text(),
                QString::fromLatin1(m.labels[i]));
      EXPECT_EQ(dialog.Slider(i)->minimum(), -m.maxima[i]);
      EXPECT_EQ(dialog.Slider(i)->maximum(), m.maxima[i]);
      EXPECT_EQ(dialog.Slider(i)->tickInterval(), m.ticks[i]);
    }
  }
}

TEST_F(AdjustPreview, SwitchingTheColourModelResetsButKeepsTheLastPreview) {
  CAdjustColorDlg dialog(picture_, Refresh(), View());
  dialog.show();
  dialog.Slider(0)->setValue(40);
  dialog.Slider(2)->setValue(-25);
  ASSERT_TRUE(dialog.OkButton()->isEnabled());
  // A copy is needed because the picture changes again further down.
  Dib previewed = picture_.clone();
  EXPECT_FALSE(SameBytes(previewed, step_));
  // The two moves above already restored, so the switch is judged by the difference from here.
  const int restores = restores_;
  dialog.findChild<QAbstractButton*>(QStringLiteral("1159"))->click();  // HSI
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dialog.Slider(i)->value(), 0);
    EXPECT_EQ(dialog.Value(i), 0);
    EXPECT_EQ(dialog.ValueText(i)->text(), QStringLiteral("0"));
  }
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  EXPECT_EQ(restores_, restores) << "the picture is not restored on the switch";
  EXPECT_TRUE(SameBytes(picture_, previewed));
  dialog.Slider(1)->setValue(50);
  Dib expected = step_.clone();
  // The 2 is the model's index as in the table of the test above, followed by the three slider
  // values. The 40 and -25 set under the first model must leave no trace.
  DibAdjustColor(expected, 2, 0, 50, 0);
  EXPECT_TRUE(SameBytes(picture_, expected)) << "the next update starts from the undo step";
  dialog.reject();
  EXPECT_TRUE(SameBytes(picture_, step_));
}

TEST_F(AdjustPreview, AnUnknownTemplateRunsNothingAndAppliesNothing) {
  // Starts at a nonzero answer, so the 0 checked below proves that the call wrote it.
  int value = 1;  // the filter sheet's "a page applied" answer
  EXPECT_FALSE(RunPictureDialog(4242, View(), nullptr, picture_, Refresh(), value));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(restores_, 0);
  EXPECT_TRUE(SameBytes(picture_, step_));
}

}  // namespace
}  // namespace kestrix
