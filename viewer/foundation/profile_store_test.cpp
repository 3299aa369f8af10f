/*
 * Runs one set of cases against both stores through the ProfileStore interface, then checks on the
 * QSettings store alone what only a file can show: persistence and permissions. Each parameterised
 * case calls its factory once and so works on a store of its own. The INI stores among them take a
 * new product name from a counter, while the two file tests use fixed names, so that a second
 * store can open the same file.
 */
#include "profile_store.h"

#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "profile_store_qsettings.h"

namespace {

using Factory = std::function<std::unique_ptr<ProfileStore>()>;

class ProfileStoreTest : public ::testing::TestWithParam<Factory> {};

TEST_P(ProfileStoreTest, EachKindReadsBackAsItself) {
  auto store = GetParam()();
  ASSERT_TRUE(store->WriteProfileInt("Settings", "UIStyle", 4));
  // The ü takes two bytes in UTF-8, so a store that read the text as Latin-1 would fail here.
  ASSERT_TRUE(store->WriteProfileString("Settings", "Name", "Prüfung 1"));
  // Zero bytes at both ends and values above 0x7F show that the block is handled neither as a
  // zero-terminated string nor as text.
  const std::vector<uint8_t> blob = {0, 1, 0xFF, 0x80, 0};
  ASSERT_TRUE(store->WriteProfileBinary("Layout", "Bars", blob));

  EXPECT_EQ(store->GetProfileInt("Settings", "UIStyle", -1), 4);
  EXPECT_EQ(store->GetProfileString("Settings", "Name", ""), "Prüfung 1");
  EXPECT_EQ(store->GetProfileBinary("Layout", "Bars"), blob);
}

TEST_P(ProfileStoreTest, AbsentValuesGiveTheFallback) {
  auto store = GetParam()();
  EXPECT_EQ(store->GetProfileInt("Nowhere", "Nothing", 17), 17);
  EXPECT_EQ(store->GetProfileString("Nowhere", "Nothing", "dflt"), "dflt");
  EXPECT_FALSE(store->GetProfileBinary("Nowhere", "Nothing").has_value());
}

TEST_P(ProfileStoreTest, SectionsKeepEqualValueNamesApart) {
  auto store = GetParam()();
  store->WriteProfileInt("A", "Same", 1);
  store->WriteProfileInt("B", "Same", 2);
  store->WriteProfileInt("A", "Same", 3);  // overwrite
  EXPECT_EQ(store->GetProfileInt("A", "Same", 0), 3);
  EXPECT_EQ(store->GetProfileInt("B", "Same", 0), 2);
}

TEST_P(ProfileStoreTest, ATextIsNotABinaryBlock) {
  auto store = GetParam()();
  store->WriteProfileString("S", "T", "text");
  store->WriteProfileBinary("S", "B", {1, 2, 3});
  // One store refuses by the variant's alternative, the other by the QVariant's type; a text is
  // not turned into bytes, nor bytes into a text.
  EXPECT_FALSE(store->GetProfileBinary("S", "T").has_value());
  EXPECT_EQ(store->GetProfileString("S", "B", "fallback"), "fallback");
}

// Camera model names become value names; '/' and '\\' in them are part of the name.
TEST_P(ProfileStoreTest, ValueNamesWithSlashesStayOneValueEach) {
  auto store = GetParam()();
  const std::vector<uint8_t> slash = {1, 2}, backslash = {3, 4}, both = {5};
  // A plain "Cam" beside "Cam/X0" would be a value and a group of the same name if the slash split
  // the name.
  ASSERT_TRUE(store->WriteProfileInt("Roi", "Cam", 7));
  ASSERT_TRUE(store->WriteProfileBinary("Roi", "Cam/X0", slash));
  ASSERT_TRUE(store->WriteProfileBinary("Roi", "Cam\\X0", backslash));
  ASSERT_TRUE(store->WriteProfileBinary("Roi", "/a\\b/0", both));
  EXPECT_EQ(store->GetProfileInt("Roi", "Cam", 0), 7);
  EXPECT_EQ(store->GetProfileBinary("Roi", "Cam/X0"), slash);
  EXPECT_EQ(store->GetProfileBinary("Roi", "Cam\\X0"), backslash);
  EXPECT_EQ(store->GetProfileBinary("Roi", "/a\\b/0"), both);
  // Neither part of a slashed name may turn up as a value or a section of its own.
  EXPECT_FALSE(store->GetProfileBinary("Roi", "X0").has_value());
  EXPECT_FALSE(store->GetProfileBinary("Cam", "X0").has_value());
  EXPECT_TRUE(store->DeleteProfileValue("Roi", "Cam/X0"));
  EXPECT_FALSE(store->GetProfileBinary("Roi", "Cam/X0").has_value());
  EXPECT_EQ(store->GetProfileBinary("Roi", "Cam\\X0"), backslash);
}

// Incremented before use, so the first INI store is Product1.
int g_product = 0;

INSTANTIATE_TEST_SUITE_P(
    Stores, ProfileStoreTest,
    ::testing::Values(Factory([] { return std::unique_ptr<ProfileStore>(new MemoryProfileStore); }),
                      Factory([] {
                        // A product name per store, so the INI files of the cases stay apart.
                        return std::unique_ptr<ProfileStore>(new QSettingsProfileStore(
                            QStringLiteral("TestCompany"), QStringLiteral("Product%1").arg(++g_product)));
                      })));

TEST(QSettingsProfileStore, ValuesSurviveANewStoreOnTheSameFile) {
  {
    QSettingsProfileStore store(QStringLiteral("TestCompany"), QStringLiteral("Persist"));
    // Zero differs from the fallback 1 passed below, so a lost value can't pass for a stored one.
    store.WriteProfileInt("Settings", "Preview", 0);
    store.WriteProfileBinary("Settings", "Blob", {9, 8, 7});
    store.WriteProfileBinary("Roi", "Sim/Model 2", {6});
    ASSERT_TRUE(store.Sync());
  }
  QSettingsProfileStore again(QStringLiteral("TestCompany"), QStringLiteral("Persist"));
  EXPECT_EQ(again.GetProfileInt("Settings", "Preview", 1), 0);
  EXPECT_EQ(again.GetProfileBinary("Roi", "Sim/Model 2"), (std::vector<uint8_t>{6}));
  EXPECT_EQ(again.GetProfileBinary("Settings", "Blob"), (std::vector<uint8_t>{9, 8, 7}));
}

// The file names the user's recent files: readable by the user alone, whether the
// store makes it or finds one an older version left readable by everyone.
TEST(QSettingsProfileStore, TheFileIsTheUsersAlone) {
  for (const bool left_readable : {false, true}) {
    SCOPED_TRACE(left_readable);
    const QString product = QStringLiteral("Private%1").arg(left_readable);
    if (left_readable) {
      QSettingsProfileStore older(QStringLiteral("TestCompany"), product);
      older.WriteProfileString("Recent File List", "File1", "/data/a.fits");
      ASSERT_TRUE(older.Sync());
      // Loosened after Sync, with nothing left to write, so the mode is still 0644 when the next
      // store opens the file.
      ASSERT_EQ(::chmod(QFile::encodeName(older.FileName()).constData(), 0644), 0);
    }
    QSettingsProfileStore store(QStringLiteral("TestCompany"), product);
    store.WriteProfileString("Recent File List", "File2", "/data/b.fits");
    ASSERT_TRUE(store.Sync());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(store.FileName()).constData(), &st), 0);
    // The mask 07777 takes in the set-id and sticky bits too. In the second round 0644 & 0700
    // gives the expected 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (left_readable) {
      // Narrowing the mode must not cost the contents: File1 was written by the earlier store.
      EXPECT_EQ(store.GetProfileString("Recent File List", "File1", ""), "/data/a.fits");
    }
  }
}

}  // namespace
