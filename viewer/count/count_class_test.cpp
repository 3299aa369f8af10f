/*
 * Checks the starting values of a new class, with and without stored options, the state of a
 * plainly constructed class and the life of the per-view lists. The defaults are read from an
 * in-memory profile, so no test depends on settings left by another. The list test uses addresses
 * of local variables as views and drops them before it ends.
 */
#include "count_class.h"

#include <gtest/gtest.h>

#include "profile_store.h"

namespace kestrix {
namespace {

TEST(CountClassDefaults, WithoutStoredValuesAreRedObjectsGreenLabelsAreaFromTen) {
  MemoryProfileStore empty;
  // A store without values and no store at all have to give the same defaults.
  for (const ProfileStore* profile : {static_cast<const ProfileStore*>(&empty), static_cast<const ProfileStore*>(nullptr)}) {
    const NewClassDefaults d = ReadNewClassDefaults(profile);
    EXPECT_EQ(d.color, 0x0000FFu);
    EXPECT_EQ(d.options.labelColor, 0x00FF00u);
    EXPECT_EQ(d.options.enableArea, 1);
    EXPECT_EQ(d.options.minArea, 10.0);
    EXPECT_EQ(d.options.minAreaText, QStringLiteral("10"));
    // The largest float written out as a double, so that a change of kNoUpperLimit itself is
    // noticed too.
    EXPECT_EQ(d.options.maxArea, 3.4028234663852886e38);
    EXPECT_TRUE(d.options.maxAreaText.isEmpty());
    EXPECT_EQ(d.options.enablePerimeter, 0);
    EXPECT_EQ(d.options.minPerimeter, 0.0);
    EXPECT_EQ(d.options.maxPerimeter, 3.4028234663852886e38);
    EXPECT_TRUE(d.options.minPerimeterText.isEmpty() && d.options.maxPerimeterText.isEmpty());
  }
}

TEST(CountClassDefaults, StoredCountingOptionsAreTakenAndSwitchesReadAsZeroOrOne) {
  MemoryProfileStore profile;
  profile.WriteProfileInt("CountOption", "ocolor", 0x123456);
  profile.WriteProfileInt("CountOption", "color", 0xABCDEF);
  profile.WriteProfileInt("CountOption", "area", 0);
  // Any value but 0 counts as on and is read as 1.
  profile.WriteProfileInt("CountOption", "perimeter", 7);
  const NewClassDefaults d = ReadNewClassDefaults(&profile);
  EXPECT_EQ(d.color, 0x123456u);
  EXPECT_EQ(d.options.labelColor, 0xABCDEFu);
  EXPECT_EQ(d.options.enableArea, 0);
  EXPECT_EQ(d.options.enablePerimeter, 1);
  // The limit values stay those of a new class whatever the switches say.
  EXPECT_EQ(d.options.minArea, 10.0);
  EXPECT_EQ(d.options.maxPerimeter, kNoUpperLimit);
}

TEST(CountClassRecord, ConstructedOptionsHaveEmptyTextsAndNoUpperLimits) {
  const CountClass c;
  EXPECT_EQ(c.color, 0x0000FFu);
  EXPECT_EQ(c.param.enable, 1);
  EXPECT_TRUE(c.param.cubes.empty());
  EXPECT_EQ(c.param.range, ColorRange{});
  EXPECT_TRUE(c.extra.minAreaText.isEmpty() && c.extra.maxAreaText.isEmpty());
  EXPECT_EQ(c.extra.maxArea, kNoUpperLimit);
  EXPECT_EQ(c.extra.maxPerimeter, kNoUpperLimit);
}

TEST(CountClassLists, EachViewKeepsItsOwnListUntilDropped) {
  int a = 0, b = 0;  // stand-ins for two views' addresses
  ViewCountClasses(&a).push_back(CountClass{.name = QStringLiteral("red"), .param = {}, .extra = {}});
  EXPECT_TRUE(ViewCountClasses(&b).empty());
  ASSERT_EQ(ViewCountClasses(&a).size(), 1u);
  EXPECT_EQ(ViewCountClasses(&a)[0].name, QStringLiteral("red"));
  DropViewCountClasses(&a);
  // This lookup makes an empty list again.
  EXPECT_TRUE(ViewCountClasses(&a).empty());
  // Removes the list that the check above made. Without it the process-wide map would keep an
  // entry under the address of a dead local variable.
  DropViewCountClasses(&a);
  DropViewCountClasses(&b);
}

}  // namespace
}  // namespace kestrix
