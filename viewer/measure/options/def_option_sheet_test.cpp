/*
 * Tests the options sheet both as a plain object and through its modal run. For the modal run an
 * action is queued first and then executes inside the sheet's own event loop, where it must close
 * the sheet. The fixture records pane calls, change events and messages, so a test can tell an
 * applied page from one that was skipped or that refused.
 */
#include "def_option_sheet.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "color_popup_menu_ex.h"
#include "general_page.h"
#include "object_page.h"
#include "options_test_support.h"
#include "test_message_sink.h"
#include "testing/measure_fixture.h"
#include "unit_pages.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using options_test::RecordingPanes;

class OptionSheetTest : public ::testing::Test {
 protected:
  OptionSheetTest() {
    m_.state.containers = &m_.services;
    options_test::RecordInto(m_.state, panes_, events_);
  }
  // Runs `act` on the modal sheet once it is up.
  static void WhenModal(std::function<void(CDefOptionSheet&)> act) {
    // Must be queued before the sheet is run, because exec() blocks the caller. The action is
    // captured by value since this function has returned by the time the timer fires.
    QTimer::singleShot(0, [act] {
      auto* sheet = qobject_cast<CDefOptionSheet*>(QApplication::activeModalWidget());
      ASSERT_TRUE(sheet);
      act(*sheet);
    });
  }

  RecordingPanes panes_;
  std::vector<int> events_;
  RecordingMessageSink sink_;
  measure_test::MeasureFixture m_;
};

TEST(OptionNavigation, TheWidestCaptionIsHeldWithinItsLimitsBeforeTheMargins) {
  for (const auto& [caption, width] : std::vector<std::pair<int, int>>{{0, 92}, {64, 92}, {65, 93}, {256, 284}, {900, 284}})
    EXPECT_EQ(OptionNavigationWidth(caption), width) << caption;
}

TEST_F(OptionSheetTest, TheSheetOpensOnTheAskedPageWithEveryCaption) {
  for (int page = 0; page < 5; ++page) {
    // Proves that the queued action ran; without it the expectations inside could be skipped
    // unnoticed.
    bool seen = false;
    WhenModal([&](CDefOptionSheet& sheet) {
      EXPECT_EQ(sheet.ActivePage(), page);
      EXPECT_EQ(sheet.Navigation()->currentRow(), page);
      seen = true;
      sheet.reject();
    });
    ShowMeasurementOptions(m_.state, page, nullptr);
    EXPECT_TRUE(seen) << page;
  }
  CDefOptionSheet sheet(m_.state, 0);
  EXPECT_EQ(sheet.PageCaption(0), xlate_qstring("ids_general"));
  EXPECT_EQ(sheet.PageCaption(1), xlate_qstring("ids_lengthunit"));
  EXPECT_EQ(sheet.PageCaption(2), xlate_qstring("ids_angleunit"));
  EXPECT_EQ(sheet.PageCaption(3), xlate_qstring("ids_measurelist"));
  EXPECT_EQ(sheet.PageCaption(4), ObjectPageCaption());
  const int width = sheet.Navigation()->width();
  // The limits are 64 + 28 and 256 + 28, so the check holds for captions of any font or language.
  EXPECT_GE(width, 92);
  EXPECT_LE(width, 284);
}

TEST_F(OptionSheetTest, OnlyPagesThatWereShownAreApplied) {
  CDefOptionSheet sheet(m_.state, kLengthUnitOptions);
  // Changes the general page while the length unit page is the one shown. Its Modified signal
  // still enables Apply, but ApplyAll passes it over and the default stays at 2.
  sheet.General()->Decimals()->setCurrentIndex(5);
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
  ASSERT_TRUE(sheet.ApplyAll());
  EXPECT_EQ(m_.state.defaults.Decimal, 2u);
  // Showing the page is enough to include it: the pending choice of 5 is now applied, with exactly
  // one change event.
  sheet.SetActivePage(kGeneralOptions);
  ASSERT_TRUE(sheet.ApplyAll());
  EXPECT_EQ(m_.state.defaults.Decimal, 5u);
  EXPECT_EQ(events_, std::vector<int>{kDecimalsChangedEvent});
}

TEST_F(OptionSheetTest, ARefusingPageKeepsTheSheetOpenOnIt) {
  CDefOptionSheet sheet(m_.state, kGeneralOptions);
  sheet.show();
  QSpinBox* font = sheet.General()->FontSize();
  font->selectAll();
  // The value is typed because setValue would force it into the range of the box, and the page
  // would have nothing to refuse.
  QTest::keyClick(font, Qt::Key_Delete);
  QTest::keyClicks(font, QStringLiteral("2"));
  // Leaves the general page, so that being back on it afterwards can only come from the refusal.
  sheet.SetActivePage(kAngleUnitOptions);
  sheet.accept();
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(sheet.ActivePage(), kGeneralOptions);
  EXPECT_EQ(sink_.texts.size(), 1);
}

TEST_F(OptionSheetTest, OkWithoutChangesStillRedrawsEveryMeasurement) {
  ASSERT_FALSE(m_.container->modified);
  WhenModal([](CDefOptionSheet& sheet) { sheet.accept(); });
  ShowMeasurementOptions(m_.state, kMeasureListOptions, nullptr);
  EXPECT_TRUE(m_.container->modified);
  // The pages raised no change event, so the modified mark comes from the redraw after OK.
  EXPECT_TRUE(events_.empty());
  // Cancel leaves the containers alone.
  m_.container->modified = false;
  WhenModal([](CDefOptionSheet& sheet) { sheet.reject(); });
  ShowMeasurementOptions(m_.state, kGeneralOptions, nullptr);
  EXPECT_FALSE(m_.container->modified);
}

}  // namespace
}  // namespace kestrix
