// Test helpers: a setup folder holding one package and an updater client over a memory
// record store (RecordReady() records that package as a verified update), and a
// recording "file" URL handler.
#pragma once

#include <QObject>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "file_digest.h"
#include "memory_record_store.h"
#include "patchwell_client.h"

namespace kestrix::update_fixture {

inline std::string FreshSetupFolder(const char* test) {
  const char* t = std::getenv("OSTREL_TEST_TMP");
  const std::string folder = std::string(t ? t : std::string("/tmp/") + test) + "/setups";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/whole.deb") << "package";
  return folder;
}

inline updater::UpdaterConfig SetupConfig(const std::string& folder) {
  updater::UpdaterConfig c;
  c.current_version = "4.12.1.20250304";
  c.setup_folder = folder;
  c.now = [] { return int64_t{1750000000}; };
  return c;
}

// Stands for the desktop's "file" URL handler: records what it was asked to open.
class UrlRecorder : public QObject {
  Q_OBJECT
 public slots:
  void open(const QUrl& url) { opened.push_back(url); }

 public:
  std::vector<QUrl> opened;
};

struct VerifiedPackageFixture {
  explicit VerifiedPackageFixture(const char* test)
      : folder(FreshSetupFolder(test)), client(SetupConfig(folder), store, std::make_shared<updater::UpdateLog>()) {}
  void RecordReady() {
    store->stored = updater::StoredRecord{"4.13.0.1", updater::FileSha256(folder + "/whole.deb"), "whole.deb",
                                          1750000000 - 60};
  }
  std::string folder;
  std::shared_ptr<updater::MemoryRecordStore> store = std::make_shared<updater::MemoryRecordStore>();
  updater::PatchwellClient client;
};

}  // namespace kestrix::update_fixture
