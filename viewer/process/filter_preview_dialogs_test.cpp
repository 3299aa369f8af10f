// The filter preview dialogs on a real view through its filter commands, filtering
// with the processing library itself. A row's call is wrapped only to see the
// arguments it is given (the wrapper still calls the library), and replaced only
// where a failure the library cannot be made to give is needed.
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "filter_preview_dialogs.h"
#include "imaging/dib_fixtures.h"
#include "modal_helper.h"
#include "picture_view_fixture.h"
#include "pixwork/pixwork.h"
#include "test_message_sink.h"
#include "view/view_process_commands.h"
#include "win/virtual_clock.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// The casts make both codes negative, which is what Apply takes as failure.
constexpr int32_t kOutOfMemory = int32_t(0x8007000Eu);
constexpr int32_t kFail = int32_t(0x80004005u);

// The sizes are compared first, so std::equal does not read past the end of b.
bool SameBytes(const Dib& a, const Dib& b) {
  return a.size() == b.size() && std::equal(a.data(), a.data() + a.size(), b.data());
}

// A slope with a little noise on it, which every filter here changes.
Dib Noisy(Dib picture, uint32_t seed) {
  // Only the low four bits of the noise survive, on top of the slope. At 40 by 36 pixels the
  // largest value is 40 + 78 + 35 + 60 + 15 = 228 in the third channel, so no byte wraps around.
  fixtures::Noise(picture, seed);
  const int channels = picture.bitCount() / 8;
  for (int y = 0; y < int(picture.height()); ++y)
    for (int x = 0; x < int(picture.width()); ++x)
      for (int c = 0; c < channels; ++c)
        fixtures::SetByte(picture, x, y, c,
                          uint8_t(40 + 2 * x + y + 30 * c + (fixtures::Byte(picture, x, y, c) & 15)));
  return picture;
}
Dib Colour() { return Noisy(fixtures::Blank(40, 36, 24), 17); }
// The tests here run BM3D on this picture only, never on the colour one.
Dib Grey() { return Noisy(fixtures::Grey8Filled(40, 36, 0), 23); }

// The command of each template on the view.
int CommandOf(int templateId) {
  for (const ProcessCommandRow& row : ProcessCommandRows())
    if (row.dialog == templateId) return row.id;
  // ADD_FAILURE does not stop the test, so the caller goes on with command 0.
  ADD_FAILURE() << "no command opens " << templateId;
  return 0;
}

// Opens a filter dialog through the view's command and works it from inside the modal call. The
// table's rows are shared by the whole program, so the calls that Watch replaces are saved before
// each test and put back after it.
class FilterPreview : public PictureViewTest {
 protected:
  void SetUp() override {
    PictureViewTest::SetUp();
    for (const FilterDialogRow& row : FilterDialogRows()) calls_.push_back(row.call);
  }
  void TearDown() override {
    size_t i = 0;
    // Relies on the table keeping the order in which SetUp saved the calls.
    for (FilterDialogRow& row : FilterDialogRows()) row.call = calls_[i++];
    PictureViewTest::TearDown();
  }
  // The row's library call, seen: each call's arguments, then the library's answer
  // (or `status` when given, without the library).
  void Watch(int templateId, std::optional<int32_t> status = std::nullopt) {
    // The template must have a row, as the result is not checked for null.
    FilterDialogRow& row = *FindFilterDialog(templateId);
    // The current call is copied into the wrapper, so watching a row twice nests the wrappers.
    // With a status given the inner one is not reached, and seen still gets one entry per call.
    row.call = [this, library = row.call, status](BITMAPINFOHEADER* p, const FilterArguments& a) {
      seen.push_back(a);
      // Noted during the call, because the dialog sets the wait cursor for just that long.
      waitCursor.push_back(QGuiApplication::overrideCursor() &&
                           QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
      return status ? *status : library(p, a);
    };
  }
  // Runs the template's command with `act` on its dialog; the command's answer.
  void Run(int templateId, const std::function<void(CFilterPreviewDlg&)>& act) {
    bool opened = false;
    // Set up before the command runs, since the command returns only after the modal dialog has
    // closed.
    WhenModalOpens([&](QDialog* d) {
      auto* dialog = qobject_cast<CFilterPreviewDlg*>(d);
      // A different dialog is closed at once so the test cannot hang, and opened stays false to
      // report it.
      if (!dialog) return d->reject();
      opened = true;
      act(*dialog);
      // Whatever `act` leaves open is cancelled here. This also covers a failed ASSERT inside
      // `act`, which returns from `act` alone.
      if (dialog->isVisible()) dialog->reject();
    });
    ASSERT_TRUE(RunProcessCommand(*view, CommandOf(templateId)));
    EXPECT_TRUE(opened);
  }
  // The dialog's first preview, due 200 ms after it shows.
  void StartDelayed(CFilterPreviewDlg& d) {
    // The clock is moved and the tick made by hand, so no test has to wait in real time.
    clock->Advance(uint64_t(CFilterPreviewDlg::kStartDelayMs) * 1'000'000);
    d.RunDueTimer();
  }
  // Imitates a drag: with the thumb down the value change is ignored, and letting go is taken
  // once, even when the value is the same as before.
  static void Release(QSlider* slider, int value) {
    slider->setSliderDown(true);
    slider->setValue(value);
    slider->setSliderDown(false);
  }
  // The expected picture: the library run directly on a copy, leaving the original as it was.
  static Dib Filtered(const Dib& original, const std::function<int32_t(BITMAPINFOHEADER*)>& call) {
    Dib copy = original.clone();
    EXPECT_GE(call(&copy.header()), 0);
    return copy;
  }

  // Being a member, it is in place before SetUp and before a dialog reads the clock.
  win::VirtualClockScope clock;
  RecordingMessageSink sink;
  std::vector<FilterArguments> seen;
  std::vector<bool> waitCursor;

 private:
  std::vector<FilterCall> calls_;
};

TEST_F(FilterPreview, NonLocalMeansWaitsForItsFirstPreviewAndMakesItsWindowsOdd) {
  const Dib original = Colour();
  Open(original.clone());
  Watch(kNlmTemplate);
  Run(kNlmTemplate, [&](CFilterPreviewDlg& d) {
    EXPECT_TRUE(d.Pending());
    EXPECT_FALSE(d.DefaultsButton()->isEnabled());
    EXPECT_EQ(d.ValueText(0)->text(), "5");
    clock->Advance(199'000'000);
    // One millisecond is still missing, so this tick only starts the timer again.
    d.RunDueTimer();
    EXPECT_TRUE(seen.empty()) << "not before 200 ms";
    clock->Advance(1'000'000);
    d.RunDueTimer();
    // The second tick finds the timer no longer armed and does nothing.
    d.RunDueTimer();
    ASSERT_EQ(seen.size(), 1u) << "once";
    EXPECT_EQ(seen[0], (FilterArguments{5, 5, 7, 21}));
    EXPECT_FALSE(d.Pending());

    Release(d.Slider(1), 8);
    Release(d.Slider(2), 20);
    EXPECT_EQ(d.ValueText(1)->text(), "8");
    EXPECT_TRUE(d.DefaultsButton()->isEnabled());
    // The first preview and one call for each release.
    ASSERT_EQ(seen.size(), 3u);
    // Both windows are made odd on the way to the library, 8 to 9 and 20 to 21, while the label
    // above keeps showing the slider's 8.
    EXPECT_EQ(seen[2], (FilterArguments{5, 5, 9, 21}));
    // Two previews came before this one; had the undo step not been put back each time, their
    // effect would show in the bytes.
    EXPECT_TRUE(SameBytes(view->Picture(), Filtered(original, [](BITMAPINFOHEADER* p) {
                            return pxop_nlm(p, 5, 5, 9, 21);
                          }))) << "one filtering of the unfiltered picture";

    d.DefaultsButton()->click();
    EXPECT_FALSE(d.DefaultsButton()->isEnabled());
    EXPECT_EQ(d.Slider(1)->value(), 7);
    EXPECT_EQ(d.ValueText(2)->text(), "21");
    // The three sliders go back together, and the last call has the start arguments again.
    EXPECT_EQ(seen.back(), (FilterArguments{5, 5, 7, 21}));
  });
  EXPECT_EQ(waitCursor, std::vector<bool>(seen.size(), true));
  // The cursor is given back after the calls.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FilterPreview, StrengthOneShowsTheUnfilteredPictureWithoutACall) {
  for (const int id : {int(kNlmTemplate), int(kBm3dTemplate)}) {
    SCOPED_TRACE(id);
    const Dib original = Grey();
    Open(original.clone());
    seen.clear();
    Watch(id);
    Run(id, [&](CFilterPreviewDlg& d) {
      // This comes before the 200 ms are over, so the release itself makes the first call and
      // nothing is pending any more.
      Release(d.Slider(0), 4);
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_FALSE(SameBytes(view->Picture(), original));
      Release(d.Slider(0), 1);
      // The timer falls due with no preview pending, so the count stays at one.
      StartDelayed(d);
      EXPECT_EQ(seen.size(), 1u);
      EXPECT_TRUE(SameBytes(view->Picture(), original));
      d.accept();
    });
    EXPECT_TRUE(SameBytes(view->Picture(), original));
  }
}

TEST_F(FilterPreview, Bm3dBlockIsThePowerOfTwoAboveTheTemplateAndTheSearchExceedsIt) {
  struct Case {
    int strength, templ, search;
    FilterArguments library;
  };
  // Template 4 gives block 8, and a search of 4 is raised to 9. Template 1 gives block 2 and
  // leaves 16 alone. Template 16 gives block 32 and raises 20 to 33. Template 7 gives block 8, and
  // a search equal to it is raised to 9.
  const Case cases[] = {{2, 4, 4, {2, 8, 9, 0}}, {3, 1, 16, {3, 2, 16, 0}}, {4, 16, 20, {4, 32, 33, 0}},
                        {2, 7, 8, {2, 8, 9, 0}}};
  const Dib original = Grey();
  Open(original.clone());
  Watch(kBm3dTemplate);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    seen.clear();
    Run(kBm3dTemplate, [&](CFilterPreviewDlg& d) {
      d.Slider(1)->setValue(c.templ);
      d.Slider(2)->setValue(c.search);
      // Strength goes last on purpose of the count: it starts at 1, where the window sliders move
      // without a library call, so this move makes the first one.
      d.Slider(0)->setValue(c.strength);
      ASSERT_FALSE(seen.empty());
      EXPECT_EQ(seen.back(), c.library);
      const FilterArguments a = c.library;
      EXPECT_TRUE(SameBytes(view->Picture(), Filtered(original, [&](BITMAPINFOHEADER* p) {
                              return pxop_bm3d(p, float(a[0]), int(a[1]), int(a[2]));
                            })));
    });
    // `act` did not accept, so Run cancelled the dialog; the next case starts from the unfiltered
    // picture.
    EXPECT_TRUE(SameBytes(view->Picture(), original)) << "cancelled";
  }
}

TEST_F(FilterPreview, LocalColourCorrectionPassesTheComplementAndSkipsAnUnchangedPosition) {
  const Dib original = Colour();
  Open(original.clone());
  Watch(kLocalColourTemplate);
  Run(kLocalColourTemplate, [&](CFilterPreviewDlg& d) {
    ASSERT_EQ(seen.size(), 1u) << "the first preview runs at once";
    // The start position 50 is passed as 101 - 50 = 51.
    EXPECT_EQ(seen[0][0], 51);
    Release(d.Slider(0), 100);
    // Same position after a successful call, so neither a restore nor a filter takes place.
    Release(d.Slider(0), 100);
    Release(d.Slider(0), 1);
    ASSERT_EQ(seen.size(), 3u) << "a release at the same position filters nothing";
    // Position 100 is passed as 1, and position 1 as 100.
    EXPECT_EQ(seen[1][0], 1);
    EXPECT_EQ(seen[2][0], 100);
    d.accept();
  });
  EXPECT_EQ(seen.size(), 3u) << "OK at the position applied last keeps its picture";
  // The last position, 1, makes the strength 100; a single filtering of the original must match
  // it.
  EXPECT_TRUE(SameBytes(view->Picture(), Filtered(original, [](BITMAPINFOHEADER* p) { return pxop_llc(p, 100); })));
  EXPECT_EQ(StepNames().back(), xlate_string("ids_llc"));
}

TEST_F(FilterPreview, CancelAfterSeveralPreviewsShowsTheUnfilteredPicture) {
  const Dib original = Colour();
  Open(original.clone());
  const size_t steps = StepNames().size();
  Run(kUnsharpMaskTemplate, [&](CFilterPreviewDlg& d) {
    Release(d.Slider(0), 3);
    Release(d.Slider(2), 40);
    Release(d.Slider(1), 2);
    EXPECT_FALSE(SameBytes(view->Picture(), original));
    // Three releases came on top of the constructor's preview, yet one restore is enough, as each
    // preview began from the undo step.
    d.reject();
  });
  EXPECT_TRUE(SameBytes(view->Picture(), original));
  EXPECT_EQ(StepNames().size(), steps) << "no step for a cancelled dialog";
}

TEST_F(FilterPreview, AFailingCallSaysWhyAndTheDialogStaysOpen) {
  struct Case {
    int32_t status;
    const char* text;
  };
  const Dib original = Colour();
  for (const Case& c : {Case{kOutOfMemory, "ids_memory"}, Case{kFail, "ids_actionfailed"}}) {
    SCOPED_TRACE(c.text);
    Open(original.clone());
    const size_t steps = StepNames().size();
    sink.texts.clear();
    // The bilateral row has no delayed start, so its first failure happens while the dialog is
    // being built.
    Watch(kBilateralTemplate, c.status);
    Run(kBilateralTemplate, [&](CFilterPreviewDlg& d) {
      // The message is there before `act` does anything.
      ASSERT_EQ(sink.texts.size(), 1);  // the first preview
      EXPECT_EQ(sink.texts[0], xlate_qstring(c.text));
      EXPECT_EQ(sink.icons[0], MessageIcon::Warning);
      Release(d.Slider(0), 7);
      EXPECT_EQ(sink.texts.size(), 2);
      // This row does not skip unchanged positions, so OK calls the filter again and brings the
      // third message.
      d.accept();
      EXPECT_EQ(sink.texts.size(), 3);
      EXPECT_TRUE(d.isVisible()) << "a failed final call does not end the dialog";
      d.reject();
    });
    EXPECT_TRUE(SameBytes(view->Picture(), original));
    EXPECT_EQ(StepNames().size(), steps);
  }
}

TEST_F(FilterPreview, TheEdgePreservingChoiceTakesEffectAtTheNextApplication) {
  const Dib original = Colour();
  Open(original.clone());
  Watch(kEdgePreservingTemplate);
  Run(kEdgePreservingTemplate, [&](CFilterPreviewDlg& d) {
    // The dialog names its buttons by their numeric ids, which is how they are found here.
    auto* normalized = d.findChild<QRadioButton*>(QString::number(CFilterPreviewDlg::kNormalizedId));
    ASSERT_NE(normalized, nullptr);
    EXPECT_TRUE(d.findChild<QRadioButton*>(QString::number(CFilterPreviewDlg::kRecursiveId))->isChecked());
    normalized->click();
    // The one call is the constructor's, made with Recursive as 1.
    ASSERT_EQ(seen.size(), 1u) << "the choice alone does not filter";
    EXPECT_EQ(seen[0], (FilterArguments{1, 60, 40, 0}));
    Release(d.Slider(1), 30);
    EXPECT_EQ(seen.back(), (FilterArguments{2, 60, 30, 0}));
    // The slider stays at 30, so OK has only the choice to pick up.
    d.findChild<QRadioButton*>(QString::number(CFilterPreviewDlg::kRecursiveId))->click();
    d.accept();
  });
  EXPECT_EQ(seen.back(), (FilterArguments{1, 60, 30, 0})) << "OK takes the choice";
}

TEST_F(FilterPreview, EveryDialogsOkGivesWhatTheLibraryGivesOnACopy) {
  struct Case {
    int templateId;
    bool grey;
    std::function<void(CFilterPreviewDlg&)> edit;
    std::function<int32_t(BITMAPINFOHEADER*)> library;
    std::string step;
  };
  // The thumb is not held, so setValue filters at once, without a release.
  const auto set = [](int index, int value) { return [=](CFilterPreviewDlg& d) { d.Slider(index)->setValue(value); }; };
  // Sliders that are not edited keep their start positions in the expected call. BM3D's template 4
  // therefore becomes block 8, and local colour 80 becomes 101 - 80 = 21.
  const Case cases[] = {
      {kNlmTemplate, false, set(0, 9), [](BITMAPINFOHEADER* p) { return pxop_nlm(p, 9, 9, 7, 21); },
       xlate_string("ids_den")},
      {kNlmTemplate, true, set(1, 3), [](BITMAPINFOHEADER* p) { return pxop_nlm(p, 5, 5, 3, 21); },
       xlate_string("ids_den")},
      {kBm3dTemplate, true, set(0, 3), [](BITMAPINFOHEADER* p) { return pxop_bm3d(p, 3, 8, 16); }, "BM3D"},
      {kBilateralTemplate, false, set(1, 60), [](BITMAPINFOHEADER* p) { return pxop_bilateral(p, 5, 60); },
       xlate_string("ids_den")},
      {kClaheTemplate, true, set(0, 40), [](BITMAPINFOHEADER* p) { return pxop_clahe(p, 40); },
       xlate_string("ids_pdhistogram")},
      {kUnsharpMaskTemplate, false, set(2, 30), [](BITMAPINFOHEADER* p) { return pxop_unsharp_mask(p, 1, 5, 30); },
       xlate_string("ids_sharpen")},
      {kLocalColourTemplate, true, set(0, 80), [](BITMAPINFOHEADER* p) { return pxop_llc(p, 21); },
       xlate_string("ids_llc")},
      {kEdgePreservingTemplate, false, set(0, 90),
       [](BITMAPINFOHEADER* p) { return pxop_edgepreservingsmooth(p, 1, 90, 40); }, xlate_string("ids_smooth")},
      {kDetailEnhanceTemplate, false, set(1, 10), [](BITMAPINFOHEADER* p) { return pxop_detailenhance(p, 60, 10); },
       xlate_string("ids_detailenhance")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateId);
    const Dib original = c.grey ? Grey() : Colour();
    Open(original.clone());
    Run(c.templateId, [&](CFilterPreviewDlg& d) {
      c.edit(d);
      // For the rows with a delayed start the 200 ms have not passed; the edit and OK filter
      // without the timer.
      d.accept();
    });
    EXPECT_TRUE(SameBytes(view->Picture(), Filtered(original, c.library)));
    // Without this a filter that changes nothing would pass the comparison above.
    EXPECT_FALSE(SameBytes(view->Picture(), original));
    EXPECT_EQ(StepNames().back(), c.step);
  }
}

TEST(FilterDialogTable, EachDialogNamesTheStepItsCommandRecords) {
  size_t found = 0;
  for (const ProcessCommandRow& command : ProcessCommandRows()) {
    // Commands with no dialog, or with a dialog outside this table, are passed over.
    const FilterDialogRow* row = command.dialog ? FindFilterDialog(command.dialog) : nullptr;
    if (!row) continue;
    ++found;
    EXPECT_STREQ(row->undoName, command.stepName) << command.id;
    EXPECT_EQ(row->literalUndoName, command.literal) << command.id;
  }
  // With one command per template, a row that no command opens would leave the count short.
  EXPECT_EQ(found, FilterDialogRows().size());
}

}  // namespace
}  // namespace kestrix
