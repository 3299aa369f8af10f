#include "updater_settings.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>

#include <cstdlib>
#include <filesystem>

namespace kestrix::updater {
namespace {

QString FreshIni(const char* name) {
  const char* t = std::getenv("OSTREL_TEST_TMP");
  const std::string dir = t ? t : "/tmp/updater_settings_test";
  std::filesystem::create_directories(dir);
  const std::string f = dir + "/" + name;
  std::filesystem::remove(f);
  return QString::fromStdString(f);
}

const QString kPem = "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n";

TEST(UpdaterSettings, KeysAsOneTextOrAListAndTheCaFile) {
  struct Case {
    const char* file;
    QVariant keys;
    size_t entries;
  };
  const Case kCases[] = {
      {"none.ini", QVariant(), 0},
      {"blank.ini", QString("  "), 0},
      {"one_text.ini", kPem + kPem, 1},  // several PEM blocks in one entry
      {"list.ini", QStringList{kPem, "", kPem}, 2},
  };
  for (const Case& c : kCases) {
    const QString path = FreshIni(c.file);
    {
      QSettings w(path, QSettings::IniFormat);
      if (c.keys.isValid()) w.setValue("Updater/PublisherKeys", c.keys);
      w.setValue("Updater/CaFile", "/etc/kestrix/ca.pem");
    }
    const QSettings s(path, QSettings::IniFormat);
    const UpdaterConfig cfg = LoadUpdaterConfig(s, "Kestrix", "4.12.1.20250304");
    EXPECT_EQ(cfg.publisher_keys.size(), c.entries) << c.file;
    EXPECT_EQ(cfg.ca_file, "/etc/kestrix/ca.pem");
    EXPECT_EQ(cfg.product, "Kestrix");
    EXPECT_EQ(cfg.current_version, "4.12.1.20250304");
    EXPECT_TRUE(cfg.setup_folder.ends_with("/patchwell/Kestrix")) << cfg.setup_folder;
    EXPECT_GT(cfg.now(), 1700000000);
  }
  EXPECT_TRUE(UpdateLogPath("Kestrix").ends_with("/Kestrix/patchwell.log"));
}

}  // namespace
}  // namespace kestrix::updater
