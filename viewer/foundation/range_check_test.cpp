/*
 * Tests the integer checks at their bounds and one step beyond, reading the refusal messages back
 * from a recording sink.
 */
#include "range_check.h"

#include <gtest/gtest.h>

#include "test_message_sink.h"

namespace kestrix {
namespace {

TEST(RangeChecks, BoundsPassOneBeyondFails) {
  RecordingMessageSink sink;
  int stored = -1;
  EXPECT_FALSE(CheckIntRange(nullptr, true, &stored, 5, 0, 8));
  for (int v : {0, 8}) {
    EXPECT_TRUE(CheckIntRange(nullptr, false, &stored, v, 0, 8));
    EXPECT_EQ(stored, v);
  }
  EXPECT_FALSE(CheckIntRange(nullptr, false, &stored, 9, 0, 8));
  EXPECT_FALSE(CheckIntRange(nullptr, false, &stored, -1, 0, 8));
  // The refused 9 and -1 leave the 8 from the loop's last pass in place.
  EXPECT_EQ(stored, 8);
  unsigned ustored = 0;
  EXPECT_TRUE(CheckUIntRange(nullptr, false, &ustored, 4000000000u, 1u, 4000000000u));
  EXPECT_FALSE(CheckUIntRange(nullptr, false, &ustored, 0u, 1u, 4000000000u));
  // The refusals of 9, -1 and the unsigned 0 add one text each; the loading call adds none.
  ASSERT_EQ(sink.texts.size(), 3);
  EXPECT_EQ(sink.texts[0], "Please enter an integer between 0 and 8.");
  EXPECT_EQ(sink.icons[0], MessageIcon::Warning);
}

}  // namespace
}  // namespace kestrix
