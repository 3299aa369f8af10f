/*
 * Checks ImageSettings against an in-memory store: behaviour without a store, the mapping of tools
 * to sections, and the filtering of values by kind and range.
 */
#include "image_settings.h"

#include <gtest/gtest.h>

#include <climits>

#include "profile_store.h"

namespace {

TEST(ImageSettings, AClosedKeyReadsDefaultsAndWritesNothing) {
  // Default construction leaves the store pointer null, so each read falls through to its fallback
  // and each write answers false.
  ImageSettings closed;
  EXPECT_FALSE(closed.IsOpen());
  EXPECT_EQ(closed.ReadInt("Adjust", "low_level", 50), 50);
  EXPECT_EQ(closed.ReadIntIn("Rotate", "Angle", 0, 10, 7), 7);
  EXPECT_EQ(closed.ReadProfileInt("PseudoColorDlg", "Enable", 3), 3);
  EXPECT_FALSE(closed.WriteInt("Adjust", "low_level", 10));
  EXPECT_FALSE(closed.WriteProfileInt("PseudoColorDlg", "Enable", 1));
}

TEST(ImageSettings, ToolValuesLiveUnderTheirOwnSectionAndProfileValuesUnderTheirs) {
  MemoryProfileStore store;
  ImageSettings settings(&store);
  ASSERT_TRUE(settings.WriteInt("Adjust", "low_level", 120));
  ASSERT_TRUE(settings.WriteProfileInt("PseudoColorDlg", "Enable", 4));
  EXPECT_EQ(store.GetProfileInt("pddll/Adjust", "low_level", -1), 120);
  EXPECT_EQ(store.GetProfileInt("PseudoColorDlg", "Enable", -1), 4);
  // The fallback -1 coming back shows that WriteInt put the value under the prefixed section only.
  EXPECT_EQ(store.GetProfileInt("Adjust", "low_level", -1), -1) << "not in the application's own section";
  EXPECT_EQ(settings.ReadInt("Adjust", "low_level", 50), 120);
  EXPECT_EQ(settings.ReadProfileInt("PseudoColorDlg", "Enable", 0), 4);
}

TEST(ImageSettings, OnlyIntegersWithinTheRangeAreTaken) {
  MemoryProfileStore store;
  ImageSettings settings(&store);
  store.WriteProfileString("pddll/Adjust", "text", "120");
  // Neither a numeric-looking string nor a four-byte block counts as an integer.
  store.WriteProfileBinary("pddll/Adjust", "block", {1, 2, 3, 4});
  store.WriteProfileInt("pddll/Adjust", "big", 1000);
  // INT_MIN and INT_MAX are the two fallbacks Find probes with, so they are the stored values most
  // easily mistaken for missing ones.
  store.WriteProfileInt("pddll/Adjust", "lowest", INT_MIN);
  store.WriteProfileInt("pddll/Adjust", "highest", INT_MAX);
  const struct {
    const char* name;
    int minimum, maximum;
    int expected;
  } cases[] = {
      {"text", 0, 999, 50},     {"block", 0, 999, 50},           {"missing", 0, 999, 50},
      {"big", 0, 999, 50},      {"big", 0, 1000, 1000},          {"lowest", INT_MIN, 0, INT_MIN},
      {"lowest", 0, 999, 50},   {"highest", 0, INT_MAX, INT_MAX},
  };
  // Both bounds are inclusive: 1000 is refused for 0..999 and taken for 0..1000. A refused value
  // gives the fallback 50 and is not clamped to the nearest bound.
  for (const auto& c : cases)
    EXPECT_EQ(settings.ReadIntIn("Adjust", c.name, c.minimum, c.maximum, 50), c.expected)
        << c.name << " in " << c.minimum << ".." << c.maximum;
  EXPECT_EQ(settings.ReadInt("Adjust", "lowest", 5), INT_MIN) << "a stored value equal to a probe stays found";
  EXPECT_EQ(settings.ReadInt("Adjust", "text", 5), 5);
  EXPECT_EQ(store.GetProfileString("pddll/Adjust", "text", ""), "120") << "reading writes nothing back";
}

}  // namespace
