// Downloads against the loopback server, driven without a Qt event loop: the worker
// is a std::thread and the posted messages land in a locked list.
#include "download_job.h"

#include "loopback_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <thread>

namespace kestrix {
namespace {

// The body expected from the server: byte i of a block is (i * 7 + 3) & 0xFF, so it starts 3, 10,
// 17. The block is 251 bytes long, so a lost or doubled 4096-byte chunk shifts the pattern by 80
// and shows up in the comparison.
std::string Pattern(size_t n) {
  std::string block(251, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  std::string out;
  while (out.size() < n) out += block;
  out.resize(n);
  return out;
}

// Records posts in order of arrival. The function from fn() keeps a pointer to this object, so it
// must outlive the worker; tests read the list without the lock because the worker has been joined
// by then.
struct Posts {
  std::mutex m;
  std::vector<std::pair<int, int>> list;
  DownloadPost fn() {
    return [this](int p, int over) {
      std::lock_guard lock(m);
      list.emplace_back(p, over);
    };
  }
};

class Downloads : public ::testing::Test {
 protected:
  // One server serves the whole suite, so a test must not depend on what another one fetched.
  static void SetUpTestSuite() {
    const char* t = std::getenv("OSTREL_TEST_TMP");
    server_ = new updater::testing::LoopbackServer(
        std::string(t ? t : "/tmp/download_job_test") + "/server", true);
  }
  static void TearDownTestSuite() { delete server_; }

  // Runs the job on a worker thread as the dialog does and waits for it.
  void Fetch(DownloadJob& job, Posts& posts, uint64_t budget = uint64_t(1) << 30) {
    // Overwrites the certificate file and the budget, so a test using Fetch sets only the URL in
    // the job and passes its budget as an argument.
    job.ca_file = server_->ca_file();
    job.budget = budget;
    std::thread worker([&] { DownloadToMemory(job, posts.fn()); });
    worker.join();
  }

  static updater::testing::LoopbackServer* server_;
};
updater::testing::LoopbackServer* Downloads::server_ = nullptr;

TEST_F(Downloads, BodyArrivesWholeWithRisingProgressAndOneEndPost) {
  DownloadJob job;
  job.url = server_->Url("/body/5242880");
  Posts posts;
  Fetch(job, posts);
  EXPECT_EQ(job.result, 0) << job.error_text;
  ASSERT_EQ(job.buffer.size(), 5242880u);
  EXPECT_TRUE(std::string(job.buffer.begin(), job.buffer.end()) == Pattern(5242880));
  ASSERT_FALSE(posts.list.empty());
  EXPECT_EQ(posts.list.back(), std::make_pair(0, 1));
  int last = -1;
  // Leaves out the last post, which is the end. Equal neighbours are allowed, as several pieces
  // can fall within the same percent.
  for (size_t i = 0; i + 1 < posts.list.size(); ++i) {
    EXPECT_EQ(posts.list[i].second, 0);
    EXPECT_GE(posts.list[i].first, last);
    last = posts.list[i].first;
  }
  // Starting from -1, this also fails when no progress was posted at all.
  EXPECT_EQ(last, 100);
}

TEST_F(Downloads, WithoutLengthCompletesAndTheBarNeverMoves) {
  DownloadJob job;
  job.url = server_->Url("/nolength/300000");
  Posts posts;
  Fetch(job, posts);
  EXPECT_EQ(job.result, 0) << job.error_text;
  EXPECT_EQ(job.buffer.size(), 300000u);
  // With no known total the progress callback posts nothing, which leaves just the end post.
  ASSERT_EQ(posts.list.size(), 1u);
  EXPECT_EQ(posts.list[0], std::make_pair(0, 1));
}

TEST_F(Downloads, EncodedBodyArrivesDecoded) {
  DownloadJob job;
  job.url = server_->Url("/gzip/100000");
  Posts posts;
  Fetch(job, posts);
  EXPECT_EQ(job.result, 0) << job.error_text;
  EXPECT_TRUE(std::string(job.buffer.begin(), job.buffer.end()) == Pattern(100000));
}

TEST_F(Downloads, FailuresDeliverNothingAndNameTheCause) {
  struct Case {
    std::string url;
    uint64_t budget;
    int result;
    std::string text_part;
  };
  // The results are libcurl's codes: 22 for an HTTP error status, 23 for a write callback that
  // refused data, 18 for a body shorter than announced and 1 for a protocol that is not allowed.
  // The third case offers 200000 bytes against a budget of 100000.
  const Case kCases[] = {
      {server_->Url("/status/404"), 1 << 20, 22, "404"},
      {server_->Url("/status/500"), 1 << 20, 22, "500"},
      {server_->Url("/body/200000"), 100000, 23, ""},  // past the budget: write error
      {server_->Url("/truncated/200000"), 1 << 20, 18, ""},
      {"file:///etc/passwd", 1 << 20, 1, ""},
      {"ftp://127.0.0.1/x", 1 << 20, 1, ""},
  };
  for (const Case& c : kCases) {
    DownloadJob job;
    job.url = c.url;
    Posts posts;
    Fetch(job, posts, c.budget);
    EXPECT_EQ(job.result, c.result) << c.url;
    EXPECT_TRUE(job.buffer.empty()) << c.url;
    EXPECT_FALSE(job.error_text.empty()) << c.url;
    EXPECT_NE(job.error_text.find(c.text_part), std::string::npos) << job.error_text;
    // The end post comes after a failure too, so a listener can rely on it to stop waiting.
    EXPECT_EQ(posts.list.back(), std::make_pair(0, 1)) << c.url;
  }
}

TEST_F(Downloads, CancelDuringAStallEndsAtOnce) {
  DownloadJob job;
  job.url = server_->Url("/stall");
  job.ca_file = server_->ca_file();
  job.budget = 1 << 20;
  std::mutex m;
  std::condition_variable cv;
  bool first_byte = false;
  std::thread worker([&] {
    DownloadToMemory(job, [&](int p, int over) {
      // A percentage of 0 counts as a sign of life, while the end post (0, 1) does not.
      if (over == 0 && p >= 0) {
        std::lock_guard lock(m);
        first_byte = true;
        cv.notify_all();
      }
    });
  });
  {
    // The server has sent its headers and one byte and stays silent for 60 s.
    std::unique_lock lock(m);
    // Cancelling only after the first progress post makes sure the transfer is already running.
    // The predicate covers a post that came before this wait began.
    cv.wait(lock, [&] { return first_byte; });
  }
  job.transfer.Cancel();
  worker.join();  // returns long before the server's stall ends (the test's time-out)
  EXPECT_EQ(job.result, updater::kTransferCancelled);
  EXPECT_TRUE(job.buffer.empty());
}

}  // namespace
}  // namespace kestrix
