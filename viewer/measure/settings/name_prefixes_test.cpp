/*
 * Tests the prefix table against both an in-memory and a QSettings-backed profile store. They
 * cover the defaults, what a change leaves in the store, what a second table then reads back, and
 * the slot of each measurement type. The last test checks the removal of stored values, on which a
 * return to a default depends.
 */
#include "name_prefixes.h"

#include <gtest/gtest.h>

#include "profile_store.h"
#include "profile_store_qsettings.h"

namespace kestrix {
namespace {

TEST(NamePrefixes, AnEmptySectionGivesTheDefaults) {
  MemoryProfileStore store;
  const NamePrefixTable table(store);
  // Written out again rather than taken from DefaultNamePrefix, so a changed default fails here;
  // expected[0] belongs to slot 1.
  const char* expected[] = {"Pt", "A", "L", "R", "E", "Py", "P", "V", "C", "Ar", "An", "Tc", "Cv", "Pd",
                            "Ch", "Ph", "Fr", "L", "P", "P", "A", "Cv", "Py", "L", "P", "V", "Nc", "Nc"};
  for (int slot = 1; slot <= 28; ++slot) EXPECT_EQ(table.GetNamePrefix(slot), QString::fromLatin1(expected[slot - 1])) << slot;
  EXPECT_EQ(table.GetNamePrefix(0), QString());
}

TEST(NamePrefixes, OnlyPrefixesOtherThanTheDefaultAreStored) {
  QSettingsProfileStore store(QStringLiteral("PrefixTest"), QStringLiteral("Slots"));
  NamePrefixTable table(store);
  // "L" is already the default of slot 3, so nothing changes.
  EXPECT_FALSE(table.SetNamePrefix(3, QStringLiteral("L")));
  EXPECT_TRUE(table.SetNamePrefix(3, QStringLiteral("Line")));
  EXPECT_EQ(store.GetProfileString("layerdll", "NamePrefix3", ""), "Line");
  EXPECT_TRUE(table.SetNamePrefix(3, QStringLiteral("L")));
  EXPECT_EQ(store.GetProfileString("layerdll", "NamePrefix3", "<none>"), "<none>");

  // Eight characters are exactly kNamePrefixMaxLength, so the cut on reading leaves the text
  // whole.
  ASSERT_TRUE(table.SetNamePrefix(5, QStringLiteral("Ellipse8")));
  // A second table on the same store stands for the next program start.
  const NamePrefixTable next_start(store);
  EXPECT_EQ(next_start.GetNamePrefix(5), QStringLiteral("Ellipse8"));
  EXPECT_EQ(next_start.GetNamePrefix(3), QStringLiteral("L"));
}

TEST(NamePrefixes, EachTypeHasItsSlot) {
  // Covers types 0 to 45 and, with 46 and -1, the first number beyond each end.
  const std::pair<int, int> type_slot[] = {{0, 0},   {1, 0},   {9, 0},   {26, 0},  {44, 0},  {45, 0},  {46, 0},
                                           {-1, 0},  {2, 1},   {3, 2},   {4, 21},  {5, 3},   {19, 3},  {20, 3},
                                           {6, 4},   {33, 4},  {7, 5},   {31, 5},  {32, 5},  {8, 6},   {10, 7},
                                           {11, 8},  {18, 8},  {13, 9},  {14, 9},  {15, 9},  {12, 10}, {16, 11},
                                           {17, 11}, {21, 12}, {22, 12}, {24, 13}, {35, 14}, {36, 15}, {37, 16},
                                           {38, 17}, {27, 18}, {28, 18}, {29, 18}, {23, 19}, {39, 20}, {25, 22},
                                           {34, 23}, {30, 24}, {40, 25}, {41, 26}, {42, 27}, {43, 28}};
  for (const auto& [type, slot] : type_slot) EXPECT_EQ(NamePrefixSlotOfType(type), slot) << type;
}

TEST(ProfileValues, CanBeRemoved) {
  MemoryProfileStore memory;
  QSettingsProfileStore settings(QStringLiteral("PrefixTest"), QStringLiteral("Remove"));
  for (ProfileStore* store : std::initializer_list<ProfileStore*>{&memory, &settings}) {
    ASSERT_TRUE(store->WriteProfileString("layerdll", "NamePrefix1", "X"));
    EXPECT_TRUE(store->DeleteProfileValue("layerdll", "NamePrefix1"));
    EXPECT_EQ(store->GetProfileString("layerdll", "NamePrefix1", "<none>"), "<none>");
  }
}

}  // namespace
}  // namespace kestrix
