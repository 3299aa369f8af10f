// The updater's whole flow against the loopback HTTPS server: signed description,
// choice of setup, verified download, record, offer at the next start, showing the
// package, expiry and resume.
#include "patchwell_client.h"

#include "file_digest.h"
#include "loopback_server.h"
#include "memory_record_store.h"
#include "test_signer.h"
#include "update_description.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <utility>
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

  // The size attribute of a setup on the server (1 when there is none).
  std::string SizeOf(const std::string& setup) const {
    std::error_code ec;
    const auto size = fs::file_size(server_->root() + "/" + setup, ec);
    return " size=\"" + std::to_string(ec ? 1 : size) + "\"";
  }
  // A child entry for the installed versions `pattern` matches.
  std::string Child(const std::string& pattern, const std::string& sha, const std::string& setup) const {
    return "<u ver=\"" + pattern + "\" sha256=\"" + sha + "\" setup=\"" + setup + "\"" + SizeOf(setup) + "/>";
  }
  // What the top element says beside its version, digest and name: by default the
  // whole setup's size, this product and an expiry ten days ahead.
  std::string Form() const {
    return SizeOf("whole.deb") + " product=\"Kestrix\" expires=\"" + std::to_string(kStart + 864000) + "\"";
  }

  // Publishes a description under `name` with the children given, signed by `signer`.
  std::string Publish(const std::string& name, const std::string& whole_sha,
                      const std::string& children = "", const testing::TestPublisher* signer = nullptr,
                      const std::string& top = kNewest, std::optional<std::string> form = std::nullopt) {
    const std::string xml = "<?xml version=\"1.0\"?>\n<version ver=\"" + top + "\" sha256=\"" +
                            whole_sha + "\" setup=\"whole.deb\"" + form.value_or(Form()) + ">" + children +
                            "</version>\n";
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
  const std::string url =
      Publish("flow.xml", whole, Child("4.11.*", whole, "whole.deb") + Child("4.12.*", update, "update-412.deb"));
  Start(url);
  EXPECT_TRUE(Logged("update setup, setup = update-412.deb"));
  ASSERT_TRUE(store_->stored);
  EXPECT_EQ(*store_->stored->version, kNewest);
  EXPECT_EQ(*store_->stored->sha256, update);
  EXPECT_EQ(*store_->stored->setup, "update-412.deb");
  EXPECT_EQ(*store_->stored->time, kStart);
  EXPECT_FALSE(fs::exists(folder_ + "/whole.deb"));
  EXPECT_TRUE(fs::exists(folder_ + "/update-412.deb"));
  EXPECT_FALSE(fs::exists(folder_ + "/update-412.deb.part"));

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
  Start(Publish("whole.xml", whole, Child("4.13.*", whole, "other.deb")));
  EXPECT_TRUE(Logged("whole setup, setup = whole.deb"));
  ASSERT_TRUE(store_->stored);
  EXPECT_EQ(*store_->stored->setup, "whole.deb");
}

TEST_F(Updater, DigestMismatchDeletesTheFileAndRecordsNothing) {
  PutSetup("whole.deb");
  Start(Publish("badsha.xml", std::string(64, '0')));
  EXPECT_TRUE(Logged("bad sha256"));
  EXPECT_FALSE(fs::exists(folder_ + "/whole.deb"));
  EXPECT_FALSE(fs::exists(folder_ + "/whole.deb.part"));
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

// A part left by a start that ended abruptly (the program killed, the machine off).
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
    WriteFile(folder_ + "/whole.deb.part", full.substr(0, 1000));
    Publish("resume.xml", sha);
    Start(server_->Url(c.path));
    EXPECT_NE(server_->Log().find(c.expected_range), std::string::npos) << c.path;
    EXPECT_EQ(Read(folder_ + "/whole.deb"), full) << c.path;
    EXPECT_FALSE(fs::exists(folder_ + "/whole.deb.part")) << c.path;
    ASSERT_TRUE(store_->stored) << c.path;
  }
}

// A signed description is good for its product until it expires: a genuine one replayed
// later, or one for another product, is not used, and neither is one of the older form
// that names no size (which bounds the download), product or expiry.
TEST_F(Updater, OnlyAFreshDescriptionForThisProductThatNamesTheSizeIsUsed) {
  const std::string sha = PutSetup("whole.deb");
  const std::string size = SizeOf("whole.deb");
  const std::string later = " expires=\"" + std::to_string(kStart + 864000) + "\"";
  struct Case {
    const char* what;
    std::string form;
    const char* log_part;
  };
  const Case kCases[] = {
      {"expired a second ago", size + " product=\"Kestrix\" expires=\"" + std::to_string(kStart - 1) + "\"",
       "expired description refused"},
      {"expiring now", size + " product=\"Kestrix\" expires=\"" + std::to_string(kStart) + "\"",
       "expired description refused"},
      {"another product", size + " product=\"Nightdeck\"" + later, "another product refused, product = Nightdeck"},
      {"the older form", "", "older form refused"},
      {"no size", " product=\"Kestrix\"" + later, "older form refused"},
      {"no product", size + later, "older form refused"},
      {"no expiry", size + " product=\"Kestrix\"", "older form refused"},
      {"a negative size", " size=\"-5\" product=\"Kestrix\"" + later, "older form refused"},
      {"a size beyond the largest setup", " size=\"" + std::to_string(kMaxSetupBytes + 1) + "\" product=\"Kestrix\"" + later,
       "older form refused"},
  };
  const size_t before = server_->Log().size();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Start(Publish("fresh.xml", sha, "", nullptr, kNewest, c.form));
    EXPECT_TRUE(Logged(c.log_part));
    EXPECT_FALSE(store_->stored);
  }
  EXPECT_EQ(server_->Log().substr(before).find("/whole.deb"), std::string::npos);
  Start(Publish("fresh.xml", sha));
  EXPECT_TRUE(store_->stored);
}

// Whoever controls the update host can replay a genuine description and send any body:
// the signed size bounds it. A body that would go beyond it is cut where it would, a
// Content-Length that differs is refused before anything is written, a body that ends
// short fails; nothing is kept and nothing recorded.
TEST_F(Updater, ABodyOtherThanTheSignedSizeIsCutAndRefused) {
  const std::string sha = PutSetup("whole.deb");
  const uint64_t size = fs::file_size(server_->root() + "/whole.deb");
  const std::string rest = " product=\"Kestrix\" expires=\"" + std::to_string(kStart + 864000) + "\"";
  struct Case {
    const char* what;
    std::string path;
    uint64_t signed_size;
  };
  const Case kCases[] = {
      {"an endless body without a length", "/endless/", size},
      {"a Content-Length beyond the signed size", "/claim/", size},
      {"a genuine length larger than the signed size", "/", size - 1},
      {"a body that ends before the signed size", "/", size + 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Publish("sized.xml", sha, "", nullptr, kNewest, " size=\"" + std::to_string(c.signed_size) + "\"" + rest);
    Start(server_->Url(c.path + "sized.xml"));
    EXPECT_TRUE(Logged("size refused (signed size " + std::to_string(c.signed_size) + ")"));
    EXPECT_FALSE(fs::exists(folder_ + "/whole.deb"));
    EXPECT_FALSE(fs::exists(folder_ + "/whole.deb.part"));
    EXPECT_FALSE(store_->stored);
  }

  // The transfer hands on no byte beyond the expected count, and none at all when the
  // announced length differs.
  for (const auto& [path, most] : {std::pair{"/endless/whole.deb", size}, std::pair{"/claim/whole.deb", uint64_t(0)}}) {
    SCOPED_TRACE(path);
    CurlTransfer transfer;
    TransferOptions o;
    o.url = server_->Url(path);
    o.protocols = "https";
    o.ca_file = server_->ca_file();
    o.expected_bytes = size;
    o.decode_content = false;
    uint64_t handed = 0;
    const TransferOutcome out = transfer.Run(o, [&](const char*, size_t n) { return handed += n, true; }, {});
    EXPECT_TRUE(out.size_refused);
    EXPECT_NE(out.code, 0);
    EXPECT_LE(handed, most);
  }
}

// A server that goes silent in the middle of the body ends the transfer with libcurl's
// time-out once the stall time has passed, rather than holding the worker.
TEST_F(Updater, ADownloadThatStallsTimesOut) {
  PutSetup("whole.deb");
  const uint64_t size = fs::file_size(server_->root() + "/whole.deb");
  CurlTransfer transfer;
  TransferOptions o;
  o.url = server_->Url("/slow/whole.deb");
  o.protocols = "https";
  o.ca_file = server_->ca_file();
  o.decode_content = false;
  o.stall_seconds = 1;
  uint64_t handed = 0;
  const TransferOutcome out = transfer.Run(o, [&](const char*, size_t n) { return handed += n, true; }, {});
  EXPECT_EQ(out.code, 28) << out.text;  // CURLE_OPERATION_TIMEDOUT
  EXPECT_GT(handed, 0u);
  EXPECT_LT(handed, size);
}

// A download cancelled (the program ends) while its body arrives leaves neither a file
// under the setup's name, which the user is shown for installing, nor its part.
TEST_F(Updater, ACancelledDownloadLeavesNoFile) {
  const std::string sha = PutSetup("whole.deb");
  Publish("slow.xml", sha);
  fs::create_directories(folder_);
  // Woken when the part file is first written: no polling.
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, folder_.c_str(), IN_MODIFY), 0);
  auto client = Client();
  client->Update(server_->Url("/slow/slow.xml"));
  bool written = false;
  alignas(inotify_event) char buffer[4096];
  while (!written) {
    pollfd p{watch, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 60000), 1) << "the download never began";
    const ssize_t n = read(watch, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (e->len > 0 && std::string(e->name) == "whole.deb.part") written = true;
      at += ssize_t(sizeof(inotify_event) + e->len);
    }
  }
  close(watch);
  client->Shutdown(30000);
  EXPECT_TRUE(Logged("http_download_file: failed"));
  EXPECT_FALSE(fs::exists(folder_ + "/whole.deb"));
  EXPECT_FALSE(fs::exists(folder_ + "/whole.deb.part"));
  EXPECT_FALSE(store_->stored);
}

}  // namespace
}  // namespace kestrix::updater
