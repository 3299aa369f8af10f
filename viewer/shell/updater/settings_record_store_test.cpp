/*
 * Runs the settings store against a real INI file and passes what it reads to AcceptRecord, so
 * that storing and checking are tested together. Each test begins by deleting the file, which
 * keeps a record of an earlier run from being found.
 */
#include "settings_record_store.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <cstdlib>
#include <filesystem>

namespace kestrix::updater {
namespace {

// Every call gives the same path, so tests sharing the directory must not run at the same time.
std::string File() {
  const char* t = std::getenv("OSTREL_TEST_TMP");
  const std::string dir = t ? t : "/tmp/settings_record_store_test";
  std::filesystem::create_directories(dir);
  const std::string f = dir + "/patchwell.ini";
  std::filesystem::remove(f);
  return f;
}

TEST(SettingsRecordStore, RoundTripPerProductAndClear) {
  const std::string file = File();
  SettingsRecordStore kestrix("Kestrix", file), other("Other", file);
  EXPECT_FALSE(kestrix.Read());
  // 4000000000 is above the signed 32-bit maximum of 2147483647 but fits uint32_t, so a signed
  // narrowing would show.
  const UpdateRecord r{"4.12.27894.1", std::string(64, 'a'), "whole.deb", 4000000000u};
  ASSERT_TRUE(kestrix.Write(r));
  EXPECT_FALSE(other.Read());
  const auto back = kestrix.Read();
  ASSERT_TRUE(back);
  const auto accepted = AcceptRecord(*back);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->version, r.version);
  EXPECT_EQ(accepted->sha256, r.sha256);
  EXPECT_EQ(accepted->setup, r.setup);
  EXPECT_EQ(accepted->time, r.time);
  kestrix.Clear();
  EXPECT_FALSE(kestrix.Read());
}

TEST(SettingsRecordStore, EditedValuesAreReadAsInvalid) {
  const std::string file = File();
  {
    // The inner scope destroys this object, which writes the file before the store opens it.
    QSettings s(QString::fromStdString(file), QSettings::IniFormat);
    s.beginGroup("Kestrix");
    s.setValue("version", QStringList{"a", "b"});  // a list, not a text
    s.setValue("sha256", QString(64, 'a'));
    s.setValue("setup", "whole.deb");
    s.setValue("time", "soon");
  }
  SettingsRecordStore store("Kestrix", file);
  const auto back = store.Read();
  ASSERT_TRUE(back);  // a record exists, so that its owner clears it
  EXPECT_FALSE(back->version);
  EXPECT_FALSE(back->time);
  EXPECT_FALSE(AcceptRecord(*back));
}

}  // namespace
}  // namespace kestrix::updater
