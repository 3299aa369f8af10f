/*
 * Drives the page against a fixture state and checks what OnApply stores, raises, refuses and
 * redraws. Recorders stand in for the panes, the events and the message boxes, so a test compares
 * the calls they collected with the expected ones. Numbers are entered by key strokes, which lets
 * a test leave an edit empty or out of range.
 */
#include "general_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "color_button.h"
#include "color_popup_menu_ex.h"
#include "options_test_support.h"
#include "test_message_sink.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using options_test::RecordingPanes;

class GeneralPageTest : public ::testing::Test {
 protected:
  GeneralPageTest() {
    m_.state.containers = &m_.services;
    m_.state.store = &m_.store;
    m_.state.store_open = true;
    options_test::RecordInto(m_.state, panes_, events_);
    // RefreshValueTexts refreshes the property pane only when it is visible; without this the
    // "unit-values" call would not be recorded.
    panes_.property_pane_visible = true;
  }
  static void Type(QSpinBox* spin, const char* text) {
    // Selecting and deleting first means that an empty text leaves the edit empty instead of
    // keeping the old number.
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Delete);
    QTest::keyClicks(spin, QLatin1String(text));
  }

  // The recorders outlive the fixture, whose container reports its end.
  RecordingPanes panes_;
  std::vector<int> events_;
  RecordingMessageSink sink_;
  measure_test::MeasureFixture m_;
};

TEST_F(GeneralPageTest, UnchangedDecimalsRedrawNoRowAndAChangeRedrawsAndRaises) {
  {
    // Applying an untouched page sets the baseline: the decimals equal the stored ones, so neither
    // a row redraw nor an event may follow.
    CGeneralPage page(m_.state);
    ASSERT_TRUE(page.OnApply());
    EXPECT_TRUE(panes_.calls.empty());
    EXPECT_TRUE(events_.empty());
  }
  CGeneralPage page(m_.state);
  page.Decimals()->setCurrentIndex(4);
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ(m_.state.defaults.Decimal, 4u);
  EXPECT_EQ(panes_.calls, (std::vector<std::string>{"redraw", "unit-values"}));
  EXPECT_EQ(events_, std::vector<int>{kDecimalsChangedEvent});
}

TEST_F(GeneralPageTest, AValueOutsideItsRangeKeepsThePageWithTheRangeText) {
  struct Case {
    const char* font;
    const char* length;
    const char* refused_control;  // null: accepted
    int low, high;
  };
  // One font size below 4, one length below 3, one empty edit, and last both upper limits, which
  // are accepted. The accepted case has to stay last: it stores 5 decimals in the shared state,
  // and the check that a refused page did not store them would fail after it.
  const std::vector<Case> cases = {
      {"2", "4", "1039", kMinLabelFontSize, kMaxLabelFontSize},
      {"144", "1", "1041", kMinConnectionLength, kMaxConnectionLength},
      {"", "4", "1039", kMinLabelFontSize, kMaxLabelFontSize},
      {"144", "10", nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    CGeneralPage page(m_.state);
    page.show();
    page.Decimals()->setCurrentIndex(5);
    Type(page.FontSize(), c.font);
    Type(page.MinimumLength(), c.length);
    // The sink is shared by all cases, so texts of an earlier refusal are removed first.
    sink_.texts.clear();
    const bool applied = page.OnApply();
    EXPECT_EQ(applied, c.refused_control == nullptr) << c.font << "/" << c.length;
    if (c.refused_control) {
      EXPECT_EQ(sink_.texts, QStringList{xlate_qformat("ids_intminmax", c.low, c.high)});
      ASSERT_TRUE(page.focusWidget());
      // The focus may be reported for the spin box or for the line edit inside it, so the parent
      // is accepted too.
      EXPECT_TRUE(page.focusWidget() == page.findChild<QSpinBox*>(QLatin1String(c.refused_control)) ||
                  page.focusWidget()->parentWidget() == page.findChild<QSpinBox*>(QLatin1String(c.refused_control)));
      // Nothing of the page was taken.
      EXPECT_NE(m_.state.defaults.Decimal, 5u);
    } else {
      EXPECT_TRUE(sink_.texts.isEmpty());
      EXPECT_EQ(m_.state.defaults.Label_FontSize, 144);
      EXPECT_EQ(m_.state.defaults[TypeKey::POLY].Random_Connection, 100u);
    }
  }
}

TEST_F(GeneralPageTest, ApplyStoresTheValuesWritesHideMovingAtOnceAndRedrawsEveryContainer) {
  const QFont font_before = m_.state.label_font;
  CGeneralPage page(m_.state);
  EXPECT_EQ(page.MinimumLength()->value(), 4);
  Type(page.FontSize(), "30");
  page.LabelColour()->SetColor(0x00FF00);
  page.HideMoving()->setChecked(true);
  page.AutoName()->setChecked(false);
  page.SpaceBeforeUnit()->setChecked(true);
  // Makes sure the flag starts off, so that finding it set afterwards proves the apply did it.
  ASSERT_FALSE(m_.container->modified);
  ASSERT_TRUE(page.OnApply());
  const MeasureTypeDefaults& d = m_.state.defaults;
  EXPECT_EQ(d.Label_FontSize, 30);
  EXPECT_NE(m_.state.label_font, font_before);
  EXPECT_EQ(d.Label_Color, 0x00FF00u);
  EXPECT_EQ(d.HideMoving, 1u);
  EXPECT_EQ(d.Auto_Name, 0u);
  EXPECT_EQ(d.DrawSize_Space, 1u);
  // The fallback -1 tells a missing entry from a stored 0 or 1.
  EXPECT_EQ(m_.store.GetProfileInt(kMeasureSection, "HideMoving", -1), 1);
  // The rest waits for the exit.
  EXPECT_EQ(m_.store.GetProfileInt(kMeasureSection, "Label_FontSize", -1), -1);
  EXPECT_TRUE(m_.container->modified);
  // Nothing here changed the decimals.
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace kestrix
