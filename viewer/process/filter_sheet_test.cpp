// The filter sheet on a real view: the settings it starts from, the apply and undo
// protocol, the view's command around it, the conversion offered for other colour
// depths, the sample preview and its drag.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "adjust_dialogs.h"
#include "enhance_edge_pages.h"
#include "filter_sample.h"
#include "filter_sheet_fixture.h"
#include "imaging/dib_equalize.h"
#include "imaging/dib_filters.h"
#include "imaging/dib_geometry.h"
#include "imaging/dib_tone.h"
#include "modal_helper.h"
#include "morphology_page.h"
#include "num_edit.h"
#include "view/cursors.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Gives the tests typed access to the three pages. The casts rely on the page order 0 enhancement,
// 1 edge, 2 morphology, and each accessor goes through `sheet`, so ShowSheet must have run first.
// Tests that open the sheet through RunImageCommand use the dialog pointer they are handed
// instead, because there `sheet` is empty.
class FilterSheet : public FilterSheetTest {
 protected:
  CEnhancePage& Enhance() { return *static_cast<CEnhancePage*>(sheet->Page(0)); }
  CEdgePage& Edge() { return *static_cast<CEdgePage*>(sheet->Page(1)); }
  CMorPage& Mor() { return *static_cast<CMorPage*>(sheet->Page(2)); }
  std::string Enhancement() { return xlate_string("ids_pdenhancement"); }
};

// The reference result for the default filter: the tests vary nothing but the strength, so a wrong
// strength in the sheet shows up as different pixels.
int LowPass(Dib& d, int strength) { return DibConvolve(d, *FindBuiltInKernel("lopass 3x3"), 1, strength); }

// The boxes and the computation start from different numbers. With nothing stored the Strength box
// reads 1 while sample and picture match strength 10, and the Window box reads 128 while local
// equalization runs with 56.
TEST_F(FilterSheet, FirstOpeningShowsThePageDefaultsWhileSampleAndApplyUseTheirOwn) {
  struct Case {
    const char* what;
    std::function<void()> stored;
    std::function<int(Dib&)> expected;
  };
  const Case cases[] = {
      {"nothing stored: low pass at strength 10", [] {}, [](Dib& d) { return LowPass(d, 10); }},
      {"local equalization stored without its window: window 56",
       [this] {
         Store(FilterValue::kEnhanceFilter, CEnhancePage::kEqualization);
         Store(FilterValue::kEqualizeLocal, 1);
       },
       [](Dib& d) { return DibEqualizeLocal(d, 56); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // `settings` was built on the address of `profile`, so assigning a fresh store empties what
    // the next sheet reads without rebuilding `settings`.
    profile = MemoryProfileStore();
    c.stored();
    CScopeView& v = OpenWithSnapshot(Noisy(200, 150, 8));
    // Apply changes the view's picture in place, so the comparison needs a deep copy taken
    // beforehand.
    const Dib original = v.Picture().clone();
    ShowSheet(v);
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
    EXPECT_EQ(Enhance().Passes().edit->text(), "1");
    EXPECT_EQ(Enhance().Strength().edit->text(), "1");
    EXPECT_EQ(Enhance().Window().edit->text(), "128");
    // The picture is larger than the 160 x 120 sample both ways. The expected pixels are cropped
    // first and filtered afterwards, which can differ at the borders from a crop of the filtered
    // picture.
    const Dib sample = Enhance().Sample()->SampleCopy();
    EXPECT_EQ(fixtures::Pixels(sample), After(DibCopyRegion(original, 0, 0, 160, 120), c.expected));
    sheet->ApplyButton()->click();
    EXPECT_EQ(fixtures::Pixels(v.Picture()), After(original, c.expected));
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", Enhancement()}));
    // The sheet works on this view's picture, so it has to go before the next case opens another
    // one.
    sheet.reset();
  }
}

TEST_F(FilterSheet, ApplyThenOkAppliesTwiceAndLeavesTwoSteps) {
  CScopeView& v = Open(Noisy(40, 30, 8));
  const Dib original = v.Picture().clone();
  // Cleared here so that the flag checked at the end can come from nothing but the command.
  v.SetModified(false);
  bool seen = false;
  // The handler is registered before the command because the command blocks in the modal dialog. A
  // dialog of another type is rejected, which ends the modal loop instead of leaving the test
  // hanging.
  WhenModalOpens([&](QDialog* d) {
    auto* s = qobject_cast<CFilterSheet*>(d);
    if (!s) return d->reject();
    seen = true;
    EXPECT_TRUE(s->ApplyButton()->isEnabled()) << "Apply is offered at once";
    s->ApplyButton()->click();
    EXPECT_FALSE(s->ApplyButton()->isEnabled()) << "greyed after an Apply";
    s->OkButton()->click();
  });
  ASSERT_TRUE(RunImageCommand(v, CFilterSheet::kCommandId));
  // The expectations inside the handler count for nothing if it never met a filter sheet; this
  // proves that it did.
  EXPECT_TRUE(seen);
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", Enhancement(), Enhancement()}));
  // OK saved the page's values first: its Strength 1 replaced the default 10.
  EXPECT_EQ(fixtures::Pixels(v.Picture()), After(original, [](Dib& d) {
              LowPass(d, 10);
              LowPass(d, 1);
            }));
  EXPECT_TRUE(v.Flags() & CScopeView::kPictureModified);
}

// Cancel is not a rollback: what Apply has done stays in the picture and in the history, and the
// view is marked modified. Taking it back is the job of Undo.
TEST_F(FilterSheet, CancelAfterOneApplyKeepsThePictureAndTheStepAndTheViewFollows) {
  CScopeView& v = Open(Noisy(40, 30, 8));
  const Dib original = v.Picture().clone();
  v.SetModified(false);
  WhenModalOpens([&](QDialog* d) {
    auto* s = qobject_cast<CFilterSheet*>(d);
    if (!s) return d->reject();
    s->ApplyButton()->click();
    s->CancelButton()->click();
  });
  ASSERT_TRUE(RunImageCommand(v, CFilterSheet::kCommandId));
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", Enhancement()}));
  EXPECT_EQ(fixtures::Pixels(v.Picture()), After(original, [](Dib& d) { LowPass(d, 10); }));
  EXPECT_TRUE(v.Flags() & CScopeView::kPictureModified) << "the count was not 0";
  // AppliedSteps is asked without a sheet object, so a count left over from the closed sheet would
  // show here.
  EXPECT_EQ(CFilterSheet::AppliedSteps(), 0) << "the sheet is gone";

  // Cancel without an Apply leaves the view as it was.
  v.SetModified(false);
  WhenModalOpens([](QDialog* d) { d->reject(); });
  ASSERT_TRUE(RunImageCommand(v, CFilterSheet::kCommandId));
  EXPECT_FALSE(v.Flags() & CScopeView::kPictureModified);
  // Both steps date from the first run, \"Open\" and one enhancement; the cancelled second run
  // adds none.
  EXPECT_EQ(History().steps.size(), 2u);
}

TEST_F(FilterSheet, UndoTakesBackExactlyTheStepsOfThisSheetThenDisablesItself) {
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  // Puts a step in the history that does not belong to the sheet, so that the test can tell
  // undoing the sheet's own steps from undoing whatever comes last.
  DibInvert(v.MutablePicture());
  ASSERT_TRUE(PushUndoStep(&v, "Before", &v.Picture(), kUndoSnapshot, 0));
  const Dib atOpening = v.Picture().clone();
  ShowSheet(v);
  EXPECT_FALSE(sheet->UndoButton()->isEnabled());
  EXPECT_EQ(sheet->UndoButton()->text(), xlate_qstring("ids_pdundo"));
  // Undo lines up with the left edge of the tabs and shares the row and size of OK. geometry() is
  // relative to the parent widget, so these comparisons hold only while the compared widgets have
  // the same parent.
  EXPECT_EQ(sheet->UndoButton()->geometry().left(), sheet->Tabs()->geometry().left());
  EXPECT_EQ(sheet->UndoButton()->geometry().top(), sheet->OkButton()->geometry().top());
  EXPECT_EQ(sheet->UndoButton()->size(), sheet->OkButton()->size());
  sheet->ApplyButton()->click();
  // The state between the two Applies, which the first Undo has to bring back.
  const std::vector<uint8_t> once = fixtures::Pixels(v.Picture());
  Click(Enhance().Filters(), 0);  // a page command offers Apply again
  sheet->ApplyButton()->click();
  EXPECT_EQ(CFilterSheet::AppliedSteps(), 2);
  EXPECT_TRUE(sheet->UndoButton()->isEnabled());
  // Taken after both Applies, so that the later check counts the redraws of the two Undo clicks
  // alone, one each.
  const int before = redraws;
  sheet->UndoButton()->click();
  EXPECT_EQ(fixtures::Pixels(v.Picture()), once);
  EXPECT_TRUE(sheet->UndoButton()->isEnabled());
  sheet->UndoButton()->click();
  EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(atOpening));
  EXPECT_FALSE(sheet->UndoButton()->isEnabled());
  EXPECT_EQ(redraws, before + 2);
  // With nothing of its own left, Undo leaves the earlier step alone.
  sheet->OnUndo();
  // OnUndo was called directly because click() on a disabled button does nothing. The two
  // remaining steps are older than the sheet.
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", "Before"}));
  EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(atOpening));
}

// Cancel discards no settings: the page index, filter, size and passes chosen in the first run
// come back in the second, although neither run filters anything.
TEST_F(FilterSheet, ReopeningShowsTheLastPageWithItsValues) {
  CScopeView& v = Open(Noisy(40, 30, 8));
  WhenModalOpens([&](QDialog* d) {
    auto* s = qobject_cast<CFilterSheet*>(d);
    if (!s) return d->reject();
    s->Tabs()->setCurrentIndex(1);
    auto& edge = *static_cast<CEdgePage*>(s->Page(1));
    Click(edge.Filters(), 3);  // Laplace
    Click(edge.Sizes(), 2);
    edge.Passes().edit->setText("4");
    s->CancelButton()->click();
  });
  ASSERT_TRUE(RunImageCommand(v, CFilterSheet::kCommandId));
  // The sheet no longer exists once the command returns, so the handler copies its state into
  // these locals. The starting values match no expected one, so a handler that never ran makes the
  // test fail.
  int page = -1, filter = -1, size = -1;
  QString passes;
  WhenModalOpens([&](QDialog* d) {
    auto* s = qobject_cast<CFilterSheet*>(d);
    if (!s) return d->reject();
    page = s->Tabs()->currentIndex();
    auto& edge = *static_cast<CEdgePage*>(s->Page(1));
    filter = edge.Filters()->checkedId();
    size = edge.Sizes()->checkedId();
    passes = edge.Passes().edit->text();
    s->reject();
  });
  ASSERT_TRUE(RunImageCommand(v, CFilterSheet::kCommandId));
  EXPECT_EQ(page, 1);
  EXPECT_EQ(filter, 3);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(passes, "4") << "kept on Cancel";
  EXPECT_EQ(History().steps.size(), 1u);
}

// At 1 and 4 bits Apply does not filter but asks about a conversion. No leaves the picture alone;
// Yes converts it and still does not filter, so filtering takes another Apply.
TEST_F(FilterSheet, PalettePicturesAreOfferedAConversionAndSampleUnfiltered) {
  for (const int bits : {1, 4}) {
    SCOPED_TRACE(bits);
    CScopeView& v = OpenWithSnapshot(Noisy(48, 40, bits));
    const Dib original = v.Picture().clone();
    ShowSheet(v);
    // A 48 x 40 picture fits inside the sample area, so the sample is the whole picture, here
    // without any filter.
    EXPECT_EQ(fixtures::Pixels(Enhance().Sample()->SampleCopy()),
              fixtures::Pixels(DibCopyRegion(original, 0, 0, 48, 40)));
    // No: nothing changes.
    messages.answerYes = false;
    // The message sink lives as long as the test, so the second bit depth would otherwise find the
    // texts of the first.
    messages.texts.clear();
    sheet->ApplyButton()->click();
    EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_pdconvertbit")});
    EXPECT_EQ(messages.icons.back(), MessageIcon::Question);
    EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(original));
    // Yes: the colour-depth dialog converts to 8 bits without a step.
    messages.answerYes = true;
    int preset = 0;
    WhenModalOpens([&](QDialog* d) {
      auto* depth = qobject_cast<CColorBitsDlg*>(d);
      if (!depth) return d->reject();
      // Read before a button is pressed, to show that the dialog opens on the picture's own depth.
      preset = depth->BitCount();
      depth->Button(1540)->click();
      depth->accept();
    });
    const int before = redraws;
    // A page command makes sure that Apply is enabled, since a click on a greyed button would be
    // ignored and the dialog would never open.
    Click(Enhance().Filters(), 0);
    sheet->ApplyButton()->click();
    EXPECT_EQ(preset, bits);
    EXPECT_EQ(v.Picture().bitCount(), 8);
    // The conversion redraws the view once but is not counted as a step of the sheet, so the
    // sheet's Undo cannot take it back.
    EXPECT_EQ(redraws, before + 1);
    EXPECT_EQ(CFilterSheet::AppliedSteps(), 0);
    EXPECT_EQ(History().steps.size(), 1u);
    // The next Apply filters.
    Click(Enhance().Filters(), 0);
    sheet->ApplyButton()->click();
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", Enhancement()}));
    sheet.reset();
  }
}

// Unlike the palette depths, whose sample shows the unfiltered picture, 32 bits gives an empty
// sample. The question on Apply is the same.
TEST_F(FilterSheet, A32BitPictureIsOfferedAConversionAndTheSampleStaysUnpainted) {
  CScopeView& v = OpenWithSnapshot(Noisy(48, 40, 32));
  const Dib original = v.Picture().clone();
  ShowSheet(v);
  EXPECT_TRUE(Enhance().Sample()->SampleCopy().empty());
  messages.answerYes = false;
  sheet->ApplyButton()->click();
  EXPECT_EQ(messages.texts, QStringList{xlate_qstring("ids_pdconvertbit")});
  EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(original));
  EXPECT_EQ(History().steps.size(), 1u);
}

TEST_F(FilterSheet, TheSampleDragsOnlyWherePictureIsLargerAndStopsAtTheEdges) {
  // `by` is the mouse movement and `origin` the picture point expected at the sample's top left
  // afterwards. The drags of a case build on each other, and the origin moves against the mouse.
  struct Drag {
    QPoint by;
    QPoint origin;
  };
  struct Case {
    const char* what;
    int width, height;
    std::vector<Drag> drags;
  };
  // The origin can go from 0 to picture size minus sample size. For 400 x 300 that is 240 and 180:
  // (50, 40) dragged by (100, 100) would give (-50, -60) and stops at (0, 0), while (-1000, -1000)
  // stops at (240, 180). A side that fits the area has no room, so the 60 high picture ignores the
  // vertical part.
  const Case cases[] = {
      {"smaller than the area", 100, 80, {{{-30, -20}, {0, 0}}}},
      {"wide and low: horizontally only", 400, 60, {{{-30, -20}, {30, 0}}, {{10, 50}, {20, 0}}}},
      {"past every edge", 400, 300,
       {{{-50, -40}, {50, 40}}, {{100, 100}, {0, 0}}, {{-1000, -1000}, {240, 180}}, {{5, 3}, {235, 177}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    profile = MemoryProfileStore();
    CScopeView& v = OpenWithSnapshot(Noisy(c.width, c.height, 24));
    ShowSheet(v);
    CFilterSample* sample = Enhance().Sample();
    for (const Drag& d : c.drags) {
      const QPoint from(80, 60);
      QTest::mousePress(sample, Qt::LeftButton, {}, from);
      // No move event is sent in between: the release position alone has to complete the drag,
      // even when it lies outside the widget.
      QTest::mouseRelease(sample, Qt::LeftButton, {}, from + d.by);
      EXPECT_EQ(sample->Origin(), d.origin) << d.by.x() << "," << d.by.y();
    }
    const QPoint o = sample->Origin();
    const QSize size = sample->SampleSize();
    EXPECT_EQ(size, QSize(std::min(c.width, 160), std::min(c.height, 120)));
    EXPECT_EQ(fixtures::Pixels(sample->SampleCopy()),
              After(DibCopyRegion(v.Picture(), o.x(), o.y(), size.width(), size.height()),
                    [](Dib& d) { LowPass(d, 10); }));
    // The program's move cursor over the area.
    EXPECT_EQ(sample->cursor().shape(), Qt::BitmapCursor);
    // A cursor made from a bitmap reports the same shape whatever it shows, so the hot spot serves
    // to tell the move cursor from another one.
    EXPECT_EQ(sample->cursor().hotSpot(), MakeViewCursor(ViewCursor::kLineMove).hotSpot());
    // Shown again, the sample starts at the corner.
    sheet->Tabs()->setCurrentIndex(1);
    sheet->Tabs()->setCurrentIndex(0);
    EXPECT_EQ(sample->Origin(), QPoint(0, 0));
    sheet.reset();
  }
}

// Strength 50 becomes 10 on all three pages, which share the value, rank 150 becomes 100 and
// threshold 0 becomes 1. Window 200 is within range and stays.
TEST_F(FilterSheet, StoredValuesAreClampedWhenThePagesLoadThem) {
  Store(FilterValue::kStrength, 50);
  Store(FilterValue::kWindowSize, 200);
  Store(FilterValue::kMedianRank, 150);
  Store(FilterValue::kThreshold, 0);
  // Written past SaveFilterSetting as plain text, so that the entry exists but is not the integer
  // the page asks for.
  profile.WriteProfileString(ImageSettings::ToolSection("Share_Data"), "Passes", "3");
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowSheet(v);
  EXPECT_EQ(Enhance().Values().strength, 10);
  EXPECT_EQ(Edge().Values().strength, 10);
  EXPECT_EQ(Mor().Values().strength, 10);
  EXPECT_EQ(Enhance().Values().window, 200);
  EXPECT_EQ(Enhance().Values().rank, 100);
  EXPECT_EQ(Mor().Values().threshold, 1);
  EXPECT_EQ(Enhance().Values().passes, 1) << "a value of another kind counts as missing";
}

// A page that has been shown must not take part in Apply once another is active. All three are
// visited, and the result has to be a single Sobel step from the edge page, the last one shown.
TEST_F(FilterSheet, WithThreePagesShownOneApplyFiltersOnce) {
  // Built without a profile, so the pages have to live on their defaults with nothing to read or
  // write.
  ImageSettings closed;
  for (ImageSettings* with : {&settings, &closed}) {
    SCOPED_TRACE(with->IsOpen() ? "stored settings" : "no settings");
    CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
    const Dib original = v.Picture().clone();
    ShowSheet(v, 0, with);
    sheet->Tabs()->setCurrentIndex(2);
    sheet->Tabs()->setCurrentIndex(1);
    sheet->ApplyButton()->click();
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", xlate_string("ids_pdedge")}));
    EXPECT_EQ(fixtures::Pixels(v.Picture()), After(original, [](Dib& d) { DibEdgeSobel(d); }));
    sheet.reset();
  }
}

TEST_F(FilterSheet, AStartPageWithoutAPageOpensOnTheFirst) {
  CScopeView& v = Open(Noisy(40, 30, 8));
  for (const int stored : {7, -1}) {
    SCOPED_TRACE(stored);
    Store(FilterValue::kCurrentPage, stored);
    // Starts at -2 because -1 is one of the stored values tried, which keeps a handler that never
    // ran distinguishable.
    int shown = -2;
    WhenModalOpens([&](QDialog* d) {
      auto* s = qobject_cast<CFilterSheet*>(d);
      if (!s) return d->reject();
      shown = s->ActiveIndex();
      EXPECT_EQ(s->Tabs()->currentIndex(), 0);
      s->reject();
    });
    ASSERT_TRUE(RunImageCommand(v, CFilterSheet::kCommandId));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(Saved(FilterValue::kCurrentPage), 0) << "the page shown writes its index";
  }
}

// Undo drops as many steps as the sheet has counted. Had the failed push been counted, Undo would
// drop a step made before the sheet opened.
TEST_F(FilterSheet, AStepThatCouldNotBeRecordedIsNotCountedSoUndoKeepsEarlierSteps) {
  int drops = 0;
  ProcessingHooks hooks;
  hooks.pushUndoStep = [](void*, const std::string&, const Dib&) { return 0; };
  hooks.dropLastUndoStep = [&drops](void*) { ++drops; };
  // Replaces the hooks of the fixture. The \"Open\" snapshot is still taken, because
  // OpenWithSnapshot goes to the store directly.
  InstallProcessingHooks(std::move(hooks));
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowSheet(v);
  sheet->ApplyButton()->click();
  EXPECT_EQ(CFilterSheet::AppliedSteps(), 0);
  EXPECT_FALSE(sheet->UndoButton()->isEnabled());
  sheet->OnUndo();
  EXPECT_EQ(drops, 0);
}

TEST_F(FilterSheet, AnyPageCommandOffersApplyAgain) {
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowSheet(v);
  sheet->ApplyButton()->click();
  // Without a greyed button at this point the following checks would prove nothing, so the test
  // stops here if it is still enabled.
  ASSERT_FALSE(sheet->ApplyButton()->isEnabled());
  Click(Enhance().Filters(), 2);
  EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
  sheet->ApplyButton()->click();
  Enhance().Options()[1]->click();
  EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
}

// Passes accepts 1 to 10, so 11 is refused wherever the page would be left, by a tab change or by
// OK. The page's value stays at 1 meanwhile.
TEST_F(FilterSheet, AValueOutOfRangeWarnsKeepsTheFieldAndTheSheetOnThePage) {
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowSheet(v);
  Enhance().Passes().edit->setText("11");
  sheet->Tabs()->setCurrentIndex(1);
  EXPECT_EQ(messages.texts, QStringList{xlate_qformat("ids_intminmax", 1, 10)});
  EXPECT_EQ(messages.icons.back(), MessageIcon::Warning);
  // The tab bar and the sheet's own active page are checked separately, since the refused change
  // must leave both on page 0.
  EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
  EXPECT_EQ(sheet->ActiveIndex(), 0);
  EXPECT_EQ(Enhance().Values().passes, 1);
  // OK stays too; a good value lets it close.
  sheet->OkButton()->click();
  EXPECT_TRUE(sheet->isVisible());
  // The refused OK must not have filtered either: the history still holds just \"Open\".
  EXPECT_EQ(History().steps.size(), 1u);
  Enhance().Passes().edit->setText("2");
  sheet->OkButton()->click();
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(Saved(FilterValue::kPasses), 2);
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", Enhancement()}));
}

}  // namespace
}  // namespace kestrix
