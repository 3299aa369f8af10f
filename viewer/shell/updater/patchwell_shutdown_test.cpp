// Exit while the update thread works: its transfer is cancelled and it is joined, and
// a thread that cannot end in time is left after the join limit, measured on the
// installed clock. No Qt event loop.
#include "patchwell_client.h"

#include "file_digest.h"
#include "loopback_server.h"
#include "memory_record_store.h"
#include "test_signer.h"
#include "win/event.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace kestrix::updater {
namespace {

// Whether a thread of this process bears `name`.
bool ThreadNamed(const std::string& name) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end;
       it.increment(ec)) {
    std::ifstream comm(it->path() / "comm");
    std::string shown;
    if (std::getline(comm, shown) && shown == name) return true;
  }
  return false;
}

// Holds the update thread inside the record write until released.
class BlockingStore : public MemoryRecordStore {
 public:
  bool Write(const UpdateRecord& r) override {
    entered.Set();
    release.Wait(INFINITE);
    MemoryRecordStore::Write(r);
    done.Set();
    return true;
  }
  win::Event entered{true, false}, release{true, false}, done{true, false};
};

class Shutdown : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* t = std::getenv("OSTREL_TEST_TMP");
    tmp_ = std::string(t ? t : "/tmp/patchwell_shutdown_test");
    server_ = std::make_unique<testing::LoopbackServer>(tmp_ + "/server", true);
  }

  UpdaterConfig Config() {
    UpdaterConfig c;
    c.current_version = "4.12.27893.20250304";
    c.setup_folder = tmp_ + "/setups";
    c.publisher_keys = {publisher_.PublicPem()};
    c.ca_file = server_->ca_file();
    c.now = [] { return int64_t{1750000000}; };
    return c;
  }

  bool Logged(const UpdateLog& log, const std::string& part) {
    for (const auto& l : log.Lines()) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::string tmp_;
  std::unique_ptr<testing::LoopbackServer> server_;
  testing::TestPublisher publisher_;
};

TEST_F(Shutdown, ExitDuringAStalledCheckCancelsTheTransferAndJoins) {
  auto log = std::make_shared<UpdateLog>();
  PatchwellClient client(Config(), std::make_shared<MemoryRecordStore>(), log);
  client.Init();
  client.Update(server_->Url("/stall"));
  // Wait until the server holds the request in its 60-second stall.
  for (int i = 0; i < 1000 && server_->Log().find("/stall") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(server_->Log().find("/stall"), std::string::npos);
  client.Shutdown(30000);
  EXPECT_TRUE(Logged(*log, "get_http_file: failed"));
  EXPECT_FALSE(Logged(*log, "still running"));
}

TEST_F(Shutdown, ThreadThatCannotEndIsLeftAfterTheJoinLimit) {
  const std::string setup = server_->root() + "/whole.deb";
  std::ofstream(setup) << "package";
  const std::string xml = "<version ver=\"5.0\" sha256=\"" + FileSha256(setup) +
                          "\" setup=\"whole.deb\" size=\"7\" product=\"Kestrix\" expires=\"1760000000\"/>";
  std::ofstream(server_->root() + "/d.xml") << xml;
  std::ofstream(server_->root() + "/d.xml.sig") << publisher_.Sign(xml);

  auto log = std::make_shared<UpdateLog>();
  auto store = std::make_shared<BlockingStore>();
  win::VirtualClockScope clock;
  {
    PatchwellClient client(Config(), store, log);
    client.Update(server_->Url("/d.xml"));
    ASSERT_EQ(store->entered.Wait(INFINITE), WAIT_OBJECT_0);
    const uint64_t before = win::SteadyNs();
    client.Shutdown(2000);
    EXPECT_EQ(win::SteadyNs() - before, 2000000000u);
    EXPECT_TRUE(Logged(*log, "still running"));
  }
  // The client is gone; the left thread still owns what it reads and ends cleanly.
  store->release.Set();
  ASSERT_EQ(store->done.Wait(INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(store->stored.has_value());
  // It frees its transfer's state as it ends. Leaving the test before then would let
  // the leak check at exit see that state half freed, on a slow machine only.
  for (int i = 0; i < 3000 && ThreadNamed("patchwell"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(ThreadNamed("patchwell")) << "the left thread ends on its own";
}

}  // namespace
}  // namespace kestrix::updater
