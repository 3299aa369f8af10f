// The install command shows the folder through the desktop (a recording URL handler
// here) and the note; nothing is shown without a verified package.
#include "update_package.h"

#include "file_digest.h"
#include "memory_record_store.h"
#include "patchwell_client.h"
#include "recording_message_sink.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestrix {
namespace {

class UrlRecorder : public QObject {
  Q_OBJECT
 public slots:
  void open(const QUrl& url) { opened.push_back(url); }

 public:
  std::vector<QUrl> opened;
};

TEST(UpdatePackage, ShowsTheFolderAndTheNoteOnlyForAVerifiedPackage) {
  const char* t = std::getenv("OSTREL_TEST_TMP");
  const std::string folder = std::string(t ? t : "/tmp/update_package_test") + "/setups";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/whole.deb") << "package";
  auto store = std::make_shared<updater::MemoryRecordStore>();
  updater::UpdaterConfig c;
  c.current_version = "4.12.1.20250304";
  c.setup_folder = folder;
  c.now = [] { return int64_t{1750000000}; };
  updater::PatchwellClient client(c, store, std::make_shared<updater::UpdateLog>());

  UrlRecorder recorder;
  QDesktopServices::setUrlHandler("file", &recorder, "open");
  RecordingMessageSink sink;

  EXPECT_FALSE(ShowUpdatePackage(nullptr, client));  // no record
  store->stored = updater::StoredRecord{"4.13.0.1", updater::FileSha256(folder + "/whole.deb"),
                                        "whole.deb", 1750000000 - 60};
  EXPECT_TRUE(ShowUpdatePackage(nullptr, client));
  QDesktopServices::unsetUrlHandler("file");

  ASSERT_EQ(recorder.opened.size(), 1u);
  EXPECT_EQ(recorder.opened[0], QUrl::fromLocalFile(QString::fromStdString(folder)));
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_TRUE(sink.shown[0].text.contains("package tools"));
  EXPECT_FALSE(store->stored);
}

}  // namespace
}  // namespace kestrix

#include "update_package_test.moc"
