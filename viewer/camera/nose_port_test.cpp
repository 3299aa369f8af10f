// The nosepiece port and its reader thread on a pseudo-terminal: bytes the nosepiece
// sends reach the receive buffer and are announced, the pending frame is written,
// failures are reported once and end the reader, and Close waits for it.
#include "nose_port.h"

#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "nose_protocol.h"
#include "nose_pty.h"

namespace kestrix::camera {
namespace {

using testing::Bytes;
using testing::Reply;
using testing::Text;

// What the reader thread posts, for the test's thread to wait on.
class Posts {
 public:
  NosePort::Post Hook() {
    return [this](int message, uint32_t code) {
      std::lock_guard lock(mutex_);
      got_.push_back({message, code});
      changed_.notify_all();
    };
  }
  // Waits (bounded: the reader runs on kernel input) until `count` posts came.
  bool WaitFor(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return got_.size() >= count; });
  }
  std::vector<std::pair<int, uint32_t>> Got() {
    std::lock_guard lock(mutex_);
    return got_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<int, uint32_t>> got_;
};


class NosePortOnATerminal : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.Ready()); }
  std::string Received() {
    std::string copy;
    port_.WithReceived([&](std::string& b) { copy = b; });
    return copy;
  }
  testing::NosePty pty_;
  Posts posts_;
  NosePort port_{posts_.Hook()};
};

TEST_F(NosePortOnATerminal, BytesFromTheNosepieceAreCollectedAndAnnounced) {
  ASSERT_EQ(port_.Open(pty_.Name()), 0u);
  EXPECT_TRUE(port_.IsOpen());
  pty_.Write("\x5A\xA5\x03\x82");
  ASSERT_TRUE(posts_.WaitFor(1));
  EXPECT_EQ(posts_.Got()[0], std::make_pair(kNoseBytesReceived, 0u));
  EXPECT_EQ(Received(), "\x5A\xA5\x03\x82");
}

TEST_F(NosePortOnATerminal, ThePendingFrameIsWritten) {
  ASSERT_EQ(port_.Open(pty_.Name()), 0u);
  const NoseCommand move = NoseMoveCommand(3);
  port_.Send(move);
  EXPECT_EQ(pty_.Read(kNoseCommandSize), Text(move));
  port_.Send(NoseReportCommand());
  EXPECT_EQ(pty_.Read(kNoseCommandSize), Text(NoseReportCommand()));
}

TEST_F(NosePortOnATerminal, ANameWithoutAFolderIsLookedForAmongTheDevices) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kx_nose_dev_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(pty_.Name(), folder / "ttyNOSE");
  EXPECT_NE(port_.Open("ttyNOSE-missing", folder.string()), 0u);
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(port_.Open("ttyNOSE", folder.string()), 0u);
  EXPECT_EQ(port_.OpenedName(), (folder / "ttyNOSE").string());
  port_.Send(NoseReportCommand());
  EXPECT_EQ(pty_.Read(kNoseCommandSize), Text(NoseReportCommand()));
  port_.Close();
  std::filesystem::remove_all(folder);
}

TEST_F(NosePortOnATerminal, AFailedReadIsReportedOnceAndEndsTheReader) {
  ASSERT_EQ(port_.Open(pty_.Name()), 0u);
  pty_.CloseNosepiece();
  ASSERT_TRUE(posts_.WaitFor(1));
  const auto got = posts_.Got();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, kNosePortError);
  EXPECT_NE(got[0].second, 0u);
  port_.Close();
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(posts_.Got().size(), 1u);
}

TEST_F(NosePortOnATerminal, AFailedWriteIsReportedAsAFailedRead) {
  std::atomic<int> writes{0};
  port_.SetIoForTesting([](int fd, void* b, size_t n) { return ::read(fd, b, n); },
                        [&writes](int, const void*, size_t) -> ssize_t {
                          ++writes;
                          errno = EIO;
                          return -1;
                        });
  ASSERT_EQ(port_.Open(pty_.Name()), 0u);
  port_.Send(NoseReportCommand());
  ASSERT_TRUE(posts_.WaitFor(1));
  EXPECT_EQ(posts_.Got()[0].first, kNosePortError);
  EXPECT_EQ(posts_.Got()[0].second, 31u);  // the device does not function
  // The reader ended: a later frame is never written.
  port_.Send(NoseMoveCommand(2));
  port_.Close();
  EXPECT_EQ(writes.load(), 1);
  EXPECT_EQ(posts_.Got().size(), 1u);
}

TEST_F(NosePortOnATerminal, CloseWhileTheReaderWaitsReturnsAfterItEnded) {
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(port_.Open(pty_.Name()), 0u) << round;
    port_.Send(NoseMoveCommand(1 + round));
    port_.Close();
    EXPECT_FALSE(port_.IsOpen());
    EXPECT_TRUE(Received().empty());
  }
  // Nothing more is read once closed, and the buffers are empty.
  pty_.Write("\x5A\xA5\x03\x82\x4F\x4B\x01");
  EXPECT_TRUE(posts_.Got().empty());
  EXPECT_TRUE(Received().empty());
}

}  // namespace
}  // namespace kestrix::camera
