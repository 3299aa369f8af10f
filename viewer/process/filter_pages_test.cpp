// The enhancement, edge and morphology pages: how their controls follow the chosen
// filter, what they store, and that each choice gives the picture of the toolkit
// call it names.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "enhance_edge_pages.h"
#include "filter_sample.h"
#include "filter_sheet_fixture.h"
#include "imaging/dib_equalize.h"
#include "imaging/dib_filters.h"
#include "imaging/dib_morphology.h"
#include "morphology_page.h"
#include "num_edit.h"
#include "num_spin_ctrl.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// The accessors cast without a check and rely on the page order enhancement, edge, morphology.
// They go through sheet, so a test has to call ShowSheet first.
class FilterPages : public FilterSheetTest {
 protected:
  CEnhancePage& Enhance() { return *static_cast<CEnhancePage*>(sheet->Page(0)); }
  CEdgePage& Edge() { return *static_cast<CEdgePage*>(sheet->Page(1)); }
  CMorPage& Mor() { return *static_cast<CMorPage*>(sheet->Page(2)); }
  // Reads the buttons afresh on each call, because a change of filter replaces them.
  QStringList OptionTexts() {
    QStringList texts;
    for (QAbstractButton* b : Enhance().Options()) texts << b->text();
    return texts;
  }
};

// ---- Enhancement page ----

TEST_F(FilterPages, HighGaussToLowPassKeepsTheSizeChoice) {
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowSheet(v);
  Click(Enhance().Filters(), 3);
  EXPECT_EQ(OptionTexts(), (QStringList{"5 x 5", "7 x 7", "9 x 9"}));
  // Choice 1 is 7 x 7 for High Gauss. After the change to Low Pass the same choice reads 5 x 5:
  // the position is kept, not the size in pixels.
  Enhance().Options()[1]->click();
  EXPECT_EQ(Saved(FilterValue::kEnhanceSize), 1);
  Click(Enhance().Filters(), 0);
  EXPECT_EQ(OptionTexts(), (QStringList{"3 x 3", "5 x 5", "7 x 7"}));
  EXPECT_TRUE(Enhance().Options()[1]->isChecked());
  EXPECT_EQ(Saved(FilterValue::kEnhanceFilter), 0);
  EXPECT_EQ(Saved(FilterValue::kEnhanceSize), 1);
  // The size buttons sit in the option box at a fifth of its width, as wide and high
  // as "Low Pass".
  const QRect g = Enhance().findChild<QWidget*>("1523")->geometry();
  const QRect l = Enhance().Filters()->button(0)->geometry();
  const QRect first = Enhance().Options()[0]->geometry();
  EXPECT_EQ(first, QRect(g.width() / 5, g.top() + (g.height() - 3 * l.height()) / 4, l.width(), l.height()));
}

// Walks through the filters that change the option area and checks which number rows each of them
// leaves on the page.
TEST_F(FilterPages, EqualizationShowsItsKindsAndTheLocalBoxDrivesTheWindow) {
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowSheet(v);
  Click(Enhance().Filters(), CEnhancePage::kEqualization);
  EXPECT_EQ(OptionTexts(), (QStringList{xlate_qstring("ids_linear"), xlate_qstring("ids_exp"), xlate_qstring("ids_log"),
                                         xlate_qstring("ids_pdbestfit"), xlate_qstring("ids_pdequalize")}));
  EXPECT_TRUE(Enhance().Options()[0]->isChecked());
  // The kinds in the column of "High Gauss", best fit beside them, the local box
  // below it.
  const QRect g = Enhance().findChild<QWidget*>("1523")->geometry();
  const QRect h = Enhance().Filters()->button(3)->geometry();
  const QRect median = Enhance().Filters()->button(7)->geometry();
  const int b = g.height() / 6;
  EXPECT_EQ(Enhance().Options()[0]->geometry(), QRect(h.left(), g.top() + b, h.width(), b));
  // The kinds are two button heights apart, so they start at b, 3 b and 5 b below the top of the
  // box.
  EXPECT_EQ(Enhance().Options()[2]->geometry(), QRect(h.left(), g.top() + 5 * b, h.width(), b));
  // The right edge lies 25 past the button's and the left edge 20 past it, so the width grows by
  // 5.
  EXPECT_EQ(Enhance().Options()[3]->geometry(), QRect(median.left() + 20, g.top() + b, median.width() + 5, b));
  EXPECT_EQ(Enhance().Options()[4]->geometry(),
            QRect(median.left() + 20, g.top() + 2 * b + g.height() / 3, g.left() + g.width() - 4 - (median.left() + 20), b));
  // isHidden() tells whether the row itself was hidden, whatever the state of the widgets around
  // it.
  EXPECT_TRUE(Enhance().Strength().edit->isHidden());
  EXPECT_TRUE(Enhance().Passes().edit->isHidden());
  EXPECT_TRUE(Enhance().Rank().edit->isHidden());
  EXPECT_FALSE(Enhance().Window().edit->isHidden());
  EXPECT_FALSE(Enhance().Window().edit->isEnabled()) << "the box starts cleared";
  EXPECT_FALSE(Enhance().Window().spin->isEnabled());
  // The window is still kept.
  Enhance().Window().edit->setText("77");
  // setText() does not emit editingFinished, so the end of the edit is signalled by hand. The
  // value is saved although the field is disabled.
  emit Enhance().Window().edit->editingFinished();
  EXPECT_EQ(Saved(FilterValue::kWindowSize), 77);
  Enhance().Options()[2]->click();
  EXPECT_EQ(Saved(FilterValue::kEqualizeKind), 2);
  // Option 4 is the local box. Its click enables the window row at once and stores the flag as 1.
  Enhance().Options()[4]->click();
  EXPECT_TRUE(Enhance().Window().edit->isEnabled());
  EXPECT_EQ(Saved(FilterValue::kEqualizeLocal), 1);
  // Median hides the strength, Rank shows its rank.
  Click(Enhance().Filters(), 7);
  EXPECT_TRUE(Enhance().Strength().edit->isHidden());
  EXPECT_TRUE(Enhance().Rank().edit->isHidden());
  EXPECT_TRUE(Enhance().Window().edit->isHidden());
  Click(Enhance().Filters(), 8);
  EXPECT_FALSE(Enhance().Rank().edit->isHidden());
  // Filter 5, Sharpness, has to bring back the strength row that Median and Rank hid, and to hide
  // the rank row again.
  Click(Enhance().Filters(), 5);
  EXPECT_FALSE(Enhance().Strength().edit->isHidden());
  EXPECT_TRUE(Enhance().Rank().edit->isHidden());
}

TEST_F(FilterPages, FlattenKeepsTheFilterSavedBefore) {
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowSheet(v);
  // Gauss is saved first, so there is a known earlier filter for the Flatten click to leave in
  // place.
  Click(Enhance().Filters(), 2);
  Click(Enhance().Filters(), CEnhancePage::kFlatten);
  EXPECT_EQ(Saved(FilterValue::kEnhanceFilter), 2);
  // A copy is needed because Apply changes the view's picture. The expected result is then
  // computed from the copy with size choice 0, one pass and strength 1, the defaults.
  const Dib original = v.Picture().clone();
  sheet->ApplyButton()->click();
  EXPECT_EQ(fixtures::Pixels(v.Picture()),
            After(original, [](Dib& d) { DibConvolve(d, *FindBuiltInKernel("gauss 3x3"), 1, 1); }));
}

// One stored choice of a page, and the toolkit call that must give the same picture.
struct Choice {
  std::string what;
  int page;
  // Written to the profile before the sheet is shown; settings not listed keep their defaults.
  std::vector<std::pair<FilterValue, int>> stored;
  std::function<int(Dib&)> call;  // null: nothing is applied
};

// Gives 43 choices: 15 enhancement kernels, 8 equalizations, 6 median and rank filters, Flatten,
// and 13 edge choices. The numbers stored differ from the defaults wherever the toolkit call uses
// them, so a setting that is ignored shows up as a different picture.
std::vector<Choice> EnhanceAndEdgeChoices() {
  std::vector<Choice> choices;
  // The returned function copies the name pointer and the two numbers, so it stays usable after
  // this function has ended. The pointer refers to a string literal, which lives as long as the
  // program.
  const auto convolve = [](const char* name, int passes, int strength) {
    return [=](Dib& d) { return DibConvolve(d, *FindBuiltInKernel(name), passes, strength); };
  };
  struct Kernels {
    int filter;
    std::array<const char*, 3> names;
  };
  // The index in names is the stored size choice. High Gauss begins at 5x5, so its choice 0 is the
  // size that is choice 1 elsewhere.
  const Kernels enhance[] = {{0, {"lopass 3x3", "lopass 5x5", "lopass 7x7"}},
                             {1, {"hipass 3x3", "hipass 5x5", "hipass 7x7"}},
                             {2, {"gauss 3x3", "gauss 5x5", "gauss 7x7"}},
                             {3, {"higauss 5x5", "higauss 7x7", "higauss 9x9"}},
                             {5, {"unsharp 3x3", "unsharp 5x5", "unsharp 7x7"}}};
  // Passes 2 and strength 7 differ from each other as well, so swapping the two arguments would be
  // noticed.
  for (const Kernels& k : enhance)
    for (int size = 0; size < 3; ++size)
      choices.push_back({k.names[size], 0,
                         {{FilterValue::kEnhanceFilter, k.filter}, {FilterValue::kEnhanceSize, size},
                          {FilterValue::kPasses, 2}, {FilterValue::kStrength, 7}},
                         convolve(k.names[size], 2, 7)});
  using Whole = int (*)(Dib&) noexcept;
  using Local = int (*)(Dib&, int) noexcept;
  // "ids_exp" is the logarithmic curve, "ids_log" the exponential one.
  const Whole whole[] = {DibEqualize, DibEqualizeLog, DibEqualizeExp, DibStretch};
  // Same order as the whole-picture functions, since one kind number indexes both arrays.
  const Local local[] = {DibEqualizeLocal, DibEqualizeLogLocal, DibEqualizeExpLocal, DibStretchLocal};
  for (int kind = 0; kind < 4; ++kind) {
    // The function pointer is copied into the lambda. Capturing the array by reference would leave
    // it dangling once the list is returned.
    choices.push_back({"equalization kind " + std::to_string(kind), 0,
                       {{FilterValue::kEnhanceFilter, 4}, {FilterValue::kEqualizeKind, kind}},
                       [f = whole[kind]](Dib& d) { return f(d); }});
    choices.push_back({"local equalization kind " + std::to_string(kind), 0,
                       {{FilterValue::kEnhanceFilter, 4}, {FilterValue::kEqualizeKind, kind},
                        {FilterValue::kEqualizeLocal, 1}, {FilterValue::kWindowSize, 9}},
                       [f = local[kind]](Dib& d) { return f(d, 9); }});
  }
  for (int size = 0; size < 3; ++size) {
    // The size choices 0, 1 and 2 stand for windows of 3, 5 and 7.
    const int window = 3 + 2 * size;
    // A rank of 20 is stored, yet the expected call uses 50: the median must not take over the
    // rank setting. The rank filter below stores the same 20 and does use it.
    choices.push_back({"median " + std::to_string(window), 0,
                       {{FilterValue::kEnhanceFilter, 7}, {FilterValue::kEnhanceSize, size},
                        {FilterValue::kMedianRank, 20}, {FilterValue::kPasses, 2}},
                       [=](Dib& d) { return DibRankFilter(d, window, 2, 50); }});
    choices.push_back({"rank " + std::to_string(window), 0,
                       {{FilterValue::kEnhanceFilter, 8}, {FilterValue::kEnhanceSize, size},
                        {FilterValue::kMedianRank, 20}, {FilterValue::kPasses, 2}},
                       [=](Dib& d) { return DibRankFilter(d, window, 2, 20); }});
  }
  choices.push_back({"flatten", 0, {{FilterValue::kEnhanceFilter, 6}}, nullptr});
  choices.push_back({"sobel", 1, {{FilterValue::kEdgeFilter, 0}}, [](Dib& d) { return DibEdgeSobel(d); }});
  choices.push_back({"roberts", 1, {{FilterValue::kEdgeFilter, 1}}, [](Dib& d) { return DibEdgeRoberts(d); }});
  // The space at the end of the kernel name is part of the name that is looked up, so it has to
  // stay.
  choices.push_back({"sculpt", 1, {{FilterValue::kEdgeFilter, 2}, {FilterValue::kPasses, 3}, {FilterValue::kStrength, 4}},
                     convolve("sculpt ", 3, 4)});
  const Kernels edge[] = {{3, {"laplace 3x3", "laplace 5x5", "laplace 7x7"}},
                          {5, {"horzedge 3x3", "horzedge 5x5", "horzedge 7x7"}},
                          {6, {"vertedge 3x3", "vertedge 5x5", "vertedge 7x7"}}};
  for (const Kernels& k : edge)
    for (int size = 0; size < 3; ++size)
      choices.push_back({k.names[size], 1,
                         {{FilterValue::kEdgeFilter, k.filter}, {FilterValue::kEdgeSize, size},
                          {FilterValue::kPasses, 2}, {FilterValue::kStrength, 6}},
                         convolve(k.names[size], 2, 6)});
  // A size is stored, but no toolkit call is expected: Variance, like Flatten, leaves the picture
  // and the history alone.
  choices.push_back({"variance", 1, {{FilterValue::kEdgeFilter, 4}, {FilterValue::kEdgeSize, 1}}, nullptr});
  return choices;
}

// Runs every choice on an 8 bit and a 24 bit picture and compares the result of Apply with the
// direct toolkit call on a copy.
TEST_F(FilterPages, EveryEnhancementAndEdgeChoiceAppliesItsToolkitCall) {
  for (const int bits : {8, 24}) {
    for (const Choice& c : EnhanceAndEdgeChoices()) {
      SCOPED_TRACE(c.what + " on " + std::to_string(bits) + " bits");
      // Starts each round with an empty profile. Otherwise a setting from an earlier choice, such
      // as the local flag, would carry over into the next.
      profile = MemoryProfileStore();
      for (const auto& [value, number] : c.stored) Store(value, number);
      CScopeView& v = OpenWithSnapshot(Noisy(36, 28, bits, 11));
      const Dib original = v.Picture().clone();
      ShowSheet(v, c.page);
      sheet->ApplyButton()->click();
      if (!c.call) {
        EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(original));
        // The single step is the opening of the picture.
        EXPECT_EQ(History().steps.size(), 1u) << "nothing recorded";
      } else {
        EXPECT_EQ(fixtures::Pixels(v.Picture()), After(original, c.call));
        // The name of the last step tells which page did the work, so a choice applied by the
        // wrong page fails here.
        EXPECT_EQ(StepNames().back(), xlate_string(c.page == 0 ? "ids_pdenhancement" : "ids_pdedge"));
      }
      // Removes the sheet before the next round replaces the profile and opens another picture.
      sheet.reset();
    }
  }
}

// ---- Edge page ----

TEST_F(FilterPages, TheEdgePageShowsItsControlsByFilterAndReopensWithTheSavedSize) {
  // One flag covers passes and strength, which appear together. For the sizes, button 0 stands for
  // all three.
  struct Shows {
    bool sizes, passes;
  };
  // The expected table is written out again here, so a change to the page's own table fails until
  // both are changed.
  const Shows shows[] = {{false, false}, {false, false}, {false, true}, {true, true},
                         {true, false},  {true, true},   {true, true}};
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowSheet(v, 1);
  for (int filter = 0; filter < 7; ++filter) {
    SCOPED_TRACE(filter);
    Click(Edge().Filters(), filter);
    EXPECT_EQ(!Edge().Sizes()->button(0)->isHidden(), shows[filter].sizes);
    EXPECT_EQ(!Edge().Passes().edit->isHidden(), shows[filter].passes);
    EXPECT_EQ(!Edge().Strength().edit->isHidden(), shows[filter].passes);
  }
  // The loop ended on filter 6, which shows the sizes, so the size can be clicked. The reopened
  // page must therefore come back with filter 6 and size 1.
  Click(Edge().Sizes(), 1);
  sheet.reset();
  ShowSheet(v, 1);
  EXPECT_EQ(Edge().Sizes()->checkedId(), 1);
  EXPECT_EQ(Edge().Filters()->checkedId(), 6);
}

// ---- Morphology page ----

TEST_F(FilterPages, OnAColourPictureTheGreyOnlyFiltersAreOffAndSavedThinningShowsAsErode) {
  // Position 8 is one of the filters meant for grey pictures only. On the 24 bit picture the page
  // has to show position 0 instead.
  Store(FilterValue::kMorFilter, 8);
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 24));
  ShowSheet(v, 2);
  for (int filter = 0; filter < 10; ++filter)
    EXPECT_EQ(Mor().Filters()->button(filter)->isEnabled(), filter < CMorPage::kFirstGreyOnly) << filter;
  EXPECT_EQ(Mor().Filters()->checkedId(), 0);
  sheet.reset();
  CScopeView& grey = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowSheet(grey, 2);
  for (int filter = 0; filter < 10; ++filter) EXPECT_TRUE(Mor().Filters()->button(filter)->isEnabled()) << filter;
  // The profile was not changed in between, so 8 appearing here shows that the fallback on the
  // colour picture was display only and did not overwrite the saved filter.
  EXPECT_EQ(Mor().Filters()->checkedId(), 8);
}

// Unlike Flatten and Variance, which record nothing, this filter adds a history step although the
// pixels stay equal.
TEST_F(FilterPages, WatershedChangesNothingYetRecordsAStep) {
  Store(FilterValue::kMorFilter, 9);
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  const Dib original = v.Picture().clone();
  ShowSheet(v, 2);
  sheet->ApplyButton()->click();
  EXPECT_EQ(fixtures::Pixels(v.Picture()), fixtures::Pixels(original));
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", xlate_string("ids_pdmorphologic")}));
}

TEST_F(FilterPages, TheMorphologyChoicesApplyTheirToolkitCalls) {
  const FilterKernel& circle = *FindBuiltInKernel("Circle 11x11");
  // Fixes the number of points, 97 of the 121 cells of an 11 x 11 square, before the kernel serves
  // as reference. A changed kernel table is then reported here and not as a puzzling pixel
  // difference.
  ASSERT_EQ(circle.count, 97);
  const FilterKernel& cross = *FindBuiltInKernel("Cross 3x3");
  struct Case {
    const char* what;
    int bits;
    std::vector<std::pair<FilterValue, int>> stored;
    std::function<int(Dib&)> call;
  };
  // The stored numbers are positions: element 6 is the circle, element 3 the cross, and size 1 is
  // 5x5. Rows without a passes setting expect one pass. The lambdas refer to circle and cross,
  // which live until the test ends.
  const Case cases[] = {
      {"erode with the 11 x 11 circle", 8,
       {{FilterValue::kMorFilter, 0}, {FilterValue::kMorElement, 6}, {FilterValue::kPasses, 2}},
       [&](Dib& d) { return DibErodeGrey(d, circle.points, circle.count, 2); }},
      {"colour dilation with the cross", 24, {{FilterValue::kMorFilter, 1}, {FilterValue::kMorElement, 3}},
       [&](Dib& d) { return DibDilateColor(d, cross.points, cross.count, 1); }},
      {"well 5x5", 24,
       {{FilterValue::kMorFilter, 5}, {FilterValue::kMorSize, 1}, {FilterValue::kStrength, 6}},
       [](Dib& d) { return DibConvolve(d, *FindBuiltInKernel("well 5x5"), 1, 6); }},
      {"distance at 40 %", 8, {{FilterValue::kMorFilter, 7}, {FilterValue::kThreshold, 40}},
       [](Dib& d) { return DibDistance(d, 40); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    profile = MemoryProfileStore();
    for (const auto& [value, number] : c.stored) Store(value, number);
    CScopeView& v = OpenWithSnapshot(Noisy(36, 28, c.bits, 5));
    const Dib original = v.Picture().clone();
    ShowSheet(v, 2);
    sheet->ApplyButton()->click();
    EXPECT_EQ(fixtures::Pixels(v.Picture()), After(original, c.call));
    // Makes sure the filter did something. Without this check, a call that changes nothing would
    // match a page that applies nothing.
    EXPECT_NE(fixtures::Pixels(v.Picture()), fixtures::Pixels(original));
    sheet.reset();
  }
}

// The ten filters fall into three groups: 0 to 3 use an element, 4 to 6 a size, and 7 to 9 a
// threshold, so exactly one of these controls is shown at a time. Passes go with the first two
// groups, strength with 4 and 5 only.
TEST_F(FilterPages, TheMorphologyControlsFollowTheFilter) {
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  ShowSheet(v, 2);
  for (int filter = 0; filter < 10; ++filter) {
    SCOPED_TRACE(filter);
    Click(Mor().Filters(), filter);
    EXPECT_EQ(!Mor().Threshold().edit->isHidden(), filter >= 7);
    EXPECT_EQ(!Mor().Elements()->button(0)->isHidden(), filter <= 3);
    EXPECT_EQ(!Mor().Sizes()->button(0)->isHidden(), filter >= 4 && filter <= 6);
    EXPECT_EQ(!Mor().Passes().edit->isHidden(), filter <= 6);
    EXPECT_EQ(!Mor().Strength().edit->isHidden(), filter == 4 || filter == 5);
    EXPECT_EQ(Saved(FilterValue::kMorFilter), filter);
  }
}

TEST_F(FilterPages, EnterInsideTheMorphologyPageDoesNothing) {
  CScopeView& v = OpenWithSnapshot(Noisy(40, 30, 8));
  // Page 2 comes first because Enter changes nothing there. On page 0 it applies the filter and
  // closes the sheet, which would spoil the step count for a later round on the same picture.
  for (const int page : {2, 0}) {
    SCOPED_TRACE(page);
    ShowSheet(v, page);
    // Keyboard focus belongs to the active window, so the sheet is activated before the field asks
    // for it.
    sheet->activateWindow();
    QWidget* focus = page == 2 ? static_cast<QWidget*>(Mor().Threshold().edit) : Enhance().Passes().edit;
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Return);
    // Elsewhere Enter is the sheet's OK, which applies.
    EXPECT_EQ(sheet->isVisible(), page == 2);
    // One step is the opening alone; two are the opening and the filter applied by OK.
    EXPECT_EQ(History().steps.size(), page == 2 ? 1u : 2u);
    sheet.reset();
  }
}

}  // namespace
}  // namespace kestrix
