// The stitching options wizard: the values it starts with, the wizard buttons of each
// page in both arrangements, Defaults, the image page's picking without a size rule,
// what is written to the profile when a page is left, and what the command's run
// answers.
#include "stitch_wizard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <vector>

#include "foundation/modal_helper.h"
#include "foundation/profile_store.h"
#include "foundation/test_message_sink.h"
#include "imaging/dib_fixtures.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using namespace fixtures;

using P1 = CStitchOption1Page;
using P2 = CStitchOption2Page;
// Listed in the same order as kPage1Keys, so a vector from ComboIndices and one from Stored can be
// compared with the same expected numbers, such as {0, 1, 2, 2, 0}.
constexpr int kCombos[] = {P1::kDirection, P1::kWraptype, P1::kSeamFinder, P1::kExposure,
                           P1::kBundleAdjust};
// Same order as kPage2Keys. Position, text and stored value of a slider share one place in the
// vectors compared below.
constexpr int kSliders[] = {P2::kMatchConf, P2::kConfThresh, P2::kMatchStrength,
                            P2::kBlendStrength};

// A button counts as true here when it is both visible and enabled, so a hidden button and a
// greyed one compare the same.
struct Buttons {
  bool back, next, finish;
  bool operator==(const Buttons&) const = default;
};

// GoogleTest prints a failed comparison through this operator; without it a mismatch would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Buttons& b) {
  return os << "back " << b.back << " next " << b.next << " finish " << b.finish;
}

// isVisible is false for children of a window that has not been shown, so a test must call show()
// on the sheet before asking for its buttons.
Buttons ButtonsOf(const QWizard& w) {
  const auto on = [&](QWizard::WizardButton b) {
    return w.button(b)->isVisible() && w.button(b)->isEnabled();
  };
  return {on(QWizard::BackButton), on(QWizard::NextButton), on(QWizard::FinishButton)};
}

// Reads the controls themselves and not the page's values array, so a page that loads a value
// without showing it fails the tests.
std::vector<int> ComboIndices(const CStitchPropertySheet& sheet) {
  std::vector<int> out;
  for (int id : kCombos) out.push_back(sheet.Option1Page()->Combo(id)->currentIndex());
  return out;
}

std::vector<int> SliderPositions(const CStitchPropertySheet& sheet) {
  std::vector<int> out;
  for (int id : kSliders) out.push_back(sheet.Option2Page()->Slider(id)->value());
  return out;
}

// The labels beside the sliders, read separately from the positions because the page has to keep
// the two in step.
std::vector<QString> SliderTexts(const CStitchPropertySheet& sheet) {
  std::vector<QString> out;
  for (int id : kSliders) out.push_back(sheet.Option2Page()->ValueText(id)->text());
  return out;
}

// The fallback -99 marks a key that was not written. It lies outside every range the pages accept,
// so it can't be mistaken for a value a page stored.
std::vector<int> Stored(const ProfileStore& profile, std::vector<const char*> keys) {
  std::vector<int> out;
  for (const char* key : keys) out.push_back(profile.GetProfileInt("Stitch", key, -99));
  return out;
}

const std::vector<const char*> kPage1Keys = {"Direction", "Wraptype", "SeamFinder",
                                             "ExposureCompensation", "BundleAdjust"};
const std::vector<const char*> kPage2Keys = {"matchconf", "confthresh", "matchstrength",
                                             "blendstrength"};

// Each row stores one value, opens the sheet and looks at one control. A stored 9 for Wraptype
// must show the last of seven entries, index 6, while 0 for matchconf must show 1 because that
// slider starts at 1. The match strength slider starts at 0, so its -1 becomes 0.
TEST(StitchWizard, StartsWithTheStoredValuesClampedToTheirRanges) {
  const struct {
    const char* what;
    const char* key;
    // Not used in the row whose key is null: there the profile stays empty and the control has to
    // show the built-in default.
    int stored;
    int control;
    int shown;             // combo index or slider position
    const char* text_key;  // the combo's text, or null for a slider
  } cases[] = {
      {"projection 9 is the last", "Wraptype", 9, P1::kWraptype, 6, "ids_stitchtransversemercator"},
      {"projection -1 is the first", "Wraptype", -1, P1::kWraptype, 0, "ids_stitchplane"},
      {"no projection stored", nullptr, 0, P1::kWraptype, 1, "ids_stitchcylindrical"},
      {"straighten 3", "Direction", 3, P1::kDirection, 2, "ids_none"},
      {"seam finder 7", "SeamFinder", 7, P1::kSeamFinder, 3,
       "ids_stitchseamfindergraphcutcolorgrad"},
      {"exposure -4", "ExposureCompensation", -4, P1::kExposure, 0, "ids_none"},
      {"bundle adjust -2", "BundleAdjust", -2, P1::kBundleAdjust, 0, "ids_stitchbaray"},
      {"bundle adjust 5", "BundleAdjust", 5, P1::kBundleAdjust, 1, "ids_stitchbareproj"},
      {"match confidence 0", "matchconf", 0, P2::kMatchConf, 1, nullptr},
      {"match confidence 150", "matchconf", 150, P2::kMatchConf, 100, nullptr},
      {"panorama confidence -3", "confthresh", -3, P2::kConfThresh, 1, nullptr},
      {"match strength -1", "matchstrength", -1, P2::kMatchStrength, 0, nullptr},
      {"blend strength 101", "blendstrength", 101, P2::kBlendStrength, 100, nullptr},
  };
  for (const auto& c : cases) {
    // A fresh store and sheet for each row, so a value written for one case can't reach the next.
    MemoryProfileStore profile;
    if (c.key) profile.WriteProfileInt("Stitch", c.key, c.stored);
    CStitchPropertySheet sheet(profile);
    sheet.show();
    if (c.text_key) {
      QComboBox* combo = sheet.Option1Page()->Combo(c.control);
      EXPECT_EQ(combo->currentIndex(), c.shown) << c.what;
      EXPECT_EQ(combo->currentText(), xlate_qstring(c.text_key)) << c.what;
      EXPECT_FALSE(combo->currentText().isEmpty()) << c.what << ": the language table has the text";
    } else {
      // The sliders are on the second option page. QWizard calls initializePage when next() enters
      // it, so the page is entered before its sliders are read.
      sheet.next();
      EXPECT_EQ(sheet.Option2Page()->Slider(c.control)->value(), c.shown) << c.what;
      EXPECT_EQ(sheet.Option2Page()->ValueText(c.control)->text(), QString::number(c.shown))
          << c.what;
    }
  }
}

// The profile keeps the combo index itself, so the order of the entries is part of the stored
// format. A stored Wraptype of 3 means fisheye; inserting an entry before it would change what
// existing profiles select.
TEST(StitchWizard, ComboBoxesListTheirTextsInValueOrder) {
  MemoryProfileStore profile;
  CStitchPropertySheet sheet(profile);
  sheet.show();
  const struct {
    int id;
    std::vector<const char*> keys;
  } cases[] = {
      {P1::kDirection, {"ids_horz", "ids_vert", "ids_none"}},
      {P1::kWraptype,
       {"ids_stitchplane", "ids_stitchcylindrical", "ids_stitchspherical", "ids_stitchfisheye",
        "ids_stitchstereographic", "ids_stitchmercator", "ids_stitchtransversemercator"}},
      {P1::kSeamFinder,
       {"ids_none", "ids_stitchseamfindervoronoi", "ids_stitchseamfindergraphcutcolor",
        "ids_stitchseamfindergraphcutcolorgrad"}},
      {P1::kExposure, {"ids_none", "ids_stitchecgain", "ids_stitchecbg"}},
      {P1::kBundleAdjust, {"ids_stitchbaray", "ids_stitchbareproj"}},
  };
  for (const auto& c : cases) {
    QComboBox* combo = sheet.Option1Page()->Combo(c.id);
    // Stops the test on a wrong count, since the loop below would then compare against missing
    // items or overlook extra ones.
    ASSERT_EQ(combo->count(), int(c.keys.size())) << c.id;
    for (size_t i = 0; i < c.keys.size(); ++i)
      EXPECT_EQ(combo->itemText(int(i)), xlate_qstring(c.keys[i])) << c.id;
  }
}

// The same first option page has no Back in the options-only sheet and has one behind the image
// page, so both arrangements are walked forwards and backwards. The numbers compared with
// currentId are the pages' kTemplate constants.
TEST(StitchWizard, EachArrangementWalksItsPagesWithTheirButtons) {
  const Dib a = Rgb24Filled(8, 6, 1, 2, 3), b = Rgb24Filled(10, 6, 4, 5, 6);
  MemoryProfileStore profile;
  {
    CStitchPropertySheet sheet(profile);
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), xlate_qstring("ids_stitch"));
    EXPECT_EQ(sheet.currentId(), 468);
    EXPECT_EQ(ButtonsOf(sheet), (Buttons{false, true, true})) << "the first page has no Back";
    sheet.next();
    EXPECT_EQ(sheet.currentId(), 467);
    EXPECT_EQ(ButtonsOf(sheet), (Buttons{true, false, true}));
    sheet.back();
    EXPECT_EQ(ButtonsOf(sheet), (Buttons{false, true, true})) << "coming back to the first page";
  }
  CStitchPropertySheet sheet(profile, {{0, "a.tif", &a, 0}, {0, "b.tif", &b, 0}});
  sheet.show();
  EXPECT_EQ(sheet.currentId(), 466);
  EXPECT_EQ(ButtonsOf(sheet), (Buttons{false, false, false})) << "nothing picked";
  // The image page's controls carry their ids as object names. 1441 is the list of offered images;
  // of the buttons, 1437 adds the selected ones, 1445 adds all and 1439 clears the picks.
  auto* available = sheet.ImagePage()->findChild<QListWidget*>("1441");
  ASSERT_NE(available, nullptr);
  available->item(0)->setSelected(true);
  sheet.ImagePage()->findChild<QPushButton*>("1437")->click();
  EXPECT_EQ(ButtonsOf(sheet), (Buttons{false, false, false})) << "one picked";
  // Calls next() directly, which a disabled button would not allow. The page itself has to refuse,
  // so the id must still be 466.
  sheet.next();
  EXPECT_EQ(sheet.currentId(), 466) << "the page is not left with one image";
  // a.tif is picked already and adding all does not repeat it, so the count goes from one to two,
  // the number at which Next becomes available.
  sheet.ImagePage()->findChild<QPushButton*>("1445")->click();
  EXPECT_EQ(ButtonsOf(sheet), (Buttons{false, true, false})) << "two picked";
  sheet.next();
  EXPECT_EQ(sheet.currentId(), 468);
  EXPECT_EQ(ButtonsOf(sheet), (Buttons{true, true, true}))
      << "after the image page Back is offered";
  sheet.next();
  EXPECT_EQ(sheet.currentId(), 467);
  EXPECT_EQ(ButtonsOf(sheet), (Buttons{true, false, true}));
  // Two steps, as the first option page lies between: 467 to 468, then 468 to 466. The two picks
  // must have survived the walk, so Next is offered at once.
  sheet.back();
  sheet.back();
  EXPECT_EQ(sheet.currentId(), 466);
  EXPECT_EQ(ButtonsOf(sheet), (Buttons{false, true, false}));
  sheet.ImagePage()->findChild<QPushButton*>("1439")->click();
  EXPECT_EQ(ButtonsOf(sheet), (Buttons{false, false, false})) << "cleared";
}

// Starts from stored values that all differ from the defaults and lie within their ranges, so
// neither clamping nor an unchanged control can pass for a working Defaults button.
TEST(StitchWizard, DefaultsRestoreTheShippedValuesOnBothPages) {
  MemoryProfileStore profile;
  const int page1[] = {2, 5, 0, 1, 1};
  const int page2[] = {10, 20, 90, 80};
  for (size_t i = 0; i < kPage1Keys.size(); ++i)
    profile.WriteProfileInt("Stitch", kPage1Keys[i], page1[i]);
  for (size_t i = 0; i < kPage2Keys.size(); ++i)
    profile.WriteProfileInt("Stitch", kPage2Keys[i], page2[i]);
  CStitchPropertySheet sheet(profile);
  sheet.show();
  EXPECT_EQ(ComboIndices(sheet), (std::vector<int>{2, 5, 0, 1, 1}));
  // Both option pages have a button named 1092, so the search starts at the page and not at the
  // sheet, where it could find the other one.
  sheet.Option1Page()->findChild<QPushButton*>("1092")->click();
  EXPECT_EQ(ComboIndices(sheet), (std::vector<int>{0, 1, 2, 2, 0}));
  sheet.next();
  // Still the stored values: Defaults on the first page must leave the second page alone.
  EXPECT_EQ(SliderPositions(sheet), (std::vector<int>{10, 20, 90, 80}));
  sheet.Option2Page()->findChild<QPushButton*>("1092")->click();
  EXPECT_EQ(SliderPositions(sheet), (std::vector<int>{65, 100, 25, 5}));
  EXPECT_EQ(SliderTexts(sheet), (std::vector<QString>{"65", "100", "25", "5"}));
  sheet.button(QWizard::FinishButton)->click();
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  // The first page was written on Next and the second on Finish; together they show that restored
  // defaults are stored like values the user set.
  EXPECT_EQ(Stored(profile, kPage1Keys), (std::vector<int>{0, 1, 2, 2, 0}));
  EXPECT_EQ(Stored(profile, kPage2Keys), (std::vector<int>{65, 100, 25, 5}));
  const StitchOptions o = sheet.Options();
  // The third number is feature, which no control shows and the profile does not hold, so the
  // options carry ten values while the two pages store nine.
  EXPECT_EQ((std::vector<int>{o.direction, o.warp_type, o.feature, o.seam_finder,
                              o.exposure_compensation, o.bundle_adjustment, o.match_confidence,
                              o.confidence_threshold, o.match_strength, o.blend_strength}),
            (std::vector<int>{0, 1, 0, 2, 2, 0, 65, 100, 25, 5}));
}

// 42 lies inside the range of all four sliders and equals none of their defaults, so a label that
// did not follow the movement would be noticed.
TEST(StitchWizard, ASliderShowsItsPositionAsItMoves) {
  MemoryProfileStore profile;
  CStitchPropertySheet sheet(profile);
  sheet.show();
  sheet.next();
  for (int id : kSliders) {
    sheet.Option2Page()->Slider(id)->setValue(42);
    EXPECT_EQ(sheet.Option2Page()->ValueText(id)->text(), "42") << id;
  }
}

// Follows one profile through two sheets. Next, Back and Finish each store the page being left;
// cancelling stores nothing for the current page and does not undo what earlier steps stored.
TEST(StitchWizard, LeavingAPageWritesItsValuesAndCancelKeepsThem) {
  MemoryProfileStore profile;
  {
    CStitchPropertySheet sheet(profile);
    sheet.show();
    sheet.Option1Page()->Combo(P1::kWraptype)->setCurrentIndex(4);
    sheet.Option1Page()->Combo(P1::kBundleAdjust)->setCurrentIndex(1);
    EXPECT_EQ(profile.GetProfileInt("Stitch", "Wraptype", -99), -99)
        << "nothing before the page is left";
    sheet.next();
    // The two combos changed above give 4 and 1; the other three are defaults, written as well,
    // because leaving a page stores all its values and not just the changed ones.
    EXPECT_EQ(Stored(profile, kPage1Keys), (std::vector<int>{0, 4, 2, 2, 1})) << "Next";
    sheet.Option2Page()->Slider(P2::kMatchStrength)->setValue(70);
    sheet.back();
    EXPECT_EQ(Stored(profile, kPage2Keys), (std::vector<int>{65, 100, 70, 5})) << "Back";
    sheet.Option1Page()->Combo(P1::kDirection)->setCurrentIndex(1);
    // Direction was set to 1 just before, but the store still holds the 0 that Next wrote. The
    // sheet's Cancelling() tells the pages to write nothing while QWizard unwinds them.
    sheet.reject();
    EXPECT_EQ(profile.GetProfileInt("Stitch", "Direction", -99), 0)
        << "a cancelled page writes nothing";
    EXPECT_EQ(profile.GetProfileInt("Stitch", "matchstrength", -99), 70)
        << "the pages left keep their values";
  }
  // The next sheet starts with them; Back from the first option page to the images
  // page writes that page too.
  const Dib a = Rgb24Filled(8, 6, 1, 2, 3), b = Rgb24Filled(8, 6, 4, 5, 6);
  CStitchPropertySheet sheet(profile, {{0, "a.tif", &a, 0}, {0, "b.tif", &b, 0}});
  sheet.show();
  // Picks every offered image; the image page can't be left with fewer than two.
  sheet.ImagePage()->Picker()->Add(true);
  sheet.next();
  EXPECT_EQ(ComboIndices(sheet), (std::vector<int>{0, 4, 2, 2, 1}));
  sheet.Option1Page()->Combo(P1::kSeamFinder)->setCurrentIndex(0);
  // Back reaches the page through cleanupPage and not validatePage, a separate path that must
  // store the values too.
  sheet.back();
  EXPECT_EQ(profile.GetProfileInt("Stitch", "SeamFinder", -99), 0);
  sheet.next();
  sheet.Option1Page()->Combo(P1::kExposure)->setCurrentIndex(1);
  // The second option page has not been entered in this sheet, so the 70 checked below has to come
  // from the profile, where the first sheet left it.
  sheet.button(QWizard::FinishButton)->click();
  EXPECT_EQ(sheet.result(), QDialog::Accepted) << "Finish from the first option page";
  EXPECT_EQ(Stored(profile, kPage1Keys), (std::vector<int>{0, 4, 0, 1, 1}));
  EXPECT_EQ(sheet.Options().match_strength, 70) << "the page not shown hands on its stored values";
}

// Five entries are given and three remain: one has an empty name and one has no picture. The two
// entries sharing the picture `wide` differ only in the name, which shows that the name decides
// there.
TEST(StitchWizard, TheImagePageKeepsOneEntryPerPictureAndMixesSizes) {
  const Dib a = Rgb24Filled(8, 6, 1, 2, 3), wide = Rgb24Filled(20, 6, 4, 5, 6),
            tall = Rgb24Filled(8, 30, 7, 8, 9);
  // Records message boxes, so the test can show that picking images of different sizes raises
  // none.
  RecordingMessageSink boxes;
  MemoryProfileStore profile;
  CStitchPropertySheet sheet(profile, {{0, "/data/a.tif", &a, 0},
                                       {0, "", &wide, 0},
                                       {0, "wide.tif", &wide, 0},
                                       {0, "none.tif", nullptr, 0},
                                       {0, "tall.tif", &tall, 0}});
  sheet.show();
  auto* available = sheet.ImagePage()->findChild<QListWidget*>("1441");
  auto* chosen = sheet.ImagePage()->findChild<QListWidget*>("1440");
  ASSERT_EQ(available->count(), 3) << "entries without a name or a picture are not offered";
  EXPECT_EQ(available->item(0)->text(), "a.tif") << "the file-name part of the title";
  available->item(0)->setSelected(true);
  sheet.ImagePage()->findChild<QPushButton*>("1437")->click();
  // The first image is still offered after being picked, so this tries to add the same entry a
  // second time.
  available->item(0)->setSelected(true);
  sheet.ImagePage()->findChild<QPushButton*>("1437")->click();
  EXPECT_EQ(chosen->count(), 1) << "the same image twice";
  sheet.ImagePage()->findChild<QPushButton*>("1445")->click();
  ASSERT_EQ(chosen->count(), 3) << "other sizes join";
  EXPECT_EQ(chosen->item(2)->text(), "tall.tif");
  EXPECT_TRUE(boxes.texts.empty()) << "no size message";
  // Removes the middle one of a, wide and tall, which shows that the rest close up in their order.
  chosen->item(1)->setSelected(true);
  sheet.ImagePage()->findChild<QPushButton*>("1438")->click();
  ASSERT_EQ(chosen->count(), 2);
  EXPECT_EQ(chosen->item(1)->text(), "tall.tif");
}

TEST(StitchWizard, TheCommandsRunAnswersThePickedOrderAndTheOptionsOnlyOnFinish) {
  const Dib a = Rgb24Filled(8, 6, 1, 2, 3), b = Rgb24Filled(12, 6, 4, 5, 6),
            c = Rgb24Filled(8, 6, 7, 8, 9);
  const std::vector<ImageListEntry> offered = {
      {0, "a.tif", &a, 0}, {0, "b.tif", &b, 0}, {0, "c.tif", &c, 0}};
  RecordingMessageSink boxes;
  MemoryProfileStore profile;
  profile.WriteProfileInt("Stitch", "blendstrength", 40);
  // Registered before the call because RunStitchSheet does not return until the sheet closes. The
  // cast relies on the stitching sheet being the dialog that opens.
  WhenModalOpens([](QDialog* d) {
    auto* sheet = static_cast<CStitchPropertySheet*>(d);
    auto* available = sheet->ImagePage()->findChild<QListWidget*>("1441");
    // The third image is picked before the second, so the expected order {2, 1} differs from list
    // order and shows that the indices follow the picking.
    available->item(2)->setSelected(true);
    sheet->ImagePage()->Picker()->Add(false);
    available->item(1)->setSelected(true);
    sheet->ImagePage()->Picker()->Add(false);
    sheet->next();
    sheet->Option1Page()->Combo(P1::kWraptype)->setCurrentIndex(3);
    sheet->next();
    sheet->Option2Page()->Slider(P2::kMatchConf)->setValue(30);
    sheet->button(QWizard::FinishButton)->click();
  });
  const std::optional<StitchChoice> choice = RunStitchSheet(nullptr, profile, offered);
  // An empty optional must end the test here, as the lines below dereference it.
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->order, (std::vector<size_t>{2, 1}));
  EXPECT_EQ(choice->options.warp_type, 3);
  EXPECT_EQ(choice->options.match_confidence, 30);
  // Not touched in the sheet: the 40 stored beforehand has to pass through the second page into
  // the answer.
  EXPECT_EQ(choice->options.blend_strength, 40);

  // Enough images are picked and the first option page is entered before the cancel, so the empty
  // answer comes from the cancel and not from too few picks.
  WhenModalOpens([](QDialog* d) {
    auto* sheet = static_cast<CStitchPropertySheet*>(d);
    sheet->ImagePage()->Picker()->Add(true);
    sheet->next();
    sheet->reject();
  });
  EXPECT_FALSE(RunStitchSheet(nullptr, profile, offered)) << "cancelled";
}

}  // namespace
}  // namespace kestrix
