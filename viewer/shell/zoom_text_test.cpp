#include "zoom_text.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

const std::array<std::string, 3> kFits = {"Fit Width", "Fit Height", "Fit Window"};

TEST(ZoomText, ReadsNumbersFitTextsAndRefusesTheRest) {
  struct Case {
    const char* text;
    ZoomRequest::Kind kind;
    int fit_code;
    uint32_t numerator;
  } cases[] = {
      {"150", ZoomRequest::kRatio, 0, 1500},
      {"150%", ZoomRequest::kRatio, 0, 1500},
      {"150 %", ZoomRequest::kRatio, 0, 1500},
      {" \t150\t% ", ZoomRequest::kRatio, 0, 1500},
      {"33.34%", ZoomRequest::kRatio, 0, 333},
      {"6400%", ZoomRequest::kRatio, 0, 64000},
      {"Fit Width", ZoomRequest::kFit, -1, 0},
      {"  Fit Height", ZoomRequest::kFit, -2, 0},
      {"Fit Window", ZoomRequest::kFit, -3, 0},
      {"Fit Window ", ZoomRequest::kNothing, 0, 0},  // fit texts compare exactly
      {"fit width", ZoomRequest::kNothing, 0, 0},
      {"150%%", ZoomRequest::kNothing, 0, 0},
      {"1x", ZoomRequest::kNothing, 0, 0},
      {"150% x", ZoomRequest::kNothing, 0, 0},
      {"0", ZoomRequest::kNothing, 0, 0},
      {"-5", ZoomRequest::kNothing, 0, 0},
      {"0.01", ZoomRequest::kNothing, 0, 0},  // would round to a zero ratio
      {"1e300", ZoomRequest::kNothing, 0, 0},
      {"6400.1", ZoomRequest::kNothing, 0, 0},
      {"99999999999999999999999999999999999999", ZoomRequest::kNothing, 0, 0},
      {"nan", ZoomRequest::kNothing, 0, 0},
      {"inf%", ZoomRequest::kNothing, 0, 0},
      {"%", ZoomRequest::kNothing, 0, 0},
      {"", ZoomRequest::kNothing, 0, 0},
      {" \t ", ZoomRequest::kNothing, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ZoomRequest r = ParseZoomText(c.text, kFits);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.fit_code, c.fit_code);
    EXPECT_EQ(r.numerator, c.numerator);
  }
}

TEST(ZoomText, RatioTexts) {
  struct Case {
    uint32_t numerator, denominator;
    const char* text;
  } cases[] = {
      {1, 3, "33.3%"}, {1, 2, "50%"}, {3, 2, "150%"}, {1500, 1000, "150%"}, {2, 3, "66.7%"},
      {1, 1, "100%"},  {1, 20, "5%"}, {0xFFFFFFFFu, 1, "429496729500%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatZoomRatio(c.numerator, c.denominator), c.text);
  }
  EXPECT_EQ(FormatZoomRatio(1, 0), "");
}

TEST(ZoomText, EqualTextIsNotWrittenAgain) {
  ZoomTextState state;
  EXPECT_EQ(state.text(), "100%");
  EXPECT_FALSE(state.Update(1, 1));
  EXPECT_TRUE(state.Update(1, 3));
  EXPECT_EQ(state.text(), "33.3%");
  EXPECT_FALSE(state.Update(2, 6));
  EXPECT_TRUE(state.Update(3, 2));
  EXPECT_EQ(state.text(), "150%");
  EXPECT_FALSE(state.Update(1, 0));  // no ratio: the shown text stays
  EXPECT_EQ(state.text(), "150%");
}

}  // namespace
}  // namespace kestrix
