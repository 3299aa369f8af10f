// The marked button row: where the shown buttons go, and which buttons the mark
// moves on and off (only those are touched).
#include "mark_buttons.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

#include "themed_icon.h"

namespace kestrix::camera {
namespace {

TEST(MarkRow, PlacesTheShownButtonsInOneRowWithTheTemplateGap) {
  const QRect first(7, 5, 30, 20);
  struct Case {
    int shown, width;
    int buttonWidth;  // each shown button
  };
  const Case cases[] = {
      {7, 360, (360 - 8 * 7) / 7},
      {5, 360, (360 - 6 * 7) / 5},
      {9, 360, (360 - 10 * 7) / 9},
      {1, 100, 100 - 2 * 7},
      {0, 100, 100 - 2 * 7},   // taken as one button
      {12, 360, (360 - 10 * 7) / 9},  // at most nine
      {9, 40, 0},              // too narrow: no negative width
  };
  for (const Case& c : cases) {
    const auto places = MarkRowPlaces(c.shown, c.width, first);
    const int shown = std::clamp(c.shown, 1, kMarkButtonCount);
    for (int k = 0; k < kMarkButtonCount; ++k) {
      SCOPED_TRACE(testing::Message() << "shown " << c.shown << " button " << k);
      if (k >= shown) {
        EXPECT_TRUE(places[size_t(k)].isNull());
        continue;
      }
      EXPECT_EQ(places[size_t(k)], QRect((k + 1) * 7 + k * c.buttonWidth, 5, c.buttonWidth, 20));
    }
  }
}

class MarkButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    page_.resize(300, 60);
    for (int id : kMarkButtonIds) {
      auto* b = new CMarkButton(QString::number(id), &page_);
      b->setObjectName(QString::number(id));
      b->setGeometry(6, 10, 25, 22);
    }
    row_.BindMarkButtons(page_);
    row_.LoadMarkIcons();
  }
  QWidget page_;
  ImplMarkButton row_;
};

TEST_F(MarkButtons, BindsTheNineButtonsAndLaysOutTheShownOnes) {
  for (int k = 0; k < kMarkButtonCount; ++k) ASSERT_NE(row_.MarkButton(k), nullptr) << k;
  EXPECT_EQ(row_.FirstButtonTemplate(), QRect(6, 10, 25, 22));
  // The mark has a drawing of its own for each of its two forms.
  EXPECT_TRUE(HasThemedIcon(kMarkIcon));
  EXPECT_TRUE(HasThemedIcon(kMarkDisabledIcon));
  const QSize size = row_.MarkButton(0)->iconSize();
  EXPECT_EQ(size.height(), row_.MarkButton(0)->contentsRect().height() - 4);
  EXPECT_FALSE(row_.MarkIcon().pixmap(size, QIcon::Normal).isNull());
  EXPECT_NE(row_.MarkIcon().pixmap(size, QIcon::Normal).toImage(),
            row_.MarkIcon().pixmap(size, QIcon::Disabled).toImage());
  page_.show();
  row_.LayoutMarkRow(5, 300);
  const auto places = MarkRowPlaces(5, 300, QRect(6, 10, 25, 22));
  for (int k = 0; k < kMarkButtonCount; ++k) {
    EXPECT_EQ(row_.MarkButton(k)->isVisible(), k < 5) << k;
    if (k < 5) {
      EXPECT_EQ(row_.MarkButton(k)->geometry(), places[size_t(k)]) << k;
    }
  }
  // The template place stays the row's source when the row is laid out again.
  row_.LayoutMarkRow(8, 300);
  EXPECT_EQ(row_.MarkButton(0)->geometry(), MarkRowPlaces(8, 300, QRect(6, 10, 25, 22))[0]);
  EXPECT_TRUE(row_.MarkButton(7)->isVisible());
}

TEST_F(MarkButtons, TheMarkMovesAndOnlyChangedButtonsAreTouched) {
  struct Step {
    int index, limit;
    unsigned changed;
    int marked;  // -1: none
  };
  const Step steps[] = {
      {2, 7, 1u << 2, 2},
      {2, 7, 0, 2},                    // already there
      {4, 7, (1u << 2) | (1u << 4), 4},
      {7, 7, 0, 4},                    // outside the shown buttons: nothing
      {9, 9, 0, 4},                    // past the nine buttons: nothing
      {-1, 9, 0, 4},
      {0, 5, (1u << 4) | 1u, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "index " << s.index << " limit " << s.limit);
    EXPECT_EQ(row_.SetMark(s.index, s.limit), s.changed);
    for (int k = 0; k < kMarkButtonCount; ++k) {
      EXPECT_EQ(row_.Marked(k), k == s.marked) << k;
      EXPECT_EQ(row_.MarkButton(k)->icon().isNull(), k != s.marked) << k;
    }
  }
  row_.ClearMarks();
  for (int k = 0; k < kMarkButtonCount; ++k) EXPECT_FALSE(row_.Marked(k)) << k;
  EXPECT_FALSE(row_.Marked(9));
  EXPECT_EQ(row_.MarkButton(9), nullptr);
}

}  // namespace
}  // namespace kestrix::camera
