// The install command shows the folder through the desktop (a recording URL handler
// here) and the note; nothing is shown without a verified package.
#include "update_package.h"

#include "recording_message_sink.h"
#include "verified_package_fixture.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestrix {
namespace {

TEST(UpdatePackage, ShowsTheFolderAndTheNoteOnlyForAVerifiedPackage) {
  update_fixture::VerifiedPackageFixture f("update_package_test");
  const std::string& folder = f.folder;
  auto& store = f.store;
  updater::PatchwellClient& client = f.client;

  update_fixture::UrlRecorder recorder;
  QDesktopServices::setUrlHandler("file", &recorder, "open");
  RecordingMessageSink sink;

  EXPECT_FALSE(ShowUpdatePackage(nullptr, client));  // no record
  f.RecordReady();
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

