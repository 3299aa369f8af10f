/*
 * Checks the formatted exposure times value by value and then the range message that is built from
 * two of them.
 */
#include "exposure_text.h"

#include <gtest/gtest.h>

#include "recording_message_sink.h"

namespace kestrix {
namespace {

// 1012345 splits into 1 s, 12 ms and 345 us; the last row is the largest uint32_t, 4294 s, 967 ms
// and 295 us.
TEST(ExposureText, OneCasePerFormRow) {
  struct Case {
    uint32_t microseconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "0ms"},
      {12000, "12ms"},
      {500, "0.5ms"},
      {50, "0.05ms"},
      {5, "0.005ms"},
      {1250, "1.25ms"},
      {12500, "12.5ms"},
      {12005, "12.005ms"},
      {1000000, "1s"},
      {1500000, "1s500ms"},
      {1000500, "1s.5ms"},
      {2000050, "2s.05ms"},
      {3000007, "3s.007ms"},
      {1012300, "1s12.3ms"},
      {1012340, "1s12.34ms"},
      {1012345, "1s12.345ms"},
      {4294967295u, "4294s967.295ms"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatExposureTime(c.microseconds).toStdString(), c.text) << c.microseconds;
}

TEST(ExposureText, RangeErrorShowsTheMinimumFirstWithTheGivenIcon) {
  RecordingMessageSink sink;
  // 100 us is written 0.1ms and 2500000 us 2s500ms, so swapped limits would show in the text.
  ShowExposureRangeError(100, 2500000, MessageIcon::Warning);
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].text.toStdString(), "The exposure time must lie between 0.1ms and 2s500ms.");
  EXPECT_EQ(sink.shown[0].icon, MessageIcon::Warning);
}

}  // namespace
}  // namespace kestrix
