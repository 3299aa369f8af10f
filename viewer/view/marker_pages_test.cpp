// The overlay pages over the capture engine's marker records: each marker type's
// layout, what Apply writes through the engine and whom it tells, the text page's
// date list and editions, and the sheet holding both (offscreen).
#include "view/marker_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "color_button.h"
#include "color_popup_menu_ex.h"
#include "vgrab/vgrab.h"
#include "win/virtual_clock.h"

namespace kestrix {
namespace {

// The four values differ from one another, so a value read from or written to the wrong field
// shows up. Rotation 30000 is 30 in the page's box.
VgrabMarkerGeo StoredGeo() {
  return {.type = 1, .colour = 0x00FF00, .flags = 0, .value1 = 11, .value2 = 12, .value3 = 13, .value4 = 14,
          .x = -5, .y = 7, .rotation = 30000};
}

// Date type 1 is chosen where type and list index differ: it sits at index 3. The scale is on, so
// the astronomy test can see it being switched off.
VgrabMarkerTxt StoredTxt() {
  return {.position = 3, .font_size = 4, .font_weight = 1, .background = 2, .scale_size = 5, .show_scale = 1,
          .show_magnification = 1, .scale_colour = 0x123456, .date_type = 1, .date_colour = 0x00AA00,
          .show_clarity = 0, .clarity_colour = 0xFF0000};
}

// The engine's records outlive a single test, so SetUp writes both afresh and no test depends on
// what an earlier one applied. GoogleTest builds a new fixture per test, which also starts `told`
// empty.
class MarkerPages : public ::testing::Test {
 protected:
  void SetUp() override {
    const VgrabMarkerGeo geo = StoredGeo();
    const VgrabMarkerTxt txt = StoredTxt();
    marker_set_geo(&geo);
    marker_set_txt(&txt);
  }
  // Reads back through the engine, so a check covers what was really written and not just what the
  // page holds.
  VgrabMarkerGeo EngineGeo() {
    VgrabMarkerGeo r;
    marker_get_geo(&r);
    return r;
  }
  VgrabMarkerTxt EngineTxt() {
    VgrabMarkerTxt r;
    marker_get_txt(&r);
    return r;
  }
  // The notice captures the fixture by pointer; the pages are locals of the test body and are gone
  // before the fixture is.
  MarkerChangedNotice Recorder() {
    return [this](int what) { told.push_back(what); };
  }
  std::vector<int> told;
};

TEST_F(MarkerPages, EachTypeShowsItsOwnValuesOffsetsAndRotation) {
  struct Case {
    int type;
    std::vector<QString> labels;  // of the shown values, in order
    bool offsets;
    bool rotation;
    int icon;
  };
  const QString cw = QStringLiteral("Cross width:"), ch = QStringLiteral("Cross height:");
  const QString rw = QStringLiteral("Rectangle width:"), rh = QStringLiteral("Rectangle height:");
  const QString radius = QStringLiteral("Radius:");
  const Case cases[] = {
      {0, {}, false, false, 0},
      {1, {cw, ch}, true, true, 226},
      {2, {rw, rh}, true, true, 229},
      {3, {radius}, true, false, 225},
      {4, {cw, ch, rw, rh}, true, true, 228},
      {5, {cw, ch, radius}, true, true, 227},
  };
  CMarkerGeoPage page(Recorder());
  // isVisible is false for the children of a window that has not been shown, so the visibility
  // checks below need this call.
  page.show();
  int modified = 0;
  QObject::connect(&page, &CMarkerGeoPage::Modified, [&modified] { ++modified; });
  // The page opens on type 1 and the cases begin with type 0, so each of the six steps is a real
  // index change. The value boxes are refilled with the numbers they already hold, which emits no
  // further signal, hence exactly six Modified.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    page.Type()->setCurrentIndex(c.type);
    std::vector<QString> shown;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(page.Value(i)->isVisible(), page.ValueLabel(i)->isVisible());
      if (page.Value(i)->isVisible()) {
        shown.push_back(page.ValueLabel(i)->text());
      } else {
        EXPECT_TRUE(page.Value(i)->text().isEmpty()) << "an unused value's edit is emptied";
      }
    }
    EXPECT_EQ(shown, c.labels);
    for (QWidget* w : std::initializer_list<QWidget*>{page.OffsetX(), page.OffsetY(), page.Colour()})
      EXPECT_EQ(w->isEnabled(), c.offsets);
    EXPECT_EQ(page.Rotation()->isVisible(), c.rotation);
    EXPECT_EQ(page.Icon()->property("resource").toInt(), c.icon);
  }
  EXPECT_EQ(modified, 6) << "every type change marks the page modified";
  // The shown values are the record's.
  page.Type()->setCurrentIndex(4);
  EXPECT_EQ(page.Value(0)->value(), 11);
  EXPECT_EQ(page.Value(3)->value(), 14);
}

TEST_F(MarkerPages, ApplyWritesTheTypesValuesThroughTheEngineAndTellsTheFrame) {
  CMarkerGeoPage page(Recorder());
  EXPECT_EQ(page.Type()->currentIndex(), 1) << "read from the engine";
  EXPECT_EQ(page.Rotation()->value(), 30);
  EXPECT_EQ(page.Colour()->GetColor(), 0x00FF00u);
  // A circle uses value 1 only: the other values keep the record's.
  page.Type()->setCurrentIndex(3);
  page.Value(0)->setValue(25);
  page.OffsetX()->setValue(-50);
  page.OffsetY()->setValue(50);
  // Rotation is hidden for a circle, yet the box is still read: 45 arrives in the engine as 45000.
  page.Rotation()->setValue(45);
  page.Scale()->setChecked(true);
  page.OnApply();
  const VgrabMarkerGeo r = EngineGeo();
  EXPECT_EQ(r.type, 3);
  EXPECT_EQ(r.value1, 25);
  EXPECT_EQ(r.value2, 12);
  EXPECT_EQ(r.value3, 13);
  EXPECT_EQ(r.value4, 14);
  EXPECT_EQ(r.x, -50);
  EXPECT_EQ(r.y, 50);
  EXPECT_EQ(r.rotation, 45000);
  EXPECT_EQ(r.flags & 1, 1);
  EXPECT_EQ(r.colour, 0x00FF00u);
  EXPECT_EQ(told, (std::vector<int>{kMarkerGeometryChanged}));

  // No marker: the offsets are not read, every other value stays.
  page.Type()->setCurrentIndex(0);
  // A disabled box still accepts a value from code. The expected x is -50, from the first apply,
  // because the page took that record as its new base and type 0 leaves the offsets unread.
  page.OffsetX()->setValue(3);
  page.Scale()->setChecked(false);
  page.OnApply();
  const VgrabMarkerGeo none = EngineGeo();
  EXPECT_EQ(none.type, 0);
  EXPECT_EQ(none.x, -50);
  EXPECT_EQ(none.value1, 25);
  EXPECT_EQ(none.flags & 1, 0);
}

// Keys that would push the number past a limit are refused one by one: "999" stops at 99, "-99" at
// -9 and "400" at 40. "0" can be typed as a possible start of a number but is below the minimum of
// 1, so the box returns to its previous 11.
TEST_F(MarkerPages, NumbersOutsideTheirRangesCannotBeTyped) {
  CMarkerGeoPage page(Recorder());
  page.show();
  struct Case {
    QSpinBox* box;
    const char* typed;
    int value;  // what the box holds afterwards
  } cases[] = {{page.Value(0), "999", 99}, {page.Value(0), "0", 11}, {page.OffsetX(), "-99", -9},
               {page.Rotation(), "400", 40}, {page.Rotation(), "45", 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A known start value inside the range: 0 is not allowed in the value box, so that one starts
    // at 11.
    c.box->setValue(c.box == page.Value(0) ? 11 : 0);
    c.box->selectAll();
    QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
    // Makes the box evaluate its text now, as it would on losing focus; this is the step that
    // turns the typed "0" back into 11.
    c.box->interpretText();
    EXPECT_EQ(c.box->value(), c.value);
  }
}

TEST_F(MarkerPages, TheDateListKeepsTheStoredTypeAndTheTextPageWritesItsRecord) {
  CMarkerTxtPage page(Edition::kStandard, Recorder());
  page.show();
  EXPECT_EQ(page.DateType()->currentData().toInt(), 1) << "stored type 1 is the fourth item";
  EXPECT_EQ(page.DateType()->currentIndex(), 3);
  for (int i = 0; i < page.DateType()->count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(page.DateType()->itemData(i).toInt(), kMarkerDateOrder[size_t(i)]);
    // The first item means no date and carries no sample.
    if (i > 0) {
      EXPECT_TRUE(page.DateType()->itemText(i).contains(QStringLiteral("(Sample: ")));
    }
    EXPECT_LE(page.DateType()->itemText(i).size(), 255);
  }
  EXPECT_EQ(page.Position()->currentIndex(), 2);
  EXPECT_EQ(page.FontSize()->currentIndex(), 4);

  // The scale's controls follow its check box, the date colour the date type, the
  // clarity colour its check box.
  EXPECT_TRUE(page.ScaleSize()->isEnabled());
  // Unchecking the scale must also disable magnification, which belongs to the scale group in this
  // edition.
  page.ShowScale()->setChecked(false);
  EXPECT_FALSE(page.ScaleSize()->isEnabled());
  EXPECT_FALSE(page.ScaleColour()->isEnabled());
  EXPECT_FALSE(page.ShowMagnification()->isEnabled());
  EXPECT_FALSE(page.ClarityColour()->isEnabled());
  page.ShowClarity()->setChecked(true);
  EXPECT_TRUE(page.ClarityColour()->isEnabled());
  page.DateType()->setCurrentIndex(0);
  EXPECT_FALSE(page.DateColour()->isEnabled());
  // Index 5 carries type 3, so the check on date_type below fails if the index is stored in place
  // of the item's data.
  page.DateType()->setCurrentIndex(5);  // ISO date and time

  page.OnApply();
  const VgrabMarkerTxt r = EngineTxt();
  EXPECT_EQ(r.date_type, 3);
  EXPECT_EQ(r.position, 3);
  EXPECT_EQ(r.show_scale, 0);
  EXPECT_EQ(r.show_clarity, 1);
  // Size and colour were disabled when the record was read, and still come through with their
  // stored values.
  EXPECT_EQ(r.scale_size, 5);
  EXPECT_EQ(r.scale_colour, 0x123456u);
  EXPECT_EQ(told, (std::vector<int>{kMarkerTextChanged}));
}

// A page opened on a short-named day (Sunday in May) is as wide as one opened on a
// long-named one (Wednesday in September): the sheet's size does not change by date.
TEST_F(MarkerPages, TheTextPageKeepsItsWidthFromDayToDay) {
  const auto clock = win::VirtualClock::Create();
  // The page asks the system clock for its sample date while it is built, so the virtual clock has
  // to be in force before pageOn runs.
  const win::ClockScope scope(*clock);
  const auto pageOn = [&](int dayOf2024, const char* iso) {
    // Days and the half day are turned into seconds and then into ticks of 100 ns. Counting from 1
    // January as 0, day 125 is 5 May 2024 (121 days up to the end of April, plus 4) and day 268 is
    // 25 September.
    clock->SetSystemTicks(win::VirtualClock::Options{}.start_system_ticks +
                          (int64_t(dayOf2024) * 86400 + 12 * 3600) * 10000000);
    auto page = std::make_unique<CMarkerTxtPage>(Edition::kStandard, Recorder());
    // Item 5 holds the ISO date, which confirms that the clock setting reached the page before the
    // widths are compared.
    EXPECT_TRUE(page->DateType()->itemText(5).contains(QLatin1String(iso))) << page->DateType()->itemText(5).toStdString();
    return page;
  };
  const auto may = pageOn(125, "2024-05-05");
  const auto september = pageOn(268, "2024-09-25");
  EXPECT_EQ(may->sizeHint().width(), september->sizeHint().width());
}

TEST_F(MarkerPages, TheAstronomyTextPageHasNoScaleAndWritesItOff) {
  CMarkerTxtPage page(Edition::kAstronomy, Recorder());
  EXPECT_EQ(page.windowTitle(), QStringLiteral("Video"));
  EXPECT_EQ(page.ShowScale(), nullptr);
  // The object names are the control ids, so this shows that the size box and colour button were
  // never created, not merely hidden.
  EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("1690")), nullptr);
  EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("1297")), nullptr);
  // Guards the test's own premise: the 0 expected below proves something only if the stored record
  // had the scale on.
  ASSERT_EQ(StoredTxt().show_scale, 1);
  page.OnApply();
  const VgrabMarkerTxt r = EngineTxt();
  EXPECT_EQ(r.show_scale, 0);
  EXPECT_EQ(r.scale_size, StoredTxt().scale_size) << "the scale's other fields stay";
  // Magnification has its box in this edition too, in the date group, and is not tied to the scale
  // being on.
  EXPECT_EQ(r.show_magnification, 1);
}

// The cases cover a caption below the minimum, one between the limits, one above the maximum, and
// one at 192 DPI, where 100 falls below the doubled minimum of 128 and the margin doubles to 16.
TEST(OverlayNavigation, TheWiderCaptionWithinItsLimitsPlusTheMargins) {
  struct Case {
    int caption, dpi, width;
  } cases[] = {{10, 96, 64 + 8 + 20}, {100, 96, 100 + 8 + 20}, {300, 96, 256 + 8 + 20}, {100, 192, 128 + 16 + 20}};
  for (const Case& c : cases) EXPECT_EQ(OverlayNavigationWidth(c.caption, c.dpi), c.width) << c.caption;
}

TEST_F(MarkerPages, TheSheetListsTheTextPageFirstAndOkAppliesBoth) {
  CVideoOverlaySheet sheet(Edition::kStandard, Recorder());
  EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Video Overlay"));
  ASSERT_EQ(sheet.Navigation()->count(), 2);
  EXPECT_EQ(sheet.Navigation()->item(0)->text(), QStringLiteral("Text Overlay"));
  EXPECT_EQ(sheet.Navigation()->item(1)->text(), QStringLiteral("Marker"));
  EXPECT_EQ(sheet.Pages()->currentWidget(), sheet.TextPage());
  // Only the list row is changed; the stack has to follow through the signal.
  sheet.Navigation()->setCurrentRow(1);
  EXPECT_EQ(sheet.Pages()->currentWidget(), sheet.MarkerPage());
  sheet.MarkerPage()->Type()->setCurrentIndex(4);
  sheet.TextPage()->Position()->setCurrentIndex(1);
  // Called directly, without a click on OK, so this covers the override that applies both pages
  // and then closes.
  sheet.accept();
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_EQ(EngineGeo().type, 4);
  EXPECT_EQ(EngineTxt().position, 2);
  // One notice per page, text before marker, even though both pages were edited in the opposite
  // order.
  EXPECT_EQ(told, (std::vector<int>{kMarkerTextChanged, kMarkerGeometryChanged}));
}

}  // namespace
}  // namespace kestrix
