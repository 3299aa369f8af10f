// The updater's whole flow against the loopback HTTPS server: signed description,
// choice of setup, verified download, record, offer at the next start, showing the
// package, expiry and resume.
#include "patchwell_client.h"

#include "file_digest.h"
#include "loopback_server.h"
#include "memory_record_store.h"
#include "test_signer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestrix::updater {
namespace {

namespace fs = std::filesystem;
constexpr const char* kCurrent = "4.12.27893.20250304";
constexpr const char* kNewest = "4.12.27894.1";
constexpr int64_t kStart = 1750000000;

std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

class Updater : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* t = std::getenv("OSTREL_TEST_TMP");
    tmp_ = new std::string(t ? t : "/tmp/patchwell_client_test");
    server_ = new testing::LoopbackServer(*tmp_ + "/server", true);
    publisher_ = new testing::TestPublisher;
  }
  static void TearDownTestSuite() {
    delete publisher_;
    delete server_;
    delete tmp_;
  }

  void SetUp() override {
    folder_ = *tmp_ + "/setups/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    store_ = std::make_shared<MemoryRecordStore>();
  }

  // A setup script that would leave a marker if anything ran it.
  std::string PutSetup(const std::string& name) {
    const std::string body = "#!/bin/sh\ntouch '" + Marker() + "'\n" + std::string(70000, '#') + "\n";
    WriteFile(server_->root() + "/" + name, body);
    fs::permissions(server_->root() + "/" + name, fs::perms::owner_all);
    return FileSha256(server_->root() + "/" + name);
  }
  std::string Marker() const { return folder_ + ".ran"; }

  // Publishes a description under `name` with the children given, signed by `signer`.
  std::string Publish(const std::string& name, const std::string& whole_sha,
                      const std::string& children = "", const testing::TestPublisher* signer = nullptr,
                      const std::string& top = kNewest) {
    const std::string xml = "<?xml version=\"1.0\"?>\n<version ver=\"" + top + "\" sha256=\"" +
                            whole_sha + "\" setup=\"whole.deb\">" + children + "</version>\n";
    WriteFile(server_->root() + "/" + name, xml);
    WriteFile(server_->root() + "/" + name + ".sig", (signer ? signer : publisher_)->Sign(xml));
    return server_->Url("/" + name);
  }

  std::unique_ptr<PatchwellClient> Client(std::shared_ptr<UpdateLog> log = nullptr) {
    UpdaterConfig c;
    c.current_version = kCurrent;
    c.setup_folder = folder_;
    c.publisher_keys = {publisher_->PublicPem()};
    c.ca_file = server_->ca_file();
    c.now = [this] { return now_; };
    log_ = log ? log : std::make_shared<UpdateLog>();
    auto client = std::make_unique<PatchwellClient>(c, store_, log_);
    client->Init();
    return client;
  }

  // One start of the program: Init, Update and the end of the check.
  std::unique_ptr<PatchwellClient> Start(const std::string& url) {
    auto client = Client();
    client->Update(url);
    EXPECT_TRUE(client->WaitForCheck(60000));
    return client;
  }

  bool Logged(const std::string& part) const {
    for (const auto& l : log_->Lines()) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

  static std::string* tmp_;
  static testing::LoopbackServer* server_;
  static testing::TestPublisher* publisher_;
  std::string folder_;
  std::shared_ptr<MemoryRecordStore> store_;
  std::shared_ptr<UpdateLog> log_;
  int64_t now_ = kStart;
};
std::string* Updater::tmp_ = nullptr;
testing::LoopbackServer* Updater::server_ = nullptr;
testing::TestPublisher* Updater::publisher_ = nullptr;

TEST_F(Updater, ValueBeginningWithZeroWritesOnlyTheFirstLine) {
  const std::string before = server_->Log();
  Start("0https://127.0.0.1/x.xml");
  ASSERT_EQ(log_->Lines().size(), 2u);  // patchwell_init, patchwell_update
  EXPECT_NE(log_->Lines()[1].find("patchwell_update: 0https"), std::string::npos);
  EXPECT_EQ(server_->Log(), before);
}

TEST_F(Updater, UnsignedOrUnsafeDescriptionsAreNotUsed) {
  const std::string sha = PutSetup("whole.deb");
  const testing::TestPublisher stranger;
  const std::string good = Publish("refused.xml", sha);
  const std::string text = Read(server_->root() + "/refused.xml");
  struct Case {
    const char* what;
    std::function<std::string()> prepare;  // answers the URL
    const char* log_part;
  };
  const Case kCases[] = {
      {"plain http", [&] { return "http" + good.substr(5); }, "not an https address"},
      {"redirect to http", [&] { return server_->Url("/redirect-http"); }, "get_http_file: failed"},
      {"no signature", [&] {
         fs::remove(server_->root() + "/refused.xml.sig");
         return good;
       }, "description refused"},
      {"unknown key", [&] { return Publish("refused.xml", sha, "", &stranger); }, "description refused"},
      {"changed byte", [&] {
         Publish("refused.xml", sha);
         std::string changed = text;
         changed[changed.find(kNewest)] = '5';
         WriteFile(server_->root() + "/refused.xml", changed);
         return good;
       }, "description refused"},
  };
  for (const Case& c : kCases) {
    const std::string url = c.prepare();
    Start(url);
    EXPECT_TRUE(Logged(c.log_part)) << c.what;
    EXPECT_FALSE(fs::exists(folder_ + "/whole.deb")) << c.what;
    EXPECT_FALSE(store_->stored) << c.what;
  }
  EXPECT_EQ(server_->Log().find("/whole.deb"), std::string::npos);
}

TEST_F(Updater, EqualVersionNeedNotDownload) {
  const std::string url = Publish("equal.xml", PutSetup("whole.deb"), "", nullptr, kCurrent);
  Start(url);
  EXPECT_TRUE(Logged("need not, curversion"));
  EXPECT_FALSE(fs::exists(folder_ + "/whole.deb"));
}

TEST_F(Updater, VerifiedUpdateIsRecordedOfferedShownNeverRunAndCleared) {
  const std::string whole = PutSetup("whole.deb");
  const std::string update = PutSetup("update-412.deb");
  const std::string url = Publish(
      "flow.xml", whole,
      "<u ver=\"4.11.*\" sha256=\"" + whole + "\" setup=\"whole.deb\"/>"
      "<u ver=\"4.12.*\" sha256=\"" + update + "\" setup=\"update-412.deb\"/>");
  Start(url);
  EXPECT_TRUE(Logged("update setup, setup = update-412.deb"));
  ASSERT_TRUE(store_->stored);
  EXPECT_EQ(*store_->stored->version, kNewest);
  EXPECT_EQ(*store_->stored->sha256, update);
  EXPECT_EQ(*store_->stored->setup, "update-412.deb");
  EXPECT_EQ(*store_->stored->time, kStart);
  EXPECT_FALSE(fs::exists(folder_ + "/whole.deb"));

  // Next start: the record is offered once the thread has seen it is the newest.
  now_ += 3600;
  auto client = Start(url);
  std::string version, path;
  EXPECT_EQ(client->CheckExist(&version, &path), 1);
  EXPECT_EQ(path, folder_ + "/update-412.deb");
  EXPECT_EQ(client->GetInfo().version, kNewest);
  EXPECT_TRUE(Logged("need not, existversion"));

  std::vector<std::string> opened;
  EXPECT_TRUE(client->Execute([&](const std::string& f) {
    opened.push_back(f);
    return true;
  }));
  EXPECT_EQ(opened, std::vector<std::string>{folder_});
  EXPECT_TRUE(Logged("execute ok"));
  EXPECT_FALSE(store_->stored);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(fs::exists(Marker()));
}

TEST_F(Updater, WithoutMatchingChildTheWholeSetup) {
  const std::string whole = PutSetup("whole.deb");
  Start(Publish("whole.xml", whole, "<u ver=\"4.13.*\" sha256=\"" + whole + "\" setup=\"other.deb\"/>"));
  EXPECT_TRUE(Logged("whole setup, setup = whole.deb"));
  ASSERT_TRUE(store_->stored);
  EXPECT_EQ(*store_->stored->setup, "whole.deb");
}

TEST_F(Updater, DigestMismatchDeletesTheFileAndRecordsNothing) {
  PutSetup("whole.deb");
  Start(Publish("badsha.xml", std::string(64, '0')));
  EXPECT_TRUE(Logged("bad sha256"));
  EXPECT_FALSE(fs::exists(folder_ + "/whole.deb"));
  EXPECT_FALSE(store_->stored);
}

TEST_F(Updater, ExpiredRecordIsClearedAndItsFileKept) {
  const std::string sha = PutSetup("whole.deb");
  Start(Publish("expire.xml", sha));
  ASSERT_TRUE(store_->stored);
  now_ += kRecordLifetimeSeconds;
  auto client = Client();
  std::string v, p;
  EXPECT_EQ(client->CheckExist(&v, &p), -1);
  EXPECT_FALSE(store_->stored);
  EXPECT_TRUE(Logged("clear all"));
  EXPECT_TRUE(fs::exists(folder_ + "/whole.deb"));
}

TEST_F(Updater, TamperedDownloadIsNotOffered) {
  const std::string sha = PutSetup("whole.deb");
  Start(Publish("tamper.xml", sha));
  ASSERT_TRUE(store_->stored);
  WriteFile(folder_ + "/whole.deb", "#!/bin/sh\ntouch '" + Marker() + "'\n");
  auto client = Client();
  int opened = 0;
  EXPECT_FALSE(client->Execute([&](const std::string&) { return ++opened, true; }));
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(fs::exists(folder_ + "/whole.deb"));
  EXPECT_FALSE(store_->stored);
}

TEST_F(Updater, InterruptedDownloadContinuesOrStartsOverAndIsVerified) {
  const std::string sha = PutSetup("whole.deb");
  const std::string full = Read(server_->root() + "/whole.deb");
  struct Case {
    const char* path;
    const char* expected_range;
  };
  const Case kCases[] = {{"/resume.xml", "/whole.deb range=bytes=1000-"},
                         {"/norange/resume.xml", "/norange/whole.deb range=bytes=1000-"}};
  for (const Case& c : kCases) {
    SetUp();
    fs::create_directories(folder_);
    WriteFile(folder_ + "/whole.deb", full.substr(0, 1000));
    Publish("resume.xml", sha);
    Start(server_->Url(c.path));
    EXPECT_NE(server_->Log().find(c.expected_range), std::string::npos) << c.path;
    EXPECT_EQ(Read(folder_ + "/whole.deb"), full) << c.path;
    ASSERT_TRUE(store_->stored) << c.path;
  }
}

}  // namespace
}  // namespace kestrix::updater
